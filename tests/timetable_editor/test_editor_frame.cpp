// The editor's start-up from its installation, its main window and menu, and its end, which
// asks only about unsaved changes and always hands back to the launcher.
#include <stdlib.h>

#include <QAction>
#include <QImage>
#include <QSize>
#include <filesystem>

#include "common/language.h"
#include "common/shared_preferences.h"
#include "editors/editor_drawers.h"
#include "layout/operation_state.h"
#include "layout/services.h"
#include "platform/files.h"
#include "platform/gui_test_access.h"
#include "platform/image.h"
#include "platform/paths.h"
#include "platform/sketch.h"
#include "tests/support/gui_test_main.h"
#include "tests/support/window_check.h"
#include "timetable_editor/edit_grid.h"
#include "timetable_editor/editor_preferences.h"
#include "timetable_editor/editor_state.h"
#include "timetable_editor/frame.h"

RXV_GUI_TEST_MAIN

namespace {

class EditorFrame : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string tmpl = "/tmp/cadelvin_XXXXXX";
        folder_ = mkdtemp(tmpl.data());
        std::filesystem::copy(std::string(RXV_SOURCE_DIR) + "/data", folder_,
                              std::filesystem::copy_options::recursive);
        std::filesystem::current_path(folder_);
        plat::setBaseFolder(folder_);
        resetSharedPreferences();
        editorPreferences = TimetableEditorPreferences{};
        LetzteDateienListe.clear();
        FahrplanGeaendert = 0;
        launcherStarts_ = 0;
        fahrplanLauncherStart = [this] { ++launcherStarts_; };
        plat::setRequesterAnswerHook([this](const plat::RequesterCall& c) {
            asked_.push_back(c.title);
            defaults_.push_back(c.text);
            plat::RequesterAnswer a;
            a.code = answer_;
            return a;
        });
        setEditorLanguageFileNames();
        createOperationStateTables();
    }
    void TearDown() override {
        plat::setRequesterAnswerHook({});
        if (plat::windowExists(kEditorWindow)) plat::closeWindow(kEditorWindow);
        std::filesystem::current_path("/");
        std::filesystem::remove_all(folder_);
    }
    // Runs the loop until the event in hand and whatever it queued are handled.
    void run() {
        for (int i = 0; i < 20 && !fahrplanEnded; ++i) fahrplanLoopStep(10);
    }

    std::string folder_;
    int launcherStarts_ = 0;
    int answer_ = plat::IdNo;
    std::vector<std::string> asked_;
    std::vector<std::string> defaults_;  // the file requesters' default names
};

TEST_F(EditorFrame, StartUpShowsMainWindowWithGadgetsMenuAndLists) {
    ASSERT_TRUE(fahrplanStartUp());
    EXPECT_TRUE(plat::windowVisible(kEditorWindow));
    // Turnouts and push buttons are drawn by the editors' forms, with this editor's switch.
    EXPECT_TRUE(services.drawTurnoutSingle && services.drawButtonSingle);
    EXPECT_EQ(editorZeichnerArt, EditorZeichnerArt::Fahrplan);
    EXPECT_EQ(plat::windowTitle(kEditorWindow), "   " + fahrplanFensterTitel());
    EXPECT_NE(plat::windowTitle(kEditorWindow).find(fahrplanText(55)), std::string::npos);
    EXPECT_FALSE(fahrplanText(55).empty());
    EXPECT_FALSE(plat::windowExists(kStartNoticeWindow));
    EXPECT_EQ(EingabeGitterSpaltenAnzahlPr(kActionGrid), 14);  // the filler column first
    EXPECT_EQ(EingabeGitterZeilenAnzahlPr(kActionGrid), 2999);
    EXPECT_EQ(plat::gadgetText(kActionNumber), "1");
    EXPECT_EQ(plat::countGadgetItems(kSequenceChooser), 99);
    EXPECT_EQ(plat::gadgetItemText(kSequenceChooser, 6).substr(0, 2), "07");
    EXPECT_TRUE(plat::gadgetVisible(kGroupPanel));
    EXPECT_FALSE(plat::gadgetVisible(kCommandPanel));
    EXPECT_FALSE(plat::gadgetVisible(kHelpPanel));
    // Menu texts from the German language file; German (item 8) is checked.
    ASSERT_NE(plat::menuItemAction(kEditorMenu, 20), nullptr);
    EXPECT_EQ(plat::menuItemText(kEditorMenu, 20), fahrplanText(10));
    EXPECT_TRUE(plat::menuItemState(kEditorMenu, 8));
    EXPECT_FALSE(plat::menuItemState(kEditorMenu, 9));
    // The shipped timetable folder is listed; the weekdays are named from the language file.
    EXPECT_NE(timetableChoices().find("Bahnhof.fp3"), std::string::npos);
    EXPECT_NE(AuswahlListen.weekdays.find("\n4 Donnerstag\n"), std::string::npos);
    EXPECT_EQ(AuswahlListen.buses, "0\n1\n2\n3\n4\n5\n6\n7\n8\n");
}

