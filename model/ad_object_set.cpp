/*
 * Loads an ad set's row from ad_object_sets together with its objects from ad_objects, keeps
 * objects and widths in memory, and writes them back. Saving and deleting run inside a
 * Db::Transaction, and IdsBeforeSave puts back the ids the set and its objects held whenever a
 * save does not reach its end. Widths are stored as whole thousandths, each followed by ';', and
 * read back divided by 1000. Loops over rows and items call coopYield between steps.
 */
#include "model/ad_object_set.h"

#include <QStringList>
#include <QVariantList>
#include <algorithm>
#include <utility>
#include <vector>

#include "model/ad_object.h"
#include "model/ad_object_text.h"
#include "model/column_values.h"
#include "model/db.h"
#include "model/dialogs.h"
#include "model/lang.h"
#include "model/misc.h"
#include "platform/coop.h"

// ---------------------------------------------------------------------------
// zvSuperAdObjectSet

zvSuperAdObjectSet::zvSuperAdObjectSet(const RecordSet& row) {
    // Takes only the id and name; a column that is missing leaves the field at its default.
    readHeader(row);
}

void zvSuperAdObjectSet::readHeader(const RecordSet& row) {
    if (auto field = row.field(QStringLiteral("id"))) id = field->integerValue();
    if (auto field = row.field(QStringLiteral("name"))) name = field->stringValue();
}

int32_t zvSuperAdObjectSet::getId() const {
    return id;
}

// Null when the select fails; an empty list when the table holds no sets.
std::optional<QList<zvSuperAdObjectSet>> zvSuperAdObjectSet::readAll() {
    auto rows = Db::sqlSelect(QStringLiteral("SELECT id, name FROM ad_object_sets"));
    if (!rows) return std::nullopt;
    QList<zvSuperAdObjectSet> sets;
    while (!rows->eof()) {
        sets.append(zvSuperAdObjectSet(*rows));
        rows->moveNext();
        coopYield();
    }
    return sets;
}

// Returns null before any object is built when the select fails or finds no row, so no message is
// shown, unlike the constructors.
std::unique_ptr<zvAdObjectSet> zvAdObjectSet::readStored(int32_t setId) {
    auto row = Db::sqlSelect(QStringLiteral("SELECT * FROM ad_object_sets WHERE id = ?"), {setId});
    if (!row || row->eof()) return nullptr;
    return std::make_unique<zvAdObjectSet>(*row);
}

// ---------------------------------------------------------------------------
// zvAdObjectSet: loading

namespace {

void showMessage(const QString& text) {
    dialogs::DisplayDialog(QString(), text);
}

QString boolText(bool value) {
    return misc::stringValue(misc::integerValue(value));
}

// Paths are decoded and then passed through defineUTF8; storedColumns writes them back with
// misc::encode.
QString decodedPath(const Field& field) {
    return misc::defineUTF8(misc::decode(field.stringValue()));
}

// Undoes what a failed save changed in memory: the ids of the set and of its
// objects go back to what they were before the save began, so that they match
// the database after the rollback.
class IdsBeforeSave {
public:
    // Takes the ids before the save changes anything; m_setId refers to the set's own id field so
    // the destructor can write the old value back into it.
    IdsBeforeSave(int32_t& setId, const QList<std::shared_ptr<zvAdObject>>& objects)
        : m_setId(setId), m_oldSetId(setId) {
        for (const auto& object : objects)
            m_objects.push_back({object, object->getId(), object->getAdSetId()});
    }
    // Runs on every return of the save; unless keep() was called, the set and each object get back
    // their old id and set id.
    ~IdsBeforeSave() {
        if (m_kept) return;
        m_setId = m_oldSetId;
        for (const auto& saved : m_objects) {
            saved.object->setId(saved.id);
            saved.object->setAdSetId(saved.setId);
        }
    }
    // Copying is removed, since two guards would both restore the same ids.
    IdsBeforeSave(const IdsBeforeSave&) = delete;
    IdsBeforeSave& operator=(const IdsBeforeSave&) = delete;

    void keep() { m_kept = true; }

private:
    struct Saved {
        std::shared_ptr<zvAdObject> object;
        int32_t id;
        int32_t setId;
    };
    int32_t& m_setId;
    int32_t m_oldSetId;
    std::vector<Saved> m_objects;
    bool m_kept = false;
};

} // namespace

