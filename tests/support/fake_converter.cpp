/*
 * Fakes a converter on two folders. step first writes one more chunk of each output in progress,
 * then consumes each readable input, removing it. Instant mode writes the output at once. Slow
 * mode creates an empty file and queues the output. Fail mode writes nothing. take and deliver let
 * a test hold outputs back and write each when it chooses.
 */
#include "fake_converter.h"

#include <QDir>
#include <QFile>

FakeConverter::FakeConverter(QString inFolder, QString outFolder, Mode mode, int chunks)
    : m_in(std::move(inFolder)), m_out(std::move(outFolder)), m_mode(mode), m_chunks(chunks) {}

QByteArray FakeConverter::outputFor(const QByteArray& input) {
    return "%PDF-1.4 converted\n" + input;
}

// Pending outputs are handled before new inputs, so a file found in this step stays empty until
// the next one.
void FakeConverter::step() {
    // Go on with outputs that are still being written.
    for (auto it = m_pending.begin(); it != m_pending.end();) {
        QFile out(QDir(m_out).filePath(it.key()));
        out.open(QIODevice::Append);
        out.write(it->rest.left(it->chunk));
        it->rest.remove(0, it->chunk);
        // Example: a 30-byte output with 3 chunks has a chunk of 11, written as 11, 11 and 8 bytes
        // over three steps.
        it = it->rest.isEmpty() ? m_pending.erase(it) : std::next(it);
    }
    const QStringList inputs = QDir(m_in).entryList(QDir::Files);
    for (const QString& name : inputs) {
        QFile in(QDir(m_in).filePath(name));
        if (!in.open(QIODevice::ReadOnly)) continue;
        const QByteArray output = outputFor(in.readAll());
        in.close();
        in.remove();
        if (m_mode == Mode::Fail) continue;
        if (m_mode == Mode::Instant) {
            QFile out(QDir(m_out).filePath(name));
            out.open(QIODevice::WriteOnly);
            out.write(output);
        } else {
            QFile(QDir(m_out).filePath(name)).open(QIODevice::WriteOnly); // appears empty first
            // The +1 keeps the chunk at least 1 byte even when the output is shorter than the
            // number of chunks, and it finishes in at most that many steps.
            m_pending.insert(name, {output, output.size() / m_chunks + 1});
        }
    }
}

QStringList FakeConverter::take() {
    const QStringList inputs = QDir(m_in).entryList(QDir::Files);
    for (const QString& name : inputs) {
        QFile in(QDir(m_in).filePath(name));
        if (!in.open(QIODevice::ReadOnly)) continue;
        m_taken.insert(name, outputFor(in.readAll()));
        in.close();
        in.remove();
    }
    // Answers every listed name, including any that could not be opened and so were not taken.
    return inputs;
}

void FakeConverter::deliver(const QString& name) {
    QFile out(QDir(m_out).filePath(name));
    out.open(QIODevice::WriteOnly);
    // QMap::take removes the entry; a name never taken writes an empty file.
    out.write(m_taken.take(name));
}
