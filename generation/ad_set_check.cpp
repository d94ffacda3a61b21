#include "generation/ad_set_check.h"

#include <QDir>
#include <QFileInfo>
#include <QList>
#include <algorithm>
#include <map>
#include <optional>
#include <vector>

#include "generation/file_transporter.h"
#include "generation/page_editor.h"
#include "generation/page_editor_factory.h"
#include "model/ad_object_set.h"
#include "model/dialogs.h"
#include "model/lang.h"
#include "model/misc.h"
#include "platform/mac_roman.h"

namespace adsetcheck {
namespace {

// What the file system takes as one name, in bytes of its composed UTF-8 form.
constexpr qsizetype kMostBytes = 255;

const QString kWidthCode = QStringLiteral("<W#>");
const QString kHeightCode = QStringLiteral("<H#>");
const QString kNameCode = QStringLiteral("<N>");
const QString kEpsEnding = QStringLiteral(".eps");

bool isAsciiDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// A character that a number put into a mask can give: a digit, or the minus
// sign of a height.
bool isNumberCharacter(QChar c) {
    return isAsciiDigit(c) || c == QLatin1Char('-');
}

QString composed(const QString& text) {
    return text.normalized(QString::NormalizationForm_C);
}

// The bytes of the text's UTF-8 form, counted without making it (each half of
// a surrogate pair counts two of the pair's four).
qsizetype utf8Bytes(QStringView text) {
    qsizetype bytes = 0;
    for (const QChar c : text)
        bytes += c.unicode() < 0x80 ? 1 : c.unicode() < 0x800 ? 2 : c.isSurrogate() ? 2 : 3;
    return bytes;
}

qsizetype diskBytes(const QString& name) {
    return utf8Bytes(composed(name));
}

// The separators of a path that a masked name must not hold.
QString withoutSeparators(QString name) {
    name.replace(QLatin1Char('/'), QLatin1Char('-'));
#ifdef Q_OS_MACOS
    name.replace(QLatin1Char(':'), QLatin1Char('-'));
#endif
    return name;
}

// A mask taken apart: its texts (the set's name put in) and the places where
// the width position and the height go. The codes of a mask cannot overlap
// and the numbers put in hold none of their characters, so this gives what
// replacing the codes one after the other gives.
//
// A number holds only digits and a minus sign, and no character composes with
// them: whatever the run does to a name character by character, or to texts
// without such characters (separators, composition, case, the converter's
// ending), it does to each text of the pattern alone.
struct Pattern {
    struct Segment {
        enum Kind { Text, Width, Height } kind;
        QString text;
        bool operator==(const Segment&) const = default;
    };
    QList<Segment> segments;
    int widthSlots = 0;
    int heightSlots = 0;
    qsizetype textLength = 0; // of all texts together

    Pattern() = default;
    Pattern(const QString& mask, const QString& setName) {
        QString text;
        for (qsizetype i = 0; i < mask.size();) {
            const auto code = [&](const QString& c) {
                return QStringView(mask).mid(i).startsWith(c);
            };
            if (code(kWidthCode) || code(kHeightCode)) {
                const bool width = code(kWidthCode);
                appendText(text);
                text.clear();
                segments.append({width ? Segment::Width : Segment::Height, QString()});
                ++(width ? widthSlots : heightSlots);
                i += kWidthCode.size();
            } else if (code(kNameCode)) {
                text += setName;
                i += kNameCode.size();
            } else {
                text += mask.at(i++);
            }
        }
        appendText(text);
    }

    bool operator==(const Pattern& other) const { return segments == other.segments; }

    void appendText(const QString& text) {
        if (text.isEmpty()) return;
        textLength += text.size();
        if (!segments.isEmpty() && segments.last().kind == Segment::Text)
            segments.last().text += text;
        else
            segments.append({Segment::Text, text});
    }

    void append(const Pattern& other) {
        for (const Segment& segment : other.segments) {
            if (segment.kind == Segment::Text)
                appendText(segment.text);
            else
                segments.append(segment);
        }
        widthSlots += other.widthSlots;
        heightSlots += other.heightSlots;
    }

    // The pattern with every text changed; the numbers stay where they are.
    template <typename Change> Pattern withTexts(Change change) const {
        Pattern changed;
        for (const Segment& segment : segments) {
            if (segment.kind == Segment::Text)
                changed.appendText(change(segment.text));
            else
                changed.segments.append(segment);
        }
        changed.widthSlots = widthSlots;
        changed.heightSlots = heightSlots;
        return changed;
    }

    bool hasSlots() const { return widthSlots + heightSlots > 0; }

