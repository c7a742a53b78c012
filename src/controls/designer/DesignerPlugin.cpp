// SPDX-License-Identifier: MIT
#include "controls/designer/DesignerPlugin.h"

#include "controls/FilterEdit.h"
#include "controls/LinkLabel.h"

namespace pellex {

ControlPlugin::ControlPlugin(const QString& className, const QString& header,
                             const QString& toolTip, Factory factory, QObject* parent)
    : QObject(parent), name_(className), header_(header), toolTip_(toolTip),
      factory_(std::move(factory)) {}

// Cuts the eight characters of "pellex::" by length without checking them, so "pellex::LinkLabel"
// gives a widget named linkLabel.
QString ControlPlugin::domXml() const {
    // The object name Designer gives a new instance: the class name, lower camel case.
    QString objectName = name_.mid(QStringLiteral("pellex::").size());
    // Needs a class name longer than the prefix, since an empty string has no first character to
    // change.
    objectName[0] = objectName[0].toLower();
    // The class attribute keeps the namespace, as it must match what name() returns.
    return QStringLiteral("<ui language=\"c++\"><widget class=\"%1\" name=\"%2\"/></ui>")
        .arg(name_, objectName);
}

// Each entry gets this object as its parent, which deletes it; the list itself deletes nothing.
DesignerPlugin::DesignerPlugin(QObject* parent) : QObject(parent) {
    widgets_.append(new ControlPlugin(
        QStringLiteral("pellex::LinkLabel"), QStringLiteral("controls/LinkLabel.h"),
        QStringLiteral("Label that reports the mouse entering and leaving it"),
        [](QWidget* parent) { return new LinkLabel(parent); }, this));
    widgets_.append(new ControlPlugin(
        QStringLiteral("pellex::FilterEdit"), QStringLiteral("controls/FilterEdit.h"),
        QStringLiteral("One-line edit that takes only the characters in allow"),
        [](QWidget* parent) { return new FilterEdit(parent); }, this));
}

} // namespace pellex
