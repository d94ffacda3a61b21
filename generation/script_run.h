#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>
#include <initializer_list>

// How every script operation of the page editors runs its script: the lines are
// joined with a carriage return between neighbours, the text is reduced to Mac
// Roman, run once through the script host, and the result is cleaned as the
// operation asks.
namespace scriptrun {

enum class Cleaning {
    // The result as it comes, double quotes included.
    none,
    // Every double quote removed (box count, box properties).
    quotes,
    // Every double quote, then every "}", then every "{" removed (InDesign box text).
    quotesAndBraces,
    // Every double quote, then every " mm" removed (document bounds).
    quotesAndMillimetres,
};

// A line made of its parts in one piece.
QString line(std::initializer_list<QStringView> parts);

QString clean(QString result, Cleaning cleaning);
QString run(const QStringList& lines, Cleaning cleaning = Cleaning::none);

// A value for the inside of a string literal: every backslash and double quote
// escaped with a backslash.
QString literalValue(const QString& value);
// A file's absolute path for the inside of a string literal, in the script
// path form of this platform.
QString pathValue(const QString& path);

} // namespace scriptrun
