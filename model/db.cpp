#include "model/db.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>
#include <utility>

#include "model/app_folders.h"
#include "model/file_kind_text.h"
#include "model/lang.h"
#include "model/misc.h"
#include "platform/app_identity.h"
#include "platform/plain_files.h"

// ---------------------------------------------------------------------------
// Field

QString Field::stringValue() const {
    switch (m_value.typeId()) {
    case QMetaType::QByteArray:
        return QString::fromUtf8(m_value.toByteArray());
    case QMetaType::Double:
        return QString::number(m_value.toDouble(), 'g', 15);
    default:
        return m_value.toString();
    }
}

int32_t Field::integerValue() const {
    switch (m_value.typeId()) {
    case QMetaType::LongLong: {
        const qlonglong v = m_value.toLongLong();
        if (v > INT32_MAX) return INT32_MAX;
        if (v < INT32_MIN) return INT32_MIN;
        return static_cast<int32_t>(v);
    }
    case QMetaType::Double:
        return misc::toInt32(m_value.toDouble());
    case QMetaType::QByteArray:
        return misc::toInt32(misc::readPointNumber(stringValue()));
    default:
        return 0;
    }
}

double Field::doubleValue() const {
    switch (m_value.typeId()) {
    case QMetaType::LongLong:
        return static_cast<double>(m_value.toLongLong());
    case QMetaType::Double:
        return m_value.toDouble();
    case QMetaType::QByteArray:
        return misc::readPointNumber(stringValue());
    default:
        return 0.0;
    }
}

bool Field::booleanValue() const {
    if (m_value.typeId() == QMetaType::QByteArray &&
        misc::sameText(stringValue().trimmed(), QLatin1String("true")))
        return true;
    return doubleValue() != 0.0;
}

// ---------------------------------------------------------------------------
// RecordSet

RecordSet::RecordSet(QStringList columns, std::vector<std::vector<QVariant>> rows)
    : m_columns(std::move(columns)), m_rows(std::move(rows)) {}

qsizetype RecordSet::columnIndex(const QString& column) const {
    for (qsizetype i = 0; i < m_columns.size(); ++i)
        if (misc::sameText(m_columns.at(i), column)) return i;
    return -1;
}

std::optional<Field> RecordSet::field(const QString& column) const {
    const qsizetype index = columnIndex(column);
    if (index < 0 || eof()) return std::nullopt;
    return Field(m_rows[m_row][static_cast<size_t>(index)]);
}

// ---------------------------------------------------------------------------
// DbConnection

DbConnection::~DbConnection() {
    close();
}

bool DbConnection::open(const QString& file, bool create) {
    close();
    clearError();
    setReadOnly(QString(), QString());
    const int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0);
    sqlite3* handle = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(file).constData(), &handle, flags, nullptr);
    if (rc != SQLITE_OK) {
        setError(handle ? QString::fromUtf8(sqlite3_errmsg(handle))
                        : QString::fromUtf8(sqlite3_errstr(rc)));
        sqlite3_close(handle);
        return false;
    }
    m_handle = handle;
    sqlite3_extended_result_codes(m_handle, 1);
    return true;
}

void DbConnection::close() {
    for (sqlite3_stmt* statement : std::as_const(m_statements))
        sqlite3_finalize(statement);
    m_statements.clear();
    if (m_handle) sqlite3_close_v2(m_handle);
    m_handle = nullptr;
}

void DbConnection::setError(const QString& message) {
    m_error = true;
    m_errorMessage = message;
}

void DbConnection::clearError() {
    m_error = false;
    m_errorMessage.clear();
}

void DbConnection::setReadOnly(const QString& reason, const QString& item) {
    m_readOnlyReason = reason;
    m_readOnlyItem = item;
}

