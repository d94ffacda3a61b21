#include "generation/hot_folder_journal.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <algorithm>

#include "model/lang.h"
#include "platform/plain_files.h"
#include "platform/service_slot.h"

// A record is one line: four hex digits of the CRC-16 of the rest, a tab, and
// the rest: its kind and fields, separated by tabs.
//   A id state removeExtension name tempName startPath inFolder outFolder ending document
//   S id state
//   R id
// In a field a backslash, tab, line feed or carriage return is written as a
// backslash and "\\", "t", "n" or "r".
namespace {
ServiceSlot<HotFolderJournal*> installed;

const QString kFileName = QStringLiteral("hotfolder.journal");
constexpr qsizetype kRewriteSlack = 65536;
constexpr qsizetype kRewriteFactor = 8;
// A rewrite holds up the window for as long as it writes what is in flight:
// while more files than this are in flight the file is left to grow, up to a
// bound on its records, since it is emptied once nothing is in flight and
// rewritten at every start.
constexpr qsizetype kQuickRewrite = 1024;
constexpr qsizetype kMostLines = 1 << 20;
constexpr int kAddFields = 11;
// Ids grow by one per file from the largest one read: this bound keeps them far
// from overflowing, and a larger one can only be damage.
constexpr qint64 kMaxId = qint64(1) << 53;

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
    return idOk && stateOk && record.id > 0 && record.id <= kMaxId;
}

// A write cut short without an error of its own: the disk is full.
QString writeError(const QFile& file) {
    return file.error() != QFileDevice::NoError ? file.errorString() : lang::kDIALOG_DISK_FULL();
}

// Why the file could not be opened, in the user's words where they are known.
QString openError(const QFile& file) {
    return QFileInfo(file.fileName()).isDir() ? lang::kDIALOG_JOURNAL_IS_FOLDER()
                                              : file.errorString();
}
} // namespace

HotFolderJournal::HotFolderJournal(QString filePath)
    : m_filePath(std::move(filePath)), m_file(m_filePath) {}

HotFolderJournal* HotFolderJournal::current() {
    return installed.get();
}

HotFolderJournal* HotFolderJournal::install(HotFolderJournal* journal) {
    return installed.exchange(journal);
}

QString HotFolderJournal::fileIn(const QString& folder) {
    return QDir(folder).filePath(kFileName);
}

bool HotFolderJournal::open() {
    m_file.close();
    m_live.clear();
    m_nextId = 1;
    m_error.clear();
    m_damaged = 0;
    m_damagedCopy.clear();
    m_size = 0;
    m_torn = false;
    // A file that is there but cannot be read is left as it is.
    if (!read()) return false;
    if (m_damaged > 0) {
        // The damaged records are kept as they were, for whoever can mend them.
        m_damagedCopy = m_filePath + QStringLiteral(".damaged");
        QFile::remove(m_damagedCopy);
        if (!QFile::copy(m_filePath, m_damagedCopy)) {
            // No copy: the file itself keeps them, and changes go on after them.
            m_damagedCopy = m_filePath;
            reopen();
            return m_file.isOpen();
        }
    }
    rewrite();
    return m_file.isOpen();
}

bool HotFolderJournal::read() {
    // A program stopped between removing the old file and renaming the new one
    // left the new one whole.
    const QString fresh = m_filePath + QStringLiteral(".new");
    if (!plainfiles::exists(m_filePath) && plainfiles::exists(fresh))
        plainfiles::renameNew(fresh, m_filePath);
    const QFileInfo info(m_filePath);
    if (!info.exists() && !info.isSymLink()) return true;
    QFile file(m_filePath);
    if (!file.open(QIODevice::ReadOnly)) {
        m_error = openError(file);
        return false;
    }
    const QByteArray text = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        m_error = file.errorString();
        return false;
    }
    // Damaged records of files that were added: counted unless a later record
    // removed the file. Other damaged lines count once each, but damaged state
    // and removal records, which hold no file.
    QSet<qint64> damagedAdds;
    int damagedOther = 0;
    const auto damaged = [&](QByteArrayView raw) {
        const QByteArrayView rest = raw.size() > 4 && raw[4] == '\t' ? raw.sliced(5) : raw;
        if (rest.trimmed().isEmpty() || rest.startsWith("S\t") || rest.startsWith("R\t")) return;
        const QList<QByteArrayView> f = fieldsOf(rest);
        bool ok = false;
        const qint64 id = f.size() > 1 && f[0] == "A" ? number(f[1], &ok) : 0;
        if (ok && id > 0)
            damagedAdds.insert(id);
        else
            ++damagedOther;
    };

    qsizetype start = 0;
    // A last line without its line feed is torn: it is left out.
    for (qsizetype end = text.indexOf('\n'); end >= 0; end = text.indexOf('\n', start)) {
        const QByteArrayView raw = QByteArrayView(text).sliced(start, end - start);
        start = end + 1;
        const QByteArrayView payload = payloadOf(raw);
        if (payload.isEmpty()) {
            damaged(raw);
            continue;
        }
        const QList<QByteArrayView> f = fieldsOf(payload);
        bool ok = false;
        const qint64 id = f.size() > 1 ? number(f[1], &ok) : 0;
        if (!ok || id <= 0 || id > kMaxId) {
            damaged(raw);
            continue;
        }
        if (f[0] == "A") {
            HotFolderRecord record;
            if (!decodeAdd(payload, record)) {
                damaged(raw);
                continue;
            }
            m_live.insert(id, {payload.toByteArray(), record.state, record.state});
            m_nextId = std::max(m_nextId, id + 1);
        } else if (f[0] == "S" && f.size() == 3) {
            const auto it = m_live.find(id);
            bool stateOk = false;
            const auto state = static_cast<int32_t>(number(f[2], &stateOk));
            if (it != m_live.end() && stateOk) it->state = state;
        } else if (f[0] == "R") {
            m_live.remove(id);
            damagedAdds.remove(id);
        }
    }
    m_size = start; // up to the last whole line
    m_damaged = static_cast<int>(damagedAdds.size()) + damagedOther;
    // The lines kept are payloads; they become whole records again on writing.
    for (Live& live : m_live)
        live.addLine = line(live.addLine);
    return true;
}

