#include "app/message_box_service.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>

void MessageBoxService::showMessage(const QString& title, const QString& message) {
    QMessageBox box;
    box.setText(message);
    box.setWindowTitle(title);
    box.setStandardButtons(QMessageBox::Ok);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

int32_t MessageBoxService::askQuestion(const QString& title, const QString& message,
                                       const QString& actionCaption, const QString& cancelCaption,
                                       const QString& alternateCaption) {
    QMessageBox box;
    box.setText(message);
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
