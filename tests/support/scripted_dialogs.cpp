/*
 * Installs itself as the dialog service when constructed and puts back the service it replaced
 * when destroyed. While it lives it records every message and question in order and answers
 * questions from a queue.
 */
#include "scripted_dialogs.h"

ScriptedDialogs::ScriptedDialogs() : m_previous(dialogs::setService(this)) {}

ScriptedDialogs::~ScriptedDialogs() {
    dialogs::setService(m_previous);
}

QStringList ScriptedDialogs::messages() const {
    QStringList texts;
    for (const Shown& box : m_shown)
        texts << box.message;
    return texts;
}

void ScriptedDialogs::showMessage(const QString& title, const QString& message) {
    // Unused fields stay empty, so question false marks a plain message.
    m_shown.append({false, title, message, {}, {}, {}, {}});
}

void ScriptedDialogs::showMessage(const QString& title, const QString& message,
                                  const dialogs::MessageDetails& details) {
    m_shown.append({false, title, message, {}, {}, {}, details.text()});
}

int32_t ScriptedDialogs::askQuestion(const QString& title, const QString& message,
                                     const QString& action, const QString& cancel,
                                     const QString& alternate) {
    m_shown.append({true, title, message, action, cancel, alternate, {}});
    // An empty queue answers 1; otherwise each answer is used once, first in first out.
    if (m_answers.empty()) return 1;
    const int32_t next = m_answers.front();
    m_answers.pop_front();
    return next;
}
