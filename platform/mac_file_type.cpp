/*
 * Writes four-character type and creator codes into a file's Finder information attribute on
 * macOS. finderInfoWith builds the 32 bytes, and setTypeAndCreator reads the current ones, patches
 * bytes 0 to 7 and writes them back, so the other Finder bytes stay. Elsewhere the setter does
 * nothing.
 */
#include "platform/mac_file_type.h"

#include "platform/mac_roman.h"

#ifdef Q_OS_MACOS
#include <QFile>
#include <sys/xattr.h>
#endif

namespace macfiletype {
namespace {

constexpr int kFinderInfoSize = 32;

QByteArray fourCharacterCode(const QString& code) {
    // "TEXT" stays as it is, "PS" becomes "PS" followed by two blanks, and "XPRESS" becomes
    // "XPRE".
    return macroman::fromUnicode(code).left(4).leftJustified(4, ' ');
}

} // namespace

QByteArray finderInfoWith(const QByteArray& current, const QString& type, const QString& creator) {
    // Longer input is cut to 32 bytes, shorter input is padded with zeros.
    QByteArray info = current.left(kFinderInfoSize).leftJustified(kFinderInfoSize, '\0');
    info.replace(0, 4, fourCharacterCode(type));
    info.replace(4, 4, fourCharacterCode(creator));
    return info;
}

void setTypeAndCreator(const QString& path, const QString& type, const QString& creator) {
#ifdef Q_OS_MACOS
    static const char* const kAttribute = "com.apple.FinderInfo";
    const QByteArray file = QFile::encodeName(path);
    QByteArray current(kFinderInfoSize, '\0');
    // XATTR_NOFOLLOW makes a link's own attribute the one read and written, not its target's.
    const ssize_t read =
        getxattr(file.constData(), kAttribute, current.data(), current.size(), 0, XATTR_NOFOLLOW);
    // A file without the attribute yet (getxattr fails) starts from all zeros.
    if (read < 0) current.fill('\0');
    const QByteArray info = finderInfoWith(current, type, creator);
    // A file system without Finder information keeps the file as it is.
    setxattr(file.constData(), kAttribute, info.constData(), info.size(), 0, XATTR_NOFOLLOW);
#else
    Q_UNUSED(path);
    Q_UNUSED(type);
    Q_UNUSED(creator);
#endif
}

} // namespace macfiletype
