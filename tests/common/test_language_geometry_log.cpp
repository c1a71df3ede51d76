#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

#include "common/geometry.h"
#include "common/language.h"
#include "common/message_log.h"
#include "layout/services.h"
#include "temp_folder.h"

namespace {

// '#' in the mask stands for one digit, '+' for one or more digits; everything else as is.
bool like(const std::string& text, const std::string& mask) {
    size_t t = 0;
    for (char m : mask) {
        if (m == '#' || m == '+') {
            if (t >= text.size() || !isdigit(static_cast<unsigned char>(text[t]))) return false;
            ++t;
            if (m == '+')
                while (t < text.size() && isdigit(static_cast<unsigned char>(text[t]))) ++t;
        } else {
            if (t >= text.size() || text[t] != m) return false;
            ++t;
        }
    }
    return t == text.size();
}

struct Boxes {
    Boxes() {
        services.messageBox = [this](const std::string& c, const std::string& t, bool) {
            shown.push_back(c + "|" + t);
        };
    }
    ~Boxes() { services.messageBox = nullptr; }
    std::vector<std::string> shown;
};

void clearTexts() {
    for (auto& t : TextTabelle) t.clear();
    for (auto& t : MenueTextTabelle) t.clear();
    for (auto& t : SetupTextTabelle) t.clear();
}

TEST(LanguageFile, LinesIntoTheirTables) {
    TempFolder tmp;
    Boxes boxes;
    clearTexts();
    TempFolder::write("Zozuririd_V4.Lang_DE",
                      "1,Datei\r\n800,  mit Blanks  \r\n801,  Datei  \r\n1001,Letzter\r\n"
                      "5,a,b,c\r\n"
                      "1002,zu gross\r\n-3,negativ\r\n99999999999,riesig\r\nohne Komma\r\n"
                      "7,Gr\xF6\xDF\x65\r\n");
    Sprache = 1;
    SpracheLesenPr();
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(TextTabelle[1], "Datei");
    EXPECT_EQ(TextTabelle[800], "  mit Blanks  ");
    EXPECT_EQ(MenueTextTabelle[0], "Datei");
    EXPECT_EQ(MenueTextTabelle[200], "Letzter");
    EXPECT_EQ(menueText(1001), "Letzter");
    EXPECT_EQ(TextTabelle[5], "a,b,c");
    EXPECT_EQ(TextTabelle[0], "ohne Komma");
    EXPECT_EQ(TextTabelle[7], "Größe");
    EXPECT_EQ(skippedLanguageLines(), 3);
    EXPECT_EQ(languageFileText(5000), "");
}

TEST(LanguageFile, LongTextCutAt500) {
    TempFolder tmp;
    Boxes boxes;
    clearTexts();
    TempFolder::write("Zozuririd_V4.Lang_DE", "3," + std::string(600, 'x') + "\r\n");
    Sprache = 1;
    SpracheLesenPr();
    EXPECT_EQ(TextTabelle[3].size(), 500u);
}

TEST(LanguageFile, MissingLanguageFallsBackToGerman) {
    TempFolder tmp;
    Boxes boxes;
    clearTexts();
    TempFolder::write("Zozuririd_V4.Lang_DE", "2,Deutsch\r\n");
    Sprache = 3;
    SpracheLesenPr();
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0], "Error|Language file not found: Zozuririd_V4.Lang_IT");
    EXPECT_EQ(Sprache, 1);
    EXPECT_EQ(TextTabelle[2], "Deutsch");
}

TEST(LanguageFile, MissingGermanLeavesTablesAndOutOfRangeLanguage) {
    TempFolder tmp;
    Boxes boxes;
    clearTexts();
    TextTabelle[2] = "alt";
    Sprache = 9;  // no such row: empty name, then German, which is missing too
    SpracheLesenPr();
    EXPECT_EQ(boxes.shown.size(), 2u);
    EXPECT_EQ(Sprache, 1);
    EXPECT_EQ(TextTabelle[2], "alt");
}

