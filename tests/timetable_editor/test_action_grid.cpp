// The action grid through the editor's own start-up with the sample timetable: entering
// actions by letters and values checked against the command table, the editing keys, and
// the saved file read back.
#include <stdlib.h>

#include <QTest>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "desk/shared/language.h"
#include "desk/shared/shared_preferences.h"
#include "layout/operation_state.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "tests/support/gui_test_main.h"
#include "timetable_editor/action_grid.h"
#include "timetable_editor/editor_preferences.h"
#include "timetable_editor/editor_state.h"
#include "timetable_editor/frame.h"
#include "timetable_editor/timetable_io.h"
#include "timetable_editor/timetable_model.h"

RXV_GUI_TEST_MAIN

namespace {

class ActionGrid : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string tmpl = "/tmp/cadelvin_grid_XXXXXX";
        folder_ = mkdtemp(tmpl.data());
        std::filesystem::copy(std::string(RXV_SOURCE_DIR) + "/data", folder_,
                              std::filesystem::copy_options::recursive);
        std::filesystem::current_path(folder_);
        plat::setBaseFolder(folder_);
        // The shared preferences load the sample timetable at start.
        std::ifstream in("RX_PREF_Alle_Client_V3.pref", std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        in.close();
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
        AktionUndoPuffer = AktionUndoDaten{};
        fahrplanLauncherStart = [] {};
        plat::setRequesterAnswerHook([this](const plat::RequesterCall& c) {
            asked_.push_back(c.title);
            plat::RequesterAnswer a;
            a.code = answer_;
            return a;
        });
        setEditorLanguageFileNames();
        createOperationStateTables();
        clearTimetable();
        ASSERT_TRUE(fahrplanStartUp());
        ASSERT_EQ(FahrplanDateiName, "Fahrplan\\Bahnhof.fp3");
    }
    void TearDown() override {
        plat::setRequesterAnswerHook({});
        if (plat::windowExists(kEditorWindow)) plat::closeWindow(kEditorWindow);
        std::filesystem::current_path("/");
        std::filesystem::remove_all(folder_);
    }
    // The editor's loop until the events in hand are handled.
    void runLoop() {
        for (int i = 0; i < 500 && (i < 3 || plat::pendingEvents() > 0); ++i) fahrplanLoopStep(5);
    }
    std::string cell(int row, int column) { return plat::editGridText(kActionGrid, row, column); }
    std::pair<int, int> current() {
        return {EingabeGitterZeileHolenPr(kActionGrid), EingabeGitterSpalteHolenPr(kActionGrid)};
    }
    void click(int row, int column) {
        EingabeGitterZelleZeigenPr(kActionGrid, row, column);
        QTest::mouseClick(plat::editGridViewport(kActionGrid), Qt::LeftButton, Qt::NoModifier,
                          plat::editGridCellRect(kActionGrid, row, column).center());
    }
    void key(int qtKey, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::keyClick(plat::editGridList(kActionGrid), Qt::Key(qtKey), mods);
    }
    void typeInEditor(const char* text) {
        QWidget* e = plat::editGridEditor(kActionGrid);
        ASSERT_NE(e, nullptr);
        QTest::keyClicks(e, text);
    }
    void tabInEditor() { QTest::keyClick(plat::editGridEditor(kActionGrid), Qt::Key_Tab); }
    plat::Colour colour(int row, int column) {
        EingabeGitterEreignisDaten b;
        b.row = row;
        b.column = column;
        AktionsGitterCallbackPr(kActionGrid, EingabeGitterEreignisStil, &b);
        return b.textColour;
    }
    // A short action of the current sequence: its number as the row shows it.
    std::string actionAt(int nr) { return plat::trimBlanks(cell(nr - 1, 3) + " " + cell(nr - 1, 4)); }

    std::string folder_;
    int answer_ = plat::IdYes;
    std::vector<std::string> asked_;
};

