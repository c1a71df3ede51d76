// The action search and the loco-name replacement, opened from the grid and the menu and
// driven through their windows.
#include "layout/timetable_commands.h"
#include "platform/gui_test_access.h"
#include "tests/support/gui_test_main.h"
#include "tests/timetable_editor/editor_program_fixture.h"

RXV_GUI_TEST_MAIN

namespace {

class SearchReplace : public EditorProgram {
  protected:
    // Runs the steps one after another while the search waits, the last one closing it.
    static void inDialog(std::vector<std::function<void()>> steps) {
        EditorProgram::inDialog(56, std::move(steps));
    }
    // A step that chooses `text` from the open list of combo `nr`, as a click on the item does.
    static std::function<void()> choose(int nr, const std::string& text) {
        return [nr, text] {
            auto* combo = qobject_cast<QComboBox*>(plat::gadgetWidget(nr));
            ASSERT_NE(combo, nullptr);
            const int i = combo->findText(QString::fromStdString(text));
            ASSERT_GE(i, 0) << text;
            combo->showPopup();
            QAbstractItemView* view = combo->view();
            QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier,
                              view->visualRect(view->model()->index(i, 0)).center());
        };
    }
};

TEST_F(SearchReplace, SearchFindsActionsOfAGroupForwardAndBack) {
    std::vector<std::string> found;
    const auto press = [](int button) {
        return [button] { QTest::mouseClick(plat::gadgetWidget(button), Qt::LeftButton); };
    };
    const auto read = [&found] { found.push_back(plat::gadgetText(470)); };
    click(0, 3);  // action 1, group of block commands
    const std::string blockGroup = cell(0, 3);
    // The sample's short group text "B" is shown as the group's name, with its commands.
    inDialog({[] {
                  EXPECT_EQ(plat::gadgetText(468), KommandoTabelle.cell('B', 0, KommandoSpalteGruppenName));
                  EXPECT_GT(plat::countGadgetItems(469), 0);
              },
              [] { plat::setGadgetText(469, ""); }, press(471), read, press(473), read, press(473), read,
              press(472), read, press(472), read,
              [] { QTest::mouseClick(plat::gadgetWidget(475), Qt::LeftButton); }});
    key(Qt::Key_F, Qt::ControlModifier);
    EXPECT_FALSE(plat::windowExists(56));
    // With an empty command every action of the group matches: 1 and 4, nothing after 4;
    // back from 4 finds 1, back from 1 nothing.
    EXPECT_EQ(found, (std::vector<std::string>{"1", "4", "", "1", ""}));
    EXPECT_EQ(blockGroup, timetableAction(1, 4)->gruppe);
}

// The search finds the command itself, whatever language wrote the action's texts: an action
// entered as "Lok" in German is found after a switch to English by "Loco" and the command's
// English text, chosen from the search window's own lists; so is the sample's action written
// with the short group text "L".
TEST_F(SearchReplace, SearchAfterALanguageSwitchFindsTheCommand) {
    typeSpeedStepAction(5);
    click(0, 3);
    ASSERT_EQ(timetableAction(1, 6)->gruppe, "Lok");
    plat::menuItemAction(kEditorMenu, 9)->trigger();  // English
    runLoop();
    const std::string loco = KommandoTabelle.cell('L', 0, KommandoSpalteGruppenName);
    const std::string drive = KommandoTabelle.cell('L', 'F', KommandoSpalteText);
    ASSERT_NE(loco, "Lok");
    const auto press = [](int button) {
        return [button] { QTest::mouseClick(plat::gadgetWidget(button), Qt::LeftButton); };
    };
    std::vector<std::string> found;
    const auto read = [&found] { found.push_back(plat::gadgetText(470)); };
    inDialog({choose(468, loco), choose(469, drive), press(471), read, press(473), read, press(473), read,
              press(475)});
    plat::menuItemAction(kEditorMenu, 27)->trigger();
    runLoop();
    EXPECT_FALSE(plat::windowExists(56));
    EXPECT_EQ(found, (std::vector<std::string>{"2", "6", ""}));
}

