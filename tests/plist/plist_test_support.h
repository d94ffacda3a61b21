#pragma once

#include <QFile>
#include <QTemporaryDir>
#include <memory>

#include "plist/plist.h"

// A document over a file in a temporary folder, for the tests of the property
// lists.
class PlistFiles {
public:
    QString path(const QString& name) const { return m_dir.filePath(name); }

    void write(const QString& name, const QByteArray& content) const {
        QFile file(path(name));
        if (file.open(QIODevice::WriteOnly)) file.write(content);
    }

    QByteArray read(const QString& name) const {
        QFile file(path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // A document whose body (the lines after "<dict>") is the text given.
    std::unique_ptr<plist> withBody(const QByteArray& body,
                                    const QString& name = "doc.plist") const {
        write(name,
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n" +
                  body);
        return std::make_unique<plist>(path(name));
    }

    // A document without a file: its tree starts empty.
    std::unique_ptr<plist> empty(const QString& name = "new.plist") const {
        auto doc = std::make_unique<plist>(path(name));
        doc->error = false;
        doc->errorMessage.clear();
        return doc;
    }

private:
    QTemporaryDir m_dir;
};
