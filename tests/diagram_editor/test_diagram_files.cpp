// The editor's diagram files: the writer read back by the desk's reader, the file commands
// with their questions and faults, the parsers with a page, the signal cells of the grid, and
// the property dialogs' value lists and address check.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <clocale>
#include <functional>
#include <sstream>

#include "diagram_editor/value_lists.h"
#include "editor_files_test_util.h"
#include "tests/support/gui_test_main.h"

namespace {

// Every field the file carries, of every table and list, one text per object.
std::vector<std::string> tableSnapshot() {
    std::vector<std::string> out;
    auto add = [&](std::ostringstream& s) { out.push_back(s.str()); };
    for (int b = 1; b <= kMaxBlocks; ++b) {
        const BlockDaten& d = BlockTabelle[b];
        if (d.segmentAnzahl == 0) continue;
        std::ostringstream s;
        s << "B" << b << ' ' << int(d.bus) << ' ' << int(d.adresse) << ' ' << int(d.bit) << ' ' << d.blockWert
          << ' ' << d.automatikGeschwindigkeit << ' ' << d.name << '|' << d.kuerzel << ' ' << int(d.drmOption)
          << ' ' << int(d.pfeilOption) << ' ' << d.signal;
        for (int i = 0; i < d.segmentAnzahl; ++i) {
            const BlockSegmentEntry& e = BlockSegmentListe[d.ersterSegment + i];
            s << " s" << e.x1 << ',' << e.y1 << ',' << e.x2 << ',' << e.y2;
        }
        for (int i = 0; i < d.bezeichnerAnzahl; ++i) {
            const BlockLabel& e = BlockBezeichnerListe[d.ersterBezeichner + i];
            s << " l" << int(e.art) << ',' << e.x << ',' << e.y;
        }
        for (int i = 0; i < d.pfeilAnzahl; ++i) {
            const BlockArrow& e = BlockPfeilListe[d.ersterPfeil + i];
            s << " a" << int(e.art) << ',' << e.x << ',' << e.y << ',' << int(e.wert);
        }
        add(s);
    }
    for (int w = 1; w <= kMaxTurnouts; ++w) {
        const WeicheDaten& d = WeicheTabelle[w];
        if (d.zellenAnzahl == 0) continue;
        std::ostringstream s;
        s << "W" << w << ' ' << int(d.bus) << ' ' << d.adresse << ' ' << int(d.bit) << ' ' << d.rmAdresse
          << ' ' << d.block << ' ' << int(d.invertiert) << ' ' << int(d.antriebsArt) << ' '
          << d.gekoppelteWeiche << ' ' << d.name << ' ' << d.abhaengigesSignal;
        for (int i = 0; i < d.zellenAnzahl; ++i) {
            const TurnoutCell& c = WeicheZellenListe[d.ersteZelle - 1 + i];
            s << " c" << int(c.symbol) << ',' << c.x << ',' << c.y << ',' << c.labelX << ',' << c.labelY
              << ',' << int(c.labelOrientation) << ',' << c.block << ',' << c.naechste;
        }
        add(s);
    }
    for (int n = 1; n <= kMaxSignals; ++n) {
        const SignalDaten& d = SignalTabelle[n];
        if (d.zellenAnzahl == 0) continue;
        std::ostringstream s;
        s << "S" << n << ' ' << int(d.bus) << ' ' << int(d.adresse) << ' ' << int(d.bit) << ' '
          << int(d.invertiert) << ' ' << d.ersterBlock << ' ' << int(d.art) << ' ' << d.weiche << ' '
          << d.zweiterBlock << ' ' << d.name << ' ' << d.ersterPartner << ' ' << d.zweiterPartner;
        for (int i = 0; i < d.zellenAnzahl; ++i) {
            const SignalCell& c = SignalZellenListe[d.ersteZelle - 1 + i];
            s << " c" << int(c.richtung) << ',' << c.x << ',' << c.y << ',' << c.labelX << ',' << c.labelY
              << ',' << int(c.wert1) << ',' << int(c.wert2);
        }
        add(s);
    }
    for (const TextDaten& t : TextListe) {
        std::ostringstream s;
        s << "T" << t.text << '|' << t.groesse << ' ' << t.x << ' ' << t.y << ' ' << t.farbe << ' '
          << t.schrift << ' ' << t.stil;
        add(s);
    }
    for (const SymbolDaten& y : SymbolListe) {
        std::ostringstream s;
        s << "Y" << int(y.form) << ' ' << y.x << ' ' << y.y << ' ' << y.farbe << ' ' << y.wert1 << ' '
          << int(y.wert2) << ' ' << y.wert3;
        add(s);
    }
    for (int t = 1; t <= kMaxButton; ++t) {
        const TasterDaten& d = TasterTabelle[t];
        if (d.zellenAnzahl == 0) continue;
        std::ostringstream s;
        s << "P" << t << ' ' << d.adresse << ' ' << int(d.bit) << ' ' << int(d.bus) << ' ' << d.haltezeit
          << ' ' << d.muster1 << '|' << d.muster2 << '|' << d.muster3 << ' ' << d.gruppe << ' ' << d.name
          << ' ' << d.drehscheibe;
        for (int i = 0; i < d.zellenAnzahl; ++i) {
            const ButtonCell& c = TasterZellenListe[d.ersteZelle + i];
            s << " c" << c.x << ',' << c.y << ',' << c.colourOff << ',' << c.colourOn << ',' << c.labelX
              << ',' << c.labelY;
        }
        add(s);
    }
    for (int a = 1; a <= kMaxDisplay; ++a) {
        const VAnzeigeDaten& d = VAnzeigeTabelle[a];
        if (d.zellenAnzahl == 0) continue;
        std::ostringstream s;
        s << "A" << a << ' ' << d.name << '|' << d.zweiterText << ' ' << d.timer;
        for (int i = 0; i < d.zellenAnzahl; ++i) {
            const DisplayCell& c = VAnzeigeZellenListe[d.ersteZelle + i];
            s << " c" << c.x << ',' << c.y << ',' << c.breite << ',' << c.hoehe << ',' << c.farbe1 << ','
              << c.farbe2 << ',' << c.farbe3 << ',' << c.labelX << ',' << c.labelY;
        }
        add(s);
    }
    for (int t = 1; t <= kMaxTurntable; ++t) {
        const DrehscheibeDaten& d = DrehscheibeTabelle[t];
        std::ostringstream s;
        s << "D" << t << ' ' << int(d.bus) << ' ' << d.mitteX << ' ' << d.mitteY << ' ' << int(d.adresse)
          << ' ' << d.behaltenerWert << ' ' << d.zeichenWert1 << ' ' << d.zeichenWert2 << ' '
          << d.zeichenWert3 << ' ' << d.zeichenWert4 << ' ' << int(d.zweitePosition);
        add(s);
    }
    for (int l = 1; l <= kLedMax; ++l) {
        const LedDaten& d = LedTabelle[l];
        if (d.zellenAnzahl == 0) continue;
        std::ostringstream s;
        s << "L" << l << ' ' << d.name << ' ' << d.bus << ' ' << d.adresse << ' ' << d.bit;
        for (int i = 0; i < d.zellenAnzahl; ++i) {
            const LedCell& c = LedZellenListe[d.ersteZelle + i];
            s << " c" << c.x << ',' << c.y << ',' << c.colourOff << ',' << c.colourOn << ',' << c.labelX
              << ',' << c.labelY;
        }
        add(s);
    }
    for (int n = 1; n <= kMaxBarrier; ++n) {
        const SchrankeDaten& d = SchrankeTabelle[n];
        if (d.elementAnzahl == 0) continue;
        std::ostringstream s;
        s << "R" << n;
        for (int16_t v : d.werte) s << ' ' << v;
        for (int i = 0; i < d.elementAnzahl; ++i) {
            const BarrierCell& c = SchrankeZellenListe[d.erstesElement + i];
            s << " c" << c.x << ',' << c.y << ',' << int(c.wert3) << ',' << c.wert4 << ',' << c.wert5 << ','
              << c.wert6 << ',' << c.wert7 << ',' << c.wert8;
        }
        add(s);
    }
    for (int bus = 0; bus < kBusCount; ++bus)
        for (int adr = 0; adr < kDetectorAddresses; ++adr)
            if (Drm1Tabelle[bus][adr][0] || Drm2Tabelle[bus][adr])
                out.push_back("F" + std::to_string(bus) + "/" + std::to_string(adr) + " " +
                              std::to_string(Drm1Tabelle[bus][adr][0]) +
                              std::to_string(Drm2Tabelle[bus][adr]));
    return out;
}

// ---- writer --------------------------------------------------------------------------------

TEST_F(EditorFiles, SampleDiagramIsWrittenBackByteForByteAndReadToTheSameTables) {
    // An on colour of 0 and an empty mask, which the reader fills in, go back as they were.
    const std::string sample = bytes(samplePath());
    ASSERT_NE(sample.find(" 30, 24, 12632256, 0, 126, 102;"), std::string::npos);
    ASSERT_NE(sample.find("1X0X1100, 10001100, , 0,Mehrbit,"), std::string::npos);
    ASSERT_EQ(plat::writeBytes(path("Bahnhof.bws"), sample), plat::FileStatus::Ok);
    const std::string drm = bytes(std::string(RXV_SOURCE_DIR) + "/data/Stellwerk/Bahnhof.drm");
    ASSERT_EQ(plat::writeBytes(path("Bahnhof.drm"), drm), plat::FileStatus::Ok);

    ASSERT_TRUE(readDiagram(path("Bahnhof.bws")));
    const auto first = tableSnapshot();
    GleisbildDateiName = path("Kopie.bws");
    GleisbildGeaendert = true;
    ASSERT_EQ(GleisbildDateiSchreibenPr(), DiagramWriteResult::Written);
    EXPECT_FALSE(GleisbildGeaendert);
    EXPECT_TRUE(calls.empty());  // a new file: no question
    EXPECT_EQ(bytes(path("Kopie.bws")), sample);
    EXPECT_EQ(bytes(path("Kopie.drm")), drm);

    ASSERT_TRUE(readDiagram(path("Kopie.bws")));
    EXPECT_EQ(tableSnapshot(), first);
}

// The changed mark after a command: set by an edit of anything either file holds, not by an
// edit undone or one the files write alike, and still set by an edit after such an undo.
TEST_F(EditorFiles, ChangedMarkFollowsWhatTheFilesWouldHold) {
    ASSERT_TRUE(readDiagram(samplePath()));
    rememberSavedDiagram();
    GleisbildGeaendert = false;
    noteDiagramChanges();
    EXPECT_FALSE(GleisbildGeaendert);
    struct Edit {
        const char* name;
        std::function<void(bool)> apply;  // true: edited, false: as read
    };
    const std::string weiche = WeicheTabelle[2].name;
    const int32_t segmentX = BlockSegmentListe[BlockTabelle[2].ersterSegment].x1;
    const double groesse = TextListe.front().groesse;
    const std::vector<Edit> edits = {
        // One letter of a name, the length kept.
        {"turnout name",
         [&](bool on) { WeicheTabelle[2].name = on ? weiche.substr(0, weiche.size() - 1) + "#" : weiche; }},
        {"block segment",
         [&](bool on) { BlockSegmentListe[BlockTabelle[2].ersterSegment].x1 = segmentX + (on ? 5 : 0); }},
        {"text size", [&](bool on) { TextListe.front().groesse = groesse + (on ? 0.25 : 0); }},
        // The detector file's second half only.
        {"detector watch", [](bool on) { Drm2Tabelle[1][9] = on; }},
    };
    ASSERT_FALSE(Drm2Tabelle[1][9]);
    for (const Edit& e : edits) {
        SCOPED_TRACE(e.name);
        for (int round = 0; round < 2; ++round) {
            e.apply(true);
            noteDiagramChanges();
            EXPECT_TRUE(GleisbildGeaendert);
            GleisbildGeaendert = false;
            e.apply(false);
            noteDiagramChanges();
            EXPECT_FALSE(GleisbildGeaendert);
        }
    }
    // A size the file writes with two decimals, moved below the second, is no change of the file;
    // a later edit still is.
    TextListe.front().groesse = groesse + 0.001;
    noteDiagramChanges();
    EXPECT_FALSE(GleisbildGeaendert);
    WeicheTabelle[2].name = weiche + "x";
    noteDiagramChanges();
    EXPECT_TRUE(GleisbildGeaendert);
    // A comma in a name is written as a space: no change of the file either.
    WeicheTabelle[2].name = "Nord West";
    rememberSavedDiagram();
    GleisbildGeaendert = false;
    WeicheTabelle[2].name = "Nord,West";
    noteDiagramChanges();
    EXPECT_FALSE(GleisbildGeaendert);
}

std::vector<std::string> fileLines(const std::string& bytes) {
    std::vector<std::string> lines;
    std::istringstream in(bytes);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
}

TEST_F(EditorFiles, EditSaveAsReopenChangesTheEditedRecordsOnly) {
    const std::string stellwerk = std::string(RXV_SOURCE_DIR) + "/data/Stellwerk/";
    for (const char* f : {"Bahnhof.bws", "Bahnhof.drm", "Bahnhof.fs"})
        ASSERT_EQ(plat::writeBytes(path(f), bytes(stellwerk + f)), plat::FileStatus::Ok);
    ASSERT_TRUE(readDiagram(path("Bahnhof.bws")));
    ASSERT_GT(TextListe.size(), 1u);
    ASSERT_FALSE(SymbolListe.empty());
    // One record of every kind the sample holds is edited; each names the line it must change.
    struct Edit {
        std::function<void()> change;
        std::string line;
    };
    const std::vector<Edit> edits = {
        {[] { BlockTabelle[2].name = "Gleis Eins"; }, "1234, 2,"},
        {[] { WeicheTabelle[2].name = "W2a"; }, "1235, 0, 2,"},
        {[] { SignalTabelle[4].name = "S4a"; }, "1236, 0, 4,"},
        {[] { std::next(TextListe.begin())->text = "Rampe"; }, "1237\xA7Rampe"},
        {[] { SymbolListe.front().farbe = 255; }, "1238, 1,"},
        {[] { TasterTabelle[6].name = "Ladegleis 2"; }, "1239, 6,"},
        {[] { VAnzeigeTabelle[1].name = "Zeit"; }, "1243, 1,"},
        {[] { DrehscheibeTabelle[1].zeichenWert1 = 40; }, "1247, 1,"},
        {[] { LedTabelle[2].name = "Merker 2"; }, "1248, 2,"},
    };
    for (const Edit& e : edits) e.change();
    GleisbildGeaendert = true;
    const auto edited = tableSnapshot();

    GleisbildDateiName = path("Bahnhof.bws");
    answerFile(path("Neu.bws"));
    ASSERT_EQ(GleisbildSpeichernUnterPr(1), DiagramWriteResult::Written);
    const auto before = fileLines(bytes(path("Bahnhof.bws")));
    const auto after = fileLines(bytes(path("Neu.bws")));
    ASSERT_EQ(after.size(), before.size());
    std::vector<std::string> changed;
    for (size_t i = 0; i < before.size(); ++i)
        if (before[i] != after[i]) changed.push_back(after[i]);
    ASSERT_EQ(changed.size(), edits.size());
    for (size_t i = 0; i < edits.size(); ++i) EXPECT_EQ(changed[i].rfind(edits[i].line, 0), 0u) << changed[i];
    EXPECT_EQ(bytes(path("Neu.drm")), bytes(path("Bahnhof.drm")));
    // The new layout keeps its routes.
    EXPECT_EQ(bytes(routeFileNameFor(path("Neu.bws"))), bytes(path("Bahnhof.fs")));

    ASSERT_TRUE(readDiagram(path("Neu.bws")));
    EXPECT_EQ(tableSnapshot(), edited);
}

TEST_F(EditorFiles, EdgeCaseFixtureWritesWhatTheReaderKeeps) {
    ASSERT_TRUE(readDiagram(fixturePath("diagram_edge_cases.bws")));
    // What the reader changed (labels, short label cut, arrow at 0 dropped, the
    // older partner field) and what the writer drops by rule (a signal and display without
    // cells, the turntable without an address) is in the expected file.
    std::vector<std::string> erwartet;
    ASSERT_EQ(plat::readLines(fixturePath("diagram_edge_cases_written.bws"), erwartet), plat::FileStatus::Ok);
    EXPECT_EQ(diagramFileLines(), erwartet);
    GleisbildDateiName = path("edge.bws");
    ASSERT_EQ(GleisbildDateiSchreibenPr(), DiagramWriteResult::Written);
    ASSERT_TRUE(readDiagram(path("edge.bws")));
    EXPECT_EQ(diagramFileLines(), erwartet);
    // What was dropped is gone after reloading.
    EXPECT_EQ(DrehscheibeTabelle[2].mitteX, 0);
    EXPECT_TRUE(VAnzeigeTabelle[2].name.empty());
    EXPECT_EQ(SignalTabelle[4].art, 0);
}

struct WriterCase {
    const char* name;
    std::function<void()> setUp;
    std::vector<std::string> expected;  // these lines, in this order, among the file's lines
    std::vector<std::string> absent;    // line starts that must not occur
};

void addBlock(int b, std::vector<BlockSegmentEntry> segs) {
    BlockTabelle[b].ersterSegment = static_cast<int32_t>(BlockSegmentListe.size());
    BlockTabelle[b].segmentAnzahl = static_cast<int32_t>(segs.size());
    for (auto& s : segs) BlockSegmentListe.push_back(s);
}

TEST_F(EditorFiles, WriterCases) {
    const std::vector<WriterCase> cases = {
        {"empty diagram: the signature alone", [] {}, {"RXV-GB-V3"}, {"1234", "1250"}},
        {"detector flags as 1250 lines, address 0 too",
         [] {
             Drm1Tabelle[2][5][0] = 1;
             Drm1Tabelle[0][0][0] = 1;
         },
         {"RXV-GB-V3", "1250, 0, 0,", "1250, 5, 2,"},
         {}},
        {"block without labels and arrows: two empty lines; off-grid positions cut; comma in a name",
         [] {
             addBlock(1, {{12, 17, 24, 17}});
             BlockTabelle[1].name = "Gleis, 1";
         },
         {"1234, 1, 0, 0, 0, 0, 0,Gleis  1,0,0,", "", "", " 2, 3: 4, 3;"},
         {"1244"}},
        {"block without segments and turnout without cells are not written",
         [] {
             BlockTabelle[2].name = "leer";
             WeicheTabelle[1].adresse = 5;
         },
         {"RXV-GB-V3"},
         {"1234", "1235"}},
        {"a long short label is written whole",
         [] {
             addBlock(3, {{0, 0, 50, 0}});
             BlockTabelle[3].kuerzel = "ABCDE";
         },
         {"1244, 3,ABCDE"},
         {}},
        {"free text: section sign becomes a blank, size with two decimals",
         [] {
             TextDaten t;
             t.text =
                 "a\xC2\xA7"
                 "b, c";
             t.groesse = 12;
             t.schrift = "Arial";
             t.stil = kTextBold | kTextUnderline;
             TextListe.push_back(t);
         },
         {"1237\xC2\xA7"
          "a b, c\xC2\xA7 12.00\xC2\xA7 5\xC2\xA7 5\xC2\xA7 0\xC2\xA7"
          "Arial\xC2\xA7 1\xC2\xA7 0\xC2\xA7 0\xC2\xA7 1\xC2\xA7"},
         {}},
        {"display value number 300 is kept",
         [] {
             VAnzeigeTabelle[1].name = "N";
             VAnzeigeTabelle[1].zweiterText = "T";
             VAnzeigeTabelle[1].timer = 300;
             DisplayCell c;
             c.anzeige = 1;
             VAnzeigeZellenListe.push_back(c);
         },
         {"1243, 1,N,T,300,", " 6, 2, 0, 0, 0, 0, 6, 2, 0;"},
         {}},
        {"turntable without an address and control buttons are not written; a barrier switch is",
         [] {
             DrehscheibeTabelle[1].mitteX = 100;
             DrehscheibeTabelle[2].adresse = 3;
             DrehscheibeTabelle[2].mitteX = 200;
             for (int t : {9501, 9522}) {
                 ButtonCell c;
                 c.taster = static_cast<int16_t>(t);
                 c.x = 50;
                 TasterZellenListe.push_back(c);
             }
         },
         {"1239, 9522, 0, 0, 0, 0, , , , 0,,", " 10, 0, 0, 0, 0, 0;",
          "1247, 2, 0, 200, 0, 3, 0, 0, 0, 0, 0, 0,"},
         {"1239, 9501", "1247, 1"}},
    };
    for (const WriterCase& c : cases) {
        SCOPED_TRACE(c.name);
        createLayoutTables();
        ListenAnlegenPr();
        c.setUp();
        const auto lines = diagramFileLines();
        size_t at = 0;
        for (const std::string& e : c.expected) {
            while (at < lines.size() && lines[at] != e) ++at;
            EXPECT_LT(at, lines.size()) << "missing or out of order: " << e;
        }
        for (const std::string& a : c.absent)
            for (const std::string& l : lines) EXPECT_NE(l.rfind(a, 0), 0u) << l;
    }
}

// A turnout cell of a damaged file at grid x or y of 0 or below stays where the reader put it,
// save after save, as every cell above 0 does.
TEST_F(EditorFiles, TurnoutCellsKeepTheirPlaceThroughSavesAtAndBelowZero) {
    writeFile(path("kaputt.bws"),
              "RXV-GB-V3\n1235, 0, 7, 12, 1, 0, 0, 0, 0, 0,W7,\n"
              " 1, 21, 3, 50, 50, 0; 1, 0, -1, 40, 40, 0; 1, -2, 1, 30, 30, 0;");
    ASSERT_TRUE(readDiagram(path("kaputt.bws")));
    const auto zellen = [] {
        std::vector<std::pair<int, int>> z;
        for (const TurnoutCell& c : WeicheZellenListe) z.emplace_back(c.x, c.y);
        return z;
    };
    const std::vector<std::pair<int, int>> gelesen = zellen();
    ASSERT_EQ(gelesen, (std::vector<std::pair<int, int>>{{101, 11}, {-4, -9}, {-14, 1}}));
    for (int runde = 0; runde < 2; ++runde) {
        GleisbildDateiName = path("kaputt.bws");
        answerCode(plat::IdYes);
        ASSERT_EQ(GleisbildDateiSchreibenPr(), DiagramWriteResult::Written);
        createLayoutTables();
        ListenAnlegenPr();
        ASSERT_TRUE(readDiagram(path("kaputt.bws")));
        EXPECT_EQ(zellen(), gelesen) << runde;
    }
}

TEST_F(EditorFiles, SizesKeepTheirDecimalPointInAnyLocale) {
    const char* vorher = std::setlocale(LC_NUMERIC, nullptr);
    const std::string alt = vorher ? vorher : "C";
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) std::setlocale(LC_NUMERIC, "de_DE");
    EXPECT_EQ(twoDecimals(12), "12.00");
    EXPECT_EQ(twoDecimals(10.5), "10.50");
    EXPECT_EQ(twoDecimals(-0.004), "0.00");
    std::setlocale(LC_NUMERIC, alt.c_str());
}

