// The document scripts of both builders carried out by the layout-application
// stand-in, as a run does wherever the real applications are not at hand.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

#include "generation/indesign_editor.h"
#include "generation/quark_page_editor.h"
#include "platform/layout_standin.h"
#include "platform/plain_files.h"
#include "support/fake_script_host.h"
#include "support/hostile_files.h"

namespace {

struct Builder {
    const char* application;
    // The file ending of the saved document.
    const char* documentEnding;
    std::unique_ptr<zvPageEditor> (*make)();
};

const Builder kBuilders[] = {
    {"QuarkXPress", ".qxd", [] { return std::unique_ptr<zvPageEditor>(new zvQuarkPageEditor); }},
    {"Adobe InDesign CS5", "", [] { return std::unique_ptr<zvPageEditor>(new zvIndesignEditor); }},
};

class DocumentScriptsInStandIn : public ::testing::TestWithParam<Builder> {
protected:
    QByteArray read(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    int openDocuments() const { return m_standIn.documents(GetParam().application).size(); }
    QString folder() const { return m_dir.path(); }

    QTemporaryDir m_dir;
    LayoutStandIn m_standIn;
    ScopedScriptHost m_host{&m_standIn};
    std::unique_ptr<zvPageEditor> m_editor = GetParam().make();
};

TEST_P(DocumentScriptsInStandIn, MakeThenSaveWritesTheEpsAndTheDocument) {
    // A folder name with a quote and a backslash reaches the files through the
    // escaped literals.
    const QString target = folder() + "/Ut \"1\" \\ a";
    ASSERT_TRUE(QDir().mkpath(target));
    const QString path = target + "/Kampanj_1x100";
    EXPECT_EQ(m_editor->scriptMakeDocument("", "", "100", "50"), "\"OK\"");
    EXPECT_EQ(openDocuments(), 1);
    EXPECT_EQ(m_editor->scriptSaveEps(path, true, true), "");
    EXPECT_EQ(openDocuments(), 0);

    const QByteArray eps = read(path + ".eps");
    EXPECT_TRUE(eps.startsWith("%!PS-Adobe-3.0 EPSF-3.0\n"));
    EXPECT_TRUE(eps.contains("\n%%BoundingBox: 0 0 142 284\n")) << eps.constData();
    EXPECT_FALSE(read(path + GetParam().documentEnding).isEmpty());
    EXPECT_EQ(QDir(target).entryList(QDir::Files).size(), 2);
}

TEST_P(DocumentScriptsInStandIn, NeitherSwitchStillClosesTheDocument) {
    m_editor->scriptMakeDocument("", "", "100", "50");
    EXPECT_EQ(m_editor->scriptSaveEps(folder() + "/a", false, false), "");
    EXPECT_EQ(openDocuments(), 0);
    EXPECT_TRUE(QDir(folder()).entryList(QDir::Files).isEmpty());
}

TEST_P(DocumentScriptsInStandIn, ASavedDocumentServesAsTemplateAtTheAdsSize) {
    const QString templatePath = folder() + "/mall" + GetParam().documentEnding;
    m_editor->scriptMakeDocument("", "", "297", "210");
    ASSERT_EQ(m_editor->scriptSaveEps(
                  templatePath.chopped(QString(GetParam().documentEnding).size()), false, true),
              "");

    EXPECT_EQ(m_editor->scriptMakeDocument(templatePath, "", "120", "90.5"), "\"OK\"");
    ASSERT_EQ(openDocuments(), 1);
    const StandInDocument front = m_standIn.documents(GetParam().application).first();
    EXPECT_EQ(front.pageWidth, 90.5);
    EXPECT_EQ(front.pageHeight, 120);
}

TEST_P(DocumentScriptsInStandIn, AMissingTemplateLeavesTheApplicationAlone) {
    EXPECT_EQ(m_editor->scriptMakeDocument(folder() + "/saknas.qxt", "", "100", "50"),
              "\"No template found\"");
    EXPECT_EQ(openDocuments(), 0);
}

TEST_P(DocumentScriptsInStandIn, ATemplateTheApplicationCannotOpenFailsTheOpen) {
    const QString foreign = folder() + "/mall.txt";
    QFile file(foreign);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a layout document\n");
    file.close();
    EXPECT_EQ(m_editor->scriptMakeDocument(foreign, "", "100", "50"), "\"OpenFailed\"");
    EXPECT_EQ(openDocuments(), 0);
}

TEST_P(DocumentScriptsInStandIn, ASaveIntoAMissingFolderFailsAndLeavesTheDocumentOpen) {
    m_editor->scriptMakeDocument("", "", "100", "50");
    const QString answer = m_editor->scriptSaveEps(folder() + "/saknas/a", true, true);
    EXPECT_TRUE(answer.startsWith("execution error:")) << answer.toStdString();
    EXPECT_EQ(openDocuments(), 1);
}

TEST_P(DocumentScriptsInStandIn, APageWidthInExponentFormIsANumber) {
    // The run writes the width 100,000 mm as "1e+05".
    EXPECT_EQ(m_editor->scriptMakeDocument("", "", "100", "1e+05"), "\"OK\"");
    ASSERT_EQ(openDocuments(), 1);
    EXPECT_EQ(m_standIn.documents(GetParam().application).first().pageWidth, 100000);
    EXPECT_EQ(m_editor->scriptSaveEps(folder() + "/a", true, false), "");
    EXPECT_TRUE(read(folder() + "/a.eps").contains("\n%%BoundingBox: 0 0 283465 284\n"));
}

TEST_P(DocumentScriptsInStandIn, APageTooLargeForTheEpsBoundingBoxFailsTheSave) {
    EXPECT_EQ(m_editor->scriptMakeDocument("", "", "100", "1e+300"), "\"OK\"");
    EXPECT_EQ(m_editor->scriptSaveEps(folder() + "/a", true, false),
              "execution error: The page is too large for an EPS file. (-50)");
    EXPECT_FALSE(QFile::exists(folder() + "/a.eps"));
    EXPECT_EQ(openDocuments(), 1);
}

TEST_P(DocumentScriptsInStandIn, SaveDocumentUnderAPathSavesTheFrontDocument) {
    m_editor->scriptMakeDocument("", "", "100", "50");
    auto* quark = dynamic_cast<zvQuarkPageEditor*>(m_editor.get());
    auto* indesign = dynamic_cast<zvIndesignEditor*>(m_editor.get());
    const QString path = folder() + "/kopia";
    EXPECT_EQ(quark ? quark->scriptSaveDocument(path) : indesign->scriptSaveDocument(path), "");
    EXPECT_FALSE(read(path).isEmpty());
    EXPECT_EQ(openDocuments(), 1);
}

// The scripts carry every name composed, as Mac Roman holds it; a folder or a
// template named in decomposed form on disk is found all the same, as the
// Mac's file system finds it, and a new file keeps the name it is given.
TEST_P(DocumentScriptsInStandIn, FoldersAndTemplatesAreFoundAsTheyStandOnDisk) {
    const QString target = folder() + "/Ma\u030Anad";
    const QString templates = folder() + "/Mallar o\u0308";
    const QString templatePath = templates + "/mall a\u0308" + GetParam().documentEnding;
    ASSERT_TRUE(QDir().mkpath(target));
    ASSERT_TRUE(QDir().mkpath(templates));
    StandInDocument document;
    document.pageWidth = 210;
    document.pageHeight = 297;
    QFile file(templatePath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(LayoutStandIn::documentFile(document, GetParam().application));
    file.close();

    EXPECT_EQ(m_editor->scriptMakeDocument(templatePath, "", "100", "50"), "\"OK\"");
    EXPECT_EQ(m_editor->scriptSaveEps(target + "/S\u00E5l", true, true), "");
    EXPECT_EQ(openDocuments(), 0);
    EXPECT_FALSE(read(target + "/S\u00E5l.eps").isEmpty());
    EXPECT_FALSE(read(target + "/S\u00E5l" + GetParam().documentEnding).isEmpty());
    // Nothing beside the folders as they were.
    EXPECT_EQ(QDir(folder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size(), 2);

    // A folder that is not there in either form is still not found.
    m_editor->scriptMakeDocument("", "", "100", "50");
    EXPECT_TRUE(m_editor->scriptSaveEps(folder() + "/Ma\u030Ana/S\u00E5l", true, false)
                    .startsWith("execution error:"));
}

// The save puts new files in the names' places, as the applications do: a link
// at a name is replaced and what it leads to is left as it was, a pipe there
// is replaced without waiting on it, and a folder there fails the save and
// stays. Nothing of the new files is left beside.
TEST_P(DocumentScriptsInStandIn, ASavePutsNewFilesInTheNamesPlaces) {
    for (const HostileCase& c : kHostileCases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir target;
        QTemporaryDir elsewhere;
        const QString path = target.filePath("Kampanj_1x100");
        const QStringList names{path + ".eps", path + GetParam().documentEnding};
        for (int i = 0; i < names.size(); ++i)
            ASSERT_TRUE(plantHostile(c.what, names[i], elsewhere.filePath(QString::number(i))));
        std::vector<std::unique_ptr<PipeWatchdog>> watchdogs;
        for (const QString& name : names)
            watchdogs.push_back(std::make_unique<PipeWatchdog>(name));

        const int open = openDocuments();
        m_editor->scriptMakeDocument("", "", "100", "50");
        const QString answer = m_editor->scriptSaveEps(path, true, true);
        const bool folder = c.what == Hostile::folder;
        if (folder) {
            EXPECT_EQ(answer, "execution error: Can't save " + names[0] + ". (-5000)");
            EXPECT_EQ(openDocuments(), open + 1);
        } else {
            EXPECT_EQ(answer, "");
            EXPECT_EQ(openDocuments(), open);
        }
        for (const QString& name : names) {
            EXPECT_EQ(plainfiles::kindOf(name),
                      folder ? plainfiles::Kind::folder : plainfiles::Kind::regular);
        }
        if (!folder) {
            EXPECT_TRUE(read(names[0]).startsWith("%!PS-Adobe-3.0 EPSF-3.0\n"));
        }
        const QStringList outside =
            QDir(elsewhere.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        if (c.what == Hostile::linkToFile) {
            EXPECT_EQ(outside, (QStringList{"0", "1"}));
            EXPECT_EQ(read(elsewhere.filePath("0")), outsideBytes());
            EXPECT_EQ(read(elsewhere.filePath("1")), outsideBytes());
        } else {
            EXPECT_TRUE(outside.isEmpty());
        }
        EXPECT_EQ(QDir(target.path())
                      .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
                      .size(),
                  names.size());
        for (const auto& watchdog : watchdogs)
            EXPECT_FALSE(watchdog->fired()) << "the save waited on a pipe";
    }
}

// Only a path from the root names a file: one that begins with ":" (which Qt
// reads as one of its resources) is not found, and nothing is written where
// the program was started.
TEST_P(DocumentScriptsInStandIn, APathNotFromTheRootIsNotFound) {
    QTemporaryDir started;
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(started.path()));
    m_editor->scriptMakeDocument("", "", "100", "50");
    const QString answer = m_editor->scriptSaveEps(":Kampanj", true, true);
    EXPECT_TRUE(answer.startsWith("execution error: File :Kampanj")) << answer.toStdString();
    EXPECT_EQ(m_editor->scriptMakeDocument(":mall", "", "100", "50"), "\"No template found\"");
    // Inside a folder such a name is a name like any other.
    m_editor->scriptMakeDocument("", "", "100", "50");
    EXPECT_EQ(m_editor->scriptSaveEps(folder() + "/:Kampanj", true, false), "");
    EXPECT_FALSE(read(folder() + "/:Kampanj.eps").isEmpty());
    EXPECT_TRUE(QDir(started.path()).isEmpty());
    QDir::setCurrent(before);
}

INSTANTIATE_TEST_SUITE_P(BothBuilders, DocumentScriptsInStandIn, ::testing::ValuesIn(kBuilders),
                         [](const auto& instance) {
                             return std::string(instance.index == 0 ? "Quark" : "Indesign");
                         });

} // namespace