// The language switched while the search is open: the group and command chosen stay chosen, shown
// by their names in the new language, with the new language's commands to choose from, and the
// search finds what they name.
TEST_F(SearchReplace, ALanguageSwitchWhileTheSearchIsOpenShowsItsChoiceInTheNewLanguage) {
    runLoop();
    click(1, 3);  // action 2 of the sample: the loco's speed step, written with the short group "L"
    const std::string drive = KommandoTabelle.cell('L', 'F', KommandoSpalteText);
    std::string group, command;
    std::vector<std::string> commands;
    inDialog(
        {choose(469, drive),
         [] { plat::menuItemAction(kEditorMenu, 9)->trigger(); },  // English, in the main window
         [&] {
             group = plat::gadgetText(468);
             command = plat::gadgetText(469);
             for (int i = 0; i < plat::countGadgetItems(469); ++i)
                 commands.push_back(plat::gadgetItemText(469, i));
         },
         // Over to the group and back: the command list is refilled as the command field
         // takes the focus, and the command stays.
         [] { QTest::mouseClick(plat::gadgetWidget(468), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10)); },
         [] { QTest::mouseClick(plat::gadgetWidget(469), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10)); },
         [] { QTest::mouseClick(plat::gadgetWidget(471), Qt::LeftButton); },
         [&command] { command += "|" + plat::gadgetText(469) + "|" + plat::gadgetText(470); },
         [] { QTest::mouseClick(plat::gadgetWidget(475), Qt::LeftButton); }});
    plat::menuItemAction(kEditorMenu, 27)->trigger();
    runLoop();
    ASSERT_FALSE(plat::windowExists(56));
    ASSERT_NE(KommandoTabelle.cell('L', 'F', KommandoSpalteText), drive) << "no switch";
    EXPECT_EQ(group, KommandoTabelle.cell('L', 0, KommandoSpalteGruppenName));
    const std::string english = KommandoTabelle.cell('L', 'F', KommandoSpalteText);
    EXPECT_EQ(command, english + "|" + english + "|2");
    std::vector<std::string> englishCommands;
    for (int second = 48; second <= 90; ++second)
        if (!KommandoTabelle.cell('L', second, KommandoSpalteText).empty())
            englishCommands.push_back(KommandoTabelle.cell('L', second, KommandoSpalteText));
    EXPECT_EQ(commands, englishCommands);
}

// Opened on a row entered in German, after a switch to English the search shows the row's group
// by its English name, with that group's commands to choose from, as before the switch.
TEST_F(SearchReplace, SearchOpenedOnARowAfterALanguageSwitchOffersItsGroupAndCommands) {
    runLoop();
    click(5, 3);
    key(Qt::Key_L);
    key(Qt::Key_F);
    typeInEditor("20");
    tabInEditor();
    click(5, 3);
    ASSERT_EQ(cell(5, 3), "Lok");
    plat::menuItemAction(kEditorMenu, 9)->trigger();  // English
    runLoop();
    click(5, 3);
    std::string group;
    int commands = -1;
    inDialog({[&] {
                  group = plat::gadgetText(468);
                  commands = plat::countGadgetItems(469);
              },
              [] { QTest::mouseClick(plat::gadgetWidget(475), Qt::LeftButton); }});
    key(Qt::Key_F, Qt::ControlModifier);
    EXPECT_FALSE(plat::windowExists(56));
    EXPECT_EQ(group, KommandoTabelle.cell('L', 0, KommandoSpalteGruppenName));
    EXPECT_GT(commands, 0);
}

TEST_F(SearchReplace, LocoNameReplacedInParameterTwoOfARange) {
    ListenVerweis other = createTimetableAction(1, 8);
    other->buchstabe1 = 'H';
    other->wert1Text = "V 200";  // another parameter keeps the name
    EditorProgram::inDialog(54, {[] {
                                     EXPECT_EQ(plat::gadgetText(462), "V 200");
                                     plat::setGadgetText(463, "E 94");
                                     plat::setGadgetText(464, "2");
                                 },
                                 [] { QTest::mouseClick(plat::gadgetWidget(466), Qt::LeftButton); }});
    plat::menuItemAction(kEditorMenu, 26)->trigger();
    runLoop();
    EXPECT_EQ(timetableAction(1, 1)->parameterWert2, "V 200");  // before the range
    EXPECT_EQ(timetableAction(1, 2)->parameterWert2, "E 94");
    EXPECT_EQ(timetableAction(1, 4)->parameterWert2, "E 94");
    EXPECT_EQ(timetableAction(1, 8)->wert1Text, "V 200");
    EXPECT_EQ(timetableAction(1, 0)->gruppe, "E 94");
    EXPECT_EQ(LetzterLokname, "E 94");
    EXPECT_EQ(plat::gadgetText(kLocoChooser), "E 94");
}

TEST_F(SearchReplace, RefusedOrCancelledReplacementKeepsTheActions) {
    struct Case {
        std::string von, bis, oldName;
        int button;
        int message;  // 0: none
    } cases[] = {
        {"5", "5", "V 200", 466, 246},
        {"1", "3000", "V 200", 466, 247},
        {"1", "2999", "X 1", 467, 0},  // cancel: the first list's name becomes the last one
    };
    for (const Case& c : cases) {
        asked_.clear();
        EditorProgram::inDialog(54,
                                {[c] {
                                     plat::setGadgetText(462, c.oldName);
                                     plat::setGadgetText(463, "E 94");
                                     plat::setGadgetText(464, c.von);
                                     plat::setGadgetText(465, c.bis);
                                 },
                                 [c] { QTest::mouseClick(plat::gadgetWidget(c.button), Qt::LeftButton); }});
        LoknameErsetzenPr("");
        EXPECT_EQ(timetableAction(1, 2)->parameterWert2, "V 200");
        EXPECT_EQ(asked_.size(), c.message ? 1u : 0u);
        EXPECT_EQ(LetzterLokname, c.oldName);
        LetzterLokname = "V 200";
    }
}

}  // namespace

