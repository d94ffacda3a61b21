#pragma once

#include <QByteArray>
#include <QString>

// The Mac file type and creator codes of a file. On macOS they live in the
// file's Finder information; elsewhere files have none, and setting them does
// nothing. Setting them never fails as far as the caller is concerned.
namespace macfiletype {

// type and creator: four-character codes ("TEXT", "XPR3").
void setTypeAndCreator(const QString& path, const QString& type, const QString& creator);

// The 32 bytes of Finder information with the type in bytes 0-3 and the creator
// in bytes 4-7, every other byte kept from current (zeros where it is short).
// A code is taken in Mac Roman, cut or padded with blanks to four bytes.
QByteArray finderInfoWith(const QByteArray& current, const QString& type, const QString& creator);

} // namespace macfiletype
