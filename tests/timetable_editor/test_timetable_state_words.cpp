// The timetable editor's half of the state words that the editor and the desk share
// (tests/support/timetable_state_cases.h; the desk's half is in tests/desk/
// test_command_executor.cpp): in German and in English, every word the editor offers in a
// command's state column is chosen in the list by keys, saved, and the file holds the word the
// desk reads; the help line names the words; the rows pass the row check in the other language
// and show its words there.
#include <QTest>
#include <map>
#include <string>
#include <vector>

#include "layout/timetable_commands.h"
#include "layout/timetable_file.h"
#include "layout/timetable_states.h"
#include "platform/files.h"
#include "platform/gui_test_access.h"
#include "platform/text.h"
#include "tests/support/gui_test_main.h"
#include "tests/support/timetable_state_cases.h"
#include "tests/timetable_editor/editor_program_fixture.h"
#include "timetable_editor/commands.h"
#include "timetable_editor/editor_preferences.h"
#include "timetable_editor/editor_state.h"

RXV_GUI_TEST_MAIN

namespace {

using statecases::Case;

class StateWords : public EditorProgram {
  protected:
    QWidget* focused() { return plat::editGridList(kActionGrid)->window()->focusWidget(); }

    // The items of the list the focused state cell offers.
    std::vector<std::string> offered() {
        std::vector<std::string> items;
        auto* list = qobject_cast<QComboBox*>(focused());
        if (!list) return items;
        for (int i = 0; i < list->count(); ++i) items.push_back(list->itemText(i).toStdString());
        return items;
    }

    // Enters the command of `c` on the empty `row` by its letters, object 5, the case's word
    // chosen in the list by keys, and whatever else the row asks for, to the next row.
    void enterRow(int row, const Case& c) {
        click(row, 3);
        key(Qt::Key(c.letter1));
        key(Qt::Key(c.letter2));
        ASSERT_EQ(current(), std::make_pair(row, 6));
        typeInEditor("5");
        tabInEditor();
        ASSERT_EQ(current(), std::make_pair(row, 8));
        std::vector<std::string> words;
        for (const Case& o : statecases::cases())
            if (o.kommando == c.kommando && o.language == c.language) words.push_back(o.offered);
        const std::vector<std::string> items = offered();
        ASSERT_EQ(items, words) << "the list of " << c.letter1 << c.letter2;
        // The help line names the words the list offers.
        for (const std::string& word : words)
            EXPECT_NE(plat::gadgetText(447).find(word), std::string::npos) << plat::gadgetText(447);
        QTest::keyClick(focused(), Qt::Key_Home);
        for (const std::string& item : items) {
            if (item == c.offered) break;
            QTest::keyClick(focused(), Qt::Key_Down);
        }
        EXPECT_EQ(cell(row, 8), c.offered);
        QTest::keyClick(focused(), Qt::Key_Tab);
        for (int i = 0; i < 6 && current() != std::make_pair(row, 13); ++i) {
            const int column = current().second;
            ASSERT_EQ(current().first, row) << c.offered;
            if (column == 10) typeInEditor("5");  // the counter's value, the turnout's time
            if (column == 10 || column == 11 || column == 12) tabInEditor();
        }
        ASSERT_EQ(current(), std::make_pair(row, 13)) << c.offered;
        QTest::keyClick(focused(), Qt::Key_Return);
        runLoop();
        EXPECT_TRUE(asked_.empty()) << c.offered << ": " << (told_.empty() ? "" : told_.front());
        EXPECT_EQ(cell(row, 8), c.offered);
    }

