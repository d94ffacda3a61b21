#pragma once

#include <QString>

// The text form of a file's path inside a script. On macOS the applications
// take the colon-separated form ("Macintosh HD:Users:anna:ad.eps", a folder's
// path ends with ":"); elsewhere the layout-application stand-in takes the
// ordinary absolute path.
namespace scriptpath {

// An absolute path of this platform in a script's form. A text that is not an
// absolute path of this platform (already in the colon form, say) passes
// unchanged, so converting twice does no harm.
QString toScriptPath(const QString& path);
// The other way: a script's path as an absolute path of this platform.
QString fromScriptPath(const QString& scriptPath);

// The macOS conversions themselves, with the name of the start-up volume given,
// so that they can be checked everywhere. A path below "/Volumes/<name>" lies
// on the volume of that name; every other path on the start-up volume. A ":"
// in a file name is a "/" in the colon form, and the other way round.
QString colonPath(const QString& posixPath, const QString& startupVolume);
QString posixPath(const QString& colonPath, const QString& startupVolume);

} // namespace scriptpath