// ---- commands ------------------------------------------------------------------------------

struct SaveCase {
    const char* folder;  // made below the test's folder first
    const char* typed;
    bool saved;
    const char* diagramFile;
    const char* detectorFile;
    const char* routeFile;  // where the old layout's routes are copied to
};

// Only the file name decides: folders with dots, with ".bws" in their names and with letters
// outside cp1252 take "plan" as any folder does, and the detector and route files go beside.
TEST_F(EditorFiles, SaveAsAcceptsTheDiagramExtensionOnly) {
    const std::string lodz =
        "\xC5\x81\xC3\xB3"
        "d\xC5\xBA.bws/";
    const std::vector<SaveCase> cases = {
        {"", "plan", true, "plan.BWS", "plan.drm", "PLAN.FS"},
        {"", "plan.txt", false, "plan.txt", "", ""},
        {"", "plan.bws.old", true, "plan.bws.old", "plan.drm.old", "PLAN.FS.OLD"},
        {"Anlagen.v3/", "plan", true, "plan.BWS", "plan.drm", "PLAN.FS"},
        {"john.doe/", "plan.txt", false, "plan.txt", "", ""},
        {"hall.bws-files/", "Hall.bws", true, "Hall.bws", "Hall.drm", "HALL.FS"},
        {lodz.c_str(), "Krak\xC3\xB3w", true, "Krak\xC3\xB3w.BWS", "Krak\xC3\xB3w.drm", "KRAK\xC3\xB3W.FS"},
    };
    writeFile(path("alt.fs"), "routes");
    for (const SaveCase& c : cases) {
        SCOPED_TRACE(std::string(c.folder) + c.typed);
        const std::string ordner = path(c.folder);
        ASSERT_TRUE(plat::createFolder(ordner));
        GleisbildDateiName = path("alt.bws");
        GleisbildGeaendert = true;
        Drm1Tabelle[2][7][0] = 1;
        calls.clear();
        answerFile(ordner + c.typed);
        const DiagramWriteResult r = GleisbildSpeichernUnterPr(1);
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ(calls[0].kind, plat::RequesterKind::SaveFile);
        EXPECT_EQ(calls[0].title, "t49");
        EXPECT_EQ(plat::fileExists(ordner + c.diagramFile), c.saved);
        if (c.saved) {
            ASSERT_EQ(calls.size(), 1u) << calls.back().text;
            EXPECT_EQ(r, DiagramWriteResult::Written);
            EXPECT_TRUE(plat::fileExists(ordner + c.detectorFile));
            EXPECT_EQ(bytes(ordner + c.routeFile), bytes(path("alt.fs")));
            EXPECT_EQ(GleisbildDateiName, plat::toProgramPath(ordner + c.diagramFile));
            EXPECT_FALSE(GleisbildGeaendert);
            EXPECT_EQ(plat::windowTitle(0).find(c.diagramFile) != std::string::npos || !plat::windowExists(0),
                      true);
            // The detector flags come back with the diagram.
            Drm1Tabelle[2][7][0] = 0;
            ASSERT_TRUE(readDiagram(ordner + c.diagramFile));
            EXPECT_EQ(Drm1Tabelle[2][7][0], 1);
        } else {
            ASSERT_EQ(calls.size(), 2u);
            EXPECT_EQ(calls[1].title, "t180");
            EXPECT_EQ(calls[1].text, "t181");
            EXPECT_EQ(GleisbildDateiName, path("alt.bws"));
            EXPECT_TRUE(GleisbildGeaendert);
        }
    }
}

