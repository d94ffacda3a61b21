#include "object_editor/frm_new_ad_object.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <limits>

#include "controls/cont_ok.h"
#include "controls/data_popup.h"
#include "controls/focus_order.h"
#include "controls/help_tags.h"
#include "controls/text_fit.h"
#include "controls/window_menu.h"
#include "model/ad_object.h"
#include "model/ad_object_text.h"
#include "model/dialogs.h"
#include "model/lang.h"
#include "model/misc.h"
#include "object_editor/shortcut_popup.h"
#include "object_editor/styled_text_area.h"
#include "platform/coop.h"

namespace {
constexpr int32_t kWindowWidth = 895;
constexpr int32_t kWindowHeight = 471;
// Anchored to all four edges of the window.
const QRect kPagePanelRect(-1, 15, 895, 403);
// Anchored to the bottom edge only.
const QRect kOkBarRect(678, 419, 217, 32);

const QString kNoRunaround = QStringLiteral("none runaround");
const QString kItemRunaround = QStringLiteral("item runaround");
const QString kObjectRunaround = QStringLiteral("object");

// An element of one of the window's radio-button arrays, told apart by its
// index; its object name is the array's name followed by the index.
class RadioElement : public QRadioButton {
public:
    RadioElement(const QString& arrayName, int32_t index, QWidget* parent)
        : QRadioButton(parent), m_index(index) {
        setObjectName(arrayName + QString::number(index));
    }
    int32_t index() const { return m_index; }

private:
    int32_t m_index;
};

// The ad object editor's own OK/Cancel bar: it knows the window that holds it
// and its index there.

// The break the text uses between lines; a new line for a text without one.
QString lineBreakOf(const QString& text) {
    if (text.contains(QLatin1String("\r\n"))) return QStringLiteral("\r\n");
    if (text.contains(QLatin1Char('\r'))) return QStringLiteral("\r");
    return QStringLiteral("\n");
}

QString shownInteger(double value) { return misc::stringValue(misc::toInt32(value)); }
// Every number field reads a point and the locale's decimal mark alike.
double typedNumber(const QLineEdit* field) {
    return misc::readTypedNumber(field->text());
}
int32_t typedInteger(const QLineEdit* field) {
    return misc::toInt32(typedNumber(field));
}

// Selects a popup's row by its stored index; -1 selects none, and an index
// beyond the rows leaves the popup as it is.
void selectStoredRow(QComboBox* popup, int32_t index) {
    if (index >= -1 && index < popup->count()) popup->setCurrentIndex(index);
}

// The row the design selects, once the open handler has added the rows.
void selectDesignRow(QComboBox* popup) {
    if (popup->currentIndex() < 0 && popup->count() > 0) popup->setCurrentIndex(0);
}
} // namespace

frmNewAdObject::frmNewAdObject(QWidget* parent) : QDialog(parent) {
    Layout();
    CreateControls();
    AddMenuHandlers();
    openControls();
    // The window's own open step runs here, before any box is handed to it, so
    // that it never replaces a caller's box.
    Event_Open();
}

frmNewAdObject::~frmNewAdObject() = default;

// ---- Controls by name ---------------------------------------------------

QRadioButton* frmNewAdObject::rbType(int32_t index) const {
    return findChild<QRadioButton*>(QStringLiteral("rbType%1").arg(index));
}

QRadioButton* frmNewAdObject::rbTextType(int32_t index) const {
    return findChild<QRadioButton*>(QStringLiteral("rbTextType%1").arg(index));
}

