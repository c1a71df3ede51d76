// Copying and moving ranges of actions (window 55) and copying or importing sequences,
// through the dialog filled and confirmed with real clicks.
#include <map>

#include "tests/support/gui_test_main.h"
#include "tests/timetable_editor/editor_program_fixture.h"
#include "timetable_editor/commands.h"
#include "timetable_editor/dialog_loop.h"

RXV_GUI_TEST_MAIN

namespace {

class RangeOperations : public EditorProgram {
  protected:
    // Fills the dialog's fields and boxes, then presses OK; a refusal is answered by the
    // requester hook, after which cancel closes the dialog.
    void confirm(std::vector<std::pair<int, std::string>> fields,
                 std::vector<std::pair<int, int>> boxes = {}) {
        inDialog(kDialogWindow, {[fields, boxes] {
                                     for (const auto& f : fields) plat::setGadgetText(f.first, f.second);
                                     for (const auto& b : boxes) plat::setGadgetState(b.first, b.second);
                                     QTest::mouseClick(plat::gadgetWidget(460), Qt::LeftButton);
                                 },
                                 [] { QTest::mouseClick(plat::gadgetWidget(461), Qt::LeftButton); }});
    }
    // Presses OK on the dialog as it stands after `fields` are typed; once the refusal is
    // answered, notes the texts of `watched` and cancels.
    void refuseAndNote(std::vector<std::pair<int, std::string>> fields, std::vector<int> watched,
                       std::map<int, std::string>& seen) {
        inDialog(kDialogWindow, {[fields] {
                                     for (const auto& f : fields) plat::setGadgetText(f.first, f.second);
                                     QTest::mouseClick(plat::gadgetWidget(460), Qt::LeftButton);
                                 },
                                 [watched, &seen] {
                                     for (int nr : watched) seen[nr] = plat::gadgetText(nr);
                                     QTest::mouseClick(plat::gadgetWidget(461), Qt::LeftButton);
                                 }});
    }
    std::string kind(int seq, int nr) {
        const FahrplanAktionDaten* a = timetableAction(seq, nr);
        return a ? std::string(1, char(a->buchstabe1)) + char(a->buchstabe2) : "";
    }
};

TEST_F(RangeOperations, CopyAndMoveARangeWithTheirTargets) {
    const std::string k1 = kind(1, 1), k2 = kind(1, 2), k3 = kind(1, 3);
    struct Case {
        int mode;
        bool shiftTargets;
        std::vector<std::string> expected;  // actions 1..6 after the operation
        int ja3;                            // JA of the old action 1 at its new place
    } cases[] = {
        {0, true, {k1, k2, k1, k2, k3, ""}, 4},
        {0, false, {k1, k2, k1, k2, k3, ""}, 2},
        {1, true, {"", "", k1, k2, k3, ""}, 4},
    };
    for (const Case& c : cases) {
        clearTimetable();
        FahrplanDateiLesenPr();
        confirm({{452, "1"}, {453, "3"}, {454, "3"}}, {{455, c.shiftTargets}, {458, 1}});
        AktionenBereichKopierenPr(c.mode);
        for (int nr = 1; nr <= 6; ++nr)
            EXPECT_EQ(kind(1, nr), c.expected[size_t(nr - 1)]) << c.mode << " " << nr;
        ASSERT_NE(timetableAction(1, 3), nullptr);
        EXPECT_EQ(timetableAction(1, 3)->ja, c.ja3);
        EXPECT_EQ(timetableAction(1, 3)->nein, c.shiftTargets ? 3 : 1);
        EXPECT_FALSE(plat::windowExists(kDialogWindow));
        EXPECT_EQ(current(), std::make_pair(2, 3));
        EXPECT_EQ(editorPreferences.kopie.nachAkt, 3);
    }
}

// Ctrl+Z after a range was copied or moved puts every action the range touched back as it
// was, jump targets included; a second Ctrl+Z has nothing left to take back.
TEST_F(RangeOperations, UndoAfterARangeRestoresTheActionsAsTheyWere) {
    const auto snapshot = [this] {
        std::string s;
        for (int nr = 1; nr <= 8; ++nr) {
            const FahrplanAktionDaten* a = timetableAction(1, nr);
            s += kind(1, nr) +
                 (a ? "/" + std::to_string(a->ja) + "/" + std::to_string(a->nein) + "/" + a->wert1Text + "/" +
                          a->kommentar
                    : std::string("-")) +
                 "|";
        }
        return s;
    };
    for (const int mode : {0, 1}) {
        clearTimetable();
        FahrplanDateiLesenPr();
        SequenzAnzeigenPr();
        const std::string before = snapshot();
        const std::string row4 = actionAt(4);
        confirm({{452, "1"}, {453, "3"}, {454, "3"}}, {{455, 1}, {458, 1}});
        AktionenBereichKopierenPr(mode);
        ASSERT_NE(snapshot(), before) << mode;
        key(Qt::Key_Z, Qt::ControlModifier);
        runLoop();
        EXPECT_EQ(snapshot(), before) << mode;
        EXPECT_EQ(actionAt(4), row4) << mode;  // the grid shows them again
        key(Qt::Key_Z, Qt::ControlModifier);
        runLoop();
        EXPECT_EQ(snapshot(), before) << mode;
    }
}

TEST_F(RangeOperations, RefusedRangesChangeNothing) {
    const std::string before = kind(1, 1) + kind(1, 2) + kind(1, 3) + kind(1, 4);
    // von = bis, a number beyond 2999, and targets shifted below action 1.
    ListenVerweis a = createTimetableAction(1, 10);
    a->buchstabe1 = 'B';
    a->ja = 5;
    a->nein = 6;
    // JA alone: the NEIN of 0 moves with it, below action 1.
    ListenVerweis b = createTimetableAction(1, 40);
    b->buchstabe1 = 'B';
    b->ja = 45;
    b->nein = 0;
    struct Case {
        std::vector<std::pair<int, std::string>> fields;
    } cases[] = {
        {{{452, "2"}, {453, "5"}, {454, "2"}}},
        {{{452, "1"}, {453, "3000"}, {454, "2"}}},
        {{{452, "10"}, {453, "1"}, {454, "11"}}},
        {{{452, "40"}, {453, "35"}, {454, "41"}}},
    };
    for (const Case& c : cases) {
        asked_.clear();
        confirm(c.fields, {{455, 1}});
        AktionenBereichKopierenPr(0);
        ASSERT_EQ(asked_.size(), 1u);
        EXPECT_EQ(asked_[0], fahrplanText(189));
        EXPECT_EQ(kind(1, 1) + kind(1, 2) + kind(1, 3) + kind(1, 4), before);
        EXPECT_EQ(timetableAction(1, 10)->ja, 5);
        EXPECT_EQ(timetableAction(1, 35), nullptr);
        EXPECT_FALSE(plat::windowExists(kDialogWindow));
    }
}

// Near the last place a copy leaves out the targets beyond 2999; a move that would push an action
// there is refused (it would be lost), while one whose sources there are empty goes ahead.
TEST_F(RangeOperations, AMoveNeverPushesActionsBeyondTheLastPlace) {
    const auto place = [](int nr, char letter) {
        ListenVerweis a = createTimetableAction(1, nr);
        a->buchstabe1 = uint8_t(letter);
        a->gruppe = std::string(1, letter);
    };
    const auto tail = [this] {
        std::string s;
        for (int nr = 2994; nr <= 2999; ++nr) s += kind(1, nr).substr(0, 1) + "|";
        return s;
    };
    struct Case {
        int mode;
        std::string sources;  // the letters at 2996..2999 ('-': none)
        bool refused;
        std::string after;  // 2994..2999
    } cases[] = {
        {1, "ABCD", true, "||A|B|C|D|"},
        {1, "AB--", false, "||||A|B|"},
        {0, "ABCD", false, "||A|B|A|B|"},
    };
    for (const Case& c : cases) {
        for (int nr = 2994; nr <= 2999; ++nr) deleteTimetableAction(1, nr);
        for (int i = 0; i < 4; ++i)
            if (c.sources[size_t(i)] != '-') place(2996 + i, c.sources[size_t(i)]);
        asked_.clear();
        told_.clear();
        confirm({{452, "2996"}, {453, "2998"}, {454, "2999"}});
        AktionenBereichKopierenPr(c.mode);
        EXPECT_EQ(tail(), c.after) << c.mode << " " << c.sources;
        ASSERT_EQ(asked_.size(), c.refused ? 1u : 0u) << c.mode << " " << c.sources;
        if (c.refused) EXPECT_NE(told_[0].find(fahrplanText(412)), std::string::npos) << told_[0];
    }
}

TEST_F(RangeOperations, SequenceCopyWithinTheTimetable) {
    // Onto itself is refused.
    confirm({{450, "1"}, {451, "1"}});
    SequenzImportierenPr(0);
    ASSERT_EQ(asked_.size(), 1u);

    confirm({{450, "1"}, {451, "7"}, {452, "1"}, {453, "1"}, {454, "2999"}}, {{455, 1}, {458, 1}, {459, 0}});
    SequenzImportierenPr(0);
    EXPECT_EQ(kind(7, 1), kind(1, 1));
    EXPECT_EQ(kind(7, 3).substr(0, 1), "I");
    EXPECT_EQ(timetableAction(7, 3)->wert1Text, "7");  // the timer follows the sequence
    ASSERT_NE(timetableAction(7, 0), nullptr);
    EXPECT_EQ(timetableAction(7, 0)->gruppe, "V 200");
    EXPECT_EQ(editorPreferences.kopie.nachSeq, 7);
}

TEST_F(RangeOperations, SequenceImportedFromAnotherFileShiftedByTheOffset) {
    SequenzImportQuelle = std::string(RXV_FIXTURES_DIR) + "/timetable_import_sequence_3.fp3";
    confirm({{450, "3"}, {451, "5"}, {452, "1"}, {453, "11"}, {454, "2999"}}, {{455, 0}, {458, 1}, {459, 1}});
    SequenzImportierenPr(1);
    EXPECT_EQ(kind(5, 11).substr(0, 1), "I");
    EXPECT_EQ(timetableAction(5, 11)->wert1Text, "3");
    EXPECT_EQ(kind(5, 12), "LF");
    EXPECT_EQ(kind(5, 13), "");
    ASSERT_NE(timetableAction(5, 14), nullptr);
    EXPECT_EQ(timetableAction(5, 14)->wert1Text, "11");  // an action number follows the offset
    EXPECT_EQ(timetableAction(5, 0)->gruppe, "BR 50");
    EXPECT_EQ(timetableAction(5, 0)->kommandoText, "Import Nord");
    EXPECT_EQ(timetableAction(5, 1), nullptr);  // sequence 4 of the file stays out
    EXPECT_TRUE(SequenzImportListe.size() >= 3u);
}

TEST_F(RangeOperations, ALaterFailedCheckGivesTheMessage) {
    ASSERT_NE(fahrplanText(66).find("'von Aktion' ist größer oder gleich 'bis Aktion'"), std::string::npos);
    const std::string vonNotBelowBis = fahrplanText(190) + fahrplanText(66) + "      " + "    ";
    struct Case {
        std::vector<std::pair<int, std::string>> fields;
        std::string message;
        std::map<int, std::string> left;  // the fields after the refusal
    } cases[] = {
        // von outside the actions and not below bis: the second message stands, von is kept.
        {{{452, "3000"}, {453, "5"}, {454, "2"}}, vonNotBelowBis, {{452, "3000"}, {453, "5"}, {454, "2"}}},
        // nach and bis outside: bis is named and emptied, nach stays as typed.
        {{{452, "1"}, {453, "3000"}, {454, "3001"}},
         fahrplanText(190) + outsideRange(188, "3001", 2999) + "    ",
         {{452, "1"}, {453, "3000"}, {454, ""}}},
    };
    for (const Case& c : cases) {
        told_.clear();
        std::map<int, std::string> seen;
        refuseAndNote(c.fields, {452, 453, 454}, seen);
        AktionenBereichKopierenPr(0);
        ASSERT_EQ(told_.size(), 1u);
        EXPECT_EQ(told_[0], c.message);
        EXPECT_EQ(seen, c.left);
    }
}

TEST_F(RangeOperations, SequenceCopyOrImportRefusesTargetsLeavingTheActions) {
    const std::string file = folder_ + "/jumps.fp3";
    std::ofstream(file, std::ios::binary) << " 3,     4,,G,Aktion Nummer,Akt,1,,,,,0,0,,23,7,\r\n"
                                             " 3,     5,,G,Aktion Nummer,Akt,4294967297,,,,,0,0,,23,7,\r\n"
                                             " 3,     6,,G,Aktion Nummer,Akt,2147483647,,,,,0,0,,23,7,\r\n"
                                             " 3,    10,,B,Block frei,Blk,5,,,,,11,20,,40,97,\r\n"
                                             " 3,    30,,B,Block frei,Blk,5,,,,,35,0,,40,97,\r\n";
    SequenzImportQuelle = file;
    ListenVerweis own = createTimetableAction(1, 10);
    own->buchstabe1 = 'B';
    own->ja = 5;
    own->nein = 6;
    ListenVerweis jaOnly = createTimetableAction(1, 30);
    jaOnly->buchstabe1 = 'B';
    jaOnly->ja = 35;
    jaOnly->nein = 0;
    struct Case {
        int ausDatei;
        std::vector<std::pair<int, std::string>> fields;
        bool refused;
    } cases[] = {
        {1, {{450, "3"}, {451, "5"}, {452, "4"}, {453, "1"}, {454, "4"}}, true},  // value 1 -> -2
        // Values 1 beyond 32 bits: 2^32 + 1 + 1 does not wrap onto action 2, 2^31 - 1 + 1 does
        // not overflow.
        {1, {{450, "3"}, {451, "5"}, {452, "5"}, {453, "6"}, {454, "5"}}, true},
        {1, {{450, "3"}, {451, "5"}, {452, "6"}, {453, "7"}, {454, "6"}}, true},
        {1, {{450, "3"}, {451, "5"}, {452, "10"}, {453, "2990"}, {454, "10"}}, true},   // NEIN -> 3000
        {0, {{450, "1"}, {451, "7"}, {452, "10"}, {453, "1"}, {454, "10"}}, true},      // JA -> -4
        {1, {{450, "3"}, {451, "5"}, {452, "30"}, {453, "25"}, {454, "30"}}, true},     // NEIN 0 -> -5
        {0, {{450, "1"}, {451, "7"}, {452, "30"}, {453, "25"}, {454, "30"}}, true},     // NEIN 0 -> -5
        {1, {{450, "3"}, {451, "5"}, {452, "10"}, {453, "2989"}, {454, "10"}}, false},  // NEIN -> 2999
    };
    for (const Case& c : cases) {
        told_.clear();
        const size_t before = FahrplanAktionListe.size();
        confirm(c.fields);
        SequenzImportierenPr(c.ausDatei);
        EXPECT_FALSE(plat::windowExists(kDialogWindow));
        if (c.refused) {
            ASSERT_EQ(told_.size(), 1u) << c.fields[2].second;
            EXPECT_EQ(told_[0], fahrplanText(190) + fahrplanText(391) + "    ");
            EXPECT_EQ(FahrplanAktionListe.size(), before);
        } else {
            EXPECT_TRUE(told_.empty());
            ASSERT_NE(timetableAction(5, 2989), nullptr);
            EXPECT_EQ(timetableAction(5, 2989)->ja, 2990);
            EXPECT_EQ(timetableAction(5, 2989)->nein, 2999);
        }
    }
}

TEST_F(RangeOperations, AnUnreadableImportFileChangesNothing) {
    const std::string before = kind(1, 1) + kind(1, 2) + kind(1, 3);
    std::filesystem::create_directory(folder_ + "/folder.fp3");
    for (const std::string& chosen : {folder_ + "/missing.fp3", folder_ + "/folder.fp3"}) {
        path_ = chosen;
        // Were the dialog opened, this would import sequence 3 over actions 1..2999 of sequence 1.
        confirm({{450, "3"}, {451, "1"}, {452, "1"}, {453, "1"}, {454, "2999"}});
        SequenzImportDateiWaehlenPr();
        EXPECT_FALSE(plat::windowExists(kDialogWindow));
        EXPECT_EQ(kind(1, 1) + kind(1, 2) + kind(1, 3), before) << chosen;
        EXPECT_EQ(asked_, std::vector<std::string>{fahrplanText(148)});  // only the file requester
        asked_.clear();
    }
}

}  // namespace

