// The version-2 import: window 63 driven by real keys and clicks, the older records in the
// current tables, the converted route file, and damaged older files.
#include <QTest>
#include <QTimer>

#include "diagram_editor/import_v2.h"
#include "editor_files_test_util.h"
#include "tests/support/gui_test_main.h"

namespace {

class Import : public EditorFiles {
  protected:
    void SetUp() override {
        EditorFiles::SetUp();
        V2SeitenBreite = 188;
        V2SeitenHoehe = 104;
        V2BusBlock = V2BusWeiche = V2BusSignal = V2BusTaster = 0;
        for (const char* f : {"diagram_v2_small.BWS", "diagram_v2_small.FS", "diagram_v2_damaged.BWS"})
            ASSERT_TRUE(plat::copyFile(fixturePath(f), path(f)));
    }

    // Fills window 63 as a user does once it is open: page width 190, height 100, buses 1, 2,
    // 3 and 4 chosen with the arrow key, then the OK button.
    void driveImportWindow(bool confirm) {
        QTimer::singleShot(50, [confirm] {
            ASSERT_TRUE(plat::windowExists(kImportFenster));
            for (int nr : {360, 361}) {
                QWidget* feld = plat::gadgetWidget(nr);
                ASSERT_NE(feld, nullptr);
                QTest::mouseDClick(feld, Qt::LeftButton);
                QTest::keyClick(feld, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClicks(feld, nr == 360 ? "190" : "100");
            }
            for (int i = 0; i < 4; ++i) {
                QWidget* combo = plat::gadgetWidget(362 + i);
                ASSERT_NE(combo, nullptr);
                for (int k = 0; k <= i; ++k) QTest::keyClick(combo, Qt::Key_Down);
            }
            QTest::mouseClick(plat::gadgetWidget(confirm ? 367 : 366), Qt::LeftButton);
        });
    }
};

TEST_F(Import, OlderDiagramIsImportedThroughWindow63AndSavedWithItsRoutes) {
    answerFile(path("diagram_v2_small.BWS"));  // the older file
    answerFile(path("neu.bws"));               // save as
    answerCode(plat::IdYes);                   // convert the route file
    driveImportWindow(true);
    GleisbildV2ImportierenPr();

    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls[0].title, "t770");
    EXPECT_EQ(calls[0].pattern, "t175|*.BWS");
    EXPECT_EQ(calls[1].kind, plat::RequesterKind::SaveFile);
    EXPECT_EQ(calls[1].text, "Stellwerk\\DIAGRAM_V2_SMALL_V3.BWS");
    EXPECT_EQ(calls[2].text, "t771");
    EXPECT_EQ(V2SeitenBreite, 190);
    EXPECT_EQ(V2SeitenHoehe, 100);
    EXPECT_EQ(V2BusBlock, 1);
    EXPECT_EQ(V2BusTaster, 4);