// Gathers the non-empty folders of every set whose converter is above 0 (its target path and both
// script folders), in row order and each only once. A failed select gives an empty list.
QStringList zvAdObjectSet::storedPostProcessingFolders() {
    auto rows = Db::sqlSelect(QStringLiteral("SELECT path, proscript_in_folder, "
                                             "proscript_out_folder FROM ad_object_sets "
                                             "WHERE converter > 0"));
    QStringList folders;
    if (!rows) return folders;
    for (; !rows->eof(); rows->moveNext()) {
        for (const char* column : {"path", "proscript_in_folder", "proscript_out_folder"}) {
            const auto field = rows->field(QLatin1String(column));
            const QString folder = field ? decodedPath(*field) : QString();
            if (!folder.isEmpty() && !folders.contains(folder)) folders.append(folder);
        }
    }
    return folders;
}

zvAdObjectSet::zvAdObjectSet() = default;

zvAdObjectSet::~zvAdObjectSet() = default;

// The base constructor has already read the id and name; an empty row shows the message and leaves
// every other field at its default, with no objects loaded.
zvAdObjectSet::zvAdObjectSet(const RecordSet& row) : zvSuperAdObjectSet(row) {
    if (row.eof()) {
        showMessage(lang::kDIALOG_UNABLE_TO_OPEN_SET());
        return;
    }
    readRow(row);
}

// Reads the row itself, so a missing set shows the message, and the object then keeps id 0 and no
// objects.
zvAdObjectSet::zvAdObjectSet(int32_t setId) {
    auto row = Db::sqlSelect(QStringLiteral("SELECT * FROM ad_object_sets WHERE id = ?"), {setId});
    if (!row || row->eof()) {
        showMessage(lang::kDIALOG_UNABLE_TO_OPEN_SET());
        return;
    }
    readHeader(*row);
    readRow(*row);
}

// Each column is read only when present. getObjects comes last because it selects by id, which
// readHeader must already have set.
void zvAdObjectSet::readRow(const RecordSet& row) {
    if (auto field = row.field(QStringLiteral("ad_widths"))) convertAdwidths(field->stringValue());
    if (auto field = row.field(QStringLiteral("folder_mask"))) folderMask = field->stringValue();
    if (auto field = row.field(QStringLiteral("max_height")))
        maxHeight = misc::toInt32(field->doubleValue());
    if (auto field = row.field(QStringLiteral("min_height")))
        minHeight = misc::toInt32(field->doubleValue());
    if (auto field = row.field(QStringLiteral("name_mask"))) nameMask = field->stringValue();
    if (auto field = row.field(QStringLiteral("proscript_in_folder")))
        proscriptInFolder = decodedPath(*field);
    if (auto field = row.field(QStringLiteral("proscript_out_folder")))
        proscriptOutFolder = decodedPath(*field);
    if (auto field = row.field(QStringLiteral("template_path"))) templatePath = decodedPath(*field);
    if (auto field = row.field(QStringLiteral("path"))) path = decodedPath(*field);
    if (auto field = row.field(QStringLiteral("step_interval")))
        stepInterval = field->integerValue();
    if (auto field = row.field(QStringLiteral("unit_type"))) unitType = field->integerValue();
    if (auto field = row.field(QStringLiteral("use_folders"))) usefolders = field->booleanValue();
    if (auto field = row.field(QStringLiteral("converter"))) converter = field->integerValue();
    if (auto field = row.field(QStringLiteral("converter_file_ending")))
        converterFileEnding = field->stringValue();
    if (auto field = row.field(QStringLiteral("remove_file_ending")))
        removeFileEnding = field->booleanValue();
    if (auto field = row.field(QStringLiteral("editor_type"))) editorType = field->stringValue();
    if (auto field = row.field(QStringLiteral("create_ad"))) createAd = field->booleanValue();
    if (auto field = row.field(QStringLiteral("create_document")))
        createDocument = field->booleanValue();
    getObjects();
}

int32_t zvAdObjectSet::getId() const {
    return id;
}

// Builds each object by its kind code: 1 text box, 2 picture, 3 rectangle. A missing code counts
// as 0 and, like any other code, is skipped, so such rows stay stored but are not held. Objects
// are appended, so a second call holds each one twice. A failed select shows a message and leaves
// the list as it was.
void zvAdObjectSet::getObjects() {
    auto rows =
        Db::sqlSelect(QStringLiteral("SELECT * FROM ad_objects WHERE ad_object_set_id = ?"), {id});
    if (!rows) {
        showMessage(lang::kDIALOG_UNABLE_FETCH_OBJECT_DATA());
        return;
    }
    for (; !rows->eof(); rows->moveNext()) {
        const auto type = rows->field(QStringLiteral("object_type"));
        switch (type ? type->integerValue() : 0) {
        case 1:
            adObjects.append(std::make_shared<zvAdObjectTextData>(*rows));
            break;
        case 2:
            adObjects.append(std::make_shared<zvAdObjectPictureData>(*rows));
            break;
        case 3:
            adObjects.append(std::make_shared<zvAdObjectRectangleData>(*rows));
            break;
        default:
            break;
        }
        coopYield();
    }
}

