#include "generation/ad_set_check.h"

#include <QDir>
#include <QFileInfo>
#include <QList>
#include <QLocale>
#include <algorithm>
#include <map>
#include <optional>
#include <vector>

#include "generation/mask_pattern.h"
#include "generation/page_editor.h"
#include "generation/page_editor_factory.h"
#include "model/ad_object_set.h"
#include "model/dialogs.h"
#include "model/lang.h"
#include "model/misc.h"
#include "platform/mac_roman.h"
#include "postprocessing/file_transporter.h"

namespace adsetcheck {
namespace {
using namespace masks;

// The converter's output of an EPS file, named as the transporter names it.
QString outputName(const zvAdObjectSet& set, const QString& epsName) {
    return zvFileTransporter::finalName(epsName, set.converterFileEnding, set.removeFileEnding);
}

// The ending that the set's page editor gives an ad's document; none where the
// set makes no documents.
std::optional<QString> documentEndingOf(const zvAdObjectSet& set) {
    if (!set.createDocument) return std::nullopt;
    const auto editor = makeOwnPageEditor(set.editorType);
    if (!editor) return std::nullopt;
    const QString ad = QStringLiteral("ad");
    const QString document = editor->documentPath(ad);
    if (!document.startsWith(ad)) return std::nullopt;
    return document.mid(ad.size());
}

// The ads of a set as its run makes them: their folder, file names and paths.
class Ads {
public:
    explicit Ads(const zvAdObjectSet& set)
        : m_set(set), m_file(madeNames(Pattern(set.nameMask, set.name))),
          m_folder(set.usefolders ? madeNames(Pattern(set.folderMask, set.name)) : Pattern()),
          m_documentEnding(documentEndingOf(set)), m_widths(set.adWidths.size()),
          m_heights(set.maxHeight >= set.minHeight
                        ? int64_t(set.maxHeight) - int64_t(set.minHeight) + 1
                        : 0) {
        if (set.usefolders) {
            m_prefix = m_folder;
            m_prefix.appendText(QStringLiteral("/"));
        }
        m_place = m_prefix;
        m_place.append(m_file);
        m_epsName = m_file;
        m_epsName.appendText(kEpsEnding);
    }

    const zvAdObjectSet& set() const { return m_set; }
    bool any() const { return m_widths > 0 && m_heights > 0; }
    int64_t widths() const { return m_widths; }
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
    // file's name alone. Its ".eps" holds no number's character; the ending it
    // removes (which begins with a point) can reach into a number only where
    // it holds a digit or a minus sign and the end of a text before a number
    // begins it.
    bool outputsByPattern() const {
        const QString ending = zvFileTransporter::dottedEnding(m_set.converterFileEnding);
        if (!m_set.removeFileEnding ||
            std::none_of(ending.begin(), ending.end(), isNumberCharacter))
            return true;
        const QList<Pattern::Segment>& segments = m_file.segments;
        for (qsizetype i = 0; i + 1 < segments.size(); ++i) {
            if (segments.at(i).kind != Pattern::Segment::Text) continue;
            const QString text = QString(segments.at(i).text).replace(kEpsEnding, ending);
            for (qsizetype length = 1; length < ending.size() && length <= text.size(); ++length)
                if (ending.startsWith(QStringView(text).right(length))) return false;
        }
        return true;
    }