    // Block 1 from two records that are not neighbours: one run of each kind.
    const BlockDaten& b = BlockTabelle[1];
    EXPECT_EQ(b.bus, 1);
    EXPECT_EQ(b.kuerzel, "EW");
    ASSERT_EQ(b.segmentAnzahl, 2);
    EXPECT_EQ(BlockSegmentListe[b.ersterSegment + 1].x1, 150);  // the older notation
    EXPECT_EQ(BlockSegmentListe[b.ersterSegment + 1].x2, 200);
    EXPECT_EQ(b.bezeichnerAnzahl, 1);
    EXPECT_EQ(b.pfeilAnzahl, 2);
    EXPECT_EQ(BlockPfeilListe[b.ersterPfeil + 1].x, 175);
    // Turnout and signal on page 2: moved by one page width of 190 units.
    const WeicheDaten& w = WeicheTabelle[2];
    EXPECT_EQ(w.bus, 2);
    ASSERT_EQ(w.zellenAnzahl, 1);
    EXPECT_EQ(WeicheZellenListe[w.ersteZelle - 1].x, (20 + 190) * 5 - 4);
    const SignalDaten& s = SignalTabelle[3];
    EXPECT_EQ(s.bus, 3);
    ASSERT_EQ(s.zellenAnzahl, 1);
    EXPECT_EQ(SignalZellenListe[s.ersteZelle - 1].richtung, 2);  // older code 7
    EXPECT_EQ(SignalZellenListe[s.ersteZelle - 1].x, (15 + 190) * 5);
    EXPECT_EQ(BlockTabelle[1].signal, 3);
    // Push-button 5: two cells from two records, its address from 1241.
    const TasterDaten& t = TasterTabelle[5];
    EXPECT_EQ(t.zellenAnzahl, 2);
    EXPECT_EQ(t.bus, 4);
    EXPECT_EQ(t.muster1, "1X0X1100");
    EXPECT_EQ(t.name, "Taste");
    EXPECT_EQ(TasterZellenListe[t.ersteZelle].colourOn, 1044480);
    EXPECT_EQ(VAnzeigeTabelle[2].name, "Uhr");
    EXPECT_EQ(VAnzeigeZellenListe[VAnzeigeTabelle[2].ersteZelle].breite, 66);
    EXPECT_EQ(LedTabelle[3].name, "Lampe");
    ASSERT_EQ(TextListe.size(), 1u);
    EXPECT_EQ(TextListe[0].text, "Hallo, Welt");
    EXPECT_EQ(TextListe[0].x, 100);
    // The turntable and its five control buttons.
    EXPECT_EQ(DrehscheibeTabelle[1].adresse, 60);
    EXPECT_EQ(DrehscheibeTabelle[1].zeichenWert1, 50);
    for (int k = 9501; k <= 9505; ++k) EXPECT_EQ(TasterTabelle[k].zellenAnzahl, 1) << k;
    EXPECT_EQ(TasterZellenListe[TasterTabelle[9501].ersteZelle].x, 482);
    EXPECT_EQ(TasterZellenListe[TasterTabelle[9504].ersteZelle].y, 283);

    // Saved under the chosen name, read back by the desk's reader to the same objects.
    EXPECT_EQ(GleisbildDateiName, plat::toProgramPath(path("neu.bws")));
    EXPECT_FALSE(GleisbildGeaendert);
    const auto geschrieben = diagramFileLines();
    ASSERT_TRUE(readDiagram(path("neu.bws")));
    EXPECT_EQ(diagramFileLines(), geschrieben);

    // The route file: kind letters by field, the fifth field of 3000 codes less 12.
    std::vector<std::string> routen;
    ASSERT_EQ(plat::readLines(path("NEU.FS"), routen), plat::FileStatus::Ok);
    const std::vector<std::string> erwartet = {"001%1250%Einfahrt W", "001%1245%001%2%1%0",
                                               "001%2004%080%3%1%3%  2", "002%3004%080%3% 15%1%  2",
                                               "002%1234%001"};
    EXPECT_EQ(routen, erwartet);
}

TEST_F(Import, CancellingTheWindowOrUnsavedChangesKeepTheDiagram) {
    ASSERT_TRUE(readDiagram(samplePath()));
    answerFile(path("diagram_v2_small.BWS"));
    driveImportWindow(false);
    GleisbildV2ImportierenPr();
    EXPECT_FALSE(plat::windowExists(kImportFenster));
    EXPECT_EQ(BlockTabelle[3].name, "Gleis 2");
    EXPECT_EQ(V2SeitenBreite, 188);

    GleisbildGeaendert = true;
    calls.clear();
    answerCode(plat::IdNo);
    GleisbildV2ImportierenPr();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].text, "t1011     ");
    EXPECT_EQ(BlockTabelle[3].name, "Gleis 2");
}

