#include "set_editor/frm_new_ad.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTextBoundaryFinder>
#include <QTreeWidgetItem>
#include <algorithm>
#include <functional>

#include "controls/alternating_list.h"
#include "controls/cont_ok.h"
#include "controls/data_popup.h"
#include "controls/window_builder.h"
#include "controls/window_menu.h"
#include "generation/ad_set_check.h"
#include "generation/file_types.h"
#include "generation/page_editor.h"
#include "generation/page_editor_factory.h"
#include "generation/text_box_import.h"
#include "model/ad_object_set.h"
#include "model/ad_object_text.h"
#include "model/app_folders.h"
#include "model/db.h"
#include "model/dialogs.h"
#include "model/lang.h"
#include "model/misc.h"
#include "object_editor/frm_new_ad_object.h"
#include "platform/coop.h"
#include "set_editor/choosers.h"
#include "set_editor/frm_new_ad_width.h"

namespace {
constexpr int32_t kWindowWidth = 712;
constexpr int32_t kWindowHeight = 603;
// Row texts of the text-box list show the whole text below this many
// characters, else its first kShortenedLength and "...".
constexpr int32_t kWholeTextBelow = 32;
constexpr int32_t kShortenedLength = 29;

// A list of the window that reports its double-clicks to the window.
class EditorList : public TuvelinAlternatingList {
public:
    using TuvelinAlternatingList::TuvelinAlternatingList;
    std::function<void()> onDoubleClick;

protected:
    void DoubleClick() override {
        if (onDoubleClick) onDoubleClick();
    }
};

QPointer<frmNewAd>& openEditor() {
    static QPointer<frmNewAd> editor;
    return editor;
}

int32_t typedInteger(const QLineEdit* field) {
    return misc::toInt32(misc::readTypedNumber(field->text()));
}

// The row text of a text box: its text cut after whole characters, so that no
// character is split, and every kind of line break shown as one blank.
QString objectRowText(const QString& text) {
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, text);
    int32_t count = 0;
    qsizetype cut = text.size();
    while (count < kWholeTextBelow && characters.toNextBoundary() != -1) {
        if (++count == kShortenedLength) cut = characters.position();
    }
    QString shown = count < kWholeTextBelow ? text : text.left(cut);
    static const QRegularExpression lineBreak(
        QStringLiteral("\\r\\n|[\\r\\n\\x{000B}\\x{000C}\\x{0085}\\x{2028}\\x{2029}]"));
    shown.replace(lineBreak, QStringLiteral(" "));
    return lang::kCAP_TEXT_OBJECT() + QStringLiteral(" (") + shown +
           (count < kWholeTextBelow ? QStringLiteral(")") : QStringLiteral("...)"));
}
} // namespace

// ---- The single instance ------------------------------------------------

frmNewAd* frmNewAd::instance() {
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
    return editor && !editor->m_closed ? editor : nullptr;
}

void frmNewAd::releaseInstance() {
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
    if (event->isAccepted()) m_closed = true;
}

// ---- Controls -----------------------------------------------------------

QRadioButton* frmNewAd::rbConverter(int32_t index) const {
    return index >= 0 && index < int32_t(m_rbConverter.size()) ? m_rbConverter[index] : nullptr;
}

QRadioButton* frmNewAd::rbAdSetUnit(int32_t index) const {
    return index >= 0 && index < int32_t(m_rbAdSetUnit.size()) ? m_rbAdSetUnit[index] : nullptr;
}

// ---- Building the window ------------------------------------------------

void frmNewAd::Layout() {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(lang::kCAP_ADSET());
    setWindowFlags(Qt::Window | kTitleBarFlags);
    AddMenuHandlers();
    setFixedSize(kWindowWidth, kWindowHeight + m_contentTop);
    centreOnScreen(this);
}

void frmNewAd::CreateControls() {
    WindowBuilder build(this, m_contentTop);
    CreateControls0(build);
    CreateControls1(build);
    build.finish();
}