    // The files of one kind of every ad: the ad's place (its folder and file
    // name) with an ending, or the converter's outputs.
    Family files(Kind kind) const {
        Pattern shown = m_place;
        if (kind == Kind::Eps) shown.appendText(kEpsEnding);
        if (kind == Kind::Document) shown.appendText(m_documentEnding.value_or(QString()));
        if (kind == Kind::Output) {
            if (!outputsByPattern()) return {kind, std::nullopt, std::nullopt};
            shown = m_prefix;
            shown.append(m_epsName.withTexts(
                [this](const QString& text) { return outputName(m_set, text); }));
        }
        return {kind, shown, shown.withTexts(caseFolded)};
    }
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
    // The outputs made ad by ad, once: the first name too long, and the hash of
    // every output's compared path (kNoOutput where the transporter gives it
    // no name), by ad, heights outside and widths inside.
    static constexpr quint64 kNoOutput = ~quint64(0);
    struct MadeOutputs {
        QString tooLong;
        std::vector<quint64> hashes;
    };
    const MadeOutputs& madeOutputs() const {
        if (m_outputs) return *m_outputs;
        m_outputs.emplace();
        QStringList widthNames;
        for (int32_t w = 1; w <= m_widths; ++w)
            widthNames << misc::stringValue(w);
        m_outputs->hashes.reserve(size_t(m_widths * m_heights));
        for (int64_t h = m_set.minHeight; h <= m_set.maxHeight; ++h) {
            const QString heightName = misc::stringValue(int32_t(h));
            for (const QString& widthName : std::as_const(widthNames)) {
                const QString name = outputFile(widthName, heightName);
                if (m_outputs->tooLong.isEmpty() && utf8Bytes(name) > kMostBytes)
                    m_outputs->tooLong = name;
                m_outputs->hashes.push_back(
                    name.isEmpty() ? kNoOutput
                    : m_prefix.segments.isEmpty()
                        ? Hashed::ofFolded(name)
                        : Hashed::ofFolded(m_prefix.build(widthName, heightName) + name));
            }
        }
        return *m_outputs;
    }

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

// Two files of the set at one path: their families and ads, the second found
// last.
struct Meeting {
    int firstFamily;
    int32_t firstWidth;
    int32_t firstHeight;
    int secondFamily;
    int32_t secondWidth;
    int32_t secondHeight;
};

// Looks for two files at one path among the families, for the pairs of
// families that are open (their patterns do not keep them apart). Files whose
// paths come out of different lengths cannot meet: the families' paths are
// grouped by the lengths of their numbers, and only groups of equal length
// whose families are open to each other are made; the files of one group of a
// family with a pattern differ at the places of their numbers. Within a length
// the files are compared by the hashes of their paths, and paths of equal
// hashes by the paths themselves, so that the cost stays in proportion to the
// number of files, in a table of eight bytes a file.
class PathSearch {
public:
    PathSearch(const Ads& ads, QList<Family> families)
        : m_ads(ads), m_families(std::move(families)),
          m_open(m_families.size() * m_families.size(), false) {}

    void open(int a, int b) {
        m_open[a * m_families.size() + b] = true;
        m_open[b * m_families.size() + a] = true;
    }

    std::optional<Meeting> run() {
        const QList<Group> groups = neededGroups();
        const bool anyLength = std::any_of(groups.begin(), groups.end(),
                                           [](const Group& group) { return group.length < 0; });
        std::map<int64_t, QList<Group>> byLength;
        for (const Group& group : groups)
            byLength[anyLength ? -1 : group.length].append(group);
        for (const auto& [length, sameLength] : byLength)
            if (auto meeting = search(sameLength)) return meeting;
        return std::nullopt;
    }

    bool kindsAre(const Meeting& meeting, Kind a, Kind b) const {
        const Kind first = m_families.at(meeting.firstFamily).kind;
        const Kind second = m_families.at(meeting.secondFamily).kind;
        return (first == a && second == b) || (first == b && second == a);
    }

private:
    struct Group {
        int family;
        LengthRange widths;
        LengthRange heights;
        int64_t length; // of the paths; -1 for paths made ad by ad, of any length

        int64_t count() const { return widths.count() * heights.count(); }
    };
    // A file of one search: its group and ad.
    struct File {
        int family;
        int32_t widthPosition;
        int32_t height;
    };

    bool isOpen(int a, int b) const { return m_open[a * m_families.size() + b]; }