sqlite3_stmt* DbConnection::statement(const QString& text) {
    if (const auto found = m_statements.constFind(text); found != m_statements.constEnd())
        return found.value();
    const QByteArray sql = text.toUtf8();
    sqlite3_stmt* prepared = nullptr;
    const char* tail = nullptr;
    const int rc = sqlite3_prepare_v3(m_handle, sql.constData(), static_cast<int>(sql.size()),
                                      SQLITE_PREPARE_PERSISTENT, &prepared, &tail);
    if (rc != SQLITE_OK || !prepared) {
        setError(rc == SQLITE_OK ? QStringLiteral("empty statement")
                                 : QString::fromUtf8(sqlite3_errmsg(m_handle)));
        sqlite3_finalize(prepared);
        return nullptr;
    }
    if (tail && *tail) {
        sqlite3_stmt* next = nullptr;
        sqlite3_prepare_v2(m_handle, tail, -1, &next, nullptr);
        if (next) {
            sqlite3_finalize(next);
            sqlite3_finalize(prepared);
            setError(QStringLiteral("only one statement may be run at a time"));
            return nullptr;
        }
    }
    m_statements.insert(text, prepared);
    return prepared;
}

// ---------------------------------------------------------------------------
// Db

namespace Db {
namespace {
std::unique_ptr<DbConnection> connection;
// Open Transaction objects; only the outermost one begins and ends it.
int transactionDepth = 0;

const QString kNoConnection = QStringLiteral("no database connection");

DbConnection* newConnection() {
    connection = std::make_unique<DbConnection>();
    return connection.get();
}

// A cached statement in use: when the use ends it is reset and its values are
// cleared, so that it holds no lock and no value until its next use.
struct ResetStatement {
    void operator()(sqlite3_stmt* statement) const {
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
    }
};

// The statement with the texts bound to it, which it reads in place: they go
// after the statement is reset.
struct StatementUse {
    std::vector<QByteArray> texts;
    std::unique_ptr<sqlite3_stmt, ResetStatement> statement;

