#include "model/dialogs.h"

#include "platform/coop.h"

namespace dialogs {
namespace {
DialogService* current = nullptr;
} // namespace

DialogService* setService(DialogService* service) {
    DialogService* before = current;
    current = service;
    return before;
}

DialogService* service() {
    return current;
}

// A box asked for by the worker is shown from the main stack while the worker
// waits for its answer: the box's event loop never runs on the worker's stack.
void DisplayDialog(const QString& title, const QString& message) {
    if (!current) return;
    coop::onMainStack([&] { current->showMessage(title, message); });
}

int32_t DisplayDialog(const QString& title, const QString& message, const QString& actionCaption,
                      const QString& cancelCaption, const QString& alternateCaption) {
    int32_t answer = 1;
    if (!current) return answer;
    coop::onMainStack([&] {
        answer =
            current->askQuestion(title, message, actionCaption, cancelCaption, alternateCaption);
    });
    return answer;
}

} // namespace dialogs
