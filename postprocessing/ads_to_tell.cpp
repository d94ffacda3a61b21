/*
 * Keeps one list, for the whole process, of ads still to be told, with an index from journal
 * record id to list position for the current journal. add merges a repeat for the same record into
 * one ad and has the journal store the joined reasons. tellNow takes the list in batches, shows
 * each batch with details that borrow it, then marks their records told in one write. journalGoes
 * drops a journal's ads and rebuilds the index.
 */
#include "postprocessing/ads_to_tell.h"

#include <QHash>
#include <algorithm>
#include <utility>

#include "model/dialogs.h"
#include "model/lang.h"
#include "postprocessing/hot_folder_journal.h"
#include "postprocessing/journal_format.h"

namespace {
// byRecord holds positions in ads, so any erase from ads must rebuild it, as journalGoes does.
struct Counted {
    std::vector<AdsToTell::Ad> ads;
    // Where each record's ad stands in ads, for the current journal's records.
    QHash<qint64, size_t> byRecord;
    bool telling = false;
};

Counted& counted() {
    static Counted ads;
    return ads;
}

QString oneAd(const AdsToTell::Ad& ad) {
    return lang::kDIALOG_FETCH_AD_NOT_POSTPROCESSED().arg(ad.eps) + QLatin1Char('\n') + ad.reason();
}

// The journal keeps the reason with the ad's record until it has been shown,
// and the ad shares its bytes. Where the journal could not write it, or holds
// no record, the ad keeps it itself: it is still shown in this session.
void keep(AdsToTell::Ad& ad, const QString& reason) {
    // When the journal wrote the reason, the ad shares the journal's bytes and own stays empty;
    // otherwise own keeps the text.
    const bool written = ad.journal->setUntold(ad.journalId, reason);
    ad.kept = written ? ad.journal->keptUntold(ad.journalId) : QByteArray();
    ad.own = ad.kept.isEmpty() ? reason : QString();
}
} // namespace

QString AdsToTell::Ad::reason() const {
    return own.isEmpty() ? journalformat::unescaped(kept) : own;
}

void AdsToTell::add(const QString& eps, const QString& reason, qint64 journalId) {
    if (reason.isEmpty()) return;
    Counted& all = counted();
    HotFolderJournal* journal = HotFolderJournal::current();
    if (!journal || journalId == 0) {
        // Without a record the ad owns its reason and is never merged, so one EPS file can appear
        // twice.
        all.ads.push_back({eps, reason, {}, 0, nullptr});
        return;
    }
    // The journal is compared too, since the same record id may come from another journal.
    if (const auto at = all.byRecord.constFind(journalId);
        at != all.byRecord.cend() && all.ads[*at].journal == journal) {
        Ad& ad = all.ads[*at];
        QString reasons = ad.reason();
        // "a" then "a" stays "a"; "a" then "b" gives "a\nb". A reason contained in the earlier
        // text is dropped.
        if (!reasons.contains(reason)) reasons += QLatin1Char('\n') + reason;
        keep(ad, reasons);
        return;
    }
    // Inserted before push_back, so the stored position is the new ad's index.
    all.byRecord.insert(journalId, all.ads.size());
    all.ads.push_back({eps, {}, {}, journalId, journal});
    keep(all.ads.back(), reason);
}

bool AdsToTell::pending() {
    return !counted().ads.empty();
}

std::vector<AdsToTell::Ad> AdsToTell::take() {
    Counted& all = counted();
    all.byRecord.clear();
    return std::exchange(all.ads, {});
}

QString AdsToTell::messageFor(const std::vector<Ad>& ads) {
    if (ads.empty()) return QString();
    if (ads.size() == 1) return oneAd(ads.front());
    const QString count = QString::number(ads.size());
    // With 3 listed: one ad gives oneAd, two or three are listed, four or more are only counted.
    if (ads.size() > size_t(kListedInText)) return lang::kDIALOG_FETCH_ADS_IN_DETAILS().arg(count);
    QString text = lang::kDIALOG_FETCH_ADS_NOT_POSTPROCESSED().arg(count);
    for (const Ad& ad : ads)
        text += QStringLiteral("\n\n") + oneAd(ad);
    return text;
}

qsizetype AdsToTell::Details::count() const {
    return m_ads.size() > size_t(kListedInText) ? qsizetype(m_ads.size()) : 0;
}

QString AdsToTell::Details::entry(qsizetype index) const {
    // m_ads is a reference: Details must not outlive the vector, which tellNow keeps alive through
    // the dialog.
    return oneAd(m_ads[size_t(index)]);
}

void AdsToTell::told(const std::vector<Ad>& ads) {
    HotFolderJournal* journal = HotFolderJournal::current();
    if (!journal) return;
    const HotFolderJournal::Batch batch(journal);
    for (const Ad& ad : ads)
        if (ad.journal == journal && ad.journalId != 0) journal->told(ad.journalId);
}

void AdsToTell::tellNow() {
    Counted& all = counted();
    // A box is up: what is counted meanwhile follows it.
    if (all.telling) return;
    all.telling = true;
    while (pending()) {
        const std::vector<Ad> ads = take();
        dialogs::DisplayDialogWithDetails(QString(), messageFor(ads), Details(ads));
        told(ads);
    }
    all.telling = false;
}

void AdsToTell::journalGoes(const HotFolderJournal* journal) {
    Counted& all = counted();
    std::erase_if(all.ads, [journal](const Ad& ad) { return ad.journal == journal; });
    all.byRecord.clear();
    // Only the current journal's ads are indexed, matching the check in add.
    for (size_t i = 0; i < all.ads.size(); ++i)
        if (all.ads[i].journalId != 0 && all.ads[i].journal == HotFolderJournal::current())
            all.byRecord.insert(all.ads[i].journalId, i);
}