// Appends to the held widths without clearing or sorting them; empty pieces, such as the one after
// the trailing ';', are skipped. "120000;60000;" gives 120 and 60, in that order.
void zvAdObjectSet::convertAdwidths(const QString& text) {
    const QStringList pieces = text.split(QLatin1Char(';'));
    for (const QString& piece : pieces) {
        if (!piece.isEmpty()) adWidths.append(misc::readPointNumber(piece) / 1000.0);
        coopYield();
    }
}

namespace {
// Widths are kept to three decimals in whole thousandths: 60.5 becomes 60500.
int32_t thousandths(double width) {
    return misc::toInt32(width * 1000.0);
}
} // namespace

// Every width, the last included, is followed by ';': 60 and 120.25 give "60000;120250;". An empty
// list gives an empty text.
QString zvAdObjectSet::getAdWidthsString() const {
    QString text;
    for (const double width : adWidths) {
        text += misc::stringValue(thousandths(width)) + QLatin1Char(';');
        coopYield();
    }
    return text;
}

// The width as it reads back after a save: 60.5 goes to 60500 thousandths and back to 60.5.
double zvAdObjectSet::storedWidth(double width) {
    return thousandths(width) / 1000.0;
}

// ---------------------------------------------------------------------------
// Lists

void zvAdObjectSet::appendObject(std::shared_ptr<zvAdObject> object) {
    // Null objects are dropped, which is how Copy passes over kinds whose own Copy gives null.
    if (object) adObjects.append(std::move(object));
}

void zvAdObjectSet::appendTextObject(std::shared_ptr<zvAdObjectTextData> textBox) {
    if (textBox) adObjects.append(std::move(textBox));
}

// Keeps the list in ascending order after each append; setWidth and loading do not sort.
void zvAdObjectSet::appendWidth(double width) {
    adWidths.append(width);
    std::sort(adWidths.begin(), adWidths.end());
}

// An index outside the list is ignored.
void zvAdObjectSet::setWidth(int32_t index, double width) {
    if (index >= 0 && index < adWidths.size()) adWidths[index] = width;
}

// An index outside the list gives null rather than failing.
std::shared_ptr<zvAdObject> zvAdObjectSet::getAdObject(int32_t index) const {
    if (index < 0 || index >= adObjects.size()) return nullptr;
    return adObjects.at(index);
}

int32_t zvAdObjectSet::getAdObjectCount() const {
    return static_cast<int32_t>(adObjects.size());
}

// An index outside the list gives 0.0.
double zvAdObjectSet::getAdWidth(int32_t index) const {
    if (index < 0 || index >= adWidths.size()) return 0.0;
    return adWidths.at(index);
}

int32_t zvAdObjectSet::getAdWidthCount() const {
    return static_cast<int32_t>(adWidths.size());
}

// ---------------------------------------------------------------------------
// Saving, copying, deleting

namespace {

// The same column values serve both the insert and the update: numbers go as text, switches
// through their integer form, and paths are encoded.
ColumnValues storedColumns(const zvAdObjectSet& set, const QString& widths) {
    return {
        {"ad_widths", widths},
        {"folder_mask", set.folderMask},
        {"max_height", misc::stringValue(set.maxHeight)},
        {"min_height", misc::stringValue(set.minHeight)},
        {"name", set.name},
        {"name_mask", set.nameMask},
        {"path", misc::encode(set.path)},
        {"proscript_in_folder", misc::encode(set.proscriptInFolder)},
        {"proscript_out_folder", misc::encode(set.proscriptOutFolder)},
        {"step_interval", misc::stringValue(set.stepInterval)},
        {"template_path", misc::encode(set.templatePath)},
        {"unit_type", misc::stringValue(set.unitType)},
        {"create_ad", boolText(set.createAd)},
        {"create_document", boolText(set.createDocument)},
        {"use_folders", boolText(set.usefolders)},
        {"converter_file_ending", set.converterFileEnding},
        {"editor_type", set.editorType},
        {"remove_file_ending", boolText(set.removeFileEnding)},
        {"converter", misc::stringValue(set.converter)},
    };
}

} // namespace

// An id of 0 means the set has no row yet, so it is inserted; otherwise its row is updated.
bool zvAdObjectSet::save() {
    return id != 0 ? saveData() : saveNew();
}