// The tool bar and the letter pictures come from the installation's strips; without the strip
// files the buttons stay (without pictures) and the letters are drawn by the program.
TEST_F(EditorFrame, ToolAndLetterPicturesComeFromTheInstalledStrips) {
    const QImage letters = plat::readPicture(plat::resolvePath(kLetterStripFile));
    ASSERT_FALSE(letters.isNull());
    ASSERT_TRUE(fahrplanStartUp());
    for (int letter : {'A', 'M', 'Z'})
        EXPECT_EQ(plat::imageCopy(letter).convertToFormat(QImage::Format_RGB32),
                  letters.copy((letter - 'A') * kLetterCellW, 0, kLetterCellW, kLetterCellH)
                      .convertToFormat(QImage::Format_RGB32))
            << char(letter);
    EXPECT_EQ(plat::imageCopy(95).size(), QSize(kLetterCellW, kLetterCellH));
    for (int button : {600, 605, 606, 607, 610}) {
        ASSERT_NE(plat::toolBarAction(kEditorToolBar, button), nullptr) << button;
        EXPECT_FALSE(plat::toolBarAction(kEditorToolBar, button)->icon().isNull()) << button;
    }
    // The group buttons show their letter's picture beside their text.
    auto* group = qobject_cast<QAbstractButton*>(plat::gadgetWidget(650));
    ASSERT_NE(group, nullptr);
    EXPECT_FALSE(group->icon().isNull());
}

TEST_F(EditorFrame, WithoutTheStripFilesLettersAreDrawnAndButtonsStay) {
    std::filesystem::remove(kLetterStripFile);
    std::filesystem::remove(kToolStripFile);
    ASSERT_TRUE(fahrplanStartUp());
    for (int letter = 'A'; letter <= 'Z'; ++letter)
        EXPECT_EQ(plat::imageCopy(letter).size(), QSize(kLetterCellW, kLetterCellH)) << char(letter);
    ASSERT_NE(plat::toolBarAction(kEditorToolBar, 600), nullptr);
    EXPECT_TRUE(plat::toolBarAction(kEditorToolBar, 600)->icon().isNull());
}

// Resizing window 0: the tool bar follows the new width, the bottom panels (with the command
// bars) and the grid take their places for the new size, and the preferences keep it.
TEST_F(EditorFrame, ResizingRefitsToolBarPanelsAndGrid) {
    ASSERT_TRUE(fahrplanStartUp());
    plat::resizeWindow(kEditorWindow, 1100, 640);
    run();
    const int w = plat::windowWidth(kEditorWindow), h = plat::windowHeight(kEditorWindow);
    ASSERT_EQ(w, 1100);
    auto* bar = plat::windowClientWidget(kEditorWindow)->findChild<QToolBar*>();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->width(), w);
    for (int panel : {kGroupPanel, kCommandPanel, kHelpPanel}) {
        EXPECT_EQ(plat::gadgetY(panel), h - 144) << panel;
        EXPECT_EQ(plat::gadgetWidth(panel), w - 30) << panel;
        EXPECT_EQ(plat::gadgetHeight(panel), 100) << panel;
    }
    EXPECT_EQ(plat::gadgetY(kActionGrid), 30);
    EXPECT_EQ(plat::gadgetHeight(kActionGrid), h - 180);
    EXPECT_EQ(editorPreferences.breite, w);
    EXPECT_EQ(editorPreferences.hoehe, h + 20);
}