namespace {

// Keys typed into a field of the main window one at a time, as the keyboard gives them.
void typeIntoField(int gadget, const QString& text) {
    QWidget* w = plat::gadgetWidget(gadget);
    ASSERT_NE(w, nullptr);
    if (auto* c = qobject_cast<QComboBox*>(w)) w = c->lineEdit();
    if (auto* s = qobject_cast<QAbstractSpinBox*>(w)) w = s->findChild<QLineEdit*>();
    QTest::mouseClick(w, Qt::LeftButton);
    QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
    }
}

// While the search window waits, the main window stays live: a sequence typed into the spin is
// shown in the grid, and a loco typed into the chooser of a sequence without one (completed by the
// type-ahead) is its loco once the chooser is left, which the save writes. The user goes over to
// the main window first, which a window manager makes the active one: keys reach it only so.
TEST_F(SearchReplace, TheMainWindowBesideTheSearchHandlesWhatIsTypedThere) {
    runLoop();
    const struct {
        const char* sequence;
        const char* typed;
        std::string loco;
    } cases[] = {{"5", "Lok 9", "Lok 9"}, {"6", "BR 218", "BR 218 430"}};
    for (const auto& c : cases) {
        const int nr = std::stoi(c.sequence);
        ASSERT_EQ(timetableAction(nr, 0), nullptr);
        std::vector<std::string> shown;
        inDialog({[] { plat::windowWidget(kEditorWindow)->activateWindow(); },
                  [&c] { typeIntoField(kSequenceSpin, c.sequence); },
                  [&shown, &c] {
                      shown.push_back(std::to_string(GewaehlteSequenz));
                      shown.push_back(plat::editGridText(kActionGrid, 0, 3));
                      typeIntoField(kLocoChooser, c.typed);
                  },
                  [] {  // the chooser left for the grid
                      QTest::mouseClick(plat::editGridViewport(kActionGrid), Qt::LeftButton, Qt::NoModifier,
                                        plat::editGridCellRect(kActionGrid, 0, 3).center());
                  },
                  [] { QTest::mouseClick(plat::gadgetWidget(475), Qt::LeftButton); }});
        plat::menuItemAction(kEditorMenu, 27)->trigger();
        runLoop();
        EXPECT_FALSE(plat::windowExists(56));
        const FahrplanAktionDaten* first = timetableAction(nr, 1);
        EXPECT_EQ(shown, (std::vector<std::string>{c.sequence, first ? first->gruppe : ""}));
        EXPECT_EQ(GewaehlteSequenz, nr);
        ASSERT_NE(timetableAction(nr, 0), nullptr) << c.typed;
        EXPECT_EQ(timetableAction(nr, 0)->gruppe, c.loco);
        EXPECT_EQ(plat::gadgetText(kLocoChooser), c.loco);
        plat::toolBarAction(kEditorToolBar, 604)->trigger();
        runLoop();
        std::string bytes;
        plat::readBytes("Fahrplan/Bahnhof.fp3", bytes);
        EXPECT_NE(bytes.find(" " + std::string(c.sequence) + ",     0,," + c.loco + ","), std::string::npos);
    }
}

// The loco-name replacement, the range copy and the print dialog are modal: the main window takes
// no input while they wait, and what still comes for it meanwhile (here its menu item 25, the
// jump-target display switch) is kept for the main loop, which handles it once the dialog is gone.
TEST_F(SearchReplace, TheDialogsWithOKAndCancelAreModal) {
    runLoop();
    const struct {
        int window, menu, cancel;
    } dialogs[] = {{54, 26, 467}, {55, 28, 461}, {55, 30, 461}, {57, 7, 481}};
    for (const auto& d : dialogs) {
        bool modal = false;
        const int display = editorPreferences.sprungzielAnzeige;
        EditorProgram::inDialog(d.window, {[&modal, d] {
                                    modal = plat::windowWidget(d.window)->isModal();
                                    plat::postEvent(plat::Event{plat::EventMenu, kEditorWindow, 25, 0, 0, 0});
                                    QTest::mouseClick(plat::gadgetWidget(d.cancel), Qt::LeftButton);
                                }});
        plat::menuItemAction(kEditorMenu, d.menu)->trigger();
        runLoop();
        EXPECT_TRUE(modal) << d.window;
        EXPECT_FALSE(plat::windowExists(d.window)) << d.window;
        EXPECT_NE(editorPreferences.sprungzielAnzeige, display) << d.window;
    }
}

}  // namespace
