#pragma once

// The ads of a set as its run makes them, with the paths of their files, and
// where two of those files would meet: what the set checks reason about
// without making every name.
#include <QDir>
#include <QString>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "generation/ad_set_check.h"
#include "generation/mask_pattern.h"
#include "model/ad_object_set.h"

namespace adsetcheck {

inline Fault fault(Field field, const QString& message) {
    return {field, message};
}

namespace masks {

// The converter's output of an EPS file, named as the transporter names it.
QString outputName(const zvAdObjectSet& set, const QString& epsName);

// The ads of a set as its run makes them: their folder, file names and paths.
class Ads {
public:
    explicit Ads(const zvAdObjectSet& set);

    const zvAdObjectSet& set() const { return m_set; }
    bool any() const { return m_widths > 0 && m_heights > 0; }
    int64_t widths() const { return m_widths; }
    // Whether a number goes into every file name.
    bool fileHasNumbers() const { return m_file.hasSlots(); }
    const Pattern& folder() const { return m_folder; }
    const std::optional<QString>& documentEnding() const { return m_documentEnding; }

    QString fileName(int32_t widthPosition, int32_t height) const {
        return m_file.build(widthPosition, height);
    }
    QString folderName(int32_t widthPosition, int32_t height) const {
        return m_folder.build(widthPosition, height);
    }
    QString documentName(int32_t widthPosition, int32_t height) const {
        return fileName(widthPosition, height) + m_documentEnding.value_or(QString());
    }
    // The EPS file's path below the target folder.
    QString epsPlace(int32_t widthPosition, int32_t height) const {
        return m_prefix.build(widthPosition, height) + m_epsName.build(widthPosition, height);
    }
    QString fullPath(const QString& place) const { return QDir(m_set.path).filePath(place); }

    // An ad whose file or folder name comes out empty is given up: it takes no
    // place. Either name is the same for every ad when its mask has no code.
    bool madeAtAll() const {
        if (!m_file.hasSlots() && fileName(1, m_set.minHeight).isEmpty()) return false;
        if (m_set.usefolders && !m_folder.hasSlots() && folderName(1, m_set.minHeight).isEmpty())
            return false;
        return true;
    }

    // Whether the transporter's naming of outputs acts on each text of an EPS
    // file's name alone.
    bool outputsByPattern() const;

    // The files of one kind of every ad: the ad's place (its folder and file
    // name) with an ending, or the converter's outputs.
    Family files(Kind kind) const;
    // The ads' places, with no ending: where they collide, so do all their files.
    Family places() const { return {Kind::Eps, m_place, m_place.withTexts(caseFolded)}; }

    // The name of an ad's output; empty when the transporter gives it none.
    QString outputFile(int32_t widthPosition, int32_t height) const {
        return outputName(m_set, m_epsName.build(widthPosition, height));
    }
    QString outputFile(const QString& widthPosition, const QString& height) const {
        return outputName(m_set, m_epsName.build(widthPosition, height));
    }
    QString shownPath(const Family& family, int32_t widthPosition, int32_t height) const {
        if (family.shown) return family.shown->build(widthPosition, height);
        return m_prefix.build(widthPosition, height) + outputFile(widthPosition, height);
    }
    QString comparedPath(const Family& family, int32_t widthPosition, int32_t height) const {
        if (family.compared) return family.compared->build(widthPosition, height);
        return shownPath(family, widthPosition, height).toCaseFolded();
    }
    // The outputs made ad by ad, once: the first name too long, the first ad
    // whose output would have no file's name, and the hash of every output's
    // compared path (kNoOutput where the transporter gives it no name), by ad,
    // heights outside and widths inside.
    static constexpr quint64 kNoOutput = ~quint64(0);
    struct MadeOutputs {
        QString tooLong;
        std::optional<std::pair<int32_t, int32_t>> unnamed; // width position, height
        std::vector<quint64> hashes;
    };
    const MadeOutputs& madeOutputs() const;

    // The place of an ad that another ad of the set takes too.
    std::optional<QString> collision() const;

private:
    const zvAdObjectSet& m_set;
    Pattern m_file;    // the file name without ending, as single names
    Pattern m_folder;  // the sub-folder's name, as single names
    Pattern m_prefix;  // the sub-folder and a separator; empty without sub-folders
    Pattern m_place;   // the sub-folder, separator and file name
    Pattern m_epsName; // the file name with ".eps"
    std::optional<QString> m_documentEnding;
    int64_t m_widths;
    int64_t m_heights;
    mutable std::optional<MadeOutputs> m_outputs;
};

} // namespace masks

// An output whose name would be no file's: none at all, or that of its own
// folder or the folder above.
std::optional<Fault> unnamedOutput(const zvAdObjectSet& set, const masks::Ads& ads);

// The converter's outputs against each other and against every ad's EPS file
// and document. The ads' own places are apart (checked before).
std::optional<Fault> outputMeets(const zvAdObjectSet& set, const masks::Ads& ads);

} // namespace adsetcheck
