// The launcher's texts: every number its code can show is in both language files, and its
// windows' texts mean what they are for.
#include <gtest/gtest.h>

#include <filesystem>

#include "common/settings_window.h"
#include "tests/launcher/launcher_test_install.h"
#include "tests/support/gui_test_main.h"
#include "tests/support/language_texts.h"
#include "tests/support/meaning_table.h"

namespace {

// Works on the source text under launcher/ without opening a window, so numbers on rarely taken
// paths count too. A number the scan cannot read directly has to be declared below as a table, a
// range or an indirect use.
TEST(LauncherLanguageTexts, EveryTextNumberTheLauncherCanShowIsInBothLanguageFiles) {
    langtest::TextScan scan;
    scan.sources = {"launcher"};
    // The number after a name is the zero-based position of the argument holding the text number;
    // short names such as t are limited to the one file where they mean a text call.
    scan.functions = {{"languageFileText"},
                      {"languageText"},
                      {"t", 0, {"launcher/backup.cpp"}},
                      {"TextTabelle", 0, {}, true},
                      {"centred", 5, {"launcher/backup.cpp"}},
                      {"list", 3, {"launcher/backup.cpp"}}};
    scan.tables = {{"launcher/startup.cpp", "kKnoepfe", {2, 3}},
                   {"launcher/launcher_views.cpp", "items", {1}}};
    // The settings window's start-file chooser, shared with the editors, takes these of the launcher.
    scan.ranges = {{42, 42, "start-file chooser caption"},
                   {44, 45, "start-file chooser file types"},
                   {84, 85, "start-timetable chooser caption and file type"}};
    // Each entry names a file, an expression passed where a number is expected, and where its
    // numbers are collected instead: k.caption in startup.cpp, for example, is covered by the
    // kKnoepfe table above. A new call through a variable needs its own entry here.
    scan.indirect = {{"launcher/backup.cpp", "n", "calls of t"},
                     {"launcher/backup.cpp", "text", "calls of centred and list"},
                     {"launcher/launcher_preferences.cpp", "nummer", "the table itself"},
                     {"launcher/main_loop.cpp", "n", "the start-file chooser's numbers"},
                     {"launcher/startup.cpp", "k.caption", "kKnoepfe"},
                     {"launcher/startup.cpp", "k.tooltip", "kKnoepfe"},
                     {"launcher/launcher_views.cpp", "b.caption", "kKnoepfe"},
                     {"launcher/launcher_views.cpp", "text", "items"}};
    const langtest::Collected used = langtest::collectTextNumbers(scan);
    langtest::expectIndirectUsesNamed(used, scan);
    langtest::expectTextsPresent(used, {"data/RX-VELON_V4.Lang_DE", "data/RX-VELON_V4.Lang_EN"});
    // Compares the two files with each other, so a number only one of them has is noticed even if
    // no launcher code uses it.
    langtest::expectSameNumbers("data/RX-VELON_V4.Lang_DE", "data/RX-VELON_V4.Lang_EN");
}

class LauncherTexts : public launchertest::LauncherTest {};

TEST_F(LauncherTexts, WindowTextsMeanWhatTheyAreFor) {
    meaning::Program p;
    // The language is read at start-up, so the file must be written before start(). Comparing
    // Sprache afterwards keeps a fallback to German from passing as the language asked for.
    p.start = [this](int language) {
        launchertest::writeFile("RX_PREF_Menue_Client_V3.pref",
                                "[Sprache]\r\nSprache = " + std::to_string(language) + "\r\n");
        return start() && Sprache == language;
    };
    // The watcher thread stops before the windows it may still concern are closed, and the
    // single-instance hold is released last so that the next language can start in this same
    // process.
    p.stop = [] {
        stopWatcherThread();
        for (int w : {kSicherungFenster, kEinstellungenFenster, kPanelFenster, kPanelRahmen, kHauptFenster})
            if (plat::windowExists(w)) plat::closeWindow(w);
        settle();
        plat::releaseSingleInstance();
    };
    // Nothing to do: start() already leaves the main window open.
    p.open["main"] = [] {};
    p.open["settings"] = [this] { clickButton(11); };
    p.open["help"] = [this] {
        std::filesystem::remove_all("Help");  // the box for a missing page
        chooseMenu(9);
    };
    p.open["start file"] = [this] {
        // Button 11 toggles the settings window, so clicking it while the window is open would
        // close it and take button 190 away.
        if (!plat::windowExists(kEinstellungenFenster)) clickButton(11);
        clickButton(190);
    };
    p.open["start timetable"] = [this] {
        if (!plat::windowExists(kEinstellungenFenster)) clickButton(11);
        clickButton(191);
    };
    using namespace meaning;
    // The first string of each row picks the opener in p.open; the last two are the German and the
    // English wording expected. The final help row checks that the box names the page of the
    // running language.
    checkMeanings(p, {
                         menuItem("main", kHauptMenue, 9, "Hilfe", "Help"),
                         gadget("main", 2, "Stellwerk", "Control desk"),
                         gadget("main", 11, "Einstellungen", "Settings"),
                         title("settings", kEinstellungenFenster, "Einstellungen", "Settings"),
                         tabTexts("settings", 117, 8, "Server-Adresse", "Server address"),
                         box("start file", "Gleisbild", "layout"),
                         boxPattern("start file", "Gleisbild-Dateien", "Layout files"),
                         box("start timetable", "Fahrplan", "timetable"),
                         boxPattern("start timetable", "Fahrplan-Dateien", "Timetable files"),
                         box("help", "Hilfe", "Help"),
                         boxText("help", "/Help/HauptmenueV3.html", "/Help/HauptmenueV3_EN.html"),
                     });
}

}  // namespace
RXV_GUI_TEST_MAIN
