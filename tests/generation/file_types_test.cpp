/*
 * Checks the two layout document file types that FileTypes1 holds after Initialize. For each it
 * checks the name, the extensions, the Mac type codes and the dialog name filter built from the
 * extensions, that the creator codes are empty, and that each accessor returns one shared record.
 */
#include <gtest/gtest.h>

#include "generation/file_types.h"

namespace {

TEST(FileTypes, TheTwoLayoutDocumentTypes) {
    FileTypes1::Initialize();
    const zvFileType& quarks = FileTypes1::Quarks();
    EXPECT_EQ(quarks.name, "Quarks");
    EXPECT_EQ(quarks.extensions, ".qxd;.qxt");
    EXPECT_EQ(quarks.macTypes(), QStringList({"XPRT", "XPRJ"}));
    EXPECT_EQ(quarks.nameFilter(), "Quarks (*.qxd *.qxt)");

    const zvFileType& indesign = FileTypes1::Indesign();
    // Both ';' and ':' separate codes in this string, and macTypes splits on both into one flat
    // list, keeping their order.
    EXPECT_EQ(indesign.macTypeCodes, "IDd7;ID7t:IDd6;ID6t");
    EXPECT_EQ(indesign.macTypes(), QStringList({"IDd7", "ID7t", "IDd6", "ID6t"}));
    EXPECT_EQ(indesign.nameFilter(), "Indesign (*.indt *.indd)");
    EXPECT_TRUE(quarks.macCreatorCode.isEmpty());
    EXPECT_TRUE(indesign.macCreatorCode.isEmpty());

    // The same shared record at every call.
    EXPECT_EQ(&FileTypes1::Quarks(), &quarks);
    EXPECT_EQ(&FileTypes1::Indesign(), &indesign);
}

} // namespace
