#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

// Plays a hot-folder converter: each step takes the files that wait in the
// in-folder and writes an output of the same name into the out-folder. A slow
// converter grows each output over several steps; a failing one takes the
// files and writes nothing.
class FakeConverter {
public:
    enum class Mode { Instant, Slow, Fail };

    FakeConverter(QString inFolder, QString outFolder, Mode mode = Mode::Instant, int chunks = 3);

    void step();
    // Takes every file that waits in the in-folder and delivers nothing yet, as
    // a converter at work does; answers their names.
    QStringList take();
    // Writes the output of a file taken before, whole.
    void deliver(const QString& name);
    // What the converter makes of an input.
    static QByteArray outputFor(const QByteArray& input);

private:
    QString m_in;
    QString m_out;
    Mode m_mode;
    int m_chunks;
    struct Pending {
        QByteArray rest;    // what is still to be written
        qsizetype chunk{1}; // written per step
    };
    QMap<QString, Pending> m_pending;  // by output name
    QMap<QString, QByteArray> m_taken; // outputs of files taken, by name
};
