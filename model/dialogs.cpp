#include "model/dialogs.h"

#include "platform/coop.h"
#include "platform/service_slot.h"

namespace dialogs {
namespace {
ServiceSlot<DialogService*> installed;
} // namespace

QString MessageDetails::text() const {
    QString text;
    for (qsizetype i = 0; i < count(); ++i) {
        if (i > 0) text += QStringLiteral("\n\n");
        text += entry(i);
    }
    return text;
}

DialogService* setService(DialogService* service) {
    return installed.exchange(service);
}

DialogService* service() {
    return installed.get();
}

// A box asked for by the worker is shown from the main stack while the worker
// waits for its answer: the box's event loop never runs on the worker's stack.
void DisplayDialog(const QString& title, const QString& message) {
    if (!installed) return;
    coop::onMainStack([&] { installed.get()->showMessage(title, message); });
}

void DisplayDialogWithDetails(const QString& title, const QString& message,
                              const MessageDetails& details) {
    if (details.count() == 0) {
        DisplayDialog(title, message);
        return;
    }
    if (!installed) return;
    coop::onMainStack([&] { installed.get()->showMessage(title, message, details); });
}

int32_t DisplayDialog(const QString& title, const QString& message, const QString& actionCaption,
                      const QString& cancelCaption, const QString& alternateCaption) {
    int32_t answer = 1;
    if (!installed) return answer;
    coop::onMainStack([&] {
        answer = installed.get()->askQuestion(title, message, actionCaption, cancelCaption,
                                              alternateCaption);
    });
    return answer;
}

} // namespace dialogs
