/*
 * Checks that each field handler of the set editor writes its reading into the window's AdSet as
 * soon as a control changes. Each test opens a fresh window through the fixture's createSet and
 * drives its controls directly. It then checks AdSet and the enabled state of the linked controls.
 * The fixture's dialogs records every message shown, and chosen answers the file and folder
 * choosers and records each request. Setting initializing to true puts the window in its filling
 * state, in which the handlers leave the set alone and open no chooser.
 */
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "set_editor_fixture.h"
#include "support/locale_scope.h"

namespace {

// Worked readings: "40" stores 40 and "60.6" stores 61, so a fraction is rounded, not cut off;
// "2,5" stores 2.
TEST_F(SetEditor, TypedFieldsReachTheSetWithTheirReadings) {
    // Fields read a point and the locale's mark; this locale's mark is the point.
    const LocaleScope locale(kPointLocale);
    frmNewAd& w = createSet();
    w.txtAdSetName()->setText("Namn");
    w.txtAdSetMinimalHeight()->setText("40");
    w.txtAdSetMaxHeight()->setText("60.6");
    w.txtAdSetHeightStep()->setText("2,5"); // the reading stops at the comma
    w.txtFileEnding()->setText(".PDF");
    w.chkCreateDocument()->setChecked(true);
    w.chkCreateAd()->setChecked(false);
    EXPECT_EQ(w.AdSet->name, "Namn");
    EXPECT_EQ(w.AdSet->minHeight, 40);
    EXPECT_EQ(w.AdSet->maxHeight, 61);
    EXPECT_EQ(w.AdSet->stepInterval, 2);
    EXPECT_EQ(w.AdSet->converterFileEnding, ".PDF");
    EXPECT_TRUE(w.AdSet->createDocument);
    EXPECT_FALSE(w.AdSet->createAd);

    // An empty field and a text with no number in it both store 0.
    w.txtAdSetMinimalHeight()->clear();
    w.txtAdSetMaxHeight()->setText("hög");
    EXPECT_EQ(w.AdSet->minHeight, 0);
    EXPECT_EQ(w.AdSet->maxHeight, 0);

    // Typed paths are what OK tests, so they are what the set stores.
    w.txtAdSetPath()->setText("/srv/ut");
    w.txtProscriptInFolder()->setText("/hot/in");
    w.txtProscriptOutFolder()->setText("/hot/out");
    EXPECT_EQ(w.AdSet->path, "/srv/ut");
    EXPECT_EQ(w.AdSet->proscriptInFolder, "/hot/in");
    EXPECT_EQ(w.AdSet->proscriptOutFolder, "/hot/out");

    // Index 1 of the popup gives the set the editor type "Indesign 6.xx".
    w.popEditor()->setCurrentIndex(1);
    EXPECT_EQ(w.AdSet->editorType, "Indesign 6.xx");
    // None of the inputs above, the unreadable height included, brings up a message.
    EXPECT_TRUE(dialogs.shown().isEmpty());
}

TEST_F(SetEditor, TheUseFoldersBoxEnablesAndEmptiesTheFolderMask) {
    frmNewAd& w = createSet();
    w.txtAdSetFolderMask()->setText("<N>-<W#>");
    // Unchecking disables the mask field and its label, and empties both the field and the set's
    // mask.
    w.chkAdSetUseFolders()->setChecked(false);
    EXPECT_FALSE(w.txtAdSetFolderMask()->isEnabled());
    EXPECT_FALSE(w.lblFoldermask()->isEnabled());
    EXPECT_EQ(w.txtAdSetFolderMask()->text(), "");
    EXPECT_EQ(w.AdSet->folderMask, "");
    EXPECT_FALSE(w.AdSet->usefolders);

    // Checking again enables them but does not bring the old mask back; the field stays empty.
    w.chkAdSetUseFolders()->setChecked(true);
    EXPECT_TRUE(w.txtAdSetFolderMask()->isEnabled());
    EXPECT_TRUE(w.lblFoldermask()->isEnabled());
    EXPECT_EQ(w.txtAdSetFolderMask()->text(), "");
    EXPECT_TRUE(w.AdSet->usefolders);

    // While the window is filled, the set keeps its mask and its switch.
    w.AdSet->folderMask = "<H#>";
    // In the filling state the box still switches the enabled state, but the set's mask and
    // usefolders stay as they were.
    w.initializing = true;
    w.chkAdSetUseFolders()->setChecked(false);
    EXPECT_FALSE(w.txtAdSetFolderMask()->isEnabled());
    EXPECT_EQ(w.AdSet->folderMask, "<H#>");
    EXPECT_TRUE(w.AdSet->usefolders);
}

TEST_F(SetEditor, TheConverterButtonsEnableThePostProcessingControlsAndKeepTheirContents) {
    frmNewAd& w = createSet();
    QList<QWidget*> controls{
        w.lblInfolder(),           w.lblOutFolder(),         w.lblFileending(),
        w.txtProscriptOutFolder(), w.txtProscriptInFolder(), w.bbProscriptInFolder(),
        w.bbProscriptOutFolder(),  w.txtFileEnding(),        w.chkRemoveFileEnding()};
    // True only when every one of the nine controls matches the wanted state.
    auto allEnabled = [&](bool enabled) {
        for (QWidget* control : controls)
            if (control->isEnabled() != enabled) return false;
        return true;
    };
    // Converters 1 and 2 must behave alike: each enables the nine controls, and going back to 0
    // disables them.
    for (int converter : {1, 2}) {
        SCOPED_TRACE(converter);
        w.rbConverter(converter)->click();
        EXPECT_TRUE(allEnabled(true));
        EXPECT_EQ(w.AdSet->converter, converter);
        w.txtProscriptInFolder()->setText("/hot/in");
        w.chkRemoveFileEnding()->setChecked(true);
        // Button 0 only disables; the typed folder and the checked box stay in both the controls
        // and the set.
        w.rbConverter(0)->click();
        EXPECT_TRUE(allEnabled(false));
        EXPECT_EQ(w.AdSet->converter, 0);
        EXPECT_EQ(w.txtProscriptInFolder()->text(), "/hot/in");
        EXPECT_EQ(w.AdSet->proscriptInFolder, "/hot/in");
        EXPECT_TRUE(w.AdSet->removeFileEnding);
    }
}

TEST_F(SetEditor, TheFolderChoosersStoreTheChosenFolderAndCancelKeepsIt) {
    frmNewAd& w = createSet();
    const std::pair<QPushButton*, QLineEdit*> choosers[] = {
        {w.bbAdSetPath(), w.txtAdSetPath()},
        {w.bbProscriptInFolder(), w.txtProscriptInFolder()},
        {w.bbProscriptOutFolder(), w.txtProscriptOutFolder()},
    };
    // Converter 1 enables the two post-processing folder buttons so that their choosers can open.
    w.rbConverter(1)->click();
    for (const auto& [button, field] : choosers) {
        SCOPED_TRACE(button->objectName().toStdString());
        // Each answer ends in the button's name, so every field expects a path of its own.
        chosen.answer("/Volumes/Annonser/" + button->objectName());
        button->click();
        EXPECT_EQ(field->text(), "/Volumes/Annonser/" + button->objectName());
        // No answer is queued for this click, so the chooser comes back empty and the field keeps
        // its path.
        button->click(); // cancelled
        EXPECT_EQ(field->text(), "/Volumes/Annonser/" + button->objectName());
    }
    EXPECT_EQ(w.AdSet->path, "/Volumes/Annonser/bbAdSetPath");
    EXPECT_EQ(w.AdSet->proscriptInFolder, "/Volumes/Annonser/bbProscriptInFolder");
    EXPECT_EQ(w.AdSet->proscriptOutFolder, "/Volumes/Annonser/bbProscriptOutFolder");
    // Three choosers, clicked twice each, make 6 requests; the cancelled ones count too.
    EXPECT_EQ(chosen.asked.size(), 6);

    // No chooser opens while the window is filled.
    w.initializing = true;
    w.bbAdSetPath()->click();
    w.bbAdsetTemplatePath()->click();
    EXPECT_EQ(chosen.asked.size(), 6);
    EXPECT_TRUE(dialogs.shown().isEmpty());
}

TEST_F(SetEditor, TheTemplateChooserShowsTheDocumentsOfTheChosenApplication) {
    QTemporaryDir folder;
    const QString quarkTemplate = folder.filePath("mall.qxt");
    // Opening for writing creates the empty file, so the chosen path names an existing template.
    QFile(quarkTemplate).open(QIODevice::WriteOnly);
    frmNewAd& w = createSet();

    chosen.answer(quarkTemplate);
    w.bbAdsetTemplatePath()->click();
    EXPECT_EQ(w.txtAdSetTemplatePath()->text(), quarkTemplate);
    EXPECT_EQ(w.AdSet->templatePath, quarkTemplate);

    // The popup decides, not the set's editor type; a switch keeps the template.
    w.popEditor()->setCurrentIndex(1);
    EXPECT_EQ(w.AdSet->templatePath, quarkTemplate);
    w.bbAdsetTemplatePath()->click(); // cancelled
    EXPECT_EQ(w.AdSet->templatePath, quarkTemplate);
    w.popEditor()->setCurrentIndex(-1);
    w.bbAdsetTemplatePath()->click();
    // Trace: the first click asks for Quark files (the popup's first entry), the cancelled one
    // asks for Indesign files, and the click at index -1 asks nothing, so only two requests are
    // recorded.
    EXPECT_EQ(chosen.asked, (QStringList{"file Quarks", "file Indesign"}));
    EXPECT_EQ(FileTypes1::Indesign().nameFilter(), "Indesign (*.indt *.indd)");
}

TEST_F(SetEditor, ATypedTemplatePathCountsWhenItNamesAnExistingFileByItsAbsolutePath) {
    QTemporaryDir folder;
    const QString existing = folder.filePath("mall.indt");
    QFile(existing).open(QIODevice::WriteOnly);
    frmNewAd& w = createSet();

    w.txtAdSetTemplatePath()->setText(existing);
    EXPECT_EQ(w.AdSet->templatePath, existing);
    // A path to a missing file leaves the last existing path in the set.
    w.txtAdSetTemplatePath()->setText(folder.filePath("saknas.indt"));
    EXPECT_EQ(w.AdSet->templatePath, existing);
    // Typed letter by letter, the path passes its folder on the way.
    w.txtAdSetTemplatePath()->clear();
    // The clear above already emptied the set. No prefix of the typed path, the folder included,
    // names a file, so the set keeps "".
    for (const QChar c : folder.filePath("saknas.indt"))
        w.txtAdSetTemplatePath()->setText(w.txtAdSetTemplatePath()->text() + c);
    EXPECT_EQ(w.AdSet->templatePath, "");

    // A relative path names nothing, even where the working folder holds it.
    w.txtAdSetTemplatePath()->setText(existing);
    const QString before = QDir::currentPath();
    // The working folder is restored right after the one setText, so later code does not run in
    // the temporary folder.
    QDir::setCurrent(folder.path());
    w.txtAdSetTemplatePath()->setText("mall.indt");
    QDir::setCurrent(before);
    // The field shows the relative text, but the set keeps the earlier absolute path.
    EXPECT_EQ(w.AdSet->templatePath, existing);
    EXPECT_EQ(w.txtAdSetTemplatePath()->text(), "mall.indt");

    // An empty field empties the set's template path.
    w.txtAdSetTemplatePath()->clear();
    EXPECT_EQ(w.AdSet->templatePath, "");
}

} // namespace