void frmNewAd::CreateControls0(WindowBuilder& build) {
    m_Label1 = build.label("Label1", this, {20, 50, 208, 20}, lang::kCAP_NAME_AD_SET());
    m_txtAdSetName = build.field("txtAdSetName", this, {20, 77, 208, 22}, 0, lang::kTAG_SETNAME());
    m_txtAdSetMinimalHeight = build.field("txtAdSetMinimalHeight", this, {240, 77, 80, 22}, 1,
                                          lang::kTAG_MIN_HEIGHT(), QString(), Qt::AlignRight);
    m_Label2 = build.label("Label2", this, {240, 50, 80, 20}, lang::kCAP_MIN_HEIGHT());
    m_Label3 = build.label("Label3", this, {332, 49, 80, 20}, lang::kCAP_MAX_HEIGHT());
    m_txtAdSetMaxHeight = build.field("txtAdSetMaxHeight", this, {332, 76, 80, 22}, 2,
                                      lang::kTAG_MAX_HEIGHT(), QString(), Qt::AlignRight);
    m_txtAdSetHeightStep = build.field("txtAdSetHeightStep", this, {424, 75, 80, 22}, 3,
                                       lang::kTAG_HEIGHT_STEP(), QString(), Qt::AlignRight);
    m_Label4 = build.label("Label4", this, {424, 48, 80, 20}, lang::kCAP_STEP());
    m_txtAdSetPath =
        build.field("txtAdSetPath", this, {20, 144, 300, 22}, 6, lang::kTAG_TARGET_PATH());
    m_Label5 = build.label("Label5", this, {20, 117, 128, 20}, lang::kCAP_TARGET_PATH());
    m_bbAdSetPath = build.bevelButton("bbAdSetPath", this, {332, 144, 23, 22},
                                      QStringLiteral("..."), QString());

    m_listColumnWidths = build.make<EditorList>("listColumnWidths", this, {20, 209, 152, 146}, 10);
    m_listColumnWidths->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_btnAddWidth = build.bevelButton("btnAddWidth", this, {149, 363, 23, 22}, QStringLiteral("+"),
                                      lang::TAG_ADD_WIDTH());
    m_txtAdSetMask =
        build.field("txtAdSetMask", this, {508, 209, 178, 22}, 12, lang::kTAG_FILE_MASK());
    m_Label6 = build.label("Label6", this, {20, 178, 152, 20}, lang::kCAP_AD_WIDTHS());
    m_Label7 = build.label("Label7", this, {508, 177, 186, 20}, lang::kCAP_NAMEMASK_FILES());
    m_chkAdSetUseFolders = build.checkBox("chkAdSetUseFolders", this, {508, 243, 172, 20}, 13,
                                          lang::kCAP_CREATE_FOLDER_STRUCTURE(), QString());

    QGroupBox* group = m_GroupBox1 =
        build.make<QGroupBox>("GroupBox1", this, {20, 397, 666, 142}, 16);
    group->setTitle(lang::kCAP_POST_PROCESSING());
    group->setFocusPolicy(Qt::NoFocus);
    m_txtProscriptInFolder = build.field("txtProscriptInFolder", group, {36, 494, 284, 22}, 5,
                                         lang::kTAG_POSTPROCESSING_INFOLDER());
    m_txtProscriptInFolder->setEnabled(false);
    m_lblInfolder = build.label("lblInfolder", group, {36, 462, 208, 20}, lang::kCAP_INFOLDER());
    m_lblInfolder->setEnabled(false);
    m_lblOutFolder =
        build.label("lblOutFolder", group, {367, 462, 208, 20}, lang::kCAP_OUTFOLDER());
    m_lblOutFolder->setEnabled(false);
    m_txtProscriptOutFolder = build.field("txtProscriptOutFolder", group, {367, 494, 269, 22}, 7,
                                          lang::kTAG_POSTPROCESSING_OUTFOLDER());
    m_txtProscriptOutFolder->setEnabled(false);
    m_bbProscriptInFolder = build.bevelButton("bbProscriptInFolder", group, {332, 494, 23, 22},
                                              QStringLiteral("..."), QString());
    m_bbProscriptInFolder->setEnabled(false);
    m_bbProscriptOutFolder = build.bevelButton("bbProscriptOutFolder", group, {648, 494, 23, 22},
                                               QStringLiteral("..."), QString());
    m_bbProscriptOutFolder->setEnabled(false);
    m_rbConverter[1] =
        build.radio("rbConverter", 1, group, {106, 429, 80, 20}, 1,
                    lang::kCAP_POST_PROCESSING_PROSCRIPT(), lang::kTAG_POSTPROCESSING_PROSCRIPT());
    m_rbConverter[2] =
        build.radio("rbConverter", 2, group, {192, 429, 100, 20}, 2,
                    lang::kCAP_POST_PROCESSING_DESTILLER(), lang::kTAG_POSTPROCESSING_DESTILLER());
    m_txtFileEnding = build.field("txtFileEnding", group, {396, 428, 66, 22}, 3,
                                  lang::kTAG_POSTPROCESSING_CUSTOM_EXTENSION());
    m_txtFileEnding->setEnabled(false);
    m_lblFileending = build.label("lblFileending", group, {271, 429, 113, 20},
                                  lang::kCAP_FILENAME_EXTENSION(), Qt::AlignRight);
    m_lblFileending->setEnabled(false);
    m_rbConverter[0] =
        build.radio("rbConverter", 0, group, {36, 429, 66, 20}, 0,
                    lang::kCAP_POST_PROCESSING_NONE(), lang::kTAG_POSTPROCESSING_NONE());
    m_rbConverter[0]->setChecked(true);

    // The unit of measure is never shown: the program works in millimetres.
    m_rbAdSetUnit[0] = build.radio("rbAdSetUnit", 0, this, {524, 75, 92, 20}, 4,
                                   lang::kCAP_MILLIMETRE(), QString());
    m_rbAdSetUnit[0]->setVisible(false);
    m_rbAdSetUnit[0]->setChecked(true);
    m_rbAdSetUnit[1] =
        build.radio("rbAdSetUnit", 1, this, {620, 75, 60, 20}, 5, lang::kCAP_INCH(), QString());
    m_rbAdSetUnit[1]->setVisible(false);
    m_rbAdSetUnit[1]->setEnabled(false);
}

