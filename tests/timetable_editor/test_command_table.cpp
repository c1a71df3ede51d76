// The command table: numbers and letters both ways, masks, and the command-text file.
#include <gtest/gtest.h>

#include <map>

#include "platform/files.h"
#include "tests/timetable_editor/editor_test_util.h"
#include "timetable_editor/editor_preferences.h"

namespace {

class CommandTableTest : public ::testing::Test {
  protected:
    void SetUp() override { resetEditor(); }
};

std::string letters(int n) {
    uint8_t a = 0, b = 0;
    commandLetters(n, a, b);
    std::string s;
    if (a) s += static_cast<char>(a);
    if (b) s += static_cast<char>(b);
    return s;
}

TEST_F(CommandTableTest, EveryNumberHasOneRowAndTheLettersAreItsInverse) {
    std::map<int, int> rows;  // number -> rows carrying it
    for (int a = 0; a <= 255; ++a)
        for (int b = 1; b <= 255; ++b)
            if (KommandoTabelle.commandExists(a, b)) {
                const int n = KommandoTabelle.number(a, b, KommandoSpalteNummer);
                ++rows[n];
                EXPECT_EQ(letters(n), std::string(1, static_cast<char>(a)) + static_cast<char>(b)) << n;
            }
    EXPECT_EQ(rows.size(), 144u);
    for (int n = 1; n <= kKommandoNummerHoechste; ++n) {
        if (n == KommandoKommentar || n == KommandoDrehscheibeStopp)
            EXPECT_EQ(rows.count(n), 0u) << n;
        else
            EXPECT_EQ(rows[n], 1) << n;
    }
}

TEST_F(CommandTableTest, LettersOfNumbers) {
    const std::pair<int, const char*> cases[] = {
        {KommandoLokPfiff, "LP"},
        {KommandoLokRueckwaerts, "LR"},
        {KommandoVAnzeigeVonBlock, "VB"},
        {KommandoVAnzeigeVonTastatur, "VT"},
        {KommandoVAnzeigeWert, "VW"},
        {KommandoAutoBlinkerLinksEin, "JI"},
        {KommandoAutoBeschleunigen, "JB"},
        {KommandoAutoBlinkerLinksAus, "JA"},
        {KommandoKommentar, "K"},
        {KommandoDrehscheibeStopp, "XS"},
        {KommandoSignalHp0, "S0"},
        {KommandoTesteLokFormat, "TJ"},
        {0, ""},
        {-1, ""},
        {147, ""},
    };
    for (const auto& [n, expected] : cases) EXPECT_EQ(letters(n), expected) << n;
}

TEST_F(CommandTableTest, CellsOfTheBuiltInTable) {
    EXPECT_EQ(KommandoTabelle.cell('L', 'P', KommandoSpalteText), "Pfiff aktivieren");
    EXPECT_EQ(KommandoTabelle.cell('L', 'R', KommandoSpalteText), "auf Rückwärtsfahrt");
    EXPECT_EQ(KommandoTabelle.cell('X', 0, KommandoSpalteGruppenName), "DrehscheibeX");
    EXPECT_EQ(KommandoTabelle.cell('X', 0, KommandoSpalteText), "12");
    EXPECT_TRUE(KommandoTabelle.groupExists('K'));
    EXPECT_FALSE(KommandoTabelle.commandExists('X', 'S'));
    // The limits of TT are letters; 800 comes from the counts, also in the help text.
    EXPECT_EQ(KommandoTabelle.cell('T', 'T', KommandoSpalteMinimum1), "A");
    EXPECT_EQ(KommandoTabelle.cell('T', 'T', KommandoSpalteMaximum1), "Z");
    EXPECT_EQ(KommandoTabelle.cell('B', 'A', KommandoSpalteMaximum1), "800");
    EXPECT_EQ(KommandoTabelle.cell('B', 'A', KommandoSpalteHinweis1),
              " Blocknummer eingeben     (1 bis 800)     oder Blockbezeichnung mit =  (Gleisbild geladen?)");
    fillBuiltInCommands(400, 300, 200);
    EXPECT_EQ(KommandoTabelle.cell('W', 'G', KommandoSpalteMaximum1), "300");
    EXPECT_NE(KommandoTabelle.cell('S', '0', KommandoSpalteHinweis1).find("(1 bis 200)"), std::string::npos);
    // ED branches with mask 23; EF has bit 16 without a parameter 3: masks stand as given.
    EXPECT_EQ(KommandoTabelle.cell('E', 'D', KommandoSpalteVerzweigung), "1");
    EXPECT_EQ(KommandoTabelle.number('E', 'D', KommandoSpalteMaske), 23);
    EXPECT_EQ(KommandoTabelle.cell('E', 'F', KommandoSpalteBezeichnung3), "");
    EXPECT_EQ(KommandoTabelle.cell('D', 'R', KommandoSpalteTyp2), "11");
    EXPECT_EQ(KommandoTabelle.cell('V', 'W', KommandoSpalteTyp2), "");
    EXPECT_EQ(KommandoTabelle.cell('W', 'U', KommandoSpalteOptional3), "1");
    // Outside the table's bounds nothing is stored and nothing is read.
    EXPECT_FALSE(KommandoTabelle.set(256, 0, 0, "x"));
    EXPECT_FALSE(KommandoTabelle.set(65, 0, 21, "x"));
    EXPECT_EQ(KommandoTabelle.cell(-1, 0, 0), "");
}

TEST_F(CommandTableTest, MaskTable) {
    const std::pair<int, int> cases[] = {{0, 0},   {31, 0}, {95, 0},  {147, 0},  {-5, 0}, {1000, 0},
                                         {5, 111}, {15, 1}, {139, 1}, {16, 127}, {17, 23}};
    for (const auto& [n, mask] : cases) EXPECT_EQ(commandMask(n), mask) << n;
}

TEST_F(CommandTableTest, LanguageLines) {
    const std::string p = "\xC2\xA7";  // "§" as read from the cp1252 file
    EXPECT_TRUE(applyCommandTextLine("76" + p + "80" + p + "1" + p + " Pfeifen"));
    EXPECT_EQ(KommandoTabelle.cell('L', 'P', KommandoSpalteText), "Pfeifen");
    // The first character of field 4 goes whatever it is; the text is cut at 360 characters.
    applyCommandTextLine("76" + p + "80" + p + "20" + p + "x" + std::string(400, 'a'));
    EXPECT_EQ(KommandoTabelle.cell('L', 'P', KommandoSpalteTooltip), std::string(360, 'a'));
    applyCommandTextLine("76" + p + "80" + p + "20" + p + "x" + std::string(359, 'a') + "ü");
    EXPECT_EQ(KommandoTabelle.cell('L', 'P', KommandoSpalteTooltip), std::string(359, 'a') + "ü");
    // A "§" inside the text ends it.
    applyCommandTextLine("76" + p + "80" + p + "1" + p + " Pfiff" + p + "Rest");
    EXPECT_EQ(KommandoTabelle.cell('L', 'P', KommandoSpalteText), "Pfiff");
    // Comments, empty lines and lines whose first field is not a number of at least 1.
    for (const std::string& line :
         {std::string(), std::string("0") + p + "0" + p + "0" + p + " x", std::string("; Kommentar"),
          std::string("abc") + p + "0" + p + "0" + p + " x"})
        EXPECT_FALSE(applyCommandTextLine(line)) << line;
    // A line without "§": fields 2 and 3 read 0, the text is empty: column 0 of the group row.
    EXPECT_TRUE(applyCommandTextLine("66"));
    EXPECT_FALSE(KommandoTabelle.groupExists('B'));
    // Indexes outside the cells the table has are passed over.
    for (const std::string& line :
         {"64" + p + "0" + p + "0" + p + " x", "91" + p + "0" + p + "0" + p + " x",
          "65" + p + "47" + p + "1" + p + " x", "65" + p + "91" + p + "1" + p + " x",
          "65" + p + "76" + p + "21" + p + " x", "65" + p + "76" + p + "-1" + p + " x"})
        EXPECT_FALSE(applyCommandTextLine(line)) << line;
}

TEST_F(CommandTableTest, MaskTableFollowsTheFileButStaysInsideTheNumbers) {
    const std::string p = "\xC2\xA7";
    applyCommandTextLine("76" + p + "80" + p + "19" + p + " 99");    // LP's mask
    applyCommandTextLine("76" + p + "82" + p + "18" + p + " 5000");  // LR's number out of range
    buildCommandMaskTable();
    EXPECT_EQ(commandMask(KommandoLokPfiff), 99);
    EXPECT_EQ(commandMask(KommandoLokRueckwaerts), 0);
    // The letters stay fixed whatever the file did to the number column.
    EXPECT_EQ(letters(KommandoLokRueckwaerts), "LR");
}

TEST_F(CommandTableTest, FillReadsTheCommandFileOfTheLanguage) {
    TempFolder folder;
    setEditorLanguageFileNames();
    std::vector<std::string> boxes;
    services.messageBox = [&](const std::string& c, const std::string& t, bool) {
        boxes.push_back(c + "|" + t);
    };
    Sprache = 2;
    KommandoTabelleFuellenPr();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Error|Language kommand file not found:  Kommandos_V4.Lang_EN");
    EXPECT_EQ(KommandoTabelle.cell('L', 'P', KommandoSpalteText), "Pfiff aktivieren");
    TempFolder::write("Kommandos_V4.Lang_EN",
                      "; comment\r\n76\xA7"
                      "80\xA7"
                      "1\xA7 Whistle\r\n");
    KommandoTabelleFuellenPr();
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(KommandoTabelle.cell('L', 'P', KommandoSpalteText), "Whistle");
}

}  // namespace

