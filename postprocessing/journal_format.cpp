/*
 * Writes and reads the journal's text records. Each writer escapes its fields, joins them with
 * tabs after a kind letter, and hands the payload to line(), which puts a four-hex-digit CRC-16 in
 * front and a line feed after. Reading goes the other way: payloadOf checks the checksum, fieldsOf
 * splits at tabs, number and validId parse ids and states, and decodeAdd or decodeHeader fill the
 * caller's values. ownRecord and tempNameHash judge an addition's raw fields before it is taken
 * up. The functions keep no state between calls.
 */
#include "postprocessing/journal_format.h"

#include "postprocessing/hot_folder_journal.h"
#include "postprocessing/hot_folder_names.h"

namespace journalformat {

// Escaping works on the UTF-8 bytes. Multibyte sequences use only bytes of 0x80 and above, so they
// are never altered. A field then never holds a raw tab or line feed, and splitting into lines and
// fields sees only separators.
QByteArray escaped(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    QByteArray result;
    result.reserve(utf8.size());
    for (const char c : utf8) {
        switch (c) {
        case '\\':
            result.append("\\\\");
            break;
        case '\t':
            result.append("\\t");
            break;
        case '\n':
            result.append("\\n");
            break;
        case '\r':
            result.append("\\r");
            break;
        default:
            result.append(c);
        }
    }
    return result;
}

QString unescaped(QByteArrayView field) {
    qsizetype slash = field.indexOf('\\');
    if (slash < 0) return QString::fromUtf8(field);
    // The runs between escapes are copied whole: a message is mostly such runs.
    QByteArray utf8;
    utf8.reserve(field.size());
    qsizetype from = 0;
    // The loop stops at a backslash that is the last byte, and the append after it keeps that
    // backslash as it is. Any character after a backslash other than t, n or r stands for itself:
    // "a\\tb" gives "a", a tab, "b", and "\\\\" gives one backslash.
    for (; slash >= 0 && slash + 1 < field.size(); slash = field.indexOf('\\', from)) {
        utf8.append(field.sliced(from, slash - from));
        const char next = field[slash + 1];
        utf8.append(next == 't' ? '\t' : next == 'n' ? '\n' : next == 'r' ? '\r' : next);
        from = slash + 2;
    }
    utf8.append(field.sliced(from));
    return QString::fromUtf8(utf8);
}

QByteArray line(const QByteArray& payload) {
    const quint16 crc = qChecksum(payload);
    // A checksum of 0x3a becomes "003a", so the checksum always fills exactly the first four bytes
    // and payloadOf can find it there.
    return QByteArray::number(crc, 16).rightJustified(4, '0') + '\t' + payload + '\n';
}

QByteArray addLine(qint64 id, const HotFolderRecord& record) {
    // The folder identity is written only when it is known, giving twelve fields; otherwise there
    // are eleven, which addFieldsOf accepts as well. Its text goes in without escaping.
    return line("A\t" + QByteArray::number(id) + '\t' + QByteArray::number(record.state) + '\t' +
                (record.removeExtension ? '1' : '0') + '\t' + escaped(record.name) + '\t' +
                escaped(record.tempName) + '\t' + escaped(record.startPath) + '\t' +
                escaped(record.inFolder) + '\t' + escaped(record.outFolder) + '\t' +
                escaped(record.exportExtension) + '\t' + escaped(record.documentPath) +
                (record.startFolder.known() ? '\t' + record.startFolder.text() : QByteArray()));
}

QByteArray stateLine(qint64 id, int32_t state, int32_t outputsToCome) {
    QByteArray payload = "S\t" + QByteArray::number(id) + '\t' + QByteArray::number(state);
    // An outputsToCome of 1 is left out; readState reads a missing fourth field as 1.
    if (outputsToCome != 1) payload += '\t' + QByteArray::number(outputsToCome);
    return line(payload);
}

QByteArray removeLine(qint64 id) {
    return line("R\t" + QByteArray::number(id));
}

QByteArray tellLine(qint64 id, const QByteArray& message) {
    QByteArray payload = "T\t" + QByteArray::number(id);
    if (!message.isEmpty()) payload += '\t' + message;
    return line(payload);
}

QByteArray headerLine(qint64 length, qint64 live) {
    // The fixed widths keep the line at 35 bytes (5 + 2 + 16 + 1 + 10 + 1), the length of
    // kHeaderSize, so it can be written again in its place.
    return line("H\t" + QByteArray::number(length).rightJustified(16, '0') + '\t' +
                QByteArray::number(live).rightJustified(10, '0'));
}

QByteArrayView payloadOf(QByteArrayView text) {
    // The text has no line feed. The shortest line accepted is four digits, a tab and a one-byte
    // payload.
    if (text.size() < 6 || text[4] != '\t') return {};
    uint crc = 0;
    for (qsizetype i = 0; i < 4; ++i) {
        const char c = text[i];
        const int digit = c >= '0' && c <= '9'   ? c - '0'
                          : c >= 'a' && c <= 'f' ? c - 'a' + 10
                          : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                 : -1;
        if (digit < 0) return {};
        crc = crc * 16 + uint(digit);
    }
    const QByteArrayView payload = text.sliced(5);
    if (crc != qChecksum(payload)) return {};
    return payload;
}

QByteArrayView heldPayload(const QByteArray& line) {
    // The line is not checked here; it must have the five-byte prefix and the trailing line feed
    // that line() gives it.
    return QByteArrayView(line).sliced(5).chopped(1);
}

int fieldsOf(QByteArrayView payload, QByteArrayView* fields, int max) {
    int count = 0;
    qsizetype start = 0;
    // The position just past the end acts as a final tab, so the last field is always taken and an
    // empty payload gives one empty field. For "S\t5\t3" with max 4 the answer is 3.
    for (qsizetype i = 0; i <= payload.size(); ++i) {
        if (i < payload.size() && payload[i] != '\t') continue;
        if (count == max) return max + 1;
        fields[count++] = payload.sliced(start, i - start);
        start = i + 1;
    }
    return count;
}

bool number(QByteArrayView field, qint64& value) {
    // Eighteen digits at most: never an overflow, and every id and state fits.
    if (field.isEmpty() || field.size() > 19 || (field[0] != '-' && field.size() > 18))
        return false;
    bool negative = field[0] == '-';
    qint64 result = 0;
    for (qsizetype i = negative ? 1 : 0; i < field.size(); ++i) {
        if (field[i] < '0' || field[i] > '9') return false;
        result = result * 10 + (field[i] - '0');
    }
    // A lone "-" has no digits and is refused.
    if (negative && field.size() == 1) return false;
    value = negative ? -result : result;
    return true;
}

bool validId(qint64 id) {
    return id > 0 && id <= kMaxId;
}

int addFieldsOf(QByteArrayView payload, QByteArrayView (&fields)[kAddFieldsWithFolder]) {
    const int count = fieldsOf(payload, fields, kAddFieldsWithFolder);
    return count == kAddFields || count == kAddFieldsWithFolder ? count : 0;
}

bool decodeAdd(QByteArrayView payload, HotFolderRecord& record) {
    QByteArrayView f[kAddFieldsWithFolder];
    const int count = addFieldsOf(payload, f);
    if (count == 0 || f[0] != "A") return false;
    qint64 state = 0;
    if (!number(f[1], record.id) || !validId(record.id) || !number(f[2], state)) return false;
    record.state = static_cast<int32_t>(state);
    // Any value other than "1" reads as false.
    record.removeExtension = f[3] == "1";
    record.name = unescaped(f[4]);
    record.tempName = unescaped(f[5]);
    record.startPath = unescaped(f[6]);
    record.inFolder = unescaped(f[7]);
    record.outFolder = unescaped(f[8]);
    record.exportExtension = unescaped(f[9]);
    record.documentPath = unescaped(f[10]);
    record.startFolder =
        count == kAddFieldsWithFolder ? FolderIdentity::fromText(f[11]) : FolderIdentity();
    return true;
}

namespace {
bool plainName(QByteArrayView field) {
    // A slash or null cannot be hidden by escaping, so the raw field is checked for them. "." and
    // ".." are compared after unescaping.
    if (field.isEmpty() || field.contains('/') || field.contains('\0')) return false;
    const QString name = unescaped(field);
    return name != QLatin1String(".") && name != QLatin1String("..");
}

// An absolute path without "." or ".." parts, as the program records its folders.
bool ownFolder(QByteArrayView field) {
    if (!field.startsWith('/') || field.contains('\0')) return false;
    // Empty parts, as from "//" or a trailing slash, pass. "/a/../b" fails at "..".
    for (qsizetype at = 1; at <= field.size();) {
        qsizetype end = field.indexOf('/', at);
        if (end < 0) end = field.size();
        const QByteArrayView part = field.sliced(at, end - at);
        if (part == "." || part == "..") return false;
        at = end + 1;
    }
    return true;
}

bool ownTempName(QByteArrayView tempName, QByteArrayView ending) {
    if (!tempName.endsWith(ending) || ending.contains('/') || ending.contains('\0')) return false;
    const QByteArrayView stem = tempName.chopped(ending.size());
    // The whole stem must be a temporary stem as hotfoldernames measures it, not just begin with
    // one.
    return hotfoldernames::temporaryStemLength(stem) == stem.size();
}
} // namespace

bool ownRecord(const QByteArrayView (&f)[kAddFieldsWithFolder], int count) {
    return plainName(f[4]) && f[4].endsWith(".eps") && ownTempName(f[5], f[9]) && ownFolder(f[6]) &&
           ownFolder(f[7]) && ownFolder(f[8]) && (f[10].isEmpty() || ownFolder(f[10])) &&
           (count == kAddFields || FolderIdentity::fromText(f[11]).known());
}

size_t tempNameHash(QByteArrayView field) {
    // The field as written, unless something in it was escaped.
    return !field.contains('\\') ? hotfoldernames::nameHash(field)
                                 : hotfoldernames::nameHash(unescaped(field).toUtf8());
}

bool decodeHeader(QByteArrayView payload, qint64& length, qint64& live) {
    QByteArrayView f[3];
    // The payload is 29 bytes: the 35-byte line without the checksum, its tab and the line feed.
    // The length counts the header line itself, so it is never below kHeaderSize.
    return payload.size() == kHeaderSize - 6 && fieldsOf(payload, f, 3) == 3 && f[0] == "H" &&
           number(f[1], length) && number(f[2], live) && length >= kHeaderSize && live >= 0;
}

} // namespace journalformat