TEST_F(EditorFiles, SaveFaultsKeepTheEditsMarkedAndTheName) {
    ASSERT_TRUE(readDiagram(samplePath()));
    GleisbildDateiName = path("plan.bws");
    ASSERT_EQ(GleisbildDateiSchreibenPr(), DiagramWriteResult::Written);
    const std::string vorher = bytes(path("plan.bws"));

    // Declined overwrite: nothing written, the flag stays.
    TextListe.clear();
    GleisbildGeaendert = true;
    calls.clear();
    answerCode(plat::IdNo);
    EXPECT_EQ(GleisbildSpeichernUnterPr(0), DiagramWriteResult::Declined);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].title, "t19");
    EXPECT_EQ(calls[0].text, "t20\n\n" + path("plan.bws") + "\n\nt21. t22");
    EXPECT_EQ(calls[0].flags & 0xF0, plat::MbIconWarning);
    EXPECT_EQ(bytes(path("plan.bws")), vorher);
    EXPECT_TRUE(GleisbildGeaendert);

    // Cancelled requester: the name stays.
    calls.clear();
    answerCode(plat::IdCancel);
    EXPECT_EQ(GleisbildSpeichernUnterPr(1), DiagramWriteResult::Declined);
    EXPECT_EQ(GleisbildDateiName, path("plan.bws"));

    // A file that cannot be created: an error box, the name and the flag stay.
    calls.clear();
    answerFile(path("fehlt/plan.bws"));
    EXPECT_EQ(GleisbildSpeichernUnterPr(1), DiagramWriteResult::Failed);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].title, "Error");
    EXPECT_EQ(GleisbildDateiName, path("plan.bws"));
    EXPECT_TRUE(GleisbildGeaendert);

    // A folder that cannot be written: an error box, the old file whole, no file left behind.
    // Root writes anywhere, so the save then runs in a child process as an unprivileged user.
    ASSERT_TRUE(QDir(dir.path()).mkdir("nurlesen"));
    GleisbildDateiName = path("nurlesen/plan.bws");
    ASSERT_EQ(GleisbildDateiSchreibenPr(), DiagramWriteResult::Written);
    const std::string alt = bytes(path("nurlesen/plan.bws"));
    ASSERT_EQ(chmod(dir.path().toStdString().c_str(), 0755), 0);
    ASSERT_EQ(chmod(path("nurlesen").c_str(), 0555), 0);
    Drm1Tabelle[2][5][0] = 1;
    GleisbildGeaendert = true;
    auto saveRefused = [this] {
        calls.clear();
        answerCode(plat::IdYes);
        return GleisbildSpeichernUnterPr(0) == DiagramWriteResult::Failed && !calls.empty() &&
               calls.back().title == "Error" && GleisbildGeaendert;
    };
    if (geteuid() != 0) {
        EXPECT_TRUE(saveRefused());
    } else {
        const pid_t kind = fork();
        ASSERT_GE(kind, 0);
        if (kind == 0) {
            const bool ok = setgid(65534) == 0 && setuid(65534) == 0 && saveRefused();
            _exit(ok ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(kind, &status, 0), kind);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    chmod(path("nurlesen").c_str(), 0755);
    EXPECT_EQ(bytes(path("nurlesen/plan.bws")), alt);
    EXPECT_EQ(QDir(QString::fromStdString(path("nurlesen"))).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

TEST_F(EditorFiles, AnExistingDetectorFileInAnotherCaseIsWrittenOver) {
    writeFile(path("Hall.DRM"), "alt");
    GleisbildDateiName = path("Hall.bws");
    Drm1Tabelle[1][3][0] = 1;
    ASSERT_EQ(GleisbildDateiSchreibenPr(), DiagramWriteResult::Written);
    EXPECT_FALSE(QDir(dir.path()).entryList(QDir::Files).contains("Hall.drm"));
    std::vector<std::string> zeilen;
    ASSERT_EQ(plat::readLines(path("Hall.DRM"), zeilen), plat::FileStatus::Ok);
    ASSERT_EQ(zeilen.size(), 2304u);
    EXPECT_EQ(zeilen[128 * 1 + 3 - 1], "1");
}

TEST_F(EditorFiles, OpeningDropsRepeatedSegmentsOfEveryRun) {
    // Block 2 comes first in the file: its removed copy moves block 1's run down.
    writeFile(path("wdh.bws"),
              "RXV-GB-V3\n"
              "1234, 2, 0, 0, 0, 0, 0,Zwei,0,0,\n\n\n 1, 1: 5, 1; 1, 1: 5, 1;\n"
              "1234, 1, 0, 0, 0, 0, 0,Eins,0,0,\n\n\n"
              " 1, 2: 5, 2; 2, 2: 6, 2; 1, 2: 5, 2; 3, 3: 7, 3; 1, 2: 5, 2; 5, 2: 1, 2;\n");
    GleisbildDateiName = path("wdh.bws");
    ASSERT_EQ(GleisbildOeffnenPr(0), 1);
    ASSERT_EQ(BlockTabelle[2].segmentAnzahl, 1);
    ASSERT_EQ(BlockTabelle[1].segmentAnzahl, 4);  // A, B, C and A reversed
    EXPECT_EQ(BlockTabelle[1].ersterSegment, 1);
    const int32_t f = BlockTabelle[1].ersterSegment;
    EXPECT_EQ(BlockSegmentListe[f].x1, 5);
    EXPECT_EQ(BlockSegmentListe[f + 1].x1, 10);
    EXPECT_EQ(BlockSegmentListe[f + 2].x1, 15);
    EXPECT_EQ(BlockSegmentListe[f + 3].x1, 25);
    EXPECT_EQ(BlockSegmentListe[f + 3].teil, 4);
    EXPECT_EQ(BlockSegmentListe.size(), 5u);
    EXPECT_EQ(LetzteDateienListe.front(), path("wdh.bws"));
}

TEST_F(EditorFiles, OpeningChangesNothingWhenTheFileDoesNotOpenOrTheUserSaysNo) {
    ASSERT_TRUE(readDiagram(samplePath()));
    GleisbildDateiName = samplePath();
    const auto vorher = tableSnapshot();

    // Unsaved changes: No keeps the diagram.
    GleisbildGeaendert = true;
    answerCode(plat::IdNo);
    GleisbildEditorLadenPr(path("andere.bws"));
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].title, "RX-VELON");
    EXPECT_EQ(calls[0].text, "t1011     ");
    GleisbildGeaendert = false;

    // A file that does not open.
    GleisbildEditorLadenPr(path("fehlt.bws"));
    // Another signature, answered No.
    writeFile(path("fremd.bws"), "RXV-GB-V2\n1234, 1, 0, 0, 0, 0, 0,X,0,0,\n\n\n 1, 1: 2, 1;\n");
    calls.clear();
    answerCode(plat::IdNo);
    GleisbildEditorLadenPr(path("fremd.bws"));
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].title, "t42");
    EXPECT_EQ(calls[0].flags, plat::MbYesNo | plat::MbIconQuestion | plat::MbDefButton2);
    EXPECT_EQ(GleisbildDateiName, samplePath());
    EXPECT_EQ(tableSnapshot(), vorher);

    // Yes loads it, from a recently-used item's text.
    answerCode(plat::IdYes);
    GleisbildAusListeLadenPr("3   " + path("fremd.bws"));
    EXPECT_EQ(GleisbildDateiName, path("fremd.bws"));
    EXPECT_EQ(BlockTabelle[1].name, "X");
    EXPECT_EQ(BlockTabelle[3].segmentAnzahl, 0);  // nothing of the sample is merged in
    // Opening the first of the list again leaves the list as it is.
    const auto liste = LetzteDateienListe;
    answerCode(plat::IdYes);
    GleisbildEditorLadenPr(path("fremd.bws"));
    EXPECT_EQ(LetzteDateienListe, liste);
}

