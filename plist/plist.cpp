/*
 * Loads a property-list file into a tree of plistDict nodes and writes it back in the form it was
 * read. Load picks the source (the file, or the fallback when the file is missing), turns a binary
 * file into an XML copy beside it, keeps the lines up to the root's opening tag as headers and
 * hands the rest to the root's readTree. Any failure to read leaves an empty root and marks the
 * document unreadable, which Save then refuses. Save writes the headers, the tree and the closing
 * tags through a QSaveFile; for a binary file it then converts that XML back through a temporary
 * file before the original is replaced.
 */
#include "plist/plist.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>
#include <QTextStream>
#include <fcntl.h>
#include <unistd.h>

#include "model/misc.h"
#include "platform/clipboard.h"
#include "platform/coop.h"
#include "platform/plist_converter.h"

namespace {
// The header lines end at the first line matching one of these two; what follows kRootStart is the
// root's body.
const QString kRootStart = QStringLiteral("<dict>");
const QString kEmptyRoot = QStringLiteral("<dict/>");

QString absolutePath(const QString& file) {
    return QFileInfo(file).absoluteFilePath();
}

// The converted copy of a binary file: beside the file, named with " temp".
QString copyPathFor(const QString& file) {
    // For "/a/b.plist" this gives "/a/b.plist temp", in the same folder as the file and as an
    // absolute path.
    const QFileInfo info(file);
    return info.absoluteDir().filePath(info.fileName() + QStringLiteral(" temp"));
}
} // namespace

// Load runs from the constructor, so a failure shows only in error and errorMessage, not in how
// the object was made.
plist::plist(const QString& file) {
    Load(file, QString());
}

plist::plist(const QString& file, const QString& fallback) {
    Load(file, fallback);
}

plist::~plist() {
    // Nodes that someone still holds must not report to a document that is gone.
    if (root) root->setDocumentTree(nullptr);
}

QStringList plist::standardHeaders() {
    return {QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"),
            QStringLiteral("<!DOCTYPE plist PUBLIC \"-//Apple Computer//DTD PLIST 1.0//EN\" "
                           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">"),
            QStringLiteral("<plist version=\"1.0\">"), kRootStart};
}

// Only records the failure; unlike plistDict::SetError it shows no dialog, even when debug is set.
void plist::fail(const QString& message) {
    error = true;
    errorMessage = message;
}

