// The text box window's design: its controls with their places, sizes and
// captions, and how the page panel and the OK bar follow the window's size.
// The window's behaviour is in frm_new_ad_object.cpp.
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabWidget>

#include "controls/cont_ok.h"
#include "controls/data_popup.h"
#include "controls/text_fit.h"
#include "controls/window_builder.h"
#include "model/lang.h"
#include "model/misc.h"
#include "object_editor/frm_new_ad_object.h"
#include "object_editor/shortcut_popup.h"
#include "object_editor/styled_text_area.h"

namespace {
// The design size of the area under the menu bar; the window is m_contentTop taller.
// placeAnchoredControls measures the window's growth against these numbers, so a window 995 wide
// gives wider = 100.
constexpr int32_t kWindowWidth = 895;
constexpr int32_t kWindowHeight = 471;
// Anchored to all four edges of the window.
const QRect kPagePanelRect(-1, 15, 895, 403);
// Anchored to the bottom edge only.
const QRect kOkBarRect(678, 419, 217, 32);
} // namespace

// ---- Building the window ------------------------------------------------

void frmNewAdObject::Layout() {
    setWindowTitle(captions::CREATE_AD_OBJECT());
    setWindowFlags(Qt::Window | kTitleBarFlags);
    setMinimumSize(64, 64);
    setMaximumSize(32000, 32000);
    AddMenuHandlers();
    // Adding m_contentTop keeps the area under the menu bar at the design's 895 by 471. At this
    // size placeAnchoredControls finds wider and taller both 0, and every control stands where its
    // rect puts it.
    resize(kWindowWidth, kWindowHeight + m_contentTop);
}

void frmNewAdObject::CreateControls() {
    m_build = std::make_unique<WindowBuilder>(this, m_contentTop);
    // The order matters. CreateControls1 uses GroupBox3 and the page that CreateControls0 makes,
    // and CreateControls2 adds to GroupBox1 from CreateControls1. placeAnchoredControls comes last
    // so that the page panel and the OK bar both exist; it skips any that does not.
    CreateControls0(*m_build);
    CreateControls1(*m_build);
    CreateControls2(*m_build);
    placeAnchoredControls();
    m_build->place();
    m_build->finish();
    // The widest value each field takes from the layout applications: a size
    // of 1296 pt, a leading of 5000 pt and a tracking of 10000 (InDesign's
    // largest; its tightest, -1000, is narrower), a frame of 1000 pt. Where the
    // platform's font is too wide for them, the fields of the row take a
    // smaller one together.
    fitTextsInto({{txtTextSize(), misc::format3(1296)},
                  {txtLeading(), misc::format3(5000)},
                  {txtTrack(), misc::format3(10000)}});
    // A group of its own: the frame width field takes a smaller font alone, not together with the
    // size, leading and tracking row.
    fitTextsInto({{txtFrameWIdth(), misc::format2(1000)}});
}

// The first of the page panel's two pages, the one that is shown; every group of the window sits
// on it, and the second page stays empty here. It is valid only once createPagePanelAndText has
// made the panel.
QWidget* frmNewAdObject::pagePanelPage() const {
    return PagePanel1()->widget(0);
}

// Index 0 is the text wrap tab and 1 the inset tab, in the order CreateControls1 adds them;
// QTabWidget gives nullptr for any other index.
QWidget* frmNewAdObject::tab(int32_t index) const {
    return TabPanel1()->widget(index);
}

// createPagePanelAndText must run before the three calls after it, which all put their controls
// into the GroupBox3 it makes.
void frmNewAdObject::CreateControls0(WindowBuilder& build) {
    createTypeButtons(build);
    createPagePanelAndText(build);
    createTypographyFields(build);
    createTextColourFields(build);
    createAlignmentAndRelativeLeading(build);
}

// The object type's buttons, which stay hidden.
void frmNewAdObject::createTypeButtons(WindowBuilder& build) {
    const char* typeCaptions[] = {"Textfält", "Bild", "Rektangel"};
    // A y of -50 puts the three above the content area, and they are hidden as well.
    const QRect typeRects[] = {{19, -50, 80, 20}, {102, -50, 57, 20}, {161, -50, 96, 20}};
    for (int32_t index = 0; index < 3; ++index) {
        QRadioButton* element = m_rbType[index] =
            build.radio("rbType", index, this, typeRects[index], -1,
                        QString::fromUtf8(typeCaptions[index]), QString());
        element->setVisible(false);
        // toggled fires for the button switched off as well as for the one switched on. Acting
        // only on true runs rbType_Action once per change, with the new index.
        connect(element, &QRadioButton::toggled, this, [this, index](bool on) {
            if (on) rbType_Action(index);
        });
    }
}

