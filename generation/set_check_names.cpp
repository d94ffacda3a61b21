#include "generation/set_check_names.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <algorithm>

#include "generation/set_check_ads.h"
#include "model/control_character_text.h"
#include "model/lang.h"
#include "platform/mac_roman.h"
#include "postprocessing/file_transporter.h"

namespace adsetcheck {
using namespace masks;

namespace {

// A path that the scripts carry: every character in Mac Roman, and no name in
// it longer than a name may be.
std::optional<Fault> unfitPath(Field field, const QString& path) {
    if (const QString message = unsupportedCharacter(path); !message.isEmpty())
        return fault(field, message);
    for (const QString& name : path.split(QLatin1Char('/'), Qt::SkipEmptyParts))
        if (diskBytes(name) > kMostBytes)
            return fault(field, lang::kDIALOG_NAME_TOO_LONG().arg(name));
    return std::nullopt;
}

// A character of a made name that Mac Roman cannot hold; the set's name is at
// fault where the mask puts it in and the character is its own.
std::optional<Fault> unrepresentable(const zvAdObjectSet& set, const QString& mask, Field maskField,
                                     const QString& name) {
    const QString character = macroman::firstUnrepresentable(name);
    if (character.isEmpty()) return std::nullopt;
    const bool fromName = mask.contains(kNameCode) && composed(set.name).contains(character);
    return fault(fromName ? Field::Name : maskField,
                 lang::kDIALOG_CHARACTER_NOT_SUPPORTED().arg(character, name));
}

// A made name too long: the set's name is at fault where the mask puts it in
// and it takes more than half of the name's bytes, else the mask.
std::optional<Fault> tooLong(const zvAdObjectSet& set, const QString& mask, Field maskField,
                             const QString& name) {
    const qsizetype bytes = diskBytes(name);
    if (bytes <= kMostBytes) return std::nullopt;
    const bool fromName = 2 * mask.count(kNameCode) * diskBytes(set.name) > bytes;
    return fault(fromName ? Field::Name : maskField, lang::kDIALOG_NAME_TOO_LONG().arg(name));
}

// The names that become files and folders: their characters and lengths.
std::optional<Fault> unfitNames(const zvAdObjectSet& set, const Ads& ads) {
    // The longest names: the most digits for the width position and the height.
    const auto widthPosition = static_cast<int32_t>(std::max<qsizetype>(set.adWidths.size(), 1));
    const int32_t height =
        decimalLength(set.minHeight) > decimalLength(set.maxHeight) ? set.minHeight : set.maxHeight;
    const QString name = ads.fileName(widthPosition, height);
    if (auto found = unrepresentable(set, set.nameMask, Field::NameMask, name)) return found;
    const bool outputs = set.createAd && set.converter > 0;
    QStringList files;
    if (set.createAd) files << name + kEpsEnding;
    if (ads.documentEnding()) files << ads.documentName(widthPosition, height);
    if (outputs) files << outputName(set, name + kEpsEnding);
    for (const QString& file : std::as_const(files))
        if (auto found = tooLong(set, set.nameMask, Field::NameMask, file)) return found;
    // An output whose ending is removed across its numbers is longest where
    // the least is removed: every ad's output is looked at.
    if (outputs && !ads.outputsByPattern())
        if (const QString& output = ads.madeOutputs().tooLong; !output.isEmpty())
            return tooLong(set, set.nameMask, Field::NameMask, output);
    if (set.usefolders) {
        const QString folder = ads.folderName(widthPosition, height);
        if (auto found = unrepresentable(set, set.folderMask, Field::FolderMask, folder))
            return found;
        if (auto found = tooLong(set, set.folderMask, Field::FolderMask, folder)) return found;
    }
    return std::nullopt;
}

// The caption of a field's label, as the message names the field.
QString fieldName(const QString& label) {
    QString name = label.trimmed();
    if (name.endsWith(QLatin1Char(':'))) name.chop(1);
    return name;
}

// A character below U+0020, or U+007F: no name should hold one, and a NUL ends
// a path where the layout application's file calls read it.
std::optional<Fault> controlCharacter(Field field, const QString& label, const QString& text) {
    for (const QChar c : text) {
        if (c.unicode() >= 0x20 && c.unicode() != 0x7f) continue;
        return fault(
            field, lang::kDIALOG_CONTROL_CHARACTER().arg(fieldName(label), controlchars::text(c)));
    }
    return std::nullopt;
}

// The texts that go into the names the run makes: the set's name where a mask
// puts it in, the masks, and the converter's ending where EPS files are
// converted.
std::optional<Fault> controlCharacters(const zvAdObjectSet& set) {
    const bool folders = set.usefolders;
    if (set.nameMask.contains(kNameCode) || (folders && set.folderMask.contains(kNameCode)))
        if (auto found = controlCharacter(Field::Name, lang::kCAP_NAME_AD_SET(), set.name))
            return found;
    if (auto found = controlCharacter(Field::NameMask, lang::kCAP_NAMEMASK_FILES(), set.nameMask))
        return found;
    if (folders)
        if (auto found =
                controlCharacter(Field::FolderMask, lang::kCAP_NAMEMASK_FOLDERS(), set.folderMask))
            return found;
    if (set.converter > 0 && set.createAd)
        if (auto found = controlCharacter(Field::FileEnding, lang::kCAP_FILENAME_EXTENSION(),
                                          set.converterFileEnding))
            return found;
    return std::nullopt;
}

// The bytes that the transporter's longest name holds besides the converter's
// ending: the copy written beside an ad or into the in-folder, "." + the
// temporary name + a number where that name is taken + ".part", the temporary
// name being "tmp-" + the set's row + "-" + MMddHHmm + "-" + the counter + the
// ending. The row, the counter (counted through the whole session, at least
// five digits) and the number are 32-bit integers above 0: ten digits each at
// most.
constexpr qsizetype kTransporterNameBytes = 1 + 4 + 10 + 1 + 8 + 1 + 10 + 10 + 5;

// The ending is one part of names in folders: no separator, and room in every
// name the transporter makes of it.
std::optional<Fault> unfitEnding(const zvAdObjectSet& set) {
    if (set.converter <= 0 || !set.createAd) return std::nullopt;
    const QString& ending = set.converterFileEnding;
    if (ending.contains(QLatin1Char('/')) || ending.contains(QLatin1Char(':')))
        return fault(Field::FileEnding, lang::kDIALOG_ENDING_SEPARATOR());
    const QString dotted = zvFileTransporter::dottedEnding(ending);
    if (std::max(utf8Bytes(dotted), diskBytes(dotted)) + kTransporterNameBytes <= kMostBytes)
        return std::nullopt;
    const qsizetype most = kMostBytes - kTransporterNameBytes - (dotted.size() - ending.size());
    return fault(Field::FileEnding, lang::kDIALOG_ENDING_TOO_LONG().arg(most));
}

} // namespace

QString unsupportedCharacter(const QString& text) {
    const QString character = macroman::firstUnrepresentable(text);
    return character.isEmpty() ? QString()
                               : lang::kDIALOG_CHARACTER_NOT_SUPPORTED().arg(character, text);
}

QString asSingleName(QString name) {
    name = withoutSeparators(name);
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        name.replace(QLatin1Char('.'), QLatin1Char('-'));
    return name;
}

QString madeName(const QString& masked) {
    return composed(asSingleName(masked));
}

std::optional<Fault> unfitTexts(const zvAdObjectSet& set, const QString& templatePath,
                                const Ads& ads) {
    if (QDir::isRelativePath(set.path) || !QFileInfo(set.path).isDir())
        return fault(Field::TargetPath, lang::kDIALOG_TARGET_NOT_FOLDER());
    if (auto found = unfitPath(Field::TargetPath, set.path)) return found;
    if (!templatePath.isEmpty()) {
        if (auto found = unfitPath(Field::TemplatePath, templatePath)) return found;
        if (const QFileInfo item(templatePath); !item.isAbsolute() || !item.isFile())
            return fault(Field::TemplatePath, lang::kDIALOG_TEMPLATE_NOT_FILE().arg(templatePath));
    }
    if (set.usefolders && set.folderMask.isEmpty())
        return fault(Field::FolderMask, lang::kDIALOG_NO_FOLDERMASK());
    if (auto found = controlCharacters(set)) return found;
    if (auto found = unfitEnding(set)) return found;
    return unfitNames(set, ads);
}

} // namespace adsetcheck
