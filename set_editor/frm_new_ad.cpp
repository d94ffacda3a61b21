/*
 * Runs the single editor window for an ad object set. instance() makes or raises the one window
 * kept in a QPointer. A close marks the window closed so that current() no longer answers it, and
 * releaseInstance deletes it. createSet and openSet put a set into AdSet and fill the controls;
 * openSet keeps initializing raised while filling, and otherwise each field handler copies its
 * control's value into AdSet through copyIntoSet. OK checks the fields, runs adsetcheck, saves a
 * new or existing set, emits adSetSaved and closes, while the widths list is rebuilt from AdSet
 * after every change.
 */
#include "set_editor/frm_new_ad.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidgetItem>
#include <algorithm>

#include "controls/alternating_list.h"
#include "controls/cont_ok.h"
#include "controls/data_popup.h"
#include "controls/window_builder.h"
#include "controls/window_menu.h"
#include "generation/ad_set_check.h"
#include "generation/file_types.h"
#include "model/ad_object_set.h"
#include "model/ad_object_text.h"
#include "model/app_folders.h"
#include "model/dialogs.h"
#include "model/lang.h"
#include "model/misc.h"
#include "platform/coop.h"
#include "set_editor/choosers.h"
#include "set_editor/frm_new_ad_width.h"

namespace {

// Kept in a QPointer, which turns null when the window is destroyed, so a deleted editor is never
// handed out.
QPointer<frmNewAd>& openEditor() {
    static QPointer<frmNewAd> editor;
    return editor;
}

// The minimum, maximum and step fields all go through this one reading, so the three are converted
// in the same way.
int32_t typedInteger(const QLineEdit* field) {
    return misc::toInt32(misc::readTypedNumber(field->text()));
}

} // namespace

// ---- The single instance ------------------------------------------------

frmNewAd* frmNewAd::instance() {
    // current() rather than openEditor(), so a window that was closed but not deleted is replaced
    // by a new one instead of being shown again.
    frmNewAd* editor = current();
    if (!editor) {
        editor = new frmNewAd();
        openEditor() = editor;
        editor->show();
    } else {
        editor->showNormal();
        editor->raise();
        editor->activateWindow();
    }
    return editor;
}

frmNewAd* frmNewAd::current() {
    frmNewAd* editor = openEditor();
    // A closed window still exists until it is deleted, but here it counts as gone.
    return editor && !editor->m_closed ? editor : nullptr;
}

void frmNewAd::releaseInstance() {
    // data() is null when no editor was made or it was already destroyed, and deleting null does
    // nothing.
    delete openEditor().data();
}

frmNewAd::frmNewAd() : QWidget(nullptr) {
    Layout();
    CreateControls();
    bindHandlers();
    // The open events of the controls.
    listColumnWidths_Open();
    listObjects_Open();
    PushButton1_Open();
}

frmNewAd::~frmNewAd() = default;

// A closed editor goes: the next use of the accessor makes a fresh one.
void frmNewAd::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    // Only an accepted close marks the window; a close that was ignored leaves it as the current
    // editor.
    if (event->isAccepted()) m_closed = true;
}

// ---- Controls -----------------------------------------------------------

QRadioButton* frmNewAd::rbConverter(int32_t index) const {
    // An index that is negative or past the end gives nullptr instead of indexing; fillControls
    // relies on this to spot a stored code that has no button.
    return index >= 0 && index < int32_t(m_rbConverter.size()) ? m_rbConverter[index] : nullptr;
}

QRadioButton* frmNewAd::rbAdSetUnit(int32_t index) const {
    return index >= 0 && index < int32_t(m_rbAdSetUnit.size()) ? m_rbAdSetUnit[index] : nullptr;
}

bool frmNewAd::FileClose_Action() {
    close();
    return true;
}

// ---- The life of a set --------------------------------------------------