#define FRM_NEW_AD_OBJECT_ACCESSOR(Type, name)                                                     \
    Type* frmNewAdObject::name() const { return findChild<Type*>(QStringLiteral(#name)); }
FRM_NEW_AD_OBJECT_CONTROLS(FRM_NEW_AD_OBJECT_ACCESSOR)
#undef FRM_NEW_AD_OBJECT_ACCESSOR

// ---- Building the window ------------------------------------------------

void frmNewAdObject::Layout() {
    setWindowTitle(captions::CREATE_AD_OBJECT());
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setMinimumSize(64, 64);
    setMaximumSize(32000, 32000);
    // Where the platform has no global menu bar the window shows the program's
    // bar above its content; File > Close then comes through the bar.
    m_menuBar = windowmenu::makeBar(
        this, {{QStringLiteral("FileClose"), [this] { return _FileClose_Action(); }}});
    if (m_menuBar) m_contentTop = m_menuBar->sizeHint().height();
    resize(kWindowWidth, kWindowHeight + m_contentTop);
}

void frmNewAdObject::CreateControls() {
    _CreateControls0();
    _CreateControls1();
    _CreateControls2();
    placeControls();
    placeAnchoredControls();
    orderFocus();
    for (const Control& control : std::as_const(m_controls))
        showOwnHelpTagOnly(control.widget);
    // Usual values, shown with three decimals, fill these narrow fields.
    fitTextInto(txtTextSize(), misc::format3(12));
    fitTextInto(txtLeading(), misc::format3(14));
    fitTextInto(txtTrack(), misc::format3(-10));
}

template <typename T>
T* frmNewAdObject::make(const char* name, QWidget* parent, const QRect& windowRect,
                        int32_t focusPlace) {
    auto* control = new T(parent);
    control->setObjectName(QLatin1String(name));
    m_controls.append({control, windowRect, focusPlace});
    return control;
}

QLabel* frmNewAdObject::label(const char* name, QWidget* parent, const QRect& windowRect,
                              const QString& text, bool rightAligned) {
    auto* control = make<QLabel>(name, parent, windowRect, -1);
    control->setText(text);
    control->setAlignment((rightAligned ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    return control;
}

QLineEdit* frmNewAdObject::field(const char* name, QWidget* parent, const QRect& windowRect,
                                 int32_t focusPlace, const QString& helpTag, const QString& text,
                                 bool rightAligned) {
    auto* control = make<QLineEdit>(name, parent, windowRect, focusPlace);
    control->setToolTip(helpTag);
    // No length limit: a stored text must come back whole.
    control->setMaxLength(std::numeric_limits<int>::max());
    control->setText(text);
    if (rightAligned) control->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return control;
}

QWidget* frmNewAdObject::pagePanelPage() const { return PagePanel1()->widget(0); }

QWidget* frmNewAdObject::tab(int32_t index) const { return TabPanel1()->widget(index); }

void frmNewAdObject::_CreateControls0() {
    const char* typeCaptions[] = {"Textfält", "Bild", "Rektangel"};
    const QRect typeRects[] = {{19, -50, 80, 20}, {102, -50, 57, 20}, {161, -50, 96, 20}};
    for (int32_t index = 0; index < 3; ++index) {
        auto* element = new RadioElement(QStringLiteral("rbType"), index, this);
        m_controls.append({element, typeRects[index], -1});
        element->setText(QString::fromUtf8(typeCaptions[index]));
        element->setFocusPolicy(Qt::NoFocus);
        element->setVisible(false);
        connect(element, &QRadioButton::toggled, this, [this, index](bool on) {
            if (on) rbType_Action(index);
        });
    }

    auto* pages = new QStackedWidget(this);
    pages->setObjectName(QStringLiteral("PagePanel1"));
    m_controls.append({pages, kPagePanelRect, 0});
    pages->addWidget(new QWidget);
    pages->addWidget(new QWidget);
    pages->setCurrentIndex(0);

    auto* textGroup = make<QGroupBox>("GroupBox3", pagePanelPage(), {19, 15, 446, 307}, 0);
    textGroup->setTitle(lang::kCAP_PLAINTEXT());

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
        auto* element = new RadioElement(QStringLiteral("rbTextType"), design.index, textGroup);
        m_controls.append({element, design.rect, design.index});
        element->setText(design.caption);
        element->setToolTip(design.helpTag);
        element->setChecked(design.selected);
        connect(element, &QRadioButton::toggled, this, [this, index = design.index](bool on) {
            if (on) rbTextType_Action(index);
        });
    }

    auto* text = make<StyledTextArea>("txtText", textGroup, {34, 74, 412, 63}, 2);
    text->setToolTip(lang::kTAG_TEXT_BOX());
    text->setTabChangesFocus(true);
    text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    text->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    field("txtTrack", textGroup, {392, 235, 53, 22}, 9, lang::kTAG_TRACKING());
    label("Label26", textGroup, {313, 236, 74, 20}, lang::kCAP_TRACKING(), true);
    label("Label27", textGroup, {146, 235, 53, 20}, lang::kCAP_LEADING(), true);
    field("txtLeading", textGroup, {203, 235, 43, 22}, 7, lang::kTAG_LEADING());
    auto* size = field("txtTextSize", textGroup, {93, 235, 46, 22}, 6, lang::kTAG_TEXT_SIZE());
    connect(size, &QLineEdit::textChanged, this, &frmNewAdObject::txtTextSize_TextChange);
    label("Label15", textGroup, {34, 235, 54, 20}, lang::kCAP_FONTSIZE());
    make<DataPopUp>("popVJustification", textGroup, {93, 190, 151, 20}, 4);
    label("Label25", textGroup, {34, 190, 46, 20}, lang::kCAP_VERTICAL_ALIGN());

    auto* fonts = make<zvShortcutPopup>("popFonts", textGroup, {93, 149, 353, 20}, 3);
    fonts->setToolTip(lang::kTAG_TEXT_FONT());
    connect(fonts, &QComboBox::currentIndexChanged, this, &frmNewAdObject::popFonts_Change);
    // Picking the row that is already shown is a choice of font as well.
    connect(fonts, &QComboBox::activated, this, [this] { m_keepUnlistedFont = false; });

    field("txtTextColorK", textGroup, {309, 280, 53, 22}, 13, lang::kTAG_TEXT_K(), "100", true);
    label("Label13", textGroup, {283, 281, 19, 20}, "K:");
    field("txtTextColorY", textGroup, {220, 280, 53, 22}, 12, lang::kTAG_TEXT_Y(), "0", true);
    label("Label12", textGroup, {203, 281, 12, 20}, "Y:");
    field("txtTextColorM", textGroup, {138, 280, 53, 22}, 11, lang::kTAG_TEXT_M(), "0", true);
    label("Label11", textGroup, {120, 281, 19, 20}, "M:");
    field("txtTextColorC", textGroup, {57, 280, 53, 22}, 10, lang::kTAG_TEXT_C(), "0", true);
    label("Label10", textGroup, {33, 281, 19, 20}, "C:");
    label("Label39", textGroup, {371, 281, 16, 20}, "%:");
    field("txtTextShade", textGroup, {392, 280, 53, 22}, 14, lang::kTAG_TEXT_PERCENT(), "0", true);
    label("Label24", textGroup, {259, 190, 62, 20}, lang::kCAP_HORIZONTAL_ALIGN());
    make<DataPopUp>("popHJustification", textGroup, {333, 190, 113, 20}, 5);
    auto* relative = make<QCheckBox>("chkRelativeLeading", textGroup, {256, 236, 54, 20}, 8);
    relative->setText(QStringLiteral("Rel."));
    relative->setToolTip(lang::kTAG_LEADING());
}

void frmNewAdObject::_CreateControls1() {
    label("Label14", GroupBox3(), {34, 149, 46, 20}, lang::kCAP_FONT());

    auto* tabs = make<QTabWidget>("TabPanel1", pagePanelPage(), {481, 15, 394, 159}, 2);
    const QStringList tabCaptions =
        (lang::kCAP_TEXTWRAP() + QChar(13) + lang::kCAP_INSET_SPACING()).split(QChar(13));
    for (const QString& caption : tabCaptions) tabs->addTab(new QWidget, caption);
    tabs->setToolTip(lang::kTAG_INSET_N_WRAP());
    tabs->setCurrentIndex(0);
    QWidget* runaround = tab(0);
    QWidget* insets = tab(1);

    label("Label28", runaround, {496, 66, 42, 20}, lang::kCAP_TEXTWRAP_TYPE());
    label("Label30", runaround, {667, 103, 41, 20}, lang::kCAP_TEXTWRAP_RIGHT());
    field("txtOutsetOver", runaround, {563, 102, 68, 22}, 1, lang::kTAG_WRAP_TOP());
    label("Label31", runaround, {496, 103, 46, 20}, lang::kCAP_TEXTWRAP_TOPP());
    label("Label32", runaround, {496, 137, 53, 20}, lang::kCAP_TEXTWRAP_UNDER());
    field("txtOutsetUnder", runaround, {563, 137, 68, 22}, 3, lang::kTAG_WRAP_BOTTOM());
    field("txtOutsetRight", runaround, {730, 101, 66, 22}, 2, lang::kTAG_WRAP_RIGHT());
    auto* runaroundType = make<QComboBox>("popRunaround", runaround, {563, 65, 106, 20}, 9);
    runaroundType->setToolTip(lang::kTAG_WRAP_TYPE());

    label("Label34", insets, {667, 103, 41, 20}, lang::kCAP_INSET_RIGHT());
    label("Label36", insets, {496, 137, 53, 20}, lang::kCAP_INSET_BOTTOM());
    field("txtBlockRight", insets, {728, 102, 68, 22}, 7, lang::kTAG_INSET_RIGHT())
        ->setEnabled(false);
    field("txtBlockDown", insets, {564, 136, 67, 22}, 8, lang::kTAG_INSET_BOTTOM())
        ->setEnabled(false);
    auto* margins = make<QCheckBox>("chkBoxMargins", insets, {496, 63, 178, 20}, 9);
    margins->setText(lang::kCAP_DIFFERENT_MARGINS());
    connect(margins, &QCheckBox::toggled, this, &frmNewAdObject::chkBoxMargins_Action);
    auto* top = field("txtBlockTop", insets, {563, 102, 68, 22}, 10, lang::kTAG_INSET_TOP());
    connect(top, &QLineEdit::textChanged, this, &frmNewAdObject::txtBlockTop_TextChange);
    label("Label35", insets, {496, 103, 46, 20}, lang::kCAP_INSET_TOPP());
    field("txtBlockleft", insets, {728, 135, 68, 22}, 12, lang::kTAG_INSET_LEFT())
        ->setEnabled(false);
    label("Label33", insets, {667, 137, 57, 20}, lang::kCAP_INSET_LEFT());
    field("txtOutsetleft", runaround, {730, 136, 66, 22}, 4, lang::kTAG_WRAP_LEFT());
    label("Label29", runaround, {667, 137, 57, 20}, lang::kCAP_TEXTWRAP_LEFT());

    auto* background = make<QGroupBox>("GroupBox1", pagePanelPage(), {477, 195, 398, 78}, 3);
    background->setTitle(lang::kCAP_BGCOLOR());
    label("Label6", background, {491, 231, 19, 20}, "C:");
    field("txtBackgroundC", background, {517, 230, 39, 22}, 0, lang::kTAG_BOX_C(), "0", true);
    field("txtBackgroundM", background, {589, 229, 39, 22}, 1, lang::kTAG_BOX_M(), "0", true);
    label("Label7", background, {568, 231, 19, 20}, "M:");
    field("txtBackgroundY", background, {655, 230, 39, 22}, 2, lang::kTAG_BOX_Y(), "0", true);
    label("Label8", background, {635, 231, 19, 20}, "Y:");
    label("Label9", background, {703, 231, 19, 20}, "K:");
    field("txtBackgroundK", background, {723, 230, 39, 22}, 3, lang::kTAG_BOX_K(), "0", true);
}

void frmNewAdObject::_CreateControls2() {
    QGroupBox* background = GroupBox1();
    label("Label37", background, {774, 231, 19, 20}, "%:");
    field("txtBackgroundShade", background, {802, 230, 56, 22}, 10, lang::kTAG_TEXT_PERCENT(), "0",
          true);

    auto* frame = make<QGroupBox>("GroupBox4", pagePanelPage(), {480, 294, 395, 113}, 4);
    frame->setTitle(lang::kCAP_FRAME());
    label("Label17", frame, {496, 371, 19, 20}, "C:");
    field("txtFrameC", frame, {519, 370, 39, 22}, 1, lang::kTAG_FRAME_C(), "0", true);
    field("txtFrameM", frame, {591, 370, 39, 22}, 2, lang::kTAG_FRAME_M(), "0", true);
    label("Label18", frame, {570, 371, 19, 20}, "M:");
    field("txtFrameY", frame, {657, 370, 39, 22}, 3, lang::kTAG_FRAME_Y(), "0", true);
    label("Label19", frame, {637, 371, 19, 20}, "Y:");
    label("Label20", frame, {705, 370, 19, 20}, "K:");
    field("txtFrameK", frame, {725, 370, 39, 22}, 4, lang::kTAG_FRAME_K(), "0", true);
    field("txtFrameWIdth", frame, {519, 334, 39, 22}, 0, lang::kTAG_FRAME_WIDTH(), "0", true);
    label("Label21", frame, {496, 336, 19, 20}, "Pt:");
    label("Label38", frame, {776, 372, 19, 20}, "%:");
    field("txtFrameShade", frame, {803, 370, 57, 22}, 11, lang::kTAG_TEXT_PERCENT(), "0", true);

    auto* position = make<QGroupBox>("GroupBox5", pagePanelPage(), {19, 337, 446, 70}, 1);
    position->setTitle(lang::kCAP_POSITION());
    label("Label3", position, {132, 371, 21, 20}, lang::kCAP_Y());
    field("txtX", position, {57, 370, 62, 22}, 0, lang::kTAG_XPOS(), QString(), true);
    label("Label23", position, {33, 371, 19, 20}, lang::kCAP_X());
    label("Label22", position, {341, 370, 47, 20}, lang::kCAP_HEIGHT());
    label("Label2", position, {225, 371, 48, 20}, lang::kCAP_WIDTH());
    field("txtWidth", position, {271, 370, 62, 22}, 2, lang::kTAG_WIDTH(), QString(), true);
    field("txtY", position, {153, 370, 62, 22}, 1, lang::kTAG_YPOS(), QString(), true);
    // The catalogue has no help text for the height; this one is worded like
    // its neighbours'.
    field("txtHeight", position, {392, 370, 54, 22}, 3,
          QStringLiteral("Höjd för objektet, standard är i millimeter, använd % för procent av "
                         "dokumenthöjden."),
          QString(), true);

    auto* bar = new contOk(this);
    bar->setObjectName(QStringLiteral("zvOkControl1"));
    m_controls.append({bar, kOkBarRect, 1});
    connect(bar, &contOk::OkClick, this, &frmNewAdObject::zvOkControl1_OkClick);
    connect(bar, &contOk::CancelClick, this, &frmNewAdObject::zvOkControl1_CancelClick);

    label("Label16", this, {284, 582, 238, 20},
          QStringLiteral("Skriv pt eller % (av höjd) efter värdet"));
    auto* testValues = make<QPushButton>("PushButton1", this, {19, 550, 124, 20}, -1);
    testValues->setText(QStringLiteral("Testvärden"));
    testValues->setFocusPolicy(Qt::NoFocus);
    testValues->setVisible(false);
    connect(testValues, &QPushButton::clicked, this, &frmNewAdObject::PushButton1_Action);
    label("Label1", this, {534, 582, 54, 20}, QStringLiteral("Text:"));

    // Left of the window, out of the user's reach: they carry the box's bold
    // and italic through an edit.
    auto* bold = make<QCheckBox>("chkTextBold", this, {-60, 137, 47, 20}, -1);
    bold->setText(QStringLiteral("Fet"));
    bold->setFocusPolicy(Qt::NoFocus);
    connect(bold, &QCheckBox::toggled, this, &frmNewAdObject::chkTextBold_Action);
    auto* italic = make<QCheckBox>("chkTextItalic", this, {-69, 180, 66, 20}, -1);
    italic->setText(QStringLiteral("Kursiv"));
    italic->setFocusPolicy(Qt::NoFocus);
    connect(italic, &QCheckBox::toggled, this, &frmNewAdObject::chkTextItalic_Action);
}

// Places every control by its window rectangle in its parent's coordinates.
// Pages of the tab panel get their place only when the panel is laid out, so
// this runs again when the window is shown.
void frmNewAdObject::placeControls() {
    for (const Control& control : std::as_const(m_controls)) {
        if (control.widget == PagePanel1() || control.widget == zvOkControl1()) continue;
        const QPoint origin = control.widget->parentWidget()->mapTo(this, QPoint(0, 0));
        control.widget->setGeometry(
            control.windowRect.translated(QPoint(0, m_contentTop) - origin));
    }
}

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

void frmNewAdObject::orderFocus() {
    QList<FocusPlace> places;
    for (const Control& control : std::as_const(m_controls))
        places.append({control.widget, control.focusPlace});
    applyFocusOrder(this, places);
}

// Without a menu bar of its own the window is modal over a bar whose
// shortcuts do not reach it: File > Close has a shortcut of the window's own.
void frmNewAdObject::AddMenuHandlers() {
    if (m_menuBar) return;
    auto* close = new QAction(lang::kMENU_FILE_CLOSE(), this);
    close->setObjectName(QStringLiteral("FileClose"));
    close->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));
    close->setShortcutContext(Qt::WindowShortcut);
    connect(close, &QAction::triggered, this, [this] { _FileClose_Action(); });
    addAction(close);
}

// The open events of the controls, in creation order, once all exist.
void frmNewAdObject::openControls() {
    popVJustification_Open();
    selectDesignRow(popVJustification());
    popFonts_Open();
    selectDesignRow(popFonts());
    popHJustification_Open();
    selectDesignRow(popHJustification());
    fitRowsInto(popHJustification());
    popRunaround_Open();
    selectDesignRow(popRunaround());
}

void frmNewAdObject::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    placeControls();
}

void frmNewAdObject::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    placeAnchoredControls();
}