namespace {

// Whether the platform shows a text the program puts into a field whole, beyond the field's
// maximum length (which bounds what the user types).
bool programTextShownWhole() {
    plat::openWindow(90, 0, 0, 100, 40, "", plat::WinInvisible);
    plat::useGadgetList(90);
    plat::stringGadget(9001, 0, 0, 60, 20, "");
    plat::setStringMaxLength(9001, 2);
    plat::setGadgetText(9001, "100");
    const bool whole = plat::gadgetText(9001) == "100";
    plat::closeWindow(90);
    plat::useGadgetList(kEditorWindow);
    return whole;
}

// The sweep of the fields with a maximum length that the editor fills: each, filled with the
// longest value the editor stores or derives for it, reads back whole: the range fields from the
// preferences the dialogs store, the sequences, the print range, and the import's target after
// sequence 99 ("100", beyond what the user may type, refused at OK rather than cut to "10").
class FieldSweep : public RangeOperations {
  protected:
    struct Dialog {
        int menu, window, cancel;
        std::vector<std::pair<int, std::string>> fields;
    };
    void sweep(const std::vector<Dialog>& dialogs) {
        SequenceImportOptions& k = editorPreferences.kopie;
        k.vonAkt = k.nachAkt = k.bisAkt = 9999;  // four digits, the most the fields take and store
        k.nachSeq = 0;
        GewaehlteSequenz = 99;
        for (const Dialog& d : dialogs) {
            std::map<int, std::string> shown;
            inDialog(d.window, {[&shown, d] {
                         for (const auto& f : d.fields) shown[f.first] = plat::gadgetText(f.first);
                         QTest::mouseClick(plat::gadgetWidget(d.cancel), Qt::LeftButton);
                     }});
            plat::menuItemAction(kEditorMenu, d.menu)->trigger();
            runLoop();
            for (const auto& f : d.fields) EXPECT_EQ(shown[f.first], f.second) << "field " << f.first;
        }
    }
};

TEST_F(FieldSweep, FieldsTheEditorFillsWithinTheirLimitReadBackWhole) {
    sweep({{28, kDialogWindow, 461, {{452, "9999"}, {453, "9999"}, {454, "9999"}}},
           {30, kDialogWindow, 461, {{450, "99"}, {452, "9999"}, {453, "9999"}, {454, "9999"}}},
           {7, 57, 481, {{479, ""}, {482, "1"}, {483, "2999"}}}});
}

TEST_F(FieldSweep, AFieldTheEditorFillsBeyondItsLimitReadsBackWhole) {
    if (!programTextShownWhole())
        GTEST_SKIP() << "the platform still cuts what a program puts into a field to its maximum length";
    sweep({{30, kDialogWindow, 461, {{451, "100"}}}});
}

}  // namespace
