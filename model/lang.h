#pragma once

#include <QList>
#include <QString>

// The catalogue of user-interface texts. Every accessor looks its key up anew
// ("lang.kCAP_OK" for lang::kCAP_OK()) and answers the stored translation or its
// Swedish default text.
namespace lang {
#define LANG(name, text) QString name();
#define CAPTION(name, text)
#include "model/catalogue.def"
#undef LANG
#undef CAPTION
} // namespace lang

namespace captions {
#define LANG(name, text)
#define CAPTION(name, text) QString name();
#include "model/catalogue.def"
#undef LANG
#undef CAPTION

// List headers.
QString listObjectsHeader();           // "Object", never translated
QString mainListAdHeader();            // captions::AD()
QString newAdListColumnWidthsHeader(); // captions::WIDTH()
} // namespace captions

namespace catalogue {
struct Entry {
    QString key;
    QString defaultText;
};
// Every key of the catalogue with its default text, in catalogue order.
QList<Entry> entries();
} // namespace catalogue