// ---- The life of a text box ---------------------------------------------

void frmNewAdObject::Event_Open() { rbType(0)->setChecked(true); }

std::shared_ptr<zvAdObject> frmNewAdObject::getObject() {
    txtText()->setFocus();
    adObject = std::make_shared<zvAdObjectTextData>();
    popRunaround()->setCurrentIndex(0);
    exec();
    return adObject;
}

void frmNewAdObject::updateObject(const std::shared_ptr<zvAdObject>& object) {
    if (!std::dynamic_pointer_cast<zvAdObjectTextData>(object)) return;
    PagePanel1()->setCurrentIndex(0);
    txtText()->setFocus();
    adObject = object;
    populateControls();
    // The preview leaves the whole text selected: the user goes on typing at
    // its end instead of replacing it.
    txtText()->moveCursor(QTextCursor::End);
    exec();
}

void frmNewAdObject::populateControls() {
    auto box = std::dynamic_pointer_cast<zvAdObjectTextData>(adObject);
    if (!box) return;

    txtBackgroundC()->setText(shownInteger(box->backgroundColorC()));
    txtBackgroundM()->setText(shownInteger(box->backgroundColorM()));
    txtBackgroundY()->setText(shownInteger(box->backgroundColorY()));
    txtBackgroundK()->setText(shownInteger(box->backgroundColorK()));

    txtTextColorC()->setText(misc::stringValue(box->textColorC()));
    txtTextColorM()->setText(misc::stringValue(box->textColorM()));
    txtTextColorY()->setText(misc::stringValue(box->textColorY()));
    txtTextColorK()->setText(misc::stringValue(box->textColorK()));

    txtFrameC()->setText(shownInteger(box->frameColorC()));
    txtFrameM()->setText(shownInteger(box->frameColorM()));
    txtFrameY()->setText(shownInteger(box->frameColorY()));
    txtFrameK()->setText(shownInteger(box->frameColorK()));
    txtFrameWIdth()->setText(misc::format2(box->frameWIdth()));

    txtHeight()->setText(box->Height());
    m_textShown = box->text();
    txtText()->setPlainText(m_textShown);
    m_rawTextShown = txtText()->document()->toRawText();
    txtWidth()->setText(box->Width());
    txtX()->setText(box->X());
    txtY()->setText(box->Y());

    chkTextItalic()->setChecked(box->textItalic());
    chkTextBold()->setChecked(box->textBold());

    txtLeading()->setText(misc::format3(box->leading));
    txtTrack()->setText(misc::format3(box->track));

    if (misc::sameText(box->runaroundType, kNoRunaround))
        popRunaround()->setCurrentIndex(0);
    else if (misc::sameText(box->runaroundType, kObjectRunaround) ||
             misc::sameText(box->runaroundType, kItemRunaround))
        popRunaround()->setCurrentIndex(1);

    txtOutsetleft()->setText(misc::format2(box->outsetLeft));
    txtOutsetRight()->setText(misc::format2(box->outsetRight));
    txtOutsetOver()->setText(misc::format2(box->outsetOver));
    txtOutsetUnder()->setText(misc::format2(box->outsetUnder));

    // Before the insets, so that the top inset's mirror sees the box's own
    // setting; the top inset comes last for the same reason.
    chkBoxMargins()->setChecked(box->insetsMulti);
    txtBlockleft()->setText(misc::format3(box->insetLeft));
    txtBlockRight()->setText(misc::format3(box->insetRight));
    txtBlockDown()->setText(misc::format3(box->insetBottom));
    txtBlockTop()->setText(misc::format3(box->insetTop));

    selectStoredRow(popHJustification(), box->horizontalJustification);
    selectStoredRow(popVJustification(), box->verticalJustification);

    setFont(QString(box->textFont()).replace(QLatin1Char('\t'), QLatin1Char(' ')));
    txtTextSize()->setText(misc::format3(box->textSize()));

    // After font and size, so that a tagged text ends unstyled.
    if (box->taggedText()) {
        rbTextType(0)->setChecked(false);
        rbTextType(1)->setChecked(true);
    } else {
        rbTextType(0)->setChecked(true);
        rbTextType(1)->setChecked(false);
    }

    txtTextShade()->setText(misc::format2(box->textColorShade));
    txtBackgroundShade()->setText(misc::format2(box->backGroundColorShade));
    txtFrameShade()->setText(misc::format2(box->FrameColorShade));

    chkRelativeLeading()->setChecked(box->relativeLeading);
}