// Every control as a freshly built window shows it, both lists empty. The
// handlers run as for any change: the dependent controls follow.
void frmNewAd::resetControls() {
    chkAdSetUseFolders()->setChecked(false);
    // Button 0 means no converter, so its handler disables the post-processing controls.
    rbConverter(0)->setChecked(true);
    rbAdSetUnit(0)->setChecked(true);
    for (QLineEdit* text :
         {txtAdSetName(), txtAdSetMinimalHeight(), txtAdSetMaxHeight(), txtAdSetHeightStep(),
          txtAdSetPath(), txtAdSetMask(), txtProscriptInFolder(), txtProscriptOutFolder(),
          txtFileEnding(), txtAdSetFolderMask(), txtAdSetTemplatePath()})
        text->clear();
    for (QCheckBox* box : {chkCreateAd(), chkCreateDocument(), chkRemoveFileEnding()})
        box->setChecked(false);
    popEditor()->SetDefaultValue(0);
    listColumnWidths()->clear();
    listObjects()->clear();
}

void frmNewAd::createSet() {
    resetControls();
    AdSet = std::make_unique<zvAdObjectSet>();
    AdSet->nameMask = QStringLiteral("<N><W#>");
    // initializing is not raised here, so each control change also runs its handler into the new
    // AdSet; setting the field and then the control keeps the two equal either way.
    txtAdSetMask()->setText(AdSet->nameMask);
    chkCreateAd()->setChecked(true);
    AdSet->createAd = true;
    chkCreateAd()->setChecked(AdSet->createAd);
    AdSet->usefolders = true;
    // Checking the box enables the mask field again, which resetControls had disabled, before the
    // mask is filled in.
    chkAdSetUseFolders()->setChecked(AdSet->usefolders);
    AdSet->folderMask = QStringLiteral("<W#>");
    txtAdSetFolderMask()->setText(AdSet->folderMask);
}

void frmNewAd::openSet(int32_t id) {
    const bool wasInitializing = initializing;
    // Raised so that the handlers fired by resetControls and fillControls leave the set just read
    // untouched; the earlier value is kept for the failure path.
    initializing = true;
    std::unique_ptr<zvAdObjectSet> stored = zvAdObjectSet::readStored(id);
    if (!stored) {
        dialogs::DisplayDialog(QString(), lang::kDIALOG_UNABLE_TO_OPEN_SET());
        // A window that shows a set keeps it; one without a set has nothing to show.
        initializing = wasInitializing;
        if (!AdSet) close();
        return;
    }
    // The window switches to the stored set only once it has been read; assigning releases the set
    // it showed before, if any.
    AdSet = std::move(stored);
    resetControls();
    fillControls();
    initializing = false;
    updateObjects();
    updateWidths();
}

// The controls from AdSet, in the order in which their handlers expect each
// other: the folder mask before the box that may disable it.
void frmNewAd::fillControls() {
    txtAdSetFolderMask()->setText(AdSet->folderMask);
    txtAdSetHeightStep()->setText(misc::stringValue(AdSet->stepInterval));
    txtAdSetMask()->setText(AdSet->nameMask);
    txtAdSetMaxHeight()->setText(misc::stringValue(AdSet->maxHeight));
    txtAdSetMinimalHeight()->setText(misc::stringValue(AdSet->minHeight));
    txtAdSetName()->setText(AdSet->name);
    txtAdSetPath()->setText(AdSet->path);
    txtAdSetTemplatePath()->setText(AdSet->templatePath);
    txtProscriptInFolder()->setText(AdSet->proscriptInFolder);
    txtProscriptOutFolder()->setText(AdSet->proscriptOutFolder);
    chkAdSetUseFolders()->setChecked(AdSet->usefolders);
    // A code that names no button is shown, and kept, as the first one.
    if (!rbConverter(AdSet->converter)) AdSet->converter = 0;
    rbConverter(AdSet->converter)->setChecked(true);
    txtFileEnding()->setText(AdSet->converterFileEnding);
    if (!rbAdSetUnit(AdSet->unitType)) AdSet->unitType = 0;
    rbAdSetUnit(AdSet->unitType)->setChecked(true);
    chkRemoveFileEnding()->setChecked(AdSet->removeFileEnding);
    popEditor()->SetListindexIfValueExists(AdSet->editorType, false);
    chkCreateAd()->setChecked(AdSet->createAd);
    chkCreateDocument()->setChecked(AdSet->createDocument);
}