    // The rest of the text from segment i on, with the numbers read so far.
    bool givesFrom(qsizetype i, QStringView text, int64_t widths, int64_t firstHeight,
                   int64_t lastHeight, std::optional<int64_t> width,
                   std::optional<int64_t> height) const {
        if (i == segments.size()) return text.isEmpty();
        const Segment& segment = segments.at(i);
        if (segment.kind == Segment::Text)
            return text.startsWith(segment.text) &&
                   givesFrom(i + 1, text.mid(segment.text.size()), widths, firstHeight, lastHeight,
                             width, height);
        // Every run of digits (a height with its sign) that is a number's own text.
        const bool isWidth = segment.kind == Segment::Width;
        qsizetype end = !isWidth && text.startsWith(QLatin1Char('-')) ? 1 : 0;
        while (end < text.size() && isAsciiDigit(text.at(end))) {
            const QStringView digits = text.left(++end);
            bool read = false;
            const int64_t value = digits.toLongLong(&read);
            if (!read || QString::number(value) != digits) continue;
            const bool inRange = isWidth ? value >= 1 && value <= widths
                                         : value >= firstHeight && value <= lastHeight;
            const std::optional<int64_t>& before = isWidth ? width : height;
            if (!inRange || (before && *before != value)) continue;
            if (givesFrom(i + 1, text.mid(end), widths, firstHeight, lastHeight,
                          isWidth ? value : width, isWidth ? height : value))
                return true;
        }
        return false;
    }

    QString build(int32_t widthPosition, int32_t height) const {
        return build(misc::stringValue(widthPosition), misc::stringValue(height));
    }
    // The same with the numbers' texts given.
    QString build(const QString& widthPosition, const QString& height) const {
        QString result;
        result.reserve(textLength + widthSlots * widthPosition.size() +
                       heightSlots * height.size());
        for (const Segment& segment : segments) {
            switch (segment.kind) {
            case Segment::Text:
                result += segment.text;
                break;
            case Segment::Width:
                result += widthPosition;
                break;
            case Segment::Height:
                result += height;
                break;
            }
        }
        return result;
    }

    // Every text between two numbers begins with a character that is no digit:
    // the numbers can then be read back from the left, so no two ads share a
    // result unless a code is missing.
    bool readsBack() const {
        qsizetype lastNumber = -1;
        for (qsizetype i = 0; i < segments.size(); ++i)
            if (segments.at(i).kind != Segment::Text) lastNumber = i;
        for (qsizetype i = 0; i < lastNumber; ++i) {
            if (segments.at(i).kind == Segment::Text) continue;
            const Segment& next = segments.at(i + 1);
            if (next.kind != Segment::Text || isAsciiDigit(next.text.at(0))) return false;
        }
        return true;
    }

    // No two ads give one result: with one code missing only one number
    // varies, at fixed places. (Where the code is missing and its numbers
    // vary, every ad gives one result: the callers tell that first.)
    bool apartWithin() const { return widthSlots == 0 || heightSlots == 0 || readsBack(); }

    // Whether a width position in [1, widths] and a height in [firstHeight,
    // lastHeight] give the text.
    bool gives(QStringView text, int64_t widths, int64_t firstHeight, int64_t lastHeight) const {
        return givesFrom(0, text, widths, firstHeight, lastHeight, std::nullopt, std::nullopt);
    }

    // The texts of the mask, without the numbers.
    QString texts() const {
        QString all;
        for (const Segment& segment : segments)
            if (segment.kind == Segment::Text) all += segment.text;
        return all;
    }

    // What every result holds besides the numbers' characters: results of two
    // patterns with different skeletons differ.
    QString skeleton() const {
        QString all;
        for (const QChar c : texts())
            if (!isNumberCharacter(c)) all += c;
        return all;
    }
};

// The heights or width positions of one length of their decimal text.
struct LengthRange {
    int64_t first;
    int64_t last;
    int length;

    int64_t count() const { return last - first + 1; }
};

int decimalLength(int64_t value) {
    return static_cast<int>(QString::number(value).size());
}

// [first, last] cut where the length of the decimal text changes.
QList<LengthRange> byLength(int64_t first, int64_t last) {
    QList<LengthRange> ranges;
    for (int64_t value = first; value <= last;) {
        const int digits = decimalLength(value < 0 ? -value : value);
        int64_t power = 1;
        for (int i = 0; i < (value < 0 ? digits - 1 : digits); ++i)
            power *= 10;
        const int64_t end = std::min(value < 0 ? -power : power - 1, last);
        ranges.append({value, end, decimalLength(value)});
        value = end + 1;
    }
    return ranges;
}

// Polynomial hashes modulo the prime 2^61 - 1: the hash of a concatenation
// follows from the hashes of its parts, so the path of an ad is hashed from
// the hashes of its texts and numbers without being made.
struct Hashed {
    static constexpr quint64 kPrime = (quint64(1) << 61) - 1;
    static constexpr quint64 kBase = 0x1b873593a5c1d3e7ull % kPrime;