// The area's text; when it was not edited, exactly the text it was given,
// line breaks and no-break spaces as they were.
QString frmNewAdObject::typedText() const {
    const QString raw = txtText()->document()->toRawText();
    if (raw == m_rawTextShown) return m_textShown;
    const QString lineBreak = lineBreakOf(m_textShown);
    QString text;
    text.reserve(raw.size());
    for (const QChar c : raw) {
        if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator)
            text += lineBreak;
        else
            text += c;
    }
    return text;
}

void frmNewAdObject::copyControlsIntoObject() {
    if (!adObject) return;
    zvAdObject& object = *adObject;
    object.setX(txtX()->text());
    object.setY(txtY()->text());
    object.setWidth(txtWidth()->text());
    object.setHeight(txtHeight()->text());
    object.setBackgroundColorC(typedNumber(txtBackgroundC()));
    object.setBackgroundColorM(typedNumber(txtBackgroundM()));
    object.setBackgroundColorY(typedNumber(txtBackgroundY()));
    object.setBackgroundColorK(typedNumber(txtBackgroundK()));
    object.backGroundColorShade = typedNumber(txtBackgroundShade());
    object.setFrameWIdth(typedNumber(txtFrameWIdth()));
    object.setFrameColorC(typedNumber(txtFrameC()));
    object.setFrameColorM(typedNumber(txtFrameM()));
    object.setFrameColorY(typedNumber(txtFrameY()));
    object.setFrameColorK(typedNumber(txtFrameK()));
    object.FrameColorShade = typedNumber(txtFrameShade());

    auto* box = dynamic_cast<zvAdObjectTextData*>(adObject.get());
    if (!box) return;
    box->setTaggedText(rbTextType(1)->isChecked());
    box->setText(typedText());
    if (!m_keepUnlistedFont) box->setTextFont(popFonts()->currentText());
    box->verticalJustification = popVJustification()->currentIndex();
    box->horizontalJustification = popHJustification()->currentIndex();
    box->setTextSize(typedNumber(txtTextSize()));
    box->leading = typedNumber(txtLeading());
    box->relativeLeading = chkRelativeLeading()->isChecked();
    box->track = typedNumber(txtTrack());
    box->setTextColorC(typedInteger(txtTextColorC()));
    box->setTextColorM(typedInteger(txtTextColorM()));
    box->setTextColorY(typedInteger(txtTextColorY()));
    box->setTextColorK(typedInteger(txtTextColorK()));
    box->textColorShade = typedNumber(txtTextShade());
    box->setTextBold(chkTextBold()->isChecked());
    box->setTextItalic(chkTextItalic()->isChecked());
    switch (popRunaround()->currentIndex()) {
    case 0: box->runaroundType = kNoRunaround; break;
    case 1: box->runaroundType = kItemRunaround; break;
    default: break; // no row: the box keeps its runaround
    }
    box->outsetLeft = typedNumber(txtOutsetleft());
    box->outsetRight = typedNumber(txtOutsetRight());
    box->outsetOver = typedNumber(txtOutsetOver());
    box->outsetUnder = typedNumber(txtOutsetUnder());
    box->insetsMulti = chkBoxMargins()->isChecked();
    box->insetTop = typedNumber(txtBlockTop());
    box->insetRight = typedNumber(txtBlockRight());
    box->insetBottom = typedNumber(txtBlockDown());
    box->insetLeft = typedNumber(txtBlockleft());
}