TEST_F(ActionGrid, StartShowsTheSampleSequenceWithTargetColours) {
    EXPECT_EQ(EingabeGitterZeilenAnzahlPr(kActionGrid), 2999);
    EXPECT_EQ(cell(0, 1), "   1");
    EXPECT_EQ(cell(2998, 1), "2999");
    EXPECT_FALSE(cell(0, 3).empty());
    EXPECT_EQ(cell(1, 4), "fahren auf Fahrstufe");
    EXPECT_EQ(cell(0, 11), "2");
    EXPECT_EQ(cell(0, 12), "1");
    EXPECT_EQ(cell(4, 3), "");
    EXPECT_EQ(plat::gadgetText(kLocoChooser), "V 200");
    EXPECT_EQ(plat::gadgetText(kSequenceChooser), "01  Pendel West-Ost");
    // JA and NEIN by target: the next action green, the action itself red, further on blue,
    // back black.
    EXPECT_EQ(colour(0, 11), 0x00C800u);
    EXPECT_EQ(colour(0, 12), 0x0000FFu);
    plat::editGridSetText(kActionGrid, 5, 11, "9");
    EXPECT_EQ(colour(5, 11), 0xFA0000u);
    plat::editGridSetText(kActionGrid, 5, 12, "2");
    EXPECT_EQ(colour(5, 12), 0u);
    // Odd rows are tinted.
    EingabeGitterEreignisDaten b;
    b.row = 1;
    b.column = 4;
    AktionsGitterCallbackPr(kActionGrid, EingabeGitterEreignisStil, &b);
    EXPECT_EQ(b.background, 0xC8FAFAu);
    EXPECT_EQ(b.font, kGridFont);
}

TEST_F(ActionGrid, LettersChooseGroupAndCommandAndValuesAreChecked) {
    click(4, 3);
    EXPECT_EQ(current(), std::make_pair(4, 3));
    EXPECT_TRUE(plat::gadgetVisible(kGroupPanel));
    key(Qt::Key_L);
    EXPECT_EQ(cell(4, 3), "Lok");
    EXPECT_EQ(current(), std::make_pair(4, 4));
    EXPECT_TRUE(plat::gadgetVisible(kCommandPanel));
    key(Qt::Key_F);
    EXPECT_EQ(cell(4, 4), "fahren auf Fahrstufe");
    EXPECT_EQ(current(), std::make_pair(4, 6));
    EXPECT_EQ(cell(4, 5), "FS");
    EXPECT_TRUE(plat::gadgetVisible(kHelpPanel));
    EXPECT_EQ(FahrplanGeaendert, 1);

    typeInEditor("200");
    tabInEditor();
    ASSERT_EQ(asked_.size(), 1u);
    EXPECT_EQ(asked_[0], fahrplanText(231));
    EXPECT_EQ(cell(4, 6), "");
    EXPECT_EQ(current(), std::make_pair(4, 6));

    typeInEditor("20");
    tabInEditor();
    EXPECT_EQ(asked_.size(), 1u);
    const FahrplanAktionDaten* a = timetableAction(1, 5);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->wert1Text, "20");
    EXPECT_EQ(a->buchstabe1, 'L');
    EXPECT_EQ(a->buchstabe2, 'F');
    // Parameter 2 of a loco command takes the sequence's loco.
    EXPECT_EQ(current(), std::make_pair(4, 8));
    EXPECT_EQ(cell(4, 8), "V 200");
}

TEST_F(ActionGrid, JumpTargetsOutsideTheSequenceAreRefusedAndCommasBecomeBlanks) {
    click(0, 11);
    EXPECT_EQ(current(), std::make_pair(0, 11));
    typeInEditor("999");  // "2999" is the last action
    typeInEditor("9");
    key(Qt::Key_Right);
    ASSERT_FALSE(asked_.empty());
    EXPECT_EQ(asked_.back(), fahrplanText(236));
    EXPECT_EQ(cell(0, 11), "2");
    EXPECT_EQ(timetableAction(1, 1)->ja, 2);

    click(0, 13);
    typeInEditor(",a,b");
    key(Qt::Key_Left);
    ASSERT_FALSE(asked_.empty());
    EXPECT_EQ(asked_.back(), fahrplanText(238));
    EXPECT_EQ(timetableAction(1, 1)->kommentar, "Gleis 1 anfordern a b");
    EXPECT_EQ(cell(0, 13), "Gleis 1 anfordern a b");
}

