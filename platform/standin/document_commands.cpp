#include "platform/standin/document_commands.h"

#include <QFile>
#include <QFileInfo>
#include <cmath>
#include <optional>

#include "platform/plain_files.h"
#include "platform/standin/machine.h"

namespace standin {

// Documents are looked up only after the line's values are evaluated, since an
// evaluation may open a document and so move the others.

namespace {

// The page size of the line: its width in group first, its height in the next.
bool pageSize(Machine& machine, const Statement& statement, int first, double* w, double* h,
              ScriptError* error) {
    // The width is evaluated before the height; an error in the width stops evaluation there.
    if (!machine.evaluateNumber(statement.expression(first), w, error) ||
        !machine.evaluateNumber(statement.expression(first + 1), h, error))
        return false;
    // This rejects NaN, infinities, zero and negative sizes, so a width of 0 fails with -50 even
    // when the height is valid.
    if (!std::isfinite(*w) || !std::isfinite(*h) || *w <= 0 || *h <= 0)
        return fail(error, -50, QStringLiteral("The page size is out of range."));
    return true;
}

// Saved as the applications save: a new file takes the name's place, so a
// link there is replaced and a pipe there never waited on.
bool writeFile(const QString& path, const QByteArray& bytes, ScriptError* error) {
    // A missing parent directory is reported as a missing file (-43), while any other failure to
    // write is -5000.
    if (!QFileInfo(QFileInfo(path).absolutePath()).isDir())
        return fail(error, -43, QStringLiteral("File %1 wasn't found.").arg(path));
    if (!plainfiles::saveReplacing(path, bytes))
        return fail(error, -5000, QStringLiteral("Can't save %1.").arg(path));
    return true;
}

// number: the document's number; none for the document of "tell document N".
bool saveDocument(Machine& machine, std::optional<int> number, const Expression& where,
                  ScriptError* error) {
    QString path;
    // The path is resolved before the document is looked up, following the rule at the top of the
    // namespace.
    if (!filePath(machine, where, &path, error, PathOf::newItem)) return false;
    // With a number the document is taken from the machine's list; without one it is the current
    // tell target.
    StandInDocument* document = number ? machine.documentAt(*number, error) : machine.target(error);
    if (!document) return false;
    if (!writeFile(path, LayoutStandIn::documentFile(*document, machine.application()), error))
        return false;
    // A saved document takes the name of its file, as in the applications.
    document->name = QFileInfo(path).fileName();
    return true;
}

} // namespace

bool saveEps(Machine& machine, const Statement& statement, ScriptError* error) {
    QString path;
    if (!filePath(machine, statement.expression(1), &path, error, PathOf::newItem)) return false;
    StandInDocument* document = machine.target(error);
    if (!document) return false;
    // A page larger than the largest 32-bit integer in points cannot be described by the EPS
    // bounding box.
    if (!LayoutStandIn::fitsEpsFile(*document))
        return fail(error, -50, QStringLiteral("The page is too large for an EPS file."));
    return writeFile(path, LayoutStandIn::epsFile(*document, machine.application()), error);
}

bool closeTarget(Machine& machine, const Statement&, ScriptError* error) {
    StandInDocument* document = machine.target(error);
    if (!document) return false;
    const int id = document->id;
    auto& documents = machine.applicationState().documents;
    // Documents are removed by id rather than by address, since the target pointer points into the
    // same list.
    documents.removeIf([id](const StandInDocument& open) { return open.id == id; });
    return true;
}

bool quarkMakeDocument(Machine& machine, const Statement& statement, ScriptError* error) {
    double width = 0;
    double height = 0;
    // Groups 1 and 2 hold the width and height of the new document.
    if (!pageSize(machine, statement, 1, &width, &height, error)) return false;
    machine.makeDocument(width, height);
    return true;
}

bool setPageSize(Machine& machine, const Statement& statement, ScriptError* error) {
    double width = 0;
    double height = 0;
    if (!pageSize(machine, statement, 1, &width, &height, error)) return false;
    StandInDocument* document = machine.target(error);
    if (!document) return false;
    document->pageWidth = width;
    document->pageHeight = height;
    return true;
}

bool openTemplate(Machine& machine, const Statement& statement, ScriptError* error) {
    QString path;
    if (!filePath(machine, statement.expression(1), &path, error)) return false;
    QFile file(path);
    // A directory or an unreadable file gives the same error as a missing one.
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return fail(error, -43, QStringLiteral("File %1 wasn't found.").arg(path));
    StandInDocument read;
    // The document file is rejected when its first line is not the document header, when it names
    // another application (compared without case), or when its page size is not positive.
    if (!LayoutStandIn::readDocumentFile(file.readAll(), machine.application(), &read))
        return fail(error, -1708,
                    QStringLiteral("%1 is not a document of %2.").arg(path, machine.application()));
    // Only the page size and the file's name are taken from the template; the new document is made
    // like a new one.
    StandInDocument& opened = machine.makeDocument(read.pageWidth, read.pageHeight);
    opened.name = QFileInfo(path).fileName();
    return true;
}

bool setMargin(Machine& machine, const Statement& statement, ScriptError* error) {
    Value margin;
    if (!machine.documentOfVariable(statement.capture(4), statement.name(4), error) ||
        !machine.evaluate(statement.expression(5), &margin, error))
        return false;
    return true;
}

bool setDocumentPreferences(Machine& machine, const Statement& statement, ScriptError* error) {
    double width = 0;
    double height = 0;
    // The size is in groups 2 and 3; group 1 names the variable that holds the document.
    if (!pageSize(machine, statement, 2, &width, &height, error)) return false;
    StandInDocument* document =
        machine.documentOfVariable(statement.capture(1), statement.name(1), error);
    if (!document) return false;
    document->pageWidth = width;
    document->pageHeight = height;
    return true;
}

bool setEpsPageRange(Machine& machine, const Statement& statement, ScriptError* error) {
    // The text is evaluated straight into the machine's state.
    return machine.evaluateText(statement.expression(1), &machine.state().epsPageRange, error);
}

bool saveTargetDocument(Machine& machine, const Statement& statement, ScriptError* error) {
    return saveDocument(machine, std::nullopt, statement.expression(1), error);
}

bool saveNumberedDocument(Machine& machine, const Statement& statement, ScriptError* error) {
    // The document number is the text of group 1, converted with toInt; text that is not a number
    // gives 0.
    return saveDocument(machine, statement.capture(1).toInt(), statement.expression(2), error);
}

bool keepDelimiters(Machine& machine, const Statement& statement, ScriptError*) {
    // The current delimiters are stored as a text value in the variable that group 1 names.
    machine.assign(statement.name(1), textValue(machine.textItemDelimiters()));
    return true;
}

bool setDelimiters(Machine& machine, const Statement& statement, ScriptError* error) {
    return machine.evaluateText(statement.expression(1), &machine.textItemDelimiters(), error);
}

} // namespace standin