void frmNewAd::CreateControls1(WindowBuilder& build) {
    m_lblFoldermask =
        build.label("lblFoldermask", this, {508, 275, 186, 20}, lang::kCAP_NAMEMASK_FOLDERS());
    m_lblFoldermask->setEnabled(false);
    m_txtAdSetFolderMask =
        build.field("txtAdSetFolderMask", this, {508, 304, 178, 22}, 14, lang::kTAG_FOLDER_MASK());
    m_txtAdSetFolderMask->setEnabled(false);
    m_Label11 = build.label("Label11", this, {184, 178, 208, 20}, lang::kCAP_AD_OBJECTS());
    m_listObjects = build.make<EditorList>("listObjects", this, {184, 209, 312, 147}, 11);
    m_listObjects->setSelectionMode(QAbstractItemView::SingleSelection);
    m_btnAddWidth1 = build.bevelButton("btnAddWidth1", this, {473, 363, 23, 22},
                                       QStringLiteral("+"), lang::TAG_ADD_OBJECT());
    m_txtAdSetTemplatePath = build.field("txtAdSetTemplatePath", this, {367, 144, 284, 22}, 8,
                                         lang::kTAG_TEMPLATE_PATH());
    m_Label12 = build.label("Label12", this, {367, 117, 284, 20}, lang::kCAP_TEMPLATE_PATH());
    m_bbAdsetTemplatePath = build.bevelButton("bbAdsetTemplatePath", this, {663, 144, 23, 22},
                                              QStringLiteral("..."), QString());

    m_contOk1 = build.make<contOk>("contOk1", this, {503, 557, 206, 26}, 17);

    m_PushButton1 =
        build.pushButton("PushButton1", this, {20, 557, 121, 20}, -1, QStringLiteral("Testvärden"));
    m_PushButton1->setVisible(false);

    m_popEditor = build.make<DataPopUp>("popEditor", this, {508, 363, 178, 20}, 15);
    m_popEditor->setToolTip(lang::TAG_EDITOR());
    m_popEditor->addItem(pageeditors::kQuarkXPress);
    m_popEditor->addItem(pageeditors::kInDesign);
    m_popEditor->SetDefaultValue(0);
    m_Label13 = build.label("Label13", this, {508, 335, 128, 20}, lang::kCAP_EDITOR());
    m_chkCreateAd = build.checkBox("chkCreateAd", this, {20, 16, 116, 20}, 39,
                                   lang::kCAP_CREATE_AD(), lang::kTAG_CREATE_AD());
    m_chkCreateDocument = build.checkBox("chkCreateDocument", this, {147, 16, 172, 20}, 40,
                                         lang::kCAP_CREATE_DOC(), lang::kTAG_CREATE_DOC());
    // Above the content area: never seen, never reached.
    m_PushButton2 =
        build.pushButton("PushButton2", this, {569, -50, 96, 20}, -1, lang::kCAP_IMPORT());
    m_btnAddWidth2 = build.bevelButton("btnAddWidth2", this, {121, 363, 23, 22},
                                       QStringLiteral("-"), lang::TAG_REMOVE_WIDTH());
    m_btnImportObjects = build.bevelButton("btnImportObjects", this, {256, 363, 76, 22},
                                           lang::kCAP_GET_OBJECTS(), lang::TAG_IMPORT_OBJECT());
    m_btnAddWidth12 = build.bevelButton("btnAddWidth12", this, {446, 363, 23, 22},
                                        QStringLiteral("-"), lang::TAG_DELETE_OBJECT());
    // A child of the window that lies inside the frame of the group box.
    m_chkRemoveFileEnding = build.checkBox("chkRemoveFileEnding", this, {474, 429, 206, 20}, 45,
                                           lang::kCAP_REMOVE_FILENAME_EXTENSION(),
                                           lang::kTAG_POSTPROCESSING_REMOVE_EXTENSION());
    m_chkRemoveFileEnding->setEnabled(false);
    m_btnEdit = build.bevelButton("btnEdit", this, {344, 363, 90, 22}, lang::kCAP_EDIT_OBJECT(),
                                  lang::kTAG_EDIT_OBJECT());

    for (TuvelinAlternatingList* list : {m_listColumnWidths, m_listObjects}) {
        list->setColumnCount(1);
        list->setHeaderHidden(false);
        list->header()->setSectionResizeMode(QHeaderView::Stretch);
        list->header()->setSectionsMovable(false);
        list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        list->setDragEnabled(false);
    }
}

