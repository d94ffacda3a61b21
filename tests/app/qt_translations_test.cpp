/*
 * Installs the program's Qt translations on the running application, then builds Qt's own folder
 * chooser and checks that its title, labels and buttons carry the Swedish texts and none of the
 * English ones. The small helper gathers the visible strings that the check compares.
 */
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QTranslator>
#include <gtest/gtest.h>

#include "app/qt_translations.h"

namespace {

// Gathers the window title, every label's text and every push button's caption. findChildren
// searches recursively by default, so widgets nested in layouts and frames are included.
QStringList texts(const QWidget& widget) {
    QStringList found{widget.windowTitle()};
    for (const QLabel* label : widget.findChildren<QLabel*>())
        found << label->text();
    for (const QPushButton* button : widget.findChildren<QPushButton*>())
        found << button->text();
    return found;
}

// The folder chooser as the set editor opens it: Qt's own dialog.
TEST(QtTranslations, TheFolderChooserSpeaksSwedish) {
    // An empty list means no catalogue was found, so the test stops here instead of failing on
    // every text.
    const QList<QTranslator*> installed = installQtTranslations(*qApp);
    ASSERT_FALSE(installed.isEmpty()) << "no Swedish catalogue of Qt";
    {
        QFileDialog chooser;
        // A native dialog is not built from Qt widgets, so texts() would find no labels or buttons
        // in it.
        chooser.setOption(QFileDialog::DontUseNativeDialog);
        chooser.setFileMode(QFileDialog::Directory);
        chooser.setOption(QFileDialog::ShowDirsOnly);
        chooser.show();
        const QStringList shown = texts(chooser);
        for (const char* swedish : {"Hitta katalog", "Leta i:", "Katalog:", "&Välj", "Avbryt"})
            EXPECT_TRUE(shown.contains(swedish))
                << swedish << " not in " << shown.join(" | ").toStdString();
        // Checks that the English texts are gone, so Swedish replaced them rather than appearing
        // beside them.
        for (const char* english :
             {"Find Directory", "Look in:", "Directory:", "&Choose", "Cancel"})
            EXPECT_FALSE(shown.contains(english)) << english;
    }
    // The other tests keep Qt's own texts.
    qDeleteAll(installed);
}

} // namespace
