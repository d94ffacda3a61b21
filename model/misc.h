#pragma once

#include <QAnyStringView>
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>

// Small conversions shared by the stored data, the scripts and the windows.
namespace misc {

// Base64 of the text's UTF-8 bytes, standard alphabet with "=" fill, a CR LF
// after every 76 characters (never after the last line).
QString encode(const QString& text);
// The bytes of a Base64 text; line breaks (CR, LF, CR LF) are skipped.
QByteArray decode(const QString& base64);
// The bytes taken as UTF-8 text.
QString defineUTF8(const QByteArray& bytes);

// Numbers for the user: masks "-0.00" and "-0.000" with the locale's decimal
// mark and no grouping.
QString format2(double value);
QString format3(double value);
// The same masks with a point whatever the locale: for the database, files and
// scripts.
QString format2Point(double value);
QString format3Point(double value);

// Whether the two texts are equal ignoring letter case.
bool sameText(QAnyStringView a, QAnyStringView b);

QString stringValue(int32_t value);
int32_t integerValue(bool value);

// The number at the start of a text (blanks before it skipped, anything after it
// ignored; no number gives 0). The locale reading takes the locale's decimal
// mark, the point reading only ".". A result that is not finite gives 0.
double readLocaleNumber(const QString& text);
double readPointNumber(const QString& text);
// A number the user typed into a field: a point is a decimal mark as well as the
// locale's own mark (no locale the program serves groups digits with a point),
// so that every field reads what it shows and what the user types alike.
double readTypedNumber(const QString& text);

// A double as a 32-bit integer: rounded to nearest, saturated at the limits,
// NaN gives 0.
int32_t toInt32(double value);

// The installed font families as the layout applications name them, collected
// once at start-up.
extern QStringList fonts;
void getFonts();
int32_t fontCount();
// The family names as the platform reports them, with the foundry that it adds
// in brackets ("Nimbus Sans [URW ]") removed, each family once, sorted ignoring
// letter case; fontconfig's generic aliases "Serif", "Sans Serif" and
// "Monospace" are left out.
QStringList fontFamilies(const QStringList& reported);

} // namespace misc