void frmNewAdObject::zvOkControl1_OkClick() {
    copyControlsIntoObject();
    accept();
}

void frmNewAdObject::zvOkControl1_CancelClick() { reject(); }

bool frmNewAdObject::_FileClose_Action() {
    reject();
    return true;
}

// Cancel, File > Close, the close box: the box is dropped, and the caller's
// box keeps what it had.
void frmNewAdObject::reject() {
    adObject.reset();
    QDialog::reject();
}

void frmNewAdObject::done(int result) {
    popFonts()->Event_Close();
    QDialog::done(result);
}

// ---- Handlers -----------------------------------------------------------

void frmNewAdObject::rbType_Action(int32_t index) {
    if (adObject && adObject->getDirty()) {
        const int32_t answer = dialogs::DisplayDialog(
            QString(),
            QStringLiteral("Nuvarande inställningar kommer att försvinna om du byter typ. "
                           "Vill du fortsätta?"),
            QStringLiteral("Ja"), QStringLiteral("Nej"), QString());
        if (answer == 1) return;
    }
    switch (index) {
    case 0: adObject = std::make_shared<zvAdObjectTextData>(); break;
    case 1: adObject = std::make_shared<zvAdObjectPictureData>(); break;
    case 2: adObject = std::make_shared<zvAdObjectRectangleData>(); break;
    default: break;
    }
}

