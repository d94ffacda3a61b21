/*
 * Converts between POSIX paths and colon paths, which name the volume first. colonPath splits the
 * text after its leading slash and takes the volume from "/Volumes/<name>" or else the start-up
 * volume. It swaps "/" and ":" inside each name. posixPath reverses this and maps the start-up
 * volume back to "/". On other platforms, toScriptPath and fromScriptPath return the text
 * unchanged.
 */
#include "platform/script_path.h"

#include <QStorageInfo>
#include <QStringList>

namespace scriptpath {
namespace {

// Swaps "/" and ":" inside one name, for a name's slash is a colon on the
// other side.
QString swapSeparators(QString name) {
    for (QChar& c : name) {
        if (c == QLatin1Char('/'))
            c = QLatin1Char(':');
        else if (c == QLatin1Char(':'))
            c = QLatin1Char('/');
    }
    return name;
}

#ifdef Q_OS_MACOS
QString startupVolumeName() {
    const QString name = QStorageInfo::root().name();
    // A root without a name falls back to "Macintosh HD".
    return name.isEmpty() ? QStringLiteral("Macintosh HD") : name;
}
#endif

} // namespace

QString colonPath(const QString& posix, const QString& startupVolume) {
    // A relative path, or one already in colon form, comes back unchanged.
    if (!posix.startsWith(QLatin1Char('/'))) return posix;
    QStringList names = posix.mid(1).split(QLatin1Char('/'));
    QString volume = startupVolume;
    // With start-up volume "HD": "/Users/x" gives "HD:Users:x" and "/Volumes/Backup/a" gives
    // "Backup:a". "/Volumes/" with an empty name stays on the start-up volume as "HD:Volumes:".
    if (names.size() >= 2 && names.first() == QLatin1String("Volumes") && !names.at(1).isEmpty()) {
        volume = names.at(1);
        names = names.mid(2);
        // "/Volumes/Name" names the volume itself, whose colon path ends with ":".
        if (names.isEmpty()) names << QString();
    }
    QStringList parts{swapSeparators(volume)};
    for (const QString& name : names)
        parts << swapSeparators(name);
    // "/" alone splits to one empty name, giving "HD:". A trailing slash likewise leaves a
    // trailing colon: "/a/" gives "HD:a:".
    return parts.join(QLatin1Char(':'));
}

QString posixPath(const QString& colon, const QString& startupVolume) {
    // Empty, slash-first or colon-free text passes unchanged, so a path converted twice is left
    // alone.
    if (colon.isEmpty() || colon.startsWith(QLatin1Char('/')) || !colon.contains(QLatin1Char(':')))
        return colon;
    QStringList names = colon.split(QLatin1Char(':'));
    const QString volume = swapSeparators(names.takeFirst());
    for (QString& name : names)
        name = swapSeparators(name);
    const QString rest = names.join(QLatin1Char('/'));
    // With start-up volume "HD": "HD:a:b" gives "/a/b" and "HD:" gives "/". "Backup:" leaves rest
    // empty, giving "/Volumes/Backup" with no trailing slash.
    if (volume == startupVolume) return QLatin1Char('/') + rest;
    return QStringLiteral("/Volumes/") + volume +
           (rest.isEmpty() ? QString() : QLatin1Char('/') + rest);
}

QString toScriptPath(const QString& path) {
#ifdef Q_OS_MACOS
    return colonPath(path, startupVolumeName());
#else
    return path;
#endif
}

QString fromScriptPath(const QString& scriptPath) {
#ifdef Q_OS_MACOS
    return posixPath(scriptPath, startupVolumeName());
#else
    return scriptPath;
#endif
}

} // namespace scriptpath
