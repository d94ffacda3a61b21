/*
 * Reads one line of a script into a LineReading: first whether it is a short closing line, then
 * the block openers ("tell application", "tell document", "if file … exists then", "try"), and
 * last a statement, which is a bare or valued return, the first command of the command table that
 * fits, or an assignment. A line that fits none of these, or whose values do not parse, leaves the
 * reading of kind error with a message. The closer found at the start stays set either way.
 */
#include "platform/standin/line_reading.h"

#include "platform/standin/line_match.h"

namespace standin {

namespace {

// The closing line that a short line in lower case with its blanks simplified
// is; 0 for any other.
unsigned closerOf(const QString& lower) {
    if (lower == QLatin1String("end tell")) return endTell;
    if (lower == QLatin1String("else")) return elseLine;
    if (lower == QLatin1String("end if")) return endIf;
    if (lower == QLatin1String("on error")) return onError;
    if (lower == QLatin1String("end try")) return endTry;
    return 0;
}

// Turns the reading into an error. The statement is reset, so a command that was half filled when
// a later value failed to parse leaves nothing behind. The false it answers is passed back through
// readStatement's returns.
bool syntaxError(LineReading* reading, const QString& message) {
    reading->kind = LineReading::Kind::error;
    reading->statement = Statement();
    reading->error = {-2740, message};
    return false;
}

bool unknownLine(LineReading* reading, const QString& code) {
    return syntaxError(reading, QStringLiteral("The line \"%1\" is not understood.").arg(code));
}

// A statement: "return", a line of the command table, or "set <variable> to".
// False when the line is none of them, or its values do not read.
bool readStatement(const QString& code, unsigned dictionary, bool inDocument,
                   LineReading* reading) {
    // A bare return carries no value, so hasExpression stays false. It is tested first because the
    // pattern below needs a space and at least one character after "return".
    if (code.compare(QLatin1String("return"), Qt::CaseInsensitive) == 0) {
        reading->kind = LineReading::Kind::returnValue;
        return true;
    }
    if (const auto ret = matchLine("return (.+)", code); ret.hasMatch()) {
        const auto value = parseExpression(ret.captured(1), dictionary);
        if (!value) return unknownLine(reading, code);
        reading->kind = LineReading::Kind::returnValue;
        reading->expression = *value;
        reading->hasExpression = true;
        return true;
    }
    // Commands are tried in table order, and the first that fits wins. They come before the
    // general assignment below, so a line shaped as "set x to …" that a command also matches reads
    // as that command.
    for (const Command& command : commandTable()) {
        const auto match = matchLine(command.pattern, code);
        // A matching pattern is passed over when its command is not in the tell block's
        // dictionary, or when its place does not fit. A document command needs inDocument; any
        // other place but anywhere needs inDocument to be false.
        if (!match.hasMatch() || !(command.dictionaries & dictionary)) continue;
        if (command.where != Where::anywhere && (command.where == Where::document) != inDocument)
            continue;
        reading->kind = LineReading::Kind::command;
        Statement& statement = reading->statement;
        statement.command = &command;
        // The vectors are indexed by group number, and slot 0, the whole line, is left empty.
        const int groups = match.lastCapturedIndex() + 1;
        statement.captures.resize(groups);
        statement.names.resize(groups);
        statement.expressions.resize(groups);
        statement.lists.resize(groups);
        // The groups of expressions and lists are kept read; the others, which
        // name variables and settings, as written and in lower case.
        for (int n = 1; n < groups; ++n) {
            if (command.expressionGroups & group(n)) {
                const auto expression = parseExpression(match.captured(n), dictionary);
                if (!expression) return unknownLine(reading, code);
                statement.expressions[n] = *expression;
            } else if (command.listGroups & group(n)) {
                const auto items = parseList(match.captured(n), dictionary);
                if (!items) return unknownLine(reading, code);
                statement.lists[n] = *items;
            } else {
                statement.captures[n] = match.captured(n);
                statement.names[n] = statement.captures[n].toLower();
            }
        }
        return true;
    }
    if (const auto set = matchLine("set ([A-Za-z_][A-Za-z0-9_]*) to (.+)", code); set.hasMatch()) {
        const auto value = parseExpression(set.captured(2), dictionary);
        if (!value) return unknownLine(reading, code);
        reading->kind = LineReading::Kind::assign;
        reading->name = set.captured(1).toLower();
        reading->expression = *value;
        return true;
    }
    return unknownLine(reading, code);
}

} // namespace

LineReading readLine(const QString& code, unsigned dictionary, bool inDocument) {
    LineReading reading;
    // Only short lines can be a block's closing line or "try".
    const QString lower = code.size() <= 24 ? code.toLower().simplified() : QString();
    // For a longer line closerOf sees an empty string and answers 0. Because of simplified, runs
    // of blanks fold, so "End   Tell" reads as endTell.
    reading.closer = closerOf(lower);
    if (const auto application = matchLine("tell application \"([^\"]*)\"", code);
        application.hasMatch()) {
        reading.name = application.captured(1);
        reading.dictionary = dictionaryOf(reading.name);
        if (!reading.dictionary)
            syntaxError(&reading, QStringLiteral("Can't find application %1.").arg(reading.name));
        else
            reading.kind = LineReading::Kind::tellApplication;
    } else if (const auto document = matchLine("tell document (\\d+)", code); document.hasMatch()) {
        // A document block needs a layout application around it and cannot stand inside another
        // document block.
        if (!(dictionary & layout) || inDocument) {
            syntaxError(&reading,
                        QStringLiteral("Expected a layout application for \"%1\".").arg(code));
        } else {
            reading.kind = LineReading::Kind::tellDocument;
            reading.index = document.captured(1).toInt();
        }
    } else if (const auto test = matchLine("if file (.+) exists then", code); test.hasMatch()) {
        const auto path = parseExpression(test.captured(1), dictionary);
        // Only the Finder's dictionary takes this test, and it is compared whole rather than as a
        // bit.
        if (dictionary != finder || !path) {
            unknownLine(&reading, code);
        } else {
            reading.kind = LineReading::Kind::ifFileExists;
            reading.expression = *path;
        }
    } else if (lower == QLatin1String("try")) {
        reading.kind = LineReading::Kind::tryBlock;
    } else {
        readStatement(code, dictionary, inDocument, &reading);
    }
    return reading;
}

} // namespace standin
