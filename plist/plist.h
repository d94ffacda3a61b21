#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/plain_files.h"
#include "plist/plist_dict.h"

// A property-list document bound to one file. It loads the file when it is
// made, an XML property list or a binary one (read through an XML copy beside
// it, named with " temp" appended), keeps the lines before the root's content as
// they were, and saves the tree in the form it was read in. It holds the error
// state of its whole tree and searches its values depth-first.
class plist {
public:
    // Paths of files; the fallback is read when the file does not exist.
    explicit plist(const QString& file);
    plist(const QString& file, const QString& fallback);
    ~plist();
    plist(const plist&) = delete;
    plist& operator=(const plist&) = delete;

    // A failure is also shown in a message box when set.
    bool debug = false;
    bool error = false;
    QString errorMessage;

    plistDict* foundDict = nullptr;
    QString foundKey;
    QString foundType;
    QString foundValue;

    bool isBinary = false;
    // For a binary file: the file whose place the converted-back copy takes.
    QString org;
    std::shared_ptr<plistDict> root;
    // The file that Save writes: the file given, or for a binary file its copy.
    QString savePath;
    // What had the name of the file read. Only a regular file is read: a link,
    // a folder, a pipe or a device is neither read nor ever written over.
    plainfiles::Kind kind = plainfiles::Kind::missing;

    // False when the file was not written; error and errorMessage then say why,
    // and the file on disk is as it was.
    bool Save();
    // With cleanup, the converted copy of a binary file is removed afterwards.
    bool Save(bool cleanup);
    void Cleanup();
    // The program itself calls neither the search nor the dump below.
    bool Find(const QString& text);
    bool FindNext(const QString& text);
    void ClearSearch(plistDict* node);
    // Replaces the clipboard's text by the document's dump.
    void Dump();

    QStringList headerLines() const { return headers; }
    // The four lines that open a new document, the last one "<dict>".
    static QStringList standardHeaders();

protected:
    // The lines before the root's content, the last of them "<dict>".
    QStringList headers;

private:
    void Load(const QString& file, const QString& fallback);
    bool ReadStructure(plistDict* node, const QString& text);
    // Visits the scalar entries under the node depth-first in key order, until
    // visit answers true; answers whether it did.
    static bool
    walkScalars(plistDict* node,
                const std::function<bool(plistDict&, const QString&, const QString&)>& visit);
    bool writeXml(const QString& target);
    bool writeBinaryBack();
    void fail(const QString& message);

    QString lastSearch;
    // Set when the file could not be read as a property list: such a file is
    // never written over.
    bool unreadable = false;
};