TEST(LanguageFile, SettingsFileByColumns) {
    TempFolder tmp;
    Boxes boxes;
    clearTexts();
    TempFolder::write("Setup_V4.Lang_EN", "  1 Settings\r\n300 Last\r\n301 outside\r\n12\r\n");
    Sprache = 2;
    SetupSpracheLesenPr();
    EXPECT_EQ(SetupTextTabelle[1], "Settings");
    EXPECT_EQ(SetupTextTabelle[300], "Last");
    EXPECT_EQ(SetupTextTabelle[12], "");
    Sprache = 3;
    SetupSpracheLesenPr();
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0], "Error|File   Setup_V4.Lang_IT   Not found!");
    Sprache = 1;
}

TEST(TextReplace, CaseRules) {
    EXPECT_EQ(TextErsetzenPr("Stellwerk\\Anlage.BWS", ".bws", ".drm", 1), "Stellwerk\\Anlage.drm");
    EXPECT_EQ(TextErsetzenPr("Stellwerk\\Anlage.BWS", ".bws", ".drm", 0), "Stellwerk\\Anlage.BWS");
    EXPECT_EQ(TextErsetzenPr("aXbxc", "x", "--", 1), "a--b--c");
    EXPECT_EQ(TextErsetzenPr("abc", "", "z", 1), "abc");
}

TEST(DefaultGeometry, FileLinesAndBounds) {
    TempFolder tmp;
    TempFolder::write(defaultGeometryFileName, "100;200;300;\r\n5;6;7;8;\r\n");
    FensterStandardLesenPr();
    EXPECT_EQ(FensterGeometrieTabelle[0].defX, 100);
    EXPECT_EQ(FensterGeometrieTabelle[0].defWidth, 300);
    EXPECT_EQ(FensterGeometrieTabelle[0].defHeight, 0);  // field without its ';'
    EXPECT_EQ(FensterGeometrieTabelle[1].defHeight, 8);
    EXPECT_EQ(FensterGeometrieTabelle[2].defX, 0);
    EXPECT_EQ(FensterGeometrieTabelle[15].defHeight, 0);

    // More lines than windows, and garbage in a line: the table ends at window 52.
    std::string many;
    for (int k = 0; k < 80; ++k) many += std::to_string(k) + ";1;-5;x;\r\n";
    TempFolder::write(defaultGeometryFileName, many);
    FensterStandardLesenPr();
    EXPECT_EQ(FensterGeometrieTabelle[52].defX, 52);
    EXPECT_EQ(FensterGeometrieTabelle[52].defWidth, 0);  // negative size corrected
    EXPECT_EQ(FensterGeometrieTabelle[52].defHeight, 0);

    std::remove(defaultGeometryFileName.c_str());
    FensterStandardLesenPr();
    EXPECT_EQ(FensterGeometrieTabelle[0].defX, 15);
    EXPECT_EQ(FensterGeometrieTabelle[15].defHeight, 500);
    EXPECT_EQ(FensterGeometrieTabelle[16].defWidth, 0);
}

TEST(WindowOnScreen, MultiMonitorRules) {
    ScreenMetrics two{1920, 1080, 3840, 1080, 2};
    FensterGeometrieDaten g;
    g.x = 2500;
    g.width = 500;
    moveOntoScreen(g, two);
    EXPECT_EQ(g.x, 2500);  // on the second monitor
    g.x = 5000;
    moveOntoScreen(g, two);
    EXPECT_EQ(g.x, 3810);
}

// Opened, a window whose place reaches beyond a single screen is moved back as far as it fits
// with its frame: the bus list's default place below a 1024-pixel screen is lifted onto it, the
// message window's goes back from the right edge, one taller than the screen goes to its top.
// A window the user left on the screen opens where it was, up to the last pixel of its frame
// (the bus monitor at 1090 on a 1600-pixel screen, 500 wide with two 1-pixel borders, was moved
// 20 pixels left), and reading the places moves only those whose corner is off the screen.
TEST(WindowOnScreen, WindowReachingBeyondTheScreenIsMovedOntoIt) {
    const ScreenMetrics screen{1280, 1024, 1280, 1024, 1};
    struct Case {
        WindowPlace place;
        int width, height;
        WindowPlace want;
    };
    const Case cases[] = {
        {{0, 382}, 580, 768, {0, 1024 - 768 - 21}},   // the bus list's default
        {{449, 79}, 960, 469, {1280 - 960 - 2, 79}},  // the message window's default
        {{10, 100}, 300, 500, {10, 100}},
        {{10, 10}, 300, 1100, {10, 0}},
        {{778, 593}, 500, 410, {778, 593}},  // right and bottom edges on the screen's last pixels
        {{779, 594}, 500, 410, {778, 593}},
    };
    for (const Case& c : cases) {
        const WindowPlace p = keptOnScreen(c.place, c.width, c.height, 2, 21, screen);
        EXPECT_EQ(p.x, c.want.x) << c.place.x << "," << c.place.y;
        EXPECT_EQ(p.y, c.want.y) << c.place.x << "," << c.place.y;
    }
    const ScreenMetrics wide{1600, 1000, 1600, 1000, 1};
    FensterGeometrieDaten monitor;
    monitor.x = 1090;
    monitor.y = 220;
    monitor.width = 500;
    monitor.height = 410;
    moveOntoScreen(monitor, wide);
    EXPECT_EQ(monitor.x, 1090);
    EXPECT_EQ(monitor.y, 220);
    const WindowPlace opened = keptOnScreen({monitor.x, monitor.y}, 500, 410, 2, 21, wide);
    EXPECT_EQ(opened.x, 1090);
    EXPECT_EQ(opened.y, 220);
}