void plist::Load(const QString& file, const QString& fallback) {
    // A fresh root is made before anything is read, so callers find a tree on every path, an empty
    // one on failure.
    root = std::make_shared<plistDict>();
    root->Load(nullptr, QStringLiteral("root"), false, nullptr, this, false);
    // savePath stays the file given even when the fallback is read, so a save writes the file and
    // leaves the fallback as it was.
    savePath = file;
    QString source = file;
    kind = plainfiles::kindOf(file);
    // The fallback is tried only when the file is missing; a file that exists but is of another
    // kind is not replaced by it.
    if (kind == plainfiles::Kind::missing && !fallback.isEmpty()) {
        source = fallback;
        kind = plainfiles::kindOf(source);
    }
    if (kind == plainfiles::Kind::missing) {
        fail(absolutePath(source) + QStringLiteral(" does not exist"));
        // unreadable stays false here, so a document made from nothing can still be saved to
        // create the file, with the standard headers.
        headers += standardHeaders();
        return;
    }

    // Opened without waiting on a pipe or reading a device that never ends.
    QFile input;
    // kind is passed along so that the message below can tell a regular file that failed to open
    // from a name of another kind.
    const int fd = plainfiles::openRegular(source, O_RDONLY, &kind);
    if (fd < 0 || !input.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        // When QFile's open fails the descriptor is still open, so it is closed here.
        if (fd >= 0) ::close(fd);
        unreadable = true;
        fail(absolutePath(source) + (kind == plainfiles::Kind::regular
                                         ? QStringLiteral(" could not be read")
                                         : QStringLiteral(" is not a regular file")));
        return;
    }
    // peek reads the first six bytes without consuming them, so an XML file is then read from its
    // start.
    if (misc::sameText(QString::fromLatin1(input.peek(6)), QStringLiteral("bplist"))) {
        isBinary = true;
        input.close();
        // The copy and the converted-back file belong to the file given, so a
        // binary fallback is never written over.
        const QString copy = copyPathFor(file);
        // A copy left behind is removed first, since QFile::copy does not write over an existing
        // file.
        QFile::remove(copy);
        if (!QFile::copy(source, copy) ||
            !plistconverter::convertInPlace(copy, plistconverter::Format::Xml)) {
            QFile::remove(copy);
            unreadable = true;
            fail(absolutePath(source) + QStringLiteral(" could not be converted"));
            return;
        }
        // From here on Save writes the XML copy, and writeBinaryBack replaces org, which is the
        // file given and not the fallback read.
        org = file;
        savePath = copy;
        input.setFileName(copy);
        if (!input.open(QIODevice::ReadOnly)) {
            unreadable = true;
            fail(absolutePath(copy) + QStringLiteral(" could not be read"));
            return;
        }
    }

    // Lines are taken until the root's opening tag, with a trailing carriage return dropped so
    // that files with CRLF endings still match; the tag itself becomes the last header line.
    plistLineReader reader(&input);
    QString last;
    while (!reader.atEnd() && !misc::sameText(last, kRootStart) &&
           !misc::sameText(last, kEmptyRoot)) {
        last = reader.readLine();
        if (last.endsWith(QLatin1Char('\r'))) last.chop(1);
        headers.append(last);
        coopYield();
    }
    if (misc::sameText(last, kEmptyRoot)) {
        // An empty root is saved in the long form, which the reader expects.
        headers.last() = kRootStart;
    } else if (misc::sameText(last, kRootStart)) {
        // A non-empty answer from readTree is taken as the failure message.
        const QString failure = root->readTree(reader);
        if (!failure.isEmpty()) {
            // A body the reader refuses (one that does not end, such as a
            // truncated file) loads nothing and is never written over.
            unreadable = true;
            fail(failure);
            // The partly read tree is dropped, so nothing half-loaded can be edited or saved.
            root = std::make_shared<plistDict>();
            root->Load(nullptr, QStringLiteral("root"), false, nullptr, this, false);
        }
    } else {
        // Reached when the file ends before either root tag, as with an empty file or one whose
        // root is an array.
        unreadable = true;
        fail(QStringLiteral("Not a plist file"));
    }
}

bool plist::Save() {
    return Save(false);
}

bool plist::Save(bool cleanup) {
    // Checked first, so a file that was not understood is never replaced by an empty or partial
    // tree.
    if (unreadable) {
        fail(QStringLiteral("Not saved: ") + absolutePath(savePath) +
             QStringLiteral(" was not read as a property list"));
        return false;
    }
    bool saved = false;
    // For a binary file this writes the XML copy; the original changes only if writeBinaryBack
    // then succeeds.
    if (!writeXml(savePath)) {
        fail(QStringLiteral("Could not open file for saving"));
    } else if (isBinary && !writeBinaryBack()) {
        fail(absolutePath(org) + QStringLiteral(" could not be converted back"));
    } else {
        saved = true;
    }
    // The copy is removed whether or not the save worked.
    if (cleanup) Cleanup();
    return saved;
}

bool plist::writeXml(const QString& target) {
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves the old file as it was.
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly)) return false;
    QTextStream out(&file);
    for (const QString& line : headers)
        out << line << '\n';
    // The headers end with "<dict>", so the root's entries are written at depth 1 and the closing
    // tags follow them.
    root->Write(out, 1);
    out << "</dict>\n</plist>\n";
    out.flush();
    // Checked after the flush, since a write error shows only once the buffered text reaches the
    // file.
    if (out.status() != QTextStream::Ok) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

