#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

#include "model/dialogs.h"

class HotFolderJournal;

// The ads that could not be post-processed and that the user has still to be
// told of, from every transporter and from the take-up of an earlier
// session's journal. An ad is counted here when a look finds its failure, not
// in the transporter that found it, so a transporter dropped or a poll cut
// short by a quit loses none; the main window shows them after the poll that
// counted them, and before the program quits. Until an ad has been shown its
// journal record keeps the message, so that a start after a crash shows it
// (HotFolderJournal::setUntold, HotFolderJournal::told).
//
// Main thread only.
class AdsToTell {
public:
    struct Ad {
        QString eps; // the EPS file by its own name
        // What became of it, and where its files lie: kept once, by the journal
        // with the ad's record (journalformat::escaped), its bytes shared here;
        // or here alone where no record keeps it.
        QString own;
        QByteArray kept;
        qint64 journalId = 0;
        HotFolderJournal* journal = nullptr;
        QString reason() const;
    };
    // The details of the message for more ads than its text lists: each ad
    // as the text would name it, made when the box asks for it, so that
    // nothing of the reasons is copied; none for fewer ads.
    class Details : public dialogs::MessageDetails {
    public:
        explicit Details(const std::vector<Ad>& ads) : m_ads(ads) {}
        qsizetype count() const override;
        QString entry(qsizetype index) const override;

    private:
        const std::vector<Ad>& m_ads;
    };

    // Counts the ad for the next message, and has the current journal keep
    // the message with its record until then. An ad counted twice before it
    // is shown is told once, with every reason.
    static void add(const QString& eps, const QString& reason, qint64 journalId);
    static bool pending();
    // Everything counted, in the order counted; nothing is counted after.
    static std::vector<Ad> take();
    // The text of the message that names every one of the ads: one ad in the
    // text; a few listed in the text; more counted in the text and each named
    // in the details (Details).
    static QString messageFor(const std::vector<Ad>& ads);
    // The ads have been shown: their journal records may go, in one write.
    static void told(const std::vector<Ad>& ads);
    // Shows every ad counted, through the message boxes, and then lets their
    // records go; ads counted while a box is up are shown after it.
    static void tellNow();
    // The journal is going: the ads it keeps are shown by the next start that
    // opens it.
    static void journalGoes(const HotFolderJournal* journal);
    // The ads at most that a message lists in its text.
    static constexpr int kListedInText = 3;
};
