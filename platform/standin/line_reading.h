#pragma once

// What a line of a script is, read in the kind of block it stands in.

#include <QString>

#include "platform/standin/command_table.h"
#include "platform/standin/syntax.h"

namespace standin {

// The lines that close a block, as bits.
enum Closer : unsigned {
    endTell = 1,
    elseLine = 2,
    endIf = 4,
    onError = 8,
    endTry = 16,
};

// What one line is, read in the kind of block it stands in.
struct LineReading {
    enum class Kind {
        tellApplication,
        tellDocument,
        ifFileExists,
        tryBlock,
        returnValue,
        assign,
        command,
        // A line that does not compile there; error holds why.
        error
    };
    Kind kind = Kind::error;
    // The closing line it is, 0 for none: a closing line that the block does
    // not expect is read as any other line.
    unsigned closer = 0;
    // The application of "tell application", with its dictionary; the
    // variable (lower case) of "set … to".
    QString name;
    unsigned dictionary = 0;
    // The number of "tell document N".
    int index = 0;
    Expression expression;
    bool hasExpression = false;
    Statement statement;
    ScriptError error;
};

// What a line of code is inside a tell block of the dictionary's application,
// directly or (inDocument) inside its "tell document N".
LineReading readLine(const QString& code, unsigned dictionary, bool inDocument);

} // namespace standin