TEST(ErrorFile, EntryForm) {
    TempFolder tmp;
    FehlerDateiSchreibenPr(120);
    FehlerDateiSchreibenPr(7);
    const std::string text = TempFolder::read("Error.dat");
    EXPECT_TRUE(like(text, "##.##.#### ##:##:##, +, 120\r\n##.##.#### ##:##:##, +, 7\r\n")) << text;
}

TEST(MessageLog, StatusListAndTrace) {
    TempFolder tmp;
    std::vector<std::pair<std::string, bool>> shown;
    services.logLine = [&](const std::string& l, bool toList) { shown.push_back({l, toList}); };
    ASSERT_TRUE(rxTrace.reopen());
    traceSwitch = true;
    ProtokollMeldungPr("Weiche 12 gestellt");
    ProtokollMeldungPr("");
    traceSwitch = false;
    ProtokollMeldungPr("nicht im Trace");
    rxTrace.close();
    services.logLine = nullptr;

    ASSERT_EQ(shown.size(), 3u);
    EXPECT_TRUE(like(shown[0].first, "##:##:## - Weiche 12 gestellt"));
    EXPECT_TRUE(shown[0].second);
    EXPECT_TRUE(like(shown[1].first, "##:##:## - "));
    EXPECT_FALSE(shown[1].second);  // an empty text adds no list line
    const std::string trace = TempFolder::read("RX_TRACE.TXT");
    // The tick count is padded to at least eight digits.
    EXPECT_TRUE(like(trace, "#######+ - ##:##:## - Weiche 12 gestellt\r\n#######+ - ##:##:## - \r\n"))
        << trace;
}

TEST(MessageLog, RouteTraceStartsEmptyAndRefusesUnwritableFile) {
    TempFolder tmp;
    TempFolder::write("FahrstrassenTrace.dat", std::string(1000, 'a'));
    switchRouteTrace(true);
    EXPECT_TRUE(routeTraceSwitch.load());
    routeTrace.writeLine("neu");
    switchRouteTrace(false);
    EXPECT_EQ(TempFolder::read("FahrstrassenTrace.dat"), "neu\r\n");

    routeTrace.setName("fehlt/Ordner/FahrstrassenTrace.dat");
    switchRouteTrace(true);
    EXPECT_FALSE(routeTraceSwitch.load());
    routeTrace.setName("FahrstrassenTrace.dat");
}

TEST(MessageLog, CallableFromTwoThreads) {
    TempFolder tmp;
    std::atomic<int> lines{0};
    services.logLine = [&](const std::string&, bool) { ++lines; };
    ASSERT_TRUE(rxTrace.reopen());
    traceSwitch = true;
    std::thread other([] {
        for (int i = 0; i < 200; ++i) ProtokollMeldungPr("worker " + std::to_string(i));
    });
    for (int i = 0; i < 200; ++i) ProtokollMeldungPr("fenster " + std::to_string(i));
    other.join();
    traceSwitch = false;
    rxTrace.close();
    services.logLine = nullptr;
    EXPECT_EQ(lines.load(), 400);
    const std::string trace = TempFolder::read("RX_TRACE.TXT");
    EXPECT_EQ(std::count(trace.begin(), trace.end(), '\n'), 400);
}

}  // namespace
