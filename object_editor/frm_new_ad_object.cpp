#include "object_editor/frm_new_ad_object.h"

#include <QCheckBox>
#include <QGroupBox>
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

#include "controls/cont_ok.h"
#include "controls/data_popup.h"
#include "controls/text_fit.h"
#include "controls/window_builder.h"
#include "controls/window_menu.h"
#include "generation/ad_set_check.h"
#include "model/ad_object.h"
#include "model/ad_object_text.h"
#include "model/dialogs.h"
#include "model/lang.h"
#include "model/misc.h"
#include "object_editor/shortcut_popup.h"
#include "object_editor/styled_text_area.h"
#include "platform/coop.h"

namespace {

const QString kNoRunaround = QStringLiteral("none runaround");
const QString kItemRunaround = QStringLiteral("item runaround");
const QString kObjectRunaround = QStringLiteral("object");

// The break the text uses between lines; a new line for a text without one.
QString lineBreakOf(const QString& text) {
    if (text.contains(QLatin1String("\r\n"))) return QStringLiteral("\r\n");
    if (text.contains(QLatin1Char('\r'))) return QStringLiteral("\r");
    return QStringLiteral("\n");
}

QString shownInteger(double value) {
    return misc::stringValue(misc::toInt32(value));
}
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
    openControls();
    // The window's own open step runs here, before any box is handed to it, so
    // that it never replaces a caller's box.
    Event_Open();
}

frmNewAdObject::~frmNewAdObject() = default;

// ---- Controls -----------------------------------------------------------

QRadioButton* frmNewAdObject::rbType(int32_t index) const {
    return index >= 0 && index < int32_t(m_rbType.size()) ? m_rbType[index] : nullptr;
}

QRadioButton* frmNewAdObject::rbTextType(int32_t index) const {
    return index >= 0 && index < int32_t(m_rbTextType.size()) ? m_rbTextType[index] : nullptr;
}

// Where the platform has no global menu bar the window shows the program's
// bar above its content.
void frmNewAdObject::AddMenuHandlers() {
    m_menuBar = windowmenu::addMenuHandlers(
        this, {{QStringLiteral("FileClose"), [this] { return FileClose_Action(); }}});
    if (m_menuBar) m_contentTop = m_menuBar->sizeHint().height();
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

// Pages of the tab panel get their place only when the panel is laid out: the
// controls on them are placed again when the window is shown.
void frmNewAdObject::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    m_build->place();
}

void frmNewAdObject::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    placeAnchoredControls();
}

// ---- The life of a text box ---------------------------------------------

void frmNewAdObject::Event_Open() {
    rbType(0)->setChecked(true);
}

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
    case 0:
        box->runaroundType = kNoRunaround;
        break;
    case 1:
        box->runaroundType = kItemRunaround;
        break;
    default:
        break; // no row: the box keeps its runaround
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

// Plain text goes into the script, which reaches the layout application in
// Mac Roman: a character it cannot carry would become "?" without a word, so
// the box is not taken. Tagged text goes through a file of its own.
void frmNewAdObject::zvOkControl1_OkClick() {
    if (!rbTextType(1)->isChecked()) {
        const QString refusal = adsetcheck::unsupportedCharacter(typedText());
        if (!refusal.isEmpty()) {
            dialogs::DisplayDialog(QString(), refusal);
            txtText()->setFocus();
            return;
        }
    }
    copyControlsIntoObject();
    accept();
}

void frmNewAdObject::zvOkControl1_CancelClick() {
    reject();
}

bool frmNewAdObject::FileClose_Action() {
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
        const int32_t answer = dialogs::DisplayDialog(QString(), lang::kDIALOG_CHANGE_TYPE(),
                                                      lang::kCAP_YES(), lang::kCAP_NO(), QString());
        if (answer == 1) return;
    }
    switch (index) {
    case 0:
        adObject = std::make_shared<zvAdObjectTextData>();
        break;
    case 1:
        adObject = std::make_shared<zvAdObjectPictureData>();
        break;
    case 2:
        adObject = std::make_shared<zvAdObjectRectangleData>();
        break;
    default:
        break;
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
                                       txtBackgroundK(), txtTextColorC(),  txtTextColorM(),
                                       txtTextColorY(),  txtTextColorK(),  txtFrameC(),
                                       txtFrameM(),      txtFrameY(),      txtFrameK()};
    int32_t value = 1;
    for (QLineEdit* colour : colourFields)
        colour->setText(QString::number(value++));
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
