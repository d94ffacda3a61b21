#include "generation/hot_folder_journal.h"

#include <QDir>
#include <algorithm>

#include "platform/plain_files.h"

// A record is one line: four hex digits of the CRC-16 of the rest, a tab, and
// the rest: its kind and fields, separated by tabs.
//   A id state removeExtension name tempName startPath inFolder outFolder ending document
//   S id state
//   R id
// In a field a backslash, tab, line feed or carriage return is written as a
// backslash and "\\", "t", "n" or "r".
namespace {
HotFolderJournal* installed = nullptr;

const QString kFileName = QStringLiteral("hotfolder.journal");
constexpr qsizetype kRewriteSlack = 65536;
constexpr qsizetype kRewriteFactor = 8;
constexpr int kAddFields = 11;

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
    QByteArray utf8;
    utf8.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        char c = field[i];
        if (c == '\\' && i + 1 < field.size()) {
            const char next = field[++i];
            c = next == 't' ? '\t' : next == 'n' ? '\n' : next == 'r' ? '\r' : next;
        }
        utf8.append(c);
    }
    return QString::fromUtf8(utf8);
}

QByteArray line(const QByteArray& payload) {
    const quint16 crc = qChecksum(payload);
    return QByteArray::number(crc, 16).rightJustified(4, '0') + '\t' + payload + '\n';
}

QByteArray stateLine(qint64 id, int32_t state) {
    return line("S\t" + QByteArray::number(id) + '\t' + QByteArray::number(state));
}

// The payload of an intact line; empty for a damaged one.
QByteArrayView payloadOf(QByteArrayView text) {
    if (text.size() < 6 || text[4] != '\t') return {};
    bool ok = false;
    const uint crc = text.first(4).toByteArray().toUInt(&ok, 16);
    const QByteArrayView payload = text.sliced(5);
    if (!ok || crc != qChecksum(payload)) return {};
    return payload;
}

QList<QByteArrayView> fieldsOf(QByteArrayView payload) {
    QList<QByteArrayView> fields;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= payload.size(); ++i) {
        if (i == payload.size() || payload[i] == '\t') {
            fields.append(payload.sliced(start, i - start));
            start = i + 1;
        }
    }
    return fields;
}

qint64 number(QByteArrayView field, bool* ok) {
    return field.toByteArray().toLongLong(ok);
}

bool decodeAdd(QByteArrayView payload, HotFolderRecord& record) {
    const QList<QByteArrayView> f = fieldsOf(payload);
    if (f.size() != kAddFields || f[0] != "A") return false;
    bool idOk = false, stateOk = false;
    record.id = number(f[1], &idOk);
    record.state = static_cast<int32_t>(number(f[2], &stateOk));
    record.removeExtension = f[3] == "1";
    record.name = unescaped(f[4]);
    record.tempName = unescaped(f[5]);
    record.startPath = unescaped(f[6]);
    record.inFolder = unescaped(f[7]);
    record.outFolder = unescaped(f[8]);
    record.exportExtension = unescaped(f[9]);
    record.documentPath = unescaped(f[10]);
    return idOk && stateOk && record.id > 0;
}
} // namespace

HotFolderJournal::HotFolderJournal(QString filePath)
    : m_filePath(std::move(filePath)), m_file(m_filePath) {}

HotFolderJournal* HotFolderJournal::current() {
    return installed;
}

HotFolderJournal* HotFolderJournal::install(HotFolderJournal* journal) {
    HotFolderJournal* previous = installed;
    installed = journal;
    return previous;
}

QString HotFolderJournal::fileIn(const QString& folder) {
    return QDir(folder).filePath(kFileName);
}

bool HotFolderJournal::open() {
    m_file.close();
    m_live.clear();
    m_nextId = 1;
    read();
    rewrite();
    return m_file.isOpen();
}