qint64 HotFolderJournal::write(QFile& file, const QByteArray& bytes) {
    if (m_writeLimit < 0) return file.write(bytes);
    const qint64 allowed = std::min<qint64>(m_writeLimit, bytes.size());
    const qint64 written = allowed > 0 ? file.write(bytes.constData(), allowed) : 0;
    if (written > 0) m_writeLimit -= written;
    return written;
}

void HotFolderJournal::reopen() {
    m_file.close();
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
        m_error = m_file.errorString();
        return;
    }
    // A torn last record is cut off, so that the next starts on a line of its own.
    const qint64 size = m_file.size();
    if (size > m_size) {
        m_torn = !m_file.resize(m_size);
    } else if (size < m_size) {
        // Shorter than known: what it ends with is not known either.
        m_size = size;
        m_torn = size > 0;
    }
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
    const bool written = file.open(QIODevice::WriteOnly) && write(file, text) == text.size();
    if (!written) m_error = writeError(file);
    file.close();
    m_file.close();
    // The old file goes before the new one takes its name: renaming over it
    // would make the file system write the new one out to disk there and then.
    // Should the program stop in between, the next start takes the new one.
    if (!written || file.error() != QFileDevice::NoError ||
        (!plainfiles::remove(m_filePath) && plainfiles::exists(m_filePath)) ||
        !plainfiles::renameNew(fresh, m_filePath)) {
        if (plainfiles::exists(m_filePath)) {
            QFile::remove(fresh);
        } else if (!plainfiles::renameNew(fresh, m_filePath)) {
            m_error = m_file.errorString();
            return false;
        }
        // Changes go on into the old file.
        reopen();
        return false;
    }
    m_lines = 0;
    for (const Live& live : std::as_const(m_live))
        m_lines += live.state != live.addedState ? 2 : 1;
    m_size = text.size();
    m_torn = false;
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
        m_error = m_file.errorString();
        return false;
    }
    return true;
}

bool HotFolderJournal::append(const QByteArray& record) {
    if (!m_file.isOpen()) {
        if (m_error.isEmpty()) m_error = m_file.errorString();
        return false;
    }
    if (m_live.isEmpty() && m_file.resize(0)) {
        // Nothing is left in flight: an empty file says so, at no cost.
        m_lines = 0;
        m_size = 0;
        m_torn = false;
        return true;
    }
    // The records of files that have left outnumber the others by far: the file
    // is written anew from what is held. This happens seldom, as the file is
    // emptied whenever nothing is in flight.
    const qsizetype live = m_live.size();
    const bool excess = live <= kQuickRewrite ? m_lines + 1 > kRewriteSlack + kRewriteFactor * live
                                              : m_lines + 1 > kMostLines;
    if (excess && rewrite()) return true;

    const QByteArray bytes = m_torn ? '\n' + record : record;
    const qint64 written = write(m_file, bytes);
    if (written == bytes.size()) {
        m_size = m_torn ? m_file.size() : m_size + written;
        m_torn = false;
        ++m_lines;
        return true;
    }
    m_error = writeError(m_file);
    // The torn record is cut off again; where that fails too, the next record
    // begins with a line feed of its own.
    if (written > 0 && !m_file.resize(m_size)) m_torn = true;
    return false;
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
    if (!m_file.isOpen() || m_nextId > kMaxId) {
        if (m_error.isEmpty()) m_error = m_file.errorString();
        return 0;
    }
    const qint64 id = m_nextId;
    const QByteArray payload =
        "A\t" + QByteArray::number(id) + '\t' + QByteArray::number(record.state) + '\t' +
        (record.removeExtension ? '1' : '0') + '\t' + escaped(record.name) + '\t' +
        escaped(record.tempName) + '\t' + escaped(record.startPath) + '\t' +
        escaped(record.inFolder) + '\t' + escaped(record.outFolder) + '\t' +
        escaped(record.exportExtension) + '\t' + escaped(record.documentPath);
    const QByteArray written = line(payload);
    m_live.insert(id, {written, record.state, record.state});
    if (!append(written)) {
        m_live.remove(id);
        return 0;
    }
    ++m_nextId;
    return id;
}

bool HotFolderJournal::setState(qint64 id, int32_t state) {
    const auto it = m_live.find(id);
    if (it == m_live.end() || it->state == state) return true;
    const int32_t before = it->state;
    it->state = state;
    if (append(stateLine(id, state))) return true;
    m_live[id].state = before;
    return false;
}

bool HotFolderJournal::remove(qint64 id) {
    if (!m_live.remove(id)) return true;
    return append(line("R\t" + QByteArray::number(id)));
}