void frmNewAd::contOk1_OkClick() {
    // Checked in this order, and only the first failure is reported: with both the step and the
    // name empty, the user sees only the missing-steps message.
    const std::pair<bool, QString> checks[] = {
        {txtAdSetHeightStep()->text().isEmpty(), lang::kDIALOG_NOT_NO_STEPS()},
        {txtAdSetMinimalHeight()->text().isEmpty(), lang::kDIALOG_NO_MIN()},
        {txtAdSetMaxHeight()->text().isEmpty(), lang::kDIALOG_NO_MAX()},
        {txtAdSetMask()->text().isEmpty(), lang::kDIALOG_NO_NAMEMASK()},
        {txtAdSetName()->text().isEmpty(), lang::kDIALOG_NO_NAME()},
        {txtAdSetPath()->text().isEmpty(), lang::kDIALOG_NO_PATH()},
        {!chkCreateAd()->isChecked() && !chkCreateDocument()->isChecked(), lang::kDIALOG_NO_MODE()},
    };
    for (const auto& [failing, message] : checks) {
        if (!failing) continue;
        dialogs::DisplayDialog(QString(), message);
        return;
    }
    // With no set loaded there is nothing to check or save, though the empty-field messages above
    // still appear.
    if (!AdSet) return;
    // An editor type the user never picked is taken from the popup's current entry, so a set saved
    // without touching the popup still names the entry shown.
    if (AdSet->editorType.isEmpty() && popEditor()->currentIndex() >= 0)
        AdSet->editorType = popEditor()->currentText();
    // What the layout application or the run would refuse: the set is not
    // stored, and the field at fault takes the focus. The template is checked
    // as typed: a path that names no file is refused, not dropped.
    const adsetcheck::Fault fault = adsetcheck::checkAtOk(*AdSet, txtAdSetTemplatePath()->text());
    if (fault.failed()) {
        // widthRow indexes AdSet's widths, and updateWidths builds one row per width in the same
        // order, so the same index selects the faulty row.
        if (fault.widthRow >= 0)
            listColumnWidths()->setCurrentItem(
                listColumnWidths()->topLevelItem(static_cast<int>(fault.widthRow)));
        dialogs::DisplayDialog(QString(), fault.message);
        if (QWidget* field = fieldOf(fault.field)) field->setFocus();
        return;
    }
    // A failed save has shown its message; the window stays as the user left it.
    const bool saved = AdSet->getId() == 0 ? AdSet->saveNew() : AdSet->saveData();
    if (!saved) return;
    // The signal is sent only after a successful save, before the window closes.
    emit adSetSaved();
    close();
}

// Gives the control that takes the focus for a check fault; Field::None gives nullptr, so the
// focus stays where it was.
QWidget* frmNewAd::fieldOf(adsetcheck::Field field) const {
    using adsetcheck::Field;
    switch (field) {
    case Field::None:
        return nullptr;
    case Field::Name:
        return txtAdSetName();
    case Field::MinHeight:
        return txtAdSetMinimalHeight();
    case Field::MaxHeight:
        return txtAdSetMaxHeight();
    case Field::Widths:
        return listColumnWidths();
    case Field::Editor:
        return popEditor();
    case Field::NameMask:
        return txtAdSetMask();
    case Field::FolderMask:
        return txtAdSetFolderMask();
    case Field::TargetPath:
        return txtAdSetPath();
    case Field::TemplatePath:
        return txtAdSetTemplatePath();
    case Field::CreateAd:
        return chkCreateAd();
    case Field::InFolder:
        return txtProscriptInFolder();
    case Field::OutFolder:
        return txtProscriptOutFolder();
    case Field::FileEnding:
        return txtFileEnding();
    case Field::RemoveFileEnding:
        return chkRemoveFileEnding();
    }
    // Reached only for a value outside the listed enumerators.
    return nullptr;
}