void frmNewAdObject::rbTextType_Action(int32_t index) {
    if (initializing) return;
    if (index == 0) {
        txtText()->setStyled(true);
    } else if (index == 1) {
        txtText()->setStyled(false);
        txtText()->setAreaFont(QStringLiteral("System"));
        txtText()->setAreaSize(0);
    }
}

// The size is read as OK reads it, with the locale's decimal mark, so that the
// preview shows the size that is stored.
void frmNewAdObject::txtTextSize_TextChange() {
    txtText()->selectAllText();
    txtText()->setSelectionSize(static_cast<float>(typedNumber(txtTextSize())));
}

void frmNewAdObject::popFonts_Change() {
    m_keepUnlistedFont = false;
    txtText()->selectAllText();
    txtText()->setSelectionFont(popFonts()->currentText());
}

void frmNewAdObject::chkTextBold_Action() {
    txtText()->selectAllText();
    txtText()->setSelectionBold(chkTextBold()->isChecked());
}

void frmNewAdObject::chkTextItalic_Action() {
    txtText()->selectAllText();
    txtText()->setSelectionItalic(chkTextItalic()->isChecked());
}

void frmNewAdObject::popVJustification_Open() {
    DataPopUp* popup = popVJustification();
    popup->addItem(lang::kCAP_VJUST_TOP());
    popup->addItem(lang::kCAP_VJUST_CENTER());
    popup->addItem(lang::kCAP_VJUST_BOTTOM());
}