    sqlite3_stmt* get() const { return statement.get(); }
};

int bindValue(StatementUse* use, int index, const QVariant& value) {
    sqlite3_stmt* stmt = use->get();
    if (value.isNull()) return sqlite3_bind_null(stmt, index);
    switch (value.typeId()) {
    case QMetaType::Bool:
        return sqlite3_bind_int(stmt, index, value.toBool() ? 1 : 0);
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Long:
        return sqlite3_bind_int64(stmt, index, value.toLongLong());
    case QMetaType::Double:
        return sqlite3_bind_double(stmt, index, value.toDouble());
    case QMetaType::QByteArray: {
        const QByteArray& bytes = use->texts.emplace_back(value.toByteArray());
        return sqlite3_bind_blob(stmt, index, bytes.constData(), static_cast<int>(bytes.size()),
                                 SQLITE_STATIC);
    }
    default: {
        const QByteArray& text = use->texts.emplace_back(value.toString().toUtf8());
        return sqlite3_bind_text(stmt, index, text.constData(), static_cast<int>(text.size()),
                                 SQLITE_STATIC);
    }
    }
}

QVariant columnValue(sqlite3_stmt* stmt, int column) {
    switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_INTEGER:
        return QVariant(static_cast<qlonglong>(sqlite3_column_int64(stmt, column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(stmt, column));
    case SQLITE_NULL:
        return QVariant();
    case SQLITE_TEXT: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
        // Texts stay bytes here; Field decides how to read them.
        return QVariant(QByteArray(text, sqlite3_column_bytes(stmt, column)));
    }
    default: {
        const auto* blob = static_cast<const char*>(sqlite3_column_blob(stmt, column));
        return QVariant(QByteArray(blob, sqlite3_column_bytes(stmt, column)));
    }
    }
}

// The statement's prepared form with its parameters bound; false with the
// error set when that fails or when the text holds more than one statement.
bool prepare(const QString& statement, const QVariantList& parameters, StatementUse* use) {
    DbConnection* db = connection.get();
    if (!db) return false;
    db->clearError();
    if (!db->isOpen()) {
        db->setError(kNoConnection);
        return false;
    }
    use->statement.reset(db->statement(statement));
    if (!use->statement) return false;
    if (sqlite3_bind_parameter_count(use->get()) != parameters.size()) {
        db->setError(QStringLiteral("statement expects %1 values, %2 given")
                         .arg(sqlite3_bind_parameter_count(use->get()))
                         .arg(parameters.size()));
        return false;
    }
    use->texts.reserve(static_cast<size_t>(parameters.size()));
    for (int i = 0; i < parameters.size(); ++i) {
        if (bindValue(use, i + 1, parameters.at(i)) != SQLITE_OK) {
            db->setError(QString::fromUtf8(sqlite3_errmsg(db->handle())));
            return false;
        }
    }
    return true;
}

std::function<bool()> creationCheckpoint;

// Runs an SQL text of one or more statements; false with the error set when
// one fails.
bool execute(DbConnection* db, const QByteArray& sql) {
    char* message = nullptr;
    if (sqlite3_exec(db->handle(), sql.constData(), nullptr, nullptr, &message) == SQLITE_OK)
        return true;
    db->setError(message ? QString::fromUtf8(message)
                         : QString::fromUtf8(sqlite3_errmsg(db->handle())));
    sqlite3_free(message);
    return false;
}

// Runs the schema text: all statements, in order, as one transaction. False
// only when the creation checkpoint stopped it before its commit.
bool executeScript(const QString& text, bool checkpoint) {
    DbConnection* db = connection.get();
    if (!db) return true;
    db->clearError();
    if (!db->isOpen()) {
        db->setError(kNoConnection);
        return true;
    }
    if (!execute(db, "BEGIN;\n" + text.toUtf8() + "\n;")) {
        if (!sqlite3_get_autocommit(db->handle()))
            sqlite3_exec(db->handle(), "ROLLBACK", nullptr, nullptr, nullptr);
        return true;
    }
    if (checkpoint && creationCheckpoint && !creationCheckpoint()) return false;
    if (!execute(db, "COMMIT") && !sqlite3_get_autocommit(db->handle()))
        sqlite3_exec(db->handle(), "ROLLBACK", nullptr, nullptr, nullptr);
    return true;
}

// Gives the connected file the schema. The reason when that failed; false when
// the creation checkpoint stopped it.
bool giveSchema(QString* reason, bool checkpoint) {
    const QString schema = lomberra_data();
    if (schema.trimmed().isEmpty()) {
        *reason = QStringLiteral("the schema text lomberra_data.sql is missing or empty");
        return true;
    }
    if (!executeScript(schema, checkpoint)) return false;
    if (error()) *reason = errorMessage();
    return true;
}

// Makes sure an opened file is the program's database: a file without any
// table is given the schema. Anything else leaves the file as it is and the
// reason in the error; only a file that cannot be written, or that lies in a
// folder that cannot be written, stays connected, so that what it holds can
// still be read.
bool makeReady(DbConnection* db) {
    const QString file = QString::fromUtf8(sqlite3_db_filename(db->handle(), "main"));
    const auto readOnly = [db](const QString& reason, const QString& item) {
        db->setReadOnly(reason, item);
        db->setError(reason);
        return false;
    };
    if (sqlite3_db_readonly(db->handle(), "main") == 1)
        return readOnly(lang::kDIALOG_DB_READ_ONLY(), file);
    // SQLite makes its journal beside the file at every write: in a folder
    // that cannot be written every save would fail.
    if (const QString folder = QFileInfo(file).absolutePath();
        !file.isEmpty() && !QFileInfo(folder).isWritable())
        return readOnly(lang::kDIALOG_DB_FOLDER_READ_ONLY(), folder);
    QString reason;
    // SQLite reads the file only when asked: a file that is not a database
    // shows here, not at the first real query.
    auto objects = sqlSelect(QStringLiteral("SELECT count(*) AS n FROM sqlite_master"));
    if (!objects) {
        reason = db->errorMessage();
    } else if (objects->field(QStringLiteral("n"))->integerValue() == 0) {
        giveSchema(&reason, false);
    } else if (!sqlSelect(QStringLiteral("SELECT 1 FROM ad_object_sets LIMIT 0")) ||
               !sqlSelect(QStringLiteral("SELECT 1 FROM ad_objects LIMIT 0"))) {
        // Another program's database: SQLite names the table it lacks.
        reason = db->errorMessage();
    }
    if (reason.isEmpty()) return true;
    db->close();
    db->setError(reason);
    return false;
}

// Where the database file, or one of the files that SQLite keeps beside it
// (its rollback journal, its write-ahead log and that log's shared index), is
// something other than a regular file: that one, told by its path and what it
// is. Empty where each is a regular file or missing. SQLite opens the files
// beside the database as it meets them, waiting on a pipe there for good and
// writing through a link, so they are looked at before the database opens.
QString notAFile(const QString& file) {
    for (const QString& path : {file, file + QStringLiteral("-journal"),
                                file + QStringLiteral("-wal"), file + QStringLiteral("-shm")}) {
        if (const plainfiles::Kind kind = plainfiles::kindOf(path);
            kind != plainfiles::Kind::regular && kind != plainfiles::Kind::missing)
            return filekinds::pathIs(path, kind);
    }
    return QString();
}

// A database file with the journal that SQLite may have left beside it.
void removeDatabaseFile(const QString& file) {
    QFile::remove(file);
    QFile::remove(file + QStringLiteral("-journal"));
}
} // namespace

DbConnection* Dbase() {
    return connection.get();
}

QString databaseFilePath() {
    const QString folder = preferences::applicationDataFolder();
    if (folder.isEmpty()) return QString();
    return QDir(folder).absoluteFilePath(appidentity::appName() + QStringLiteral(".sqlite"));
}

bool dbFIleExists() {
    const QString file = databaseFilePath();
    return !file.isEmpty() && plainfiles::exists(file);
}

bool InitDatabase(const QString& file) {
    DbConnection* db = newConnection();
    // SQLite would write through a link (a link to an empty file gets the
    // schema) and report a pipe or a folder only by an error of its own.
    if (const QString refused = notAFile(file); !refused.isEmpty()) {
        db->setError(refused);
        return false;
    }
    if (!db->open(file, false)) return false;
    return makeReady(db);
}

bool createDbFile() {
    const QString file = databaseFilePath();
    if (file.isEmpty() || plainfiles::exists(file)) return false;
    // The new file would be opened with what is beside it: nothing is made
    // while something there is not a file.
    if (const QString refused = notAFile(file); !refused.isEmpty()) {
        newConnection()->setError(refused);
        return false;
    }
    // Made under this name and renamed into place once it is whole; one that
    // is there already was left by a creation cut short.
    const QString fresh = file + QStringLiteral(".new");
    removeDatabaseFile(fresh);
    DbConnection* db = newConnection();
    if (!db->open(fresh, true)) {
        removeDatabaseFile(fresh);
        return false;
    }
    QString reason;
    if (!giveSchema(&reason, true)) return false;
    db->close();
    // The rename never replaces a file that has come meanwhile.
    if (reason.isEmpty() && !QFile::rename(fresh, file))
        reason = QStringLiteral("the new database file could not be put in place");
    if (!reason.isEmpty()) {
        removeDatabaseFile(fresh);
        db->setError(reason);
        return false;
    }
    return db->open(file, false);
}

void setCreationCheckpoint(std::function<bool()> proceed) {
    creationCheckpoint = std::move(proceed);
}

void createSQL(const QString& text) {
    executeScript(text, false);
    if (!error()) commit();
}

void sqlExecute(const QString& statement, const QVariantList& parameters) {
    StatementUse prepared;
    if (!prepare(statement, parameters, &prepared)) return;
    int rc;
    while ((rc = sqlite3_step(prepared.get())) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE)
        connection->setError(QString::fromUtf8(sqlite3_errmsg(connection->handle())));
}

std::unique_ptr<RecordSet> sqlSelect(const QString& statement, const QVariantList& parameters) {
    StatementUse prepared;
    if (!prepare(statement, parameters, &prepared)) return nullptr;
    sqlite3_stmt* stmt = prepared.get();
    const int columnCount = sqlite3_column_count(stmt);
    QStringList columns;
    columns.reserve(columnCount);
    for (int c = 0; c < columnCount; ++c)
        columns << QString::fromUtf8(sqlite3_column_name(stmt, c));
    std::vector<std::vector<QVariant>> rows;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        std::vector<QVariant> row;
        row.reserve(static_cast<size_t>(columnCount));
        for (int c = 0; c < columnCount; ++c)
            row.push_back(columnValue(stmt, c));
        rows.push_back(std::move(row));
    }
    if (rc != SQLITE_DONE) {
        connection->setError(QString::fromUtf8(sqlite3_errmsg(connection->handle())));
        return nullptr;
    }
    return std::make_unique<RecordSet>(std::move(columns), std::move(rows));
}

