#include "app/message_box_service.h"

#include <QAbstractButton>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

#include "app/message_text.h"

namespace {

// The box's label keeps the message (the box copies it with Ctrl+C) but is not
// shown: the message text takes its place. A label breaks lines only between
// words, so a long name or path (as a refusal or the lock message quotes it)
// would run past the box's edge.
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
    showMessage(title, message, QString());
}

void MessageBoxService::showMessage(const QString& title, const QString& message,
                                    const QString& details) {
    QMessageBox box;
    // The box's own details area: shown on request, selectable and copyable.
    // Set first: the box lays itself out anew for it, which would leave the
    // message text out of its layout.
    if (!details.isEmpty()) box.setDetailedText(details);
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
