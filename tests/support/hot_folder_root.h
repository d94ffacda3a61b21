#pragma once

#include <QDir>
#include <QString>
#include <QTemporaryDir>

// A temporary folder with an ad folder and a converter's in- and out-folder.
struct HotFolderRoot {
    QTemporaryDir root;
    QString ads = root.path() + "/ads";
    QString in = root.path() + "/in";
    QString out = root.path() + "/out";

    HotFolderRoot() {
        for (const QString& folder : {ads, in, out})
            QDir().mkpath(folder);
    }
};