TEST_F(Import, DamagedOlderFileImportsWhatItCan) {
    emptyDiagram();
    ASSERT_TRUE(GleisbildV2LesenPr(path("diagram_v2_damaged.BWS")));
    // Block 3's short record gives a block on page 1 with its segment; the rest lies outside
    // the tables or on no page.
    EXPECT_EQ(BlockTabelle[3].segmentAnzahl, 1);
    EXPECT_EQ(BlockTabelle[2].segmentAnzahl, 0);
    EXPECT_TRUE(TextListe.empty());
    EXPECT_TRUE(VAnzeigeZellenListe.empty());
    EXPECT_TRUE(LedZellenListe.empty());
    EXPECT_TRUE(TasterZellenListe.empty());
    EXPECT_EQ(DrehscheibeTabelle[4].mitteX, 0);
    const std::vector<std::string> erwartet = {"RXV-GB-V3", "1234, 3, 0, 0, 0, 0, 0,,0,0,", "", "",
                                               " 10, 16: 30, 16;"};
    EXPECT_EQ(diagramFileLines(), erwartet);
    EXPECT_FALSE(GleisbildV2LesenPr(path("fehlt.BWS")));
}

// A two-bit signal is registered on its bit and the next one; without a bit it has neither, as
// the current reader has it: bit 0 is no bit, and bit 1 of its address is another object's.
TEST_F(Import, ATwoBitSignalWithoutABitIsNotRegistered) {
    emptyDiagram();
    V2BusSignal = 2;
    writeFile(path("zwei.BWS"),
              "1236, 1, 3, 30, 0, 1, 3, 0, 0,S3, 7, 15, 11, 70, 50, 0, 0, 0\n"
              "1236, 1, 4, 31, 2, 1, 4, 0, 0,S4, 7, 25, 11, 70, 50, 0, 0, 0\n");
    ASSERT_TRUE(GleisbildV2LesenPr(path("zwei.BWS")));
    const auto registriert = [](int nummer, int adresse, int bit) {
        for (const AdressEintragDaten& e : AdressEintragListe)
            if (e.art == ObjektTypSignal && e.nummer == nummer && e.bus == 2 && e.adresse == adresse &&
                e.bit == bit)
                return true;
        return false;
    };
    for (int bit = 0; bit < 8; ++bit) EXPECT_FALSE(registriert(3, 30, bit)) << bit;
    EXPECT_TRUE(registriert(4, 31, 1));
    EXPECT_TRUE(registriert(4, 31, 2));
    EXPECT_FALSE(registriert(4, 31, 0));
}

TEST_F(Import, RecordsOnPagesBeyondTheGridAreSkipped) {
    emptyDiagram();
    SeitenLayout = 7;
    // Texts, symbols, displays, LED cells and turntables on pages the grid cannot hold, then
    // one text beyond the layout's 25 pages that still lies on the grid.
    writeFile(path("weit.BWS"),
              "1237§12000000§Fern§10§5§5§0§Arial§0§0§0§0\n"
              "1238, 999999999999, 1, 5, 5, 0, 10, 1, 10\n"
              "1247, 1, 2147483647, 100, 100, 5, 0, 0, 48\n"
              "1243, 11423360, 1, 5, 5, 0, 10, 10, 0\n"
              "1248, 4294967297, 1, 5, 5, 0, 255, 10, 10\n"
              "1237§27§Nah§10§5§5§0§Arial§0§0§0§0\n");
    ASSERT_TRUE(GleisbildV2LesenPr(path("weit.BWS")));
    ASSERT_EQ(TextListe.size(), 1u);
    EXPECT_EQ(TextListe[0].text, "Nah");
    EXPECT_EQ(TextListe[0].x, 5 + 5 * 6 * 188 - 5);
    EXPECT_TRUE(SymbolListe.empty());
    EXPECT_TRUE(VAnzeigeZellenListe.empty());
    EXPECT_TRUE(LedZellenListe.empty());
    EXPECT_EQ(DrehscheibeTabelle[1].mitteX, 0);
}

