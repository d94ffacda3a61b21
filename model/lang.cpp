/*
 * Defines every catalogue accessor by including the catalogue definition file three times, with
 * LANG and CAPTION redefined each time: once to make the lang functions, once the captions
 * functions, and once the list of every key with its default text.
 */
#include "model/lang.h"

#include "platform/localized_text.h"

namespace lang {
#define LANG(name, text)                                                                           \
    QString name() {                                                                               \
        return localizedtext::lookup(QStringLiteral("lang." #name), QStringLiteral(text));         \
    }
// CAPTION expands to nothing in this pass, so only lang accessors are made; the captions pass
// mirrors this.
#define CAPTION(name, text)
#include "model/catalogue.def"
#undef LANG
#undef CAPTION
} // namespace lang

namespace captions {
#define LANG(name, text)
#define CAPTION(name, text)                                                                        \
    QString name() {                                                                               \
        return localizedtext::lookup(QStringLiteral("captions." #name), QStringLiteral(text));     \
    }
#include "model/catalogue.def"
#undef LANG
#undef CAPTION

// The literal is returned directly and never looked up, so no translation applies.
QString listObjectsHeader() {
    return QStringLiteral("Object");
}
QString mainListAdHeader() {
    return AD();
}
QString newAdListColumnWidthsHeader() {
    return WIDTH();
}
} // namespace captions

namespace catalogue {
QList<Entry> entries() {
    return {
#define LANG(name, text) {QStringLiteral("lang." #name), QStringLiteral(text)},
#define CAPTION(name, text) {QStringLiteral("captions." #name), QStringLiteral(text)},
#include "model/catalogue.def"
#undef LANG
#undef CAPTION
    };
}
} // namespace catalogue
