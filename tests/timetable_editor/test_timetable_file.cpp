// The timetable file as the editor writes and reads it, the save-as choice, the state file
// "Cadelvin.dat" and the model operations the file relies on.
#include <gtest/gtest.h>

#include <filesystem>

#include "common/language.h"
#include "layout/timetable_file.h"
#include "tests/timetable_editor/editor_test_util.h"
#include "timetable_editor/editor_preferences.h"
#include "timetable_editor/timetable_io.h"
#include "timetable_editor/timetable_model.h"

namespace {

// Fixture for the timetable file tests. The editor's state is global: the record list, the index
// by sequence and action, the chosen sequence and row, and the file name. So each test starts from
// a reset editor, sets those globals, calls the reader or writer and then checks the globals and
// the bytes on disk. Boxes and warnings are caught in vectors instead of being shown.
class TimetableFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        resetEditor();
        // Both callbacks hold this, so they are valid only while the test object lives; SetUp
        // installs them anew for each test. A box is kept as caption, a bar and its text, which
        // lets one string comparison check both.
        services.warningBox = [this](const std::string& c, const std::string& t) {
            warnings.push_back(c + "|" + t);
        };
        services.messageBox = [this](const std::string& c, const std::string& t, bool) {
            boxes.push_back(c + "|" + t);
        };
    }
    // The editor's German language file as shipped, for the boxes' words.
    static void useShippedGermanTexts() {
        // The path and the language number must be set before the texts are read. Only tests that
        // compare the words of a box need this call.
        SprachDateiTabelle[1][0] = std::string(RXV_SOURCE_DIR) + "/data/Fahrplan_V4.Lang_DE";
        Sprache = 1;
        FahrplanSpracheLesenPr();
    }
    // An action with its letters set from the number, as the grid makes it.
    static FahrplanAktionDaten& action(int s, int n, int kommando) {
        // Tests hold several of these references at once and still write through the earlier ones,
        // so they rely on a record staying where it is when later ones are added.
        FahrplanAktionDaten& a = *createTimetableAction(s, n);
        a.kommando = static_cast<int16_t>(kommando);
        commandLetters(kommando, a.buchstabe1, a.buchstabe2);
        return a;
    }
    TempFolder folder;
    std::vector<std::string> warnings, boxes;
};

// The records are made out of order, sequence 3 before 1 and 2, yet the lines come out sorted by
// sequence and action. Each action line has 16 commas, and the numbers are padded to 2 and 5
// places.
TEST_F(TimetableFileTest, WritesTheExpectedLines) {
    FahrplanAktionDaten& head = action(3, 0, 0);
    head.gruppe = "V 200";
    head.kommandoText = "Pendel";
    FahrplanAktionDaten& ba = action(3, 12, KommandoBlockAnfordern);
    ba.bezeichnung1 = "xyz";  // value 1 given: label 1 from the table whatever it held
    ba.wert1Text = "=G1";
    ba.bezeichnung2 = "Meine";  // a label 2 of its own stays
    ba.parameterWert2 = "V 200";
    ba.ja = 2;
    ba.nein = 1;
    ba.kommentar = "Gleis 1";
    FahrplanAktionDaten& lf = action(3, 13, KommandoLokFahrstufe);
    lf.wert1Text = "40";
    lf.parameterWert2 = "V 200";  // blank labels 2 and 3 come from the table
    lf.wert3 = "10";
    action(1, 2999, 200).kommentar = "unbekannt";  // a number outside the table: mask 0
    action(2, 1, KommandoKommentar).gruppe = "Kommentar";
    GewaehlteSequenz = 3;
    // The row counts from 0, so row 4 is action 5. Sequence and row go into the closing line "; 3,
    // 4", from which the reader restores the view.
    AktionsGitterZeile = 4;
    FahrplanDateiName = "plan.fp3";
    // Argument 0 writes straight to FahrplanDateiName, while argument 1 asks for a name first. The
    // result is 1 when the file was written and 0 when it was not.
    EXPECT_EQ(FahrplanDateiSchreibenPr(0), 1);
    EXPECT_EQ(TempFolder::read("plan.fp3"), crlf({
                                                " 1,  2999,,,,,,,,,,0,0,unbekannt,200,0,",
                                                " 2,     1,,Kommentar,,,,,,,,0,0,,31,0,",
                                                " 3,     0,,V 200,Pendel,,,,,,,0,0,,0,0,",
                                                " 3,    12,,,,Blk,=G1,Meine,V 200,,,2,1,Gleis 1,5,111,",
                                                " 3,    13,,,,FS,40,Lok,V 200,Verz,10,0,0,,35,31,",
                                                "; 3, 4",
                                            }));
    // The labels the writer took stay in the records.
    EXPECT_EQ(ba.bezeichnung1, "Blk");
    EXPECT_EQ(lf.bezeichnung3, "Verz");
    EXPECT_TRUE(warnings.empty());
}