TEST_F(EditorFrame, StartsAndEndsLeaveTheWindowSizeAsStored) {
    // The stored height is the inner height plus 20: each start opens the window at the size the
    // last end stored, however often the editor is started and ended.
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        ASSERT_TRUE(fahrplanStartUp());
        if (round == 1) {
            plat::resizeWindow(kEditorWindow, 1000, 600);
            run();
        }
        EXPECT_EQ(plat::windowWidth(kEditorWindow), 1000);
        EXPECT_EQ(plat::windowHeight(kEditorWindow), 600);
        plat::menuItemAction(kEditorMenu, 20)->trigger();
        run();
        ASSERT_TRUE(fahrplanEnded);
        fahrplanFinish();
        fahrplanEnded = false;
        EXPECT_EQ(editorPreferences.breite, 1000);
        EXPECT_EQ(editorPreferences.hoehe, 620);
    }
}

TEST_F(EditorFrame, RecentFilesSkipEmptyNamesAndStopAtEight) {
    ASSERT_TRUE(fahrplanStartUp());
    LetzteDateienListe = {"a.fp3", " ",     "b.fp3", "c.fp3", "d.fp3",
                          "e.fp3", "f.fp3", "g.fp3", "h.fp3", "i.fp3"};
    FahrplanMenueErstellenPr();
    EXPECT_EQ(plat::menuItemText(kEditorMenu, 12), "1   a.fp3");
    EXPECT_EQ(plat::menuItemText(kEditorMenu, 13), "2   b.fp3");
    EXPECT_EQ(plat::menuItemText(kEditorMenu, 19), "8   h.fp3");
    EXPECT_EQ(plat::menuItemText(kEditorMenu, 20), fahrplanText(10));  // "i.fp3" has no item
}

TEST_F(EditorFrame, LanguageItemSwitchesTextsAndCheck) {
    ASSERT_TRUE(fahrplanStartUp());
    plat::menuItemAction(kEditorMenu, 9)->trigger();
    run();
    EXPECT_EQ(Sprache, 2);
    EXPECT_EQ(fahrplanText(10), "Exit");
    EXPECT_TRUE(plat::menuItemState(kEditorMenu, 9));
    EXPECT_FALSE(plat::menuItemState(kEditorMenu, 8));
    FahrplanSpracheWechselnPr(1);
}

TEST_F(EditorFrame, AfterALanguageSwitchTheWindowShowsWhatAFreshStartInThatLanguageShows) {
    // The gadgets a user cannot press (the command buttons held back by their caption).
    const auto disabled = [] {
        std::vector<int> gadgets;
        for (const int g : plat::windowGadgets(kEditorWindow))
            if (!plat::gadgetEnabled(g)) gadgets.push_back(g);
        return gadgets;
    };
    ASSERT_TRUE(fahrplanStartUp());
    const std::vector<std::string> german = wincheck::shownTexts(kEditorWindow);
    const std::vector<int> germanDisabled = disabled();
    plat::menuItemAction(kEditorMenu, 9)->trigger();  // English
    run();
    ASSERT_EQ(Sprache, 2);
    const std::vector<std::string> switched = wincheck::shownTexts(kEditorWindow);
    const std::vector<int> switchedDisabled = disabled();
    // The end stores the language; the next start comes up in it.
    plat::menuItemAction(kEditorMenu, 20)->trigger();
    run();
    ASSERT_TRUE(fahrplanEnded);
    fahrplanFinish();
    ASSERT_TRUE(fahrplanStartUp());
    ASSERT_EQ(Sprache, 2);
    const std::vector<std::string> fresh = wincheck::shownTexts(kEditorWindow);
    EXPECT_NE(german, fresh);
    const std::vector<std::string> differences = wincheck::textDifferences(switched, fresh);
    EXPECT_TRUE(differences.empty()) << ::testing::PrintToString(differences);
    // The buttons a user can press are those of a fresh start too, both ways.
    EXPECT_EQ(switchedDisabled, disabled());
    // The command held back is held back in either language.
    EXPECT_FALSE(germanDisabled.empty());
    EXPECT_EQ(germanDisabled, switchedDisabled);
    plat::menuItemAction(kEditorMenu, 8)->trigger();  // back to German
    run();
    ASSERT_EQ(Sprache, 1);
    EXPECT_EQ(disabled(), germanDisabled);
    FahrplanSpracheWechselnPr(1);
}

