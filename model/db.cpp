#include "model/db.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>

#include "model/app_folders.h"
#include "model/misc.h"
#include "platform/app_identity.h"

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

QByteArray Field::bytesValue() const {
    if (m_value.typeId() == QMetaType::QByteArray) return m_value.toByteArray();
    return stringValue().toUtf8();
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
        stringValue().trimmed().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    return doubleValue() != 0.0;
}

// ---------------------------------------------------------------------------
// RecordSet

RecordSet::RecordSet(QStringList columns, std::vector<std::vector<QVariant>> rows)
    : m_columns(std::move(columns)), m_rows(std::move(rows)) {}

qsizetype RecordSet::columnIndex(const QString& column) const {
    for (qsizetype i = 0; i < m_columns.size(); ++i)
        if (m_columns.at(i).compare(column, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

std::optional<Field> RecordSet::field(const QString& column) const {
    const qsizetype index = columnIndex(column);
    if (index < 0 || eof()) return std::nullopt;
    return Field(m_rows[m_row][static_cast<size_t>(index)]);
}

// ---------------------------------------------------------------------------
// DbConnection

DbConnection::~DbConnection() { close(); }

bool DbConnection::open(const QString& file, bool create) {
    close();
    clearError();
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

// A prepared statement that finalizes itself.
class Statement {
public:
    Statement(sqlite3* db, const QByteArray& sql, const char** tail = nullptr) {
        m_rc = sqlite3_prepare_v2(db, sql.constData(), static_cast<int>(sql.size()), &m_stmt, tail);
    }
    ~Statement() { sqlite3_finalize(m_stmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    bool ok() const { return m_rc == SQLITE_OK && m_stmt; }
    int rc() const { return m_rc; }
    sqlite3_stmt* get() const { return m_stmt; }

private:
    sqlite3_stmt* m_stmt = nullptr;
    int m_rc = SQLITE_OK;
};

int bindValue(sqlite3_stmt* stmt, int index, const QVariant& value) {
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
        const QByteArray bytes = value.toByteArray();
        return sqlite3_bind_blob(stmt, index, bytes.constData(), static_cast<int>(bytes.size()),
                                 SQLITE_TRANSIENT);
    }
    default: {
        const QByteArray text = value.toString().toUtf8();
        return sqlite3_bind_text(stmt, index, text.constData(), static_cast<int>(text.size()),
                                 SQLITE_TRANSIENT);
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

// Prepares one statement and binds its parameters; null with the error set when
// that fails or when the text holds more than one statement.
std::unique_ptr<Statement> prepare(const QString& statement, const QVariantList& parameters) {
    DbConnection* db = connection.get();
    if (!db) return nullptr;
    db->clearError();
    if (!db->isOpen()) {
        db->setError(kNoConnection);
        return nullptr;
    }
    const QByteArray sql = statement.toUtf8();
    const char* tail = nullptr;
    auto prepared = std::make_unique<Statement>(db->handle(), sql, &tail);
    if (!prepared->ok()) {
        db->setError(prepared->rc() == SQLITE_OK ? QStringLiteral("empty statement")
                                                 : QString::fromUtf8(sqlite3_errmsg(db->handle())));
        return nullptr;
    }
    if (tail && *tail && Statement(db->handle(), QByteArray(tail)).get() != nullptr) {
        db->setError(QStringLiteral("only one statement may be run at a time"));
        return nullptr;
    }
    if (sqlite3_bind_parameter_count(prepared->get()) != parameters.size()) {
        db->setError(QStringLiteral("statement expects %1 values, %2 given")
                         .arg(sqlite3_bind_parameter_count(prepared->get()))
                         .arg(parameters.size()));
        return nullptr;
    }
    for (int i = 0; i < parameters.size(); ++i) {
        if (bindValue(prepared->get(), i + 1, parameters.at(i)) != SQLITE_OK) {
            db->setError(QString::fromUtf8(sqlite3_errmsg(db->handle())));
            return nullptr;
        }
    }
    return prepared;
}

// Runs the schema text: all statements, in order, as one transaction.
void executeScript(const QString& text) {
    DbConnection* db = connection.get();
    if (!db) return;
    db->clearError();
    if (!db->isOpen()) {
        db->setError(kNoConnection);
        return;
    }
    const QByteArray script = "BEGIN;\n" + text.toUtf8() + "\n;COMMIT;";
    char* message = nullptr;
    if (sqlite3_exec(db->handle(), script.constData(), nullptr, nullptr, &message) != SQLITE_OK) {
        db->setError(message ? QString::fromUtf8(message)
                             : QString::fromUtf8(sqlite3_errmsg(db->handle())));
        sqlite3_free(message);
        if (!sqlite3_get_autocommit(db->handle()))
            sqlite3_exec(db->handle(), "ROLLBACK", nullptr, nullptr, nullptr);
    }
}
} // namespace

DbConnection* Dbase() { return connection.get(); }

QString databaseFilePath() {
    const QString folder = preferences::applicationDataFolder();
    if (folder.isEmpty()) return QString();
    return QDir(folder).absoluteFilePath(appidentity::appName() + QStringLiteral(".sqlite"));
}

bool dbFIleExists() {
    const QString file = databaseFilePath();
    return !file.isEmpty() && QFileInfo::exists(file);
}

bool InitDatabase(const QString& file) {
    DbConnection* db = newConnection();
    if (!db->open(file, false)) return false;
    // SQLite reads the file only when asked: a file that is not a database shows
    // here, not at the first real query.
    auto probe = sqlSelect(QStringLiteral("SELECT count(*) FROM sqlite_master"));
    if (!probe) {
        const QString reason = db->errorMessage();
        db->close();
        db->setError(reason);
        return false;
    }
    return true;
}

bool createDbFile() {
    const QString file = databaseFilePath();
    if (file.isEmpty() || QFileInfo::exists(file) || QFileInfo(file).isSymLink()) return false;
    DbConnection* db = newConnection();
    if (!db->open(file, true)) return false;
    const QString schema = lomberra_data();
    QString reason;
    if (schema.trimmed().isEmpty()) {
        reason = QStringLiteral("the schema text lomberra_data.sql is missing or empty");
    } else {
        createSQL(schema);
        if (error()) reason = errorMessage();
    }
    if (reason.isEmpty()) return true;
    // A database without its tables would fail at every later start: leave none.
    db->close();
    QFile::remove(file);
    db->setError(reason);
    return false;
}

void createSQL(const QString& text) {
    executeScript(text);
    if (!error()) commit();
}

void sqlExecute(const QString& statement, const QVariantList& parameters) {
    auto prepared = prepare(statement, parameters);
    if (!prepared) return;
    int rc;
    while ((rc = sqlite3_step(prepared->get())) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE) connection->setError(QString::fromUtf8(sqlite3_errmsg(connection->handle())));
}

std::unique_ptr<RecordSet> sqlSelect(const QString& statement, const QVariantList& parameters) {
    auto prepared = prepare(statement, parameters);
    if (!prepared) return nullptr;
    sqlite3_stmt* stmt = prepared->get();
    const int columnCount = sqlite3_column_count(stmt);
    QStringList columns;
    columns.reserve(columnCount);
    for (int c = 0; c < columnCount; ++c) columns << QString::fromUtf8(sqlite3_column_name(stmt, c));
    std::vector<std::vector<QVariant>> rows;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        std::vector<QVariant> row;
        row.reserve(static_cast<size_t>(columnCount));
        for (int c = 0; c < columnCount; ++c) row.push_back(columnValue(stmt, c));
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

QString Escape(const QString& text) {
    QString escaped = text;
    return escaped.replace(QLatin1Char('\''), QLatin1String("''"));
}

void closeDatabase() { connection.reset(); }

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
