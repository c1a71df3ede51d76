// The launcher's preference file, its language file, the order in which the languages of the
// launcher's and the control desk's files win, and the rewrite of the desk's workspace file.
#include <filesystem>
#include <map>
#include <set>

#include "platform/files.h"
#include "tests/launcher/launcher_test_install.h"
#include "tests/support/gui_test_main.h"
#include "tests/support/typing.h"

using launchertest::LauncherTest;
using launchertest::readFile;
using launchertest::writeFile;

namespace {

class LauncherPreferences : public LauncherTest {};

std::string languageFile(int sprache) {
    return "[Sprache]\r\nSprache = " + std::to_string(sprache) + "\r\n";
}

TEST_F(LauncherPreferences, LanguageOrderAtStartUp) {
    struct Case {
        int launcher;  // -1: no launcher file
        int desk;      // -1: no desk file
        int expected;
    };
    const Case cases[] = {
        {-1, 2, 2},   // no launcher file: the control desk's language
        {1, 2, 1},    // the launcher's own file wins
        {2, 1, 2},    //
        {0, 2, 1},    // a stored 0 runs in German
        {7, 2, 1},    // outside 1..4: German
        {-1, 0, 1},   // the desk's 0 is German too
        {-1, -1, 1},  // neither file
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.launcher) + "/" + std::to_string(c.desk));
        std::filesystem::remove("RX_PREF_Menue_Client_V3.pref");
        std::filesystem::remove("RX_PREF_Zozuririd_Client_V3.pref");
        if (c.launcher >= 0) writeFile("RX_PREF_Menue_Client_V3.pref", languageFile(c.launcher));
        if (c.desk >= 0) writeFile("RX_PREF_Zozuririd_Client_V3.pref", languageFile(c.desk));
        ASSERT_TRUE(start());
        EXPECT_EQ(Sprache, c.expected);
        EXPECT_EQ(plat::gadgetText(2), languageFileText(116));
        LauncherBeendenPr(1);
        EXPECT_NE(readFile("RX_PREF_Menue_Client_V3.pref").find("Sprache = " + std::to_string(c.expected)),
                  std::string::npos);
    }
}

TEST_F(LauncherPreferences, LanguageFileLines) {
    const std::string line600 = "20," + std::string(600, 'x');
    launcherLanguageFromLines({"12,Text, mit, Kommas", "15", "1001,zu gross", "-3,negativ", line600,
                               "abc,null", "7,first", "7,second"});
    EXPECT_EQ(TextTabelle[12], "Text, mit, Kommas");
    EXPECT_EQ(TextTabelle[15], "15");
    EXPECT_EQ(TextTabelle[20], std::string(500, 'x'));
    EXPECT_EQ(TextTabelle[0], "null");
    EXPECT_EQ(TextTabelle[7], "second");
    launcherLanguageFromLines({""});
    EXPECT_EQ(TextTabelle[0], "");
}

TEST_F(LauncherPreferences, OwnFileKeepsBackupFolderAndUpdateAddresses) {
    writeFile("RX_PREF_Menue_Client_V3.pref",
              "[Sprache]\r\nSprache = 2\r\n[Sicherung]\r\nPfad = /tmp/sicher/\r\n[Update]\r\n"
              "Adresse = https://example.invalid/rx/\r\nWebSeite = https://example.invalid/\r\n");
    MenueEinstellungenLesenPr();
    EXPECT_EQ(Sprache, 2);
    EXPECT_EQ(SicherungPfad, "/tmp/sicher/");
    EXPECT_EQ(UpdateBasisAdresse, "https://example.invalid/rx/");
    EXPECT_EQ(WebSeiteAdresse, "https://example.invalid/");
    EXPECT_EQ(UpgradeSeiteAdresse, "");
    MenueEinstellungenSchreibenPr();
    const std::string written = readFile("RX_PREF_Menue_Client_V3.pref");
    EXPECT_NE(written.find("[Sicherung]\r\nPfad = /tmp/sicher/\r\n"), std::string::npos) << written;
    EXPECT_NE(written.find("Adresse = https://example.invalid/rx/"), std::string::npos);
}

