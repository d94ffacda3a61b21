#pragma once

#include <QString>

#include "platform/plain_files.h"

// How the program tells an entry that is not the regular file it expects.
namespace filekinds {

// "en symbolisk länk", "en mapp", ...; empty for a regular file or nothing.
QString text(plainfiles::Kind kind);

// "<path> är <what it is>".
QString pathIs(const QString& path, plainfiles::Kind kind);

} // namespace filekinds
