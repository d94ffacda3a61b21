#pragma once

// The lines the stand-in knows besides the blocks, "return" and "set <variable>
// to": a pattern each, with what the line does.

#include <QList>
#include <QString>
#include <QStringList>
#include <span>

#include "platform/standin/syntax.h"

namespace standin {

class Machine;

struct Statement;
using Perform = bool (*)(Machine&, const Statement&, ScriptError*);

// Where a command may stand: inside "tell document N" of its application,
// directly inside "tell application", or in either.
enum class Where { document, application, anywhere };

struct Command {
    const char* pattern;
    unsigned dictionaries;
    Where where;
    // The capture groups that hold expressions (bit n for group n).
    unsigned expressionGroups;
    Perform perform;
    // The capture groups that hold lists "{a, b, …}" of expressions; they are
    // written inside the braces of the pattern.
    unsigned listGroups = 0;
};

constexpr unsigned group(int n) {
    return 1u << n;
}

// A command's line as read: its captures, and the expressions and lists of
// its groups, by group number (empty for a group that holds none).
struct Statement {
    const Command* command = nullptr;
    QStringList captures;
    // The captures in lower case: the keys of the variables they name.
    QStringList names;
    QList<Expression> expressions;
    QList<QList<Expression>> lists;

    const QString& capture(int group) const { return valueAt(captures, group); }
    const QString& name(int group) const { return valueAt(names, group); }
    const Expression& expression(int group) const { return valueAt(expressions, group); }
    const QList<Expression>& list(int group) const { return valueAt(lists, group); }

private:
    template <typename T> static const T& valueAt(const QList<T>& values, int group) {
        static const T none;
        return group >= 0 && group < values.size() ? values.at(group) : none;
    }
};

// The commands in the order they are tried: the first whose pattern matches
// the whole line is taken.
std::span<const Command> commandTable();

} // namespace standin
