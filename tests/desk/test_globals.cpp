// The control desk's program start: tables at their fixed sizes, help and language file
// tables, fonts and default file names.
#include <gtest/gtest.h>

#include "common/help_files.h"
#include "common/language.h"
#include "desk/base/globals.h"
#include "layout/cell_grid.h"
#include "layout/operation_state.h"
#include "layout/pages.h"
#include "layout/tables.h"
#include "platform/gui.h"

namespace {

TEST(ProgramStart, TablesAtTheirFixedSizes) {
    BlockTabelle[5].name = "alt";
    GleisbildZellenTabelle[3][3].art = 1;
    createGlobalTables();
    EXPECT_EQ(blockCount, 800);
    EXPECT_EQ(BlockTabelle.size(), 801u);
    EXPECT_EQ(WeicheTabelle.size(), 801u);
    EXPECT_EQ(SignalTabelle.size(), 801u);
    EXPECT_EQ(TasterTabelle.size(), 9556u);
    EXPECT_EQ(LedTabelle.size(), 10000u);
    EXPECT_EQ(VAnzeigeTabelle.size(), 128u);
    EXPECT_EQ(DrehscheibeTabelle.size(), 5u);
    EXPECT_EQ(SchrankeTabelle.size(), 33u);
    EXPECT_EQ(FahrstrasseTabelle.size(), 1000u);
    EXPECT_EQ(FahrstrasseTabelle[1].zustand, kRouteStateUndefined);  // no route before a route file
    EXPECT_EQ(TimerTabelle.size(), 256u);
    EXPECT_EQ(SequenzTabelle.size(), 100u);
    EXPECT_EQ(FahrplanAktionIndex.size(), 300000u);
    EXPECT_EQ(BlockTabelle[5].name, "");
    EXPECT_EQ(GleisbildZellenTabelle[3][3].art, 0);
    EXPECT_EQ(SeitenLayout, 7);
    EXPECT_EQ(AnsageLautstaerke, 100);
    // The station clock's height: the full-screen client height less 30, and half of it.
    EXPECT_EQ(clockScreenHeight, plat::screenAvailableHeight() - 30);
    EXPECT_EQ(clockScreenHalf, clockScreenHeight / 2);
    EXPECT_EQ(Sprache, 1);
    EXPECT_EQ(GleisbildDateiName, "Stellwerk\\Vedevuv_Neu3_1.bws");
}

TEST(ProgramStart, LanguageAndHelpFiles) {
    createGlobalTables();
    EXPECT_EQ(SprachDateiTabelle[1][0], "Zozuririd_V4.Lang_DE");
    EXPECT_EQ(SprachDateiTabelle[4][1], "Setup_V4.Lang_FR");
    EXPECT_EQ(helpFile(0, 1), "Help\\ZozuriridV3.chm");
    EXPECT_EQ(helpFile(4, 2), "Help\\BrendamorV3_EN.chm");
    EXPECT_EQ(helpFile(7, 3), "Help\\GantrivoV3_IT.chm");
    EXPECT_EQ(helpFile(0, 4), "Help\\");  // French has no help files
    EXPECT_EQ(helpFile(99, 1), "Help\\");
}

TEST(ProgramStart, FontTable) {
    ASSERT_EQ(fontTable.size(), 8u);
    EXPECT_EQ(fontTable[0].nr, 1);
    EXPECT_STREQ(fontTable[0].face, "times new roman");
    EXPECT_EQ(fontTable[5].stil, 256);
    EXPECT_EQ(fontTable[7].nr, 25);
    EXPECT_EQ(fontTable[7].groesse, 14);
}

}  // namespace
