// The layout-application stand-in running one script text (Mac Roman, lines
// separated by carriage returns), as the program's script host does.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_support.h"
#include "platform/layout_standin.h"

namespace {

// The seed scripts name their files below this folder. Each run puts its own
// folder in its place, and a script that could name a file anywhere else is
// not run, so the stand-in writes nowhere but there: every "/" must follow the
// folder's name with no double quote between them, and ".." may not occur.
constexpr std::string_view kSeedFolder = "/tmp/varnola-fuzz/";

bool namesOnlySeedFolder(std::string_view script) {
    if (script.find("..") != std::string_view::npos) return false;
    bool afterFolder = false;
    for (size_t i = 0; i < script.size(); ++i) {
        if (script[i] == '"') {
            afterFolder = false;
        } else if (script.substr(i, kSeedFolder.size()) == kSeedFolder) {
            afterFolder = true;
            i += kSeedFolder.size() - 1;
        } else if (script[i] == '/' && !afterFolder) {
            return false;
        }
    }
    return true;
}

// What the seed scripts find there: the target folder of the ads and a
// template of each application.
void makeSeedFolder() {
    const QDir folder(workFolder());
    folder.mkpath(QStringLiteral("Annonser/1"));
    StandInDocument document;
    document.pageWidth = 50;
    document.pageHeight = 100;
    StandInTextBox box;
    box.top = 10;
    box.left = 10;
    box.bottom = 30;
    box.right = 35;
    box.text = QStringLiteral("Rubrik");
    document.textBoxes << box;
    const std::pair<const char*, const char*> templates[] = {{"mall.qxt", "QuarkXPress"},
                                                             {"mall.indt", "Adobe InDesign CS5"}};
    for (const auto& [name, application] : templates) {
        QFile file(folder.filePath(QLatin1String(name)));
        if (file.open(QIODevice::WriteOnly))
            file.write(LayoutStandIn::documentFile(document, QLatin1String(application)));
    }
}

// Removes what a script wrote and puts back what the next one finds.
void resetSeedFolder() {
    QDir folder(workFolder());
    for (const QString& entry :
         folder.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
        const QString path = folder.filePath(entry);
        if (!QFile::remove(path)) QDir(path).removeRecursively();
    }
    makeSeedFolder();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    makeSeedFolder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (!namesOnlySeedFolder(text)) return 0;
    QByteArray script(text.data(), static_cast<qsizetype>(text.size()));
    script.replace(QByteArray(kSeedFolder.data(), static_cast<qsizetype>(kSeedFolder.size())),
                   QFile::encodeName(workFolder() + QLatin1Char('/')));
    LayoutStandIn standIn;
    standIn.run(script);
    resetSeedFolder();
    return 0;
}
