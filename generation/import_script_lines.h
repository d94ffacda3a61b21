#pragma once

#include <QString>
#include <QStringList>
#include <span>

// Lines that the import scripts of both page editors share.
namespace importscript {

// One entry of a returned list: its key and the script variable that holds
// its value.
struct Entry {
    const char* key;
    const char* variable;
};

// The statement that sets returnValue to the joined entries, one AppleScript
// statement continued over several lines with "¬": first the fixed entry
// "Type" with typeValue, then every entry, each written as the key,
// keySeparator and the variable's value, with entrySeparator after every entry
// but the last.
QStringList returnValueLines(const QString& typeValue, std::span<const Entry> entries,
                             const QString& keySeparator, const QString& entrySeparator);

// The script that answers the property record of one box: the application's
// tell line, a result variable that nothing reads, document 1 and the box line,
// then the body (which opens a tell block on page 1), then the record statement
// with the entries, its return and the ends of the three tell blocks. The
// record has "<#br#>" between key and value, "<#nl#>" between entries and
// "textbox" as its type.
QStringList propertiesScript(const QString& tellApplication, const QString& boxLine,
                             const QStringList& body, std::span<const Entry> entries);

} // namespace importscript