// The page panel and, on its first page, the text group with the kind of
// text and the text itself.
void frmNewAdObject::createPagePanelAndText(WindowBuilder& build) {
    // Its geometry comes from placeAnchoredControls, which stretches it with the window.
    m_PagePanel1 = build.makeAnchored<QStackedWidget>("PagePanel1", this, 0);
    m_PagePanel1->addWidget(new QWidget);
    m_PagePanel1->addWidget(new QWidget);
    m_PagePanel1->setCurrentIndex(0);

    m_GroupBox3 = build.make<QGroupBox>("GroupBox3", pagePanelPage(), {19, 15, 446, 307}, 0);
    m_GroupBox3->setTitle(lang::kCAP_PLAINTEXT());

    // Element 1 is created first.
    const struct {
        int32_t index;
        QRect rect;
        QString caption, helpTag;
        bool selected;
    } textTypes[] = {
        {1, {93, 42, 114, 20}, lang::kCAP_TAGGEDTEXT(), lang::kTAG_TAGGED_TEXT(), false},
        {0, {34, 42, 57, 20}, lang::kCAP_PLAINTEXT(), lang::kTAG_TEXT(), true},
    };
    for (const auto& design : textTypes) {
        QRadioButton* element = m_rbTextType[design.index] =
            build.radio("rbTextType", design.index, m_GroupBox3, design.rect, design.index,
                        design.caption, design.helpTag);
        // setChecked runs before connect, so checking plain text while the window is built calls
        // no rbTextType_Action; only later changes do.
        element->setChecked(design.selected);
        connect(element, &QRadioButton::toggled, this, [this, index = design.index](bool on) {
            if (on) rbTextType_Action(index);
        });
    }

    m_txtText = build.make<StyledTextArea>("txtText", m_GroupBox3, {34, 74, 412, 63}, 2);
    m_txtText->setToolTip(lang::kTAG_TEXT_BOX());
    // Tab moves the focus to the next control instead of typing a tab into the text.
    m_txtText->setTabChangesFocus(true);
    // A vertical bar that is always there keeps the text's width the same whether or not the text
    // overflows the 63 pixels.
    m_txtText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_txtText->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

// The text's size, leading, tracking, vertical alignment and font.
void frmNewAdObject::createTypographyFields(WindowBuilder& build) {
    // The size, leading and tracking fields are wider than the design's 46, 43
    // and 53 pixels, so that their widest values show whole; the labels and
    // the box between them move as far as that needs.
    m_txtTrack = build.field("txtTrack", m_GroupBox3, {384, 235, 73, 22}, 9, lang::kTAG_TRACKING());
    m_Label26 = build.label("Label26", m_GroupBox3, {322, 236, 59, 20}, lang::kCAP_TRACKING(),
                            Qt::AlignRight);
    m_Label27 = build.label("Label27", m_GroupBox3, {159, 235, 41, 20}, lang::kCAP_LEADING(),
                            Qt::AlignRight);
    m_txtLeading =
        build.field("txtLeading", m_GroupBox3, {203, 235, 65, 22}, 7, lang::kTAG_LEADING());
    m_txtTextSize =
        build.field("txtTextSize", m_GroupBox3, {93, 235, 65, 22}, 6, lang::kTAG_TEXT_SIZE());
    // textChanged fires on setText as well as on typing, so filling the size field from code also
    // runs txtTextSize_TextChange.
    connect(m_txtTextSize, &QLineEdit::textChanged, this, &frmNewAdObject::txtTextSize_TextChange);
    m_Label15 = build.label("Label15", m_GroupBox3, {34, 235, 54, 20}, lang::kCAP_FONTSIZE());
    m_popVJustification =
        build.make<DataPopUp>("popVJustification", m_GroupBox3, {93, 190, 151, 20}, 4);
    m_Label25 = build.label("Label25", m_GroupBox3, {34, 190, 46, 20}, lang::kCAP_VERTICAL_ALIGN());

    m_popFonts = build.make<zvShortcutPopup>("popFonts", m_GroupBox3, {93, 149, 353, 20}, 3);
    m_popFonts->setToolTip(lang::kTAG_TEXT_FONT());
    // currentIndexChanged fires for every change of row, also from setCurrentIndex and the
    // type-ahead. activated, below, fires only for a row the user picks from the list, so a font
    // reached by typing does not clear m_keepUnlistedFont.
    connect(m_popFonts, &QComboBox::currentIndexChanged, this, &frmNewAdObject::popFonts_Change);
    // Picking the row that is already shown is a choice of font as well.
    connect(m_popFonts, &QComboBox::activated, this, [this] { m_keepUnlistedFont = false; });
}

// The text's colour and shade.
void frmNewAdObject::createTextColourFields(WindowBuilder& build) {
    // The text colour starts as black: C, M and Y at 0 and K at 100.
    m_txtTextColorK = build.field("txtTextColorK", m_GroupBox3, {309, 280, 53, 22}, 13,
                                  lang::kTAG_TEXT_K(), "100", Qt::AlignRight);
    m_Label13 = build.label("Label13", m_GroupBox3, {283, 281, 19, 20}, "K:");
    m_txtTextColorY = build.field("txtTextColorY", m_GroupBox3, {220, 280, 53, 22}, 12,
                                  lang::kTAG_TEXT_Y(), "0", Qt::AlignRight);
    m_Label12 = build.label("Label12", m_GroupBox3, {203, 281, 12, 20}, "Y:");
    m_txtTextColorM = build.field("txtTextColorM", m_GroupBox3, {138, 280, 53, 22}, 11,
                                  lang::kTAG_TEXT_M(), "0", Qt::AlignRight);
    m_Label11 = build.label("Label11", m_GroupBox3, {120, 281, 19, 20}, "M:");
    m_txtTextColorC = build.field("txtTextColorC", m_GroupBox3, {57, 280, 53, 22}, 10,
                                  lang::kTAG_TEXT_C(), "0", Qt::AlignRight);
    m_Label10 = build.label("Label10", m_GroupBox3, {33, 281, 19, 20}, "C:");
    m_Label39 = build.label("Label39", m_GroupBox3, {371, 281, 16, 20}, "%:");
    m_txtTextShade = build.field("txtTextShade", m_GroupBox3, {392, 280, 53, 22}, 14,
                                 lang::kTAG_TEXT_PERCENT(), "0", Qt::AlignRight);
}

// The horizontal alignment and the relative leading box.
void frmNewAdObject::createAlignmentAndRelativeLeading(WindowBuilder& build) {
    m_Label24 =
        build.label("Label24", m_GroupBox3, {259, 190, 62, 20}, lang::kCAP_HORIZONTAL_ALIGN());
    m_popHJustification =
        build.make<DataPopUp>("popHJustification", m_GroupBox3, {333, 190, 113, 20}, 5);
    // Placed at x 272, in the gap between the widened leading field, which ends at 268, and the
    // tracking label at 322; it shares the leading field's tooltip.
    m_chkRelativeLeading =
        build.make<QCheckBox>("chkRelativeLeading", m_GroupBox3, {272, 236, 50, 20}, 8);
    m_chkRelativeLeading->setText(QStringLiteral("Rel."));
    m_chkRelativeLeading->setToolTip(lang::kTAG_LEADING());
}

void frmNewAdObject::CreateControls1(WindowBuilder& build) {
    // The font label belongs beside popFonts in GroupBox3 but is made here, so this function needs
    // CreateControls0 to have run first.
    m_Label14 = build.label("Label14", GroupBox3(), {34, 149, 46, 20}, lang::kCAP_FONT());

    m_TabPanel1 = build.make<QTabWidget>("TabPanel1", pagePanelPage(), {481, 15, 394, 159}, 2);
    // Joined with a carriage return and split on it again, the two captions give two tabs in this
    // order: text wrap first, inset spacing second.
    const QStringList tabCaptions =
        (lang::kCAP_TEXTWRAP() + QChar(13) + lang::kCAP_INSET_SPACING()).split(QChar(13));
    for (const QString& caption : tabCaptions)
        m_TabPanel1->addTab(new QWidget, caption);
    m_TabPanel1->setToolTip(lang::kTAG_INSET_N_WRAP());
    m_TabPanel1->setCurrentIndex(0);
    QWidget* runaround = tab(0);
    QWidget* insets = tab(1);

    // As everywhere in this file, the rects are in the page's coordinates, not their parent's.
    // Label28's x of 496 falls within the tab panel's span of 481 to 875.
    m_Label28 = build.label("Label28", runaround, {496, 66, 42, 20}, lang::kCAP_TEXTWRAP_TYPE());
    m_Label30 = build.label("Label30", runaround, {667, 103, 41, 20}, lang::kCAP_TEXTWRAP_RIGHT());
    m_txtOutsetOver =
        build.field("txtOutsetOver", runaround, {563, 102, 68, 22}, 1, lang::kTAG_WRAP_TOP());
    m_Label31 = build.label("Label31", runaround, {496, 103, 46, 20}, lang::kCAP_TEXTWRAP_TOPP());
    m_Label32 = build.label("Label32", runaround, {496, 137, 53, 20}, lang::kCAP_TEXTWRAP_UNDER());
    m_txtOutsetUnder =
        build.field("txtOutsetUnder", runaround, {563, 137, 68, 22}, 3, lang::kTAG_WRAP_BOTTOM());
    m_txtOutsetRight =
        build.field("txtOutsetRight", runaround, {730, 101, 66, 22}, 2, lang::kTAG_WRAP_RIGHT());
    m_popRunaround = build.make<QComboBox>("popRunaround", runaround, {563, 65, 106, 20}, 9);
    m_popRunaround->setToolTip(lang::kTAG_WRAP_TYPE());

    m_Label34 = build.label("Label34", insets, {667, 103, 41, 20}, lang::kCAP_INSET_RIGHT());
    m_Label36 = build.label("Label36", insets, {496, 137, 53, 20}, lang::kCAP_INSET_BOTTOM());
    m_txtBlockRight =
        build.field("txtBlockRight", insets, {728, 102, 68, 22}, 7, lang::kTAG_INSET_RIGHT());
    // The right, bottom and left insets start disabled while chkBoxMargins starts unchecked, so at
    // first only the top inset can be edited. Its edits, from code as well, reach
    // txtBlockTop_TextChange.
    m_txtBlockRight->setEnabled(false);
    m_txtBlockDown =
        build.field("txtBlockDown", insets, {564, 136, 67, 22}, 8, lang::kTAG_INSET_BOTTOM());
    m_txtBlockDown->setEnabled(false);
    m_chkBoxMargins = build.make<QCheckBox>("chkBoxMargins", insets, {496, 63, 178, 20}, 9);
    m_chkBoxMargins->setText(lang::kCAP_DIFFERENT_MARGINS());
    connect(m_chkBoxMargins, &QCheckBox::toggled, this, &frmNewAdObject::chkBoxMargins_Action);
    m_txtBlockTop =
        build.field("txtBlockTop", insets, {563, 102, 68, 22}, 10, lang::kTAG_INSET_TOP());
    connect(m_txtBlockTop, &QLineEdit::textChanged, this, &frmNewAdObject::txtBlockTop_TextChange);
    m_Label35 = build.label("Label35", insets, {496, 103, 46, 20}, lang::kCAP_INSET_TOPP());
    m_txtBlockleft =
        build.field("txtBlockleft", insets, {728, 135, 68, 22}, 12, lang::kTAG_INSET_LEFT());
    m_txtBlockleft->setEnabled(false);
    m_Label33 = build.label("Label33", insets, {667, 137, 57, 20}, lang::kCAP_INSET_LEFT());
    // This field and its label are made among the inset controls but are parented to the wrap tab,
    // where they fill the left side of the bottom row.
    m_txtOutsetleft =
        build.field("txtOutsetleft", runaround, {730, 136, 66, 22}, 4, lang::kTAG_WRAP_LEFT());
    m_Label29 = build.label("Label29", runaround, {667, 137, 57, 20}, lang::kCAP_TEXTWRAP_LEFT());

    m_GroupBox1 = build.make<QGroupBox>("GroupBox1", pagePanelPage(), {477, 195, 398, 78}, 3);
    m_GroupBox1->setTitle(lang::kCAP_BGCOLOR());
    m_Label6 = build.label("Label6", m_GroupBox1, {491, 231, 19, 20}, "C:");
    m_txtBackgroundC = build.field("txtBackgroundC", m_GroupBox1, {517, 230, 39, 22}, 0,
                                   lang::kTAG_BOX_C(), "0", Qt::AlignRight);
    m_txtBackgroundM = build.field("txtBackgroundM", m_GroupBox1, {589, 229, 39, 22}, 1,
                                   lang::kTAG_BOX_M(), "0", Qt::AlignRight);
    m_Label7 = build.label("Label7", m_GroupBox1, {568, 231, 19, 20}, "M:");
    m_txtBackgroundY = build.field("txtBackgroundY", m_GroupBox1, {655, 230, 39, 22}, 2,
                                   lang::kTAG_BOX_Y(), "0", Qt::AlignRight);
    m_Label8 = build.label("Label8", m_GroupBox1, {635, 231, 19, 20}, "Y:");
    m_Label9 = build.label("Label9", m_GroupBox1, {703, 231, 19, 20}, "K:");
    m_txtBackgroundK = build.field("txtBackgroundK", m_GroupBox1, {723, 230, 39, 22}, 3,
                                   lang::kTAG_BOX_K(), "0", Qt::AlignRight);
}

void frmNewAdObject::CreateControls2(WindowBuilder& build) {
    // GroupBox1, which this label and the shade field join, comes from CreateControls1, so that
    // function must run first.
    m_Label37 = build.label("Label37", m_GroupBox1, {774, 231, 19, 20}, "%:");
    m_txtBackgroundShade = build.field("txtBackgroundShade", m_GroupBox1, {802, 230, 56, 22}, 10,
                                       lang::kTAG_TEXT_PERCENT(), "0", Qt::AlignRight);

    m_GroupBox4 = build.make<QGroupBox>("GroupBox4", pagePanelPage(), {480, 294, 395, 113}, 4);
    m_GroupBox4->setTitle(lang::kCAP_FRAME());
    m_Label17 = build.label("Label17", m_GroupBox4, {496, 371, 19, 20}, "C:");
    m_txtFrameC = build.field("txtFrameC", m_GroupBox4, {519, 370, 39, 22}, 1, lang::kTAG_FRAME_C(),
                              "0", Qt::AlignRight);
    m_txtFrameM = build.field("txtFrameM", m_GroupBox4, {591, 370, 39, 22}, 2, lang::kTAG_FRAME_M(),
                              "0", Qt::AlignRight);
    m_Label18 = build.label("Label18", m_GroupBox4, {570, 371, 19, 20}, "M:");
    m_txtFrameY = build.field("txtFrameY", m_GroupBox4, {657, 370, 39, 22}, 3, lang::kTAG_FRAME_Y(),
                              "0", Qt::AlignRight);
    m_Label19 = build.label("Label19", m_GroupBox4, {637, 371, 19, 20}, "Y:");
    m_Label20 = build.label("Label20", m_GroupBox4, {705, 370, 19, 20}, "K:");
    m_txtFrameK = build.field("txtFrameK", m_GroupBox4, {725, 370, 39, 22}, 4, lang::kTAG_FRAME_K(),
                              "0", Qt::AlignRight);
    // Wider than the design's 39 pixels, into the empty rest of its row, for a
    // frame of four digits.
    m_txtFrameWIdth = build.field("txtFrameWIdth", m_GroupBox4, {519, 334, 58, 22}, 0,
                                  lang::kTAG_FRAME_WIDTH(), "0", Qt::AlignRight);
    m_Label21 = build.label("Label21", m_GroupBox4, {496, 336, 19, 20}, "Pt:");
    m_Label38 = build.label("Label38", m_GroupBox4, {776, 372, 19, 20}, "%:");
    m_txtFrameShade = build.field("txtFrameShade", m_GroupBox4, {803, 370, 57, 22}, 11,
                                  lang::kTAG_TEXT_PERCENT(), "0", Qt::AlignRight);

    // The position and size fields start empty, unlike the colour fields, which start at 0.
    m_GroupBox5 = build.make<QGroupBox>("GroupBox5", pagePanelPage(), {19, 337, 446, 70}, 1);
    m_GroupBox5->setTitle(lang::kCAP_POSITION());
    m_Label3 = build.label("Label3", m_GroupBox5, {132, 371, 21, 20}, lang::kCAP_Y());
    m_txtX = build.field("txtX", m_GroupBox5, {57, 370, 62, 22}, 0, lang::kTAG_XPOS(), QString(),
                         Qt::AlignRight);
    m_Label23 = build.label("Label23", m_GroupBox5, {33, 371, 19, 20}, lang::kCAP_X());
    m_Label22 = build.label("Label22", m_GroupBox5, {341, 370, 47, 20}, lang::kCAP_HEIGHT());
    m_Label2 = build.label("Label2", m_GroupBox5, {225, 371, 48, 20}, lang::kCAP_WIDTH());
    m_txtWidth = build.field("txtWidth", m_GroupBox5, {271, 370, 62, 22}, 2, lang::kTAG_WIDTH(),
                             QString(), Qt::AlignRight);
    m_txtY = build.field("txtY", m_GroupBox5, {153, 370, 62, 22}, 1, lang::kTAG_YPOS(), QString(),
                         Qt::AlignRight);
    m_txtHeight = build.field("txtHeight", m_GroupBox5, {392, 370, 54, 22}, 3, lang::kTAG_HEIGHT(),
                              QString(), Qt::AlignRight);

    // Its geometry also comes from placeAnchoredControls: it keeps kOkBarRect's x and follows the
    // bottom edge.
    m_zvOkControl1 = build.makeAnchored<contOk>("zvOkControl1", this, 1);
    connect(m_zvOkControl1, &contOk::OkClick, this, &frmNewAdObject::zvOkControl1_OkClick);
    connect(m_zvOkControl1, &contOk::CancelClick, this, &frmNewAdObject::zvOkControl1_CancelClick);

    // "Skriv pt …", "Testvärden", "Text:", "Fet" and "Kursiv" are texts of the
    // design, as "Rel." and the colour labels are: no translation replaces them.
    m_Label16 = build.label("Label16", this, {284, 582, 238, 20},
                            QStringLiteral("Skriv pt eller % (av höjd) efter värdet"));
    // At y 550, and with Label16 and Label1 at 582, these lie below the 471-pixel design height
    // and are out of view at the design size. The button is hidden as well.
    m_PushButton1 = build.make<QPushButton>("PushButton1", this, {19, 550, 124, 20}, -1);
    m_PushButton1->setText(QStringLiteral("Testvärden"));
    m_PushButton1->setVisible(false);
    connect(m_PushButton1, &QPushButton::clicked, this, &frmNewAdObject::PushButton1_Action);
    m_Label1 = build.label("Label1", this, {534, 582, 54, 20}, QStringLiteral("Text:"));

    // Left of the window, out of the user's reach: they carry the box's bold
    // and italic through an edit.
    m_chkTextBold = build.make<QCheckBox>("chkTextBold", this, {-60, 137, 47, 20}, -1);
    m_chkTextBold->setText(QStringLiteral("Fet"));
    // toggled fires when setChecked is called from code as well as on clicks, so setting these
    // boxes runs chkTextBold_Action and chkTextItalic_Action.
    connect(m_chkTextBold, &QCheckBox::toggled, this, &frmNewAdObject::chkTextBold_Action);
    m_chkTextItalic = build.make<QCheckBox>("chkTextItalic", this, {-69, 180, 66, 20}, -1);
    m_chkTextItalic->setText(QStringLiteral("Kursiv"));
    connect(m_chkTextItalic, &QCheckBox::toggled, this, &frmNewAdObject::chkTextItalic_Action);
}

// Stretches the page panel by the window's growth past the design size and moves the OK bar down
// by the growth in height; the menu bar spans the width over the top m_contentTop pixels. For a
// window 1000 wide and 571 + m_contentTop tall, wider is 105 and taller is 100. The panel then
// becomes (-1, 15 + m_contentTop, 1000, 503) and the OK bar sits at (678, 519 + m_contentTop). A
// smaller window gives negative values, which shrink the panel.
void frmNewAdObject::placeAnchoredControls() {
    const int32_t wider = width() - kWindowWidth;
    const int32_t taller = height() - m_contentTop - kWindowHeight;
    if (m_menuBar) m_menuBar->setGeometry(0, 0, width(), m_contentTop);
    if (auto* pages = PagePanel1())
        pages->setGeometry(
            kPagePanelRect.translated(0, m_contentTop).adjusted(0, 0, wider, taller));
    if (auto* bar = zvOkControl1())
        bar->setGeometry(kOkBarRect.translated(0, m_contentTop + taller));
}
