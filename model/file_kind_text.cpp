/*
 * Gives the localized words for an entry that is not a regular file, and the sentence that names a
 * path as such an entry.
 */
#include "model/file_kind_text.h"

#include "model/lang.h"

namespace filekinds {

QString text(plainfiles::Kind kind) {
    switch (kind) {
    // Missing and regular both fall through to the empty text.
    case plainfiles::Kind::missing:
    case plainfiles::Kind::regular:
        break;
    case plainfiles::Kind::link:
        return lang::kFILE_KIND_LINK();
    case plainfiles::Kind::folder:
        return lang::kFILE_KIND_FOLDER();
    case plainfiles::Kind::pipe:
        return lang::kFILE_KIND_PIPE();
    case plainfiles::Kind::other:
        return lang::kFILE_KIND_OTHER();
    }
    return QString();
}

QString pathIs(const QString& path, plainfiles::Kind kind) {
    return lang::kDIALOG_FILE_IS().arg(path, text(kind));
}

} // namespace filekinds
