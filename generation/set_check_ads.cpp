#include "generation/set_check_ads.h"

#include <QList>
#include <algorithm>
#include <map>

#include "generation/page_editor.h"
#include "generation/page_editor_factory.h"
#include "model/lang.h"
#include "model/misc.h"
#include "postprocessing/file_transporter.h"

namespace adsetcheck {
namespace masks {
namespace {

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

bool namesNoFile(const QString& name) {
    return name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..");
}

} // namespace

QString outputName(const zvAdObjectSet& set, const QString& epsName) {
    return zvFileTransporter::finalName(epsName, set.converterFileEnding, set.removeFileEnding);
}

Ads::Ads(const zvAdObjectSet& set)
    : m_set(set), m_file(madeNames(Pattern(set.nameMask, set.name))),
      m_folder(set.usefolders ? madeNames(Pattern(set.folderMask, set.name)) : Pattern()),
      m_documentEnding(documentEndingOf(set)), m_widths(set.adWidths.size()),
      m_heights(set.maxHeight >= set.minHeight ? int64_t(set.maxHeight) - int64_t(set.minHeight) + 1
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

// Its ".eps" holds no number's character; the ending it removes (which begins
// with a point) can reach into a number only where it holds a digit or a minus
// sign and the end of a text before a number begins it.
bool Ads::outputsByPattern() const {
    const QString ending = zvFileTransporter::dottedEnding(m_set.converterFileEnding);
    if (!m_set.removeFileEnding || std::none_of(ending.begin(), ending.end(), isNumberCharacter))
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

Family Ads::files(Kind kind) const {
    Pattern shown = m_place;
    if (kind == Kind::Eps) shown.appendText(kEpsEnding);
    if (kind == Kind::Document) shown.appendText(m_documentEnding.value_or(QString()));
    if (kind == Kind::Output) {
        if (!outputsByPattern()) return {kind, std::nullopt, std::nullopt};
        shown = m_prefix;
        shown.append(
            m_epsName.withTexts([this](const QString& text) { return outputName(m_set, text); }));
    }
    return {kind, shown, shown.withTexts(caseFolded)};
}

const Ads::MadeOutputs& Ads::madeOutputs() const {
    if (m_outputs) return *m_outputs;
    m_outputs.emplace();
    QStringList widthNames;
    for (int32_t w = 1; w <= m_widths; ++w)
        widthNames << misc::stringValue(w);
    m_outputs->hashes.reserve(size_t(m_widths * m_heights));
    for (int64_t h = m_set.minHeight; h <= m_set.maxHeight; ++h) {
        const QString heightName = misc::stringValue(int32_t(h));
        for (qsizetype w = 0; w < widthNames.size(); ++w) {
            const QString& widthName = widthNames.at(w);
            const QString name = outputFile(widthName, heightName);
            if (m_outputs->tooLong.isEmpty() && utf8Bytes(name) > kMostBytes)
                m_outputs->tooLong = name;
            if (!m_outputs->unnamed && namesNoFile(name))
                m_outputs->unnamed = {{int32_t(w + 1), int32_t(h)}};
            m_outputs->hashes.push_back(
                name.isEmpty() ? kNoOutput
                : m_prefix.segments.isEmpty()
                    ? Hashed::ofFolded(name)
                    : Hashed::ofFolded(m_prefix.build(widthName, heightName) + name));
        }
    }
    return *m_outputs;
}

namespace {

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

    // The hashes that the files' compared paths are made of, made once for a
    // search.
    struct PathParts {
        QList<Hashed> widthTexts;         // by width position, from 1
        QList<QList<Hashed>> familyTexts; // by family, one for each segment
        // The outputs made ad by ad, where a family has no pattern.
        const std::vector<quint64>* outputs = nullptr;
    };

    PathParts pathParts() const {
        PathParts parts;
        parts.widthTexts.resize(m_ads.widths() + 1);
        for (int64_t w = 1; w <= m_ads.widths(); ++w)
            parts.widthTexts[w] = Hashed(misc::stringValue(int32_t(w)));
        const bool oneByOne = std::any_of(m_families.begin(), m_families.end(),
                                          [](const Family& family) { return !family.compared; });
        parts.outputs = oneByOne ? &m_ads.madeOutputs().hashes : nullptr;
        for (const Family& family : std::as_const(m_families)) {
            QList<Hashed> hashed;
            if (family.compared)
                for (const Pattern::Segment& segment : family.compared->segments)
                    hashed.append(Hashed(segment.text));
            parts.familyTexts.append(hashed);
        }
        return parts;
    }

    // The hash of a file's compared path; none for an output that the
    // transporter gives no name.
    std::optional<quint64> pathHash(const Group& group, const PathParts& parts, int64_t w,
                                    int64_t h, const Hashed& heightText) const {
        const Family& family = m_families.at(group.family);
        if (!family.compared) {
            const quint64 hash =
                (*parts.outputs)[(h - m_ads.set().minHeight) * m_ads.widths() + (w - 1)];
            if (hash == Ads::kNoOutput) return std::nullopt;
            return hash;
        }
        Hashed path;
        const QList<Pattern::Segment>& segments = family.compared->segments;
        for (qsizetype s = 0; s < segments.size(); ++s) {
            switch (segments.at(s).kind) {
            case Pattern::Segment::Text:
                path = path.then(parts.familyTexts.at(group.family).at(s));
                break;
            case Pattern::Segment::Width:
                path = path.then(parts.widthTexts.at(w));
                break;
            case Pattern::Segment::Height:
                path = path.then(heightText);
                break;
            }
        }
        return path.hash;
    }

    // Empties the table for the files of the groups, at most three quarters of
    // its slots to be in use; a slot holds 32 bits of the hash and the file's
    // index (counted from 1; 0: empty). Answers the bits of a slot's number.
    int clearTable(const QList<Group>& groups) {
        int64_t files = 0;
        for (const Group& group : groups)
            files += group.count();
        int bits = 4;
        while ((int64_t(1) << bits) * 3 < files * 4)
            ++bits;
        m_table.assign(size_t(1) << bits, 0);
        return bits;
    }

    // Puts the file at that index of the groups into the table; a file already
    // there at the same path is the meeting.
    std::optional<Meeting> enter(const QList<Group>& groups, const File& now, int64_t index,
                                 quint64 hash, int bits) {
        const quint64 mask = m_table.size() - 1;
        const quint64 slotValue = (hash << 32) | quint64(index + 1);
        for (quint64 i = (hash * 0x9e3779b97f4a7c15ull) >> (64 - bits);; i = (i + 1) & mask) {
            quint64& slot = m_table[i];
            if (slot == 0) {
                slot = slotValue;
                return std::nullopt;
            }
            if ((slot >> 32) != (hash & 0xffffffffu)) continue;
            const File before = fileAt(groups, int64_t(slot & 0xffffffffu) - 1);
            if (comparedPath(before) != comparedPath(now)) continue;
            const Meeting meeting{before.family, before.widthPosition, before.height,
                                  now.family,    now.widthPosition,    now.height};
            // An output takes the place of its own EPS file: the run's design.
            if (before.widthPosition == now.widthPosition && before.height == now.height &&
                kindsAre(meeting, Kind::Eps, Kind::Output))
                return std::nullopt;
            return meeting;
        }
    }

    std::optional<Meeting> search(const QList<Group>& groups) {
        const int bits = clearTable(groups);
        const PathParts parts = pathParts();
        int64_t index = 0;
        for (const Group& group : groups) {
            for (int64_t h = group.heights.first; h <= group.heights.last; ++h) {
                const auto height = static_cast<int32_t>(h);
                const Hashed heightText(misc::stringValue(height));
                for (int64_t w = group.widths.first; w <= group.widths.last; ++w, ++index) {
                    const std::optional<quint64> hash = pathHash(group, parts, w, h, heightText);
                    if (!hash) continue;
                    const File now{group.family, int32_t(w), height};
                    if (auto meeting = enter(groups, now, index, *hash, bits)) return meeting;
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

} // namespace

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

} // namespace masks

using namespace masks;

namespace {

// Patterns whose results always differ.
bool keptApart(const Family& a, const Family& b) {
    return a.compared && b.compared && a.compared->skeleton() != b.compared->skeleton();
}

} // namespace

std::optional<Fault> unnamedOutput(const zvAdObjectSet& set, const Ads& ads) {
    if (set.converter <= 0 || !set.createAd || !ads.any() || !ads.madeAtAll()) return std::nullopt;
    std::optional<std::pair<int32_t, int32_t>> ad;
    if (!ads.outputsByPattern())
        ad = ads.madeOutputs().unnamed;
    else if (!ads.fileHasNumbers() && namesNoFile(ads.outputFile(1, set.minHeight)))
        ad = {{1, set.minHeight}};
    // Otherwise each name keeps the numbers that go into it: it is a file's.
    if (!ad) return std::nullopt;
    const auto [widthPosition, height] = *ad;
    const QString eps = ads.fullPath(ads.epsPlace(widthPosition, height));
    const QString output = ads.outputFile(widthPosition, height);
    return fault(Field::FileEnding, output.isEmpty()
                                        ? lang::kDIALOG_OUTPUT_NAME_EMPTY().arg(eps)
                                        : lang::kDIALOG_OUTPUT_NAME_NOT_A_FILE().arg(eps, output));
}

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

} // namespace adsetcheck