TEST_F(TimetableFileTest, ReadingBackGivesTheSameModel) {
    FahrplanAktionDaten& a = action(5, 7, KommandoLokPfiff);
    a.gruppe = "Lok";
    a.kommandoText = "Pfiff aktivieren";
    a.bezeichnung2 = "Lok";
    a.parameterWert2 = "BR 218";
    a.kommentar = "  mit Blanks  ";
    a.bezeichnung3 = "Lok, alt";  // a comma would cut the line: written as a blank
    FahrplanAktionDaten& b = action(5, 8, KommandoLokRueckwaerts);
    b.parameterWert2 = "BR 218";
    b.ja = 3;
    b.nein = 9;
    action(6, 1, KommandoDrehscheibeStopp).wert1Text = "2";
    action(6, 2, KommandoVAnzeigeWert).parameterWert2 = "abc";
    GewaehlteSequenz = 6;
    AktionsGitterZeile = 1;
    FahrplanDateiName = "rund.fp3";
    ASSERT_EQ(FahrplanDateiSchreibenPr(0), 1);
    // Copied after the write, so that the labels the writer filled in are included, and before the
    // clearing below, which removes the records.
    std::vector<FahrplanAktionDaten> before(FahrplanAktionListe.begin(), FahrplanAktionListe.end());
    const std::string written = TempFolder::read("rund.fp3");
    EXPECT_NE(written.find(",Lok  alt,"), std::string::npos);

    AktionenLoeschenPr(0);
    // The view is moved away from 6 and 1, so that finding these values again proves they came
    // from the closing line of the file.
    GewaehlteSequenz = 1;
    AktionsGitterZeile = 0;
    FahrplanDateiLesenPr();
    EXPECT_EQ(GewaehlteSequenz, 6);
    EXPECT_EQ(AktionsGitterZeile, 1);
    EXPECT_EQ(FahrplanGeladen, 1);
    ASSERT_EQ(FahrplanAktionListe.size(), before.size());
    auto it = FahrplanAktionListe.begin();
    // The records were created in file order and the reader appends in that order, so both lists
    // can be walked in step. Comparing formatted lines covers the written fields at once and lets
    // a comma match the blank written for it. Both sides are given the mask of x, so the mask
    // itself needs its own check below.
    for (const FahrplanAktionDaten& x : before) {
        const FahrplanAktionDaten& y = *it++;
        EXPECT_EQ(timetableLine(x.sequenz, x, x.maske), timetableLine(y.sequenz, y, x.maske));
        EXPECT_EQ(y.buchstabe1, x.buchstabe1) << x.aktion;
        EXPECT_EQ(y.buchstabe2, x.buchstabe2) << x.aktion;
        // The index must point at the very record in the list, not at an equal one.
        EXPECT_EQ(timetableAction(x.sequenz, x.aktion), &y);
    }
    // The mask of a line is kept in its record; LP and LR stay apart; 95 shows "XS".
    EXPECT_EQ(timetableAction(5, 7)->maske, 11);
    EXPECT_EQ(timetableAction(5, 8)->kommando, KommandoLokRueckwaerts);
    EXPECT_EQ(timetableAction(6, 1)->buchstabe1, 'X');
    EXPECT_EQ(timetableAction(6, 1)->buchstabe2, 'S');
    ASSERT_EQ(FahrplanDateiSchreibenPr(0), 1);
    EXPECT_EQ(TempFolder::read("rund.fp3"), written);
}

