#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <deque>

#include "platform/script_host.h"

// Installs a script host for the life of the object and restores the one
// before it afterwards.
class ScopedScriptHost {
public:
    explicit ScopedScriptHost(scripthost::ScriptHost* host);
    ~ScopedScriptHost();
    ScopedScriptHost(const ScopedScriptHost&) = delete;
    ScopedScriptHost& operator=(const ScopedScriptHost&) = delete;

private:
    scripthost::ScriptHost* m_previous;
};

// A script host for tests: records every script it is given and answers from
// a queue of canned results (the default answer, the empty text unless set,
// once the queue is empty). Installs itself while it lives.
class FakeScriptHost : public scripthost::ScriptHost {
public:
    FakeScriptHost();

    void answer(const QString& result) { m_answers.push_back(result); }
    void setDefaultAnswer(const QString& result) { m_defaultAnswer = result; }

    QString run(const QByteArray& script) override;

    // The scripts as they came, in Mac Roman.
    const QList<QByteArray>& scripts() const { return m_scripts; }
    // One script's lines, read back from Mac Roman and split at the carriage returns.
    QStringList lines(qsizetype index = 0) const;
    QStringList lastLines() const { return lines(m_scripts.size() - 1); }

private:
    ScopedScriptHost m_installed{this};
    std::deque<QString> m_answers;
    QString m_defaultAnswer;
    QList<QByteArray> m_scripts;
};
