#pragma once

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

#include "postprocessing/file_transporter.h"
#include "support/journal_scope.h"
#include "support/transporter_time.h"

namespace hotfolderstest {

inline QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline void write(const QString& path, const QByteArray& content) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(content);
}

// Every entry of the folder, hidden ones and folders too.
inline QStringList filesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::Dirs | QDir::NoDotAndDotDot |
                                  QDir::System);
}

} // namespace hotfolderstest

// An ad folder with EPS files, a converter's in- and out-folder, a journal and
// the polls' clock, which stands still until the test moves it on.
class HotFolders : public ::testing::Test {
protected:
    JournalScope journal;
    QTemporaryDir root;
    QString ads = root.path() + "/ads";
    QString in = root.path() + "/in";
    QString out = root.path() + "/out";

    void SetUp() override {
        for (const QString& folder : {ads, in, out})
            QDir().mkpath(folder);
    }

    std::shared_ptr<zvFile> eps(zvFileTransporter& transporter, const QString& name,
                                const QByteArray& content = "%!PS-Adobe-3.0 EPSF-3.0\n") {
        hotfolderstest::write(ads + "/" + name + ".eps", content);
        auto file = std::make_shared<zvFile>(ads + "/" + name);
        transporter.appendFile(file);
        return file;
    }

    TransporterTime time;

    void ticks(zvFileTransporter& transporter, int count) { time.tick(transporter, count); }
};
