/*
 * Recognizes the program's temporary file names and the copies of them being written, matches an
 * entry to known names, and reads back when a name was given. temporaryStemLength does the parsing
 * that the rest builds on: temporaryName adds the check on the ending, copied strips a copy's "."
 * and ".part", and namedAt reads the MMddHHmm that the stem holds.
 */
#include "postprocessing/hot_folder_names.h"

#include <QDate>
#include <QTime>

namespace hotfoldernames {
namespace {
// Counts the digits from at on; 0 when at is at or past the end.
qsizetype digitsFrom(QByteArrayView text, qsizetype at) {
    qsizetype end = at;
    while (end < text.size() && text[end] >= '0' && text[end] <= '9')
        ++end;
    return end - at;
}

bool temporaryName(QByteArrayView name) {
    const qsizetype stem = temporaryStemLength(name);
    return stem > 0 && (stem == name.size() || name[stem] == '.');
}

// A copy being written: "." before the name, ".part" after it.
QByteArrayView copied(QByteArrayView entry) {
    // "." and ".part" are six bytes, so a copy needs a name of at least one byte: ".x.part" gives
    // "x".
    if (!entry.startsWith('.') || !entry.endsWith(".part") || entry.size() <= 6) return {};
    return entry.sliced(1, entry.size() - 6);
}
} // namespace

qsizetype temporaryStemLength(QByteArrayView name) {
    if (!name.startsWith("tmp-")) return -1;
    qsizetype at = 4;
    if (at < name.size() && name[at] == '-') ++at;
    const qsizetype index = digitsFrom(name, at);
    if (index < 1 || index > 10) return -1;
    at += index;
    if (at >= name.size() || name[at] != '-' || digitsFrom(name, at + 1) < 8) return -1;
    // Skips the "-" and exactly eight digits, so a ninth digit fails the next check.
    at += 9;
    if (at >= name.size() || name[at] != '-') return -1;
    const qsizetype counter = digitsFrom(name, at + 1);
    // For "tmp-3-01021530-00001" the date starts at 6 and its "-" lies at 14, so five counter
    // digits give 20, the whole name.
    return counter < 5 ? -1 : at + 1 + counter;
}

bool ofTemporaryForm(QByteArrayView entry) {
    const QByteArrayView name = copied(entry);
    return temporaryName(name.isEmpty() ? entry : name);
}

bool accountedFor(QByteArrayView entry, const QSet<QByteArray>& known) {
    QByteArrayView name = copied(entry);
    if (name.isEmpty()) return known.contains(entry.toByteArray());
    // A second copy has a number after the name, which may itself end in digits.
    while (!name.isEmpty()) {
        if (known.contains(name.toByteArray())) return true;
        // Only a trailing digit is chopped, one at a time, until a known name or a non-digit is
        // reached.
        if (name.back() < '0' || name.back() > '9') return false;
        name.chop(1);
    }
    return false;
}

QDateTime namedAt(QByteArrayView tempName, const QDateTime& now) {
    if (temporaryStemLength(tempName) < 0) return {};
    qsizetype at = 4;
    if (tempName[at] == '-') ++at;
    at += digitsFrom(tempName, at) + 1;
    const auto two = [&](int from) {
        return (tempName[at + from] - '0') * 10 + (tempName[at + from + 1] - '0');
    };
    const QTime time(two(4), two(6));
    // The last year that puts it no later than now; a 29 February goes back to
    // a leap year.
    for (int year = now.toLocalTime().date().year(), tries = 0; tries < 9; --year, ++tries) {
        const QDateTime named(QDate(year, two(0), two(2)), time, Qt::LocalTime);
        if (named.isValid() && named <= now) return named;
    }
    return {};
}

} // namespace hotfoldernames
