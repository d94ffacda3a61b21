/*
 * Tests the Db wrapper around SQLite: creating the database file from the schema text in the
 * program folder's Resources, opening files already there, binding and caching statements, reading
 * fields, caching the schema text, and grouping statements into transactions. Each DbTest gets a
 * fresh TempHome, so the database file starts absent under an empty program folder. ProgramFolder
 * points the program folder at a temporary folder and forgets the cached schema text on entry and
 * exit. Tests that create a database first forget the cached text so an earlier test's schema is
 * not reused. They close the connection before opening or creating again.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>
#include <sqlite3.h>

#include "model/db.h"
#include "platform/app_identity.h"
#include "support/read_only_file.h"
#include "support/read_only_folder.h"
#include "support/temp_home.h"

namespace {

QStringList columnsOf(const QString& table) {
    auto rows = Db::sqlSelect(QStringLiteral("SELECT name FROM pragma_table_info(?)"), {table});
    QStringList names;
    // A null result from a failed select ends the loop at once, so an unknown table gives an empty
    // list rather than a crash.
    for (; rows && !rows->eof(); rows->moveNext())
        names << rows->field("name")->stringValue();
    return names;
}

// Points the program folder at a folder whose Resources hold the given schema
// text (none when schema is null), for one test.
class ProgramFolder {
public:
    // Resources is always made, so a null schema leaves the folder present but the file missing. A
    // text of only whitespace is still written as a file.
    explicit ProgramFolder(const char* schema) {
        QDir(m_dir.path()).mkpath("Resources");
        if (schema) {
            QFile file(m_dir.path() + "/Resources/lomberra_data.sql");
            file.open(QIODevice::WriteOnly);
            file.write(schema);
        }
        appidentity::setProgramFolderOverride(m_dir.path());
        // Forgetting after the override is set makes the next schema read come from this folder
        // instead of a text cached from an earlier one.
        forgetSchemaText();
    }
    // Clearing the override and the cache lets later tests read the real program folder's schema
    // again.
    ~ProgramFolder() {
        appidentity::setProgramFolderOverride(QString());
        forgetSchemaText();
    }
    QString schemaFile() const { return m_dir.path() + "/Resources/lomberra_data.sql"; }

private:
    // Removed with its contents when the ProgramFolder is destroyed, so each test's schema file
    // disappears with it.
    QTemporaryDir m_dir;
};

class DbTest : public ::testing::Test {
protected:
    TempHome home;
    // The database lives in the program folder under this fixed name, and several checks expect it
    // to be the only file there.
    QString databaseFile() const { return home.programFolder() + "/Varnola.sqlite"; }
};

TEST_F(DbTest, FirstStartCreatesBothTablesWithTheirColumns) {
    // Drops any schema text cached by an earlier test before creating the file.
    forgetSchemaText();
    ASSERT_FALSE(Db::dbFIleExists());
    ASSERT_TRUE(Db::createDbFile()) << Db::errorMessage().toStdString();
    EXPECT_TRUE(QFileInfo::exists(databaseFile()));
    EXPECT_TRUE(Db::dbFIleExists());

    // Twenty columns in declaration order; the read-only cases later check only this count.
    const QStringList setColumns{"id",
                                 "name",
                                 "ad_widths",
                                 "folder_mask",
                                 "max_height",
                                 "min_height",
                                 "name_mask",
                                 "path",
                                 "proscript_in_folder",
                                 "proscript_out_folder",
                                 "step_interval",
                                 "template_path",
                                 "unit_type",
                                 "create_ad",
                                 "create_document",
                                 "use_folders",
                                 "converter_file_ending",
                                 "editor_type",
                                 "remove_file_ending",
                                 "converter"};
    // Twenty-nine columns; the interrupted and existing-file cases check only this count.
    const QStringList objectColumns{"id",
                                    "ad_object_set_id",
                                    "object_type",
                                    "background_color",
                                    "text_color",
                                    "frame_color",
                                    "background_color_shade",
                                    "frame_color_shade",
                                    "text_color_shade",
                                    "height",
                                    "width",
                                    "x_pos",
                                    "y_pos",
                                    "text_size",
                                    "frame_width",
                                    "leading",
                                    "track",
                                    "tagged_text",
                                    "text",
                                    "text_bold",
                                    "text_font",
                                    "text_italic",
                                    "h_justification",
                                    "v_justification",
                                    "runaround_type",
                                    "text_outset",
                                    "text_inset",
                                    "multiple_text_insets",
                                    "relative_leading"};
    EXPECT_EQ(columnsOf("ad_object_sets"), setColumns);
    EXPECT_EQ(columnsOf("ad_objects"), objectColumns);

    // Counts indexes on ad_objects whose SQL names ad_object_set_id; creation must make exactly
    // one.
    auto index = Db::sqlSelect(
        "SELECT count(*) AS n FROM sqlite_master WHERE type = 'index' AND tbl_name = 'ad_objects'"
        " AND sql LIKE '%ad_object_set_id%'");
    ASSERT_TRUE(index);
    EXPECT_EQ(index->field("n")->integerValue(), 1);

    // An existing file is never created again, nor touched.
    const QDateTime modified = QFileInfo(databaseFile()).lastModified();
    const qint64 size = QFileInfo(databaseFile()).size();
    // createDbFile refuses an existing file. Timestamp and size show it was not rewritten.
    EXPECT_FALSE(Db::createDbFile());
    EXPECT_EQ(QFileInfo(databaseFile()).lastModified(), modified);
    EXPECT_EQ(QFileInfo(databaseFile()).size(), size);
}

TEST_F(DbTest, SecondStartOpensTheFileWithoutTheSchema) {
    forgetSchemaText();
    ASSERT_TRUE(Db::createDbFile());
    Db::sqlExecute("INSERT INTO ad_object_sets (name) VALUES (?)", {QString("Kampanj")});
    ASSERT_FALSE(Db::error());
    // The connection is closed so the reopen below starts from the file on disk.
    Db::closeDatabase();

    // With no schema file at all the open still succeeds, showing the schema is needed only to
    // create a file.
    ProgramFolder noSchema(nullptr);
    ASSERT_TRUE(Db::dbFIleExists());
    ASSERT_TRUE(Db::InitDatabase(databaseFile())) << Db::errorMessage().toStdString();
    auto rows = Db::sqlSelect("SELECT id, name FROM ad_object_sets");
    ASSERT_TRUE(rows);
    ASSERT_FALSE(rows->eof());
    EXPECT_EQ(rows->field("name")->stringValue(), "Kampanj");
}

TEST_F(DbTest, MissingEmptyOrFailingSchemaIsAFailureAndLeavesNoFile) {
    struct Case {
        const char* name;
        const char* schema;
        const char* reason;
    };
    // The reason is a substring looked for in the error message. Null means no file, whitespace
    // counts as empty, and the broken CREATE gives SQLite's own syntax error.
    const Case cases[] = {
        {"missing", nullptr, "schema"},
        {"empty", "  \n", "schema"},
        {"failing", "CREATE TABLE ad_object_sets (id INTEGER PRIMARY KEY;", "syntax error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramFolder folder(c.schema);
        EXPECT_FALSE(Db::createDbFile());
        EXPECT_FALSE(QFileInfo::exists(databaseFile()));
        EXPECT_TRUE(Db::error());
        EXPECT_TRUE(Db::errorMessage().contains(c.reason)) << Db::errorMessage().toStdString();
        EXPECT_FALSE(Db::dbFIleExists());
        // No partial database or journal file may be left in the program folder after a failed
        // creation.
        EXPECT_EQ(QDir(home.programFolder()).entryList(QDir::Files), QStringList());
    }
}

TEST_F(DbTest, AnInterruptedCreationLeavesNoDatabaseAndTheNextStartMakesOne) {
    forgetSchemaText();
    bool reached = false;
    // Creation calls the checkpoint before committing. Returning false stands in for the process
    // dying there, and the checkpoint is cleared afterwards so later creations run normally.
    Db::setCreationCheckpoint([&] {
        reached = true;
        return false; // killed here, before the commit
    });
    EXPECT_FALSE(Db::createDbFile());
    Db::setCreationCheckpoint({});
    EXPECT_TRUE(reached);
    EXPECT_FALSE(Db::dbFIleExists());

    // The next start finds no database and makes a whole one.
    Db::closeDatabase();
    ASSERT_TRUE(Db::createDbFile()) << Db::errorMessage().toStdString();
    EXPECT_EQ(columnsOf("ad_objects").size(), 29);
    // Only the database remains; the interrupted attempt left nothing beside it.
    EXPECT_EQ(QDir(home.programFolder()).entryList(QDir::Files), QStringList{"Varnola.sqlite"});
}

// A database file made by SQLite alone with the statements given.
void databaseWith(const QString& file, const char* sql) {
    // Plants a file with SQLite directly, bypassing Db, so its exact contents are known. A failed
    // ASSERT returns from this helper early.
    sqlite3* handle = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(file).constData(), &handle), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(handle, sql, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(handle);
}

// A file at the database's name when the program starts.
struct ExistingFile {
    const char* name;
    // Empty means the file is made by Db::createDbFile with one row 'Kampanj' in it.
    const char* sql; // null: a file of no bytes; empty: the program's own
    enum class Lock { none, file, folder } lock;
    // The text must equal the whole error message, not just contain it.
    const char* reason; // null: used
};

// The first two cases are usable files that get both tables. The rest must fail with the message
// given and leave the file unchanged.
const ExistingFile kExistingFiles[] = {
    {"no bytes", nullptr, ExistingFile::Lock::none, nullptr},
    {"no tables", "PRAGMA user_version = 3", ExistingFile::Lock::none, nullptr},
    {"another program's",
     "CREATE TABLE notes (id INTEGER, text TEXT);"
     "INSERT INTO notes VALUES (1, 'keep')",
     ExistingFile::Lock::none, "no such table: ad_object_sets"},
    {"one of the two tables", "CREATE TABLE ad_object_sets (id INTEGER PRIMARY KEY)",
     ExistingFile::Lock::none, "no such table: ad_objects"},
    {"read-only, no bytes", nullptr, ExistingFile::Lock::file, "databasfilen är skrivskyddad"},
    {"read-only, the program's", "", ExistingFile::Lock::file, "databasfilen är skrivskyddad"},
    {"read-only folder, the program's", "", ExistingFile::Lock::folder,
     "databasfilens mapp är skrivskyddad"},
};

// Files that are there at start: each is used as an empty database, or is left
// byte for byte as it was with the reason in the error.
TEST_F(DbTest, AnExistingFileIsUsedOnlyWhenItIsTheProgramsOrEmpty) {
    for (const ExistingFile& c : kExistingFiles) {
        SCOPED_TRACE(c.name);
        TempHome caseHome;
        QDir().mkpath(caseHome.programFolder());
        const QString file = caseHome.programFolder() + "/Varnola.sqlite";
        if (!c.sql) {
            QFile(file).open(QIODevice::WriteOnly);
        } else if (!*c.sql) {
            ASSERT_TRUE(Db::createDbFile());
            Db::sqlExecute("INSERT INTO ad_object_sets (name) VALUES ('Kampanj')");
            Db::closeDatabase();
        } else {
            databaseWith(file, c.sql);
        }
        // The bytes are read before any lock is applied, to compare after the failed open.
        QFile before(file);
        ASSERT_TRUE(before.open(QIODevice::ReadOnly));
        const QByteArray bytes = before.readAll();
        before.close();

        std::optional<ReadOnlyFile> readOnly;
        std::optional<ReadOnlyFolder> readOnlyFolder;
        if (c.lock == ExistingFile::Lock::file) readOnly.emplace(file);
        if (c.lock == ExistingFile::Lock::folder) {
            readOnlyFolder.emplace(caseHome.programFolder());
            // When the platform cannot make the folder read-only the case is skipped instead of
            // failing.
            if (!readOnlyFolder->holds()) continue; // nothing here can make a folder read-only
        }
        const bool opened = Db::InitDatabase(file);
        if (!c.reason) {
            EXPECT_TRUE(opened) << Db::errorMessage().toStdString();
            // A usable file ends up with both tables at their full column counts.
            EXPECT_EQ(columnsOf("ad_object_sets").size(), 20);
            EXPECT_EQ(columnsOf("ad_objects").size(), 29);
            continue;
        }
        EXPECT_FALSE(opened);
        EXPECT_EQ(Db::errorMessage(), c.reason);
        // Only a file that cannot be written stays open, for reading.
        const QString unwritable = c.lock == ExistingFile::Lock::file     ? file
                                   : c.lock == ExistingFile::Lock::folder ? caseHome.programFolder()
                                                                          : QString();
        // readOnlyItem names the locked file or folder, and is empty for files refused because of
        // their tables.
        EXPECT_EQ(Db::readOnlyItem(), unwritable);
        // What can be read of a file that cannot be written stays readable.
        if (c.lock != ExistingFile::Lock::none && c.sql && !*c.sql) {
            auto rows = Db::sqlSelect("SELECT name FROM ad_object_sets");
            ASSERT_TRUE(rows) << Db::errorMessage().toStdString();
            EXPECT_EQ(rows->field("name")->stringValue(), "Kampanj");
        }
        // Writing must fail in every refused case, so none of them can change the file.
        Db::sqlExecute("INSERT INTO ad_object_sets (name) VALUES ('Ny')");
        EXPECT_TRUE(Db::error());
        Db::closeDatabase();
        // The locks are released after the connection is closed, so reading the bytes back does
        // not depend on the lock.
        readOnly.reset();
        readOnlyFolder.reset();
        QFile after(file);
        ASSERT_TRUE(after.open(QIODevice::ReadOnly));
        EXPECT_TRUE(after.readAll() == bytes);
        EXPECT_EQ(QDir(caseHome.programFolder()).entryList(QDir::Files),
                  QStringList{"Varnola.sqlite"});
    }
}

TEST_F(DbTest, EachStatementTextIsPreparedOnceAndReusedAfterAFailure) {
    // ":memory:" is SQLite's name for a database with no file, so nothing under the program folder
    // is touched.
    ASSERT_TRUE(Db::InitDatabase(":memory:"));
    Db::sqlExecute("CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT)");
    const QString insert = "INSERT INTO t (id, name) VALUES (?, ?)";
    Db::sqlExecute(insert, {1, QString("a")});
    // statement returns the prepared statement cached for that exact text.
    sqlite3_stmt* prepared = Db::Dbase()->statement(insert);
    ASSERT_NE(prepared, nullptr);
    // Id 1 already exists, so the primary key makes this insert fail. The next insert with id 2
    // succeeding through the same pointer shows a failure resets the cached statement instead of
    // dropping it.
    Db::sqlExecute(insert, {1, QString("b")}); // the same id again fails
    EXPECT_TRUE(Db::error());
    Db::sqlExecute(insert, {2, QString("c")});
    EXPECT_FALSE(Db::error()) << Db::errorMessage().toStdString();
    EXPECT_EQ(Db::Dbase()->statement(insert), prepared);

    const QString select = "SELECT name FROM t WHERE id = ?";
    EXPECT_EQ(Db::sqlSelect(select, {2})->field("name")->stringValue(), "c");
    EXPECT_EQ(Db::sqlSelect(select, {1})->field("name")->stringValue(), "a");
    // A select that matches nothing still returns a result, which is at eof, not null.
    EXPECT_TRUE(Db::sqlSelect(select, {3})->eof());
}

TEST_F(DbTest, AFileThatIsNotADatabaseFailsWhenOpened) {
    QDir().mkpath(home.programFolder());
    QFile garbage(databaseFile());
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    // Four kilobytes of 'x' carry no SQLite header, so SQLite reports the file is not a database.
    garbage.write(QByteArray(4096, 'x'));
    garbage.close();

    // dbFIleExists only checks that the file is there, so it is true even for garbage.
    ASSERT_TRUE(Db::dbFIleExists());
    EXPECT_FALSE(Db::InitDatabase(databaseFile()));
    EXPECT_TRUE(Db::errorMessage().contains("not a database")) << Db::errorMessage().toStdString();
    // Every later statement fails on the unusable connection.
    EXPECT_EQ(Db::sqlSelect("SELECT id, name FROM ad_object_sets"), nullptr);
    EXPECT_TRUE(Db::error());
}

TEST_F(DbTest, StatementsBindValuesAndReportTheirOutcome) {
    forgetSchemaText();
    ASSERT_TRUE(Db::createDbFile());

    // Values travel as they are: quotes, and texts that look like numbers.
    Db::sqlExecute("INSERT INTO ad_objects (ad_object_set_id, x_pos, text_font, text_size) "
                   "VALUES (?, ?, ?, ?)",
                   {QString("7"), QString("050"), QString("Bob's'); DROP TABLE ad_objects;--"),
                    QString("12.500")});
    // The values are bound, not spliced into the SQL, so the quote and the DROP TABLE text are
    // stored literally as text.
    ASSERT_FALSE(Db::error()) << Db::errorMessage().toStdString();
    const int32_t first = Db::lastRowId();
    Db::sqlExecute("INSERT INTO ad_objects (x_pos) VALUES (?)", {QString("12.500")});
    const int32_t second = Db::lastRowId();
    // Consecutive inserts into the same table get row ids one apart.
    EXPECT_EQ(second, first + 1);

    auto rows = Db::sqlSelect("SELECT * FROM ad_objects WHERE id = ?", {first});
    ASSERT_TRUE(rows);
    ASSERT_FALSE(rows->eof());
    EXPECT_EQ(rows->field("ID")->integerValue(), first); // column names ignore case
    EXPECT_EQ(rows->field("ad_object_set_id")->integerValue(), 7);
    // The leading zero survives, so this text is stored as given.
    EXPECT_EQ(rows->field("x_pos")->stringValue(), "050");
    EXPECT_EQ(rows->field("text_font")->stringValue(), "Bob's'); DROP TABLE ad_objects;--");
    EXPECT_DOUBLE_EQ(rows->field("text_size")->doubleValue(), 12.5);
    // An unknown column gives an empty optional rather than a failure.
    EXPECT_FALSE(rows->field("no_such_column").has_value());
    rows->moveNext();
    EXPECT_TRUE(rows->eof());
    // Past the last row every field is empty.
    EXPECT_FALSE(rows->field("x_pos").has_value());

    auto second_row = Db::sqlSelect("SELECT x_pos FROM ad_objects WHERE id = ?", {second});
    EXPECT_EQ(second_row->field("x_pos")->stringValue(), "12.500");

    // Failures leave the error flag and message; a success clears them.
    EXPECT_EQ(Db::sqlSelect("SELECT * FROM no_table"), nullptr);
    EXPECT_TRUE(Db::error());
    EXPECT_TRUE(Db::errorMessage().contains("no_table"));
    // A text holding two statements fails and sets the error; the single DELETE after it clears
    // the flag.
    Db::sqlExecute("DELETE FROM ad_objects WHERE id = ?; DELETE FROM ad_objects", {first});
    EXPECT_TRUE(Db::error());
    Db::sqlExecute("DELETE FROM ad_objects WHERE id = ?", {first});
    EXPECT_FALSE(Db::error());
    // commit outside a transaction sets no error.
    Db::commit();
    EXPECT_FALSE(Db::error());
    auto count = Db::sqlSelect("SELECT count(*) AS n FROM ad_objects");
    // Only the second insert is left after the first row was deleted.
    EXPECT_EQ(count->field("n")->integerValue(), 1);
}

TEST_F(DbTest, FieldsReadAsTextNumberAndBoolean) {
    ASSERT_TRUE(Db::InitDatabase(":memory:"));
    auto row = Db::sqlSelect("SELECT 1 AS one, 0 AS zero, '12.7' AS text, 2.5 AS real, "
                             "NULL AS missing, 'true' AS word, 5000000000 AS big");
    ASSERT_TRUE(row) << Db::errorMessage().toStdString();
    EXPECT_TRUE(row->field("one")->booleanValue());
    EXPECT_FALSE(row->field("zero")->booleanValue());
    // '12.7' read as an integer gives 13, so the value is rounded, not truncated.
    EXPECT_EQ(row->field("text")->integerValue(), 13);
    EXPECT_DOUBLE_EQ(row->field("text")->doubleValue(), 12.7);
    EXPECT_EQ(row->field("real")->stringValue(), "2.5");
    EXPECT_EQ(row->field("missing")->stringValue(), "");
    EXPECT_EQ(row->field("missing")->integerValue(), 0);
    EXPECT_TRUE(row->field("word")->booleanValue());
    // 5000000000 does not fit in 32 bits and reads back clamped to INT32_MAX.
    EXPECT_EQ(row->field("big")->integerValue(), INT32_MAX);
}

TEST_F(DbTest, SchemaTextIsReadOnceAndCached) {
    ProgramFolder folder("CREATE TABLE t (id INTEGER);");
    EXPECT_EQ(lomberra_data(), "CREATE TABLE t (id INTEGER);");
    QFile::remove(folder.schemaFile());
    // The file is gone but the cached text is still returned.
    EXPECT_EQ(lomberra_data(), "CREATE TABLE t (id INTEGER);");

    ProgramFolder missing(nullptr);
    EXPECT_EQ(lomberra_data(), "");
    QFile file(missing.schemaFile());
    file.open(QIODevice::WriteOnly);
    file.write("CREATE TABLE u (id INTEGER);");
    file.close();
    // The second ProgramFolder forgot the cache, so the read found no file and cached "". Writing
    // the file afterwards changes nothing until the cache is forgotten again.
    EXPECT_EQ(lomberra_data(), ""); // a failed read is not tried again
}

TEST_F(DbTest, TransactionsCommitOrUndoTheirStatementsAsOne) {
    ASSERT_TRUE(Db::createDbFile());
    auto names = [] {
        auto rows = Db::sqlSelect("SELECT name FROM ad_object_sets ORDER BY id");
        QStringList list;
        for (; rows && !rows->eof(); rows->moveNext())
            list << rows->field("name")->stringValue();
        return list;
    };
    {
        // A Transaction opens on construction and rolls back on destruction unless committed.
        Db::Transaction transaction;
        ASSERT_TRUE(transaction.isOpen());
        Db::sqlExecute("INSERT INTO ad_object_sets (name) VALUES ('a')");
        Db::commit(); // a writer's own commit leaves the transaction open
        {
            // A nested Transaction joins the open one. Its commit reports true, but the outer
            // transaction still decides.
            Db::Transaction joined;
            EXPECT_TRUE(joined.isOpen());
            Db::sqlExecute("INSERT INTO ad_object_sets (name) VALUES ('b')");
            EXPECT_TRUE(joined.commit());
        }
        Db::sqlExecute("INSERT INTO no_table (name) VALUES ('c')");
        EXPECT_TRUE(Db::error());
    }
    // The outer transaction is destroyed without a commit, so 'a' and 'b' are rolled back with it.
    EXPECT_TRUE(Db::error()) << "the rollback keeps the error of the failed statement";
    EXPECT_TRUE(names().isEmpty());
    {
        Db::Transaction transaction;
        Db::sqlExecute("INSERT INTO ad_object_sets (name) VALUES ('d')");
        EXPECT_TRUE(transaction.commit());
    }
    EXPECT_EQ(names(), QStringList{"d"});
    // Outside a transaction every statement stands by itself again.
    Db::sqlExecute("INSERT INTO ad_object_sets (name) VALUES ('e')");
    Db::commit();
    EXPECT_EQ(names(), (QStringList{"d", "e"}));

    Db::closeDatabase();
    // With the database closed a Transaction cannot open, and its commit reports false.
    Db::Transaction none;
    EXPECT_FALSE(none.isOpen());
    EXPECT_FALSE(none.commit());
}

} // namespace