void HotFolderJournal::read() {
    QFile file(m_filePath);
    if (!file.open(QIODevice::ReadOnly)) return;
    const QByteArray text = file.readAll();
    qsizetype start = 0;
    // A last line without its line feed is torn: it is left out.
    for (qsizetype end = text.indexOf('\n'); end >= 0; end = text.indexOf('\n', start)) {
        const QByteArrayView payload = payloadOf(QByteArrayView(text).sliced(start, end - start));
        start = end + 1;
        if (payload.isEmpty()) continue;
        const QList<QByteArrayView> f = fieldsOf(payload);
        bool ok = false;
        const qint64 id = f.size() > 1 ? number(f[1], &ok) : 0;
        if (!ok || id <= 0) continue;
        if (f[0] == "A") {
            HotFolderRecord record;
            if (!decodeAdd(payload, record)) continue;
            m_live.insert(id, {payload.toByteArray(), record.state, record.state});
            m_nextId = std::max(m_nextId, id + 1);
        } else if (f[0] == "S" && f.size() == 3) {
            const auto it = m_live.find(id);
            bool stateOk = false;
            const auto state = static_cast<int32_t>(number(f[2], &stateOk));
            if (it != m_live.end() && stateOk) it->state = state;
        } else if (f[0] == "R") {
            m_live.remove(id);
        }
    }
    // The lines kept are payloads; they become whole records again on writing.
    for (Live& live : m_live)
        live.addLine = line(live.addLine);
}

bool HotFolderJournal::rewrite() {
    QByteArray text;
    for (auto it = m_live.cbegin(); it != m_live.cend(); ++it) {
        text += it->addLine;
        if (it->state != it->addedState) text += stateLine(it.key(), it->state);
    }
    const QString fresh = m_filePath + QStringLiteral(".new");
    QFile::remove(fresh);
    QFile file(fresh);
    const bool written = file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
    file.close();
    m_file.close();
    if (!written || file.error() != QFileDevice::NoError ||
        !plainfiles::replace(fresh, m_filePath)) {
        QFile::remove(fresh);
        // Changes go on into the old file, after a line feed that ends a record
        // torn by a short write.
        if (m_file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
            m_file.write("\n");
        return false;
    }
    m_lines = 0;
    for (const Live& live : std::as_const(m_live))
        m_lines += live.state != live.addedState ? 2 : 1;
    return m_file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered);
}

void HotFolderJournal::append(const QByteArray& record) {
    if (!m_file.isOpen()) return;
    if (m_live.isEmpty() && m_file.resize(0)) {
        // Nothing is left in flight: an empty file says so, at no cost.
        m_lines = 0;
        return;
    }
    ++m_lines;
    // A short write would leave a torn record in the middle: the file is then
    // written anew from what is held. So is a file whose records of files that
    // have left outnumber the others by far; this happens seldom, as the file is
    // emptied whenever nothing is in flight.
    if (m_lines > kRewriteSlack + kRewriteFactor * m_live.size() ||
        m_file.write(record) != record.size())
        rewrite();
}

QList<HotFolderRecord> HotFolderJournal::records() const {
    QList<HotFolderRecord> records;
    records.reserve(m_live.size());
    for (const Live& live : m_live) {
        HotFolderRecord record;
        if (!decodeAdd(payloadOf(QByteArrayView(live.addLine).chopped(1)), record)) continue;
        record.state = live.state;
        records.append(record);
    }
    std::sort(records.begin(), records.end(),
              [](const HotFolderRecord& a, const HotFolderRecord& b) { return a.id < b.id; });
    return records;
}

qint64 HotFolderJournal::add(const HotFolderRecord& record) {
    if (!m_file.isOpen()) return 0;
    const qint64 id = m_nextId++;
    const QByteArray payload =
        "A\t" + QByteArray::number(id) + '\t' + QByteArray::number(record.state) + '\t' +
        (record.removeExtension ? '1' : '0') + '\t' + escaped(record.name) + '\t' +
        escaped(record.tempName) + '\t' + escaped(record.startPath) + '\t' +
        escaped(record.inFolder) + '\t' + escaped(record.outFolder) + '\t' +
        escaped(record.exportExtension) + '\t' + escaped(record.documentPath);
    const QByteArray written = line(payload);
    m_live.insert(id, {written, record.state, record.state});
    append(written);
    return id;
}

void HotFolderJournal::setState(qint64 id, int32_t state) {
    const auto it = m_live.find(id);
    if (it == m_live.end() || it->state == state) return;
    it->state = state;
    append(stateLine(id, state));
}

void HotFolderJournal::remove(qint64 id) {
    if (!m_live.remove(id)) return;
    append(line("R\t" + QByteArray::number(id)));
}