TEST_F(TimetableFileTest, TheSampleTimetableIsWrittenBackByteForByte) {
    const std::string sample = std::string(RXV_SOURCE_DIR) + "/data/Fahrplan/Bahnhof.fp3";
    FahrplanDateiName = sample;
    FahrplanDateiLesenPr();
    EXPECT_EQ(SequenzTabelle[1].lokName, "V 200");
    EXPECT_EQ(SequenzTabelle[2].lokName, "BR 218");
    // The relative name sends the write into the test's folder; with the old name still set, the
    // sample in the source tree would be overwritten.
    FahrplanDateiName = "Bahnhof.fp3";
    ASSERT_EQ(FahrplanDateiSchreibenPr(0), 1);
    const std::string once = TempFolder::read("Bahnhof.fp3");
    EXPECT_EQ(once, TempFolder::read(sample));  // the sample is in the writer's form already
    // Clearing keeps FahrplanDateiName, so the next read takes the copy just written. Without the
    // clearing, the second write could pass on records left from the first read.
    AktionenLoeschenPr(0);
    FahrplanDateiLesenPr();
    ASSERT_EQ(FahrplanDateiSchreibenPr(0), 1);
    EXPECT_EQ(TempFolder::read("Bahnhof.fp3"), once);
}

TEST_F(TimetableFileTest, EqualJaAndNeinWarnsAndIsWritten) {
    useShippedGermanTexts();
    // This record stays in the list but loses its index entry to the next one. The writer goes by
    // the index, so no line with 7 and 0 may appear in the file.
    action(2, 5, KommandoTesteFlagge).ja = 7;
    action(2, 5, 0).nein = 0;  // replaces the index entry: the first record is left unnamed
    FahrplanAktionDaten& c = action(2, 6, KommandoTesteFlagge);
    c.ja = 7;
    c.nein = 7;
    action(2, 8, KommandoTesteFlagge);  // 0 and 0: no warning
    FahrplanDateiName = "w.fp3";
    ASSERT_EQ(FahrplanDateiSchreibenPr(0), 1);
    // Three indexed actions have equal targets, but only the pair 7 and 7 warns, since 0 and 0
    // means that no target was given. The warning does not stop the write.
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0], "WARNUNG|Gleicher Wert im JA- und NEIN-Feld\n\nSequenz: 2, Aktion: 6,   Wert: 7");
    EXPECT_NE(TempFolder::read("w.fp3").find(" 2,     6,,,,,,,,,,7,7,,72,103,\r\n"), std::string::npos);
    EXPECT_EQ(TempFolder::read("w.fp3").find(",7,0,"), std::string::npos);
}

TEST_F(TimetableFileTest, LinesThatAreNoActions) {
    TempFolder::write("x.fp3", crlf({
                                   " 1,     1,,,,,,,,,,0,0,,15,1,",
                                   " 1,     2,,,,,,,,,,0,0,,15,1",      // 15 commas
                                   " 1,     3,,,,,,,,,,0,0,a,b,15,1,",  // 17 commas
                                   ";1,     4,,,,,,,,,,0,0,,15,1,",     // a comment line
                                   " 1,     5,,,erste,,,,,,,0,0,,15,1,",
                                   " 1,     5,,,zweite,,,,,,,0,0,,15,1,",
                               }));
    FahrplanDateiName = "x.fp3";
    FahrplanDateiLesenPr();
    // One record for action 1 and two for action 5 make 3. A repeated number does not overwrite
    // the earlier record; it adds another and moves the index to it, so the last line wins.
    EXPECT_EQ(FahrplanAktionListe.size(), 3u);
    EXPECT_NE(timetableAction(1, 1), nullptr);
    for (int n : {2, 3, 4}) EXPECT_EQ(timetableAction(1, n), nullptr) << n;
    EXPECT_EQ(timetableAction(1, 5)->kommandoText, "zweite");
    EXPECT_EQ(FahrplanAktionListe.back().kommandoText, "zweite");
}

