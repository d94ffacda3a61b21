#pragma once

#include <QLocale>
#include <QString>
#include <QVariantList>
#include <gtest/gtest.h>
#include <string>

#include "model/db.h"
#include "support/locale_scope.h"
#include "support/scripted_dialogs.h"
#include "support/table_rows.h"
#include "support/temp_home.h"

// A fresh database made from the schema text, with recorded message boxes.
class StoredModelTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(Db::createDbFile()) << Db::errorMessage().toStdString(); }

    // Runs a statement that must succeed.
    static void exec(const QString& statement, const QVariantList& values = {}) {
        Db::sqlExecute(statement, values);
        ASSERT_FALSE(Db::error()) << statement.toStdString() << ": "
                                  << Db::errorMessage().toStdString();
    }
    // One value of a query that must give a row.
    static QVariant value(const QString& query, const QVariantList& values = {}) {
        auto rows = Db::sqlSelect(query, values);
        if (!rows || rows->eof()) return QVariant();
        return rows->field(rows->columns().first())->value();
    }
    // Makes every insert into or update of ad_objects whose font is the given
    // text fail, as a broken database would.
    static void failObjectsWithFont(const QString& font) {
        for (const char* when : {"INSERT", "UPDATE"})
            exec(QStringLiteral(
                     "CREATE TRIGGER fail_%1 BEFORE %1 ON ad_objects WHEN NEW.text_font = "
                     "'%2' BEGIN SELECT RAISE(ABORT, 'forced failure'); END")
                     .arg(when, font));
    }

    TempHome home;
    ScriptedDialogs dialogs;
};

// Names a test of the locales above after the locale.
inline std::string localeName(const ::testing::TestParamInfo<QLocale>& info) {
    return info.param.name().toStdString();
}