TEST_F(EditorFiles, NewEmptiesTheWholeDiagramAfterAsking) {
    ASSERT_TRUE(readDiagram(samplePath()));
    answerCode(plat::IdNo);
    GleisbildNeuPr();
    EXPECT_GT(BlockTabelle[1].segmentAnzahl, 0);
    answerCode(plat::IdYes);
    GleisbildNeuPr();
    EXPECT_EQ(calls.back().title, "t23");
    EXPECT_EQ(GleisbildDateiName, "Noname.bws");
    EXPECT_EQ(diagramFileLines(), std::vector<std::string>{"RXV-GB-V3"});  // detector flags gone too
}

// ---- index ---------------------------------------------------------------------------------

TEST_F(EditorFiles, EditorIndexSortsCellsAndReservesDetectorAddresses) {
    Drm1Tabelle[8][20][0] = 1;
    ButtonCell a, b;
    a.taster = 7;
    b.taster = 3;
    TasterZellenListe = {a, b, a};
    TasterTabelle[3].gruppe = 4;
    // The list windows are refilled and the cells sorted only once the address index and the
    // push-button groups are made.
    bool indexReady = false;
    const std::function<void()> editorLast = diagramIndexLastSteps;
    ASSERT_TRUE(editorLast);
    diagramIndexLastSteps = [&] {
        indexReady = addressCell(8, 21, 0) && addressCell(8, 21, 0)->erster &&
                     TasterGruppeTabelle[4].anzahl == 1 && TasterTabelle[7].zellenAnzahl == 0;
        editorLast();
    };
    GleisbildIndexAufbauenPr();
    diagramIndexLastSteps = editorLast;
    EXPECT_TRUE(indexReady);
    EXPECT_EQ(TasterTabelle[3].ersteZelle, 0);
    EXPECT_EQ(TasterTabelle[7].ersteZelle, 1);
    EXPECT_EQ(TasterTabelle[7].zellenAnzahl, 2);
    AddressCell* z = addressCell(8, 21, 0);
    ASSERT_NE(z, nullptr);
    EXPECT_TRUE(z->erster);
    EXPECT_EQ(z->erster->art, ObjektTypBlockDrm1);
    EXPECT_EQ(addressCell(8, 22, 7)->erster->art, ObjektTypBlockDrm2);
}