// Lines the editor neither shows nor writes again (sequence 0, sequences above 99, numbers that
// do not fit) are named in one box when the file is opened: how many of which sequence.
TEST_F(TimetableFileTest, LinesThatASaveWouldDropAreNamedWhenTheFileIsOpened) {
    useShippedGermanTexts();
    TempFolder::write("s.fp3", crlf({
                                   " 0,     1,,,,,,,,,,0,0,,15,1,",
                                   " 1,     1,,,,,,,,,,0,0,,15,1,",
                                   "120,     1,,,,,,,,,,0,0,,15,1,",
                                   "120,     2,,,,,,,,,,0,0,,15,1,",
                                   " 1,     1,,,,,,,,,,70000,0,,15,1,",
                               }));
    FahrplanDateiName = "s.fp3";
    FahrplanDateiLesenPr();
    // Four of the five lines would be lost, but they are gathered in one box: one line of sequence
    // 0, two of sequence 120 and one whose 70000 does not fit its field.
    ASSERT_EQ(boxes.size(), 1u);
    const std::string& box = boxes[0];
    EXPECT_EQ(box.substr(0, box.find('|')), fahrplanText(402));
    for (const std::string part : {"Sequenz 0:  1 Zeile(n)", "Sequenz 120:  2 Zeile(n)",
                                   "1 Zeile(n) mit Zahlen außerhalb ihres Bereichs"})
        EXPECT_NE(box.find(part), std::string::npos) << part << " in " << box;
    // The line with 70000 also names sequence 1, but it is counted only under the numbers out of
    // range.
    EXPECT_EQ(box.find("Sequenz 1:"), std::string::npos) << box;

    // A second read of a file without such lines must stay silent, which shows that the counts
    // start again with each read.
    boxes.clear();
    TempFolder::write("s.fp3", crlf({" 1,     1,,,,,,,,,,0,0,,15,1,"}));
    FahrplanDateiLesenPr();
    EXPECT_TRUE(boxes.empty());
}

TEST_F(TimetableFileTest, DamagedNumbers) {
    struct Case {
        const char* line;
        int sequenz, row;  // the view after reading
        bool indexed;      // the action line became an indexed action
    };
    // Action lines out of range are dropped, while the closing line is clamped: sequence 0 becomes
    // 1 and 120 becomes 99, row 5000 becomes 2998 and -3 becomes 0. Keep the case with command 200
    // last, because the checks after the loop use the state it leaves.
    const Case cases[] = {
        {"-1,     1,,,,,,,,,,0,0,,15,1,", 1, 0, false},
        {"100,     1,,,,,,,,,,0,0,,15,1,", 1, 0, false},
        {" 1,  3000,,,,,,,,,,0,0,,15,1,", 1, 0, false},
        {" 1,    -2,,,,,,,,,,0,0,,15,1,", 1, 0, false},
        {"; 0, 5000", 1, 2998, false},
        {"; 120, -3", 99, 0, false},
        {"; 42", 42, 0, false},
        // Numbers beyond the width their field is kept in: refused, never wrapped.
        {" 1,     1,,,,,,,,,,70000,0,,15,1,", 1, 0, false},
        {" 1,     1,,,,,,,,,,0,32768,,15,1,", 1, 0, false},
        {" 1,     1,,,,,,,,,,0,0,,2222222222222,1,", 1, 0, false},
        {" 1,     1,,,,,,,,,,0,0,,15,256,", 1, 0, false},
        {" 1,     1,,,,,,,,,,0,0,,200,99,", 1, 0, true},
    };
    for (const Case& c : cases) {
        resetEditor();
        // A known view before each read: a refused action line must leave it at sequence 1, row 0.
        GewaehlteSequenz = 1;
        AktionsGitterZeile = 0;
        TempFolder::write("d.fp3", crlf({c.line}));
        FahrplanDateiName = "d.fp3";
        FahrplanDateiLesenPr();
        EXPECT_EQ(GewaehlteSequenz, c.sequenz) << c.line;
        EXPECT_EQ(AktionsGitterZeile, c.row) << c.line;
        EXPECT_EQ(FahrplanAktionListe.size(), c.indexed ? 1u : 0u) << c.line;
        // A closing line never counts as skipped, even when its numbers had to be clamped.
        EXPECT_EQ(skippedTimetableLines(), c.line[0] != ';' && !c.indexed ? 1 : 0) << c.line;
    }
    // Command 200 keeps its number and mask as read, gets no letters and is written with mask 0.
    const FahrplanAktionDaten* a = timetableAction(1, 1);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->kommando, 200);
    EXPECT_EQ(a->maske, 99);
    EXPECT_EQ(a->buchstabe1, 0);
    ASSERT_EQ(FahrplanDateiSchreibenPr(0), 1);
    EXPECT_EQ(TempFolder::read("d.fp3"), crlf({" 1,     1,,,,,,,,,,0,0,,200,0,", "; 1, 0"}));
}