// Handlers are bound once every control has its design values, so that
// building the window runs none of them.
void frmNewAd::bindHandlers() {
    const std::pair<QLineEdit*, void (frmNewAd::*)()> textFields[] = {
        {txtAdSetName(), &frmNewAd::txtAdSetName_TextChange},
        {txtAdSetMinimalHeight(), &frmNewAd::txtAdSetMinimalHeight_TextChange},
        {txtAdSetMaxHeight(), &frmNewAd::txtAdSetMaxHeight_TextChange},
        {txtAdSetHeightStep(), &frmNewAd::txtAdSetHeightStep_TextChange},
        {txtAdSetPath(), &frmNewAd::txtAdSetPath_TextChange},
        {txtAdSetMask(), &frmNewAd::txtAdSetMask_TextChange},
        {txtProscriptInFolder(), &frmNewAd::txtProscriptInFolder_TextChange},
        {txtProscriptOutFolder(), &frmNewAd::txtProscriptOutFolder_TextChange},
        {txtFileEnding(), &frmNewAd::txtFileEnding_TextChange},
        {txtAdSetFolderMask(), &frmNewAd::txtAdSetFolderMask_TextChange},
        {txtAdSetTemplatePath(), &frmNewAd::txtAdSetTemplatePath_TextChange},
    };
    for (const auto& [control, handler] : textFields)
        connect(control, &QLineEdit::textChanged, this, handler);

    const std::pair<QCheckBox*, void (frmNewAd::*)()> checkBoxes[] = {
        {chkAdSetUseFolders(), &frmNewAd::chkAdSetUseFolders_Action},
        {chkCreateAd(), &frmNewAd::chkCreateAd_Action},
        {chkCreateDocument(), &frmNewAd::chkCreateDocument_Action},
        {chkRemoveFileEnding(), &frmNewAd::chkRemoveFileEnding_Action},
    };
    for (const auto& [control, handler] : checkBoxes)
        connect(control, &QCheckBox::toggled, this, handler);

    const std::pair<QPushButton*, void (frmNewAd::*)()> buttons[] = {
        {bbAdSetPath(), &frmNewAd::bbAdSetPath_Action},
        {btnAddWidth(), &frmNewAd::btnAddWidth_Action},
        {bbProscriptInFolder(), &frmNewAd::bbProscriptInFolder_Action},
        {bbProscriptOutFolder(), &frmNewAd::bbProscriptOutFolder_Action},
        {btnAddWidth1(), &frmNewAd::btnAddWidth1_Action},
        {bbAdsetTemplatePath(), &frmNewAd::bbAdsetTemplatePath_Action},
        {PushButton1(), &frmNewAd::PushButton1_Action},
        {PushButton2(), &frmNewAd::PushButton2_Action},
        {btnAddWidth2(), &frmNewAd::btnAddWidth2_Action},
        {btnImportObjects(), &frmNewAd::btnImportObjects_Action},
        {btnAddWidth12(), &frmNewAd::btnAddWidth12_Action},
        {btnEdit(), &frmNewAd::btnEdit_Action},
    };
    for (const auto& [control, handler] : buttons)
        connect(control, &QPushButton::clicked, this, handler);

    for (int32_t index = 0; index <= 2; ++index)
        connect(rbConverter(index), &QRadioButton::toggled, this, [this, index](bool on) {
            if (on) rbConverter_Action(index);
        });
    for (int32_t index = 0; index <= 1; ++index)
        connect(rbAdSetUnit(index), &QRadioButton::toggled, this, [this, index](bool on) {
            if (on) rbAdSetUnit_Action(index);
        });

    static_cast<EditorList*>(listColumnWidths())->onDoubleClick = [this] {
        listColumnWidths_DoubleClick();
    };
    static_cast<EditorList*>(listObjects())->onDoubleClick = [this] { listObjects_DoubleClick(); };
    connect(popEditor(), &DataPopUp::Change, this, &frmNewAd::popEditor_Change);
    connect(contOk1(), &contOk::OkClick, this, &frmNewAd::contOk1_OkClick);
    connect(contOk1(), &contOk::CancelClick, this, &frmNewAd::contOk1_CancelClick);
}