void commit() {
    DbConnection* db = connection.get();
    if (!db || !db->isOpen() || transactionDepth > 0) return;
    // Statements run in autocommit mode; only an open transaction needs ending.
    if (!sqlite3_get_autocommit(db->handle())) sqlExecute(QStringLiteral("COMMIT"));
}

Transaction::Transaction() {
    if (transactionDepth > 0) {
        ++transactionDepth;
        m_open = true;
        return;
    }
    sqlExecute(QStringLiteral("BEGIN"));
    if (error()) return;
    ++transactionDepth;
    m_open = true;
    m_outermost = true;
}

Transaction::~Transaction() {
    if (!m_open) return;
    --transactionDepth;
    DbConnection* db = connection.get();
    // A rollback keeps the error state, which tells the caller what went wrong.
    if (m_outermost && db && db->isOpen() && !sqlite3_get_autocommit(db->handle()))
        sqlite3_exec(db->handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

bool Transaction::commit() {
    if (!m_open) return false;
    if (!m_outermost) return true;
    sqlExecute(QStringLiteral("COMMIT"));
    if (error()) return false; // the destructor rolls back
    --transactionDepth;
    m_open = false;
    return true;
}

int32_t lastRowId() {
    DbConnection* db = connection.get();
    if (!db || !db->isOpen()) return 0;
    return static_cast<int32_t>(static_cast<uint32_t>(sqlite3_last_insert_rowid(db->handle())));
}

bool error() {
    const DbConnection* db = connection.get();
    return db ? db->error() : true;
}

QString errorMessage() {
    const DbConnection* db = connection.get();
    return db ? db->errorMessage() : kNoConnection;
}

QString readOnlyItem() {
    const DbConnection* db = connection.get();
    return db && db->isOpen() ? db->readOnlyItem() : QString();
}

QString readOnlyMessage() {
    const DbConnection* db = connection.get();
    if (readOnlyItem().isEmpty()) return QString();
    return lang::kDIALOG_DB_ONLY_READ().arg(db->readOnlyReason(), db->readOnlyItem());
}

QString saveFailedMessage() {
    const QString readOnly = readOnlyMessage();
    if (readOnly.isEmpty()) return lang::kDIALOG_DB_ERROR_SAVE();
    return lang::kDIALOG_DB_ERROR_SAVE() + QLatin1Char(' ') + readOnly;
}

void closeDatabase() {
    connection.reset();
}

} // namespace Db

// ---------------------------------------------------------------------------
// Schema text

namespace {
bool schemaLoaded = false;
QString schemaText;
} // namespace

QString lomberra_data() {
    if (schemaLoaded) return schemaText;
    schemaLoaded = true;
    const QString resources = appidentity::resourceFolder();
    if (resources.isEmpty()) return schemaText;
    QFile file(QDir(resources).filePath(QStringLiteral("lomberra_data.sql")));
    if (!file.open(QIODevice::ReadOnly)) return schemaText;
    schemaText = QString::fromUtf8(file.readAll());
    return schemaText;
}

void forgetSchemaText() {
    schemaLoaded = false;
    schemaText.clear();
}