// An older object without a label (0, 0) on a later page keeps none: its page's offset goes to
// labels that are placed, never to a label that is not there.
TEST_F(Import, ObjectsWithoutALabelOnALaterPageKeepNone) {
    emptyDiagram();
    SeitenLayout = 7;
    writeFile(path("ohne.BWS"),
              "1235, 2, 2, 20, 1, 0, 1, 0, 1, 0,W2, 4, 20, 13, 0, 0, 0\n"
              "1236, 2, 3, 30, 1, 1, 1, 0, 0,S3, 2, 15, 11, 0, 0, 0, 0, 0\n"
              "1239, 2, 5, 40, 40, 12632256, 0, 0, 0\n"
              "1239, 2, 6, 40, 60, 12632256, 0, 200, 200\n"
              "1248, 3, 3, 50, 50, 0, 65280, 0, 0\n"
              "1243, 2, 2, 100, 200, 0, 0, 0, 0\n");
    ASSERT_TRUE(GleisbildV2LesenPr(path("ohne.BWS")));
    ASSERT_EQ(WeicheZellenListe.size() + SignalZellenListe.size() + LedZellenListe.size() +
                  VAnzeigeZellenListe.size() + TasterZellenListe.size(),
              6u);
    const ButtonCell& ohne = TasterZellenListe[TasterTabelle[5].ersteZelle];
    const struct {
        const char* what;
        long x, y;
    } labels[] = {{"turnout", WeicheZellenListe[0].labelX, WeicheZellenListe[0].labelY},
                  {"signal", SignalZellenListe[0].labelX, SignalZellenListe[0].labelY},
                  {"push-button", ohne.labelX, ohne.labelY},
                  {"LED", LedZellenListe[0].labelX, LedZellenListe[0].labelY},
                  {"display", VAnzeigeZellenListe[0].labelX, VAnzeigeZellenListe[0].labelY}};
    for (const auto& l : labels) EXPECT_TRUE(l.x == 0 && l.y == 0) << l.what << " " << l.x << "," << l.y;
    // A placed label is moved with its page.
    EXPECT_EQ(TasterZellenListe[TasterTabelle[6].ersteZelle].labelX, 200 + 5 * 188);
}

TEST_F(Import, RouteConversionKeepsAnExistingFileAsItsBackupAfterAsking) {
    GleisbildDateiName = path("neu.bws");
    writeFile(path("NEU.FS"), "alt");
    answerCode(plat::IdNo);
    EXPECT_FALSE(FahrstrassenV2KonvertierenPr(path("diagram_v2_small.FS")));
    EXPECT_EQ(bytes(path("NEU.FS")), "alt\r\n");
    answerCode(plat::IdYes);
    EXPECT_TRUE(FahrstrassenV2KonvertierenPr(path("diagram_v2_small.FS")));
    EXPECT_EQ(bytes(path("NEU_Sicherung.FS")), "alt\r\n");
    std::vector<std::string> routen;
    ASSERT_EQ(plat::readLines(path("NEU.FS"), routen), plat::FileStatus::Ok);
    EXPECT_EQ(routen.size(), 5u);
    // A line of another code stays as it is.
    EXPECT_EQ(FahrstrassenV2ZeileKonvertierenPr("001%1236%W%W"), "001%1236%W%W");

    // Only the file name is upper-cased: the diagram's own folder takes the routes, also
    // when a folder of the same name in capitals stands beside it.
    ASSERT_TRUE(QDir(dir.path()).mkdir("Anlage"));
    ASSERT_TRUE(QDir(dir.path()).mkdir("ANLAGE"));
    GleisbildDateiName = path("Anlage/Neu.bws");
    EXPECT_TRUE(FahrstrassenV2KonvertierenPr(path("diagram_v2_small.FS")));
    EXPECT_TRUE(plat::fileExists(path("Anlage/NEU.FS")));
    EXPECT_TRUE(QDir(QString::fromStdString(path("ANLAGE"))).isEmpty());
}

}  // namespace

RXV_GUI_TEST_MAIN
