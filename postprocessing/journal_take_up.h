#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <array>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/held_folder.h"
#include "postprocessing/hot_folder_journal.h"

class zvFile;
class zvFileTransporter;

// Takes up the files that the current journal holds from an earlier session, a
// short step at a time on the main thread, so that the window answers
// meanwhile. Each file goes to a transporter of its settings, as far as it had
// come: an output that has arrived is fetched once it is still; a file not yet
// sent is sent; a failed file gets its own name back; a file whose copy and
// output are both gone is watched, and sent again only when nothing has come
// back within the resend grace. A file of which nothing is left leaves the
// journal only where its result is in place in the folder it was sent from;
// any other is awaited, and told with where its files lie. A file that a
// later run passed over is awaited and told so too, whatever stands at the
// ad's name, and never sent again. A message that had
// not been shown when the program stopped is shown. Each folder is listed once
// instead of looking file by file.
class JournalTakeUp : public QObject {
    Q_OBJECT
public:
    using Receiver = std::function<void(const std::shared_ptr<zvFileTransporter>&)>;

    // receiver gets each transporter as it is made, before its first file.
    explicit JournalTakeUp(Receiver receiver = {}, QObject* parent = nullptr);
    ~JournalTakeUp() override;

    // Goes on in steps through the event loop.
    void start();
    // Does all that is left, now.
    void finish();
    bool done() const;
    QList<std::shared_ptr<zvFileTransporter>> transporters() const { return m_transporters; }

    // Where the journal has lost ads, the folders of its records are looked
    // through for files of the program's temporary names that no record
    // accounts for, and these folders as well (the target and converters'
    // folders of the stored sets).
    void lookAlsoIn(const QStringList& folders) { m_alsoLookIn = folders; }
    // Once done: the folders where such files were found, and how many.
    const QList<std::pair<QString, int>>& leftBehind() const { return m_leftBehind; }
    // Once done: what the user is told of a damaged journal, with the ads lost
    // and where files of theirs were found; empty when the journal was whole.
    QString damageReport() const;

signals:
    void finished();

private:
    struct Listing;
    // Works until the deadline; true when all is done.
    bool step(std::chrono::steady_clock::time_point until);
    // Looks through the folders for files that lost records left; true when done.
    bool lookForLeftFiles(HotFolderJournal& journal, std::chrono::steady_clock::time_point until);
    void takeUp(const HotFolderRecord& record, const Listing& start, const Listing& in,
                const Listing& out);
    // A record kept only for its message: the message is shown.
    void tellOnly(const HotFolderRecord& record);
    // The transporter for files of the record's settings, made on first call.
    std::shared_ptr<zvFileTransporter>& transporterFor(const HotFolderRecord& record);
    // The transporter goes to the receiver, once.
    void keep(const std::shared_ptr<zvFileTransporter>& transporter);
    static std::shared_ptr<zvFile> fileOf(const HotFolderRecord& record);
    // Holds the folder at the record's path for the file where it is the
    // folder the file was sent from; holdsEps: it holds the EPS file under the
    // temporary name.
    void holdFolder(zvFile& file, const HotFolderRecord& record, bool holdsEps);
    static bool renumbered(const FolderIdentity& atPath, const FolderIdentity& recorded,
                           bool holdsEps);
    static void removeParts(zvFileTransporter& transporter, const zvFile& file, int folder,
                            const QByteArray& tempName, const Listing& start, const Listing& in);
    static bool resumeFailed(zvFileTransporter& transporter, zvFile& file, bool epsThere,
                             const Listing& start);
    // The output is at the ad's own name in the folder the file was sent from.
    static bool resultInPlace(const zvFile& file, const zvFileTransporter& transporter, int folder);
    // Nothing of the file under its temporary name, in its folder or the hot
    // folders: it is sent now, has left, or is awaited.
    enum class Unfound { Send, Leaves, Awaited };
    static Unfound unfound(zvFileTransporter& transporter, zvFile& file, int32_t journalState,
                           int folder, const Listing& start, const Listing& in, const Listing& out);
    // The folder's names, listed on the first call; null while the listing
    // still has to be finished (it goes on at the next call).
    const Listing* listing(const QString& folder, std::chrono::steady_clock::time_point until);
    // False when the file has nothing more to wait for.
    bool resume(zvFileTransporter& transporter, zvFile& file, int32_t journalState,
                const QByteArray& tempName, const Listing& start, const Listing& in,
                const Listing& out);

    Receiver m_receiver;
    std::vector<qint64> m_ids;
    size_t m_next = 0;
    std::map<std::tuple<QString, QString, QString, bool>, std::shared_ptr<zvFileTransporter>>
        m_bySettings;
    QList<std::shared_ptr<zvFileTransporter>> m_transporters;
    QHash<QString, std::shared_ptr<Listing>> m_listings;
    // The folder at each path of the files taken up, held where it can be,
    // and which folder it is.
    struct HeldPath {
        bool looked = false;
        std::shared_ptr<HeldFolder> held;
        FolderIdentity identity;
    };
    QHash<QString, HeldPath> m_heldFolders;
    std::array<std::pair<QString, const Listing*>, 4> m_recent{};
    size_t m_nextRecent = 0;
    // The record being taken up while its folders are listed.
    std::optional<HotFolderRecord> m_current;
    QStringList m_alsoLookIn;
    // The folders looked through for files that lost records left, the next
    // one, and the temporary names that the journal's records account for.
    std::optional<QStringList> m_lookIn;
    qsizetype m_nextLook = 0;
    QSet<QByteArray> m_accounted;
    QList<std::pair<QString, int>> m_leftBehind;
    QTimer* m_timer = nullptr;
    bool m_finished = false;
};
