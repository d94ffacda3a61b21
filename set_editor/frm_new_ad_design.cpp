// The ad set editor's design: its controls with their places, sizes and
// captions, and the handlers they are bound to. The window's behaviour is in
// frm_new_ad.cpp, its list of text boxes in frm_new_ad_objects.cpp.
#include "generation/page_editor_factory.h"
#include "set_editor/frm_new_ad.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidgetItem>
#include <functional>

#include "controls/alternating_list.h"
#include "controls/cont_ok.h"
#include "controls/data_popup.h"
#include "controls/window_builder.h"
#include "controls/window_menu.h"
#include "model/ad_object_set.h"
#include "model/lang.h"

namespace {
constexpr int32_t kWindowWidth = 712;
constexpr int32_t kWindowHeight = 603;

// A list of the window that reports its double-clicks to the window.
class EditorList : public TuvelinAlternatingList {
public:
    using TuvelinAlternatingList::TuvelinAlternatingList;
    // Stays empty until bindHandlers sets it, so a double-click that comes before binding does
    // nothing.
    std::function<void()> onDoubleClick;

protected:
    void DoubleClick() override {
        if (onDoubleClick) onDoubleClick();
    }
};

} // namespace

// ---- Building the window ------------------------------------------------

void frmNewAd::Layout() {
    // With this attribute, closing the window deletes the object and every control it owns. Any
    // pointer held to it is no longer valid after a close.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(lang::kCAP_ADSET());
    setWindowFlags(Qt::Window | kTitleBarFlags);
    AddMenuHandlers();
    // AddMenuHandlers must run before this line, because it sets m_contentTop; the fixed height is
    // the design height plus the window's own menu bar. With a 24-pixel bar the window is 712 by
    // 627; where the menu bar is global it is 712 by 603.
    setFixedSize(kWindowWidth, kWindowHeight + m_contentTop);
    centreOnScreen(this);
}