// Where the platform has no global menu bar the window shows the program's
// bar above its content.
void frmNewAd::AddMenuHandlers() {
    QMenuBar* bar = windowmenu::addMenuHandlers(
        this, {{QStringLiteral("FileClose"), [this] { return FileClose_Action(); }}});
    if (!bar) return;
    m_contentTop = bar->sizeHint().height();
    bar->setGeometry(0, 0, kWindowWidth, m_contentTop);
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
    txtAdSetMask()->setText(AdSet->nameMask);
    chkCreateAd()->setChecked(true);
    AdSet->createAd = true;
    chkCreateAd()->setChecked(AdSet->createAd);
    AdSet->usefolders = true;
    chkAdSetUseFolders()->setChecked(AdSet->usefolders);
    AdSet->folderMask = QStringLiteral("<W#>");
    txtAdSetFolderMask()->setText(AdSet->folderMask);
}

void frmNewAd::openSet(int32_t id) {
    const bool wasInitializing = initializing;
    initializing = true;
    auto row = Db::sqlSelect(QStringLiteral("SELECT * FROM ad_object_sets WHERE id = ?"), {id});
    if (!row || row->eof()) {
        dialogs::DisplayDialog(QString(), lang::kDIALOG_UNABLE_TO_OPEN_SET());
        // A window that shows a set keeps it; one without a set has nothing to show.
        initializing = wasInitializing;
        if (!AdSet) close();
        return;
    }
    AdSet = std::make_unique<zvAdObjectSet>(*row);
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
    if (!AdSet) return;
    if (AdSet->editorType.isEmpty() && popEditor()->currentIndex() >= 0)
        AdSet->editorType = popEditor()->currentText();
    // What the layout application or the run would refuse: the set is not
    // stored, and the field at fault takes the focus.
    const auto refuse = [](const QString& message, QWidget* field) {
        dialogs::DisplayDialog(QString(), message);
        if (field) field->setFocus();
    };
    if (AdSet->minHeight <= 0)
        return refuse(lang::kDIALOG_HEIGHT_NOT_POSITIVE(), txtAdSetMinimalHeight());
    if (AdSet->maxHeight <= 0)
        return refuse(lang::kDIALOG_HEIGHT_NOT_POSITIVE(), txtAdSetMaxHeight());
    for (int32_t row = 0; row < AdSet->getAdWidthCount(); ++row) {
        if (AdSet->getAdWidth(row) > 0) continue;
        listColumnWidths()->setCurrentItem(listColumnWidths()->topLevelItem(row));
        return refuse(lang::kDIALOG_WIDTH_NOT_POSITIVE().arg(misc::format3(AdSet->getAdWidth(row))),
                      listColumnWidths());
    }
    // The field, not the stored path: a path typed that names no file is
    // refused, not dropped.
    if (const QFileInfo typed(txtAdSetTemplatePath()->text());
        !typed.filePath().isEmpty() && !(typed.isAbsolute() && typed.isFile()))
        return refuse(lang::kDIALOG_TEMPLATE_NOT_FILE(), txtAdSetTemplatePath());
    const adsetcheck::Fault fault = adsetcheck::check(*AdSet);
    if (fault.failed()) return refuse(fault.message, fieldOf(fault.field));
    // A failed save has shown its message; the window stays as the user left it.
    const bool saved = AdSet->getId() == 0 ? AdSet->saveNew() : AdSet->saveData();
    if (!saved) return;
    emit adSetSaved();
    close();
}

