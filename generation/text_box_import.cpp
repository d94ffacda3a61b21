#include "generation/text_box_import.h"

#include <QStringList>
#include <algorithm>
#include <cmath>

#include "generation/page_editor.h"
#include "model/ad_object_text.h"
#include "model/dialogs.h"
#include "model/lang.h"
#include "model/misc.h"
#include "platform/coop.h"

namespace textboximport {
namespace {

// A property record begins with the box's type; only text boxes are taken.
bool isTextBoxRecord(const QString& record) {
    const QStringList first =
        record.section(QStringLiteral("<#nl#>"), 0, 0).split(QStringLiteral("<#br#>"));
    return first.size() == 2 && misc::sameText(first.at(0).trimmed(), QStringLiteral("Type")) &&
           misc::sameText(first.at(1).trimmed(), QStringLiteral("textbox"));
}

// The page size W:H: the width is taken with a decimal comma or point, the
// height by its whole millimetres before any comma, as the applications write
// them. False when it does not read as two numbers above 0.
bool readPageSize(const QString& bounds, Document& document) {
    const QStringList fields =
        QString(bounds).replace(QLatin1Char(','), QLatin1Char('.')).split(QLatin1Char(':'));
    if (fields.size() < 2) return false;
    bool widthRead = false;
    bool heightRead = false;
    const double width = fields.at(0).trimmed().toDouble(&widthRead);
    fields.at(1).trimmed().toDouble(&heightRead);
    const int32_t height =
        misc::toInt32(misc::readPointNumber(bounds.section(QLatin1Char(':'), 1, 1)));
    if (!widthRead || !heightRead || !std::isfinite(width) || width <= 0 || height <= 0)
        return false;
    document.pageWidth = width;
    document.pageHeight = height;
    return true;
}

} // namespace

Document importFrontDocument(zvPageEditor& editor, int32_t setId) {
    dialogs::DisplayDialog(QString(), lang::kDIALOG_SUPPORT_ONLY_TEXT());
    Document document;
    document.pageSizeRead = readPageSize(editor.scriptGetDocumentBounds(), document);
    if (!document.pageSizeRead)
        dialogs::DisplayDialog(QString(), lang::kDIALOG_UNREADABLE_PAGE_SIZE());

    const int32_t count = std::clamp(
        misc::toInt32(misc::readPointNumber(editor.scriptGetTextBoxCount())), 0, kMostBoxes);
    for (int32_t i = count; i >= 1; --i) {
        const QString record = editor.scriptGetTextBoxProperties(i);
        if (isTextBoxRecord(record)) {
            auto box = std::make_shared<zvAdObjectTextData>(&editor, record, setId);
            box->setText(editor.scriptGetText(i));
            document.boxes.append(box);
        }
        coopYield();
    }
    return document;
}

} // namespace textboximport
