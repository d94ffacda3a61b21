// The typed values of a property-list node and its text lists. Every value is
// held as text; numbers are written and read with a point whatever the locale,
// since a property list is a file format.
#include <cmath>

#include "model/misc.h"
#include "platform/coop.h"
#include "plist/plist.h"
#include "plist/plist_dict.h"

namespace {
// The type names kept in the types map, beside each value's text.
const QString kString = QStringLiteral("string");
const QString kInteger = QStringLiteral("integer");
const QString kReal = QStringLiteral("real");
const QString kBoolean = QStringLiteral("boolean");
const QString kDate = QStringLiteral("date");
const QString kData = QStringLiteral("data");

// A non-finite value is written as "0". The value is rounded half away from zero, so 2.5 gives "3"
// and -2.5 gives "-3". The zero test keeps a value such as -0.4, which rounds to -0.0, from being
// written as "-0".
QString integerText(double value) {
    if (!std::isfinite(value)) return QStringLiteral("0");
    const double whole = std::round(value);
    return whole == 0 ? QStringLiteral("0") : QString::number(whole, 'f', 0);
}

QString realText(double value) {
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

QString booleanText(bool value) {
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// A QColor component lies in 0–255, so two digits always suffice: 10 gives "a", then "0a", then
// "0A".
QString twoHexDigits(int component) {
    return QString::number(component, 16).rightJustified(2, QLatin1Char('0')).toUpper();
}

// A colour is stored as six upper-case hex digits under the string type, for example QColor(255,
// 128, 0) as "FF8000"; GetColor therefore accepts only string keys.
QString colorText(const QColor& color) {
    return twoHexDigits(color.red()) + twoHexDigits(color.green()) + twoHexDigits(color.blue());
}

// A slice that is not a hexadecimal number reads as 0.
int hexComponent(const QString& text) {
    bool ok = false;
    const int value = text.toInt(&ok, 16);
    return ok ? qBound(0, value, 255) : 0;
}

// The blue pair is taken from the end of the text, so only a six-character text yields three
// separate pairs.
QColor colorFromText(const QString& text) {
    return QColor(hexComponent(text.left(2)), hexComponent(text.mid(2, 2)),
                  hexComponent(text.right(2)));
}

// A missing field reads as 0, so "12:30" gives 0 seconds.
int32_t wholeField(const QStringList& fields, int at) {
    return at < fields.size() ? misc::toInt32(misc::readPointNumber(fields.at(at))) : 0;
}
} // namespace

// CheckType answers 0 only when the key holds another type, so a setter never changes a key's
// type; SetString on an integer key is refused and reported. A new key joins the end of the key
// order, and every store clears its search mark.
bool plistDict::storeTyped(const QString& key, const QString& type, const QString& text) {
    if (CheckType(key, type) == 0) return false;
    values.set(key, text);
    types.set(key, type);
    searched.set(key, false);
    return true;
}

// Element keys stay "0" to "n-1" without gaps because the new key is always the current count: an
// array of three elements gets "3".
bool plistDict::appendTyped(const QString& type, const QString& text) {
    if (!CheckArray()) return false;
    indexOf = count();
    const QString key = QString::number(indexOf);
    // A key written into the array by a setter may hold the next number already.
    if (types.contains(key)) removeKey(key);
    types.set(key, type);
    values.set(key, text);
    return true;
}

// Dates are written and read in UTC, as the "Z" says, whatever the local zone:
// a local time may not exist (a daylight-saving gap) or be ambiguous.
QString plistDict::dateText(const QDateTime& date) {
    // The format is year-MM-DDThh:mm:ssZ; fractions of a second are dropped.
    const QDateTime utc = date.toUTC();
    const QDate day = utc.date();
    const QTime time = utc.time();
    return QString::number(day.year()) + QLatin1Char('-') + MakeTwo(day.month()) +
           QLatin1Char('-') + MakeTwo(day.day()) + QLatin1Char('T') + MakeTwo(time.hour()) +
           QLatin1Char(':') + MakeTwo(time.minute()) + QLatin1Char(':') + MakeTwo(time.second()) +
           QLatin1Char('Z');
}

// --- Setters

void plistDict::SetString(const QString& key, const QString& value) {
    storeTyped(key, kString, value);
}

// The parameter is a double, so a whole number outside the int32 range is still written in full.
void plistDict::SetInteger(const QString& key, double value) {
    storeTyped(key, kInteger, integerText(value));
}

void plistDict::SetDouble(const QString& key, double value) {
    storeTyped(key, kReal, realText(value));
}

// Same as SetDouble; both store the real type.
void plistDict::SetReal(const QString& key, double value) {
    storeTyped(key, kReal, realText(value));
}

void plistDict::SetBoolean(const QString& key, bool value) {
    storeTyped(key, kBoolean, booleanText(value));
}

void plistDict::SetColor(const QString& key, const QColor& value) {
    storeTyped(key, kString, colorText(value));
}

void plistDict::SetDate(const QString& key, const QDateTime& value) {
    storeTyped(key, kDate, dateText(value));
}

void plistDict::SetData(const QString& key, const QString& value) {
    // Any scalar becomes data; a container is refused, for its subtree would be lost.
    if (!TypeOK(key)) return;
    values.set(key, value);
    types.set(key, kData);
    searched.set(key, false);
}

// --- Getters

QString plistDict::GetString(const QString& key) {
    // GetString and GetData are plain aliases of GetValue and do not check the type, so they
    // answer the text of any scalar.
    return GetValue(key, QString());
}
QString plistDict::GetString(const QString& key, const QString& defaultValue) {
    return GetValue(key, defaultValue);
}
QString plistDict::GetData(const QString& key) {
    return GetValue(key, QString());
}
QString plistDict::GetData(const QString& key, const QString& defaultValue) {
    return GetValue(key, defaultValue);
}
QString plistDict::GetValue(const QString& key) {
    return GetValue(key, QString());
}

// Reading a missing key creates it as a string holding the default, so a read can add keys to the
// document. The error is cleared next, so a successful read leaves no earlier error behind.
QString plistDict::GetValue(const QString& key, const QString& defaultValue) {
    if (!Exists(key)) SetString(key, defaultValue);
    SetError(false, QString());
    // A container key has a type but no value, so asking for its text fails here with "does not
    // exist".
    if (!values.contains(key)) {
        SetError(true, QStringLiteral("Key ") + key + QStringLiteral(" does not exist"));
        return QString();
    }
    return values.value(key);
}

// The number a scalar holds; 0 for a container and -1 for a date, each reported.
double plistDict::readNumber(const QString& key) {
    // Any non-date scalar is read as a number, including an integer key read through GetDouble or
    // a real key read through GetInteger.
    if (!TypeOK(key)) return 0;
    if (misc::sameText(types.value(key), kDate)) {
        SetError(true, QStringLiteral("Type Mismatch: ") + key + QStringLiteral(" is a date"));
        return -1;
    }
    return misc::readPointNumber(GetValue(key));
}

int32_t plistDict::GetInteger(const QString& key) {
    return GetInteger(key, 0);
}

int32_t plistDict::GetInteger(const QString& key, int32_t defaultValue) {
    if (!Exists(key)) SetInteger(key, defaultValue);
    return misc::toInt32(readNumber(key));
}

double plistDict::GetDouble(const QString& key) {
    return GetDouble(key, 0);
}

double plistDict::GetDouble(const QString& key, double defaultValue) {
    if (!Exists(key)) SetDouble(key, defaultValue);
    return readNumber(key);
}

double plistDict::GetReal(const QString& key) {
    return GetDouble(key, 0);
}

double plistDict::GetReal(const QString& key, double defaultValue) {
    return GetDouble(key, defaultValue);
}

// Without a default, a missing key is created as true.
bool plistDict::GetBoolean(const QString& key) {
    return GetBoolean(key, true);
}

bool plistDict::GetBoolean(const QString& key, bool defaultValue) {
    if (!Exists(key)) SetBoolean(key, defaultValue);
    const QString type = types.value(key);
    // On a mismatch the answer is false, not the default.
    if (!misc::sameText(type, kBoolean)) {
        SetError(true, QStringLiteral("Type Mismatch: ") + key + QStringLiteral(" is a ") + type);
        return false;
    }
    return misc::sameText(values.value(key), QStringLiteral("true"));
}

QColor plistDict::GetColor(const QString& key) {
    return GetColor(key, QColor(0, 0, 0));
}

QColor plistDict::GetColor(const QString& key, const QColor& defaultValue) {
    if (!Exists(key)) SetColor(key, defaultValue);
    const QString type = types.value(key);
    if (!misc::sameText(type, kString)) {
        SetError(true, QStringLiteral("Type Mismatch: ") + key + QStringLiteral(" is a ") + type);
        return QColor(0, 0, 0);
    }
    return colorFromText(GetValue(key));
}

QDateTime plistDict::GetDate(const QString& key) {
    // The default is the current local time, which SetDate stores converted to UTC.
    return GetDate(key, QDateTime::currentDateTime());
}

QDateTime plistDict::GetDate(const QString& key, const QDateTime& defaultValue) {
    if (!Exists(key)) SetDate(key, defaultValue);
    if (!TypeOK(key)) return QDateTime();
    // The current UTC time is what an unreadable text answers, together with the error.
    QDateTime working = QDateTime::currentDateTimeUtc();
    const QString text = GetValue(key);
    QString datePart = text;
    QString timePart;
    // The text is split at the first "T", and a trailing "Z" is dropped from the time part.
    const qsizetype t = text.indexOf(QLatin1Char('T'));
    if (t >= 0) {
        datePart = text.left(t);
        timePart = text.mid(t + 1);
        if (timePart.endsWith(QLatin1Char('Z'), Qt::CaseInsensitive)) timePart.chop(1);
    }
    const QStringList fields = datePart.split(QLatin1Char('-'));
    bool yearOk = false, monthOk = false, dayOk = false;
    const int year = fields.value(0).trimmed().toInt(&yearOk);
    const int month = fields.value(1).trimmed().toInt(&monthOk);
    const int day = fields.value(2).trimmed().toInt(&dayOk);
    const QDate date(year, month, day);
    // All three fields must be integers that name a real day, so month 13, or day 31 in a
    // thirty-day month, fails.
    if (!yearOk || !monthOk || !dayOk || !date.isValid()) {
        SetError(true, QStringLiteral("Could not create date object from ") + key +
                           QLatin1Char('(') + text + QLatin1Char(')'));
        return working;
    }
    // A date without a time part reads as the start of that day.
    QTime time(0, 0, 0);
    if (!timePart.isEmpty()) {
        const QStringList clock = timePart.split(QLatin1Char(':'));
        time = QTime(wholeField(clock, 0), wholeField(clock, 1), wholeField(clock, 2));
        // A clock outside range, such as "24:00" or "12:60", falls back to midnight rather than
        // failing.
        if (!time.isValid()) time = QTime(0, 0, 0);
    }
    working = QDateTime(date, time, Qt::UTC);
    return working;
}

// --- Appenders

void plistDict::AppendString(const QString& value) {
    appendTyped(kString, value);
}
// Takes an int32, so unlike SetInteger nothing is rounded.
void plistDict::AppendInteger(int32_t value) {
    appendTyped(kInteger, QString::number(value));
}
void plistDict::AppendDouble(double value) {
    appendTyped(kReal, realText(value));
}
void plistDict::AppendBoolean(bool value) {
    appendTyped(kBoolean, booleanText(value));
}
void plistDict::AppendColor(const QColor& value) {
    appendTyped(kString, colorText(value));
}
void plistDict::AppendDate(const QDateTime& value) {
    appendTyped(kDate, dateText(value));
}
void plistDict::AppendData(const QString& value) {
    appendTyped(kData, value);
}

// --- Text lists

namespace {
// The part of the list from first to last, clamped to the list.
std::pair<int32_t, int32_t> listRange(const QStringList& list, int32_t first, int32_t last) {
    // For a list of five, first -1 and last 10 give 0 to 4. A first past the end also restarts at
    // 0 rather than giving an empty range. A last below start, or an empty list (lastIndex -1),
    // copies nothing.
    const int32_t lastIndex = static_cast<int32_t>(list.size()) - 1;
    const int32_t start = (first > lastIndex || first < 0) ? 0 : first;
    const int32_t end = last > lastIndex ? lastIndex : last;
    return {start, end};
}
} // namespace

void plistDict::SetList(const QString& key, const QStringList& list, int32_t first, int32_t last) {
    // Any earlier entry under the key is removed, whatever its type, so a scalar or a dict becomes
    // the new array.
    if (Exists(key)) Remove(key);
    const auto [start, end] = listRange(list, first, last);
    if (!AddArray(key)) return;
    searched.set(key, false);
    const std::shared_ptr<plistDict> array = child(key);
    for (int32_t i = start; i <= end; ++i) {
        array->AppendString(list.at(i));
        // Lets other work run while a long list is copied.
        coopYield();
    }
}

void plistDict::AppendList(const QStringList& list, int32_t first, int32_t last) {
    if (!CheckArray()) return;
    const auto [start, end] = listRange(list, first, last);
    if (!appendContainer(true)) return;
    // The new array is looked up under the element number that indexOf holds after
    // appendContainer.
    const std::shared_ptr<plistDict> array = children.value(QString::number(indexOf));
    for (int32_t i = start; i <= end; ++i) {
        array->AppendString(list.at(i));
        coopYield();
    }
}

void plistDict::GetList(const QString& key, QStringList& list, int32_t flag) {
    // The caller's list is replaced, not added to. With flag 1 and the elements "a" and "b", it
    // becomes "", "a", "b", so the elements start at position 1.
    QStringList result;
    if (flag != 0) result.append(QString());
    // child creates an empty dict for a missing key. Its count is 0, so the loop below does not
    // run, the list comes back empty (or holding only the leading empty text), and the key now
    // exists as a dict.
    const std::shared_ptr<plistDict> array = child(key);
    if (!array) {
        SetError(true, key + QStringLiteral(" is not an array"));
    } else if (!array->isArray && array->count() > 0) {
        // The elements of a dict are not numbered: reading them by number
        // would only add keys.
        array->CheckArray();
    } else {
        // Reads the elements by number from "0" to count-1.
        for (int32_t i = 0; i <= array->count() - 1; ++i) {
            const QString element = QString::number(i);
            // Reading a number the array does not hold would add it, and the
            // count would grow with every pass.
            if (!array->Exists(element)) {
                array->SetError(true, QStringLiteral("Key ") + element +
                                          QStringLiteral(" does not exist"));
                break;
            }
            result.append(array->GetString(element));
            coopYield();
        }
    }
    // Also assigned after an error, so the caller gets the elements read before the failure.
    list = result;
}