QWidget* frmNewAd::fieldOf(adsetcheck::Field field) const {
    using adsetcheck::Field;
    switch (field) {
    case Field::None:
        return nullptr;
    case Field::Name:
        return txtAdSetName();
    case Field::NameMask:
        return txtAdSetMask();
    case Field::FolderMask:
        return txtAdSetFolderMask();
    case Field::TargetPath:
        return txtAdSetPath();
    case Field::TemplatePath:
        return txtAdSetTemplatePath();
    case Field::InFolder:
        return txtProscriptInFolder();
    case Field::OutFolder:
        return txtProscriptOutFolder();
    case Field::FileEnding:
        return txtFileEnding();
    case Field::RemoveFileEnding:
        return chkRemoveFileEnding();
    }
    return nullptr;
}

void frmNewAd::contOk1_CancelClick() {
    close();
}

// ---- Field handlers -----------------------------------------------------

// The handlers write into the set only while the window is not being filled.
template <typename Field, typename Value>
void frmNewAd::copyIntoSet(Field field, const Value& value) {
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
        txtAdSetFolderMask()->clear();
        lblFoldermask()->setEnabled(false);
    }
    copyIntoSet(&zvAdObjectSet::usefolders, useFolders);
}

// Choosing no converter disables the post-processing controls but keeps what
// they hold.
void frmNewAd::rbConverter_Action(int32_t index) {
    const bool enabled = index > 0;
    for (QWidget* control : std::initializer_list<QWidget*>{
             lblInfolder(), lblOutFolder(), lblFileending(), txtProscriptOutFolder(),
             txtProscriptInFolder(), bbProscriptInFolder(), bbProscriptOutFolder(), txtFileEnding(),
             chkRemoveFileEnding()})
        control->setEnabled(enabled);
    copyIntoSet(&zvAdObjectSet::converter, index);
}

void frmNewAd::chooseFolder(QString& setField, QLineEdit* textField) {
    if (initializing) return;
    const QString folder = choosers::selectFolder(this);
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
    const QString application = popEditor()->currentText().left(5);
    const zvFileType* type = nullptr;
    if (misc::sameText(application, QStringLiteral("Quark")))
        type = &FileTypes1::Quarks();
    else if (misc::sameText(application, QStringLiteral("Indes")))
        type = &FileTypes1::Indesign();
    if (!type) return;
    const QString file = choosers::openFile(this, *type);
    if (file.isEmpty()) return;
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
    if (item.isAbsolute() && item.isFile()) AdSet->templatePath = item.absoluteFilePath();
}

void frmNewAd::PushButton1_Open() {}

// Fills the window with test values; the button is never shown.
void frmNewAd::PushButton1_Action() {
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
    for (int32_t i = 0; i < AdSet->getAdWidthCount(); ++i) {
        list->addTopLevelItem(new QTreeWidgetItem({misc::format3(AdSet->getAdWidth(i))}));
        coopYield();
    }
}

void frmNewAd::btnAddWidth_Action() {
    frmNewAdWidth dialog(this);
    const double width = dialog.getWidth();
    if (width == 0 || !AdSet) return;
    AdSet->appendWidth(width);
    updateWidths();
}

void frmNewAd::listColumnWidths_DoubleClick() {
    const QList<QTreeWidgetItem*> selected = listColumnWidths()->selectedItems();
    if (selected.size() != 1 || !AdSet) return;
    const int32_t row = listColumnWidths()->indexOfTopLevelItem(selected.first());
    frmNewAdWidth dialog(this);
    const double width = dialog.editWidth(selected.first()->text(0));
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
    std::sort(rows.begin(), rows.end(), std::greater<>());
    for (const int32_t row : std::as_const(rows)) {
        if (row < AdSet->adWidths.size()) AdSet->adWidths.removeAt(row);
        coopYield();
    }
    updateWidths();
}

// ---- Text boxes ---------------------------------------------------------

