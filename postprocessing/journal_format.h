#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <cstdint>

struct HotFolderRecord;

// The journal's records. A record is one line: four hex digits of the CRC-16 of
// the rest, a tab, and the rest: its kind and fields, separated by tabs.
//   A id state removeExtension name tempName startPath inFolder outFolder ending document [folder]
//   S id state [outputsToCome, when not 1]
// folder is which folder startPath led to when the file was recorded, as
// FolderIdentity::text() gives it ("device:number:birth"): a later start tells
// by it the folder the file was sent from from one that has taken its name.
// Journals written before it was kept have no such field, and are read as
// they always were.
//   T id [message]
// the message the user is still to be shown for the file's ad: its record
// stays until the message has been shown (then "T id", without a message), so
// that a start after a crash shows it; a file that leaves meanwhile is written
// as state 8 (HotFolderRecord::kOnlyToTell).
//   R id
// In a field a backslash, tab, line feed or carriage return is written as a
// backslash and "\\", "t", "n" or "r".
//
// A file that holds records begins with a line of its own, of fixed length,
// written anew in its place after changes (once for those of a turn of the
// event loop):
//   H length live
// the file's length up to its last whole record and the files then in flight,
// in sixteen and ten digits. A file shorter than that length has lost records.
namespace journalformat {

// The fields of an addition without the folder, and with it.
constexpr int kAddFields = 11;
constexpr int kAddFieldsWithFolder = 12;
// Ids grow by one per file from the largest one read: this bound keeps them far
// from overflowing, and a larger one can only be damage.
constexpr qint64 kMaxId = qint64(1) << 53;

QByteArray escaped(const QString& text);
QString unescaped(QByteArrayView field);

// The payload with its checksum in front and its line feed.
QByteArray line(const QByteArray& payload);
QByteArray addLine(qint64 id, const HotFolderRecord& record);
QByteArray stateLine(qint64 id, int32_t state, int32_t outputsToCome);
QByteArray removeLine(qint64 id);
// message: the message as escaped() writes it; empty once it has been shown.
QByteArray tellLine(qint64 id, const QByteArray& message);
QByteArray headerLine(qint64 length, qint64 live);
constexpr qint64 kHeaderSize = 35;

// The payload of an intact line (without its line feed); empty for a damaged one.
QByteArrayView payloadOf(QByteArrayView text);
// The payload of a record held in memory: read intact, or written here.
QByteArrayView heldPayload(const QByteArray& line);

// Splits the payload at its tabs into at most max fields; answers how many
// there are, max + 1 when there are more.
int fieldsOf(QByteArrayView payload, QByteArrayView* fields, int max);
// A decimal number of at most eighteen digits, with an optional minus sign.
bool number(QByteArrayView field, qint64& value);
bool validId(qint64 id);
// The fields of an addition; false when it is no addition.
bool decodeAdd(QByteArrayView payload, HotFolderRecord& record);
// Splits an addition's payload into its fields; answers how many there are
// (kAddFields or kAddFieldsWithFolder), or 0 when it is no addition of either
// length.
int addFieldsOf(QByteArrayView payload, QByteArrayView (&fields)[kAddFieldsWithFolder]);
// An addition's fields as the program itself writes them: the EPS file's name
// is a name (not empty, ".", "..", nor with "/" or a null in it) with the
// ending a run gives it, ".eps"; the temporary name is one of the program's own
// for the ending, as zvFileTransporter::getTempName makes them: "tmp-", the
// index, "-", MMddHHmm, "-", at least five digits, and the ending exactly; and
// every folder is an absolute path without "." or ".." parts; the folder's
// identity, where there is one, is of FolderIdentity's form. A take-up renames
// and removes files by these names and in these folders only.
bool ownRecord(const QByteArrayView (&fields)[kAddFieldsWithFolder], int count);
// The hash of a temporary name as written, as hotfoldernames::nameHash makes
// it of the name.
size_t tempNameHash(QByteArrayView field);
// The fields of the first line; false when it is no such line.
bool decodeHeader(QByteArrayView payload, qint64& length, qint64& live);

} // namespace journalformat