// ---- parsers with a page -------------------------------------------------------------------

TEST_F(EditorFiles, ParsersMoveObjectsOntoThePageAndCountImports) {
    BlockBezeichnerLesenPr("", 5, 0);
    EXPECT_EQ(BlockTabelle[5].bezeichnerAnzahl, 0);
    BlockBezeichnerLesenPr(" 1, 10, 20; 2, 11, 20;", 5, 0);
    EXPECT_EQ(BlockTabelle[5].ersterBezeichner, 0);
    EXPECT_EQ(BlockTabelle[5].bezeichnerAnzahl, 2);
    EXPECT_EQ(BlockBezeichnerListe[1].x, 55);
    EXPECT_EQ(BlockBezeichnerListe[1].y, 100);
    // Import counting: one group per call, two calls, page 1 adds nothing.
    BlockBezeichnerLesenPr(" 1, 10, 20;", 6, 1);
    BlockBezeichnerLesenPr(" 2, 11, 20;", 6, 1);
    EXPECT_EQ(BlockTabelle[6].ersterBezeichner, 2);
    EXPECT_EQ(BlockTabelle[6].bezeichnerAnzahl, 2);
    EXPECT_EQ(BlockBezeichnerListe[2].x, 50);

    WeicheZellenLesenPr(" 12, 11, 7, 56, 29, 0;", 1, 0);
    const TurnoutCell& c = WeicheZellenListe[0];
    EXPECT_EQ(c.symbol, 12);
    EXPECT_EQ(c.x, 51);
    EXPECT_EQ(c.y, 31);
    EXPECT_EQ(c.labelX, 55);
    EXPECT_EQ(c.labelY, 30);
    // Like every parser, an empty line gives no cell and leaves the run as it was.
    WeicheZellenLesenPr("", 1, 0);
    EXPECT_EQ(WeicheTabelle[1].ersteZelle, 1);
    EXPECT_EQ(WeicheTabelle[1].zellenAnzahl, 1);

    // Page 7 of layout 7 (five pages a row): 188 units right, 104 down.
    SeitenLayout = 7;
    LedZellenLesenPr(" 1, 1, 0, 0, 10, 10;", 4, 7);
    EXPECT_EQ(SeitenVersatz.x, 188);
    EXPECT_EQ(SeitenVersatz.y, 104);
    EXPECT_EQ(LedZellenListe[0].x, 945);
    EXPECT_EQ(LedZellenListe[0].y, 525);
    EXPECT_EQ(LedZellenListe[0].labelX, 10 + 940 - 3);
    // A page beyond the layout's 25 goes on to the right in the last row.
    SeitenVersatzPr(27);
    EXPECT_EQ(SeitenVersatz.x, 6 * 188);
    EXPECT_EQ(SeitenVersatz.y, 4 * 104);
    // The largest pages a file can hold lie beyond the cell grid: refused, offset unchanged,
    // and nothing in the arithmetic overflows (the sanitizers watch this test).
    for (long long seite : {1302LL, 11423360LL, 12000000LL, 2147483647LL, 4294967297LL, 999999999999LL,
                            9223372036854775807LL}) {
        SeitenVersatz = {3, 4};
        EXPECT_FALSE(SeitenVersatzPr(seite)) << seite;
        EXPECT_FALSE(pagePlaceable(seite)) << seite;
        EXPECT_EQ(SeitenVersatz.x, 3);
        EXPECT_EQ(SeitenVersatz.y, 4);
    }
    // The last page of layout 7 still on the grid: 21 + 6 = 27 lies 6 page widths right.
    EXPECT_TRUE(pagePlaceable(27));
    EXPECT_TRUE(pagePlaceable(21 + 1300 / 188));
    EXPECT_FALSE(pagePlaceable(21 + 1300 / 188 + 1));
    // A line on such a page adds nothing.
    const size_t leds = LedZellenListe.size();
    LedZellenLesenPr(" 1, 1, 0, 0, 10, 10;", 5, 2147483647);
    EXPECT_EQ(LedZellenListe.size(), leds);
    EXPECT_EQ(LedTabelle[5].zellenAnzahl, 0);
    // An unknown layout leaves the offset alone.
    SeitenLayout = 9;
    SeitenVersatz = {3, 4};
    SeitenVersatzPr(2);
    EXPECT_EQ(SeitenVersatz.x, 3);
    SeitenLayout = 7;

    // Arrows at 0 are dropped and not counted; the older segment notation is rewritten.
    BlockPfeileLesenPr(" 1, 0, 5, 0; 1, 5, 5, 1;", 7, 0);
    EXPECT_EQ(BlockTabelle[7].pfeilAnzahl, 1);
    BlockSegmenteLesenPr(" 10: 40, 52: 40;", 8, 1);
    ASSERT_EQ(BlockTabelle[8].segmentAnzahl, 1);
    const BlockSegmentEntry& s = BlockSegmentListe[BlockTabelle[8].ersterSegment];
    EXPECT_EQ(s.x1, 50);
    EXPECT_EQ(s.y1, 200);
    EXPECT_EQ(s.x2, 260);
    EXPECT_EQ(s.block, 8);
    EXPECT_EQ(s.teil, 1);
    // A line without ";" leaves the run alone.
    BlockSegmenteLesenPr(" 1, 1: 2, 2", 8, 0);
    EXPECT_EQ(BlockTabelle[8].segmentAnzahl, 1);
}

