// Undo in the timetable editor: it puts the shown sequence back as it was before the last step
// that kept it, and changes nothing after a step it cannot take back (another timetable, the
// whole timetable cleared). Driven through the editor's keys, menus and dialogs.
#include <map>

#include "platform/gui_test_access.h"
#include "tests/support/gui_test_main.h"
#include "tests/timetable_editor/editor_program_fixture.h"
#include "tests/timetable_editor/editor_test_util.h"
#include "timetable_editor/commands.h"

RXV_GUI_TEST_MAIN

namespace {

class ActionUndo : public EditorProgram {
  protected:
    // Every action of sequence `s` (0..2999) with every field the file and the grid carry.
    std::map<int, std::string> sequence(int s) {
        std::map<int, std::string> out;
        for (int n = 0; n < kTimetableIndexActions; ++n)
            if (const FahrplanAktionDaten* a = timetableAction(s, n))
                out[n] = a->gruppe + "|" + a->kommandoText + "|" + std::to_string(a->kommando) + "|" +
                         std::to_string(a->buchstabe1) + std::to_string(a->buchstabe2) + "|" + a->wert1Text +
                         "|" + a->parameterWert2 + "|" + a->wert3 + "|" + std::to_string(a->ja) + "|" +
                         std::to_string(a->nein) + "|" + a->kommentar;
        return out;
    }
    void undo() {
        key(Qt::Key_Z, Qt::ControlModifier);
        runLoop();
    }
    void menu(int nr) {
        plat::menuItemAction(kEditorMenu, nr)->trigger();
        runLoop();
    }
    // Fills and confirms dialog `window` once it waits: (gadget, text) pairs, then `ok`.
    void answerDialog(int window, std::vector<std::pair<int, std::string>> fields, int ok) {
        whenDialogWaits([window, fields, ok] {
            if (!plat::windowExists(window)) return;
            for (const auto& [g, t] : fields) plat::setGadgetText(g, t);
            QTest::mouseClick(plat::gadgetWidget(ok), Qt::LeftButton);
        });
    }
};

// The case: Ctrl+L inserts a gap, Ctrl+X removes that empty gap again. Undo takes back
// the cut (the gap comes back), and nothing else: no real action goes.
TEST_F(ActionUndo, AfterAGapIsInsertedAndCutUndoTakesBackOnlyTheCut) {
    runLoop();
    click(1, 3);
    key(Qt::Key_L, Qt::ControlModifier);
    const auto withGap = sequence(1);
    key(Qt::Key_X, Qt::ControlModifier);
    const auto before = sequence(1);
    ASSERT_NE(before, withGap);
    undo();
    EXPECT_EQ(sequence(1), withGap);
    undo();  // used up: nothing more
    EXPECT_EQ(sequence(1), withGap);
}

// Ctrl+L in one timetable, then another opened: undo has nothing of the new file to take back.
TEST_F(ActionUndo, OpeningAnotherTimetableLeavesNothingToUndo) {
    std::ofstream("Fahrplan/Zweifp3", std::ios::binary)
        << crlf({" 1,     1,,L,fahren auf Fahrstufe,FS,20,Lok,V 200,,,0,0,,35,31,",
                 " 1,     2,,L,Licht einschalten,,,Lok,V 200,,,0,0,,38,11,", "; 1, 0"});
    runLoop();
    click(0, 3);
    key(Qt::Key_L, Qt::ControlModifier);
    path_ = "Fahrplan/Zweifp3";
    menu(0);
    ASSERT_EQ(FahrplanDateiName, "Fahrplan/Zweifp3");
    const auto opened = sequence(1);
    ASSERT_EQ(opened.size(), 2u);
    click(0, 3);
    undo();
    EXPECT_EQ(sequence(1), opened);
}

// Each step that changes actions either keeps the sequence for undo (undo then brings back the
// sequence as it was before that step) or leaves nothing to undo (undo changes nothing). A
// Ctrl+L goes first, so that a memory left over would show.
TEST_F(ActionUndo, EveryStepKeepsItsUndoOrLeavesNone) {
    std::ofstream("Fahrplan/Alfpw", std::ios::binary)
        << crlf({"1,1,,Lok,Pfiff aktivieren,,,Lok,BR 218,,,0,0,,"});
    const struct Step {
        const char* name;
        bool undoable;
        std::function<void()> run;
    } steps[] = {
        {"sequence 2 copied into 1", true,
         [this] {
             answerDialog(55, {{450, "2"}, {451, "1"}, {452, "1"}, {453, "1"}, {454, "2"}}, 460);
             menu(30);
         }},
        {"loco name replaced", true,
         [this] {
             answerDialog(54, {{462, "V 200"}, {463, "BR 218"}}, 466);
             menu(26);
         }},
        {"sequence cleared", true,
         [this] {
             answer_ = plat::IdYes;
             plat::toolBarAction(kEditorToolBar, 600)->trigger();
             runLoop();
         }},
        {"range moved", true,
         [this] {
             answerDialog(55, {{452, "1"}, {453, "6"}, {454, "3"}}, 460);
             menu(29);
         }},
        {"sequence named", true,
         [this] {
             input_ = "Neu";
             menu(31);
         }},
        {"old timetable imported", false,
         [this] {
             path_ = "Fahrplan/Alfpw";
             menu(6);
         }},
        {"new timetable", false,
         [this] {
             answer_ = plat::IdYes;
             menu(33);
         }},
    };
    for (const Step& step : steps) {
        clearTimetable();
        FahrplanDateiName = "Fahrplan\\Bahnhof.fp3";
        FahrplanDateiLesenPr();
        GewaehlteSequenz = 1;
        SequenzAnzeigenPr(1);
        FahrplanGeaendert = 0;
        runLoop();
        click(0, 3);
        key(Qt::Key_L, Qt::ControlModifier);
        const auto before = sequence(1);
        step.run();
        const auto after = sequence(1);
        ASSERT_NE(after, before) << step.name;
        if (plat::windowExists(55) || plat::windowExists(54))
            FAIL() << step.name << ": its dialog stayed open";
        click(0, 3);
        undo();
        EXPECT_EQ(sequence(1), step.undoable ? before : after) << step.name;
    }
}

// A cut moves the jumps to the cut action on to the action before it; undo puts them back
// where they were, as it puts back the action.
TEST_F(ActionUndo, UndoOfACutPutsBackTheJumpsToTheAction) {
    runLoop();
    const auto before = sequence(1);
    ASSERT_EQ(timetableAction(1, 1)->ja, 2);
    click(1, 3);
    key(Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(timetableAction(1, 1)->ja, 1);
    undo();
    EXPECT_EQ(sequence(1), before);
    EXPECT_EQ(cell(0, 11), "2");
}

// The undo memory is used again from step to step: a step that remembers fewer actions than
// the one before leaves none of the earlier ones in it for undo to bring back.
TEST_F(ActionUndo, UndoAfterTwoCutsBringsBackOnlyTheSecond) {
    runLoop();
    click(1, 3);
    key(Qt::Key_X, Qt::ControlModifier);
    const auto afterFirst = sequence(1);
    click(1, 3);
    key(Qt::Key_X, Qt::ControlModifier);
    ASSERT_NE(sequence(1), afterFirst);
    undo();
    EXPECT_EQ(sequence(1), afterFirst);
}

// A value typed into another row is a step of its own: undo takes back that value, not the
// cut before i An action entered anew by letters and values goes as a whole.
TEST_F(ActionUndo, UndoTakesBackTheLastChangeOfARowWhole) {
    runLoop();
    click(3, 3);
    key(Qt::Key_X, Qt::ControlModifier);
    const auto afterCut = sequence(1);
    click(2, 10);
    typeInEditor("5");
    key(Qt::Key_Left);
    ASSERT_NE(sequence(1), afterCut);
    undo();
    EXPECT_EQ(sequence(1), afterCut);

    click(5, 3);
    key(Qt::Key_Z);  // the counter group
    key(Qt::Key_P);  // plus 1: value 1 takes the sequence's number
    typeInEditor("7");
    tabInEditor();
    EXPECT_EQ(timetableAction(1, 6)->wert1Text, "17");
    undo();
    EXPECT_EQ(sequence(1), afterCut);
    EXPECT_EQ(cell(5, 3), "");
}

// A comment typed into an empty row and confirmed with Return leaves the cursor on the next
// empty row; Ctrl+Z there takes the new row back, as the tool bar's undo button does, wherever
// the keyboard is.
TEST_F(ActionUndo, CtrlZRightAfterARowIsEnteredTakesItBackAsTheUndoButtonDoes) {
    runLoop();
    int row = 0;
    while (!cell(row, 3).empty()) ++row;
    const auto before = sequence(1);
    const auto enterComment = [&] {
        click(row, 3);
        runLoop();
        key(Qt::Key_K);
        runLoop();
        typeInEditor("Halt am Bahnsteig");
        QTest::keyClick(plat::editGridEditor(kActionGrid), Qt::Key_Return);
        runLoop();
    };
    for (const bool byButton : {true, false}) {
        enterComment();
        ASSERT_NE(sequence(1), before);
        ASSERT_GT(current().first, row);
        if (byButton) {
            plat::toolBarAction(kEditorToolBar, 607)->trigger();
        } else {
            QWidget* focus = QApplication::focusWidget();
            QTest::keyClick(focus ? focus : plat::editGridList(kActionGrid), Qt::Key_Z, Qt::ControlModifier);
        }
        runLoop();
        EXPECT_EQ(sequence(1), before) << (byButton ? "undo button" : "Ctrl+Z");
        EXPECT_EQ(cell(row, 3), "") << (byButton ? "undo button" : "Ctrl+Z");
    }
    // A letter typed where the keyboard is after Return gives the row its group as well.
    enterComment();
    const int next = current().first;
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    QTest::keyClick(focus, Qt::Key_K);
    runLoop();
    EXPECT_NE(cell(next, 3), "");
}

}  // namespace