TEST_F(EditorFrame, EndAsksOnlyWithUnsavedChangesAndStartsTheLauncher) {
    ASSERT_TRUE(fahrplanStartUp());
    asked_.clear();  // the start's warning of the missing loco database
    FahrplanGeaendert = 1;
    answer_ = plat::IdNo;
    plat::menuItemAction(kEditorMenu, 20)->trigger();
    run();
    EXPECT_EQ(asked_.size(), 1u);
    EXPECT_EQ(asked_[0], fahrplanText(264));
    EXPECT_FALSE(fahrplanEnded);
    EXPECT_TRUE(plat::windowExists(kEditorWindow));
    EXPECT_FALSE(std::filesystem::exists(kFahrplanEinstellungenDatei));

    answer_ = plat::IdYes;
    plat::toolBarAction(kEditorToolBar, 610)->trigger();
    run();
    ASSERT_TRUE(fahrplanEnded);
    EXPECT_FALSE(plat::windowExists(kEditorWindow));
    EXPECT_TRUE(std::filesystem::exists(kFahrplanEinstellungenDatei));
    fahrplanFinish();
    EXPECT_TRUE(std::filesystem::exists("Cadelvin.dat"));
    EXPECT_EQ(launcherStarts_, 1);
    EXPECT_EQ(FahrplanGeaendert, 1);  // the timetable itself is not saved here
}

TEST_F(EditorFrame, EndWithoutChangesAsksNothing) {
    ASSERT_TRUE(fahrplanStartUp());
    asked_.clear();  // the start's warning of the missing loco database
    plat::menuItemAction(kEditorMenu, 20)->trigger();
    run();
    EXPECT_TRUE(asked_.empty());
    EXPECT_TRUE(fahrplanEnded);
}

TEST_F(EditorFrame, WithoutAutomaticLoadTheFirstSaveAsksForAName) {
    // The shared preferences name a timetable but do not load it.
    std::string prefs;
    plat::readBytes("RX_PREF_Alle_Client_V3.pref", prefs);
    prefs.replace(prefs.find("AutoLoadFP3 = "), 14, "AutoLoadFP3 = Fahrplan\\Bahnhof.fp3");
    plat::writeBytes("RX_PREF_Alle_Client_V3.pref", prefs);
    std::string before;
    plat::readBytes("Fahrplan/Bahnhof.fp3", before);
    ASSERT_TRUE(fahrplanStartUp());
    EXPECT_EQ(AutoLoadFP3, "Fahrplan\\Bahnhof.fp3");
    EXPECT_EQ(FahrplanDateiName, "");
    asked_.clear();
    FahrplanGeaendert = 1;
    plat::menuItemAction(kEditorMenu, 3)->trigger();  // save: the requester, cancelled
    run();
    ASSERT_EQ(asked_.size(), 1u);
    EXPECT_EQ(FahrplanGeaendert, 1);
    std::string after;
    plat::readBytes("Fahrplan/Bahnhof.fp3", after);
    EXPECT_EQ(after, before);
}

TEST_F(EditorFrame, OpeningAnotherTimetableOverUnsavedChangesAsksFirst) {
    ASSERT_TRUE(fahrplanStartUp());
    asked_.clear();
    FahrplanGeaendert = 1;
    answer_ = plat::IdNo;
    plat::menuItemAction(kEditorMenu, 0)->trigger();
    run();
    ASSERT_EQ(asked_.size(), 1u);  // the question only: no file requester after No
    EXPECT_EQ(asked_[0], fahrplanText(264));
    EXPECT_EQ(FahrplanGeaendert, 1);
}

// Without a timetable the requesters that choose one (open, sequence import, old import,
// save as) start in the timetable folder, where the timetables are.
TEST_F(EditorFrame, WithoutATimetableTheFileRequestersStartInTheTimetableFolder) {
    ASSERT_TRUE(fahrplanStartUp());
    ASSERT_EQ(FahrplanDateiName, "");
    for (int item : {0, 5, 6, 4}) {
        defaults_.clear();
        plat::menuItemAction(kEditorMenu, item)->trigger();
        run();
        ASSERT_FALSE(defaults_.empty()) << item;
        EXPECT_TRUE(std::filesystem::equivalent(plat::resolvePath(defaults_.back()), "Fahrplan")) << item;
    }
}

}  // namespace
