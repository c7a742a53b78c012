/*
 * Offers two label and edit controls to Qt Designer. The collection object builds one description
 * per control in its constructor, each with a factory that creates the real widget. Designer reads
 * the descriptions through the collection, then asks the chosen one for its XML and its widget.
 */
#include "controls/designer/TrelmDesignerPlugin.h"

#include "controls/TrelmFilterEdit.h"
#include "controls/TrelmToLabel.h"

namespace pellex {

TrelmWidgetInterface::TrelmWidgetInterface(const QString& className, const QString& header,
                                           const QString& toolTip, Factory factory, QObject* parent)
    : QObject(parent), name_(className), header_(header), toolTip_(toolTip),
      factory_(std::move(factory)) {}

// For "pellex::TTrelmFilterEdit" the 14-character prefix goes and the result is filterEdit. A name
// no longer than the prefix would leave no first letter to lower.
QString TrelmWidgetInterface::domXml() const {
    // The object name Designer gives a new instance: the class name without "TTrelm".
    QString objectName = name_.mid(QStringLiteral("pellex::TTrelm").size());
    objectName[0] = objectName[0].toLower();
    return QStringLiteral("<ui language=\"c++\"><widget class=\"%1\" name=\"%2\"/></ui>")
        .arg(name_, objectName);
}

TrelmDesignerPlugin::TrelmDesignerPlugin(QObject* parent) : QObject(parent) {
    // Parented to the collection, so it lives as long as the list that points to it.
    widgets_.append(new TrelmWidgetInterface(
        QStringLiteral("pellex::TTrelmToLabel"), QStringLiteral("controls/TrelmToLabel.h"),
        QStringLiteral("Label that reports the mouse entering and leaving it"),
        [](QWidget* parent) { return new TTrelmToLabel(parent); }, this));
    widgets_.append(new TrelmWidgetInterface(
        QStringLiteral("pellex::TTrelmFilterEdit"), QStringLiteral("controls/TrelmFilterEdit.h"),
        QStringLiteral("One-line edit that takes only the characters in Allow"),
        [](QWidget* parent) { return new TTrelmFilterEdit(parent); }, this));
}

} // namespace pellex
