#include "model/dialogs.h"

namespace dialogs {
namespace {
DialogService* current = nullptr;
} // namespace

DialogService* setService(DialogService* service) {
    DialogService* before = current;
    current = service;
    return before;
}

DialogService* service() { return current; }

void DisplayDialog(const QString& title, const QString& message) {
    if (current) current->showMessage(title, message);
}

int32_t DisplayDialog(const QString& title, const QString& message, const QString& actionCaption,
                      const QString& cancelCaption, const QString& alternateCaption) {
    if (!current) return 1;
    return current->askQuestion(title, message, actionCaption, cancelCaption, alternateCaption);
}

} // namespace dialogs
