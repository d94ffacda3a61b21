#include "generation/ad_set_check.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QList>
#include <algorithm>
#include <optional>

#include "generation/file_transporter.h"
#include "model/ad_object_set.h"
#include "model/dialogs.h"
#include "model/lang.h"
#include "model/misc.h"
#include "platform/mac_roman.h"

namespace adsetcheck {
namespace {

// What the file system takes as one name, and what the scripts take as a path.
constexpr qsizetype kMostBytes = 255;

const QString kWidthCode = QStringLiteral("<W#>");
const QString kHeightCode = QStringLiteral("<H#>");
const QString kNameCode = QStringLiteral("<N>");

bool isAsciiDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

qsizetype utf8Bytes(const QString& text) {
    return text.toUtf8().size();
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
struct Pattern {
    struct Segment {
        enum Kind { Text, Width, Height } kind;
        QString text;
    };
    QList<Segment> segments;
    int widthSlots = 0;
    int heightSlots = 0;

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

    void appendText(const QString& text) {
        if (text.isEmpty()) return;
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
        QString result;
        for (const Segment& segment : segments) {
            switch (segment.kind) {
            case Segment::Text:
                result += segment.text;
                break;
            case Segment::Width:
                result += misc::stringValue(widthPosition);
                break;
            case Segment::Height:
                result += misc::stringValue(height);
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

    // Whether a width position in [1, widths] and a height in [firstHeight,
    // lastHeight] give the text.
    bool gives(QStringView text, int64_t widths, int64_t firstHeight, int64_t lastHeight) const {
        return givesFrom(0, text, widths, firstHeight, lastHeight, std::nullopt, std::nullopt);
    }

    // The texts of the mask, without the numbers: every character of a result
    // that is no digit comes from them.
    QString texts() const {
        QString all;
        for (const Segment& segment : segments)
            if (segment.kind == Segment::Text) all += segment.text;
        return all;
    }
};

// The heights or width positions of one length of their decimal text.
struct LengthRange {
    int64_t first;
    int64_t last;
    int length;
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

// The ads of a set as its run makes them: their folder and file name.
class Ads {
public:
    explicit Ads(const zvAdObjectSet& set)
        : m_set(set), m_name(set.nameMask, set.name),
          m_folder(set.usefolders ? Pattern(set.folderMask, set.name) : Pattern()),
          m_widths(set.adWidths.size()),
          m_heights(set.maxHeight >= set.minHeight
                        ? int64_t(set.maxHeight) - int64_t(set.minHeight) + 1
                        : 0) {
        if (set.usefolders) {
            m_place = asSingleNames(m_folder);
            m_place.appendText(QStringLiteral("/"));
        }
        m_place.append(asSingleNames(m_name));
    }

    bool any() const { return m_widths > 0 && m_heights > 0; }
    const Pattern& name() const { return m_name; }
    const Pattern& folder() const { return m_folder; }
    // The sub-folder's name as the run makes it.
    Pattern folderPlace() const { return asSingleNames(m_folder); }

    QString fileName(int32_t widthPosition, int32_t height) const {
        return asSingleName(m_name.build(widthPosition, height));
    }
    QString folderName(int32_t widthPosition, int32_t height) const {
        return asSingleName(m_folder.build(widthPosition, height));
    }
    // The ad's place below the target folder, as the run names it.
    QString place(int32_t widthPosition, int32_t height) const {
        return m_place.build(widthPosition, height);
    }
    QString fullPath(int32_t widthPosition, int32_t height) const {
        return QDir(m_set.path).filePath(place(widthPosition, height));
    }

    // An ad whose file or folder name comes out empty is given up: it takes no
    // place. Either name is the same for every ad when its mask has no code.
    bool madeAtAll() const {
        if (!m_name.hasSlots() && fileName(1, m_set.minHeight).isEmpty()) return false;
        if (m_set.usefolders && !m_folder.hasSlots() && folderName(1, m_set.minHeight).isEmpty())
            return false;
        return true;
    }

    // The place of an ad that another ad of the set takes too.
    std::optional<QString> collision() const {
        if (!any() || !madeAtAll()) return std::nullopt;
        const int32_t firstHeight = m_set.minHeight;
        if (m_place.widthSlots == 0 && m_widths > 1) return fullPath(2, firstHeight);
        if (m_place.heightSlots == 0 && m_heights > 1) return fullPath(1, firstHeight + 1);
        // With one code missing, only one number varies, at fixed places:
        // every ad has a place of its own.
        if (m_place.widthSlots == 0 || m_place.heightSlots == 0 || m_place.readsBack())
            return std::nullopt;
        return collisionAmongLengths();
    }

private:
    // Two ads whose numbers have the same lengths differ at the places of the
    // numbers; only ads of different lengths whose places come out equally
    // long can meet. Those are compared by their places' hashes, and a place
    // whose hash was met before by the place itself.
    std::optional<QString> collisionAmongLengths() const {
        struct Group {
            LengthRange widths;
            LengthRange heights;
        };
        QHash<int64_t, QList<Group>> byTotal;
        for (const LengthRange& w : byLength(1, m_widths))
            for (const LengthRange& h : byLength(m_set.minHeight, m_set.maxHeight))
                byTotal[int64_t(m_place.widthSlots) * w.length +
                        int64_t(m_place.heightSlots) * h.length]
                    .append({w, h});
        for (const QList<Group>& groups : std::as_const(byTotal)) {
            if (groups.size() < 2) continue;
            QMultiHash<size_t, std::pair<int32_t, int32_t>> seen;
            for (const Group& group : groups)
                for (int64_t w = group.widths.first; w <= group.widths.last; ++w)
                    for (int64_t h = group.heights.first; h <= group.heights.last; ++h) {
                        const auto position = static_cast<int32_t>(w);
                        const auto height = static_cast<int32_t>(h);
                        const QString place = this->place(position, height);
                        const size_t key = qHash(place);
                        for (auto it = seen.constFind(key); it != seen.cend() && it.key() == key;
                             ++it)
                            if (this->place(it->first, it->second) == place)
                                return fullPath(position, height);
                        seen.insert(key, {position, height});
                    }
        }
        return std::nullopt;
    }

    // A pattern of one name: separators in its texts replaced; without a code
    // it is one text, made one name whole.
    static Pattern asSingleNames(const Pattern& pattern) {
        Pattern names;
        if (!pattern.hasSlots()) {
            names.appendText(asSingleName(pattern.build(1, 0)));
            return names;
        }
        names = pattern;
        for (Pattern::Segment& segment : names.segments)
            if (segment.kind == Pattern::Segment::Text)
                segment.text = withoutSeparators(segment.text);
        return names;
    }

    const zvAdObjectSet& m_set;
    Pattern m_name;
    Pattern m_folder;
    Pattern m_place; // folder, separator and file name, as single names
    int64_t m_widths;
    int64_t m_heights;
};

Fault fault(Field field, const QString& message) {
    return {field, message};
}

// A text that the scripts must carry: every character in Mac Roman and not
// more bytes than a name or path may have.
std::optional<Fault> unfit(Field field, const QString& text) {
    if (const QString message = unsupportedCharacter(text); !message.isEmpty())
        return fault(field, message);
    if (utf8Bytes(text) > kMostBytes) return fault(field, lang::kDIALOG_NAME_TOO_LONG().arg(text));
    return std::nullopt;
}

bool isQuark(const zvAdObjectSet& set) {
    return set.editorType.startsWith(QLatin1String("Quark"), Qt::CaseInsensitive);
}

// The converter's output of an EPS file, named as the transporter names it.
QString outputName(const zvAdObjectSet& set, const QString& epsName) {
    return zvFileTransporter::finalName(epsName, set.converterFileEnding, set.removeFileEnding);
}

// The names of the files the run makes of one ad.
QStringList fileNames(const zvAdObjectSet& set, const QString& name) {
    QStringList files;
    const QString eps = name + QStringLiteral(".eps");
    if (set.createAd) files << eps;
    if (set.createDocument) files << name + (isQuark(set) ? QStringLiteral(".qxd") : QString());
    if (set.createAd && set.converter > 0) files << outputName(set, eps);
    return files;
}

// Names and paths: characters and lengths.
std::optional<Fault> unfitTexts(const zvAdObjectSet& set, const Ads& ads) {
    if (auto found = unfit(Field::Name, set.name)) return found;
    if (set.path.isEmpty() || QDir::isRelativePath(set.path) || !QFileInfo(set.path).isDir())
        return fault(Field::TargetPath, lang::kDIALOG_TARGET_NOT_FOLDER());
    if (auto found = unfit(Field::TargetPath, set.path)) return found;
    if (!set.templatePath.isEmpty())
        if (auto found = unfit(Field::TemplatePath, set.templatePath)) return found;
    if (set.usefolders && set.folderMask.isEmpty())
        return fault(Field::FolderMask, lang::kDIALOG_NO_FOLDERMASK());

    // The longest results: the most digits for the width position and the
    // height.
    const auto widthPosition = static_cast<int32_t>(std::max<qsizetype>(set.adWidths.size(), 1));
    const int32_t height =
        decimalLength(set.minHeight) > decimalLength(set.maxHeight) ? set.minHeight : set.maxHeight;
    const QString name = ads.fileName(widthPosition, height);
    if (const QString c = macroman::firstUnrepresentable(ads.name().texts()); !c.isEmpty())
        return fault(Field::NameMask, lang::kDIALOG_CHARACTER_NOT_SUPPORTED().arg(c, name));
    for (const QString& file : fileNames(set, name))
        if (utf8Bytes(file) > kMostBytes)
            return fault(Field::NameMask, lang::kDIALOG_NAME_TOO_LONG().arg(file));
    if (set.usefolders) {
        const QString folder = ads.folderName(widthPosition, height);
        if (const QString c = macroman::firstUnrepresentable(ads.folder().texts()); !c.isEmpty())
            return fault(Field::FolderMask, lang::kDIALOG_CHARACTER_NOT_SUPPORTED().arg(c, folder));
        if (utf8Bytes(folder) > kMostBytes)
            return fault(Field::FolderMask, lang::kDIALOG_NAME_TOO_LONG().arg(folder));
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
           ads.folderPlace().gives(item.fileName(), set.adWidths.size(), set.minHeight,
                                   set.maxHeight);
}

std::optional<Fault> sharedHotFolder(const zvAdObjectSet& set, const Ads& ads) {
    if (set.converter <= 0) return std::nullopt;
    const QString in =
        set.proscriptInFolder.isEmpty() ? QString() : comparablePath(set.proscriptInFolder);
    const QString out =
        set.proscriptOutFolder.isEmpty() ? QString() : comparablePath(set.proscriptOutFolder);
    if (!in.isEmpty() && in == out)
        return fault(Field::OutFolder, lang::kDIALOG_HOT_FOLDERS_NOT_APART());
    if (!ads.any()) return std::nullopt;
    const QString target = comparablePath(set.path);
    if (!in.isEmpty() && isAdFolder(set, ads, target, in))
        return fault(Field::InFolder, lang::kDIALOG_HOT_FOLDERS_NOT_APART());
    if (!out.isEmpty() && isAdFolder(set, ads, target, out))
        return fault(Field::OutFolder, lang::kDIALOG_HOT_FOLDERS_NOT_APART());
    return std::nullopt;
}

std::optional<Fault> outputTakesDocument(const zvAdObjectSet& set, const Ads& ads) {
    if (set.converter <= 0 || !set.createAd || !set.createDocument || !ads.any())
        return std::nullopt;
    const QString name = ads.fileName(1, set.minHeight);
    const QString document = name + (isQuark(set) ? QStringLiteral(".qxd") : QString());
    if (!misc::sameText(outputName(set, name + QStringLiteral(".eps")), document))
        return std::nullopt;
    return fault(set.removeFileEnding ? Field::RemoveFileEnding : Field::FileEnding,
                 lang::kDIALOG_OUTPUT_TAKES_DOCUMENT().arg(document));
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

Fault check(const zvAdObjectSet& set) {
    const Ads ads(set);
    if (auto found = unfitTexts(set, ads)) return *found;
    if (const auto place = ads.collision())
        return fault(Field::NameMask, lang::kDIALOG_MASKS_SAME_PATH().arg(*place));
    if (auto found = sharedHotFolder(set, ads)) return *found;
    if (auto found = outputTakesDocument(set, ads)) return *found;
    return {};
}

bool checkBeforeRun(const zvAdObjectSet& set) {
    const Fault found = check(set);
    if (!found.failed()) return true;
    dialogs::DisplayDialog(QString(), lang::kDIALOG_SET_SKIPPED().arg(set.name, found.message));
    return false;
}

} // namespace adsetcheck
