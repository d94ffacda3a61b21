#include "platform/mac_roman.h"

#include <QStringList>
#include <array>
#include <cstring>

namespace macroman {
namespace {

// The characters of the bytes 0x80-0xFF (Apple's mapping, with the euro sign
// at 0xDB); the bytes below 0x80 are ASCII.
constexpr std::array<char16_t, 128> kUpperHalf = {
    0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1, //
    0x00E0, 0x00E2, 0x00E4, 0x00E3, 0x00E5, 0x00E7, 0x00E9, 0x00E8, //
    0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF, 0x00F1, 0x00F3, //
    0x00F2, 0x00F4, 0x00F6, 0x00F5, 0x00FA, 0x00F9, 0x00FB, 0x00FC, //
    0x2020, 0x00B0, 0x00A2, 0x00A3, 0x00A7, 0x2022, 0x00B6, 0x00DF, //
    0x00AE, 0x00A9, 0x2122, 0x00B4, 0x00A8, 0x2260, 0x00C6, 0x00D8, //
    0x221E, 0x00B1, 0x2264, 0x2265, 0x00A5, 0x00B5, 0x2202, 0x2211, //
    0x220F, 0x03C0, 0x222B, 0x00AA, 0x00BA, 0x03A9, 0x00E6, 0x00F8, //
    0x00BF, 0x00A1, 0x00AC, 0x221A, 0x0192, 0x2248, 0x2206, 0x00AB, //
    0x00BB, 0x2026, 0x00A0, 0x00C0, 0x00C3, 0x00D5, 0x0152, 0x0153, //
    0x2013, 0x2014, 0x201C, 0x201D, 0x2018, 0x2019, 0x00F7, 0x25CA, //
    0x00FF, 0x0178, 0x2044, 0x20AC, 0x2039, 0x203A, 0xFB01, 0xFB02, //
    0x2021, 0x00B7, 0x201A, 0x201E, 0x2030, 0x00C2, 0x00CA, 0x00C1, //
    0x00CB, 0x00C8, 0x00CD, 0x00CE, 0x00CF, 0x00CC, 0x00D3, 0x00D4, //
    0xF8FF, 0x00D2, 0x00DA, 0x00DB, 0x00D9, 0x0131, 0x02C6, 0x02DC, //
    0x00AF, 0x02D8, 0x02D9, 0x02DA, 0x00B8, 0x02DD, 0x02DB, 0x02C7, //
};

// The Mac Roman byte of every character of the basic plane; 0 where Mac Roman
// has none (the character 0 itself is ASCII and never looked up).
struct ByteTable {
    std::array<unsigned char, 0x10000> bytes{};
    ByteTable() {
        for (unsigned b = 0; b < 0x80; ++b)
            bytes[b] = static_cast<unsigned char>(b);
        for (unsigned i = 0; i < 128; ++i)
            bytes[kUpperHalf[i]] = static_cast<unsigned char>(0x80 + i);
    }
};

const ByteTable& byteTable() {
    static const ByteTable table;
    return table;
}

// The text composed first, then character by character; "?" where Mac Roman
// has no byte.
QByteArray composedFromUnicode(const QString& text) {
    const QString composed = text.normalized(QString::NormalizationForm_C);
    const auto& table = byteTable().bytes;
    QByteArray bytes;
    bytes.reserve(composed.size());
    for (const char32_t c : composed.toUcs4()) {
        const unsigned char byte = c < table.size() ? table[c] : 0;
        bytes.append(byte != 0 || c == 0 ? static_cast<char>(byte) : '?');
    }
    return bytes;
}

// The bytes of a text of ASCII and Mac Roman characters only, which is
// composed already (none of them combines with another), straight through the
// table into out; false at the first other character.
bool tableBytes(QStringView text, char* out) {
    const auto& table = byteTable().bytes;
    const char16_t* units = text.utf16();
    const qsizetype size = text.size();
    qsizetype i = 0;
    while (i < size) {
        // Four ASCII characters at a time: the low byte of each unit, packed in
        // the same order of bytes as the units.
        quint64 four = 0;
        if (i + 4 <= size &&
            (std::memcpy(&four, units + i, sizeof four), (four & 0xFF80FF80FF80FF80ULL) == 0)) {
            const auto bytes =
                static_cast<quint32>((four & 0xFF) | ((four >> 8) & 0xFF00) |
                                     ((four >> 16) & 0xFF0000) | ((four >> 24) & 0xFF000000));
            std::memcpy(out + i, &bytes, sizeof bytes);
            i += 4;
            continue;
        }
        const char16_t unit = units[i];
        const unsigned char byte = table[unit];
        if (byte == 0 && unit != 0) return false;
        out[i++] = static_cast<char>(byte);
    }
    return true;
}

} // namespace

// Any character outside ASCII and Mac Roman sends the whole text the long way.
QByteArray fromUnicode(const QString& text) {
    QByteArray bytes(text.size(), Qt::Uninitialized);
    return tableBytes(text, bytes.data()) ? bytes : composedFromUnicode(text);
}

QByteArray fromUnicodeLines(const QStringList& lines, char separator) {
    qsizetype size = lines.isEmpty() ? 0 : lines.size() - 1;
    for (const QString& line : lines)
        size += line.size();
    QByteArray bytes(size, Qt::Uninitialized);
    char* out = bytes.data();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0) *out++ = separator;
        if (!tableBytes(lines.at(i), out)) return fromUnicode(lines.join(QLatin1Char(separator)));
        out += lines.at(i).size();
    }
    return bytes;
}

QString toUnicode(const QByteArray& bytes) {
    const qsizetype size = bytes.size();
    QString text(size, Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    const char* in = bytes.constData();
    for (qsizetype i = 0; i < size; ++i) {
        const auto b = static_cast<unsigned char>(in[i]);
        out[i] = b < 0x80 ? char16_t(b) : kUpperHalf[b - 0x80];
    }
    return text;
}

QString firstUnrepresentable(const QString& text) {
    for (const char32_t c : text.normalized(QString::NormalizationForm_C).toUcs4()) {
        if (c < 0x80) continue;
        const QString character = QString::fromUcs4(&c, 1);
        if (fromUnicode(character) == "?") return character;
    }
    return QString();
}

} // namespace macroman
