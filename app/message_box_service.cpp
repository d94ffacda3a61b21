#include "app/message_box_service.h"

#include <QAbstractButton>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTextDocument>
#include <QTextEdit>
#include <cmath>
#include <memory>

namespace {

// The message as the box shows it, in place of the box's own label. A label
// breaks lines only between words, so a long name or path (as a refusal or
// the lock message quotes it) would run past the box's edge; this text breaks
// between words where it can and anywhere in a run too long for a line,
// without a character added, so that what the user selects and copies is the
// message itself.
class MessageText : public QTextEdit {
public:
    explicit MessageText(const QString& message) {
        setObjectName(QStringLiteral("varnola_message_text"));
        setReadOnly(true);
        setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        // The buttons keep the focus that the box gives them.
        setFocusPolicy(Qt::ClickFocus);
        setFrameStyle(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setLineWrapMode(QTextEdit::WidgetWidth);
        setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        // Drawn as a label is: the window's text on the window's ground.
        QPalette colours = palette();
        colours.setColor(QPalette::Base, Qt::transparent);
        colours.setColor(QPalette::Text, colours.color(QPalette::WindowText));
        setPalette(colours);
        viewport()->setAutoFillBackground(false);
        document()->setDocumentMargin(0);
        setPlainText(message);
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return laidOut(width).height(); }
    // As wide as the text, but no wider than a comfortable line: a longer
    // message wraps.
    QSize sizeHint() const override {
        const int line = fontMetrics().averageCharWidth() * kLineCharacters;
        const int width = std::min(laidOut(-1).width(), line);
        return {width, heightForWidth(width)};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

private:
    static constexpr int kLineCharacters = 60;

    // The text's size laid out in that width (-1: on unbroken lines).
    QSize laidOut(int width) const {
        const std::unique_ptr<QTextDocument> copy(document()->clone());
        copy->setDefaultFont(font());
        copy->setTextWidth(width);
        return {static_cast<int>(std::ceil(copy->idealWidth())),
                static_cast<int>(std::ceil(copy->size().height()))};
    }
};

// The box's label keeps the message (the box copies it with Ctrl+C) but is not
// shown: the message text takes its place.
void showAsText(QMessageBox& box, const QString& message) {
    box.setText(message);
    auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (!label || !grid) return;
    const int index = grid->indexOf(label);
    if (index < 0) return;
    int row = 0;
    int column = 0;
    int rows = 0;
    int columns = 0;
    grid->getItemPosition(index, &row, &column, &rows, &columns);
    label->hide();
    grid->addWidget(new MessageText(message), row, column, rows, columns);
}

} // namespace

void MessageBoxService::showMessage(const QString& title, const QString& message) {
    QMessageBox box;
    showAsText(box, message);
    box.setWindowTitle(title);
    box.setStandardButtons(QMessageBox::Ok);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

int32_t MessageBoxService::askQuestion(const QString& title, const QString& message,
                                       const QString& actionCaption, const QString& cancelCaption,
                                       const QString& alternateCaption) {
    QMessageBox box;
    showAsText(box, message);
    box.setWindowTitle(title);
    box.setWindowModality(Qt::ApplicationModal);

    // The cancel button always exists and is the escape button, hidden when it has
    // no caption: Escape and the close box then answer "cancel", never the action.
    QPushButton* action = box.addButton(actionCaption, QMessageBox::AcceptRole);
    QPushButton* cancel = box.addButton(cancelCaption, QMessageBox::RejectRole);
    QPushButton* alternate = box.addButton(alternateCaption, QMessageBox::DestructiveRole);
    action->setVisible(!actionCaption.isEmpty());
    cancel->setVisible(!cancelCaption.isEmpty());
    alternate->setVisible(!alternateCaption.isEmpty());
    box.setEscapeButton(cancel);
    if (!actionCaption.isEmpty()) box.setDefaultButton(action);

    box.exec();
    const QAbstractButton* clicked = box.clickedButton();
    if (clicked == action) return 0;
    if (clicked == alternate) return 2;
    return 1;
}