namespace {

// The shipped command-text files: every line is a comment or sets a cell, the English one
// names every group and command, and neither moves a number or a mask.
TEST(ShippedCommandTexts, ApplyCleanly) {
    for (const char* lang : {"DE", "EN"}) {
        resetEditor();
        std::vector<std::string> lines;
        ASSERT_EQ(plat::readLines(std::string(RXV_SOURCE_DIR) + "/data/Kommandos_V4.Lang_" + lang, lines),
                  plat::FileStatus::Ok);
        const auto masks = KommandoMaskeTabelle;
        for (const std::string& line : lines)
            EXPECT_TRUE(applyCommandTextLine(line) || line.rfind("0\xC2\xA7", 0) == 0)
                << lang << ": " << line;
        buildCommandMaskTable();
        EXPECT_EQ(KommandoMaskeTabelle, masks) << lang;
        EXPECT_FALSE(KommandoTabelle.cell('L', 'P', KommandoSpalteTooltip).empty()) << lang;
    }
    EXPECT_EQ(KommandoTabelle.cell('L', 'P', KommandoSpalteText), "Whistle - P");
    EXPECT_EQ(KommandoTabelle.cell('L', 0, KommandoSpalteGruppenName), "Loco");
}

// Every parameter that is a block number asks for one with the block-number help, in the
// built-in table and with the shipped German texts (VB's parameter 3 among them).
TEST(ShippedCommandTexts, EveryBlockParameterHasTheBlockNumberHelp) {
    for (bool shipped : {false, true}) {
        resetEditor();
        if (shipped) {
            std::vector<std::string> lines;
            ASSERT_EQ(plat::readLines(std::string(RXV_SOURCE_DIR) + "/data/Kommandos_V4.Lang_DE", lines),
                      plat::FileStatus::Ok);
            for (const std::string& line : lines) applyCommandTextLine(line);
        }
        int found = 0;
        for (int a = 'A'; a <= 'Z'; ++a)
            for (int b = '0'; b <= 'Z'; ++b)
                for (const auto& [label, help] :
                     {std::pair{KommandoSpalteBezeichnung1, KommandoSpalteHinweis1},
                      std::pair{KommandoSpalteBezeichnung3, KommandoSpalteHinweis3}}) {
                    if (KommandoTabelle.cell(a, b, label) != "Blk") continue;
                    ++found;
                    EXPECT_EQ(
                        KommandoTabelle.cell(a, b, help).rfind(" Blocknummer eingeben     (1 bis 800)", 0),
                        0u)
                        << shipped << " " << char(a) << char(b) << ": " << KommandoTabelle.cell(a, b, help);
                }
        EXPECT_GT(found, 10);
    }
}

}  // namespace
