#pragma once

// The texts of a set that become names and paths: the characters that the
// layout applications' scripts carry, the controls no name should hold, and
// the lengths a name may have, with the converter's ending in the
// transporter's names.
#include <QString>
#include <optional>

#include "generation/ad_set_check.h"

class zvAdObjectSet;

namespace adsetcheck {
namespace masks {
class Ads;
}

// The target folder and the template as paths, the masks, the set's name and
// the converter's ending as parts of the names the run makes.
std::optional<Fault> unfitTexts(const zvAdObjectSet& set, const QString& templatePath,
                                const masks::Ads& ads);

} // namespace adsetcheck
