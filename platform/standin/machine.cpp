/*
 * Runs a compiled script over a flat list of nodes, and keeps the documents and text boxes it
 * makes in the shared state, where they outlast the script. Each node knows where its body ends
 * (bodyEnd) and where the next node begins (end). A block runs its body by a recursive run from
 * at+1 to bodyEnd, and its other part from bodyEnd to end. A reference to a document or box holds
 * the application's place and ids, and is found again by searching the state. Script paths become
 * absolute paths whose names are matched to the disk by composed form.
 */
#include "platform/standin/machine.h"

#include <QDir>
#include <QFileInfo>

#include "platform/plain_files.h"
#include "platform/script_path.h"

namespace standin {

namespace {

// Only a path from the root is absolute; Qt would also take a path that
// begins with ":" for one of its resources.
bool isAbsolute(const QString& path) {
    return path.startsWith(QLatin1Char('/'));
}

QString composed(const QString& name) {
    return name.normalized(QString::NormalizationForm_C);
}

// The absolute path with each of its names (the last one only where it is
// looked up) as the folder on the way holds it: the name as given where it is
// there, else the entry whose composed form is the name's. The names from the
// first that is found nowhere on are kept as given.
QString asOnDisk(const QString& path, bool lastNameToo) {
    // When the path, or for a new item its folder, is there as given, no name needs looking up. A
    // path with no folder part, such as "/a" for a new item, is also answered as it stands.
    const QString looked = lastNameToo ? path : path.section(QLatin1Char('/'), 0, -2);
    if (looked.isEmpty() || plainfiles::exists(looked)) return path;
    const QStringList names = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString found;
    bool lookingUp = true;
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QString& name = names.at(i);
        QString next = found + QLatin1Char('/') + name;
        // A name that is not there as given is sought among its folder's entries by composed form.
        // For example, with a folder stored decomposed, /Users/x/Café/a.txt fails the test at
        // Café; the entries of /Users/x are then compared, and the matching one on disk replaces
        // it. When none matches, lookingUp stays false and the rest is joined unchecked.
        if (lookingUp && (lastNameToo || i + 1 < names.size()) && !plainfiles::exists(next)) {
            lookingUp = false;
            const QString wanted = composed(name);
            const QStringList entries = QDir(found.isEmpty() ? QStringLiteral("/") : found)
                                            .entryList(QDir::AllEntries | QDir::Hidden |
                                                       QDir::System | QDir::NoDotAndDotDot);
            for (const QString& entry : entries) {
                if (composed(entry) != wanted) continue;
                next = found + QLatin1Char('/') + entry;
                lookingUp = true;
                break;
            }
        }
        found = next;
    }
    // The root itself, and a path that ends with "/", keep their form.
    if (found.isEmpty() || path.endsWith(QLatin1Char('/'))) found += QLatin1Char('/');
    return found;
}

} // namespace

bool filePath(Machine& machine, const Expression& expression, QString* path, ScriptError* error,
              PathOf item) {
    QString text;
    if (!machine.evaluateText(expression, &text, error)) return false;
    *path = scriptpath::fromScriptPath(text);
    if (!isAbsolute(*path))
        return fail(error, -43, QStringLiteral("File %1 wasn't found.").arg(text));
    *path = asOnDisk(*path, item == PathOf::existingItem);
    return true;
}

bool Machine::run(qsizetype begin, qsizetype end, ScriptError* error) {
    // Stepping to the node's end skips a block's whole body, so only the nodes at this level run
    // here. After a return, each enclosing run stops as well and answers true.
    for (qsizetype at = begin; at < end; at = m_nodes[at].end) {
        if (!runNode(at, error)) return false;
        if (m_returned) return true;
    }
    return true;
}

