#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

// Plays a hot-folder converter: each step takes the files that wait in the
// in-folder and writes an output of the same name into the out-folder. A slow
// converter grows each output over several steps; a failing one takes the
// files and writes nothing.
class FakeConverter {
public:
    enum class Mode { Instant, Slow, Fail };

    FakeConverter(QString inFolder, QString outFolder, Mode mode = Mode::Instant, int chunks = 3);

    void step();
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
    QMap<QString, Pending> m_pending; // by output name
};
