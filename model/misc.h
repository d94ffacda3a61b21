#pragma once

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

QString stringValue(int32_t value);
int32_t integerValue(bool value);

// The number at the start of a text (blanks before it skipped, anything after it
// ignored; no number gives 0). The locale reading takes the locale's decimal
// mark, the point reading only ".". A result that is not finite gives 0.
double readLocaleNumber(const QString& text);
double readPointNumber(const QString& text);

// A double as a 32-bit integer: rounded to nearest, saturated at the limits,
// NaN gives 0.
int32_t toInt32(double value);

// The installed fonts, in the platform's order, collected once at start-up.
extern QStringList fonts;
void getFonts();
int32_t fontCount();

} // namespace misc