bool Machine::runNode(qsizetype at, ScriptError* error) {
    const Node& node = m_nodes[at];
    const LineReading& line = *node.reading;
    switch (line.kind) {
    case LineReading::Kind::tellApplication: {
        // The outer application, its place and its document are restored after the body whether it
        // failed or not, so a nested tell hands the target back.
        const QString outer = m_application;
        const int outerIndex = m_applicationIndex;
        const int outerDocument = m_documentIndex;
        m_application = line.name;
        m_applicationIndex = applicationIndex(line.dictionary);
        m_documentIndex = 0;
        const bool ok = run(at + 1, node.bodyEnd, error);
        m_application = outer;
        m_applicationIndex = outerIndex;
        m_documentIndex = outerDocument;
        return ok;
    }
    case LineReading::Kind::tellDocument: {
        // The document number holds only for the body and is 0 afterwards, so target() outside a
        // document block fails.
        m_documentIndex = line.index;
        const bool ok = run(at + 1, node.bodyEnd, error);
        m_documentIndex = 0;
        return ok;
    }
    case LineReading::Kind::ifFileExists: {
        bool exists = false;
        if (!fileExists(line.expression, &exists, error)) return false;
        // When the file is missing, the part from bodyEnd to end runs instead of the body.
        return exists ? run(at + 1, node.bodyEnd, error) : run(node.bodyEnd, node.end, error);
    }
    case LineReading::Kind::tryBlock: {
        ScriptError caught;
        // An error in the body goes to a local error that is then dropped. The lines before it
        // keep their effects, and the on error part runs with the caller's error.
        if (run(at + 1, node.bodyEnd, &caught)) return true;
        return run(node.bodyEnd, node.end, error);
    }
    case LineReading::Kind::returnValue:
    case LineReading::Kind::assign:
    case LineReading::Kind::command:
        return runStatement(line, error);
    case LineReading::Kind::error:
        break;
    }
    return true;
}

bool Machine::fileExists(const Expression& expression, bool* exists, ScriptError* error) {
    QString path;
    if (!evaluateText(expression, &path, error)) return false;
    path = scriptpath::fromScriptPath(path);
    *exists = isAbsolute(path) && QFileInfo(asOnDisk(path, true)).isFile();
    return true;
}

bool Machine::runStatement(const LineReading& line, ScriptError* error) {
    switch (line.kind) {
    case LineReading::Kind::returnValue:
        m_result = Value();
        if (line.hasExpression && !evaluate(line.expression, &m_result, error)) return false;
        m_returned = true;
        return true;
    case LineReading::Kind::assign: {
        Value value;
        if (!evaluate(line.expression, &value, error)) return false;
        // An assignment also becomes the result. The key is the name already read in lower case.
        m_variables.insert(line.name, value);
        m_result = value;
        return true;
    }
    default:
        m_result = Value();
        return line.statement.command->perform(*this, line.statement, error);
    }
}

bool Machine::evaluateTerm(const Term& term, Value* value, ScriptError* error) {
    switch (term.kind) {
    case Term::Kind::text:
        *value = textValue(term.text);
        break;
    case Term::Kind::number:
        *value = Value();
        value->kind = Value::Kind::number;
        value->number = term.number;
        break;
    case Term::Kind::variable: {
        const Value* known = variable(term.text, term.text, error);
        if (!known) return false;
        *value = *known;
        break;
    }
    case Term::Kind::makeDocument:
        *value = referenceTo(makeDocument(210, 297));
        break;
    case Term::Kind::pageName:
        // A page name needs a target document, and it is always the text "1" once there is one.
        if (!target(error)) return false;
        *value = textValue(QStringLiteral("1"));
        break;
    }
    return true;
}

bool Machine::evaluate(const Expression& expression, Value* value, ScriptError* error) {
    // A single term keeps its kind, so a number or a reference survives. Several terms are joined
    // as text: text "Page " and text "1" give "Page 1", while a reference among them fails with
    // -1700.
    if (expression.size() == 1) return evaluateTerm(expression.first(), value, error);
    QString joined;
    for (const Term& term : expression) {
        Value part;
        QString piece;
        if (!evaluateTerm(term, &part, error) || !asText(part, &piece, error)) return false;
        joined += piece;
    }
    *value = textValue(joined);
    return true;
}

bool Machine::evaluateText(const Expression& expression, QString* text, ScriptError* error) {
    Value value;
    return evaluate(expression, &value, error) && asText(value, text, error);
}

bool Machine::asText(const Value& value, QString* text, ScriptError* error) const {
    if (value.kind == Value::Kind::text)
        *text = value.text;
    else if (value.kind == Value::Kind::number)
        *text = numberText(value.number);
    else
        return fail(error, -1700,
                    QStringLiteral("Can't make %1 into type text.").arg(render(value)));
    return true;
}

bool Machine::evaluateNumber(const Expression& expression, double* number, ScriptError* error) {
    Value value;
    if (!evaluate(expression, &value, error)) return false;
    if (value.kind == Value::Kind::number) {
        *number = value.number;
        return true;
    }
    if (value.kind == Value::Kind::text) {
        // Text counts as a number when numberOf reads it after the blanks at either end are
        // trimmed.
        if (const auto read = numberOf(QStringView(value.text).trimmed())) {
            *number = *read;
            return true;
        }
    }
    return fail(error, -1700, QStringLiteral("Can't make %1 into type number.").arg(render(value)));
}