void frmNewAd::CreateControls() {
    // One builder, given the height of the window's own menu bar, is shared by both halves of the
    // design. finish runs once, after every control exists.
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

    // Both lists must be built as EditorList: bindHandlers casts them to that type with
    // static_cast to set onDoubleClick, and nothing checks the type at run time.
    m_listColumnWidths = build.make<EditorList>("listColumnWidths", this, {20, 209, 152, 146}, 10);
    // The width list lets several rows be selected at once. The text-box list below allows only
    // one, and selectedObjectIndex relies on that.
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
    // The post-processing fields, labels and buttons start disabled to match the checked
    // converter, none. Enabling them is left to the handlers, which also run when a set's values
    // are filled in.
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
    // Each radio button is stored at the index it stands for, whatever the order it is built in.
    // Index 0 is none, 1 Proscript and 2 Distiller, which is how rbConverter and
    // rbConverter_Action count them.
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
    // Checking none here, before bindHandlers runs, triggers no handler, so building the window
    // does not touch AdSet.
    m_rbConverter[0]->setChecked(true);

    // The unit of measure is never shown: the program works in millimetres.
    m_rbAdSetUnit[0] = build.radio("rbAdSetUnit", 0, this, {524, 75, 92, 20}, 4,
                                   lang::kCAP_MILLIMETRE(), QString());
    m_rbAdSetUnit[0]->setVisible(false);
    m_rbAdSetUnit[0]->setChecked(true);
    m_rbAdSetUnit[1] =
        build.radio("rbAdSetUnit", 1, this, {620, 75, 60, 20}, 5, lang::kCAP_INCH(), QString());
    m_rbAdSetUnit[1]->setVisible(false);
    // Millimetre is checked and inch is both hidden and disabled, so the user can never choose
    // inch.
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

    // The OK and Cancel pair ends at x 709, inside the 712-pixel width. Its OkClick and
    // CancelClick signals are bound in bindHandlers.
    m_contOk1 = build.make<contOk>("contOk1", this, {503, 557, 206, 26}, 17);

    // The test-values button is hidden and given -1 as its number, unlike the counted controls
    // around it; its handler is bound all the same.
    m_PushButton1 =
        build.pushButton("PushButton1", this, {20, 557, 121, 20}, -1, QStringLiteral("Testvärden"));
    m_PushButton1->setVisible(false);

    m_popEditor = build.make<DataPopUp>("popEditor", this, {508, 363, 178, 20}, 15);
    m_popEditor->setToolTip(lang::TAG_EDITOR());
    // The order of the items matters: default 0 selects the first item. btnImportObjects compares
    // the current text with kQuarkXPress, so these texts must stay the same as the page editor
    // names.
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
    // The checkbox starts disabled, like the other post-processing controls, until a converter is
    // chosen.
    m_chkRemoveFileEnding->setEnabled(false);
    m_btnEdit = build.bevelButton("btnEdit", this, {344, 363, 90, 22}, lang::kCAP_EDIT_OBJECT(),
                                  lang::kTAG_EDIT_OBJECT());

    // Both lists get one stretched column and a visible header. Their header texts are set
    // separately, for the text boxes in listObjects_Open.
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
    // Member-function pointers let one loop connect every text field. QLineEdit emits textChanged
    // on setText as well as on typing, so filling the controls runs these handlers; that is why
    // they check initializing.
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
    // toggled fires on both checking and unchecking, and also on setChecked from code, so each
    // handler must read the box's state rather than assume it has just been checked.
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

    // Radio buttons with one parent are exclusive, so a change emits toggled twice. Switching from
    // none to Distiller sends false to button 0 and true to button 2; only rbConverter_Action(2)
    // runs.
    for (int32_t index = 0; index <= 2; ++index)
        connect(rbConverter(index), &QRadioButton::toggled, this, [this, index](bool on) {
            if (on) rbConverter_Action(index);
        });
    // The unit buttons share the window as parent, not the group box, so they form their own
    // exclusive set apart from the converters.
    for (int32_t index = 0; index <= 1; ++index)
        connect(rbAdSetUnit(index), &QRadioButton::toggled, this, [this, index](bool on) {
            if (on) rbAdSetUnit_Action(index);
        });

    // These casts rely on both lists having been made with make<EditorList>; the lambdas route the
    // list's DoubleClick to the window's handlers.
    static_cast<EditorList*>(listColumnWidths())->onDoubleClick = [this] {
        listColumnWidths_DoubleClick();
    };
    static_cast<EditorList*>(listObjects())->onDoubleClick = [this] { listObjects_DoubleClick(); };
    // The popup, OK and Cancel are bound last through their own signals. They are not
    // QPushButtons, so they cannot share the tables above.
    connect(popEditor(), &DataPopUp::Change, this, &frmNewAd::popEditor_Change);
    connect(contOk1(), &contOk::OkClick, this, &frmNewAd::contOk1_OkClick);
    connect(contOk1(), &contOk::CancelClick, this, &frmNewAd::contOk1_CancelClick);
}

// Where the platform has no global menu bar the window shows the program's
// bar above its content.
void frmNewAd::AddMenuHandlers() {
    // FileClose maps to FileClose_Action, whose bool tells the menu code whether the command was
    // handled. The call returns a bar only where the window shows one of its own.
    QMenuBar* bar = windowmenu::addMenuHandlers(
        this, {{QStringLiteral("FileClose"), [this] { return FileClose_Action(); }}});
    // With no bar, m_contentTop stays 0 and the content begins at the top of the window.
    if (!bar) return;
    // The bar's preferred height becomes the offset of the content area. Layout adds it to the
    // fixed height, and the builder receives it too.
    m_contentTop = bar->sizeHint().height();
    // The bar spans the whole design width at the top edge, above every control.
    bar->setGeometry(0, 0, kWindowWidth, m_contentTop);
}
