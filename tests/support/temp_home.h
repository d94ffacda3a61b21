#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// Points the user's data and configuration folders at a fresh temporary folder
// for one test, and restores them after it; closes the database both ways.
class TempHome {
public:
    TempHome();
    ~TempHome();
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;

    QString path() const { return m_dir.path(); }
    QString dataFolder() const { return m_dir.path() + "/data"; }
    QString configFolder() const { return m_dir.path() + "/config"; }
    // <data>/selvane/Varnola
    QString programFolder() const { return dataFolder() + "/selvane/Varnola"; }

private:
    QTemporaryDir m_dir;
    QByteArray m_oldData;
    QByteArray m_oldConfig;
};