TEST_F(EditorFiles, TurnoutCellsOfOneBlockFormAChain) {
    WeicheTabelle[1].block = 3;
    WeicheTabelle[2].block = 3;
    WeicheZellenLesenPr(" 1, 2, 2, 0, 0, 0; 2, 4, 4, 0, 0, 0;", 1, 0);
    WeicheZellenLesenPr(" 3, 8, 8, 0, 0, 0;", 2, 0);
    EXPECT_EQ(BlockTabelle[3].ersteWeichenZelle, 1);
    EXPECT_EQ(WeicheZellenListe[0].naechste, 1);
    EXPECT_EQ(WeicheZellenListe[1].naechste, 2);
    EXPECT_EQ(WeicheZellenListe[1].symbol, 2);
}

// ---- signal cells --------------------------------------------------------------------------

struct SignalCase {
    const char* name;
    int kind;
    int direction;
    int cells;  // grid cells of kind 7 after the entry
};

TEST_F(EditorFiles, SignalCellFootprints) {
    const std::vector<SignalCase> cases = {
        {"kind 5 occupies nothing", 5, 1, 0}, {"kind 3 on the track occupies nothing", 3, 5, 0},
        {"kind 1 two groups", 1, 4, 8},       {"kind 3 three groups", 3, 2, 12},
        {"kind 2 on the track", 2, 5, 4},     {"unknown kind", 8, 1, 0},
        {"direction outside 1..5", 1, 6, 0},
    };
    for (const SignalCase& c : cases) {
        SCOPED_TRACE(c.name);
        createLayoutTables();
        ListenAnlegenPr();
        GleisbildZellenAufbauenPr();
        SignalTabelle[1].art = static_cast<int8_t>(c.kind);
        SignalZellenLesenPr(" " + std::to_string(c.direction) + ", 40, 40, 0, 0, 0, 0;", 1, 0);
        GleisbildSignalZellenEintragenPr();
        int count = 0;
        for (int x = 0; x <= kMaxCell; ++x)
            for (int y = 0; y <= kMaxCell; ++y) count += GleisbildZellenTabelle[x][y].art == ObjektTypSignal;
        EXPECT_EQ(count, c.cells);
    }
}

