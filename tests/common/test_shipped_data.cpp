// The installation data the control desk reads: language files, default geometry and the
// preference files, as shipped in data/.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "common/desk_preferences.h"
#include "common/geometry.h"
#include "common/language.h"
#include "common/shared_preferences.h"
#include "layout/services.h"
#include "temp_folder.h"

namespace {

const std::string kData = std::string(RXV_SOURCE_DIR) + "/data/";

// Collects the number at the start of each line: the first three characters when columns is set,
// otherwise what stands before the first comma. std::stoi throws on a line without a number, which
// fails the test.
std::set<int> numbersOf(const std::string& bytes, bool columns) {
    std::set<int> numbers;
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find("\r\n", start);
        EXPECT_NE(end, std::string::npos) << "every line ends in CRLF";
        // Needed to end the loop: npos + 2 wraps around to 1, and the scan would start over near
        // the beginning.
        if (end == std::string::npos) break;
        const std::string line = bytes.substr(start, end - start);
        EXPECT_EQ(line.find('\n'), std::string::npos);
        numbers.insert(std::stoi(columns ? line.substr(0, 3) : line.substr(0, line.find(','))));
        start = end + 2;
    }
    return numbers;
}

TEST(ShippedData, LanguageFilesMatchAndFitTheTables) {
    for (const char* stem : {"Zozuririd_V4.Lang_", "Setup_V4.Lang_"}) {
        const bool columns = std::string(stem) == "Setup_V4.Lang_";
        const std::set<int> de = numbersOf(TempFolder::read(kData + stem + "DE"), columns);
        const std::set<int> en = numbersOf(TempFolder::read(kData + stem + "EN"), columns);
        EXPECT_EQ(de, en) << stem;
        ASSERT_FALSE(de.empty());
        EXPECT_GE(*de.begin(), 0);
        // The set is sorted, so its first and last elements are the lowest and highest number. As
        // de and en must be equal, the limits cover both languages.
        EXPECT_LE(*de.rbegin(), columns ? 300 : 1001);
    }
}

TEST(ShippedData, DeskReadsItsFilesFromAnInstallation) {
    TempFolder tmp;
    // Works on a copy, so the read functions find the files in the test's folder under their usual
    // relative names.
    for (const auto& e : std::filesystem::directory_iterator(kData))
        std::filesystem::copy(e.path(), tmp.path() + "/" + e.path().filename().string(),
                              std::filesystem::copy_options::recursive);
    int boxes = 0;
    services.messageBox = [&](const std::string&, const std::string&, bool) { ++boxes; };
    services.screen = [] { return ScreenMetrics{1920, 1080, 1920, 1080, 1}; };

    // Sprache selects the language file, so it has to be set before each read. The second read
    // with 1 must replace the texts of the first: 801 changes from "File" to "Datei".
    Sprache = 2;
    SpracheLesenPr();
    SetupSpracheLesenPr();
    EXPECT_EQ(boxes, 0);
    EXPECT_EQ(skippedLanguageLines(), 0);
    EXPECT_EQ(menueText(801), "File");
    EXPECT_EQ(languageFileText(40), "Control Desk");
    EXPECT_FALSE(SetupTextTabelle[1].empty());
    Sprache = 1;
    SpracheLesenPr();
    EXPECT_EQ(menueText(801), "Datei");
    EXPECT_NE(languageFileText(673).find("beendet"), std::string::npos);

    FensterStandardLesenPr();
    EXPECT_EQ(FensterGeometrieTabelle[0].defWidth, 973);
    EXPECT_EQ(FensterGeometrieTabelle[15].defHeight, 500);

    resetSharedPreferences();
    AlleEinstellungenLesenPr();
    EXPECT_EQ(AutoLoadGP, 1);
    // The stored path uses a backslash after the folder, so the name behind it is joined anew with
    // slashes: "Stellwerk\X.bws" is looked up as Stellwerk/X.bws.
    EXPECT_TRUE(
        std::filesystem::exists(tmp.path() + "/Stellwerk/" + AutoLoadBWS.substr(AutoLoadBWS.find('\\') + 1)));
    EXPECT_EQ(FarbTabelle[ColTurntable], 9474192);
    EXPECT_EQ(ClientServerPort, 6666);

    resetDeskPreferences();
    ZozuriridEinstellungenLesenPr();
    EXPECT_EQ(Sprache, 1);
    EXPECT_EQ(endSwitches.block, 1);
    EXPECT_EQ(SequenzAktivTabelle[1], 1);
    // The callback refers to the local boxes and must not stay in the global once the test
    // returns.
    services.messageBox = nullptr;
    services.screen = nullptr;
}

}  // namespace
