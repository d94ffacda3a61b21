#pragma once

#include <QList>
#include <QString>
#include <deque>

#include "model/dialogs.h"

// A dialog service for tests: records every box and answers questions from a
// script (cancel, 1, when the script is empty). Installs itself while it lives.
class ScriptedDialogs : public dialogs::DialogService {
public:
    struct Shown {
        bool question = false;
        QString title;
        QString message;
        QString action;
        QString cancel;
        QString alternate;
        QString details;
    };

    ScriptedDialogs();
    ~ScriptedDialogs() override;

    void answer(int32_t answer) { m_answers.push_back(answer); }
    const QList<Shown>& shown() const { return m_shown; }
    QStringList messages() const;
    void clear() { m_shown.clear(); }

    void showMessage(const QString& title, const QString& message) override;
    // Records the details as one text.
    void showMessage(const QString& title, const QString& message,
                     const dialogs::MessageDetails& details) override;
    int32_t askQuestion(const QString& title, const QString& message, const QString& action,
                        const QString& cancel, const QString& alternate) override;

private:
    dialogs::DialogService* m_previous;
    std::deque<int32_t> m_answers;
    QList<Shown> m_shown;
};