TEST_F(EditorFiles, SignalCellsCarryTheirIndexAndLinkToTheBlockOnce) {
    // Block 4 runs along y 200; signal 2 stands on it, signal 3 overlaps signal 2.
    addBlock(4, {{0, 200, 500, 200}});
    GleisbildZellenAufbauenPr();
    SignalTabelle[2].art = 1;
    SignalTabelle[3].art = 1;
    SignalZellenLesenPr(" 4, 10, 10, 0, 0, 0, 0; 5, 20, 41, 0, 0, 0, 0;", 2, 0);
    SignalZellenLesenPr(" 4, 12, 10, 0, 0, 0, 0;", 3, 0);
    // Entered alone or with the whole grid, twice: the signal is linked to its block once.
    GleisbildSignalZellenEintragenPr();
    GleisbildZellenAufbauenPr();
    GleisbildZellenAufbauenPr();
    const GridCell& erste = GleisbildZellenTabelle[9][9];
    EXPECT_EQ(erste.nummer, 2);
    EXPECT_EQ(erste.index, 0);
    const GridCell& aufGleis = GleisbildZellenTabelle[20][40];
    EXPECT_EQ(aufGleis.nummer, 2);
    EXPECT_EQ(aufGleis.index, 1);
    EXPECT_EQ(aufGleis.teil, 5);
    EXPECT_EQ(GleisbildZellenTabelle[11][9].nummer, 3);  // the later signal owns the overlap
    int kette = 0;
    for (const BlockChainLink& e : BlockSignalListe) kette += e.objekt == 2 && e.block == 4;
    EXPECT_EQ(kette, 1);
    // Moving signal 3 leaves nothing behind.
    SignalZellenListe.back().x = 300;
    GleisbildSignalZellenEintragenPr();
    EXPECT_NE(GleisbildZellenTabelle[11][9].nummer, 3);
    // At the grid's top-left edge the footprint is cut at the edge.
    SignalZellenListe.back().x = 0;
    SignalZellenListe.back().y = 0;
    SignalZellenListe.back().richtung = 2;
    GleisbildSignalZellenEintragenPr();
    EXPECT_EQ(GleisbildZellenTabelle[0][0].nummer, 3);
    EXPECT_EQ(GleisbildZellenTabelle[0][0].teil, 0);
}