// A backup folder cp1252 cannot name, and a layout of the desk's recent list in such a folder,
// come back as they were from the launcher's file and from its rewrite of the desk's file; the
// launcher's file is cp1252 again once nothing needs more.
TEST_F(LauncherPreferences, FoldersOutsideCp1252SurviveTheLaunchersFiles) {
    SicherungPfad = "/media/anna/Łódź/Sicherung/";
    Sprache = 2;
    MenueEinstellungenSchreibenPr();
    EXPECT_EQ(readFile("RX_PREF_Menue_Client_V3.pref").rfind("\xEF\xBB\xBF[Sprache]\r\n", 0), 0u);
    SicherungPfad.clear();
    Sprache = 1;
    MenueEinstellungenLesenPr();
    EXPECT_EQ(SicherungPfad, "/media/anna/Łódź/Sicherung/");
    EXPECT_EQ(Sprache, 2);
    SicherungPfad = "/media/anna/Köln/";
    MenueEinstellungenSchreibenPr();
    EXPECT_NE(readFile("RX_PREF_Menue_Client_V3.pref").find("Pfad = /media/anna/K\xF6ln/\r\n"),
              std::string::npos);

    writeFile("RX_PREF_Zozuririd_Client_V3.pref",
              "\xEF\xBB\xBF[Sprache]\r\nSprache = 1\r\n[Dateien]\r\n1 = /home/anna/Łódź/Plan.bws\r\n");
    Sprache = 2;
    LauncherZozuriridSchreibenPr();
    resetDeskPreferences();
    ZozuriridEinstellungenLesenPr();
    ASSERT_EQ(GleisbildDateiListe.size(), 1u);
    EXPECT_EQ(GleisbildDateiListe[0], "/home/anna/Łódź/Plan.bws");
    EXPECT_EQ(Sprache, 2);
    Sprache = 1;
}

// The desk's file as the desk's own writer leaves it after reading `source` (or no file).
std::vector<std::string> deskWriterForm(const std::string* source) {
    std::filesystem::remove("RX_PREF_Zozuririd_Client_V3.pref");
    if (source) writeFile("RX_PREF_Zozuririd_Client_V3.pref", *source);
    const int8_t sprache = Sprache;
    resetDeskPreferences();
    ZozuriridEinstellungenLesenPr();
    ZozuriridEinstellungenSchreibenPr();
    Sprache = sprache;
    std::vector<std::string> lines;
    plat::readLines("RX_PREF_Zozuririd_Client_V3.pref", lines);
    return lines;
}

TEST_F(LauncherPreferences, ConfirmedSettingsChangeOnlyTheDesksLanguage) {
    const std::string fixture = readFile(std::string(RXV_FIXTURES_DIR) + "/preferences_desk_every_key.pref");
    for (bool withFile : {true, false}) {
        SCOPED_TRACE(withFile ? "desk file present" : "no desk file");
        const std::vector<std::string> before = deskWriterForm(withFile ? &fixture : nullptr);
        if (!withFile) std::filesystem::remove("RX_PREF_Zozuririd_Client_V3.pref");
        Sprache = 2;
        LauncherZozuriridSchreibenPr();
        std::vector<std::string> after;
        ASSERT_EQ(plat::readLines("RX_PREF_Zozuririd_Client_V3.pref", after), plat::FileStatus::Ok);
        ASSERT_EQ(after.size(), before.size());
        int changed = 0;
        for (size_t i = 0; i < after.size(); ++i) {
            if (after[i] == before[i]) continue;
            ++changed;
            EXPECT_EQ(after[i], "Sprache = 2");
        }
        EXPECT_EQ(changed, withFile ? (fixture.find("Sprache = 2") == std::string::npos ? 1 : 0) : 1);
        if (withFile) {
            const std::string text = readFile("RX_PREF_Zozuririd_Client_V3.pref");
            EXPECT_NE(text.find("[FPDateien]"), std::string::npos);
            EXPECT_NE(text.find("Fahrplan\\Tag.fp3"), std::string::npos);
        }
        Sprache = 1;
    }
}

