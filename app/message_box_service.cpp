#include "app/message_box_service.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>

namespace {

// The text as the box shows it. A box breaks lines only between words, so a
// long name or path (as a refusal quotes it) would run past its edge: a run of
// characters longer than a short line gets a break of no width after each of
// them, never inside a character or before a combining mark, and wraps.
QString wrappingAnywhere(const QString& text) {
    constexpr qsizetype kLongestUnbroken = 40;
    constexpr QChar kZeroWidthSpace(0x200B);
    QString shown;
    shown.reserve(text.size() * 2);
    qsizetype runStart = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && !text.at(i).isSpace()) continue;
        const QStringView run = QStringView(text).mid(runStart, i - runStart);
        for (qsizetype j = 0; j < run.size(); ++j) {
            shown += run.at(j);
            const bool breakable = run.size() > kLongestUnbroken && j + 1 < run.size() &&
                                   !run.at(j + 1).isLowSurrogate() && !run.at(j + 1).isMark();
            if (breakable) shown += kZeroWidthSpace;
        }
        if (i < text.size()) shown += text.at(i);
        runStart = i + 1;
    }
    return shown;
}

} // namespace

void MessageBoxService::showMessage(const QString& title, const QString& message) {
    QMessageBox box;
    box.setText(wrappingAnywhere(message));
    box.setWindowTitle(title);
    box.setStandardButtons(QMessageBox::Ok);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

int32_t MessageBoxService::askQuestion(const QString& title, const QString& message,
                                       const QString& actionCaption, const QString& cancelCaption,
                                       const QString& alternateCaption) {
    QMessageBox box;
    box.setText(wrappingAnywhere(message));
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
