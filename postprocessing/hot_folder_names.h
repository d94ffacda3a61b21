#pragma once

#include <QDateTime>
#include <QSet>
#include <QString>

#include "platform/plain_files.h"

// The names that the transporter and its take-up of the journal give files in
// the hot folders and beside the ads.
namespace hotfoldernames {

// The names of the files taken up from an earlier session, whose counter began
// at 1 as well: a new file never gets one, wherever its own files lie. Kept by
// the hash of their UTF-8 bytes: a name that only shares a hash with one of
// them is passed over as well, which costs nothing but a number.
inline QSet<size_t>& takenUp() {
    static QSet<size_t> hashes;
    return hashes;
}

inline size_t nameHash(QByteArrayView utf8) {
    return qHash(utf8);
}

inline bool takenUpName(const QString& name) {
    return !takenUp().isEmpty() && takenUp().contains(nameHash(name.toUtf8()));
}

inline bool pathTaken(const QString& path) {
    return plainfiles::exists(path);
}

inline QString inFolderOf(const QString& folder, const QString& name) {
    return folder + QLatin1Char('/') + name;
}

// The copy's name while it is written, without its folder; only the rename
// makes it the file. n > 0 numbers a name of its own where the first is taken.
inline QString partFileName(const QString& tempName, int n = 0) {
    return QLatin1Char('.') + tempName + (n > 0 ? QString::number(n) : QString()) +
           QStringLiteral(".part");
}

inline QString partName(const QString& folder, const QString& tempName) {
    return inFolderOf(folder, partFileName(tempName));
}

// The copy's name where partName is taken already.
inline QString freePartName(const QString& folder, const QString& tempName) {
    QString part = partName(folder, tempName);
    for (int n = 1; pathTaken(part); ++n)
        part = inFolderOf(folder, partFileName(tempName, n));
    return part;
}

// How much of the name's start is a temporary name's without its ending: "tmp-",
// an index, "-", MMddHHmm, "-" and at least five digits; -1 when it is not.
qsizetype temporaryStemLength(QByteArrayView name);

// True when the entry's name is of the form of the program's temporary names
// ("tmp-", an index, "-", MMddHHmm, "-", at least five digits, and an ending
// that is empty or begins with "."), or of a copy of one being written.
bool ofTemporaryForm(QByteArrayView entry);

// The temporary names an entry of that form may be of: itself, or for a copy
// being written the name it copies, with and without the number that sets a
// second copy apart. Answers the first of them that known holds.
bool accountedFor(QByteArrayView entry, const QSet<QByteArray>& known);

// When the file of the temporary name was named, to the minute, as its
// MMddHHmm tells in local time, in the last year that puts it no later than
// now; invalid when the name is not of that form.
QDateTime namedAt(QByteArrayView tempName, const QDateTime& now);

} // namespace hotfoldernames