// Every field of the launcher's windows with a maximum length that the launcher fills shows the
// longest value its store can hold whole, however narrow the field's limit: the settings window's
// automatic-run fields (8-bit values of the desk's workspace file, "-128" the longest). A confirm
// leaves them as stored.
TEST_F(LauncherPreferences, FieldsWithALimitShowTheLongestStoredValueWhole) {
    const std::map<int, const char*> stored = {
        {420, "WarteZeit"},  {421, "AnfahrDel"}, {422, "AnfahrSpeed"}, {423, "AnfahrFS"},
        {424, "BlockSpeed"}, {425, "BlockFs"},   {426, "AbbremsDel"},  {428, "FSWartenZeit"}};
    std::string file = "[Autofahrt]\r\n";
    for (const auto& [gadget, key] : stored) file += std::string(key) + " = -128\r\n";
    writeFile("RX_PREF_Zozuririd_Client_V3.pref", file);
    ASSERT_TRUE(start());
    clickButton(11);
    ASSERT_TRUE(plat::windowExists(kEinstellungenFenster));
    std::set<int> limited;
    for (int nr : plat::windowGadgets(kEinstellungenFenster))
        if (plat::stringMaxLength(nr) > 0) limited.insert(nr);
    std::set<int> known;
    for (const auto& [gadget, key] : stored) known.insert(gadget);
    EXPECT_EQ(limited, known) << "a field with a limit the sweep does not fill";
    for (const auto& [gadget, key] : stored) {
        SCOPED_TRACE(key);
        EXPECT_LT(plat::stringMaxLength(gadget), 4);
        EXPECT_EQ(plat::gadgetText(gadget), "-128");
        EXPECT_EQ(static_cast<QLineEdit*>(plat::gadgetWidget(gadget))->text(), "-128");
    }
    clickButton(kEinstellungenOk);
    const std::string after = readFile("RX_PREF_Zozuririd_Client_V3.pref");
    for (const auto& [gadget, key] : stored)
        EXPECT_NE(after.find(std::string(key) + " = -128"), std::string::npos);
}

// What the user enters in the settings window for the desk's workspace file (automatic runs, the
// Ctrl keys, the end and load switches) is what the confirm writes there, beside the language.
TEST_F(LauncherPreferences, ConfirmedSettingsKeepWhatTheUserEnteredForTheDesk) {
    writeFile("RX_PREF_Zozuririd_Client_V3.pref",
              "[Ende]\r\nBlock = 0\r\n[Autofahrt]\r\nAnfahrDel = 10\r\n[Strg]\r\nStrgA = 0\r\n");
    ASSERT_TRUE(start());
    clickButton(11);
    ASSERT_TRUE(plat::windowExists(kEinstellungenFenster));
    auto* field = static_cast<QLineEdit*>(plat::gadgetWidget(421));
    ASSERT_NE(field, nullptr);
    QTest::mouseClick(field, Qt::LeftButton);
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    guitest::typeText(field, "99");
    handleQueued();
    // The boxes are clicked on their marks (a wide box takes no click beyond its caption).
    for (int box : {231, 414}) {
        QWidget* w = plat::gadgetWidget(box);
        ASSERT_NE(w, nullptr);
        QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(6, w->height() / 2));
        handleQueued();
    }
    clickButton(kEinstellungenOk);
    const std::string after = readFile("RX_PREF_Zozuririd_Client_V3.pref");
    EXPECT_NE(after.find("AnfahrDel = 99\r\n"), std::string::npos);
    EXPECT_NE(after.find("[Ende]\r\nBlock = 1\r\n"), std::string::npos);
    EXPECT_NE(after.find("StrgA = 1\r\n"), std::string::npos);
}

}  // namespace

RXV_GUI_TEST_MAIN
