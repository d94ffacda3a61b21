#pragma once

#include <QSet>
#include <QString>

#include "platform/plain_files.h"

// The names that the transporter and its take-up of the journal give files in
// the hot folders and beside the ads.
namespace hotfoldernames {

// The names of the files taken up from an earlier session, whose counter began
// at 1 as well: a new file never gets one, wherever its own files lie.
inline QSet<QString>& takenUp() {
    static QSet<QString> names;
    return names;
}

inline bool pathTaken(const QString& path) {
    return plainfiles::exists(path);
}

inline QString inFolderOf(const QString& folder, const QString& name) {
    return folder + QLatin1Char('/') + name;
}

// The copy's name while it is written; only the rename makes it the file.
inline QString partName(const QString& folder, const QString& tempName) {
    return inFolderOf(folder, QLatin1Char('.') + tempName + QStringLiteral(".part"));
}

} // namespace hotfoldernames
