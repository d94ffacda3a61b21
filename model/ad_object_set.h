#pragma once

#include <optional>

#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>

class RecordSet;
class zvAdObject;
class zvAdObjectTextData;
class zvFileTransporter;
class zvPageEditor;

// The id and name of one ad set, as the main window lists it.
class zvSuperAdObjectSet {
public:
    zvSuperAdObjectSet() = default;
    // Reads "id" and "name" from the current row, each only when present.
    explicit zvSuperAdObjectSet(const RecordSet& row);
    virtual ~zvSuperAdObjectSet() = default;

    virtual int32_t getId() const;

    // The id and name of every stored set, as the database gives them; nothing
    // when they cannot be read.
    static std::optional<QList<zvSuperAdObjectSet>> readAll();

    QString name;

protected:
    void readHeader(const RecordSet& row);

    int32_t id = 0;
};

// One ad set in memory: one row of ad_object_sets and its ad objects. A set
// object is made anew for every use; changes reach other copies only through
// the database.
class zvAdObjectSet : public zvSuperAdObjectSet {
public:
    // An empty set, not stored (id 0).
    zvAdObjectSet();
    // Fills every field whose column the current row has, then loads the set's
    // ad objects. A record set at its end is a set that cannot be opened.
    explicit zvAdObjectSet(const RecordSet& row);
    // Loads the set of that id; shows a message and stays empty when there is
    // no such set.
    explicit zvAdObjectSet(int32_t setId);
    ~zvAdObjectSet() override;
    // The stored set of that id, read from its row with its ad objects; null,
    // without a message, when there is no such row.
    static std::unique_ptr<zvAdObjectSet> readStored(int32_t setId);
    // The folders where the stored sets' post-processing leaves files: the
    // converter's in- and out-folders and the target folder of each set that
    // names a converter, each once; empty when none can be read.
    static QStringList storedPostProcessingFolders();

    // The page editor and the transporter belong to one set object only.
    zvAdObjectSet(const zvAdObjectSet&) = delete;
    zvAdObjectSet& operator=(const zvAdObjectSet&) = delete;

    int32_t getId() const override;

    // Appends without storing; null is ignored.
    void appendObject(std::shared_ptr<zvAdObject> object);
    void appendTextObject(std::shared_ptr<zvAdObjectTextData> textBox);
    // Appends the width and sorts the widths ascending; nothing is stored.
    void appendWidth(double width);
    // The width as reading the stored set gives it back: the database keeps
    // widths in whole thousandths of a millimetre.
    static double storedWidth(double width);
    // A new, unsaved set named "<name> kopia" with copies of the ad objects and
    // the widths in their order.
    std::shared_ptr<zvAdObjectSet> Copy() const;
    // Deletes the set's ad objects and its row in one transaction; the set object
    // is left as it was. A failure is shown and undoes everything.
    bool deleteSet();
    // Deletes the ad object's row at once and removes it from the list; an index
    // outside the list is ignored. A row that could not be deleted is shown as a
    // failure, its object stays in the list, and the answer is false.
    bool deleteObject(int32_t index);
    // Null for an index outside the list.
    std::shared_ptr<zvAdObject> getAdObject(int32_t index) const;
    int32_t getAdObjectCount() const;
    // 0.0 for an index outside the list.
    double getAdWidth(int32_t index) const;
    int32_t getAdWidthCount() const;
    // Appends the set's ad objects from the database, in the database's order.
    void getObjects();
    // saveData when the set is stored, saveNew otherwise.
    bool save();
    // Updates the set's row and saves its ad objects, in one transaction.
    bool saveData();
    // Inserts the set as a new row and its ad objects under the new id, in one
    // transaction. A failure is shown, undoes everything and keeps the ids.
    bool saveNew();
    // Replaces the width at that place (not sorted again); an index outside the
    // list is ignored.
    void setWidth(int32_t index, double width);

    // Makes one ad for every whole height from minHeight to maxHeight and every
    // width, through the set's page editor, and queues the saved EPS files on a
    // new transporter when a converter is chosen. index goes into the
    // transporter's temporary names. Answers the transporter, not yet started.
    // A set that fails the set check is told and makes nothing; a template that
    // cannot be found is told once and ends the set; other ads that could not be
    // made are told in one message at the set's end.
    std::shared_ptr<zvFileTransporter> generateAds(int32_t index);
    // The name masks with "<W#>" (width position from 1), "<H#>" and "<N>"
    // replaced, in that order.
    QString getMaskedName(int32_t widthPosition, int32_t height) const;
    QString getMaskedFolderName(int32_t widthPosition, int32_t height) const;

    QList<std::shared_ptr<zvAdObject>> adObjects;
    // Millimetres.
    QList<double> adWidths;
    // 0 none, 1 Proscript, 2 Distiller.
    int32_t converter = 0;
    QString converterFileEnding;
    bool createAd = false;
    bool createDocument = false;
    // Run time only: never stored or copied.
    std::shared_ptr<zvPageEditor> editor;
    // "QuarkXPress 8.xx" or "Indesign 6.xx".
    QString editorType;
    // Run time only: never stored or copied.
    std::shared_ptr<zvFileTransporter> FileTransporter;
    QString folderMask;
    int32_t maxHeight = 0;
    int32_t minHeight = 0;
    QString nameMask;
    QString path;
    QString proscriptInFolder;
    QString proscriptOutFolder;
    bool removeFileEnding = false;
    // Run time only: the last generateAds refused the set before its first ad.
    bool runRefused = false;
    int32_t stepInterval = 0;
    QString templatePath;
    // 0 millimetre, 1 inch.
    int32_t unitType = 0;
    bool usefolders = false;

private:
    // NameTaken: something that is not a file has the name of one of its files.
    enum class AdOutcome { Made, Failed, NameTaken, NoTemplate };
    // Makes one ad; failure tells why one was not made.
    AdOutcome generateAd(int32_t widthIndex, int32_t height, QString& failure);
    // The sub-folder of that name, made when missing; empty when it cannot be
    // had or is not a folder.
    static QString getSubFolder(const QString& parent, const QString& name);
    QString applyMask(const QString& mask, int32_t widthPosition, int32_t height) const;

    void readRow(const RecordSet& row);
    // Appends the widths of a widths text ("90000;45500;": thousandths).
    void convertAdwidths(const QString& text);
    QString getAdWidthsString() const;
    bool saveAdobjects();
};