const Value* Machine::variable(const QString& name, const QString& key, ScriptError* error) const {
    const auto found = m_variables.constFind(key);
    if (found != m_variables.constEnd()) return &found.value();
    fail(error, -2753, QStringLiteral("The variable %1 is not defined.").arg(name));
    return nullptr;
}

StandInDocument* Machine::documentAt(int index, ScriptError* error) {
    auto& documents = applicationState().documents;
    // Indices count from 1 at the front document. Index 0, the value outside any tell document,
    // always fails. For example, with three documents, 1 is documents[0].
    if (index < 1 || index > documents.size()) {
        fail(error, -1728, QStringLiteral("Can't get document %1.").arg(index));
        return nullptr;
    }
    return &documents[index - 1];
}

StandInDocument* Machine::documentOfVariable(const QString& name, const QString& key,
                                             ScriptError* error) {
    const Value* value = variable(name, key, error);
    if (!value) return nullptr;
    if (value->kind == Value::Kind::document) {
        // The document is sought in the application the reference was made in, not the current
        // one. It is found by id, so it is found wherever it now stands in the list, and it fails
        // only once it is no longer there.
        for (StandInDocument& document : m_state.applications[value->applicationIndex].documents)
            if (document.id == value->documentId) return &document;
    }
    fail(error, -1728, QStringLiteral("Can't get %1.").arg(render(*value)));
    return nullptr;
}

StandInDocument& Machine::makeDocument(double width, double height) {
    auto& application = applicationState();
    StandInDocument document;
    // Ids come from one counter shared by all applications and scripts, while names count per
    // application.
    document.id = ++m_state.lastDocumentId;
    document.name = QStringLiteral("Document%1").arg(++application.made);
    document.pageWidth = width;
    document.pageHeight = height;
    // The new document is prepended, which makes it the front one, document 1. The reference
    // answered points into the list.
    application.documents.prepend(document);
    return application.documents.first();
}

Value Machine::referenceTo(const StandInDocument& document) const {
    Value value;
    value.kind = Value::Kind::document;
    value.application = m_application;
    value.applicationIndex = m_applicationIndex;
    value.documentId = document.id;
    value.text = document.name;
    return value;
}

StandInTextBox& Machine::makeTextBox(StandInDocument& document) {
    StandInTextBox box;
    box.id = ++m_state.lastTextBoxId;
    // The box is appended last, which makes it the top box. Its id comes from a counter shared by
    // every document.
    document.textBoxes.append(box);
    return document.textBoxes.last();
}

Value Machine::referenceTo(const StandInDocument& document, const StandInTextBox& box,
                           Value::Part part) const {
    Value value = referenceTo(document);
    value.kind = Value::Kind::box;
    value.boxId = box.id;
    value.part = part;
    return value;
}

StandInTextBox* Machine::boxOfVariable(const QString& name, const QString& key, Value::Part part,
                                       StandInDocument** document, ScriptError* error) {
    const Value* value = variable(name, key, error);
    if (!value) return nullptr;
    // The variable must name the same part, so a reference to a box's story is refused where the
    // box itself is asked for.
    if (value->kind == Value::Kind::box && value->part == part) {
        for (StandInDocument& open : m_state.applications[value->applicationIndex].documents) {
            if (open.id != value->documentId) continue;
            for (StandInTextBox& box : open.textBoxes) {
                if (box.id != value->boxId) continue;
                if (document) *document = &open;
                return &box;
            }
        }
    }
    fail(error, -1728, QStringLiteral("Can't get %1.").arg(render(*value)));
    return nullptr;
}

QString Machine::render(const Value& value) const {
    // An empty value renders as empty text. The document and box forms name the document by its
    // name and the application as the script wrote it.
    switch (value.kind) {
    case Value::Kind::none:
        return QString();
    case Value::Kind::text:
        return quoted(value.text);
    case Value::Kind::number:
        return numberText(value.number);
    case Value::Kind::document:
        return QStringLiteral("document %1 of application %2")
            .arg(quoted(value.text), quoted(value.application));
    case Value::Kind::box: {
        const QString part = value.part == Value::Part::story ? QStringLiteral("parent story of ")
                             : value.part == Value::Part::wrap
                                 ? QStringLiteral("text wrap preferences of ")
                                 : QString();
        return QStringLiteral("%1text box id %2 of document %3 of application %4")
            .arg(part, QString::number(value.boxId), quoted(value.text), quoted(value.application));
    }
    }
    return QString();
}

} // namespace standin
