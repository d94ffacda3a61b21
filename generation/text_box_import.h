#pragma once

#include <QList>
#include <QString>
#include <cstdint>
#include <memory>

class zvAdObjectTextData;
class zvPageEditor;

// The import of the text boxes of the document that is open in the page-layout
// application, through the application's page editor.
namespace textboximport {

// More text boxes than any ad holds: a count beyond it is a broken answer.
inline constexpr int32_t kMostBoxes = 1000;

// What the import takes from the front document.
struct Document {
    // The page size, when the application's answer reads as two numbers above
    // 0: the width in millimetres and the height in whole millimetres.
    bool pageSizeRead = false;
    double pageWidth = 0;
    int32_t pageHeight = 0;
    // The document's text boxes with their texts, its last box first, each
    // under the set id. Boxes of other kinds are passed over.
    QList<std::shared_ptr<zvAdObjectTextData>> boxes;
};

// Tells the user that only text boxes are taken, then asks the page editor for
// the page size, the number of boxes and, from the last box to the first, each
// box's property record and text. A page size that does not read is told as
// well; the boxes come all the same.
Document importFrontDocument(zvPageEditor& editor, int32_t setId);

} // namespace textboximport