// The binary original is replaced only by a binary list made and checked
// beside it.
bool plist::writeBinaryBack() {
    const QFileInfo original(org);
    // QTemporaryFile fills the six X's with a unique suffix and removes the file when fresh goes
    // out of scope, so each early return leaves nothing behind.
    QTemporaryFile fresh(
        original.absoluteDir().filePath(original.fileName() + QStringLiteral(".XXXXXX")));
    QFile xml(savePath);
    if (!fresh.open() || !xml.open(QIODevice::ReadOnly)) return false;
    // The XML is copied rather than converted where it lies, so the XML copy stays readable for a
    // later save.
    if (fresh.write(xml.readAll()) < 0 || !fresh.flush()) return false;
    fresh.close();
    if (!plistconverter::convertInPlace(fresh.fileName(), plistconverter::Format::Binary))
        return false;
    // Opened anew by name, because the converter rewrote the file after fresh was closed.
    QFile binary(fresh.fileName());
    if (!binary.open(QIODevice::ReadOnly)) return false;
    // Only a converted binary reaches this point, and QSaveFile swaps it in whole, so the original
    // is never left half-written.
    QSaveFile target(org);
    if (!target.open(QIODevice::WriteOnly)) return false;
    if (target.write(binary.readAll()) < 0) {
        target.cancelWriting();
        return false;
    }
    return target.commit();
}

void plist::Cleanup() {
    // Only the binary case made a copy; for an XML file savePath is the file itself and must stay.
    if (isBinary) QFile::remove(savePath);
}

// --- Search

bool plist::Find(const QString& text) {
    // Clearing the searched marks makes Find start from the first match, while FindNext keeps them
    // to go past matches already given.
    foundDict = nullptr;
    foundKey.clear();
    foundValue.clear();
    foundType.clear();
    ClearSearch(root.get());
    lastSearch = text;
    return ReadStructure(root.get(), text);
}

bool plist::FindNext(const QString& text) {
    // A new text starts a fresh round; the same text goes on to the next unmarked match.
    if (!misc::sameText(text, lastSearch)) {
        ClearSearch(root.get());
        lastSearch = text;
    }
    return ReadStructure(root.get(), text);
}

bool plist::walkScalars(
    plistDict* node, const std::function<bool(plistDict&, const QString&, const QString&)>& visit) {
    // A list of the nodes open, innermost last, rather than nested calls, so
    // that a deep tree cannot exhaust the stack. Each node's own cursor keeps
    // its place, as in a walk by nested calls.
    if (!node) return false;
    node->MoveFirst();
    QList<plistDict*> open{node};
    while (!open.isEmpty()) {
        plistDict* current = open.last();
        // An empty key is only a placeholder for a node at its end, which the next step pops.
        const QString key = current->eof ? QString() : current->CurrentKey();
        if (current->eof) {
            open.removeLast();
            // The parent's cursor still points at the container just finished, so it is moved past
            // it here.
            if (!open.isEmpty()) open.last()->MoveNext();
            continue;
        }
        const QString type = current->GetType(key);
        if (plistDict::isContainerType(type)) {
            // A container key without a node is passed over; visit is not called for it.
            if (plistDict* inner = current->child(key).get()) {
                inner->MoveFirst();
                open.append(inner);
                continue;
            }
        } else if (visit(*current, key, type)) {
            return true;
        }
        current->MoveNext();
        coopYield();
    }
    return false;
}

void plist::ClearSearch(plistDict* node) {
    walkScalars(node, [](plistDict& holder, const QString& key, const QString&) {
        // Marks every scalar key as unsearched; answering false lets the walk cover the whole
        // tree.
        holder.searched.set(key, false);
        return false;
    });
}

bool plist::ReadStructure(plistDict* node, const QString& text) {
    return walkScalars(node, [&](plistDict& holder, const QString& key, const QString& type) {
        const QString value = holder.GetValue(key);
        // The match ignores case and looks at the value text only, not at the key.
        if (!value.contains(text, Qt::CaseInsensitive)) return false;
        if (!holder.searched.contains(key)) holder.searched.set(key, false);
        if (holder.searched.value(key)) return false;
        foundDict = &holder;
        foundKey = key;
        foundType = type;
        foundValue = value;
        // This mark lets the next FindNext pass over this hit and stop at the one after it.
        holder.searched.set(key, true);
        return true;
    });
}

// --- Dump

void plist::Dump() {
    QString text;
    for (const QString& line : headers)
        text += line + QLatin1Char('\r');
    // The headers go onto the clipboard first, with carriage returns between lines.
    clipboard::setText(text);
    root->Dump(1);
    // The closing tags are appended to whatever the clipboard holds after root->Dump.
    clipboard::setText(clipboard::text() + QStringLiteral("</dict>\r</plist>\r"));
}
