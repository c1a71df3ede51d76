// Importing an old timetable: commands found by their old texts, the values they imply, and
// a file that cannot be read changing nothing.
#include <gtest/gtest.h>

#include "layout/diagram_reader.h"
#include "tests/timetable_editor/editor_test_util.h"
#include "timetable_editor/old_import.h"
#include "timetable_editor/timetable_io.h"
#include "timetable_editor/timetable_model.h"

namespace {

class OldImportTest : public ::testing::Test {
  protected:
    void SetUp() override {
        resetEditor();
        GleisbildBus = 1;
        services.openFileRequester = [this](const std::string&, const std::string&, const std::string&) {
            ++opened;
            return chosen;
        };
        services.messageBox = [this](const std::string& c, const std::string& t, bool) {
            boxes.push_back(c + "|" + t);
        };
        services.askYesNo = [this](const std::string&, const std::string&) {
            ++asked;
            return yes;
        };
        MenueTextTabelle[50] = "frage";
        TextTabelle[50] = "Import";  // text 150
        TextTabelle[184] = "SX";     // texts 284 and 285
        TextTabelle[185] = "Hinweis";
    }
    FahrplanAktionDaten run(const std::string& group, const std::string& command,
                            const std::string& value2 = "") {
        FahrplanAktionDaten a;
        a.parameterWert2 = value2;
        a.gruppe = group;
        FahrplanAktionListe.push_back(a);
        FahrplanAktuelleAktion = &FahrplanAktionListe.back();
        KommandoAusAltTextPr(group, command);
        return *FahrplanAktuelleAktion;
    }
    TempFolder folder;
    std::string chosen;
    std::vector<std::string> boxes;
    int opened = 0, asked = 0;
    bool yes = false;
};

TEST_F(OldImportTest, CommandsFromOldTexts) {
    struct Case {
        const char* group;
        const char* command;
        const char* value2;
        int number;
        const char* letters;
        const char* label2;
        const char* value2After;
    };
    const Case cases[] = {
        {"Lok", "Pfiff aktivieren", "V 200", 41, "LP", "", "V 200"},
        {"Lok", "auf Rückwärtsfahrt", "", 42, "LR", "", ""},
        {"Lokomotive", "Pfiff aktivieren", "", 0, "", "", ""},     // "Loko": no group
        {"Loknamen", " direkt absetzen  ", "", 52, "OD", "", ""},  // blanks around the text
        {"Lok", "pfiff aktivieren", "", 0, "L", "", ""},           // case counts
        {"Weiche", "schalten auf gerade", "w", 90, "WG", "Test", "warten"},
        {"Weiche", "schalten auf rund", "T", 91, "WR", "Test", "testen"},
        {"Weiche", "umschalten", "", 92, "WU", "", ""},
        {"Weiche", "umschalten", "x", 92, "WU", "", ""},
        {"SX-Adresse", "Bit setzen (1 von 8)", "", 2, "AS", "Bus", "1"},
        {"SX-Adr", "unbekannt", "", 0, "A", "Bus", "1"},
        {"Test", "Bit der SX Adresse", "", 64, "TA", "Bus", "1"},
        {"Test", "ob Zählerstand erreicht", "", 82, "TZ", "Test", "="},
        {"Test", "ob Zählerstand erreicht", "G", 82, "TZ", "", "G"},
        {"Sound", "Sound laden einschalten", "", 14, "DL", "Datei", ""},
        {"Nachladen", "irgendwas", "", 0, "N", "Datei", ""},
        {"Signal", "schalten auf HP1", "", 59, "S1", "", ""},
        {"Autoobjekt", "Linker Blinker aus", "", 109, "JA", "", ""},
        {"Uhrzeit", "ausschalten", "", 0, "", "", ""},  // "Uhr" must be the whole text
        {"Zähler", "plus 1", "", 101, "ZP", "", ""},
    };
    for (const Case& c : cases) {
        const FahrplanAktionDaten a = run(c.group, c.command, c.value2);
        std::string letters;
        if (a.buchstabe1) letters += static_cast<char>(a.buchstabe1);
        if (a.buchstabe2) letters += static_cast<char>(a.buchstabe2);
        EXPECT_EQ(a.kommando, c.number) << c.group << "/" << c.command;
        EXPECT_EQ(letters, c.letters) << c.group << "/" << c.command;
        EXPECT_EQ(a.bezeichnung2, c.label2) << c.group << "/" << c.command;
        EXPECT_EQ(a.parameterWert2, c.value2After) << c.group << "/" << c.command;
    }
    const FahrplanAktionDaten k = run("K", "irgendein Text");
    EXPECT_EQ(k.kommando, KommandoKommentar);
    EXPECT_EQ(k.buchstabe1, 'K');
    EXPECT_EQ(k.buchstabe2, 0);
    EXPECT_EQ(k.gruppe, "Kommentar");
    EXPECT_EQ(run("Test", "ob Taster gedrückt (Bld.)").bezeichnung1, "Tas");
    GleisbildBus = 3;
    EXPECT_EQ(run("SX-A", "Bit löschen (1 von 8)").parameterWert2, "3");
}

TEST_F(OldImportTest, ImportReplacesTheTimetableAfterReadingIt) {
    // cp1252 bytes; the last line lacks the comma after its comment.
    TempFolder::write("plan.FPW", crlf({
                                      "1,0,,V 200,Pendel,,,,,,,0,0,,",
                                      "1,1,,Lok,Pfiff aktivieren,,,Lok,V 200,,,0,0,pfeifen,",
                                      "1,2,,SX-Adresse,Bit setzen (1 von 8),Adr,5,,,Bit,3,0,0,,",
                                      "1,3000,,Lok,Nothalt,,,,,,,0,0,,",
                                      "2,1,,Weiche,schalten auf gerade,Wei,4,,w,,,0,0,Kommentar",
                                  }));
    chosen = folder.path() + "/plan.FPW";
    createTimetableAction(9, 9);
    EXPECT_EQ(FahrplanAltDateiImportierenPr(), 0);
    EXPECT_EQ(FahrplanDateiName, folder.path() + "/plan.fp3");
    EXPECT_EQ(FahrplanGeladen, 1);
    EXPECT_EQ(timetableAction(9, 9), nullptr);
    ASSERT_NE(timetableAction(1, 1), nullptr);
    EXPECT_EQ(timetableAction(1, 1)->kommando, KommandoLokPfiff);
    EXPECT_EQ(timetableAction(1, 1)->kommentar, "pfeifen");
    EXPECT_EQ(SequenzTabelle[1].lokName, "V 200");
    EXPECT_EQ(timetableAction(1, 2)->parameterWert2, "1");
    EXPECT_EQ(timetableAction(1, 3000 - 1), nullptr);
    // Without its last comma the comment reads empty.
    ASSERT_NE(timetableAction(2, 1), nullptr);
    EXPECT_EQ(timetableAction(2, 1)->kommentar, "");
    EXPECT_EQ(timetableAction(2, 1)->parameterWert2, "warten");
    // The line of action 3000 fits nowhere, which the user is told, then the SX notice.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_NE(boxes[0].find("\n1 "), std::string::npos) << boxes[0];
    EXPECT_EQ(boxes[1], "Import|SX\nHinweis");

    // A cancelled import shows nothing; an unreadable file keeps timetable and name.
    chosen.clear();
    FahrplanAltDateiImportierenPr();
    EXPECT_EQ(boxes.size(), 2u);
    chosen = folder.path() + "/fehlt.fpw";
    FahrplanAltDateiImportierenPr();
    EXPECT_EQ(boxes.size(), 3u);
    EXPECT_EQ(FahrplanDateiName, folder.path() + "/plan.fp3");
    EXPECT_NE(timetableAction(1, 1), nullptr);

    // Unsaved changes: asked first, and No leaves everything without a requester.
    FahrplanGeaendert = 1;
    const int before = opened;
    FahrplanAltDateiImportierenPr();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(opened, before);
}

// The import names the timetable after the older file; a file of that name (an earlier
// conversion, edited since) is replaced only after the question, and only once. Lines of
// sequence 0, which the editor shows nowhere and a save drops, are told at once.
TEST_F(OldImportTest, TheNewNameIsNotReplacedUnaskedAndLinesASaveDropsAreTold) {
    TextTabelle[25] = "Datei da";   // text 125
    TextTabelle[303] = "verloren";  // texts 403 to 406
    TextTabelle[304] = "Sequenz";
    TextTabelle[305] = "Zeilen";
    std::filesystem::create_directory("alt.fpw-Archiv");
    TempFolder::write("alt.fpw-Archiv/plan.fpw", crlf({
                                                     "0,1,,Lok,Pfiff aktivieren,,,Lok,V 200,,,0,0,,",
                                                     "0,2,,Lok,Nothalt,,,,,,,0,0,,",
                                                     "1,1,,Lok,Nothalt,,,,,,,0,0,,",
                                                 }));
    TempFolder::write("alt.fpw-Archiv/plan.fp3", "bearbeitet\r\n");
    chosen = folder.path() + "/alt.fpw-Archiv/plan.fpw";
    FahrplanAltDateiImportierenPr();
    EXPECT_EQ(FahrplanDateiName, folder.path() + "/alt.fpw-Archiv/plan.fp3");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Import|verloren\nSequenz 0:  2 Zeilen");

    yes = false;
    EXPECT_EQ(FahrplanDateiSchreibenPr(0), 0);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(TempFolder::read("alt.fpw-Archiv/plan.fp3"), "bearbeitet\r\n");
    yes = true;
    EXPECT_EQ(FahrplanDateiSchreibenPr(0), 1);
    EXPECT_EQ(asked, 2);
    EXPECT_NE(TempFolder::read("alt.fpw-Archiv/plan.fp3").find(" 1,     1,"), std::string::npos);
    // The file is the timetable's own now.
    EXPECT_EQ(FahrplanDateiSchreibenPr(0), 1);
    EXPECT_EQ(asked, 2);
}

}  // namespace
