#pragma once

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>
#include <QTimer>
#include <QTreeWidget>
#include <QVariantMap>
#include <deque>
#include <functional>
#include <gtest/gtest.h>

#include "app/menu_main.h"
#include "app/set_editor_link.h"
#include "controls/alternating_list.h"
#include "controls/cont_ok.h"
#include "controls/data_popup.h"
#include "generation/file_types.h"
#include "model/ad_object_set.h"
#include "model/db.h"
#include "set_editor/choosers.h"
#include "set_editor/frm_new_ad.h"
#include "set_editor/frm_new_ad_width.h"
#include "support/scripted_dialogs.h"
#include "support/table_rows.h"
#include "support/temp_home.h"
#include "support/ui/list_rows.h"

// Answers the folder and file choosers from a script (cancel when it is empty)
// and records what was asked.
class ScriptedChoosers : public choosers::Chooser {
public:
    ScriptedChoosers() : m_previous(choosers::setChooser(this)) {}
    ~ScriptedChoosers() override { choosers::setChooser(m_previous); }

    void answer(const QString& path) { m_answers.push_back(path); }

    QString selectFolder(QWidget*) override {
        asked << "folder";
        return next();
    }
    QString openFile(QWidget*, const zvFileType& type) override {
        asked << "file " + type.name;
        return next();
    }

    QStringList asked;

private:
    QString next() {
        if (m_answers.empty()) return QString();
        const QString path = m_answers.front();
        m_answers.pop_front();
        return path;
    }

    choosers::Chooser* m_previous;
    std::deque<QString> m_answers;
};

// A fresh database, recorded message boxes and choosers; the editor is opened as
// the main window opens it.
class SetEditor : public ::testing::Test {
protected:
    void SetUp() override {
        // The program's menu bar comes before any window, as the application makes it.
        menuMain::instance();
        ASSERT_TRUE(Db::createDbFile()) << Db::errorMessage().toStdString();
    }

    void TearDown() override {
        frmNewAd::releaseInstance();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        menuMain::release();
    }

    static frmNewAd& createSet() {
        seteditor::createSet();
        return *frmNewAd::current();
    }
    static frmNewAd& openSet(int32_t id) {
        seteditor::openSet(id);
        return *frmNewAd::current();
    }

    // Runs body with the modal window that the next call opens, then closes that
    // window by rejecting it when body left it open, so that no test can hang.
    static void whenModal(const std::function<void(QWidget*)>& body) {
        QTimer::singleShot(0, [body] {
            QWidget* modal = QApplication::activeModalWidget();
            body(modal);
            if (auto* dialog = qobject_cast<QDialog*>(modal); dialog && dialog->isVisible())
                dialog->reject();
        });
    }
    // The next width dialog gets the text and is closed by OK (or Cancel).
    static void answerWidth(const QString& text, bool ok = true) {
        whenModal([text, ok](QWidget* modal) {
            auto* dialog = qobject_cast<frmNewAdWidth*>(modal);
            ASSERT_NE(dialog, nullptr) << "no width dialog";
            dialog->txtAdwidth()->setText(text);
            dialog->zvOkControl1()->btnUserChoice(ok ? 1 : 0)->click();
        });
    }

    static void pressOk(frmNewAd& w) { w.contOk1()->btnUserChoice(1)->click(); }

    static void selectRows(QTreeWidget* list, const QList<int>& rows) {
        list->clearSelection();
        for (int row : rows)
            list->topLevelItem(row)->setSelected(true);
    }

    // Every column of a stored set's row.
    static QVariantMap storedRow(int32_t id) {
        QVariantMap row;
        auto rows = Db::sqlSelect("SELECT * FROM ad_object_sets WHERE id = ?", {id});
        if (!rows || rows->eof()) return row;
        for (const QString& column : rows->columns())
            row[column] = rows->field(column)->value();
        return row;
    }
    // A folder that exists for the test, made below the temporary home.
    QString folder(const QString& name) const {
        const QString path = home.path() + "/mappar/" + name;
        QDir().mkpath(path);
        return path;
    }
    static int32_t lastSetId() {
        auto rows = Db::sqlSelect("SELECT max(id) FROM ad_object_sets");
        return rows->field(rows->columns().first())->integerValue();
    }

    TempHome home;
    ScriptedDialogs dialogs;
    ScriptedChoosers chosen;
};
