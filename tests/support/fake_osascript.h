#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// A shell program in osascript's place, in a temporary folder of its own.
class FakeOsascript {
public:
    // Writes the program with this body (after "#!/bin/sh") and answers its path.
    QString program(const QByteArray& body);
    // A program that, for every script, counts the run, leaves the file
    // "started" and answers "OK" (with its quotes) once letGo() has been called;
    // without it, it gives up after about a minute, long after any test that
    // lets it go on a machine however busy.
    QString waitingProgram();
    bool started() const;
    void letGo();
    // How many scripts the program has been given.
    int runs() const;

    QString folder() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
};