    // Field 9 of the saved line of action `aktion` of sequence 1.
    static std::string savedWord(const std::vector<std::string>& lines, int aktion) {
        for (const std::string& line : lines) {
            TimetableFields f;
            if (!cutTimetableLine(line, f) || timetableNumber(f[0], false) != 1 ||
                timetableNumber(f[1], false) != aktion)
                continue;
            return f[8];
        }
        return "(no line)";
    }
};

TEST_F(StateWords, EveryWordOfferedIsSavedAsTheDeskReadsItAndHoldsInTheOtherLanguage) {
    for (const int language : {1, 2}) {
        SCOPED_TRACE(language == 1 ? "German" : "English");
        FahrplanSpracheWechselnPr(language);
        runLoop();
        // German rows from 10 on, English ones from 60 on.
        std::map<int, const Case*> rows;
        int row = language == 1 ? 9 : 59;
        for (const Case& c : statecases::cases()) {
            if (c.language != language) continue;
            enterRow(row, c);
            rows[row++] = &c;
        }
        plat::toolBarAction(kEditorToolBar, 604)->trigger();
        runLoop();
        std::vector<std::string> lines;
        ASSERT_EQ(plat::readLines(plat::resolvePath(FahrplanDateiName), lines), plat::FileStatus::Ok);
        for (const auto& [r, c] : rows) EXPECT_EQ(savedWord(lines, r + 1), c->fileWord) << c->offered;

        // In the other language the rows pass the check and show that language's word of the
        // same meaning, so that the list the cell opens offers it.
        FahrplanSpracheWechselnPr(3 - language);
        runLoop();
        for (const auto& [r, c] : rows) {
            AktionsGitterZeile = r;
            EXPECT_TRUE(AktionZeilePruefenPr(0)) << c->offered;
        }
        EXPECT_TRUE(asked_.empty()) << (told_.empty() ? "" : told_.front());
        for (const auto& [r, c] : rows) {
            for (const Case& o : statecases::cases()) {
                if (o.kommando != c->kommando || o.language == language || o.meaning != c->meaning) continue;
                EXPECT_EQ(cell(r, 8), o.offered) << c->offered;
            }
        }
    }
}

// Words the desk reads by their first letter (the turnout commands' mode, the counter test) as
// other timetables hold them: "warten" and "testen" of an imported old timetable, "G" and "k" of
// the old help line. In either language the rows pass the check and show the word of their
// meaning; a word whose letter names no mode of its command is still refused.
TEST_F(StateWords, FirstLetterWordsFromOtherTimetablesHoldInBothLanguages) {
    const std::vector<std::string> lines = {
        " 1,     1,,W,schalten auf gerade,Wei,5,Test,warten,KZt,5,0,0,,90,31,",
        " 1,     2,,W,umschalten,Wei,5,Test,testen,KZt,5,3,4,,92,31,",
        " 1,     3,,T,ob Zählerstand erreicht,Zlr,5,Test,G,Wert,5,4,5,,82,127,",
        " 1,     4,,T,ob Zählerstand erreicht,Zlr,5,Test,k,Wert,5,5,6,,82,127,",
        " 1,     5,,T,ob Zählerstand erreicht,Zlr,5,Test,x,Wert,5,6,7,,82,127,",
    };
    ASSERT_EQ(plat::writeLines("Fahrplan/Alt.fp3", lines), plat::FileStatus::Ok);
    FahrplanDateiName = "Fahrplan\\Alt.fp3";
    FahrplanDateiLesenPr();
    const struct {
        int row;
        const char* german;
        const char* english;
    } kRows[] = {
        {0, "warten", "wait"}, {1, "testen", "test"}, {2, "größer", "greater"}, {3, "kleiner", "less"}};
    for (const int language : {1, 2}) {
        SCOPED_TRACE(language == 1 ? "German" : "English");
        FahrplanSpracheWechselnPr(language);
        SequenzAnzeigenPr(1);
        runLoop();
        for (const auto& r : kRows) {
            AktionsGitterZeile = r.row;
            EXPECT_TRUE(AktionZeilePruefenPr(0)) << r.german;
            EXPECT_EQ(cell(r.row, 8), language == 1 ? r.german : r.english);
        }
        EXPECT_TRUE(asked_.empty()) << (told_.empty() ? "" : told_.front());
        AktionsGitterZeile = 4;
        EXPECT_FALSE(AktionZeilePruefenPr(0)) << "x names no comparison";
        asked_.clear();
        told_.clear();
    }
}

// A timetable written before the editor stored the desk's words holds the words its lists then
// offered ("besetzt", "Halt", "abzweig", "reserviert"): the editor shows them as their state and
// passes their rows, so a save writes the word the desk reads for that state; the desk read
// these words as no state at all. A word that names no state stays as it is and is refused.
TEST_F(StateWords, WordsOfAnEarlierEditorAreSavedAsTheDeskReadsThem) {
    FahrplanSpracheWechselnPr(1);
    const std::vector<std::string> lines = {
        " 1,     1,,T,Block,Blk,5,ob,besetzt,,,2,3,,65,111,",
        " 1,     2,,T,Signal,Sig,5,ob,Halt,,,3,4,,76,111,",
        " 1,     3,,T,Weiche,Wei,5,ob,abzweig,,,4,5,,80,111,",
        " 1,     4,,T,Block,Blk,5,ob,reserviert,,,5,6,,65,111,",
        " 1,     5,,T,Block,Blk,5,ob,egal,,,6,7,,65,111,",
    };
    ASSERT_EQ(plat::writeLines("Fahrplan/Frueher.fp3", lines), plat::FileStatus::Ok);
    FahrplanDateiName = "Fahrplan\\Frueher.fp3";
    FahrplanDateiLesenPr();
    SequenzAnzeigenPr(1);
    runLoop();
    plat::toolBarAction(kEditorToolBar, 604)->trigger();
    runLoop();
    std::vector<std::string> saved;
    ASSERT_EQ(plat::readLines(plat::resolvePath(FahrplanDateiName), saved), plat::FileStatus::Ok);
    const char* expected[] = {"belegt", "HP0", "rund", "angefordert", "egal"};
    for (int aktion = 1; aktion <= 5; ++aktion)
        EXPECT_EQ(savedWord(saved, aktion), expected[aktion - 1]) << "action " << aktion;
    EXPECT_EQ(cell(0, 8), "besetzt");
    EXPECT_EQ(cell(1, 8), "Halt");
}

// A turnout command in its test mode goes on at its JA or its NEIN target, which the desk takes as
// they stand: a row left before the targets were entered (they are 0, no action) is refused as a
// branching command's row is, and the cursor goes back to JA. The other modes need none.
TEST_F(StateWords, ATurnoutCommandTestingItsPositionNeedsItsTargets) {
    FahrplanSpracheWechselnPr(1);
    runLoop();
    for (const int downs : {1, 2}) {
        SCOPED_TRACE(downs == 2 ? "testen" : "warten");
        const int row = downs == 2 ? 200 : 210;  // below the sample timetable's actions
        click(row, 3);
        key(Qt::Key_W);
        key(Qt::Key_G);
        typeInEditor("5");
        tabInEditor();
        ASSERT_EQ(current(), std::make_pair(row, 8));
        QTest::keyClick(focused(), Qt::Key_Home);
        for (int i = 0; i < downs; ++i) QTest::keyClick(focused(), Qt::Key_Down);
        QTest::keyClick(focused(), Qt::Key_Tab);
        runLoop();
        ASSERT_EQ(current(), std::make_pair(row, 10));
        typeInEditor("5");
        // The user clicks another row before reaching the targets.
        click(row + 3, 3);
        if (downs == 2) {
            ASSERT_EQ(told_.size(), 1u);
            EXPECT_NE(told_.front().find(fahrplanText(218)), std::string::npos) << told_.front();
            EXPECT_EQ(current(), std::make_pair(row, 11));
        } else {
            EXPECT_TRUE(told_.empty()) << told_.front();
            EXPECT_EQ(current(), std::make_pair(row + 3, 3));
        }
        asked_.clear();
        told_.clear();
    }
}

}  // namespace
