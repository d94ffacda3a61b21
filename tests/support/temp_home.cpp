/*
 * Closes the database on both sides of redirecting the data and configuration environment
 * variables, so that none stays open across the switch.
 */
#include "temp_home.h"

#include <QDir>

#include "model/db.h"

TempHome::TempHome()
    : m_oldData(qgetenv("XDG_DATA_HOME")), m_oldConfig(qgetenv("XDG_CONFIG_HOME")) {
    Db::closeDatabase();
    QDir().mkpath(dataFolder());
    QDir().mkpath(configFolder());
    qputenv("XDG_DATA_HOME", dataFolder().toUtf8());
    qputenv("XDG_CONFIG_HOME", configFolder().toUtf8());
}

TempHome::~TempHome() {
    Db::closeDatabase();
    qputenv("XDG_DATA_HOME", m_oldData);
    qputenv("XDG_CONFIG_HOME", m_oldConfig);
}
