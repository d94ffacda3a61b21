/*
 * Implements the dialog service with application-modal QMessageBox dialogs; askQuestion answers 0
 * for the action button, 2 for the alternate, and 1 for cancel, Escape or the close box.
 */
#pragma once

#include "model/dialogs.h"

// The program's message and question boxes on QMessageBox.
class MessageBoxService : public dialogs::DialogService {
public:
    void showMessage(const QString& title, const QString& message) override;
    void showMessage(const QString& title, const QString& message,
                     const dialogs::MessageDetails& details) override;
    int32_t askQuestion(const QString& title, const QString& message, const QString& actionCaption,
                        const QString& cancelCaption, const QString& alternateCaption) override;
};