void frmNewAdObject::popHJustification_Open() {
    DataPopUp* popup = popHJustification();
    popup->addItem(lang::kCAP_HJUST_LEFT());
    popup->addItem(lang::kCAP_HJUST_CENTER());
    popup->addItem(lang::kCAP_HJUST_LEFT_JUSTIFIED());
    popup->addItem(lang::kCAP_HJUST_RIGHT());
    popup->addItem(lang::kCAP_HJUST_FORCED());
}

void frmNewAdObject::popRunaround_Open() {
    popRunaround()->addItem(lang::kCAP_TEXTWRAP_TYPE_NONE());
    popRunaround()->addItem(lang::kCAP_TEXTWRAP_TYPE_OBJECT());
}

void frmNewAdObject::popFonts_Open() {
    zvShortcutPopup* popup = popFonts();
    for (int32_t i = 0; i < misc::fontCount(); ++i) {
        popup->addItem(misc::fonts.at(i));
        coopYield();
    }
}

// Selects the font popup's row of that name, ignoring letter case. The preview
// follows also when the row is already the selected one; a name that no row
// has leaves the popup as it is and is kept on OK.
void frmNewAdObject::setFont(const QString& name) {
    zvShortcutPopup* popup = popFonts();
    for (int32_t row = 0; row < popup->count(); ++row) {
        if (misc::sameText(popup->itemText(row), name)) {
            if (popup->currentIndex() == row)
                popFonts_Change();
            else
                popup->setCurrentIndex(row);
            return;
        }
        coopYield();
    }
    m_keepUnlistedFont = true;
}