    quint64 hash = 0;
    quint64 power = 1; // the base to the power of the length

    Hashed() = default;
    explicit Hashed(QStringView text) {
        for (const QChar c : text) {
            hash = plus(times(hash, kBase), c.unicode() + 1u);
            power = times(power, kBase);
        }
    }

    // The hash alone of the text case folded, as QString::toCaseFolded folds it.
    static quint64 ofFolded(QStringView text) {
        quint64 hash = 0;
        for (const QChar c : text) {
            if (c.unicode() >= 0x80) return Hashed(text.toString().toCaseFolded()).hash;
            const char16_t folded =
                c >= u'A' && c <= u'Z' ? c.unicode() + (u'a' - u'A') : c.unicode();
            hash = plus(times(hash, kBase), folded + 1u);
        }
        return hash;
    }

    Hashed then(const Hashed& next) const {
        Hashed joined;
        joined.hash = plus(times(hash, next.power), next.hash);
        joined.power = times(power, next.power);
        return joined;
    }

    static quint64 times(quint64 a, quint64 b) {
        const unsigned __int128 product = static_cast<unsigned __int128>(a) * b;
        quint64 sum = static_cast<quint64>(product & kPrime) + static_cast<quint64>(product >> 61);
        sum = (sum & kPrime) + (sum >> 61);
        return sum >= kPrime ? sum - kPrime : sum;
    }
    static quint64 plus(quint64 a, quint64 b) {
        const quint64 sum = a + b;
        return sum >= kPrime ? sum - kPrime : sum;
    }
};

// What the run makes of an ad.
enum class Kind { Eps, Document, Output };

// The paths below the target folder of one kind of file of every ad: as a
// pattern, composed (shown) and case folded (compared, since the Mac's file
// system tells no names apart by case), or, without a pattern, made ad by ad.
struct Family {
    Kind kind = Kind::Eps;
    std::optional<Pattern> shown;
    std::optional<Pattern> compared;
};

QString caseFolded(const QString& text) {
    return text.toCaseFolded();
}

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

// A pattern of single names as the run makes them: separators in its texts
// replaced, composed; without a code it is one text, made one name whole.
Pattern madeNames(const Pattern& pattern) {
    if (!pattern.hasSlots()) {
        Pattern names;
        names.appendText(madeName(pattern.build(1, 0)));
        return names;
    }
    return pattern.withTexts([](const QString& text) { return composed(withoutSeparators(text)); });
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

std::optional<Fault> tooLong(Field field, const QString& name) {
    if (diskBytes(name) <= kMostBytes) return std::nullopt;
    return fault(field, lang::kDIALOG_NAME_TOO_LONG().arg(name));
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
        if (auto found = tooLong(Field::NameMask, file)) return found;
    // An output whose ending is removed across its numbers is longest where
    // the least is removed: every ad's output is looked at.
    if (outputs && !ads.outputsByPattern())
        if (const QString& output = ads.madeOutputs().tooLong; !output.isEmpty())
            return fault(Field::NameMask, lang::kDIALOG_NAME_TOO_LONG().arg(output));
    if (set.usefolders) {
        const QString folder = ads.folderName(widthPosition, height);
        if (auto found = unrepresentable(set, set.folderMask, Field::FolderMask, folder))
            return found;
        if (auto found = tooLong(Field::FolderMask, folder)) return found;
    }
    return std::nullopt;
}

// Paths, masks and names: characters and lengths.
std::optional<Fault> unfitTexts(const zvAdObjectSet& set, const Ads& ads) {
    if (set.path.isEmpty() || QDir::isRelativePath(set.path) || !QFileInfo(set.path).isDir())
        return fault(Field::TargetPath, lang::kDIALOG_TARGET_NOT_FOLDER());
    if (auto found = unfitPath(Field::TargetPath, set.path)) return found;
    if (!set.templatePath.isEmpty())
        if (auto found = unfitPath(Field::TemplatePath, set.templatePath)) return found;
    if (set.usefolders && set.folderMask.isEmpty())
        return fault(Field::FolderMask, lang::kDIALOG_NO_FOLDERMASK());
    return unfitNames(set, ads);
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
    const Ads ads(set);
    if (auto found = unfitTexts(set, ads)) return *found;
    if (const auto place = ads.collision())
        return fault(Field::NameMask, lang::kDIALOG_MASKS_SAME_PATH().arg(*place));
    if (auto found = sharedHotFolder(set, ads)) return *found;
    if (auto found = outputMeets(set, ads)) return *found;
    return {};
}

bool checkBeforeRun(const zvAdObjectSet& set) {
    const Fault found = check(set);
    if (!found.failed()) return true;
    dialogs::DisplayDialog(QString(), lang::kDIALOG_SET_SKIPPED().arg(set.name, found.message));
    return false;
}

} // namespace adsetcheck