    // The groups whose paths another group of an open family can meet.
    QList<Group> neededGroups() const {
        const int32_t firstHeight = m_ads.set().minHeight;
        const int32_t lastHeight = m_ads.set().maxHeight;
        QList<Group> all;
        for (int f = 0; f < m_families.size(); ++f) {
            const std::optional<Pattern>& compared = m_families.at(f).compared;
            if (!compared) {
                all.append({f, {1, m_ads.widths(), 0}, {firstHeight, lastHeight, 0}, -1});
                continue;
            }
            const qsizetype texts = compared->textLength;
            for (const LengthRange& w : byLength(1, m_ads.widths()))
                for (const LengthRange& h : byLength(firstHeight, lastHeight))
                    all.append({f, w, h,
                                texts + int64_t(compared->widthSlots) * w.length +
                                    int64_t(compared->heightSlots) * h.length});
        }
        QList<bool> needed(all.size(), false);
        for (qsizetype i = 0; i < all.size(); ++i) {
            for (qsizetype j = i; j < all.size(); ++j) {
                const Group& a = all.at(i);
                const Group& b = all.at(j);
                if (!isOpen(a.family, b.family)) continue;
                const bool anyLength = a.length < 0 || b.length < 0;
                if ((i == j && !anyLength) || (!anyLength && a.length != b.length)) continue;
                needed[i] = needed[j] = true;
            }
        }
        QList<Group> kept;
        for (qsizetype i = 0; i < all.size(); ++i)
            if (needed.at(i)) kept.append(all.at(i));
        return kept;
    }

    // The file of the groups at that index, counted over the groups in order,
    // heights outside and widths inside.
    static File fileAt(const QList<Group>& groups, int64_t index) {
        for (const Group& group : groups) {
            if (index >= group.count()) {
                index -= group.count();
                continue;
            }
            const int64_t widths = group.widths.count();
            return {group.family, int32_t(group.widths.first + index % widths),
                    int32_t(group.heights.first + index / widths)};
        }
        return {};
    }

    QString comparedPath(const File& file) const {
        return m_ads.comparedPath(m_families.at(file.family), file.widthPosition, file.height);
    }

    std::optional<Meeting> search(const QList<Group>& groups) {
        int64_t files = 0;
        for (const Group& group : groups)
            files += group.count();
        // At most three quarters of the slots in use; a slot holds 32 bits of
        // the hash and the file's index (counted from 1; 0: empty).
        int bits = 4;
        while ((int64_t(1) << bits) * 3 < files * 4)
            ++bits;
        m_table.assign(size_t(1) << bits, 0);
        const quint64 mask = m_table.size() - 1;

        // The hashes of the texts and numbers, made once.
        QList<Hashed> widthTexts(m_ads.widths() + 1);
        for (int64_t w = 1; w <= m_ads.widths(); ++w)
            widthTexts[w] = Hashed(misc::stringValue(int32_t(w)));
        const bool oneByOne = std::any_of(m_families.begin(), m_families.end(),
                                          [](const Family& family) { return !family.compared; });
        const std::vector<quint64>* outputs = oneByOne ? &m_ads.madeOutputs().hashes : nullptr;
        QList<QList<Hashed>> texts;
        for (const Family& family : std::as_const(m_families)) {
            QList<Hashed> hashed;
            if (family.compared)
                for (const Pattern::Segment& segment : family.compared->segments)
                    hashed.append(Hashed(segment.text));
            texts.append(hashed);
        }

        int64_t index = 0;
        for (const Group& group : groups) {
            const Family& family = m_families.at(group.family);
            for (int64_t h = group.heights.first; h <= group.heights.last; ++h) {
                const auto height = static_cast<int32_t>(h);
                const Hashed heightText(misc::stringValue(height));
                for (int64_t w = group.widths.first; w <= group.widths.last; ++w, ++index) {
                    quint64 hash;
                    if (family.compared) {
                        Hashed path;
                        const QList<Pattern::Segment>& segments = family.compared->segments;
                        for (qsizetype s = 0; s < segments.size(); ++s) {
                            switch (segments.at(s).kind) {
                            case Pattern::Segment::Text:
                                path = path.then(texts.at(group.family).at(s));
                                break;
                            case Pattern::Segment::Width:
                                path = path.then(widthTexts.at(w));
                                break;
                            case Pattern::Segment::Height:
                                path = path.then(heightText);
                                break;
                            }
                        }
                        hash = path.hash;
                    } else {
                        hash = (*outputs)[(h - m_ads.set().minHeight) * m_ads.widths() + (w - 1)];
                        if (hash == Ads::kNoOutput) continue;
                    }
                    const quint64 slotValue = (hash << 32) | quint64(index + 1);
                    for (quint64 i = (hash * 0x9e3779b97f4a7c15ull) >> (64 - bits);;
                         i = (i + 1) & mask) {
                        quint64& slot = m_table[i];
                        if (slot == 0) {
                            slot = slotValue;
                            break;
                        }
                        if ((slot >> 32) != (hash & 0xffffffffu)) continue;
                        const File before = fileAt(groups, int64_t(slot & 0xffffffffu) - 1);
                        const File now{group.family, int32_t(w), height};
                        if (comparedPath(before) != comparedPath(now)) continue;
                        const Meeting meeting{before.family, before.widthPosition, before.height,
                                              now.family,    now.widthPosition,    now.height};
                        // An output takes the place of its own EPS file: the run's design.
                        if (before.widthPosition == now.widthPosition &&
                            before.height == now.height &&
                            kindsAre(meeting, Kind::Eps, Kind::Output))
                            break;
                        return meeting;
                    }
                }
            }
        }
        return std::nullopt;
    }

