// Target and template folders whose names Linux and the Mac read apart (a
// leading colon, decomposed letters): every ad is made inside its own folder.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/layout_standin.h"
#include "run_fixture.h"
#include "support/fake_converter.h"
#include "support/fake_script_host.h"
#include "support/files_below.h"
#include "support/transporter_time.h"

namespace {

// Masks whose names begin with ":", a name like any other on Linux: every file
// of the run, the converter's outputs included, lies inside its own set's
// target folder, and nothing is written where the program was started.
TEST_F(Run, NamesBeginningWithAColonStayInsideTheirTargetFolders) {
    TransporterTime time;
    const OwnPageEditors own;
    LayoutStandIn standIn;
    const ScopedScriptHost host(&standIn);
    QTemporaryDir started;
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(started.path()));
    for (const QString& target : {targetA, targetB}) {
        zvAdObjectSet stored(storeSet("Kolon", target, "QuarkXPress 8.xx"));
        stored.nameMask = ":<N>_<W#>x<H#>";
        stored.folderMask = ":<W#>";
        stored.usefolders = true;
        stored.createDocument = true;
        stored.converter = 2;
        stored.converterFileEnding = ".pdf";
        stored.proscriptInFolder = in;
        stored.proscriptOutFolder = out;
        ASSERT_TRUE(stored.saveData());
    }
    openWindow();
    select({0, 1});
    EXPECT_TRUE(run());
    EXPECT_TRUE(dialogs.shown().isEmpty()) << dialogs.messages().join('\n').toStdString();
    // Both EPS files went to the converter.
    EXPECT_EQ(filesBelow(in).size(), 2);

    ASSERT_EQ(window->fileTransporters.size(), 2);
    FakeConverter converter(in, out);
    converter.step();
    for (const auto& transporter : window->fileTransporters) {
        for (int tick = 0; tick < 6 && !transporter->inFIles.isEmpty(); ++tick)
            time.tick(*transporter);
        EXPECT_TRUE(transporter->inFIles.isEmpty());
    }
    for (const QString& target : {targetA, targetB})
        EXPECT_EQ(filesBelow(target), (QStringList{":1/:Kolon_1x100.pdf", ":1/:Kolon_1x100.qxd"}));
    EXPECT_TRUE(QDir(started.path()).isEmpty());
    QDir::setCurrent(before);
}

// A target folder and a template folder named in decomposed form on disk (as
// the Mac's file system names them): the scripts carry the paths composed, and
// every ad of both applications is made there all the same.
TEST_F(Run, ADecomposedTargetAndTemplateFolderMakeEveryAd) {
    const OwnPageEditors own;
    LayoutStandIn standIn;
    const ScopedScriptHost host(&standIn);
    const QString target = root.path() + "/Ma\u030Anad";
    const QString templates = root.path() + "/Mallar o\u0308";
    ASSERT_TRUE(QDir().mkpath(target));
    ASSERT_TRUE(QDir().mkpath(templates));
    const struct {
        const char* name;
        const char* editorType;
        const char* application;
        const char* templateEnding;
    } sets[] = {{"Quark", "QuarkXPress 8.xx", "QuarkXPress", ".qxt"},
                {"Indd", "Indesign 6.xx", "Adobe InDesign CS5", ".indt"}};
    for (const auto& set : sets) {
        StandInDocument document;
        document.pageWidth = 210;
        document.pageHeight = 297;
        const QString templatePath = templates + "/mall a\u0308" + set.templateEnding;
        QFile file(templatePath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(LayoutStandIn::documentFile(document, set.application));
        file.close();
        zvAdObjectSet stored(storeSet(set.name, target, set.editorType, 100, 101));
        stored.templatePath = templatePath;
        ASSERT_TRUE(stored.saveData());
    }
    openWindow();
    select({0, 1});
    EXPECT_TRUE(run());
    EXPECT_TRUE(dialogs.shown().isEmpty()) << dialogs.messages().join('\n').toStdString();
    EXPECT_EQ(filesBelow(target), (QStringList{"Indd_1x100.eps", "Indd_1x101.eps",
                                               "Quark_1x100.eps", "Quark_1x101.eps"}));
    // No composed twin of either folder was made beside them.
    EXPECT_EQ(QDir(root.path()).entryList({"M*"}, QDir::Dirs),
              (QStringList{"Mallar o\u0308", "Ma\u030Anad"}));
}

} // namespace
