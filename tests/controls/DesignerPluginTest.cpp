// SPDX-License-Identifier: MIT
#include <QCoreApplication>
#include <QDir>
#include <QMetaObject>
#include <QPluginLoader>
#include <QWidget>
#include <QtUiPlugin/QDesignerCustomWidgetCollectionInterface>
#include <QtUiPlugin/QDesignerCustomWidgetInterface>
#include <gtest/gtest.h>

#include <memory>

namespace pellex {
namespace {

// Loads the built Designer plugin from the directory beside the test program, as Designer would,
// and checks what it offers. The collection interface yields the two widget descriptions, whose
// order the test relies on. Each description is checked and then used to create a control, whose
// meta-object must show the right class, signals and properties.
TEST(DesignerPlugin, OffersBothControlsInTheTrelmGroup) {
    const QDir dir(QCoreApplication::applicationDirPath() + "/../plugins/designer");
    const QStringList files = dir.entryList({"*.so"}, QDir::Files);
    // Exactly one, since the first is loaded and a second would go untested.
    ASSERT_EQ(files.size(), 1) << "no Designer plugin in " << dir.path().toStdString();
    QPluginLoader loader(dir.filePath(files.front()));
    auto* collection = qobject_cast<QDesignerCustomWidgetCollectionInterface*>(loader.instance());
    ASSERT_NE(collection, nullptr) << loader.errorString().toStdString();

    const auto widgets = collection->customWidgets();
    ASSERT_EQ(widgets.size(), 2);
    const char* names[] = {"pellex::LinkLabel", "pellex::FilterEdit"};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(names[i]);
        QDesignerCustomWidgetInterface* w = widgets[i];
        EXPECT_EQ(w->name(), names[i]);
        EXPECT_EQ(w->group(), "Trelm");
        EXPECT_FALSE(w->isContainer());
        // The class in the XML must agree with name().
        EXPECT_TRUE(w->domXml().contains(QString("class=\"%1\"").arg(names[i])));
        // Created without a parent, so the test owns the widget.
        std::unique_ptr<QWidget> made(w->createWidget(nullptr));
        ASSERT_NE(made, nullptr);
        EXPECT_STREQ(made->metaObject()->className(), names[i]);
    }
    // What Designer's property and signal editors show.
    std::unique_ptr<QWidget> label(widgets[0]->createWidget(nullptr));
    // indexOfSignal gives -1 for an unknown signature.
    EXPECT_GE(label->metaObject()->indexOfSignal("mouseEntered(QObject*)"), 0);
    EXPECT_GE(label->metaObject()->indexOfSignal("mouseLeft(QObject*)"), 0);
    std::unique_ptr<QWidget> edit(widgets[1]->createWidget(nullptr));
    EXPECT_EQ(edit->property("allow").toString(), "");
    EXPECT_EQ(edit->property("include").toBool(), true);
    // True only for a declared property, not a dynamic one.
    EXPECT_TRUE(edit->setProperty("allow", "0123456789"));
}

} // namespace
} // namespace pellex