TEST_F(TimetableFileTest, ReadingFailures) {
    useShippedGermanTexts();
    FahrplanDateiName = "fehlt.fp3";
    action(1, 1, KommandoPieps);
    FahrplanDateiLesenPr();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Fahrplan laden|Der Fahrplan   fehlt.fp3    kann nicht geladen werden.");
    EXPECT_NE(timetableAction(1, 1), nullptr);  // the reader changed nothing
    // ... but the name: what is shown is not that file's, and a save asks for a name.
    EXPECT_EQ(FahrplanDateiName, "");
    // Writing into a folder that does not exist fails, is reported and returned.
    FahrplanDateiName = "kein/ordner.fp3";
    // The failed write adds one box to the one from the failed read, which makes two.
    EXPECT_EQ(FahrplanDateiSchreibenPr(0), 0);
    EXPECT_EQ(boxes.size(), 2u);
}

// With argument 1 a line goes to SequenzImportListe, and only if its sequence is ImportSequenz. Of
// these four lines the two of sequence 2 are taken; the open timetable and its index stay
// untouched.
TEST_F(TimetableFileTest, ImportModeTakesOneSequence) {
    ImportSequenz = 2;
    for (const char* line : {" 1,     1,,,,,,,,,,0,0,,15,1,", " 2,     0,,Lok,Name,,,,,,,0,0,,0,0,",
                             " 2,     1,,,,,,,,,,0,0,,41,11,", "; 2, 0"})
        FahrplanZeileLesenPr(line, 1);
    ASSERT_EQ(SequenzImportListe.size(), 2u);
    EXPECT_EQ(SequenzImportListe.front().gruppe, "Lok");
    EXPECT_EQ(SequenzImportListe.back().buchstabe2, 'P');
    EXPECT_TRUE(FahrplanAktionListe.empty());
    EXPECT_EQ(timetableAction(2, 1), nullptr);
    // The range check holds for an import too: 70000 is refused and the list keeps its two
    // records.
    FahrplanZeileLesenPr(" 2,     2,,,,,,,,,,70000,0,,41,11,", 1);
    EXPECT_EQ(SequenzImportListe.size(), 2u);
}

TEST_F(TimetableFileTest, SequenceRowFile) {
    std::string bytes;
    // Each entry is four bytes, lowest first, and entry n starts at byte (n - 1) * 4. The braces
    // build a string of exactly four characters, so the zero bytes are kept.
    for (int i = 1; i <= 10; ++i) bytes += std::string{static_cast<char>(i * 3), 0, 0, 0};
    TempFolder::write(kSequenzZeilenDatei, bytes);
    SequenzZeilenLesenPr();
    EXPECT_EQ(SequenzZeilenTabelle[1], 3);
    EXPECT_EQ(SequenzZeilenTabelle[10], 30);
    // The file ends after ten entries; a short file is accepted and the entries beyond it stay 0.
    EXPECT_EQ(SequenzZeilenTabelle[11], 0);
    SequenzZeilenTabelle[99] = 0x01020304;
    SequenzZeilenSchreibenPr();
    const std::string written = TempFolder::read(kSequenzZeilenDatei);
    // Writing always covers 99 entries, 99 * 4 = 396 bytes, so entry 99 fills the last four from
    // byte 392.
    ASSERT_EQ(written.size(), 396u);
    EXPECT_EQ(written.substr(392), std::string("\x04\x03\x02\x01", 4));
    SequenzZeilenTabelle.fill(0);
    std::filesystem::remove(kSequenzZeilenDatei);
    SequenzZeilenLesenPr();  // missing: nothing changes
    EXPECT_EQ(SequenzZeilenTabelle[1], 0);
}

