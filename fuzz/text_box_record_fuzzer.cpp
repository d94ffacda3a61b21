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
#include "support/fake_page_editor.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The program's users write numbers with a decimal comma.
    QLocale::setDefault(QLocale(QLocale::Swedish, QLocale::Sweden));
    // The stored values are made while saving: into a database in memory.
    Db::InitDatabase(QStringLiteral(":memory:"));
    Db::sqlExecute(QStringLiteral("CREATE TABLE ad_objects (id INTEGER PRIMARY KEY)"));
    for (const char* column : {"ad_object_set_id",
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
                               "relative_leading"})
        Db::sqlExecute(QStringLiteral("ALTER TABLE ad_objects ADD COLUMN %1").arg(column));
    return 0;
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