TEST_F(ActionGrid, EditingKeysShiftActionsAndTargetsAndTheSavedFileKeepsThem) {
    const std::string first = actionAt(1), second = actionAt(2), third = actionAt(3);
    click(1, 3);
    key(Qt::Key_L, Qt::ControlModifier);  // an empty action 2
    EXPECT_EQ(actionAt(2), "");
    EXPECT_EQ(actionAt(3), second);
    EXPECT_EQ(timetableAction(1, 1)->ja, 3);    // was 2
    EXPECT_EQ(timetableAction(1, 1)->nein, 1);  // before the gap: kept
    EXPECT_EQ(cell(0, 11), "3");

    click(2, 3);
    key(Qt::Key_X, Qt::ControlModifier);  // cut action 3 (the old 2)
    EXPECT_EQ(actionAt(3), third);
    EXPECT_EQ(timetableAction(1, 1)->ja, 2);

    click(1, 3);
    key(Qt::Key_V, Qt::ControlModifier);  // paste it at action 2, before the empty one
    EXPECT_EQ(actionAt(2), second);
    EXPECT_EQ(actionAt(3), "");
    EXPECT_EQ(actionAt(4), third);
    EXPECT_EQ(timetableAction(1, 1)->ja, 3);

    key(Qt::Key_C, Qt::ControlModifier);  // copy action 2
    EXPECT_EQ(AktionZwischenablage.kommandoText, "fahren auf Fahrstufe");

    // Ctrl+Backspace empties action 2 without moving the others; undo puts it back at 2.
    key(Qt::Key_Backspace, Qt::ControlModifier);
    EXPECT_EQ(actionAt(2), "");
    EXPECT_EQ(actionAt(4), third);
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(actionAt(2), second);
    EXPECT_EQ(actionAt(3), "");
    EXPECT_EQ(actionAt(4), third);
    EXPECT_EQ(actionAt(1), first);

    // Menu 3 saves; the modified flag goes with a written file only.
    plat::menuItemAction(kEditorMenu, 3)->trigger();
    runLoop();
    EXPECT_EQ(FahrplanGeaendert, 0);
    clearTimetable();
    ASSERT_EQ(FahrplanDateiLesenPr(), 0);
    ASSERT_NE(timetableAction(1, 2), nullptr);
    EXPECT_EQ(timetableAction(1, 2)->kommandoText, "fahren auf Fahrstufe");
    EXPECT_EQ(timetableAction(1, 1)->ja, 3);
}

TEST_F(ActionGrid, UndoOfARegroupRestoresTheAction) {
    click(1, 3);
    key(Qt::Key_B);
    EXPECT_EQ(cell(1, 4), "");
    EXPECT_EQ(timetableAction(1, 2)->buchstabe1, 'B');
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(timetableAction(1, 2)->buchstabe1, 'L');
    EXPECT_EQ(cell(1, 4), "fahren auf Fahrstufe");
    EXPECT_EQ(timetableAction(1, 2)->wert1Text, "=40");
}

TEST_F(ActionGrid, InsertPasteAndUndoRefuseWhenAction2999IsTaken) {
    ListenVerweis last = createTimetableAction(1, 2999);
    last->buchstabe1 = 'K';
    last->gruppe = "Kommentar";
    last->kommentar = "Ende";
    SequenzAnzeigenPr();
    const std::string second = actionAt(2);
    click(1, 3);
    key(Qt::Key_L, Qt::ControlModifier);
    ASSERT_FALSE(asked_.empty());
    EXPECT_EQ(asked_.back(), fahrplanText(392));
    EXPECT_EQ(actionAt(2), second);
    EXPECT_EQ(timetableAction(1, 2999), last);
    const size_t messages = asked_.size();
    key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(asked_.size(), messages + 1);
    EXPECT_EQ(timetableAction(1, 2999)->kommentar, "Ende");
}

TEST_F(ActionGrid, MovingIntoARowWithoutGroupGoesToColumnThree) {
    click(6, 8);
    EXPECT_EQ(current(), std::make_pair(6, 3));
    click(0, 3);
    key(Qt::Key_Tab);  // column 4 of an action with a command
    EXPECT_EQ(current(), std::make_pair(0, 4));
    key(Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(current(), std::make_pair(0, 3));  // Ctrl+Home: column 3 of action 1
}

}  // namespace
