// The action grid through the editor's own start-up with the sample timetable: entering
// actions by letters and values checked against the command table, the editing keys, and
// the saved file read back.
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QPoint>
#include <QRect>
#include <QTest>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "layout/timetable_commands.h"
#include "platform/gui_test_access.h"
#include "platform/text.h"
#include "tests/support/gui_test_main.h"
#include "tests/timetable_editor/editor_program_fixture.h"
#include "timetable_editor/commands.h"
#include "timetable_editor/dialog_loop.h"
#include "timetable_editor/editor_preferences.h"

RXV_GUI_TEST_MAIN

namespace {

class ActionGrid : public EditorProgram {
  protected:
    // The widget that has the focus in the editor's window (typed keys go there).
    QWidget* focused() { return plat::editGridList(kActionGrid)->window()->focusWidget(); }
    // Ctrl+click on the action number of `row`: its jump menu.
    void ctrlClickActionNumber(int row) {
        EingabeGitterZelleZeigenPr(kActionGrid, row, 1);
        QTest::mouseClick(plat::editGridViewport(kActionGrid), Qt::LeftButton, Qt::ControlModifier,
                          plat::editGridCellRect(kActionGrid, row, 1).center());
        runLoop();
    }
    // The current cell stands whole inside the list's visible area.
    bool currentInView() {
        const auto [row, column] = current();
        const QRect r = plat::editGridCellRect(kActionGrid, row, column);
        return plat::editGridViewport(kActionGrid)->rect().contains(r);
    }
    // The list scrolled by its bar, away from the current row, as a mouse on the bar does.
    void scrollAway(int rows) {
        auto* list = qobject_cast<QAbstractScrollArea*>(plat::editGridList(kActionGrid));
        ASSERT_NE(list, nullptr);
        list->verticalScrollBar()->setValue(rows);
        runLoop();
        ASSERT_FALSE(currentInView());
    }
    // Keys as the keyboard gives them, umlauts included (QTest types ASCII only).
    static void typeText(QWidget* w, const char* utf8) {
        for (const QChar c : QString::fromUtf8(utf8)) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(w, &press);
        }
    }
    // Ending asks the changed-timetable question (answered No) and a save writes `line`.
    void endAsksAndSaveWrites(const std::string& line) {
        asked_.clear();
        answer_ = plat::IdNo;
        plat::menuItemAction(kEditorMenu, 20)->trigger();
        runLoop();
        ASSERT_EQ(asked_.size(), 1u);
        EXPECT_EQ(asked_[0], fahrplanText(264));
        plat::toolBarAction(kEditorToolBar, 604)->trigger();
        runLoop();
        std::string bytes;
        plat::readBytes("Fahrplan/Bahnhof.fp3", bytes);
        EXPECT_NE(bytes.find(line), std::string::npos);
    }
    // Inserts an action and follows window 58's JA line of action 1 in `language`.
    void jumpTargetLineLeadsToTheJaCell(int language) {
        if (language != 1) FahrplanSpracheWechselnPr(int8_t(language));
        editorPreferences.sprungzielAnzeige = 1;
        click(1, 3);
        key(Qt::Key_L, Qt::ControlModifier);
        ASSERT_TRUE(plat::windowExists(kJumpTargetWindow));
        const int lines = plat::countGadgetItems(486);
        int line = -1;
        for (int i = 0; i < lines; ++i)
            if (plat::gadgetItemText(486, i) == fahrplanText(141) + "0001" + fahrplanText(145)) line = i;
        ASSERT_GE(line, 0);
        auto* list = qobject_cast<QAbstractItemView*>(plat::gadgetWidget(486));
        ASSERT_NE(list, nullptr);
        const QRect at = list->visualRect(list->model()->index(line, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at.center());
        runLoop();
        EXPECT_EQ(current(), std::make_pair(0, 11)) << language;
        EXPECT_EQ(AktionsGitterZeile, 0);
        EXPECT_EQ(focused(), plat::editGridEditor(kActionGrid));
        clickGadget(488);
        runLoop();
        EXPECT_FALSE(plat::windowExists(kJumpTargetWindow));
    }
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

// The row the user sees framed is the row every operation acts on: after a save (menu 3)
// and after a sequence import into the shown sequence, Ctrl+X cuts the framed action.
TEST_F(ActionGrid, AfterSaveAndImportCutActsOnTheShownRow) {
    const std::string first = actionAt(1), second = actionAt(2), third = actionAt(3);
    click(2, 3);
    plat::menuItemAction(kEditorMenu, 3)->trigger();
    runLoop();
    EXPECT_EQ(current(), std::make_pair(2, 3));
    EXPECT_EQ(plat::gadgetText(kActionNumber), "3");
    key(Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(actionAt(1), first);
    EXPECT_EQ(actionAt(2), second);
    EXPECT_NE(actionAt(3), third);
    EXPECT_EQ(plat::trimBlanks(AktionZwischenablage.gruppe + " " + AktionZwischenablage.kommandoText), third);

    // Sequence 2 copied into the shown sequence 1 (action 1 to 10): the grid is shown anew.
    click(1, 3);
    whenDialogWaits([] {
        if (!plat::windowExists(55)) return;
        plat::setGadgetText(450, "2");
        plat::setGadgetText(451, "1");
        plat::setGadgetText(453, "10");
        QTest::mouseClick(plat::gadgetWidget(460), Qt::LeftButton);
    });
    plat::menuItemAction(kEditorMenu, 30)->trigger();
    runLoop();
    ASSERT_NE(timetableAction(1, 10), nullptr);
    const int row = current().first;
    ASSERT_GE(row, 0);
    const std::string shown = actionAt(row + 1);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(plat::gadgetText(kActionNumber), std::to_string(row + 1));
    key(Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(plat::trimBlanks(AktionZwischenablage.gruppe + " " + AktionZwischenablage.kommandoText), shown);
}

// Every change of a cell editor's text reaches the cell and the action: paste, cut and undo
// by key and by the editor's context menu, and text composed by dead keys.
TEST_F(ActionGrid, PasteCutUndoAndComposedTextInAnEditorReachTheCell) {
    click(0, 13);
    QWidget* w = plat::editGridEditor(kActionGrid);
    ASSERT_NE(w, nullptr);
    QTest::mouseDClick(w, Qt::LeftButton);
    QApplication::clipboard()->setText(" nach Plan");
    QTest::keyClick(w, Qt::Key_End);
    QTest::keyClick(w, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(cell(0, 13), "Gleis 1 anfordern nach Plan");
    QTest::keyClick(w, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(cell(0, 13), "Gleis 1 anfordern");
    QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(w, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(cell(0, 13), "");
    EXPECT_EQ(QApplication::clipboard()->text(), "Gleis 1 anfordern");
    // A dead key composes "ä" through the input method.
    QInputMethodEvent compose;
    compose.setCommitString(QString::fromUtf8("Gl\xC3\xA4is"));
    QApplication::sendEvent(w, &compose);
    EXPECT_EQ(cell(0, 13), "Gl\xC3\xA4is");
    tabInEditor();
    EXPECT_EQ(timetableAction(1, 1)->kommentar, "Gl\xC3\xA4is");

    // The context menu's Paste in the comment of action 2.
    click(1, 13);
    w = plat::editGridEditor(kActionGrid);
    ASSERT_NE(w, nullptr);
    auto* edit = qobject_cast<QLineEdit*>(w);
    ASSERT_NE(edit, nullptr);
    edit->setFocus();
    edit->setCursorPosition(int(edit->text().size()));
    QApplication::clipboard()->setText("!");
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, QPoint(5, 5), w->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(w, &menuEvent);
    bool pasted = false;
    const QList<QMenu*> menus = w->findChildren<QMenu*>();
    EXPECT_FALSE(menus.isEmpty());
    for (QMenu* menu : menus) {
        for (QAction* a : menu->actions()) {
            // The menu is in the user's language: its Paste item is the one of the paste key.
            if (a->text().section('\t', 1) ==
                    QKeySequence(QKeySequence::Paste).toString(QKeySequence::NativeText) &&
                a->isEnabled() && !pasted) {
                a->trigger();
                pasted = true;
            }
        }
        menu->close();
    }
    ASSERT_TRUE(pasted);
    EXPECT_EQ(cell(1, 13), "mit 40 km/h einfahren!");
    key(Qt::Key_Down);
    EXPECT_EQ(timetableAction(1, 2)->kommentar, "mit 40 km/h einfahren!");
}

// K on an empty row makes a comment action and opens the comment's editor for typing: what
// is typed shows, is stored and is saved.
TEST_F(ActionGrid, ACommentTypedAfterKIsShownStoredAndSaved) {
    click(6, 3);
    key(Qt::Key_K);
    EXPECT_EQ(current(), std::make_pair(6, 13));
    EXPECT_EQ(focused(), plat::editGridEditor(kActionGrid));
    // The help panel shows in place of the group bar (it was made inside the hidden bars).
    EXPECT_TRUE(plat::gadgetWidget(kHelpPanel)->isVisible());
    EXPECT_TRUE(plat::gadgetWidget(447)->isVisible());
    EXPECT_FALSE(plat::gadgetWidget(kGroupPanel)->isVisible());
    EXPECT_EQ(plat::gadgetText(447), "   " + fahrplanText(224) + "7" + fahrplanText(225));
    QTest::keyClicks(focused(), "Pause");
    EXPECT_EQ(cell(6, 13), "Pause");
    QTest::keyClick(focused(), Qt::Key_Return);
    EXPECT_EQ(current(), std::make_pair(7, 3));
    EXPECT_TRUE(plat::gadgetWidget(kGroupPanel)->isVisible());
    EXPECT_FALSE(plat::gadgetWidget(kHelpPanel)->isVisible());
    // The read-only group cell has no editor over it (the comment's did stay there, scrolled
    // along, showing "Pause" in the new row).
    QWidget* viewport = plat::editGridViewport(kActionGrid);
    for (QLineEdit* e : viewport->findChildren<QLineEdit*>())
        EXPECT_FALSE(e->geometry().intersects(viewport->rect()) && e->width() > 0) << e->text().toStdString();
    ASSERT_NE(timetableAction(1, 7), nullptr);
    EXPECT_EQ(timetableAction(1, 7)->kommentar, "Pause");
    // Typed after a click on a comment, the text goes on in the comment's editor.
    click(0, 13);
    QTest::keyClicks(plat::editGridList(kActionGrid), " frei");
    EXPECT_EQ(cell(0, 13), "Gleis 1 anfordern frei");
    EXPECT_EQ(focused(), plat::editGridEditor(kActionGrid));
    plat::menuItemAction(kEditorMenu, 3)->trigger();
    runLoop();
    clearTimetable();
    ASSERT_EQ(FahrplanDateiLesenPr(), 0);
    ASSERT_NE(timetableAction(1, 7), nullptr);
    EXPECT_EQ(timetableAction(1, 7)->kommentar, "Pause");
    EXPECT_EQ(timetableAction(1, 7)->kommando, 31);
    EXPECT_EQ(timetableAction(1, 1)->kommentar, "Gleis 1 anfordern frei");
}

// With the English command texts the comment group has its English name: a comment row is
// still left without the missing-command message.
TEST_F(ActionGrid, ACommentRowUnderTheEnglishGroupNameIsLeftWithoutAMessage) {
    ASSERT_TRUE(applyCommandTextLine("75§0§0§ Comment K"));
    click(6, 3);
    key(Qt::Key_K);
    EXPECT_EQ(cell(6, 3), "Comment K");
    QTest::keyClicks(focused(), "Pause");
    QTest::keyClick(focused(), Qt::Key_Return);
    EXPECT_TRUE(asked_.empty()) << (told_.empty() ? "" : told_.front());
    EXPECT_EQ(current(), std::make_pair(7, 3));
    EXPECT_EQ(timetableAction(1, 7)->kommentar, "Pause");
}

// The loco typed into chooser 440 for a sequence without one becomes its action 0, cut at
// 10 characters (an umlaut at the cut stays whole), is saved in the file, and counts as a
// change that ending asks about.
TEST_F(ActionGrid, ALocoTypedIntoTheChooserIsStoredWholeAndAsksAtTheEnd) {
    QWidget* spin = plat::gadgetWidget(kSequenceSpin);
    ASSERT_NE(spin, nullptr);
    QTest::keyClick(spin, Qt::Key_Up);
    QTest::keyClick(spin, Qt::Key_Up);
    runLoop();
    ASSERT_EQ(GewaehlteSequenz, 3);
    EXPECT_EQ(LetzterLokname, "");
    QWidget* chooser = plat::gadgetWidget(kLocoChooser);
    ASSERT_NE(chooser, nullptr);
    chooser->window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(chooser->window()));
    chooser->setFocus();
    typeText(chooser->window()->focusWidget(), "Lok Nr. 1\xC3\xA4x");
    click(0, 3);  // the chooser loses the focus
    runLoop();
    ASSERT_NE(timetableAction(3, 0), nullptr);
    EXPECT_EQ(timetableAction(3, 0)->gruppe, "Lok Nr. 1\xC3\xA4");
    EXPECT_EQ(FahrplanGeaendert, 1);
    endAsksAndSaveWrites(" 3,     0,,Lok Nr. 1\xE4,");
}

// Value 3 of a command whose range starts at 0 ("AW": 0 to 255, not optional): a blank or a
// text without a number would read as 0, so it is refused like a number out of range.
TEST_F(ActionGrid, AValue3WithoutANumberIsRefusedWhereTheRangeStartsAtZero) {
    click(6, 3);
    key(Qt::Key_A);
    key(Qt::Key_W);
    ASSERT_EQ(current(), std::make_pair(6, 6));
    tabInEditor();
    ASSERT_EQ(current(), std::make_pair(6, 8));
    QTest::keyClick(focused(), Qt::Key_Tab);
    ASSERT_EQ(current(), std::make_pair(6, 10));
    for (const char* typed : {" ", "x"}) {
        asked_.clear();
        typeInEditor(typed);
        tabInEditor();
        EXPECT_FALSE(asked_.empty()) << "'" << typed << "'";
        EXPECT_EQ(cell(6, 10), "");
        EXPECT_EQ(timetableAction(1, 7)->wert3, "");
        ASSERT_EQ(current().first, 6);
        click(6, 10);
    }
    asked_.clear();
    typeInEditor("0");
    tabInEditor();
    EXPECT_TRUE(asked_.empty());
    EXPECT_EQ(timetableAction(1, 7)->wert3, "0");
}

// A word typed over a row entered before: every letter that would change its group or command
// asks first, naming the old command and the new one; No leaves the row as it was. The row being
// entered now takes its letters without a question.
TEST_F(ActionGrid, ALetterTypedOverAFilledRowAsksBeforeItReplacesTheCommand) {
    runLoop();
    // The command and its values ("l", the row's own group, gives its group text the group's name).
    const auto row = [this] { return cell(1, 4) + "|" + cell(1, 6) + "|" + cell(1, 8) + "|" + cell(1, 10); };
    const std::string second = row();
    answer_ = plat::IdNo;
    click(1, 3);
    for (char c : std::string("zeile")) key(Qt::Key_A + (c - 'a'));
    EXPECT_EQ(asked_, std::vector<std::string>(4, fahrplanText(249)));  // z, e, i, e ("LE" in column 4)
    EXPECT_EQ(row(), second);
    asked_.clear();
    click(1, 4);
    key(Qt::Key_H);  // "LH": another command of the row's group
    EXPECT_EQ(asked_, std::vector<std::string>{fahrplanText(249)});
    EXPECT_NE(told_.back().find(cell(1, 4)), std::string::npos);
    EXPECT_EQ(row(), second);

    // Yes replaces the command; undo brings the old one back with its values.
    answer_ = plat::IdYes;
    asked_.clear();
    key(Qt::Key_H);
    EXPECT_EQ(asked_.size(), 1u);
    EXPECT_EQ(cell(1, 4), KommandoTabelle.cell('L', 'H', KommandoSpalteText));
    EXPECT_EQ(timetableAction(1, 2)->buchstabe2, 'H');
    key(Qt::Key_Escape);
    click(1, 4);
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(row(), second);

    // A new action takes its letters without a question.
    asked_.clear();
    click(5, 3);
    key(Qt::Key_L);
    key(Qt::Key_A);
    click(5, 4);
    key(Qt::Key_L);
    EXPECT_TRUE(asked_.empty());
    EXPECT_EQ(timetableAction(1, 6)->buchstabe2, 'L');
}

// The column a command goes on to is found from its own letters: "DR" after "DA" in the same
// row asks for its spoken text (column 8), as "DR" typed at once does; "DA" and "DP" go to the
// comment.
TEST_F(ActionGrid, ACommandChosenAgainGoesOnToItsOwnFirstValue) {
    runLoop();
    click(5, 3);
    key(Qt::Key_D);
    key(Qt::Key_A);
    EXPECT_EQ(current(), std::make_pair(5, 13));
    click(5, 4);
    key(Qt::Key_R);
    EXPECT_EQ(timetableAction(1, 6)->buchstabe2, 'R');
    EXPECT_EQ(current(), std::make_pair(5, 8));
}

// A value holds what its command can hold: a number holds no letters ("1eile" is not 1), a jump
// target is a whole number, and a name after "=" holds no comma (the file's field separator).
// Each refusal or change is shown.
TEST_F(ActionGrid, ValuesTheCommandCannotHoldAreRefusedOrShown) {
    runLoop();
    const struct {
        int row, column;
        const char* typed;
        int title;
        std::string stored;
    } cases[] = {{2, 6, "eile", 231, "1"}, {2, 10, "x", 235, "20"},    {0, 11, "x", 236, "2"},
                 {0, 12, " 1", 237, "1"},  {0, 6, ",x", 260, "=G1 x"}, {2, 6, "0", 0, "10"},
                 {0, 11, "0", 0, "20"}};
    for (const auto& c : cases) {
        click(c.row, c.column);
        asked_.clear();
        typeInEditor(c.typed);
        key(Qt::Key_Up);
        click(c.row, 3);
        const FahrplanAktionDaten* a = timetableAction(1, c.row + 1);
        const std::string stored = c.column == 6    ? a->wert1Text
                                   : c.column == 10 ? a->wert3
                                   : c.column == 11 ? std::to_string(a->ja)
                                                    : std::to_string(a->nein);
        EXPECT_EQ(stored, c.stored) << c.typed;
        EXPECT_EQ(cell(c.row, c.column), c.stored) << c.typed;
        if (c.title)
            EXPECT_EQ(asked_, std::vector<std::string>{fahrplanText(c.title)}) << c.typed;
        else
            EXPECT_TRUE(asked_.empty()) << c.typed;
    }
}

// What the row shows is what a save writes: a new group typed over a row empties its command
// and values in the action as on the screen, and the loco a loco command is given when its
// column is entered is stored with it.
TEST_F(ActionGrid, WhatARowShowsIsWhatASaveWrites) {
    typeSpeedStepAction(5);
    ASSERT_EQ(current(), std::make_pair(5, 8));
    EXPECT_EQ(cell(5, 8), "V 200");
    click(1, 3);
    key(Qt::Key_Z);  // asked, answered Yes
    EXPECT_EQ(cell(1, 4), "");
    plat::toolBarAction(kEditorToolBar, 604)->trigger();
    runLoop();
    std::string bytes;
    plat::readBytes("Fahrplan/Bahnhof.fp3", bytes);
    EXPECT_NE(bytes.find(" 1,     2,,Z\xE4hler,,,,,,,,0,0,mit 40 km/h einfahren,0,0,"), std::string::npos)
        << bytes;
    EXPECT_NE(bytes.find(" 1,     6,,Lok,fahren auf Fahrstufe,FS,20,Lok,V 200,"), std::string::npos) << bytes;
}

// The bottom bars: a group button gives the current row its group and opens the command
// bar of that group; a command button gives it the command and goes on to its first value.
TEST_F(ActionGrid, GroupAndCommandButtonsFillTheRow) {
    click(6, 3);
    ASSERT_TRUE(plat::gadgetVisible(kGroupPanel));
    const std::string lok = KommandoTabelle.cell('L', 0, KommandoSpalteGruppenName);
    int groupButton = 0;
    for (int g = 650; g <= 675 && !groupButton; ++g) {
        std::string t = plat::gadgetExists(g) ? plat::gadgetText(g) : "";
        t.erase(std::remove_if(t.begin(), t.end(), [](char c) { return c == '(' || c == ')'; }), t.end());
        if (t == lok) groupButton = g;
    }
    ASSERT_NE(groupButton, 0);
    clickGadget(groupButton);
    runLoop();
    EXPECT_EQ(cell(6, 3), lok);
    EXPECT_EQ(current(), std::make_pair(6, 4));
    ASSERT_TRUE(plat::gadgetWidget(kCommandPanel)->isVisible());
    // The visible command buttons are those of group L, in letter order: the first is "LA".
    const std::string wanted = KommandoTabelle.cell('L', 'F', KommandoSpalteText);
    int commandButton = 0;
    for (int g = 5000; g < 5000 + 26 * 50 && !commandButton; ++g) {
        if (!plat::gadgetExists(g) || !plat::gadgetWidget(g)->isVisible()) continue;
        std::string t = plat::gadgetText(g);
        t.erase(std::remove_if(t.begin(), t.end(), [](char c) { return c == '(' || c == ')'; }), t.end());
        if (t == wanted) commandButton = g;
    }
    ASSERT_NE(commandButton, 0);
    clickGadget(commandButton);
    runLoop();
    const FahrplanAktionDaten* a = timetableAction(1, 7);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->buchstabe1, 'L');
    EXPECT_EQ(a->buchstabe2, 'F');
    EXPECT_EQ(cell(6, 4), wanted);
    EXPECT_EQ(current(), std::make_pair(6, 6));
    EXPECT_EQ(FahrplanGeaendert, 1);
}

// Ctrl+Backspace in a cell's editor removes the row's action; Ctrl held on an action number
// lists the actions that jump to it, and an entry leads to that action.
TEST_F(ActionGrid, CtrlBackspaceInAnEditorAndTheJumpMenu) {
    const std::string third = actionAt(3);
    click(1, 13);
    ASSERT_NE(plat::editGridEditor(kActionGrid), nullptr);
    QTest::keyClick(plat::editGridEditor(kActionGrid), Qt::Key_Backspace, Qt::ControlModifier);
    EXPECT_EQ(timetableAction(1, 2), nullptr);
    EXPECT_EQ(actionAt(2), "");
    EXPECT_EQ(actionAt(3), third);
    EXPECT_EQ(current(), std::make_pair(1, 3));

    // Action 1 jumps (JA) to action 2.
    click(5, 3);
    ctrlClickActionNumber(1);
    ASSERT_TRUE(plat::menuExists(702));
    ASSERT_EQ(SprungListe, std::vector<int32_t>{1});
    QAction* entry = plat::menuItemAction(702, 703);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->text().toStdString(), fahrplanText(170) + "1" + fahrplanText(226));
    entry->trigger();
    runLoop();
    EXPECT_EQ(current(), std::make_pair(0, 3));
    EXPECT_EQ(AktionsGitterZeile, 0);
}

// Ctrl+V on a comment that is being edited, after a click or typed in its editor, pastes the
// text into it; rows inserted by the paste command or as a gap are taken back by undo.
TEST_F(ActionGrid, CtrlVPastesIntoACommentAndInsertedRowsAreUndone) {
    const std::string second = actionAt(2), third = actionAt(3);
    QGuiApplication::clipboard()->setText(" frei");
    click(0, 13);
    key(Qt::Key_V, Qt::ControlModifier);
    runLoop();
    EXPECT_EQ(cell(0, 13), "Gleis 1 anfordern frei");
    EXPECT_EQ(actionAt(2), second) << "no action inserted";
    QWidget* editor = plat::editGridEditor(kActionGrid);
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
    runLoop();
    EXPECT_EQ(cell(0, 13), "Gleis 1 anfordern frei frei");
    EXPECT_EQ(actionAt(2), second);

    for (const Qt::Key command : {Qt::Key_V, Qt::Key_L}) {
        click(1, 3);
        key(Qt::Key_C, Qt::ControlModifier);
        key(command, Qt::ControlModifier);
        runLoop();
        ASSERT_NE(actionAt(3), third) << "a row was inserted";
        plat::toolBarAction(kEditorToolBar, 607)->trigger();
        runLoop();
        EXPECT_EQ(actionAt(2), second) << command;
        EXPECT_EQ(actionAt(3), third) << command;
        EXPECT_EQ(timetableAction(1, 1)->ja, 2) << command;
    }
}

// The label before value 3 ("Verz", "Sek") goes with its action when an action is inserted
// before it and when that is undone, on screen and in the saved file.
TEST_F(ActionGrid, Label3FollowsItsActionThroughInsertAndUndo) {
    editorPreferences.sprungzielAnzeige = 1;
    for (const bool byMenu : {false, true}) {
        SCOPED_TRACE(byMenu);
        EXPECT_EQ(cell(1, 9), "Verz");
        EXPECT_EQ(cell(2, 9), "Sek");
        if (byMenu) {
            click(1, 4);
            plat::menuItemAction(kEditorMenu, 24)->trigger();
        } else {
            click(1, 3);
            key(Qt::Key_L, Qt::ControlModifier);
        }
        runLoop();
        EXPECT_EQ(cell(1, 9), "");
        EXPECT_EQ(cell(2, 9), "Verz");
        EXPECT_EQ(cell(3, 9), "Sek");
        if (plat::windowExists(kJumpTargetWindow)) clickGadget(488);
        runLoop();
        plat::toolBarAction(kEditorToolBar, 607)->trigger();
        runLoop();
        if (plat::windowExists(kJumpTargetWindow)) clickGadget(488);
        runLoop();
        EXPECT_EQ(cell(1, 9), "Verz");
        EXPECT_EQ(cell(2, 9), "Sek");
        ASSERT_NE(timetableAction(1, 2), nullptr);
        EXPECT_EQ(timetableAction(1, 2)->bezeichnung3, "Verz");
        EXPECT_EQ(timetableAction(1, 3)->bezeichnung3, "Sek");
    }
}

// A go-to action written by the editor in one language is known in the other: the jump menu of
// its target lists it.
TEST_F(ActionGrid, GoToActionsWrittenInTheOtherLanguageAreFound) {
    std::string sample;
    plat::readBytes("Fahrplan/Bahnhof.fp3", sample);
    const struct {
        int language;
        const char* line;
    } cases[] = {{2, " 1,     5,,Gehe zu,Aktion Nummer,Akt,2,,,,,0,0,,23,8,\r\n"},
                 {1, " 1,     5,,Go to,Action number,Akt,2,,,,,0,0,,23,8,\r\n"}};
    for (const auto& c : cases) {
        std::string file = sample;
        file.insert(file.find(" 2,     0,"), c.line);
        plat::writeBytes("Fahrplan/Bahnhof.fp3", file);
        FahrplanSpracheWechselnPr(c.language);
        clearTimetable();
        ASSERT_EQ(FahrplanDateiLesenPr(), 0);
        ASSERT_NE(timetableAction(1, 5), nullptr);

        click(6, 3);
        ctrlClickActionNumber(1);
        ASSERT_TRUE(plat::menuExists(702));
        EXPECT_EQ(SprungListe, (std::vector<int32_t>{1, 5})) << c.language;
        QAction* entry = plat::menuItemAction(702, 704);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->text().toStdString(), fahrplanText(170) + "5" + fahrplanText(228));
        plat::freeMenu(702);
    }
}

// Only the first two characters typed into the sequence chooser count: digits choose a
// sequence from 1 to 99, anything else changes nothing. The keys go where the keyboard is, one
// at a time with the editor's loop between them, as a user types: the first digit already
// shows its sequence, and the second must still follow it ("23" is 23, not 2 or 30).
TEST_F(ActionGrid, TheSequenceChooserTakesTheFirstTwoCharactersAsTheyAreTyped) {
    runLoop();  // the window's first layout
    auto* chooser = qobject_cast<QComboBox*>(plat::gadgetWidget(kSequenceChooser));
    ASSERT_NE(chooser, nullptr);
    ASSERT_NE(chooser->lineEdit(), nullptr);
    const struct {
        const char* typed;
        int sequence;
    } cases[] = {{"23", 23}, {"07", 7},  {"00", 7},   {"ab", 7}, {"45", 45},
                 {"15", 15}, {"99", 99}, {"100", 10}, {"3", 3},  {"x5", 3}};
    for (const auto& c : cases) {
        QTest::mouseClick(chooser->lineEdit(), Qt::LeftButton);
        runLoop();
        ASSERT_EQ(plat::activeGadget(), kSequenceChooser) << c.typed;
        QTest::keyClick(focused(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(focused(), Qt::Key_Delete);
        runLoop();
        for (const char* k = c.typed; *k; ++k) {
            QTest::keyClicks(focused(), QString(QChar(*k)));
            runLoop();
        }
        EXPECT_EQ(GewaehlteSequenz, c.sequence) << c.typed;
        EXPECT_EQ(plat::gadgetState(kSequenceSpin), c.sequence) << c.typed;
        EXPECT_EQ(plat::gadgetText(kSequenceChooser), c.typed) << "what is typed stays while typing";
    }
    // Leaving the chooser shows the sequence chosen, by its number and name.
    click(0, 3);
    runLoop();
    EXPECT_EQ(plat::gadgetText(kSequenceChooser), "03");
    EXPECT_EQ(GewaehlteSequenz, 3);
}

// The sequence number typed into spin 437 takes its second digit too: showing the first digit's
// sequence leaves the spin the keyboard, one key at a time with the editor's loop between them.
TEST_F(ActionGrid, TheSequenceSpinTakesTwoDigitsAsTheyAreTyped) {
    runLoop();  // the window's first layout
    QWidget* spin = plat::gadgetWidget(kSequenceSpin);
    ASSERT_NE(spin, nullptr);
    for (const int sequence : {23, 45, 7}) {
        QTest::mouseClick(spin, Qt::LeftButton);
        runLoop();
        ASSERT_EQ(plat::activeGadget(), kSequenceSpin) << sequence;
        QTest::keyClick(focused(), Qt::Key_A, Qt::ControlModifier);
        runLoop();
        for (const char k : std::to_string(sequence)) {
            QTest::keyClicks(focused(), QString(QChar(k)));
            runLoop();
        }
        EXPECT_EQ(GewaehlteSequenz, sequence);
        EXPECT_EQ(plat::gadgetText(kSequenceSpin), std::to_string(sequence));
        EXPECT_EQ(plat::activeGadget(), kSequenceSpin) << sequence;
    }
}

// Keys typed into the spin before the loop has handled its getting the keyboard (a busy
// machine, a fast typist) stay: "0", "3" shows sequence 3, not the number put back over the "0".
TEST_F(ActionGrid, KeysTypedBeforeTheSpinsFocusIsHandledStay) {
    runLoop();
    QWidget* edit = plat::gadgetWidget(kSequenceSpin)->findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr);
    QTest::mouseClick(edit, Qt::LeftButton);
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, "0");
    runLoop();
    QTest::keyClicks(edit, "3");
    runLoop();
    EXPECT_EQ(GewaehlteSequenz, 3);
    EXPECT_EQ(plat::gadgetText(kSequenceSpin), "3");
}

// The spin takes an unfinished entry on the way to a number: an empty text or a leading zero
// stays as typed, and the sequence follows the number once there is one; what is no sequence
// when the user leaves the spin gives way to the sequence shown.
TEST_F(ActionGrid, TheSequenceSpinTakesAnUnfinishedEntry) {
    runLoop();  // the window's first layout
    QWidget* spin = plat::gadgetWidget(kSequenceSpin);
    ASSERT_NE(spin, nullptr);
    const auto typeKeys = [this](const std::vector<int>& keys) {
        for (const int k : keys) {
            QTest::keyClick(focused(), Qt::Key(k));
            runLoop();
        }
    };
    const auto startAt = [&](int sequence, bool selectAll) {
        QTest::mouseClick(spin, Qt::LeftButton);
        runLoop();
        QTest::keyClick(focused(), Qt::Key_A, Qt::ControlModifier);
        typeKeys({Qt::Key_Delete});
        for (const char k : std::to_string(sequence)) typeKeys({Qt::Key_0 + (k - '0')});
        ASSERT_EQ(GewaehlteSequenz, sequence);
        QTest::keyClick(focused(), Qt::Key_End);
        if (selectAll) QTest::keyClick(focused(), Qt::Key_A, Qt::ControlModifier);
        runLoop();
    };
    const struct {
        int from;
        bool selectAll;
        std::vector<int> keys;
        int sequence;
        const char* shown;
    } cases[] = {
        {23, false, {Qt::Key_Backspace, Qt::Key_Backspace, Qt::Key_5}, 5, "5"},
        {7, true, {Qt::Key_0, Qt::Key_7}, 7, "07"},
        {12, true, {Qt::Key_0, Qt::Key_9}, 9, "9"},
        {12, true, {Qt::Key_0}, 12, "0"},
        {12, false, {Qt::Key_Backspace, Qt::Key_Backspace}, 1, ""},
        // Its range ends at 99: "10" shows sequence 10 and the third digit of "100" is refused.
        {1, true, {Qt::Key_1, Qt::Key_0, Qt::Key_0}, 10, "10"},
    };
    for (const auto& c : cases) {
        startAt(c.from, c.selectAll);
        typeKeys(c.keys);
        EXPECT_EQ(GewaehlteSequenz, c.sequence) << c.from << " " << c.shown;
        EXPECT_EQ(plat::gadgetText(kSequenceSpin), c.shown) << c.from;
        EXPECT_EQ(plat::activeGadget(), kSequenceSpin) << c.from;
    }
    // Left with no sequence typed, the spin shows the sequence shown again.
    click(0, 3);
    runLoop();
    EXPECT_EQ(plat::gadgetText(kSequenceSpin), std::to_string(GewaehlteSequenz));
    // Over the last sequence: confirmed with Return, the number goes back to the sequence shown.
    startAt(4, true);
    typeKeys({Qt::Key_1, Qt::Key_2, Qt::Key_3, Qt::Key_Return});
    EXPECT_EQ(GewaehlteSequenz, 12);
    EXPECT_EQ(plat::gadgetText(kSequenceSpin), "12");
}

// A letter the timetable file cannot hold, typed into a cell, stays out of it with a word; the
// letters it can hold go in.
TEST_F(ActionGrid, ACellRefusesLettersTheTimetableFileCannotHold) {
    runLoop();
    int row = 0;
    while (!cell(row, 3).empty()) ++row;
    click(row, 3);
    runLoop();
    QTest::keyClick(plat::editGridList(kActionGrid), Qt::Key_K);  // a comment row
    runLoop();
    QWidget* editor = plat::editGridEditor(kActionGrid);
    ASSERT_NE(editor, nullptr);
    const int refusals = plat::refusedCharacterCount();
    typeText(editor,
             "\xC5\x81\xC3\xB3"
             "d\xC5\xBA \xC3\xA4\xE2\x82\xAC");  // "Łódź ä€"
    runLoop();
    EXPECT_EQ(plat::editGridText(kActionGrid, row, 13),
              "\xC3\xB3"
              "d \xC3\xA4\xE2\x82\xAC");
    EXPECT_EQ(plat::refusedCharacterCount(), refusals + 2);
    EXPECT_TRUE(QToolTip::text().startsWith(QString::fromStdString(fahrplanText(411))));
    told_.clear();
    asked_.clear();
}

// The row the cursor is on is in view after Ctrl+End, Ctrl+Home, a paste and a jump, also when
// the list was scrolled away from it before; the jump menu opens for a Ctrl+click only.
TEST_F(ActionGrid, TheCurrentRowIsInViewAfterHomePasteAndJump) {
    runLoop();  // the window's first layout
    click(0, 3);
    key(Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(current().first, 2998);
    EXPECT_TRUE(currentInView());
    ASSERT_FALSE(plat::menuExists(702));
    key(Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(current(), std::make_pair(0, 3));
    EXPECT_TRUE(currentInView());
    EXPECT_FALSE(plat::menuExists(702));  // Ctrl held for Home opens no jump menu
    scrollAway(500);
    key(Qt::Key_Home, Qt::ControlModifier);  // already on row 0
    EXPECT_EQ(current(), std::make_pair(0, 3));
    EXPECT_TRUE(currentInView());

    for (int i = 0; i < 4; ++i) key(Qt::Key_PageDown);
    const int row = current().first;
    ASSERT_GT(row, 20);
    scrollAway(row + 300);
    key(Qt::Key_Home);  // moves nothing, shows where the cursor is
    EXPECT_EQ(current().first, row);
    EXPECT_TRUE(currentInView()) << "Home";
    key(Qt::Key_C, Qt::ControlModifier);
    scrollAway(row + 300);
    key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(current().first, row);
    EXPECT_TRUE(currentInView()) << "paste";

    // The jump menu of action 2 leads to an action that jumps to it.
    click(1, 3);
    ctrlClickActionNumber(1);
    ASSERT_TRUE(plat::menuExists(702));
    ASSERT_FALSE(SprungListe.empty());
    scrollAway(300);
    plat::menuItemAction(702, 703)->trigger();
    runLoop();
    EXPECT_EQ(current(), std::make_pair(SprungListe[0] - 1, 3));
    EXPECT_TRUE(currentInView()) << "jump";
}

// Inserting an action lists the actions that jump behind it in window 58; a click on a line
// leads to that action's JA cell, in either language.
TEST_F(ActionGrid, TheJumpTargetWindowLeadsToTheChangedTargets) {
    jumpTargetLineLeadsToTheJaCell(1);
}

TEST_F(ActionGrid, TheJumpTargetWindowLeadsToTheChangedTargetsInEnglish) {
    jumpTargetLineLeadsToTheJaCell(2);
}

// Window 58's lines name actions by number: an insertion or a cut elsewhere renumbers them with
// the actions, so a click on a line still leads to the action it names.
TEST_F(ActionGrid, TheJumpTargetWindowsLinesFollowTheActionsTheyName) {
    editorPreferences.sprungzielAnzeige = 1;
    click(1, 3);
    key(Qt::Key_L, Qt::ControlModifier);  // a gap at action 2: action 1 jumps behind it
    ASSERT_TRUE(plat::windowExists(kJumpTargetWindow));
    const auto lineOf = [](int action) {
        const std::string text = fahrplanText(141) + plat::zeroPad(action, 4) + fahrplanText(145);
        for (int i = 0; i < plat::countGadgetItems(486); ++i)
            if (plat::gadgetItemText(486, i) == text) return i;
        return -1;
    };
    ASSERT_GE(lineOf(1), 0);
    click(0, 3);
    key(Qt::Key_L, Qt::ControlModifier);  // a gap at action 1: that action is action 2 now
    EXPECT_EQ(lineOf(1), -1);
    const int line = lineOf(2);
    ASSERT_GE(line, 0);
    auto* list = qobject_cast<QAbstractItemView*>(plat::gadgetWidget(486));
    ASSERT_NE(list, nullptr);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                      list->visualRect(list->model()->index(line, 0)).center());
    runLoop();
    EXPECT_EQ(current(), std::make_pair(1, 11));
    // Cut again, the action comes back to number 1, and so does its line.
    click(0, 3);
    key(Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(lineOf(2), -1);
    EXPECT_GE(lineOf(1), 0);
}

// Once the grid shows other actions (another sequence, another timetable, a range moved),
// window 58's lines would lead to the wrong ones: the window goes, its display stays on.
TEST_F(ActionGrid, TheJumpTargetWindowGoesWhenTheShownActionsChange) {
    editorPreferences.sprungzielAnzeige = 1;
    answer_ = plat::IdYes;  // the changed timetable may go
    LetzteDateienListe = {"Fahrplan\\Bahnhof.fp3"};
    FahrplanMenueErstellenPr();
    const std::vector<std::pair<std::string, std::function<void()>>> changes = {
        {"sequence", [] { QTest::keyClick(plat::gadgetWidget(kSequenceSpin), Qt::Key_Up); }},
        {"timetable", [] { plat::menuItemAction(kEditorMenu, 12)->trigger(); }},
        {"range moved",
         [] {
             whenDialogWaits([] {
                 if (!plat::windowExists(kDialogWindow)) return;
                 plat::setGadgetText(452, "1");
                 plat::setGadgetText(453, "3");
                 plat::setGadgetText(454, "2");
                 QTest::mouseClick(plat::gadgetWidget(460), Qt::LeftButton);
             });
             plat::menuItemAction(kEditorMenu, 29)->trigger();
         }},
    };
    for (const auto& [what, change] : changes) {
        click(1, 3);
        key(Qt::Key_L, Qt::ControlModifier);
        ASSERT_TRUE(plat::windowExists(kJumpTargetWindow)) << what;
        change();
        runLoop();
        EXPECT_FALSE(plat::windowExists(kJumpTargetWindow)) << what;
        EXPECT_EQ(SprungzielFensterOffen, 0) << what;
        EXPECT_EQ(editorPreferences.sprungzielAnzeige, 1) << what;
    }
    // The next insertion lists the jumps of the actions shown now.
    click(1, 3);
    key(Qt::Key_L, Qt::ControlModifier);
    EXPECT_TRUE(plat::windowExists(kJumpTargetWindow));
}

// "Do not show again" ticked in window 58 holds however the window goes: closed by the user, or
// withdrawn by the editor when another sequence or timetable is shown or the editor ends with it
// open. The display switch goes off, menu item 25 shows it and the preferences keep it.
TEST_F(ActionGrid, DoNotShowAgainTickedHoldsWhenTheEditorWithdrawsTheWindow) {
    answer_ = plat::IdYes;  // the changed timetable may go, the editor may end
    LetzteDateienListe = {"Fahrplan\\Bahnhof.fp3"};
    editorPreferences.sprungzielAnzeige = 0;
    const std::vector<std::pair<std::string, std::function<void()>>> withdrawals = {
        {"sequence", [] { QTest::keyClick(plat::gadgetWidget(kSequenceSpin), Qt::Key_Up); }},
        {"timetable", [] { plat::menuItemAction(kEditorMenu, 12)->trigger(); }},
        {"end", [] { plat::menuItemAction(kEditorMenu, 20)->trigger(); }},
    };
    for (const auto& [what, withdraw] : withdrawals) {
        if (!plat::windowExists(kEditorWindow)) break;
        plat::menuItemAction(kEditorMenu, 25)->trigger();  // the display on again
        runLoop();
        ASSERT_EQ(editorPreferences.sprungzielAnzeige, 1) << what;
        ASSERT_TRUE(plat::menuItemState(kEditorMenu, 25)) << what;
        click(1, 3);
        key(Qt::Key_L, Qt::ControlModifier);
        ASSERT_TRUE(plat::windowExists(kJumpTargetWindow)) << what;
        QTest::mouseClick(plat::gadgetWidget(487), Qt::LeftButton, Qt::NoModifier, QPoint(6, 10));
        runLoop();
        ASSERT_EQ(plat::gadgetState(487), 1) << what;
        withdraw();
        runLoop();
        EXPECT_FALSE(plat::windowExists(kJumpTargetWindow)) << what;
        EXPECT_EQ(editorPreferences.sprungzielAnzeige, 0) << what;
        if (what == "end") {
            std::string prefs;
            plat::readBytes("RX_PREF_Cadelvin_Client_V3.pref", prefs);
            const size_t group = prefs.find("[Sprungziel Anzeige]");
            ASSERT_NE(group, std::string::npos) << prefs;
            EXPECT_EQ(prefs.find("Anzeige = 0", group), prefs.find("Anzeige =", group)) << prefs;
        } else {
            EXPECT_FALSE(plat::menuItemState(kEditorMenu, 25)) << what;
        }
    }
}

// Tool button 600 clears the shown sequence after two questions; menu 33 clears the whole
// timetable and asks for the new one's name.
TEST_F(ActionGrid, ClearingTheSequenceOrTheWholeTimetable) {
    answer_ = plat::IdYes;
    plat::toolBarAction(kEditorToolBar, 600)->trigger();
    runLoop();
    EXPECT_EQ((std::vector<std::string>{fahrplanText(128), fahrplanText(128)}), asked_);
    EXPECT_EQ(timetableAction(1, 1), nullptr);
    EXPECT_EQ(timetableAction(1, 0), nullptr);
    EXPECT_NE(timetableAction(2, 1), nullptr);
    EXPECT_EQ(cell(0, 3), "");
    EXPECT_EQ(FahrplanGeaendert, 1);

    asked_.clear();
    path_ = folder_ + "/Fahrplan/neu";
    plat::menuItemAction(kEditorMenu, 33)->trigger();
    runLoop();
    ASSERT_GE(asked_.size(), 2u);
    EXPECT_EQ(asked_[0], fahrplanText(123));
    EXPECT_EQ(timetableAction(2, 1), nullptr);
    EXPECT_EQ(FahrplanDateiName, folder_ + "/Fahrplan/NEU.FP3");
}

// Menu 31 names the shown sequence: the name goes into action 0 and the chooser; an empty
// answer keeps it.
TEST_F(ActionGrid, NamingTheSequence) {
    input_ = "Pendel Ost";
    plat::menuItemAction(kEditorMenu, 31)->trigger();
    runLoop();
    ASSERT_NE(timetableAction(1, 0), nullptr);
    EXPECT_EQ(timetableAction(1, 0)->kommandoText, "Pendel Ost");
    EXPECT_EQ(plat::gadgetText(kSequenceChooser), "01  Pendel Ost");
    EXPECT_EQ(plat::gadgetItemText(kSequenceChooser, 0), "01  Pendel Ost");
    input_.clear();
    plat::toolBarAction(kEditorToolBar, 606)->trigger();
    runLoop();
    EXPECT_EQ(timetableAction(1, 0)->kommandoText, "Pendel Ost");
}

// The timetable list of NF offers the timetables the folder holds when it opens: one saved
// during the session too.
TEST_F(ActionGrid, TimetableChoiceListOffersATimetableSavedDuringTheSession) {
    const auto offered = [this] {
        click(19, 3);
        click(19, 8);
        auto* list = qobject_cast<QComboBox*>(plat::editGridEditor(kActionGrid));
        std::vector<std::string> items;
        for (int i = 0; list && i < list->count(); ++i) items.push_back(list->itemText(i).toStdString());
        return items;
    };
    click(19, 3);
    key(Qt::Key_N);
    key(Qt::Key_F);
    ASSERT_EQ(timetableAction(1, 20)->kommando, 49);
    const std::vector<std::string> before = offered();
    ASSERT_FALSE(before.empty());
    EXPECT_EQ(std::count(before.begin(), before.end(), "ZWEITER.FP3"), 0);
    path_ = "Fahrplan/ZWEITER.FP3";
    plat::menuItemAction(kEditorMenu, 4)->trigger();
    runLoop();
    ASSERT_TRUE(std::filesystem::exists("Fahrplan/ZWEITER.FP3"));
    const std::vector<std::string> after = offered();
    EXPECT_EQ(std::count(after.begin(), after.end(), "ZWEITER.FP3"), 1) << after.size();
}

// Menu 34 shows the loco categories in window 64 and closes it again; without the file it
// tells so.
TEST_F(ActionGrid, LocoCategoriesWindowToggles) {
    plat::menuItemAction(kEditorMenu, 34)->trigger();
    runLoop();
    ASSERT_EQ(asked_.size(), 1u);
    EXPECT_EQ(asked_[0], fahrplanText(278));
    EXPECT_FALSE(plat::windowExists(kLocoCategoryWindow));
    plat::writeBytes("LokKategorien.dat", "1,Dampf\r\n2,Diesel\r\n");
    plat::menuItemAction(kEditorMenu, 34)->trigger();
    runLoop();
    ASSERT_TRUE(plat::windowExists(kLocoCategoryWindow));
    ASSERT_EQ(plat::countGadgetItems(982), 2);
    EXPECT_EQ(plat::gadgetItemText(982, 1), "  2");
    EXPECT_EQ(plat::gadgetItemText(982, 1, 1), "Diesel");
    plat::menuItemAction(kEditorMenu, 34)->trigger();
    runLoop();
    EXPECT_FALSE(plat::windowExists(kLocoCategoryWindow));

    // Open, the list follows the file; once the database program has emptied or removed it, the
    // close box still closes the window, and says nothing.
    plat::menuItemAction(kEditorMenu, 34)->trigger();
    runLoop();
    ASSERT_TRUE(plat::windowExists(kLocoCategoryWindow));
    plat::writeBytes("LokKategorien.dat", "");
    QTest::mouseClick(plat::gadgetWidget(982), Qt::LeftButton);
    runLoop();
    EXPECT_EQ(plat::countGadgetItems(982), 0);
    std::filesystem::remove("LokKategorien.dat");
    asked_.clear();
    plat::windowWidget(kLocoCategoryWindow)->close();
    runLoop();
    EXPECT_FALSE(plat::windowExists(kLocoCategoryWindow));
    EXPECT_TRUE(asked_.empty());
}

// A recent file opens at the sequence and row its trailer names, which stay the current
// row, and keeps its place in the list.
TEST_F(ActionGrid, ARecentFileOpensAtItsRowAndKeepsItsPlace) {
    std::string bytes;
    plat::readBytes("Fahrplan/Bahnhof.fp3", bytes);
    bytes.replace(bytes.find("; 1, 0"), 6, "; 2, 1");
    plat::writeBytes("Fahrplan/Zwei.fp3", bytes);
    LetzteDateienListe = {"Fahrplan\\Bahnhof.fp3", "Fahrplan\\Zwei.fp3"};
    FahrplanMenueErstellenPr();
    plat::menuItemAction(kEditorMenu, 13)->trigger();
    runLoop();
    EXPECT_EQ(FahrplanDateiName, "Fahrplan\\Zwei.fp3");
    EXPECT_EQ(GewaehlteSequenz, 2);
    EXPECT_EQ(plat::gadgetText(kSequenceSpin), "2");
    EXPECT_EQ(current(), std::make_pair(1, 3));
    EXPECT_EQ(AktionsGitterZeile, 1);
    EXPECT_EQ(LetzteDateienListe.front(), "Fahrplan\\Bahnhof.fp3");
    key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(AktionZwischenablage.aktion, 2);
}

// A text still in a cell's editor is taken before a command acts: saving from the menu writes
// it, and ending asks about it.
TEST_F(ActionGrid, TextStillInTheEditorIsSavedAndAskedAbout) {
    click(2, 13);
    typeInEditor(" lang");
    plat::menuItemAction(kEditorMenu, 3)->trigger();
    runLoop();
    EXPECT_EQ(cell(2, 13), "Halt in Gleis 1 lang");
    clearTimetable();
    ASSERT_EQ(FahrplanDateiLesenPr(), 0);
    EXPECT_EQ(timetableAction(1, 3)->kommentar, "Halt in Gleis 1 lang");
    SequenzAnzeigenPr();

    click(1, 13);
    typeInEditor("!");
    ASSERT_EQ(FahrplanGeaendert, 0);
    answer_ = plat::IdNo;
    asked_.clear();
    plat::menuItemAction(kEditorMenu, 20)->trigger();
    runLoop();
    ASSERT_EQ(asked_.size(), 1u);
    EXPECT_EQ(asked_[0], fahrplanText(264));
}

// Two actions typed in every column kind (letters, value texts, the loco list, jump targets
// and comments, moving on by Tab and Enter), saved from the tool bar and read back: the file
// holds exactly what was typed.
TEST_F(ActionGrid, ActionsTypedInEveryColumnKindAreSavedAndReadBackAsTyped) {
    click(6, 3);
    key(Qt::Key_B);
    key(Qt::Key_A);
    ASSERT_EQ(current(), std::make_pair(6, 6));
    typeInEditor("12");
    tabInEditor();
    ASSERT_EQ(current(), std::make_pair(6, 8));
    QTest::keyClick(focused(), Qt::Key_Tab);  // the sequence's loco stands in the list cell
    ASSERT_EQ(current(), std::make_pair(6, 11));
    QTest::keyClick(focused(), Qt::Key_Backspace);
    typeInEditor("9");
    tabInEditor();
    ASSERT_EQ(current(), std::make_pair(6, 12));
    typeInEditor("0");  // NEIN 7 (the action itself) becomes 70
    tabInEditor();
    ASSERT_EQ(current(), std::make_pair(6, 13));
    typeText(plat::editGridEditor(kActionGrid),
             "Einfahrt \xC3\xBC"
             "ber Weiche 3");
    QTest::keyClick(focused(), Qt::Key_Return);
    ASSERT_EQ(current(), std::make_pair(7, 3));

    key(Qt::Key_L);
    key(Qt::Key_F);
    ASSERT_EQ(current(), std::make_pair(7, 6));
    typeInEditor("=30");
    tabInEditor();
    QTest::keyClick(focused(), Qt::Key_Tab);
    ASSERT_EQ(current(), std::make_pair(7, 10));
    typeInEditor("15");
    tabInEditor();
    ASSERT_EQ(current(), std::make_pair(7, 13));
    click(7, 13);
    QTest::keyClicks(plat::editGridList(kActionGrid), "langsam");
    plat::toolBarAction(kEditorToolBar, 604)->trigger();
    runLoop();
    EXPECT_EQ(FahrplanGeaendert, 0);

    clearTimetable();
    ASSERT_EQ(FahrplanDateiLesenPr(), 0);
    const FahrplanAktionDaten* a = timetableAction(1, 7);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(std::string(1, char(a->buchstabe1)) + char(a->buchstabe2), "BA");
    EXPECT_EQ(a->wert1Text, "12");
    EXPECT_EQ(a->parameterWert2, "V 200");
    EXPECT_EQ(a->ja, 9);
    EXPECT_EQ(a->nein, 70);
    EXPECT_EQ(a->kommentar,
              "Einfahrt \xC3\xBC"
              "ber Weiche 3");
    const FahrplanAktionDaten* b = timetableAction(1, 8);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(std::string(1, char(b->buchstabe1)) + char(b->buchstabe2), "LF");
    EXPECT_EQ(b->wert1Text, "=30");
    EXPECT_EQ(b->parameterWert2, "V 200");
    EXPECT_EQ(b->wert3, "15");
    EXPECT_EQ(b->kommentar, "langsam");
}

// A user's session: a signal test chosen by letters, its state picked in the drop-down by key,
// jump targets replaced after Ctrl+A, a comment cut, pasted and undone in its editor, a comment
// pasted after K; saved, opened again from the menu: the rows and the file hold what was shown.
TEST_F(ActionGrid, ASessionEditedByKeysIsOpenedAgainAsItWasShown) {
    click(6, 3);
    key(Qt::Key_T);
    key(Qt::Key_S);
    ASSERT_EQ(current(), std::make_pair(6, 6));
    typeInEditor("5");
    tabInEditor();
    ASSERT_EQ(current(), std::make_pair(6, 8));
    const std::string firstState = cell(6, 8);
    QTest::keyClick(focused(), Qt::Key_Down);
    EXPECT_NE(cell(6, 8), firstState);
    const std::string state = cell(6, 8);
    QTest::keyClick(focused(), Qt::Key_Tab);
    ASSERT_EQ(current(), std::make_pair(6, 11));
    QTest::keyClick(focused(), Qt::Key_A, Qt::ControlModifier);
    typeInEditor("9");
    EXPECT_EQ(cell(6, 11), "9");
    tabInEditor();
    ASSERT_EQ(current(), std::make_pair(6, 12));
    QTest::keyClick(focused(), Qt::Key_A, Qt::ControlModifier);
    typeInEditor("1");
    tabInEditor();
    ASSERT_EQ(current(), std::make_pair(6, 13));
    auto* edit = qobject_cast<QLineEdit*>(plat::editGridEditor(kActionGrid));
    ASSERT_NE(edit, nullptr);
    typeInEditor("Signal frei");
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(cell(6, 13), "");
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(cell(6, 13), "Signal freiSignal frei");
    QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(cell(6, 13), edit->text().toStdString());
    const std::string comment = cell(6, 13);
    QTest::keyClick(edit, Qt::Key_Return);
    ASSERT_EQ(current(), std::make_pair(7, 3));
    key(Qt::Key_K);
    ASSERT_EQ(current(), std::make_pair(7, 13));
    QApplication::clipboard()->setText(
        QString::fromUtf8("Gr\xC3\xBC\xC3\x9F"
                          "e"));
    QTest::keyClick(focused(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(cell(7, 13),
              "Gr\xC3\xBC\xC3\x9F"
              "e");
    QTest::keyClick(focused(), Qt::Key_Return);
    std::vector<std::vector<std::string>> shown;
    for (int row : {6, 7}) {
        shown.emplace_back();
        for (int col = 3; col <= 13; ++col) shown.back().push_back(cell(row, col));
    }
    EXPECT_EQ(shown[0][5], state);
    EXPECT_EQ(shown[0][8], "9");
    EXPECT_EQ(shown[0][9], "1");
    EXPECT_EQ(shown[0][10], comment);
    const int row = current().first;
    plat::menuItemAction(kEditorMenu, 3)->trigger();
    runLoop();
    ASSERT_EQ(FahrplanGeaendert, 0);
    std::ifstream saved(plat::resolvePath(FahrplanDateiName), std::ios::binary);
    std::stringstream bytes;
    bytes << saved.rdbuf();
    EXPECT_NE(bytes.str().find(" 1,     8,,Kommentar,,,,,,,,0,0,Gr\xFC\xDF"
                               "e,"),
              std::string::npos);

    path_ = FahrplanDateiName;
    plat::editGridSetText(kActionGrid, 7, 13, "");
    plat::menuItemAction(kEditorMenu, 0)->trigger();
    runLoop();
    for (int i = 0; i < 2; ++i)
        for (int col = 3; col <= 13; ++col)
            EXPECT_EQ(cell(6 + i, col), shown[size_t(i)][size_t(col - 3)])
                << "row " << 6 + i << " column " << col;
    EXPECT_EQ(current().first, row);
    EXPECT_EQ(AktionsGitterZeile, row);
    EXPECT_EQ(asked_, std::vector<std::string>{fahrplanText(300)});  // the open requester only
}

// A loco typed into chooser 440 and the window ended or saved straight away, the chooser still
// holding the focus: the end asks, and the save writes the loco.
TEST_F(ActionGrid, ALocoStillInTheChooserIsAskedAboutAndSaved) {
    QTest::keyClick(plat::gadgetWidget(kSequenceSpin), Qt::Key_Up);
    QTest::keyClick(plat::gadgetWidget(kSequenceSpin), Qt::Key_Up);
    runLoop();
    ASSERT_EQ(GewaehlteSequenz, 3);
    ASSERT_EQ(LetzterLokname, "");
    QWidget* chooser = plat::gadgetWidget(kLocoChooser);
    chooser->window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(chooser->window()));
    chooser->setFocus();
    typeText(chooser->window()->focusWidget(), "Lok 7");
    runLoop();
    endAsksAndSaveWrites(" 3,     0,,Lok 7,");
}

// The sequence's loco goes into the timetable file, whose fields commas separate: the chooser
// refuses a comma as it is typed, with the refusal word.
TEST_F(ActionGrid, TheLocoChooserRefusesTheFilesSeparatorAsTyped) {
    QWidget* chooser = plat::gadgetWidget(kLocoChooser);
    chooser->window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(chooser->window()));
    chooser->setFocus();
    plat::setGadgetText(kLocoChooser, "");
    const int refusals = plat::refusedCharacterCount();
    typeText(chooser->window()->focusWidget(), "Lok,7");
    runLoop();
    EXPECT_EQ(plat::gadgetText(kLocoChooser), "Lok7");
    EXPECT_EQ(plat::refusedCharacterCount(), refusals + 1);
}

}  // namespace

// An installation without the loco database: the start warns of it (text 120) and the loco
// list stays empty.
TEST_F(EditorProgram, StartWithoutLocoDatabaseWarns) {
    plat::closeWindow(kEditorWindow);
    std::filesystem::remove("LokDB_V4.dat");
    clearTimetable();
    ASSERT_TRUE(fahrplanStartUp());
    ASSERT_EQ(told_.size(), 1u);
    EXPECT_EQ(told_.front(), fahrplanText(120));
    EXPECT_TRUE(LokListe.empty());
}

namespace {

// What the user does while the file requester of menu 0 waits (here a click on menu item 25) is
// handled once the timetable is open, not thrown away.
TEST_F(ActionGrid, AnEventMadeWhileTheOpenRequesterWaitsIsHandledAfterIt) {
    runLoop();
    editorPreferences.sprungzielAnzeige = 0;
    const std::string file = folder_ + "/Fahrplan/Bahnhof.fp3";
    plat::setRequesterAnswerHook([file](const plat::RequesterCall& c) {
        plat::RequesterAnswer a;
        a.code = plat::IdYes;
        if (c.kind == plat::RequesterKind::OpenFile) {
            plat::postEvent(plat::Event{plat::EventMenu, kEditorWindow, 25, 0, 0, 0});
            a.code = plat::IdOk;
            a.text = file;
        }
        return a;
    });
    plat::menuItemAction(kEditorMenu, 0)->trigger();
    runLoop();
    EXPECT_EQ(editorPreferences.sprungzielAnzeige, 1);
    EXPECT_TRUE(plat::menuItemState(kEditorMenu, 25));
}

// The notice at the end of an import stands over the imported timetable: its name in the title,
// its first sequence in the chooser and the grid, as the user meets them after the notice.
TEST_F(ActionGrid, ImportNoticeShowsOverTheImportedTimetable) {
    std::ofstream("Fahrplan/plan.fpw", std::ios::binary)
        << "1,0,,Rangierlok,Umsetzen,,,,,,,0,0,,\r\n"
           "1,1,,SX-Adresse,Bit setzen (1 von 8),Adr,5,,,Bit,3,0,0,,\r\n";
    path_ = folder_ + "/Fahrplan/plan.fpw";
    std::vector<std::string> shown;
    plat::setRequesterAnswerHook([&](const plat::RequesterCall& c) {
        plat::RequesterAnswer a;
        a.code = plat::IdOk;
        if (c.kind == plat::RequesterKind::OpenFile) a.text = path_;
        if (c.kind == plat::RequesterKind::Message)
            shown = {plat::windowTitle(kEditorWindow), plat::gadgetText(kSequenceChooser), cell(0, 4)};
        return a;
    });
    plat::menuItemAction(kEditorMenu, 6)->trigger();
    runLoop();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_NE(shown[0].find("plan.fp3"), std::string::npos) << shown[0];
    EXPECT_NE(shown[1].find("Umsetzen"), std::string::npos) << shown[1];
    EXPECT_EQ(shown[2], "Bit setzen (1 von 8)");
}

}  // namespace

// A language switch shows the hint of the cell last entered in the new language at once, as
// entering the cell after a start in that language shows it.
TEST_F(ActionGrid, TheHintFollowsALanguageSwitchAtOnce) {
    for (const auto& [row, column] : {std::pair{1, 6}, std::pair{1, 13}}) {
        FahrplanSpracheWechselnPr(1);
        runLoop();
        click(row, column);
        const std::string german = plat::gadgetText(447);
        ASSERT_FALSE(plat::trimBlanks(german).empty()) << column;
        plat::menuItemAction(kEditorMenu, 9)->trigger();  // English
        runLoop();
        ASSERT_EQ(Sprache, 2);
        const std::string english = plat::gadgetText(447);
        click(row, 3);
        click(row, column);
        EXPECT_EQ(english, plat::gadgetText(447)) << column;
        EXPECT_NE(english, german) << column;
    }
}

// The hint line shows the prompt of the action whose column was entered. A cut or an inserted
// gap moves other actions into its row: the hint stays that of the action entered until the user
// enters a cell again.
TEST_F(ActionGrid, TheHintStaysThatOfTheActionEnteredWhenAnotherMovesIntoItsRow) {
    for (int item : {21, 24}) {  // cut, insert an empty action
        SCOPED_TRACE(item);
        click(1, 8);
        const std::string shown = plat::gadgetText(447);
        ASSERT_FALSE(plat::trimBlanks(shown).empty());
        plat::menuItemAction(kEditorMenu, item)->trigger();
        runLoop();
        ASSERT_TRUE(plat::gadgetWidget(kHelpPanel)->isVisible());
        EXPECT_EQ(plat::gadgetText(447), shown);
        click(1, 3);
    }
}