void frmNewAd::contOk1_CancelClick() {
    close();
}

// ---- Field handlers -----------------------------------------------------

// The handlers write into the set only while the window is not being filled.
template <typename Field, typename Value>
void frmNewAd::copyIntoSet(Field field, const Value& value) {
    // field is a pointer to a member, so one template serves every field: for &zvAdObjectSet::name
    // this line does AdSet->name = value.
    if (!initializing && AdSet) (*AdSet).*field = value;
}

void frmNewAd::txtAdSetName_TextChange() {
    copyIntoSet(&zvAdObjectSet::name, txtAdSetName()->text());
}

void frmNewAd::txtAdSetMinimalHeight_TextChange() {
    copyIntoSet(&zvAdObjectSet::minHeight, typedInteger(txtAdSetMinimalHeight()));
}

void frmNewAd::txtAdSetMaxHeight_TextChange() {
    copyIntoSet(&zvAdObjectSet::maxHeight, typedInteger(txtAdSetMaxHeight()));
}

void frmNewAd::txtAdSetHeightStep_TextChange() {
    copyIntoSet(&zvAdObjectSet::stepInterval, typedInteger(txtAdSetHeightStep()));
}

// A typed path is the set's path: OK tests the field, so the field is what is
// stored.
void frmNewAd::txtAdSetPath_TextChange() {
    copyIntoSet(&zvAdObjectSet::path, txtAdSetPath()->text());
}

void frmNewAd::txtProscriptInFolder_TextChange() {
    copyIntoSet(&zvAdObjectSet::proscriptInFolder, txtProscriptInFolder()->text());
}

void frmNewAd::txtProscriptOutFolder_TextChange() {
    copyIntoSet(&zvAdObjectSet::proscriptOutFolder, txtProscriptOutFolder()->text());
}

void frmNewAd::txtAdSetMask_TextChange() {
    copyIntoSet(&zvAdObjectSet::nameMask, txtAdSetMask()->text());
}

void frmNewAd::txtAdSetFolderMask_TextChange() {
    copyIntoSet(&zvAdObjectSet::folderMask, txtAdSetFolderMask()->text());
}

void frmNewAd::txtFileEnding_TextChange() {
    copyIntoSet(&zvAdObjectSet::converterFileEnding, txtFileEnding()->text());
}

void frmNewAd::chkCreateAd_Action() {
    copyIntoSet(&zvAdObjectSet::createAd, chkCreateAd()->isChecked());
}

void frmNewAd::chkCreateDocument_Action() {
    copyIntoSet(&zvAdObjectSet::createDocument, chkCreateDocument()->isChecked());
}

void frmNewAd::chkRemoveFileEnding_Action() {
    copyIntoSet(&zvAdObjectSet::removeFileEnding, chkRemoveFileEnding()->isChecked());
}

void frmNewAd::rbAdSetUnit_Action(int32_t index) {
    copyIntoSet(&zvAdObjectSet::unitType, index);
}

void frmNewAd::popEditor_Change() {
    // currentIndex is -1 when the popup has no entry selected; the stored editor type then stays
    // as it was instead of becoming empty text.
    if (!initializing && AdSet && popEditor()->currentIndex() >= 0)
        AdSet->editorType = popEditor()->currentText();
}