// The ids guard is declared before the transaction, so it is destroyed after it: on an early
// return the transaction is left without a commit, and then the ids go back.
bool zvAdObjectSet::saveNew() {
    IdsBeforeSave ids(id, adObjects);
    Db::Transaction transaction;
    const BoundStatement insert = insertStatement(QStringLiteral("ad_object_sets"),
                                                  storedColumns(*this, getAdWidthsString()));
    // The statement runs only when the transaction opened; either failure shows the save message
    // once.
    if (transaction.isOpen()) Db::sqlExecute(insert.text, insert.values);
    if (!transaction.isOpen() || Db::error()) {
        showMessage(Db::saveFailedMessage());
        return false;
    }
    // The new row's id becomes the set id that each object is saved under.
    id = Db::lastRowId();
    // A failing object shows its own message.
    if (!saveAdobjects()) return false;
    if (!transaction.commit()) {
        showMessage(Db::saveFailedMessage());
        return false;
    }
    ids.keep();
    return true;
}

// Stops at the first object that fails and leaves the later ones unsaved; the caller then returns
// without committing.
bool zvAdObjectSet::saveAdobjects() {
    for (const auto& object : adObjects) {
        if (!object->save(id)) return false;
        coopYield();
    }
    return true;
}

// Unlike saveNew, the objects are saved through saveData and are not given the set's id.
bool zvAdObjectSet::saveData() {
    IdsBeforeSave ids(id, adObjects);
    Db::Transaction transaction;
    const BoundStatement update = updateStatement(QStringLiteral("ad_object_sets"),
                                                  storedColumns(*this, getAdWidthsString()), id);
    if (transaction.isOpen()) Db::sqlExecute(update.text, update.values);
    if (!transaction.isOpen() || Db::error()) {
        showMessage(Db::saveFailedMessage());
        return false;
    }
    // The objects keep the set id they hold (from their row, the editor or the
    // import). A failing object shows its own message.
    for (const auto& object : adObjects) {
        if (!object->saveData()) return false;
        coopYield();
    }
    if (!transaction.commit()) {
        showMessage(Db::saveFailedMessage());
        return false;
    }
    ids.keep();
    return true;
}

// The copy has id 0 and the name with " kopia" added, so saving it inserts a new row. Objects
// whose Copy gives null are left out, and the widths keep their order.
std::shared_ptr<zvAdObjectSet> zvAdObjectSet::Copy() const {
    auto copy = std::make_shared<zvAdObjectSet>();
    copy->folderMask = folderMask;
    copy->maxHeight = maxHeight;
    copy->minHeight = minHeight;
    copy->nameMask = nameMask;
    copy->name = name + QStringLiteral(" kopia");
    copy->path = path;
    copy->proscriptInFolder = proscriptInFolder;
    copy->proscriptOutFolder = proscriptOutFolder;
    copy->stepInterval = stepInterval;
    copy->templatePath = templatePath;
    copy->unitType = unitType;
    copy->usefolders = usefolders;
    copy->converter = converter;
    copy->converterFileEnding = converterFileEnding;
    copy->removeFileEnding = removeFileEnding;
    copy->editorType = editorType;
    copy->createAd = createAd;
    copy->createDocument = createDocument;
    for (const auto& object : adObjects) {
        copy->appendObject(object->Copy());
        coopYield();
    }
    for (const double width : adWidths) {
        copy->adWidths.append(width);
        coopYield();
    }
    return copy;
}

// Deletes each held object, then any rows still under the set, then the set's own row, all in one
// transaction; the first failure shows the message once and returns without a commit.
bool zvAdObjectSet::deleteSet() {
    Db::Transaction transaction;
    auto failed = [] {
        showMessage(Db::saveFailedMessage());
        return false;
    };
    if (!transaction.isOpen()) return failed();
    for (const auto& object : adObjects) {
        if (!object->Delete()) return failed();
        coopYield();
    }
    // Rows the list does not hold (kinds that loading skips) go with the set.
    if (id != 0) {
        Db::sqlExecute(QStringLiteral("DELETE from ad_objects WHERE ad_object_set_id = ?"), {id});
        if (Db::error()) return failed();
    }
    Db::sqlExecute(QStringLiteral("DELETE from ad_object_sets WHERE id = ?"), {id});
    if (Db::error() || !transaction.commit()) return failed();
    return true;
}

// An index outside the list gives false with no message.
bool zvAdObjectSet::deleteObject(int32_t index) {
    if (index < 0 || index >= adObjects.size()) return false;
    // An object whose row is still stored stays in the set as well.
    if (!adObjects.at(index)->Delete()) {
        showMessage(Db::saveFailedMessage());
        return false;
    }
    // Removed from the list only once its row is gone.
    adObjects.removeAt(index);
    return true;
}