TEST_F(TimetableFileTest, SaveAs) {
    std::string answer;
    std::vector<std::string> asked;
    bool yes = false;
    // The requester returns whatever answer holds at the time of the call, so the test steers it
    // by changing that variable between calls.
    services.saveFileRequester = [&](const std::string&, const std::string&, const std::string&) {
        return answer;
    };
    services.askYesNo = [&](const std::string&, const std::string&) {
        asked.push_back(answer);
        return yes;
    };
    const std::string dir = folder.path() + "/";
    std::filesystem::create_directory("ordner");
    FahrplanDateiName = "alt.fp3";
    struct Case {
        std::string answer;
        int result;
        std::string name;
    };
    // An empty answer is a cancel, and a folder is refused. Otherwise the extension is added if
    // absent and the file name is put in capitals, while the folder part keeps its case. The
    // refused cases must come first, since an accepted one changes FahrplanDateiName and "alt.fp3"
    // would no longer be there to keep.
    const Case cases[] = {
        {"", 0, "alt.fp3"},
        {dir + "ordner", 0, "alt.fp3"},
        {dir + "neu", 1, dir + "NEU.FP3"},
        {dir + "plan.fp3", 1, dir + "PLAN.FP3"},
        {dir + "ordner/x.Fp3", 1, dir + "ordner/X.FP3"},
    };
    for (const Case& c : cases) {
        answer = c.answer;
        EXPECT_EQ(FahrplanSpeichernUnterPr(0), c.result) << c.answer;
        EXPECT_EQ(FahrplanDateiName, c.name) << c.answer;
    }
    EXPECT_TRUE(asked.empty());
    // An existing file in another case is asked about, and replaced, never doubled.
    TempFolder::write("plan.fp3", "alt\r\n");
    answer = dir + "plan";
    FahrplanDateiName = "alt.fp3";
    // Answering No gives 0 and leaves both the old name and the existing file as they were.
    EXPECT_EQ(FahrplanDateiSchreibenPr(1), 0);
    EXPECT_EQ(asked.size(), 1u);
    EXPECT_EQ(FahrplanDateiName, "alt.fp3");
    EXPECT_EQ(TempFolder::read("plan.fp3"), "alt\r\n");
    yes = true;
    EXPECT_EQ(FahrplanDateiSchreibenPr(1), 1);
    EXPECT_EQ(FahrplanDateiName, dir + "PLAN.FP3");
    EXPECT_EQ(TempFolder::read("plan.fp3"), "; 1, 0\r\n");
    // The name in memory is in capitals, but the bytes went into the existing plan.fp3. This also
    // shows that choosing PLAN.FP3 in the loop above wrote no file.
    EXPECT_FALSE(std::filesystem::exists("PLAN.FP3"));
}

TEST_F(TimetableFileTest, ClearingAndCopying) {
    action(2, 1, KommandoPieps).kommentar = "eins";
    action(3, 1, KommandoPieps);
    // A header made for sequence 2 without action 0 keeps sequence 0 in its record.
    FahrplanAktionListe.emplace_back();
    FahrplanAktionDaten* head = &FahrplanAktionListe.back();
    // The index is flat: sequence times kTimetableIndexActions plus action, so this is action 0 of
    // sequence 2.
    FahrplanAktionIndex[2 * kTimetableIndexActions] = head;

    GewaehlteSequenz = 2;
    AktionsGitterZeile = 0;
    AktionKopierenPr();
    EXPECT_EQ(AktionZwischenablage.kommentar, "eins");
    EXPECT_EQ(AktionZwischenablage.buchstabe1, 'D');
    AktionsGitterZeile = 5;  // a row without an action leaves the clipboard
    AktionKopierenPr();
    EXPECT_EQ(AktionZwischenablage.kommentar, "eins");

    // Argument 1 clears only the chosen sequence. Of the three records, action 1 of sequence 2 is
    // removed; the header carries sequence 0, so it loses only its index entry and two records
    // remain.
    AktionenLoeschenPr(1);
    EXPECT_EQ(timetableAction(2, 1), nullptr);
    EXPECT_EQ(timetableAction(2, 0), nullptr);
    EXPECT_NE(timetableAction(3, 1), nullptr);
    EXPECT_EQ(FahrplanAktionListe.size(), 2u);  // the header record stays, unnamed

    int shown = 0;
    services.showTimetable = [&] { ++shown; };
    AktionenLoeschenPr(0);
    EXPECT_EQ(shown, 1);
    // Clearing everything leaves one record in the list, and FahrplanAktuelleAktion points to it.
    // It has no index entry, so the file written below holds only the closing line, with the view
    // still at sequence 2, row 5.
    ASSERT_EQ(FahrplanAktionListe.size(), 1u);
    EXPECT_EQ(FahrplanAktuelleAktion, &FahrplanAktionListe.front());
    EXPECT_EQ(timetableAction(3, 1), nullptr);
    FahrplanDateiName = "leer.fp3";
    ASSERT_EQ(FahrplanDateiSchreibenPr(0), 1);
    EXPECT_EQ(TempFolder::read("leer.fp3"), "; 2, 5\r\n");
}

}  // namespace
