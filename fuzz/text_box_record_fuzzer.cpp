// The import of a text box from the property record that an import script
// answers, with either application's colour conversion, and the box's stored
// values made from what it read.
#include <QByteArray>
#include <QLocale>
#include <QString>
#include <cstddef>
#include <cstdint>

#include "model/ad_object_text.h"
#include "model/db.h"
#include "platform/app_identity.h"
#include "support/fake_page_editor.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The program's users write numbers with a decimal comma.
    QLocale::setDefault(QLocale(QLocale::Swedish, QLocale::Sweden));
    // The stored values are made while saving: into a database in memory with
    // the program's schema, from the repository's Resources.
    appidentity::setProgramFolderOverride(QStringLiteral(VARNOLA_SOURCE_DIR));
    return Db::InitDatabase(QStringLiteral(":memory:")) ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString record =
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    for (const auto colours : {FakePageEditor::Colours::Quark, FakePageEditor::Colours::InDesign}) {
        FakePageEditor editor(colours);
        zvAdObjectTextData box(&editor, record, 7);
        box.Copy();
        if (box.save(7)) Db::sqlExecute(QStringLiteral("DELETE FROM ad_objects"));
    }
    return 0;
}