// Unchecking empties the folder mask; checking again does not bring it back.
void frmNewAd::chkAdSetUseFolders_Action() {
    const bool useFolders = chkAdSetUseFolders()->isChecked();
    if (useFolders) {
        txtAdSetFolderMask()->setEnabled(true);
        lblFoldermask()->setEnabled(true);
    } else {
        txtAdSetFolderMask()->setEnabled(false);
        // Clearing the text fires the mask handler, which also empties folderMask in the set
        // unless the window is being filled.
        txtAdSetFolderMask()->clear();
        lblFoldermask()->setEnabled(false);
    }
    copyIntoSet(&zvAdObjectSet::usefolders, useFolders);
}

// Choosing no converter disables the post-processing controls but keeps what
// they hold.
void frmNewAd::rbConverter_Action(int32_t index) {
    // Index 0 is the no-converter button; any higher index, such as 2, enables all nine controls
    // below.
    const bool enabled = index > 0;
    for (QWidget* control : std::initializer_list<QWidget*>{
             lblInfolder(), lblOutFolder(), lblFileending(), txtProscriptOutFolder(),
             txtProscriptInFolder(), bbProscriptInFolder(), bbProscriptOutFolder(), txtFileEnding(),
             chkRemoveFileEnding()})
        control->setEnabled(enabled);
    copyIntoSet(&zvAdObjectSet::converter, index);
}

void frmNewAd::chooseFolder(QString& setField, QLineEdit* textField) {
    // No dialog opens while the window is being filled.
    if (initializing) return;
    const QString folder = choosers::selectFolder(this);
    // A cancel leaves both the set field and the text as they were. Otherwise the set field is
    // written first, and setting the text then runs the text handler, which writes the same value
    // again.
    if (folder.isEmpty()) return;
    setField = folder;
    textField->setText(setField);
}

void frmNewAd::bbAdSetPath_Action() {
    if (AdSet) chooseFolder(AdSet->path, txtAdSetPath());
}

void frmNewAd::bbProscriptInFolder_Action() {
    if (AdSet) chooseFolder(AdSet->proscriptInFolder, txtProscriptInFolder());
}

void frmNewAd::bbProscriptOutFolder_Action() {
    if (AdSet) chooseFolder(AdSet->proscriptOutFolder, txtProscriptOutFolder());
}

// The chooser shows the documents of the application the popup names now.
void frmNewAd::bbAdsetTemplatePath_Action() {
    if (initializing || !AdSet) return;
    // Only the first five characters of the popup's text choose the file type; any other editor
    // name opens no dialog at all.
    const QString application = popEditor()->currentText().left(5);
    const zvFileType* type = nullptr;
    if (misc::sameText(application, QStringLiteral("Quark")))
        type = &FileTypes1::Quarks();
    else if (misc::sameText(application, QStringLiteral("Indes")))
        type = &FileTypes1::Indesign();
    if (!type) return;
    const QString file = choosers::openFile(this, *type);
    if (file.isEmpty()) return;
    // Written straight into the set; the text handler that setText fires then stores it again only
    // if it names an existing file by its absolute path.
    AdSet->templatePath = file;
    txtAdSetTemplatePath()->setText(AdSet->templatePath);
}

// A typed template path counts once it names an existing file by its absolute
// path (a folder on the way to it does not). The field keeps what the user
// typed, also when it names nothing: OK refuses it there.
void frmNewAd::txtAdSetTemplatePath_TextChange() {
    if (initializing || !AdSet) return;
    const QString text = txtAdSetTemplatePath()->text();
    if (text.isEmpty()) {
        AdSet->templatePath.clear();
        return;
    }
    const QFileInfo item(text);
    // A relative path, or one that names a folder, leaves templatePath at its earlier value while
    // the field shows the new text.
    if (item.isAbsolute() && item.isFile()) AdSet->templatePath = item.absoluteFilePath();
}

void frmNewAd::PushButton1_Open() {}

