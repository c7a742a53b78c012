// SPDX-License-Identifier: MIT
#pragma once

#include <QtUiPlugin/QDesignerCustomWidgetCollectionInterface>
#include <QtUiPlugin/QDesignerCustomWidgetInterface>

#include <functional>

namespace pellex {

// One control in Qt Designer's widget box.
class ControlPlugin : public QObject, public QDesignerCustomWidgetInterface {
    Q_OBJECT
    Q_INTERFACES(QDesignerCustomWidgetInterface)
public:
    using Factory = std::function<QWidget*(QWidget* parent)>;
    // The class name must start with "pellex::", because domXml() cuts that many characters from
    // it.
    ControlPlugin(const QString& className, const QString& header, const QString& toolTip,
                  Factory factory, QObject* parent);

    QString name() const override { return name_; }
    QString group() const override { return QStringLiteral("Trelm"); }
    QString toolTip() const override { return toolTip_; }
    QString whatsThis() const override { return toolTip_; }
    // The path that code generated from a form includes, so it must resolve on the include path of
    // the program using the control.
    QString includeFile() const override { return header_; }
    QIcon icon() const override { return {}; }
    bool isContainer() const override { return false; }
    // Runs the factory anew for each instance, and the parent passed on takes ownership of the
    // widget. An empty factory would throw here.
    QWidget* createWidget(QWidget* parent) override { return factory_(parent); }
    bool isInitialized() const override { return initialized_; }
    // Only the flag is kept: the controls need nothing from the form editor.
    void initialize(QDesignerFormEditorInterface*) override { initialized_ = true; }
    QString domXml() const override;

private:
    QString name_;
    QString header_;
    QString toolTip_;
    Factory factory_;
    bool initialized_ = false;
};

// The design-time registration of both controls.
class DesignerPlugin : public QObject, public QDesignerCustomWidgetCollectionInterface {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "org.qt-project.Qt.QDesignerCustomWidgetCollectionInterface")
    Q_INTERFACES(QDesignerCustomWidgetCollectionInterface)
public:
    explicit DesignerPlugin(QObject* parent = nullptr);
    QList<QDesignerCustomWidgetInterface*> customWidgets() const override { return widgets_; }

private:
    // Filled once in the constructor. The pointers are to the interface base, while ownership runs
    // through the QObject parent.
    QList<QDesignerCustomWidgetInterface*> widgets_;
};

} // namespace pellex
