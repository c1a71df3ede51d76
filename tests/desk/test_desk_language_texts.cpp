// The desk's texts: every number its code can show is in both language files, and the texts of
// its windows (and of the settings window) mean what they are for.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "desk/globals.h"
#include "desk/shared/settings_window.h"
#include "desk/shell.h"
#include "desk/timetable_switching.h"
#include "desk/worker.h"
#include "tests/desk/desk_test_install.h"
#include "tests/support/gui_test_main.h"
#include "tests/support/language_texts.h"
#include "tests/support/meaning_table.h"

namespace {

langtest::TextScan deskScan() {
    langtest::TextScan scan;
    scan.sources = {"desk", "layout"};
    scan.excluded = {"desk/shared/settings_window.cpp"};
    scan.functions = {{"languageFileText"},
                      {"languageText"},
                      {"menueText"},
                      {"t", 0, {"desk/controller_windows.cpp", "desk/multiple_traction.cpp"}},
                      {"TextTabelle", 0, {}, true},
                      {"MenueTextTabelle", 0, {}, true, 801},
                      // Helpers whose callers name the text.
                      {"openCentred", 3, {"desk/auxiliary_windows.cpp"}},
                      {"pairRefused", 0, {"desk/interlocking_block_dialogs.cpp"}},
                      {"item", 1, {"desk/menus.cpp"}},
                      {"serverText", 0, {"desk/menus.cpp"}},
                      {"headOrFoot", 0, {"desk/object_protocol.cpp"}},
                      {"switchOn", 1, {"desk/timetable_switching.cpp"}}};
    scan.tables = {{"desk/bus_monitor.cpp", "spalten", {0}},
                   {"desk/file_transfer.cpp", "requests", {2}},
                   {"desk/menus.cpp", "kTooltips", {1}},
                   {"desk/multiple_traction.cpp", "frames", {2}},
                   {"desk/object_protocol.cpp", "arten", {0, 2, 3}},
                   {"desk/speed_measurement.cpp", "fields", {3}},
                   {"desk/timetable_switching.cpp", "columns", {0}}};
    scan.ranges = {{591, 596, "block states 0..5 after 591"},
                   {311, 321, "route states 1..11 after 310"},
                   {323, 329, "release outcomes"},
                   {522, 527, "group switch questions after 522"},
                   {826, 831, "group switch titles after 826"},
                   {530, 533, "interface states 2..5 after 528"},
                   {600, 603, "command station states 2..5 after 598"},
                   {29, 30, "page status words"}};
    scan.indirect = {
        {"desk/auxiliary_windows.cpp", "textNr", "openCentred's callers"},
        {"desk/bus_monitor.cpp", "spalten[i].text", "spalten"},
        {"desk/controller_windows.cpp", "n", "calls of t"},
        {"desk/multiple_traction.cpp", "n", "calls of t"},
        {"desk/multiple_traction.cpp", "f.caption", "frames"},
        {"desk/file_transfer.cpp", "r->question", "requests"},
        {"desk/interlocking_block_dialogs.cpp", "text", "pairRefused's callers"},
        {"desk/interlocking_block_dialogs.cpp", "591+blk.zustand", "range"},
        {"desk/interlocking_routes.cpp", "310+z", "range"},
        {"desk/interlocking_routes.cpp", "o.callerText", "range of releaseOutcome"},
        {"desk/interlocking_routes.cpp", "o.outcomeText", "range of releaseOutcome"},
        {"desk/menu_commands.cpp", "522+n", "range"},
        {"desk/menu_commands.cpp", "826+n", "range"},
        {"desk/menus.cpp", "offline", "serverText's callers"},
        {"desk/menus.cpp", "t.text", "kTooltips"},
        {"desk/menus.cpp", "text", "item's callers"},
        {"desk/object_protocol.cpp", "textNr", "headOrFoot's callers"},
        {"desk/object_protocol.cpp", "k.text", "arten"},
        {"desk/object_protocol.cpp", "k.errNumber", "arten"},
        {"desk/object_protocol.cpp", "k.errRange", "arten"},
        {"desk/server_receive.cpp", "528+c.state", "range"},
        {"desk/speed_measurement.cpp", "f.text", "fields"},
        {"desk/timetable_switching.cpp", "text", "switchOn's callers"},
        {"desk/timetable_switching.cpp", "c.text", "columns"},
        {"desk/worker_commands.cpp", "598+zustand", "range"},
        {"desk/shared/language.cpp", "number", "the tables themselves"},
        {"desk/shared/language.cpp", "number-801", "the tables themselves"},
        {"desk/shared/language.cpp", "i", "the tables themselves"},
        {"desk/shared/program_services.cpp", "n", "calls of languageText"},
        {"layout/pages.cpp", "pageTextFirst", "range of page words"},
        {"layout/pages.cpp", "pageTextSecond", "range of page words"},
    };
    return scan;
}

// Numbers the desk's code uses that its language files do not hold yet: each still shows an
// empty text. The list may only shrink; a number filled in must leave it.
const std::set<int> kNotYetWritten = {
    18,  19,  20,  21,  22,  131, 150, 151, 152, 153, 154, 155, 156, 160, 161, 162, 163, 164,  165, 166,
    222, 223, 224, 225, 226, 227, 228, 230, 231, 232, 234, 235, 237, 240, 241, 242, 244, 249,  255, 257,
    258, 259, 260, 261, 262, 263, 264, 265, 266, 267, 268, 269, 270, 271, 272, 273, 274, 275,  276, 277,
    278, 279, 282, 283, 284, 285, 286, 287, 289, 290, 291, 292, 293, 294, 295, 296, 297, 298,  299, 300,
    301, 302, 305, 306, 307, 311, 312, 313, 314, 315, 316, 317, 318, 319, 320, 321, 322, 323,  324, 325,
    326, 327, 328, 329, 330, 331, 332, 333, 334, 335, 336, 337, 338, 339, 340, 341, 342, 343,  344, 345,
    346, 347, 348, 349, 350, 351, 352, 353, 354, 355, 356, 357, 358, 369, 380, 381, 382, 383,  389, 390,
    394, 395, 396, 397, 398, 399, 403, 404, 405, 407, 408, 410, 415, 416, 429, 431, 442, 443,  444, 490,
    491, 492, 493, 494, 495, 496, 497, 498, 499, 500, 501, 502, 503, 504, 505, 506, 507, 508,  509, 510,
    511, 512, 513, 514, 516, 517, 518, 519, 520, 528, 539, 548, 549, 554, 559, 578, 581, 591,  592, 593,
    594, 595, 596, 597, 598, 599, 615, 632, 634, 636, 637, 638, 640, 641, 642, 643, 644, 645,  646, 647,
    648, 662, 663, 666, 667, 668, 669, 670, 690, 691, 692, 764, 765, 766, 767, 770, 771, 1001, 1002};

TEST(DeskLanguageTexts, EveryTextNumberTheDeskCanShowIsInBothLanguageFiles) {
    const langtest::TextScan scan = deskScan();
    langtest::Collected used = langtest::collectTextNumbers(scan);
    langtest::expectIndirectUsesNamed(used, scan);
    for (const char* file : {"data/Zozuririd_V4.Lang_DE", "data/Zozuririd_V4.Lang_EN"}) {
        const auto texts = langtest::readLanguageFile(file);
        for (int n : kNotYetWritten)
            EXPECT_FALSE(texts.count(n) && langtest::hasText(texts.at(n))) << file << " now holds " << n;
    }
    for (int n : kNotYetWritten) used.numbers.erase(n);
    langtest::expectTextsPresent(used, {"data/Zozuririd_V4.Lang_DE", "data/Zozuririd_V4.Lang_EN"});
    langtest::expectSameNumbers("data/Zozuririd_V4.Lang_DE", "data/Zozuririd_V4.Lang_EN");
}

// The settings window is shared by the desk, the launcher and the editors; its texts are those
// of the settings language file, in columns.
TEST(DeskLanguageTexts, EverySettingsTextIsInBothSettingsLanguageFiles) {
    langtest::TextScan scan;
    scan.sources = {"desk/shared/settings_window.cpp", "diagram_editor/shared/settings_takeover.cpp",
                    "loco_db/com_port_window.cpp"};
    scan.functions = {{"st"},
                      {"setupText"},
                      {"SetupTextTabelle", 0, {}, true},
                      {"warn", 0, {"settings_takeover.cpp"}},
                      // The settings window's gadget helpers take the tooltip's number.
                      {"check", 5, {"settings_window.cpp"}},
                      {"button", 5, {"settings_window.cpp"}},
                      {"field", 6, {"settings_window.cpp"}},
                      {"spin", 6, {"settings_window.cpp"}}};
    scan.tables = {{"desk/shared/settings_window.cpp", "rows", {1, 2}, "void tabStart"},
                   {"desk/shared/settings_window.cpp", "order", {1, 2, 3}},
                   {"desk/shared/settings_window.cpp", "rows", {1, 2}, "void tabAutomatic"}};
    scan.indirect = {{"settings_window.cpp", "n", "calls of st"},
                     {"settings_window.cpp", "tooltip", "calls of the gadget helpers"},
                     {"settings_window.cpp", "rows[i].caption", "rows"},
                     {"settings_window.cpp", "rows[i].tooltip", "rows"},
                     {"settings_window.cpp", "order[i].labelText", "order"},
                     {"settings_window.cpp", "order[i].chooseTip", "order"},
                     {"settings_window.cpp", "order[i].resetTip", "order"},
                     {"settings_window.cpp", "r.labelText", "rows"},
                     {"settings_window.cpp", "r.unit", "rows"},
                     {"settings_takeover.cpp", "text", "calls of warn"},
                     {"com_port_window.cpp", "n", "calls of setupText"}};
    const langtest::Collected used = langtest::collectTextNumbers(scan);
    EXPECT_GT(used.numbers.size(), 150u);
    langtest::expectIndirectUsesNamed(used, scan);
    langtest::expectTextsPresent(used, {"data/Setup_V4.Lang_DE", "data/Setup_V4.Lang_EN"},
                                 langtest::FileForm::Columns);
    langtest::expectSameNumbers("data/Setup_V4.Lang_DE", "data/Setup_V4.Lang_EN",
                                langtest::FileForm::Columns);
}

// The desk started through its own start-up in the language its preference file names.
meaning::Program startedDesk(std::string& folder, std::filesystem::path& old) {
    meaning::Program p;
    p.start = [&folder, &old](int language) {
        old = std::filesystem::current_path();
        folder = desktest::enterInstallFolder("rxv_desk_texts");
        desktest::resetDeskState();
        std::string prefs = desktest::readFile("RX_PREF_Zozuririd_Client_V3.pref");
        const size_t at = prefs.find("Sprache = 1");
        if (at == std::string::npos) return false;
        prefs.replace(at, 11, "Sprache = " + std::to_string(language));
        std::ofstream("RX_PREF_Zozuririd_Client_V3.pref", std::ios::binary) << prefs;
        if (!desktest::startDeskForParts()) return false;
        return Sprache == language;
    };
    p.stop = [&folder, &old] {
        FahrplanLaeuft = 0;
        if (workerRunning()) stopWorker();
        plat::shutdownGui();
        clearCommandLists();
        std::filesystem::current_path(old);
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    };
    p.open["settings"] = [] { SchnittstellenFensterPr(kHauptFenster); };
    p.open["settings refused"] = [] {
        FahrplanLaeuft = 1;
        SchnittstellenFensterPr(kHauptFenster);
        FahrplanLaeuft = 0;
    };
    // The server sent a loco database that cannot be read (the installation has none).
    p.open["loco database"] = [] {
        plat::postWindowMessage(kHauptFenster, plat::WmFensterMeldung, 0, FensterMeldungLokDbGeladen);
        for (int i = 0; i < 20; ++i) mainLoopStep(5);
    };
    p.open["help"] = [] { showHelp(0); };
    return p;
}

TEST(DeskLanguageTexts, WindowTextsMeanWhatTheyAreFor) {
    std::string folder;
    std::filesystem::path old;
    using namespace meaning;
    checkMeanings(startedDesk(folder, old),
                  {
                      title("settings", kSettingsWindow, "Einstellungen", "Settings"),
                      tab("settings", 117, 0, "Start", "Start"),
                      tab("settings", 117, 1, "Farben", "Colours"),
                      tab("settings", 117, 2, "Blöcke", "Blocks"),
                      tab("settings", 117, 3, "Weichen", "Turnouts"),
                      tab("settings", 117, 4, "Signale", "Signals"),
                      tab("settings", 117, 5, "Bus", "Bus"),
                      tab("settings", 117, 6, "Com-Port", "COM port"),
                      tab("settings", 117, 7, "Automatik", "Automatic"),
                      tab("settings", 117, 8, "Netzwerk", "Network"),
                      tab("settings", 117, 9, "Beenden", "exit"),
                      tabTexts("settings", 117, 8, "Server-Adresse", "Server address"),
                      tabTexts("settings", 117, 8, "Port", "Port"),
                      tabTexts("settings", 117, 0, "Startseite", "Start page"),
                      tabTexts("settings", 117, 1, "Hintergrund", "Background"),
                      tabTexts("settings", 117, 2, "Linienbreite", "Line width"),
                      tabTexts("settings", 117, 3, "Rückmeld", "Feedback"),
                      tabTexts("settings", 117, 5, "Benutzt", "Used"),
                      tabTexts("settings", 117, 6, "Baudrate", "Baud rate"),
                      tabTexts("settings", 117, 7, "Bremsverzögerung", "Braking delay"),
                      tabTexts("settings", 117, 9, "Betriebszustand", "operating state"),
                      header("settings", 272, 0, "Clients", "Clients"),
                      gadget("settings", 118, "Übernehmen", "Apply"),
                      gadget("settings", 119, "Abbrechen", "Cancel"),
                      gadget("settings", 676, "Hilfe", "Help"),
                      gadget("settings", 669, "Geräte", "Devices"),
                      box("settings refused", "Einstellungen", "Settings"),
                      boxText("settings refused", "Fahrplan", "timetable"),
                      boxText("loco database", "nicht gefunden", "not found"),
                      // No help files are installed: the box names the file it looked for.
                      box("help", "Hilfe", "Help"),
                      boxText("help", "Hilfedatei", "help file"),
                      boxText("help", "/Help/ZozuriridV3.chm", "/Help/ZozuriridV3_EN.chm"),
                  });
}

}  // namespace
RXV_GUI_TEST_MAIN
