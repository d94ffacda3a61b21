#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

// One value of a result row.
class Field {
public:
    explicit Field(QVariant value) : m_value(std::move(value)) {}

    QVariant value() const { return m_value; }
    QString stringValue() const;
    int32_t integerValue() const;
    double doubleValue() const;
    bool booleanValue() const;
    bool isNull() const { return m_value.isNull(); }

private:
    QVariant m_value;
};

// The rows of a query, read in full when the query runs. It stands on the first
// row (at the end when there is none).
class RecordSet {
public:
    RecordSet(QStringList columns, std::vector<std::vector<QVariant>> rows);

    bool eof() const { return m_row >= m_rows.size(); }
    void moveNext() {
        if (!eof()) ++m_row;
    }
    // The current row's value of the column (name compared ignoring case);
    // nothing when the result has no such column or the set is at its end.
    std::optional<Field> field(const QString& column) const;
    const QStringList& columns() const { return m_columns; }
    size_t rowCount() const { return m_rows.size(); }

private:
    qsizetype columnIndex(const QString& column) const;

    QStringList m_columns;
    std::vector<std::vector<QVariant>> m_rows;
    size_t m_row = 0;
};

// One connection to the database file, with the error state of its last call
// and the statements it has prepared.
class DbConnection {
public:
    DbConnection() = default;
    ~DbConnection();
    DbConnection(const DbConnection&) = delete;
    DbConnection& operator=(const DbConnection&) = delete;

    bool open(const QString& file, bool create);
    // Finalizes the prepared statements and closes the connection.
    void close();
    bool isOpen() const { return m_handle != nullptr; }
    sqlite3* handle() const { return m_handle; }

    bool error() const { return m_error; }
    QString errorMessage() const { return m_errorMessage; }
    void setError(const QString& message);
    void clearError();

    // Open for reading only: the reason, and the file or folder that cannot
    // be written. Both empty while the connection can write or is closed.
    void setReadOnly(const QString& reason, const QString& item);
    QString readOnlyReason() const { return m_readOnlyReason; }
    QString readOnlyItem() const { return m_readOnlyItem; }

    // The prepared statement of one statement text, prepared at its first use
    // and kept while the connection is open; null with the error set when the
    // text cannot be prepared or holds more than one statement.
    sqlite3_stmt* statement(const QString& text);

private:
    sqlite3* m_handle = nullptr;
    QHash<QString, sqlite3_stmt*> m_statements;
    bool m_error = false;
    QString m_errorMessage;
    QString m_readOnlyReason;
    QString m_readOnlyItem;
};

// The program's one database connection. Values always travel as bound
// parameters ("?" in the statement text).
namespace Db {

// The current connection object; null before the database was opened or created.
DbConnection* Dbase();

// True when the database file exists in the program folder.
bool dbFIleExists();
// The database file's path in the program folder; empty when there is none.
QString databaseFilePath();

// Opens an existing database file. A file without any table (an empty file)
// is given the schema. False, with the reason in errorMessage(), when the file
// cannot be opened, is not a database, lacks the program's tables or cannot be
// written; the file is then left as it is. Only a file that cannot be written
// stays connected, for reading. The file and those SQLite keeps beside it
// ("-journal", "-wal", "-shm") must each be a regular file or missing: the
// first that is not is the reason, told by its path and what it is, and
// nothing is opened.
bool InitDatabase(const QString& file);

// Creates the database file from the schema text: it is made under a
// temporary name beside it and takes its place once the schema has committed,
// so the file is whole or absent. False when the file exists already, when
// one that SQLite would keep beside it is not a regular file (the reason in
// errorMessage(), as InitDatabase tells it), or when creating it, connecting
// or running the schema failed (nothing is then left).
bool createDbFile();

// For tests: called while a new database file is made, after its schema has
// run and before it commits. Answering false stops the making there as a
// killed program would stop: nothing is committed, removed or renamed.
void setCreationCheckpoint(std::function<bool()> proceed);

// Runs every statement of the text, then commits when none failed.
void createSQL(const QString& text);

// Runs one statement that returns no rows; read the outcome with error().
void sqlExecute(const QString& statement, const QVariantList& parameters = {});

// Runs one query; null when it failed.
std::unique_ptr<RecordSet> sqlSelect(const QString& statement, const QVariantList& parameters = {});

// Makes executed changes permanent (each statement already is, outside an
// explicit transaction). While a Transaction is open it does nothing: the
// Transaction decides.
void commit();

// Groups the statements run while it lives into one transaction: commit() makes
// them permanent; leaving its scope without commit() undoes them (also when a
// cancelled run unwinds through it). One made while another is open joins that
// one and leaves the decision to it.
class Transaction {
public:
    Transaction();
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    // False when the transaction could not be begun; error() tells why.
    bool isOpen() const { return m_open; }
    // False when committing failed; everything is then undone.
    bool commit();

private:
    bool m_open = false;
    bool m_outermost = false;
};

// The database open for reading only, its file or the folder that holds it not
// writable: the item that cannot be written. Empty otherwise.
QString readOnlyItem();
// That, as the user is told it: the sets can be read but not saved, and why.
// Empty where the database is not open for reading only.
QString readOnlyMessage();
// The message of a change that could not be stored, with the reason where the
// database is open for reading only.
QString saveFailedMessage();

// The row id of the last inserted row, its low 32 bits.
int32_t lastRowId();

bool error();
QString errorMessage();

// Closes and releases the connection (at shut-down, and between tests).
void closeDatabase();

} // namespace Db

// The schema text of a new database file, read once from the program's resource
// folder ("lomberra_data.sql"); empty when the file is missing.
QString lomberra_data();
// Forgets the cached schema text, so that the next call reads the file again.
void forgetSchemaText();