void frmNewAdObject::chkBoxMargins_Action() {
    if (initializing) return;
    const bool separate = chkBoxMargins()->isChecked();
    txtBlockDown()->setEnabled(separate);
    txtBlockleft()->setEnabled(separate);
    txtBlockRight()->setEnabled(separate);
    // One inset for all four sides again: the three show, and OK stores, the
    // top inset.
    if (!separate) txtBlockTop_TextChange();
}

void frmNewAdObject::txtBlockTop_TextChange() {
    if (chkBoxMargins()->isChecked()) return;
    const QString top = txtBlockTop()->text();
    txtBlockRight()->setText(top);
    txtBlockDown()->setText(top);
    txtBlockleft()->setText(top);
}

void frmNewAdObject::PushButton1_Action() {
    QLineEdit* const colourFields[] = {txtBackgroundC(), txtBackgroundM(), txtBackgroundY(),
                                       txtBackgroundK(),  txtTextColorC(),  txtTextColorM(),
                                       txtTextColorY(),   txtTextColorK(),  txtFrameC(),
                                       txtFrameM(),       txtFrameY(),      txtFrameK()};
    int32_t value = 1;
    for (QLineEdit* colour : colourFields) colour->setText(QString::number(value++));
    txtFrameWIdth()->setText(QStringLiteral("0,123"));
    txtHeight()->setText(QStringLiteral("15,234"));
    txtText()->setPlainText(QStringLiteral("Testtext"));
    txtWidth()->setText(QStringLiteral("40,789"));
    txtX()->setText(QStringLiteral("0,123"));
    txtY()->setText(QStringLiteral("0,456"));
    chkTextItalic()->setChecked(true);
    chkTextBold()->setChecked(true);
    rbTextType(0)->setChecked(true);
    if (popFonts()->count() > 0) popFonts()->setCurrentIndex(0);
    txtTextSize()->setText(QStringLiteral("12"));
}
