#pragma once

// A name mask taken apart, and what the set checks need to reason about the
// names a run makes from it without making every name: lengths in bytes,
// the numbers' lengths by range, and hashes that join.
#include <QChar>
#include <QList>
#include <QString>
#include <QStringView>
#include <algorithm>
#include <cstdint>
#include <optional>

#include "generation/ad_set_check.h"
#include "model/misc.h"

namespace adsetcheck::masks {

// What the file system takes as one name, in bytes of its composed UTF-8 form.
inline constexpr qsizetype kMostBytes = 255;

inline const QString kWidthCode = QStringLiteral("<W#>");
inline const QString kHeightCode = QStringLiteral("<H#>");
inline const QString kNameCode = QStringLiteral("<N>");
inline const QString kEpsEnding = QStringLiteral(".eps");

inline bool isAsciiDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// A character that a number put into a mask can give: a digit, or the minus
// sign of a height.
inline bool isNumberCharacter(QChar c) {
    return isAsciiDigit(c) || c == QLatin1Char('-');
}

inline QString composed(const QString& text) {
    return text.normalized(QString::NormalizationForm_C);
}

// The bytes of the text's UTF-8 form, counted without making it (each half of
// a surrogate pair counts two of the pair's four).
inline qsizetype utf8Bytes(QStringView text) {
    qsizetype bytes = 0;
    for (const QChar c : text)
        bytes += c.unicode() < 0x80 ? 1 : c.unicode() < 0x800 ? 2 : c.isSurrogate() ? 2 : 3;
    return bytes;
}

inline qsizetype diskBytes(const QString& name) {
    return utf8Bytes(composed(name));
}

// The separators of a path that a masked name must not hold.
inline QString withoutSeparators(QString name) {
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

inline int decimalLength(int64_t value) {
    return static_cast<int>(QString::number(value).size());
}

// [first, last] cut where the length of the decimal text changes.
inline QList<LengthRange> byLength(int64_t first, int64_t last) {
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

inline QString caseFolded(const QString& text) {
    return text.toCaseFolded();
}

// A pattern of single names as the run makes them: separators in its texts
// replaced, composed; without a code it is one text, made one name whole.
inline Pattern madeNames(const Pattern& pattern) {
    if (!pattern.hasSlots()) {
        Pattern names;
        names.appendText(madeName(pattern.build(1, 0)));
        return names;
    }
    return pattern.withTexts([](const QString& text) { return composed(withoutSeparators(text)); });
}

} // namespace adsetcheck::masks
