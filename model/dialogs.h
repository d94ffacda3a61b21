#pragma once

#include <QString>
#include <cstdint>

// The program's message and question boxes. Every box goes through one service:
// the application installs the real one, tests install a scripted one. Without
// a service a message shows nothing and a question answers the cancel button.
namespace dialogs {

// The details of a message that names many things (an ad each), handed to the
// box an entry at a time as it asks for them: a box lays out only what is in
// view, so that neither the whole text nor its layout is made for a hundred
// thousand entries.
class MessageDetails {
public:
    virtual ~MessageDetails() = default;
    virtual qsizetype count() const = 0;
    // One entry, of one line or more.
    virtual QString entry(qsizetype index) const = 0;
    // Every entry, a blank line between two: the details as one text.
    QString text() const;
};

class DialogService {
public:
    virtual ~DialogService() = default;
    // A modal box with the message and one button.
    virtual void showMessage(const QString& title, const QString& message) = 0;
    // The same with details that the box shows on request, where they can be
    // selected and copied; details of no entries are none.
    virtual void showMessage(const QString& title, const QString& message,
                             const MessageDetails& details) = 0;
    // A modal box with up to three buttons; a button whose caption is empty is
    // hidden. Answers 0 (action), 1 (cancel) or 2 (alternate); a box closed
    // without a button answers 1.
    virtual int32_t askQuestion(const QString& title, const QString& message,
                                const QString& actionCaption, const QString& cancelCaption,
                                const QString& alternateCaption) = 0;
};

// Installs the service (not owned); nullptr removes it. Answers the one before.
DialogService* setService(DialogService* service);
DialogService* service();

void DisplayDialog(const QString& title, const QString& message);
// A message box with details shown on request; without details as above.
void DisplayDialogWithDetails(const QString& title, const QString& message,
                              const MessageDetails& details);
int32_t DisplayDialog(const QString& title, const QString& message, const QString& actionCaption,
                      const QString& cancelCaption, const QString& alternateCaption);

} // namespace dialogs
