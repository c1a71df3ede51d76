// The action grid through the editor's own start-up with the sample timetable: entering
// actions by letters and values checked against the command table, the editing keys, and
// the saved file read back.
#include "tests/support/gui_test_main.h"
#include "tests/timetable_editor/editor_program_fixture.h"

RXV_GUI_TEST_MAIN

namespace {

using ActionGrid = EditorProgram;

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

// A jump value 1 beyond every action (a damaged file) moves with no inserted action: 2^32 + 2
// is not taken for action 2, and 2^31 - 1 is not counted on past the top of an int.
TEST_F(ActionGrid, InsertingLeavesJumpValuesBeyondEveryActionAsWritten) {
    for (const auto& [nr, value] :
         {std::pair<int, std::string>{20, "4294967298"}, {21, "2147483647"}, {22, "7"}}) {
        ListenVerweis a = createTimetableAction(1, nr);
        a->buchstabe1 = 'G';
        a->wert1Text = value;
    }
    click(1, 3);
    key(Qt::Key_L, Qt::ControlModifier);  // an empty action 2
    ASSERT_NE(timetableAction(1, 21), nullptr);
    EXPECT_EQ(timetableAction(1, 21)->wert1Text, "4294967298");
    EXPECT_EQ(timetableAction(1, 22)->wert1Text, "2147483647");
    EXPECT_EQ(timetableAction(1, 23)->wert1Text, "8");  // an action behind the gap follows it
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
