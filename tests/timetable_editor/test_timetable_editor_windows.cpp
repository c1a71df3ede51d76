// Every window of the timetable editor as a user sees it, in German and English, with the
// sample timetable open; the language menu offers only languages whose file is installed.
#include <stdlib.h>

#include <QElapsedTimer>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "common/language.h"
#include "common/shared_preferences.h"
#include "layout/operation_state.h"
#include "platform/gui.h"
#include "platform/gui_test_access.h"
#include "platform/paths.h"
#include "tests/support/gui_test_main.h"
#include "tests/support/typing_sweep.h"
#include "tests/support/window_check.h"
#include "tests/timetable_editor/timetable_editor_windows.h"
#include "timetable_editor/action_grid.h"
#include "timetable_editor/editor_preferences.h"
#include "timetable_editor/editor_state.h"
#include "timetable_editor/timetable_model.h"

namespace {

class TimetableEditorWindows : public ::testing::Test {
  protected:
    void SetUp() override {
        old_ = std::filesystem::current_path();
        std::string tmpl = "/tmp/cadelvin_windows_XXXXXX";
        folder_ = mkdtemp(tmpl.data());
        std::filesystem::copy(std::string(RXV_SOURCE_DIR) + "/data", folder_,
                              std::filesystem::copy_options::recursive);
        std::ofstream(folder_ + "/LokKategorien.dat", std::ios::binary)
            << " 01, Dampflok\r\n 02, Diesellok\r\n 21, Triebwagen\r\n 50, Letzte\r\n";
        std::filesystem::current_path(folder_);
        plat::setBaseFolder(folder_);
        // The shared preferences load the sample timetable at start.
        std::ifstream in("RX_PREF_Alle_Client_V3.pref", std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        std::string prefs = text.str();
        prefs.replace(prefs.find("AutoLoadFP = 0"), 14, "AutoLoadFP = 1");
        prefs.replace(prefs.find("AutoLoadFP3 = "), 14, "AutoLoadFP3 = Fahrplan\\Bahnhof.fp3");
        std::ofstream("RX_PREF_Alle_Client_V3.pref", std::ios::binary) << prefs;
        resetSharedPreferences();
        editorPreferences = TimetableEditorPreferences{};
        LetzteDateienListe.clear();
        FahrplanGeaendert = 0;
        GewaehlteSequenz = 1;
        AktionsGitterZeile = 0;
        fahrplanLauncherStart = [] {};
        answerRequesters();
        setEditorLanguageFileNames();
        createOperationStateTables();
        clearTimetable();
        plat::setScreenSizeForTests(wincheck::kScreenWidth, wincheck::kScreenHeight);
    }
    void TearDown() override {
        if (plat::windowExists(kEditorWindow)) plat::closeWindow(kEditorWindow);
        plat::setRequesterAnswerHook({});
        plat::setScreenSizeForTests(0, 0);
        std::filesystem::current_path(old_);
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }

    // Questions No (nothing is discarded or overwritten), the layout requester the sample layout,
    // other file requesters cancelled, boxes OK.
    void answerRequesters() {
        plat::setRequesterAnswerHook([](const plat::RequesterCall& c) {
            plat::RequesterAnswer a;
            a.code = (c.flags & plat::MbYesNo) == plat::MbYesNo ? plat::IdNo
                     : c.kind == plat::RequesterKind::Message   ? plat::IdOk
                                                                : plat::IdCancel;
            if (c.kind == plat::RequesterKind::OpenFile &&
                plat::requesterPatternMatches(c.pattern, 0, "x.bws")) {
                a.code = plat::IdOk;
                a.text = "Stellwerk/Bahnhof.bws";
            }
            return a;
        });
    }

    wincheck::Program program() {
        wincheck::Program p;
        p.name = "timetable_editor";
        p.mainWindow = kEditorWindow;
        p.strict = true;
        p.runUntil =
            wincheck::loopUntil([](int ms) { fahrplanLoopStep(ms); }, [] { return bool(fahrplanEnded); });
        p.realRequesters = wincheck::realOr([this] { answerRequesters(); });
        return p;
    }

    void startIn(int language) {
        std::ofstream(kFahrplanEinstellungenDatei, std::ios::binary)
            << "[Sprache]\r\nSprache = " << language << "\r\n";
        ASSERT_TRUE(fahrplanStartUp());
        ASSERT_EQ(Sprache, language);
        ASSERT_EQ(FahrplanDateiName, "Fahrplan\\Bahnhof.fp3");
    }

    void checkEveryWindow(int language, const std::string& code) {
        startIn(language);
        const wincheck::Report report = wincheck::checkAllWindows(program(), timetablewindows::rows(), code);
        EXPECT_TRUE(report.problems.empty()) << report.text();
        if (!report.notes.empty()) std::cout << report.text() << "\n";
    }

    std::string folder_;
    std::filesystem::path old_;
};

// What the timetable editor holds: every action with every field the file keeps, the sequence
// shown and the loco name taken last.
std::string timetableData() {
    std::string d = std::to_string(GewaehlteSequenz) + "/" + LetzterLokname + "\n";
    for (const FahrplanAktionDaten& a : FahrplanAktionListe)
        d += std::to_string(a.sequenz) + "." + std::to_string(a.aktion) + " " + a.gruppe + "|" +
             a.kommandoText + "|" + a.wert1Text + "|" + a.parameterWert2 + "|" + a.wert3 + "|" + a.kommentar +
             "|" + std::to_string(a.ja) + "|" + std::to_string(a.nein) + "\n";
    return d;
}

// Every text field of every window the timetable editor opens takes what is typed into it, one
// key at a time, and nothing else: no command runs, no key reaches the program's handler, and a
// letter the timetable's files cannot hold is refused as it is typed.
TEST_F(TimetableEditorWindows, EveryTextFieldTakesWhatIsTypedAndNothingElse) {
    startIn(1);
    sweep::Program p;
    p.base = program();
    p.data = timetableData;
    // The loco chooser and the search window's group and command complete from their lists.
    p.completesFromList = [](int gadget) { return gadget == kLocoChooser || gadget == 468 || gadget == 469; };
    const sweep::Result result = sweep::sweepAllWindows(p, timetablewindows::rows());
    EXPECT_TRUE(result.problems.empty()) << result.text();
    EXPECT_GE(result.fields, 8) << result.text();
    std::cout << "typing sweep: " << result.text() << "\n";
}

TEST_F(TimetableEditorWindows, EveryWindowInGerman) {
    checkEveryWindow(1, "de");
}

TEST_F(TimetableEditorWindows, EveryWindowInEnglish) {
    checkEveryWindow(2, "en");
}

// The English group bar names each group once, capitalised, with its key letter in brackets;
// a letter the word lacks is added after it, as the German bar does with "Schranke Q".
TEST_F(TimetableEditorWindows, TheEnglishGroupBarNamesEachGroupOnce) {
    startIn(2);
    const char* const captions[26] = {
        "SX (a)ddress", "(B)lock",     "(C)entral unit", "Soun(d)",         "Rout(e)",     "(F)lag",
        "(G)o to",      "(H)elp text", "T(i)mer",        "Car ob(j)ect",    "Comment (K)", "(L)oco",
        "(M)arker",     "(N)ext load", "L(o)co names",   "(P)icture",       "Barrier (Q)", "Push-button (R)",
        "(S)ignal",     "(T)est",      "Clock (U)",      "(V)alue display", "Turnout (W)", "Turntable (X)",
        "LED (Y)",      "Counter (Z)"};
    for (int k = 0; k < 26; ++k) EXPECT_EQ(plat::gadgetText(650 + k), captions[k]) << char('A' + k);
}

// The windows that stay open beside the editor's (the jump targets, the loco categories, the
// diagram) show after a language switch what they show when opened after a start in that
// language.
TEST_F(TimetableEditorWindows, OpenWindowsFollowALanguageSwitchAsAFreshStartShowsThem) {
    using namespace timetablewindows;
    const int windows[] = {kJumpTargetWindow, kLocoCategoryWindow, kGleisbildFenster};
    const auto run = [] {
        for (int i = 0; i < 20 && !fahrplanEnded; ++i) fahrplanLoopStep(10);
    };
    const auto openThem = [&] {
        if (!plat::menuItemState(kEditorMenu, 25)) menu(25)();
        for (const auto& open : {menu(24), menu(34), tool(603)}) {
            open();
            run();
        }
        for (int w : windows) ASSERT_TRUE(plat::windowExists(w)) << w;
    };
    const auto shown = [&] {
        std::vector<std::vector<std::string>> texts;
        for (int w : windows) texts.push_back(wincheck::shownTexts(w));
        // The jump targets' lines are texts of the language too, not data.
        for (int i = 0; i < plat::countGadgetItems(486); ++i)
            texts[0].push_back(plat::gadgetItemText(486, i));
        return texts;
    };
    startIn(1);
    openThem();
    const auto german = shown();
    menu(9)();  // English
    run();
    ASSERT_EQ(Sprache, 2);
    const auto switched = shown();
    // The end stores the language; the gap opened for the jump targets is not saved.
    plat::setRequesterAnswerHook([](const plat::RequesterCall&) {
        plat::RequesterAnswer a;
        a.code = plat::IdYes;
        return a;
    });
    menu(20)();
    run();
    ASSERT_TRUE(fahrplanEnded);
    fahrplanFinish();
    answerRequesters();
    SprungzielFensterOffen = 0;  // as in a new process
    startIn(2);
    openThem();
    const auto fresh = shown();
    for (size_t i = 0; i < fresh.size(); ++i) {
        EXPECT_NE(german[i], fresh[i]) << windows[i];
        const std::vector<std::string> differences = wincheck::textDifferences(switched[i], fresh[i]);
        EXPECT_TRUE(differences.empty()) << windows[i] << ": " << ::testing::PrintToString(differences);
    }
}

// Only German and English are installed: the menu does not offer the other two.
TEST_F(TimetableEditorWindows, LanguagesOfferedOnlyWithTheirFile) {
    startIn(2);
    for (int l = 1; l <= 4; ++l) {
        QAction* a = plat::menuItemAction(kEditorMenu, 7 + l);
        ASSERT_NE(a, nullptr) << l;
        EXPECT_EQ(a->isEnabled(), l <= 2) << l;
    }
}

}  // namespace

RXV_GUI_TEST_MAIN