    const Ads& m_ads;
    QList<Family> m_families;
    std::vector<bool> m_open;
    std::vector<quint64> m_table;
};

std::optional<QString> Ads::collision() const {
    if (!any() || !madeAtAll()) return std::nullopt;
    const int32_t firstHeight = m_set.minHeight;
    if (m_place.widthSlots == 0 && m_widths > 1) return fullPath(m_place.build(2, firstHeight));
    if (m_place.heightSlots == 0 && m_heights > 1)
        return fullPath(m_place.build(1, firstHeight + 1));
    if (m_place.apartWithin()) return std::nullopt;
    PathSearch search(*this, {places()});
    search.open(0, 0);
    const auto meeting = search.run();
    if (!meeting) return std::nullopt;
    return fullPath(m_place.build(meeting->secondWidth, meeting->secondHeight));
}

Fault fault(Field field, const QString& message) {
    return {field, message};
}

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
        const QString code = QStringLiteral("U+") +
                             QString::number(c.unicode(), 16).toUpper().rightJustified(4, u'0');
        return fault(field, lang::kDIALOG_CONTROL_CHARACTER().arg(fieldName(label), code));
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

// Paths, masks and names: characters and lengths.
std::optional<Fault> unfitTexts(const zvAdObjectSet& set, const QString& templatePath,
                                const Ads& ads) {
    if (QDir::isRelativePath(set.path) || !QFileInfo(set.path).isDir())
        return fault(Field::TargetPath, lang::kDIALOG_TARGET_NOT_FOLDER());
    if (auto found = unfitPath(Field::TargetPath, set.path)) return found;
    if (!templatePath.isEmpty()) {
        if (auto found = unfitPath(Field::TemplatePath, templatePath)) return found;
        if (const QFileInfo item(templatePath); !item.isAbsolute() || !item.isFile())
            return fault(Field::TemplatePath, lang::kDIALOG_TEMPLATE_NOT_FILE());
    }
    if (set.usefolders && set.folderMask.isEmpty())
        return fault(Field::FolderMask, lang::kDIALOG_NO_FOLDERMASK());
    if (auto found = controlCharacters(set)) return found;
    if (auto found = unfitEnding(set)) return found;
    return unfitNames(set, ads);
}

// What OK asks to be filled in, as a stored set holds it.
std::optional<Fault> missingField(const zvAdObjectSet& set) {
    if (set.nameMask.isEmpty()) return fault(Field::NameMask, lang::kDIALOG_NO_NAMEMASK());
    if (set.name.isEmpty()) return fault(Field::Name, lang::kDIALOG_NO_NAME());
    if (set.path.isEmpty()) return fault(Field::TargetPath, lang::kDIALOG_NO_PATH());
    if (!set.createAd && !set.createDocument)
        return fault(Field::CreateAd, lang::kDIALOG_NO_MODE());
    return std::nullopt;
}

// A number for the user: the locale's decimal mark, no grouping.
QString shownNumber(double value) {
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(value, 'g', QLocale::FloatingPointShortest);
}

// The layout application of an editor type and its largest page.
struct Application {
    QString name;
    int inches;
};

std::optional<Application> applicationOf(const QString& editorType) {
    // Product names, the same in every language.
    if (misc::sameText(editorType, pageeditors::kQuarkXPress))
        return Application{QStringLiteral("QuarkXPress"), 224};
    if (misc::sameText(editorType, pageeditors::kInDesign))
        return Application{QStringLiteral("InDesign"), 216};
    return std::nullopt;
}

// Heights and widths that make a page: above 0, the heights in order, and none
// larger than the application's largest page in the set's unit (inches, or
// millimetres as the editor shows any other unit). So the heights a check
// goes through stay few.
std::optional<Fault> unfitSizes(const zvAdObjectSet& set) {
    const std::optional<Application> application = applicationOf(set.editorType);
    if (!application)
        return fault(Field::Editor, lang::kDIALOG_RUN_NO_EDITOR().arg(set.editorType));
    if (set.minHeight <= 0) return fault(Field::MinHeight, lang::kDIALOG_HEIGHT_NOT_POSITIVE());
    if (set.maxHeight <= 0) return fault(Field::MaxHeight, lang::kDIALOG_HEIGHT_NOT_POSITIVE());
    if (set.minHeight > set.maxHeight)
        return fault(Field::MinHeight,
                     lang::kDIALOG_MIN_ABOVE_MAX().arg(misc::stringValue(set.minHeight),
                                                       misc::stringValue(set.maxHeight)));
    const bool inches = set.unitType == 1;
    // 254 / 10 gives the millimetres as the nearest double, as a typed width reads.
    const double largest = inches ? application->inches : application->inches * 254 / 10.0;
    const QString limit =
        inches ? lang::kDIALOG_PAGE_LIMIT_INCHES().arg(shownNumber(application->inches))
               : lang::kDIALOG_PAGE_LIMIT_MILLIMETRES().arg(shownNumber(largest),
                                                            shownNumber(application->inches));
    if (set.maxHeight > largest)
        return fault(Field::MaxHeight,
                     lang::kDIALOG_HEIGHT_ABOVE_PAGE().arg(misc::stringValue(set.maxHeight),
                                                           application->name, limit));
    for (qsizetype row = 0; row < set.adWidths.size(); ++row) {
        const double width = set.adWidths.at(row);
        QString message;
        if (!(width > 0))
            message = lang::kDIALOG_WIDTH_NOT_POSITIVE().arg(misc::format3(width));
        else if (width > largest)
            message = lang::kDIALOG_WIDTH_ABOVE_PAGE().arg(misc::format3(width), application->name,
                                                           limit);
        if (!message.isEmpty()) return Fault{Field::Widths, message, row};
    }
    return std::nullopt;
}

QString comparablePath(const QString& path) {
    const QFileInfo item(path);
    const QString canonical = item.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(item.absoluteFilePath()) : canonical;
}

// Whether the folder is one that ads of the set are saved in: the target
// folder, or a sub-folder of it that the folder mask names.
bool isAdFolder(const zvAdObjectSet& set, const Ads& ads, const QString& target,
                const QString& folder) {
    if (!set.usefolders) return folder == target;
    const QFileInfo item(folder);
    return comparablePath(item.path()) == target &&
           ads.folder().gives(composed(item.fileName()), set.adWidths.size(), set.minHeight,
                              set.maxHeight);
}

std::optional<Fault> sharedHotFolder(const zvAdObjectSet& set, const Ads& ads) {
    if (set.converter <= 0) return std::nullopt;
    // A relative folder would be taken from wherever the program was started.
    if (!QDir::isAbsolutePath(set.proscriptInFolder))
        return fault(Field::InFolder, lang::kDIALOG_HOT_FOLDERS_NOT_ABSOLUTE());
    if (!QDir::isAbsolutePath(set.proscriptOutFolder))
        return fault(Field::OutFolder, lang::kDIALOG_HOT_FOLDERS_NOT_ABSOLUTE());
    const QString in = comparablePath(set.proscriptInFolder);
    const QString out = comparablePath(set.proscriptOutFolder);
    if (in == out) return fault(Field::OutFolder, lang::kDIALOG_HOT_FOLDERS_NOT_APART());
    if (!ads.any()) return std::nullopt;
    const QString target = comparablePath(set.path);
    if (isAdFolder(set, ads, target, in))
        return fault(Field::InFolder, lang::kDIALOG_HOT_FOLDERS_NOT_APART());
    if (isAdFolder(set, ads, target, out))
        return fault(Field::OutFolder, lang::kDIALOG_HOT_FOLDERS_NOT_APART());
    return std::nullopt;
}

// Patterns whose results always differ.
bool keptApart(const Family& a, const Family& b) {
    return a.compared && b.compared && a.compared->skeleton() != b.compared->skeleton();
}

// The converter's outputs against each other and against every ad's EPS file
// and document. The ads' own places are apart (checked before).
std::optional<Fault> outputMeets(const zvAdObjectSet& set, const Ads& ads) {
    if (set.converter <= 0 || !set.createAd || !ads.any() || !ads.madeAtAll()) return std::nullopt;
    const Field field = set.removeFileEnding ? Field::RemoveFileEnding : Field::FileEnding;
    const auto takesDocument = [&](int32_t widthPosition, int32_t height) {
        return fault(field, lang::kDIALOG_OUTPUT_TAKES_DOCUMENT().arg(
                                ads.documentName(widthPosition, height)));
    };
    QList<Family> families{ads.files(Kind::Output), ads.files(Kind::Eps)};
    if (ads.documentEnding()) families << ads.files(Kind::Document);
    const Family& output = families.at(0);
    // Each output in its EPS file's place meets only what the EPS files meet.
    if (output.compared && *output.compared == *families.at(1).compared) return std::nullopt;
    if (families.size() > 2 && output.compared && *output.compared == *families.at(2).compared)
        return takesDocument(1, set.minHeight);

    PathSearch search(ads, families);
    if (!output.compared || !output.compared->apartWithin()) search.open(0, 0);
    for (int other = 1; other < families.size(); ++other)
        if (!keptApart(output, families.at(other))) search.open(0, other);
    const auto meeting = search.run();
    if (!meeting) return std::nullopt;
    if (search.kindsAre(*meeting, Kind::Output, Kind::Document)) {
        const bool firstIsDocument = families.at(meeting->firstFamily).kind == Kind::Document;
        return firstIsDocument ? takesDocument(meeting->firstWidth, meeting->firstHeight)
                               : takesDocument(meeting->secondWidth, meeting->secondHeight);
    }
    const QString path = ads.shownPath(families.at(meeting->secondFamily), meeting->secondWidth,
                                       meeting->secondHeight);
    return fault(field, lang::kDIALOG_OUTPUTS_SAME_PATH().arg(ads.fullPath(path)));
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

Fault check(const zvAdObjectSet& set) {
    return check(set, set.templatePath);
}

Fault check(const zvAdObjectSet& set, const QString& templatePath) {
    if (auto found = missingField(set)) return *found;
    if (auto found = unfitSizes(set)) return *found;
    const Ads ads(set);
    if (auto found = unfitTexts(set, templatePath, ads)) return *found;
    if (const auto place = ads.collision())
        return fault(Field::NameMask, lang::kDIALOG_MASKS_SAME_PATH().arg(*place));
    if (auto found = sharedHotFolder(set, ads)) return *found;
    if (auto found = outputMeets(set, ads)) return *found;
    return {};
}

bool checkBeforeRun(const zvAdObjectSet& set) {
    Fault found = check(set);
    // A set without widths makes nothing: that is no run that worked.
    if (!found.failed() && set.adWidths.isEmpty())
        found = {Field::Widths, lang::kDIALOG_NO_WIDTHS()};
    if (!found.failed()) return true;
    dialogs::DisplayDialog(QString(), lang::kDIALOG_SET_SKIPPED().arg(set.name, found.message));
    return false;
}

} // namespace adsetcheck
