/*
 * Checks the set editor window as a whole: the layout and defaults of a fresh window, the single
 * instance reached through frmNewAd::current(), and loading stored sets. It also covers the order
 * of OK's checks, what a save writes, the ways to close without saving, and closing on deletion.
 * Stored sets are written straight into ad_object_sets by insertRow, so their columns can hold
 * values the editor itself would not write. They are then opened through the fixture's openSet.
 * storedRow reads a row back so that saves can be compared column by column.
 * kPostProcessingControls and enabled() give a by-name view of the nine controls that follow the
 * converter buttons.
 */
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QTest>

#include "app/main_window.h"
#include "model/misc.h"
#include "set_editor_fixture.h"
#include "support/locale_scope.h"

namespace {

// The nine controls that converter buttons 1 and 2 enable and button 0 disables.
const QStringList kPostProcessingControls{
    "lblInfolder",   "txtProscriptInFolder",  "bbProscriptInFolder",
    "lblOutFolder",  "txtProscriptOutFolder", "bbProscriptOutFolder",
    "lblFileending", "txtFileEnding",         "chkRemoveFileEnding"};

// A missing name is recorded as a test failure and answers false, so the caller's check fails
// instead of dereferencing null.
bool enabled(const frmNewAd& w, const QString& name) {
    auto* control = w.findChild<QWidget*>(name);
    EXPECT_NE(control, nullptr) << name.toStdString();
    return control && control->isEnabled();
}

// A control of the fresh window: its place in window coordinates and its text.
struct Control {
    QString name;
    // Measured from the window's origin through mapTo, so controls inside GroupBox1 are given in
    // window coordinates, not group coordinates.
    QRect inWindow;
    QString text;
};
// PushButton2's y of -50 places it above the window's top edge.
const Control kControls[] = {
    {"Label1", {20, 50, 208, 20}, "Namn för annonsuppsättning:"},
    {"txtAdSetName", {20, 77, 208, 22}, ""},
    {"txtAdSetHeightStep", {424, 75, 80, 22}, ""},
    {"bbAdSetPath", {332, 144, 23, 22}, "..."},
    {"listColumnWidths", {20, 209, 152, 146}, ""},
    {"txtAdSetMask", {508, 209, 178, 22}, "<N><W#>"},
    {"GroupBox1", {20, 397, 666, 142}, ""},
    {"txtProscriptInFolder", {36, 494, 284, 22}, ""},
    {"rbConverter2", {192, 429, 100, 20}, "Distiller"},
    {"lblFileending", {271, 429, 113, 20}, "Filändelse:"},
    {"chkRemoveFileEnding", {474, 429, 206, 20}, "Ta bort filändelse"},
    {"txtAdSetFolderMask", {508, 304, 178, 22}, "<W#>"},
    {"btnImportObjects", {256, 363, 76, 22}, "Hämta"},
    {"btnEdit", {344, 363, 90, 22}, "Redigera"},
    {"popEditor", {508, 363, 178, 20}, "QuarkXPress 8.xx"},
    {"contOk1", {503, 557, 206, 26}, ""},
    {"PushButton2", {569, -50, 96, 20}, "Importera"},
};

// A row written as an older program or another user of the database may have
// left it; answers its id.
int32_t insertRow(const QVariantMap& columns) {
    // A QVariantMap iterates its keys in sorted order, so names, placeholders and bound values
    // line up one to one.
    QStringList names;
    QStringList marks;
    QVariantList values;
    for (auto it = columns.cbegin(); it != columns.cend(); ++it) {
        names << it.key();
        marks << "?";
        values << it.value();
    }
    Db::sqlExecute("INSERT INTO ad_object_sets (" + names.join(", ") + ") VALUES (" +
                       marks.join(", ") + ")",
                   values);
    // A failed insert is reported with the database's message, but lastRowId is still answered.
    EXPECT_FALSE(Db::error()) << Db::errorMessage().toStdString();
    return Db::lastRowId();
}

// A stored set that uses every column, with values the editor must keep as they
// are: a folder mask hidden behind an unchecked box, an editor type in odd
// letter case, widths out of order. Its template, beside the target folder,
// exists: OK refuses one that does not.
QVariantMap oddStoredSet(const QString& target) {
    // The template goes beside the target folder: for ".../annonser/ut" it is
    // ".../annonser/dn.indt".
    const QString templatePath = QFileInfo(target).path() + "/dn.indt";
    QFile(templatePath).open(QIODevice::WriteOnly);
    // Paths are stored through misc::encode, while names, masks and the file ending are stored
    // plain.
    return {
        {"name", "Dagens Nyheter"},
        {"ad_widths", "90000;45500;"},
        {"folder_mask", "<H#>-dold"},
        {"max_height", 120},
        {"min_height", 30},
        {"name_mask", "<N>_<W#>_<H#>"},
        {"path", misc::encode(target)},
        {"proscript_in_folder", misc::encode("/srv/hot/in")},
        {"proscript_out_folder", misc::encode("/srv/hot/out")},
        {"step_interval", 5},
        {"template_path", misc::encode(templatePath)},
        {"unit_type", 0},
        {"create_ad", 0},
        {"create_document", 1},
        {"use_folders", 0},
        {"converter_file_ending", ".pdf"},
        {"editor_type", "indesign 6.XX"},
        {"remove_file_ending", 1},
        {"converter", 2},
    };
}

TEST_F(SetEditor, CreateSetShowsTheFreshWindowWithTheDefaultsOfANewSet) {
    frmNewAd& w = createSet();
    EXPECT_FALSE(w.initializing);
    EXPECT_EQ(w.windowTitle(), "Skapa annonsuppsättning");
    EXPECT_EQ(w.size(), QSize(712, 603));
    // Equal minimum and maximum sizes keep the window from being resized.
    EXPECT_EQ(w.minimumSize(), w.maximumSize());
    EXPECT_FALSE(w.isModal());

    // Texts, help tags and places, in window coordinates also inside the group.
    for (const Control& c : kControls) {
        SCOPED_TRACE(c.name.toStdString());
        auto* control = w.findChild<QWidget*>(c.name);
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(QRect(control->mapTo(&w, QPoint(0, 0)), control->size()), c.inWindow);
        QString text;
        // The text comes from whichever kind the control is; QAbstractButton covers push, radio
        // and check buttons alike.
        if (auto* label = qobject_cast<QLabel*>(control)) text = label->text();
        if (auto* field = qobject_cast<QLineEdit*>(control)) text = field->text();
        if (auto* button = qobject_cast<QAbstractButton*>(control)) text = button->text();
        if (auto* popup = qobject_cast<QComboBox*>(control)) text = popup->currentText();
        EXPECT_EQ(text, c.text);
    }
    EXPECT_EQ(w.txtAdSetMaxHeight()->toolTip(), "Den sista annonshöjden.");
    EXPECT_EQ(w.rbConverter(1)->toolTip(), "Använd Proscript för efterbehandling.");
    EXPECT_EQ(w.GroupBox1()->title(), "Efterbehandling");
    // Only the right-alignment flag is compared, so the vertical alignment may be anything.
    EXPECT_EQ(w.txtAdSetMinimalHeight()->alignment() & Qt::AlignRight, Qt::AlignRight);

    // The two radio arrays are groups of their own; the hidden controls stay hidden.
    EXPECT_EQ(w.rbConverter(0)->parentWidget(), w.GroupBox1());
    EXPECT_EQ(w.rbAdSetUnit(0)->parentWidget(), &w);
    EXPECT_EQ(w.chkRemoveFileEnding()->parentWidget(), &w);
    EXPECT_TRUE(w.rbConverter(0)->isChecked());
    EXPECT_TRUE(w.rbAdSetUnit(0)->isChecked());
    EXPECT_FALSE(w.rbAdSetUnit(0)->isVisible());
    EXPECT_FALSE(w.rbAdSetUnit(1)->isEnabled());
    EXPECT_FALSE(w.PushButton1()->isVisible());

    // The defaults, shown and in the set.
    EXPECT_TRUE(w.chkCreateAd()->isChecked());
    EXPECT_FALSE(w.chkCreateDocument()->isChecked());
    EXPECT_TRUE(w.chkAdSetUseFolders()->isChecked());
    EXPECT_TRUE(enabled(w, "txtAdSetFolderMask"));
    EXPECT_TRUE(enabled(w, "lblFoldermask"));
    for (const QString& name : kPostProcessingControls)
        EXPECT_FALSE(enabled(w, name)) << name.toStdString();
    for (int i = 0; i <= 2; ++i)
        EXPECT_TRUE(w.rbConverter(i)->isEnabled());
    for (QLineEdit* empty : {w.txtAdSetName(), w.txtAdSetMinimalHeight(), w.txtAdSetMaxHeight(),
                             w.txtAdSetPath(), w.txtAdSetTemplatePath(), w.txtFileEnding()})
        EXPECT_EQ(empty->text(), "") << empty->objectName().toStdString();
    ASSERT_NE(w.AdSet, nullptr);
    // Id 0 marks a set not yet stored; it is still 0 after a failed save.
    EXPECT_EQ(w.AdSet->getId(), 0);
    EXPECT_EQ(w.AdSet->nameMask, "<N><W#>");
    EXPECT_EQ(w.AdSet->folderMask, "<W#>");
    EXPECT_TRUE(w.AdSet->createAd);
    EXPECT_TRUE(w.AdSet->usefolders);
    // The set's editor type starts empty, although the popup shows "QuarkXPress 8.xx" and a save
    // stores that text.
    EXPECT_EQ(w.AdSet->editorType, "");

    // The lists: headings, no rows, selection kinds.
    EXPECT_EQ(w.listColumnWidths()->headerItem()->text(0), "Width");
    EXPECT_EQ(w.listObjects()->headerItem()->text(0), "Object");
    EXPECT_EQ(w.listColumnWidths()->topLevelItemCount(), 0);
    EXPECT_EQ(w.listObjects()->topLevelItemCount(), 0);
    EXPECT_EQ(w.listColumnWidths()->selectionMode(), QAbstractItemView::ExtendedSelection);
    EXPECT_EQ(w.listObjects()->selectionMode(), QAbstractItemView::SingleSelection);

    // The bar shows once the window opens: Cancel left, OK right and default.
    EXPECT_EQ(w.contOk1()->btnUserChoice(0)->text(), "Avbryt");
    EXPECT_EQ(w.contOk1()->btnUserChoice(1)->text(), "OK");
    EXPECT_TRUE(w.contOk1()->btnUserChoice(1)->isDefault());
    EXPECT_TRUE(w.contOk1()->isVisible());
    EXPECT_TRUE(dialogs.shown().isEmpty());
}

// Each control is held by the window: its accessor answers the control that
// carries its name.
TEST_F(SetEditor, EveryAccessorAnswersTheControlOfItsName) {
    frmNewAd& w = createSet();
#define EXPECT_CONTROL(Type, name)                                                                 \
    EXPECT_NE(w.name(), nullptr) << #name;                                                         \
    EXPECT_EQ(w.name(), w.findChild<Type*>(#name)) << #name;
    // FRM_NEW_AD_CONTROLS is given the macro, so each control it names gets both checks.
    FRM_NEW_AD_CONTROLS(EXPECT_CONTROL)
#undef EXPECT_CONTROL
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(w.rbConverter(i), w.findChild<QRadioButton*>(QString("rbConverter%1").arg(i)));
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(w.rbAdSetUnit(i), w.findChild<QRadioButton*>(QString("rbAdSetUnit%1").arg(i)));
    // Indexes past either array answer nullptr: converters run 0 to 2 and units 0 to 1.
    EXPECT_EQ(w.rbConverter(3), nullptr);
    EXPECT_EQ(w.rbAdSetUnit(-1), nullptr);
}

TEST_F(SetEditor, TheEditorExistsOnceAndTheMainWindowReachesIt) {
    frmMain main;
    main.show();
    main.btnAdd()->click();
    frmNewAd* first = frmNewAd::current();
    ASSERT_NE(first, nullptr);
    first->txtAdSetName()->setText("halvfärdig");
    // A second click reuses the same window and clears the half-typed name.
    main.btnAdd()->click();
    EXPECT_EQ(frmNewAd::current(), first);
    // A second "+" shows a new set in every control, not the previous set's values.
    EXPECT_EQ(first->txtAdSetName()->text(), "");
    EXPECT_EQ(first->AdSet->name, "");

    first->contOk1()->btnUserChoice(0)->click();
    EXPECT_EQ(frmNewAd::current(), nullptr);
    // Flushing the deferred deletes destroys the cancelled window before createSet builds the next
    // one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    seteditor::createSet();
    ASSERT_NE(frmNewAd::current(), nullptr);
    EXPECT_NE(frmNewAd::current()->txtAdSetMask(), nullptr);
    EXPECT_EQ(count("ad_object_sets"), 0);
}

TEST_F(SetEditor, CreateSetOnAnEditorShowingAStoredSetResetsEveryControlAndBothLists) {
    frmNewAd& w = openSet(insertRow(oddStoredSet(folder("annonser/ut"))));
    // Two rows prove that the stored set was loaded before the reset.
    ASSERT_EQ(w.listColumnWidths()->topLevelItemCount(), 2);
    // The popup is moved so that the reset has to bring it back to its first entry.
    w.popEditor()->setCurrentIndex(1);
    seteditor::createSet();
    EXPECT_EQ(w.txtAdSetName()->text(), "");
    EXPECT_EQ(w.txtAdSetMinimalHeight()->text(), "");
    EXPECT_EQ(w.txtAdSetPath()->text(), "");
    EXPECT_EQ(w.txtProscriptInFolder()->text(), "");
    EXPECT_EQ(w.txtFileEnding()->text(), "");
    EXPECT_EQ(w.txtAdSetMask()->text(), "<N><W#>");
    EXPECT_EQ(w.txtAdSetFolderMask()->text(), "<W#>");
    EXPECT_TRUE(w.rbConverter(0)->isChecked());
    EXPECT_FALSE(w.chkCreateDocument()->isChecked());
    EXPECT_FALSE(w.chkRemoveFileEnding()->isChecked());
    EXPECT_EQ(w.popEditor()->currentText(), "QuarkXPress 8.xx");
    EXPECT_EQ(w.listColumnWidths()->topLevelItemCount(), 0);
    EXPECT_EQ(w.listObjects()->topLevelItemCount(), 0);
    for (const QString& name : kPostProcessingControls)
        EXPECT_FALSE(enabled(w, name)) << name.toStdString();
    EXPECT_EQ(w.AdSet->getId(), 0);
    EXPECT_EQ(w.AdSet->editorType, "");
}

// The checks run in this order: height step, minimum, maximum, name mask, name, target folder,
// create flags. Each press stops at the first failing one.
TEST_F(SetEditor, OkChecksTheFieldsInOrderAndStoresNothingUntilAllPass) {
    frmNewAd& w = createSet();
    // With createDocument unchecked by default, this makes the last check fail.
    w.chkCreateAd()->setChecked(false);
    // The mask starts as "<N><W#>", so it must be cleared for its check to fail.
    w.txtAdSetMask()->clear();
    // Each step fills the field of the check that failed before it.
    const std::pair<QString, std::function<void()>> steps[] = {
        {"Du har inte fyllt i antal höjdsteg.", [&] { w.txtAdSetHeightStep()->setText("2"); }},
        {"Du har inte fyllt i minimihöjd.", [&] { w.txtAdSetMinimalHeight()->setText("10"); }},
        {"Du har inte angivit maxhöjd.", [&] { w.txtAdSetMaxHeight()->setText("16"); }},
        {"Du har inte angett någon namnmask. Se hjälpfilen för instruktioner.",
         [&] { w.txtAdSetMask()->setText("<N>"); }},
        {"Du har inte angivit ett namn för annonsuppsättningen.",
         [&] { w.txtAdSetName()->setText(" "); }}, // blanks count as filled
        {"Du har inte angivit en sökväg för målmappen.",
         [&] { w.txtAdSetPath()->setText(folder("ut")); }},
        {"Du måste ange skapa annons och/eller dokument.",
         [&] { w.chkCreateDocument()->setChecked(true); }},
    };
    for (const auto& [message, fill] : steps) {
        SCOPED_TRACE(message.toStdString());
        dialogs.clear();
        pressOk(w);
        ASSERT_EQ(dialogs.messages(), QStringList{message});
        EXPECT_EQ(dialogs.shown().first().title, "");
        EXPECT_EQ(frmNewAd::current(), &w);
        EXPECT_EQ(count("ad_object_sets"), 0);
        // Filling the field only after the checks makes the next press fail at the next check;
        // after the seventh fill the press stores and closes.
        fill();
    }
    dialogs.clear();
    pressOk(w);
    EXPECT_TRUE(dialogs.shown().isEmpty());
    EXPECT_EQ(count("ad_object_sets"), 1);
    EXPECT_EQ(frmNewAd::current(), nullptr);
}

TEST_F(SetEditor, ANewSetIsStoredWithTheColumnsTheModelWritesAndListedInTheMainWindow) {
    frmMain main;
    main.show();
    frmNewAd& w = createSet();
    w.txtAdSetName()->setText("Kvällsposten");
    w.txtAdSetMinimalHeight()->setText("40");
    w.txtAdSetMaxHeight()->setText("60");
    w.txtAdSetHeightStep()->setText("1");
    w.txtAdSetMask()->setText("<N><W#>_<H#>"); // one name per height
    const QString target = folder("annonser/åäö");
    w.txtAdSetPath()->setText(target);
    w.chkCreateDocument()->setChecked(true);
    // Added out of order; the row stores them sorted and scaled by 1000: 90 becomes 90000.
    for (const char* width : {"150", "90", "120"}) {
        answerWidth(width);
        w.btnAddWidth()->click();
    }
    pressOk(w);
    ASSERT_TRUE(dialogs.shown().isEmpty()) << dialogs.messages().join("|").toStdString();

    const QVariantMap row = storedRow(lastSetId());
    const QVariantMap expected{
        {"id", lastSetId()},
        {"name", "Kvällsposten"},
        {"ad_widths", "90000;120000;150000;"},
        {"folder_mask", "<W#>"},
        {"max_height", 60},
        {"min_height", 40},
        {"name_mask", "<N><W#>_<H#>"},
        {"path", misc::encode(target)},
        {"proscript_in_folder", ""},
        {"proscript_out_folder", ""},
        {"step_interval", 1},
        {"template_path", ""},
        {"unit_type", 0},
        {"create_ad", 1},
        {"create_document", 1},
        {"use_folders", 1},
        {"converter_file_ending", ""},
        {"editor_type", "QuarkXPress 8.xx"},
        {"remove_file_ending", 0},
        {"converter", 0},
    };
    // Comparing the key lists first catches any column the save adds or leaves out.
    ASSERT_EQ(row.keys(), expected.keys());
    for (const QString& column : expected.keys())
        EXPECT_EQ(row[column].toString(), expected[column].toString()) << column.toStdString();
    ASSERT_EQ(main.listAd()->topLevelItemCount(), 1);
    EXPECT_EQ(main.listAd()->topLevelItem(0)->text(0), "Kvällsposten");
}

TEST_F(SetEditor, AStoredSetOpenedAndSavedUnchangedKeepsEveryColumn) {
    // The widths are listed with the locale's decimal mark: a point here.
    const LocaleScope locale(kPointLocale);
    const QString target = folder("annonser/ut");
    const int32_t id = insertRow(oddStoredSet(target));
    // The object's text is encoded like the paths; the list shows it as "Textobjekt (Ring oss)".
    Db::sqlExecute("INSERT INTO ad_objects (ad_object_set_id, object_type, text) VALUES (?, 1, ?)",
                   {id, misc::encode("Ring oss")});
    const QVariantMap before = storedRow(id);

    frmNewAd& w = openSet(id);
    EXPECT_FALSE(w.initializing);
    EXPECT_EQ(w.txtAdSetName()->text(), "Dagens Nyheter");
    EXPECT_EQ(w.txtAdSetHeightStep()->text(), "5");
    EXPECT_EQ(w.txtAdSetPath()->text(), target);
    // The stored "indesign 6.XX" selects the popup's entry despite its letter case, yet the save
    // below leaves the column as stored.
    EXPECT_EQ(w.popEditor()->currentText(), "Indesign 6.xx");
    EXPECT_TRUE(w.rbConverter(2)->isChecked());
    for (const QString& name : kPostProcessingControls)
        EXPECT_TRUE(enabled(w, name)) << name.toStdString();
    EXPECT_FALSE(w.chkAdSetUseFolders()->isChecked());
    EXPECT_FALSE(enabled(w, "txtAdSetFolderMask"));
    // Stored 90000 and 45500 are listed as 90.000 and 45.500, with the point locale's mark.
    EXPECT_EQ(rowTexts(w.listColumnWidths()), (QStringList{"90.000", "45.500"}));
    EXPECT_EQ(rowTexts(w.listObjects()), QStringList{"Textobjekt (Ring oss)"});

    pressOk(w);
    ASSERT_TRUE(dialogs.shown().isEmpty()) << dialogs.messages().join("|").toStdString();
    EXPECT_EQ(frmNewAd::current(), nullptr);
    EXPECT_EQ(count("ad_object_sets"), 1);
    const QVariantMap after = storedRow(id);
    // Every column must survive, including the folder mask behind the unchecked box and the widths
    // out of order.
    for (const QString& column : before.keys())
        EXPECT_EQ(after[column].toString(), before[column].toString()) << column.toStdString();
}

// Trace: converter 7 and unit -3 both select button 0, keep the post-processing controls disabled,
// and are saved as 0.
TEST_F(SetEditor, ConverterAndUnitCodesOutsideTheirRangeShowAndStoreTheFirstButton) {
    QVariantMap columns = oddStoredSet(folder("annonser/ut"));
    columns["converter"] = 7;
    columns["unit_type"] = -3;
    const int32_t id = insertRow(columns);
    frmNewAd& w = openSet(id);
    EXPECT_TRUE(w.rbConverter(0)->isChecked());
    EXPECT_TRUE(w.rbAdSetUnit(0)->isChecked());
    for (const QString& name : kPostProcessingControls)
        EXPECT_FALSE(enabled(w, name)) << name.toStdString();
    pressOk(w);
    EXPECT_EQ(storedRow(id)["converter"].toInt(), 0);
    EXPECT_EQ(storedRow(id)["unit_type"].toInt(), 0);
}

TEST_F(SetEditor, ASetThatCannotBeOpenedLeavesNoEditorWithoutASet) {
    // When the set cannot be opened, a message is shown and no editor is left behind.
    seteditor::openSet(4711);
    EXPECT_EQ(dialogs.messages(), QStringList{"Det gick inte att öppna uppsättningen."});
    EXPECT_EQ(frmNewAd::current(), nullptr);

    // An editor that shows a set keeps it, ready for editing.
    dialogs.clear();
    frmNewAd& w = createSet();
    w.txtAdSetName()->setText("pågående");
    seteditor::openSet(4711);
    EXPECT_EQ(dialogs.messages(), QStringList{"Det gick inte att öppna uppsättningen."});
    // An editor already open keeps its own set and is not left in the filling state.
    ASSERT_EQ(frmNewAd::current(), &w);
    EXPECT_FALSE(w.initializing);
    EXPECT_EQ(w.AdSet->name, "pågående");
    w.txtAdSetName()->setText("ändrad");
    EXPECT_EQ(w.AdSet->name, "ändrad");
}

TEST_F(SetEditor, AFailedSaveKeepsTheEditorOpenWithWhatTheUserEntered) {
    // The trigger aborts every insert into ad_object_sets, so the save must fail.
    Db::sqlExecute("CREATE TRIGGER fail_insert BEFORE INSERT ON ad_object_sets BEGIN "
                   "SELECT RAISE(ABORT, 'forced failure'); END");
    ASSERT_FALSE(Db::error());
    frmNewAd& w = createSet();
    w.txtAdSetName()->setText("Sparas inte");
    w.txtAdSetMinimalHeight()->setText("10");
    w.txtAdSetMaxHeight()->setText("20");
    w.txtAdSetHeightStep()->setText("1");
    w.txtAdSetPath()->setText(folder("ut"));
    pressOk(w);
    EXPECT_EQ(dialogs.messages(), QStringList{"Ett fel inträffade när data skulle sparas."});
    ASSERT_EQ(frmNewAd::current(), &w);
    // The failed save leaves the set unstored and the typed values in place.
    EXPECT_EQ(w.AdSet->getId(), 0);
    EXPECT_EQ(w.txtAdSetName()->text(), "Sparas inte");
    EXPECT_EQ(w.AdSet->maxHeight, 20);

    // Once the database takes it again, the same OK stores it.
    Db::sqlExecute("DROP TRIGGER fail_insert");
    dialogs.clear();
    pressOk(w);
    EXPECT_TRUE(dialogs.shown().isEmpty());
    EXPECT_EQ(storedRow(lastSetId())["name"].toString(), "Sparas inte");
}

TEST_F(SetEditor, CancelAndFileCloseCloseTheWindowAndStoreNothing) {
    const std::pair<const char*, std::function<void(frmNewAd&)>> ways[] = {
        {"Cancel", [](frmNewAd& w) { w.contOk1()->btnUserChoice(0)->click(); }},
        {"File > Close",
         [](frmNewAd& w) {
             // The menu item is triggered only once the editor is the active window.
             QApplication::setActiveWindow(&w);
             ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
             menuMain::instance()->item("FileClose")->trigger();
         }},
        {"close box", [](frmNewAd& w) { w.close(); }},
    };
    for (const auto& [name, close] : ways) {
        SCOPED_TRACE(name);
        frmNewAd& w = createSet();
        w.txtAdSetName()->setText("Ångras");
        close(w);
        EXPECT_EQ(frmNewAd::current(), nullptr);
        // Deferred deletes are flushed so that each round's createSet starts from a destroyed
        // window.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_EQ(count("ad_object_sets"), 0);
    EXPECT_TRUE(dialogs.shown().isEmpty());
}

TEST_F(SetEditor, DeletingTheSetItShowsClosesTheEditor) {
    const int32_t id = insertRow(oddStoredSet(folder("annonser/ut")));
    openSet(id);
    // A deleted id that is not the open set's id leaves the editor open.
    seteditor::setDeleted(id + 1);
    EXPECT_NE(frmNewAd::current(), nullptr);
    seteditor::setDeleted(id);
    EXPECT_EQ(frmNewAd::current(), nullptr);
}

} // namespace