// Fills the window with test values; the button is never shown.
void frmNewAd::PushButton1_Action() {
    // Each setText and setChecked below runs its handler, which writes the value into AdSet unless
    // the window is being filled.
    if (!AdSet) return;
    txtAdSetFolderMask()->setText(QStringLiteral("testmask1"));
    txtAdSetHeightStep()->setText(QStringLiteral("1"));
    txtAdSetMask()->setText(QStringLiteral("testmask2"));
    txtAdSetMaxHeight()->setText(QStringLiteral("15"));
    txtAdSetMinimalHeight()->setText(QStringLiteral("15"));
    txtAdSetName()->setText(QStringLiteral("testset"));
    chkAdSetUseFolders()->setChecked(true);
    rbAdSetUnit(0)->setChecked(true);
    const std::pair<QString*, QLineEdit*> paths[] = {
        {&AdSet->path, txtAdSetPath()},
        {&AdSet->templatePath, txtAdSetTemplatePath()},
        {&AdSet->proscriptInFolder, txtProscriptInFolder()},
        {&AdSet->proscriptOutFolder, txtProscriptOutFolder()},
    };
    for (const auto& [setField, textField] : paths) {
        *setField = preferences::zvGetTemporaryFolderItem();
        textField->setText(*setField);
    }
}

void frmNewAd::PushButton2_Action() {}

// ---- Widths -------------------------------------------------------------

void frmNewAd::listColumnWidths_Open() {
    listColumnWidths()->setHeaderLabels({captions::newAdListColumnWidthsHeader()});
}

void frmNewAd::updateWidths() {
    TuvelinAlternatingList* list = listColumnWidths();
    list->clear();
    if (!AdSet) return;
    // Rebuilt from scratch, one row per width, so that row i always shows width i; the edit and
    // remove handlers depend on this match.
    for (int32_t i = 0; i < AdSet->getAdWidthCount(); ++i) {
        list->addTopLevelItem(new QTreeWidgetItem({misc::format3(AdSet->getAdWidth(i))}));
        coopYield();
    }
}

void frmNewAd::btnAddWidth_Action() {
    frmNewAdWidth dialog(this);
    const double width = dialog.getWidth();
    // A dialog answer of 0 adds nothing, so 0 can never be stored as a width this way.
    if (width == 0 || !AdSet) return;
    AdSet->appendWidth(width);
    updateWidths();
}

void frmNewAd::listColumnWidths_DoubleClick() {
    const QList<QTreeWidgetItem*> selected = listColumnWidths()->selectedItems();
    if (selected.size() != 1 || !AdSet) return;
    // The row is found before the dialog opens and handed to setWidth, since rows and AdSet's
    // widths match one to one.
    const int32_t row = listColumnWidths()->indexOfTopLevelItem(selected.first());
    frmNewAdWidth dialog(this);
    const double width = dialog.editWidth(selected.first()->text(0));
    // An answer of 0 leaves the width unchanged.
    if (width == 0) return;
    AdSet->setWidth(row, width);
    updateWidths();
}

// Each selected row removes the width it shows, found by its place.
void frmNewAd::btnAddWidth2_Action() {
    TuvelinAlternatingList* list = listColumnWidths();
    if (list->selectedItems().isEmpty() || !AdSet) return;
    QList<int32_t> rows;
    for (int32_t row = 0; row < list->topLevelItemCount(); ++row)
        if (list->topLevelItem(row)->isSelected()) rows.append(row);
    // Removed from the highest row down, so each removal leaves the indices still to go unchanged:
    // selecting rows 1 and 3 removes 3 and then 1, while removing 1 first would move the old row 3
    // to 2.
    std::sort(rows.begin(), rows.end(), std::greater<>());
    for (const int32_t row : std::as_const(rows)) {
        // A row with no matching width in the set is skipped instead of removed.
        if (row < AdSet->adWidths.size()) AdSet->adWidths.removeAt(row);
        coopYield();
    }
    updateWidths();
}