// ---- value lists and address check ---------------------------------------------------------

TEST_F(EditorFiles, ValueListsOfTheDialogs) {
    ASSERT_TRUE(plat::openWindow(70, 0, 0, 200, 100, "", 0));
    plat::useGadgetList(70);
    addBlock(1, {{0, 0, 5, 0}});
    addBlock(3, {{0, 0, 5, 0}});
    struct Case {
        int gadget, current;
        int count;
        std::string first, last, edit;
    };
    // Gadget numbers are the dialogs' own; the same combo stands in for each.
    const std::vector<Case> cases = {
        {655, 0, 798, "2", "800", "2"}, {655, 3, 799, "3", "800", "2"},   {657, 0, 103, "1", "103", ""},
        {739, 0, 2, "1", "3", ""},      {782, 0, 9500, "1", "9500", "1"}, {790, 0, 19, "0.50", "9.50", ""},
        {797, 0, 127, "1", "127", "1"}, {804, 0, 47, "2", "48", ""},      {659, 0, 9, "0", "8", ""},
        {800, 0, 0, "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gadget);
        // The list of gadget n is built on the combo by its number: a renamed copy.
        plat::freeGadget(c.gadget);
        plat::useGadgetList(70);
        plat::comboGadget(c.gadget, 0, 30, 100, 20, plat::GfEditable);
        plat::addGadgetItem(c.gadget, -1, "alt");
        AuswahlListeFuellenPr(static_cast<int16_t>(c.gadget), static_cast<int16_t>(c.current));
        ASSERT_EQ(plat::countGadgetItems(c.gadget), c.count);
        if (c.count > 0) {
            EXPECT_EQ(plat::gadgetItemText(c.gadget, 0), c.first);
            EXPECT_EQ(plat::gadgetItemText(c.gadget, c.count - 1), c.last);
        }
        if (!c.edit.empty()) {
            EXPECT_EQ(plat::gadgetText(c.gadget), c.edit);
        }
        plat::freeGadget(c.gadget);
    }
    plat::closeWindow(70);
}

TEST_F(EditorFiles, AddressCheck) {
    services.text = [](int n) { return n == 687 ? std::string("Belegt@#-#!") : "t" + std::to_string(n); };
    BlockTabelle[1].kuerzel = "G1";
    SignalTabelle[4].name = "S4";
    addRawRegistration(10, 0, ObjektTypBlock, 1, 0);
    addRawRegistration(11, 1, ObjektTypSignal, 4, 2);
    addRawRegistration(11, 1, ObjektTypLed, 9, 2);
    addRawRegistration(12, 2, ObjektTypDrehscheibe, 1, 0);
    // Entries of no drawn object: a turntable's second address, a block's detector, a loco.
    addRawRegistration(14, 0, ObjektTypDrehscheibePosition, 2, 0);
    addRawRegistration(20, 0, ObjektTypBlock, 1, 1);
    addRawRegistration(21, 0, ObjektTypBlockDrm1, 0, 1);
    addRawRegistration(30, 0, ObjektTypLok, 0, 0);
    AdressIndexAufbauenPr();
    struct Case {
        int bus, address, bit, force, answer, result;
        std::string title, text;
    };
    const std::vector<Case> cases = {
        {0, 0, 1, 1, 0, 1, "", ""},
        {0, 50, 1, 1, 0, 1, "", ""},
        {0, 10, 1, 0, 0, 0, "t392", "Belegt\n0:10:1-t491 1/G1!"},  // a block is never shared
        {2, 11, 2, 1, 0, 0, "t394", "Belegt\n2:11:2-t119 4/S4!"},  // forced: refused, first entry named
        // As a question the message ends in the question itself.
        {2, 11, 2, 0, plat::IdYes, 1, "t394", "Belegt\n2:11:2-t119 4/S4!\n\nt398"},
        {2, 11, 2, 0, plat::IdNo, 0, "t394", ""},
        {0, 12, 3, 0, plat::IdYes, 1, "t397", "Belegt\n0:12:3-t451 1!\n\nt398"},  // turntable: no name
        {0, 14, 1, 1, 0, 0, "t397", "Belegt\n0:14:1-t451 2!"},
        {1, 21, 1, 1, 0, 0, "t392", "Belegt\n1:21:1-t759 t146 1/G1!"},
        {0, 30, 1, 1, 0, 0, FensterTitelPr(), "Belegt\n0:30:1-(20) 0!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.address) + "/" + std::to_string(c.answer));
        calls.clear();
        if (c.answer) answerCode(c.answer);
        EXPECT_EQ(
            AdresseBelegtPruefenPr(uint8_t(c.bus), int16_t(c.address), uint8_t(c.bit), uint8_t(c.force)),
            c.result);
        if (c.title.empty()) {
            EXPECT_TRUE(calls.empty());
            continue;
        }
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].title, c.title);
        if (!c.text.empty()) {
            EXPECT_EQ(calls[0].text, c.text);
        }
        EXPECT_EQ(calls[0].flags & plat::MbYesNo, c.force || c.address == 10 ? 0 : plat::MbYesNo);
    }
    answers.clear();
}

}  // namespace

RXV_GUI_TEST_MAIN