void frmNewAd::listObjects_Open() {
    listObjects()->setHeaderLabels({captions::listObjectsHeader()});
}

// Rows stand for text boxes only; each row keeps the place of its box in the
// set, so that objects of other kinds between them do not shift the rows.
void frmNewAd::updateObjects() {
    TuvelinAlternatingList* list = listObjects();
    list->clear();
    if (!AdSet) return;
    for (int32_t i = 0; i < AdSet->getAdObjectCount(); ++i) {
        if (auto box = std::dynamic_pointer_cast<zvAdObjectTextData>(AdSet->getAdObject(i))) {
            auto* row = new QTreeWidgetItem({objectRowText(box->text())});
            row->setData(0, Qt::UserRole, i);
            list->addTopLevelItem(row);
        }
        coopYield();
    }
}

int32_t frmNewAd::objectIndexOfRow(int32_t row) const {
    const QTreeWidgetItem* item = listObjects()->topLevelItem(row);
    return item ? item->data(0, Qt::UserRole).toInt() : -1;
}

int32_t frmNewAd::selectedObjectIndex() const {
    const QList<QTreeWidgetItem*> selected = listObjects()->selectedItems();
    if (selected.size() != 1) return -1;
    return objectIndexOfRow(listObjects()->indexOfTopLevelItem(selected.first()));
}

void frmNewAd::btnAddWidth1_Action() {
    frmNewAdObject editor(this);
    auto box = editor.getObject();
    if (!box || !AdSet) return;
    box->setAdSetId(AdSet->getId());
    AdSet->appendObject(box);
    updateObjects();
}

// The box is changed in place; the list shows it again also after Cancel.
void frmNewAd::editSelectedObject() {
    const int32_t index = selectedObjectIndex();
    if (index < 0 || !AdSet) return;
    frmNewAdObject editor(this);
    editor.updateObject(AdSet->getAdObject(index));
    updateObjects();
}

void frmNewAd::btnEdit_Action() {
    if (selectedObjectIndex() < 0) {
        dialogs::DisplayDialog(QString(), lang::kDIALOG_SELECT_OBJECT_ROW());
        return;
    }
    editSelectedObject();
}

void frmNewAd::listObjects_DoubleClick() {
    editSelectedObject();
}

// Each selected box is deleted from the database at once once the user says
// OK; any other answer, closing the box included, deletes nothing.
void frmNewAd::btnAddWidth12_Action() {
    if (!AdSet) return;
    TuvelinAlternatingList* list = listObjects();
    QList<int32_t> confirmed;
    for (int32_t row = 0; row < list->topLevelItemCount(); ++row) {
        if (list->topLevelItem(row)->isSelected()) {
            const int32_t answer =
                dialogs::DisplayDialog(QString(), lang::kDIALOG_DELETE_OBJECT(), lang::kCAP_OK(),
                                       lang::kCAP_NO(), QString());
            if (answer == 0) confirmed.append(objectIndexOfRow(row));
        }
        coopYield();
    }
    // From the last, so that the places of the others stay valid.
    std::sort(confirmed.begin(), confirmed.end(), std::greater<>());
    for (const int32_t index : std::as_const(confirmed))
        AdSet->deleteObject(index);
    updateObjects();
}

// The text boxes of the document open in the layout application, last first,
// after the set's own boxes, and its page size as the heights and a width.
void frmNewAd::btnImportObjects_Action() {
    if (!AdSet) return;
    const bool quark = misc::sameText(popEditor()->currentText(), pageeditors::kQuarkXPress);
    const auto editor = makePageEditor(quark ? pageeditors::kQuarkXPress : pageeditors::kInDesign);
    if (!editor) return;
    const textboximport::Document document =
        textboximport::importFrontDocument(*editor, AdSet->getId());
    if (document.pageSizeRead) {
        AdSet->maxHeight = document.pageHeight;
        AdSet->minHeight = AdSet->maxHeight;
        AdSet->appendWidth(document.pageWidth);
    }
    for (const auto& box : document.boxes)
        AdSet->appendTextObject(box);

    if (document.pageSizeRead) {
        txtAdSetMaxHeight()->setText(misc::stringValue(AdSet->maxHeight));
        txtAdSetMinimalHeight()->setText(misc::stringValue(AdSet->minHeight));
        txtAdSetHeightStep()->setText(QStringLiteral("1"));
    }
    updateWidths();
    updateObjects();
}
