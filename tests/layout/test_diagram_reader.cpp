// Reading the track-diagram and detector files: the sample layout whole, the reading rules
// at their edges, and damaged files.
#include <gtest/gtest.h>

#include "layout/cell_grid.h"
#include "layout/file_names.h"
#include "layout/state_files.h"
#include "layout_test_util.h"
#include "platform/log.h"

namespace {

class DiagramReader : public ::testing::Test {
  protected:
    void SetUp() override { resetLayout(); }
};

TEST_F(DiagramReader, SampleLayoutIsReadWhole) {
    std::vector<std::string> logged;
    plat::setLogSink([&](const std::string& t) { logged.push_back(t); });
    const bool ok = loadLayout(samplePath());
    plat::setLogSink(nullptr);
    ASSERT_TRUE(ok);
    EXPECT_TRUE(logged.empty()) << logged.front();
    EXPECT_TRUE(GleisbildGeladen);

    const BlockDaten& b3 = BlockTabelle[3];
    EXPECT_EQ(b3.name, "Gleis 2");
    EXPECT_EQ(b3.kuerzel, "G2");
    EXPECT_EQ(b3.adresse, 10);
    EXPECT_EQ(b3.bit, 3);
    ASSERT_EQ(b3.segmentAnzahl, 3);
    const BlockSegmentEntry& seg = BlockSegmentListe[b3.ersterSegment + 1];
    EXPECT_EQ(seg.x1, 350);
    EXPECT_EQ(seg.y1, 250);
    EXPECT_EQ(seg.x2, 650);
    EXPECT_EQ(seg.y2, 250);
    EXPECT_EQ(BlockTabelle[2].pfeilAnzahl, 1);
    EXPECT_EQ(BlockPfeilListe[BlockTabelle[2].ersterPfeil].x, 600);
    EXPECT_EQ(BlockTabelle[6].bus, 1);
    EXPECT_EQ(BlockTabelle[6].drmOption, 1);

    // Turnout cells: stored at 5v - 4, chained per block.
    const WeicheDaten& w3 = WeicheTabelle[3];
    EXPECT_EQ(w3.invertiert, 1);
    ASSERT_EQ(w3.zellenAnzahl, 1);
    const TurnoutCell& c1 = WeicheZellenListe[w3.ersteZelle - 1];
    EXPECT_EQ(c1.symbol, 4);
    EXPECT_EQ(c1.x, 401);
    EXPECT_EQ(c1.y, 251);
    EXPECT_EQ(c1.labelX, 380);
    EXPECT_EQ(c1.labelY, 263);
    EXPECT_EQ(BlockTabelle[3].ersteWeichenZelle, w3.ersteZelle);
    EXPECT_EQ(c1.naechste, 0);  // the only turnout cell of block 3 ends its chain
    EXPECT_EQ(BlockTabelle[2].ersteWeichenZelle, WeicheTabelle[1].ersteZelle);
    EXPECT_EQ(WeicheZellenListe[WeicheTabelle[1].ersteZelle - 1].naechste, WeicheTabelle[2].ersteZelle - 1);
    EXPECT_EQ(WeicheTabelle[2].rmAdresse, 21);

    // Signals: inversion, cross links to blocks and turnouts, partners.
    EXPECT_EQ(SignalTabelle[3].invertiert, static_cast<int8_t>(128));
    EXPECT_EQ(SignalTabelle[3].bit, 4);
    EXPECT_EQ(SignalTabelle[1].zweiterBlock, 3);
    EXPECT_EQ(SignalTabelle[1].weiche, 1);
    EXPECT_EQ(WeicheTabelle[1].abhaengigesSignal, 1);
    EXPECT_EQ(BlockTabelle[3].signal, 1);
    EXPECT_EQ(BlockTabelle[4].signal, 6);
    EXPECT_EQ(SignalTabelle[5].zweiterPartner, 6);
    const SignalCell& sc = SignalZellenListe[SignalTabelle[1].ersteZelle - 1];
    EXPECT_EQ(sc.x, 240);
    EXPECT_EQ(sc.y, 185);
    EXPECT_EQ(sc.richtung, 4);
    EXPECT_EQ(sc.labelX, 230);
    EXPECT_EQ(sc.labelY, 170);

    // Texts in the editor's field order, cp1252 decoded.
    ASSERT_EQ(TextListe.size(), 3u);
    EXPECT_EQ(TextListe[0].text, "Bahnhof Kleinstadt");
    EXPECT_EQ(TextListe[0].schrift, "Arial");
    EXPECT_FLOAT_EQ(TextListe[0].groesse, 14.0f);
    EXPECT_EQ(TextListe[0].x, 400);
    EXPECT_EQ(TextListe[0].y, 40);
    EXPECT_EQ(TextListe[0].stil, kTextBold);
    EXPECT_EQ(TextListe[1].text, "Ladestraße, Rampe");
    EXPECT_EQ(TextListe[1].schrift, "Times New Roman");
    EXPECT_EQ(TextListe[1].farbe, 255);
    EXPECT_EQ(TextListe[1].stil, kTextUnderline);
    ASSERT_EQ(SymbolListe.size(), 2u);
    EXPECT_EQ(SymbolListe[0].x, 350);
    EXPECT_EQ(SymbolListe[0].wert1, 300);

    // Push buttons, display, turntable, LEDs, barrier.
    EXPECT_EQ(TasterTabelle[5].muster1, "1X0X1100");
    EXPECT_EQ(TasterTabelle[5].muster3, "11111111");
    EXPECT_EQ(TasterTabelle[2].haltezeit, 500);
    EXPECT_EQ(TasterZellenListe[TasterTabelle[1].ersteZelle].colourOn, 0x0FF000);
    EXPECT_EQ(TasterZellenListe[TasterTabelle[9523].ersteZelle].labelX, 0);
    EXPECT_EQ(VAnzeigeTabelle[1].name, "Uhr");
    EXPECT_EQ(VAnzeigeTabelle[1].zweiterText, "Bahnhofsuhr");
    EXPECT_EQ(TimerTabelle[5].anzeige, 1);
    const DisplayCell& rect = VAnzeigeZellenListe[VAnzeigeTabelle[1].ersteZelle];
    EXPECT_EQ(rect.x, 780);
    EXPECT_EQ(rect.y, 100);
    EXPECT_EQ(rect.breite, 66);
    EXPECT_EQ(rect.farbe1, 12632256);
    EXPECT_EQ(DrehscheibeTabelle[1].mitteX, 850);
    EXPECT_EQ(DrehscheibeTabelle[1].zeichenWert1, 50);
    EXPECT_EQ(TasterTabelle[9501].drehscheibe, 1);
    EXPECT_EQ(TasterZellenListe[TasterTabelle[9501].ersteZelle].x, 830);
    EXPECT_EQ(TasterZellenListe[TasterTabelle[9504].ersteZelle].y, 360);
    const LedCell& lc = LedZellenListe[LedTabelle[1].ersteZelle];
    EXPECT_EQ(lc.x, 400);
    EXPECT_EQ(lc.labelX, 343);
    EXPECT_EQ(lc.labelY, 164);
    EXPECT_EQ(SchrankeTabelle[1].konfiguriert, 1);
    EXPECT_EQ(SchrankeZellenListe[SchrankeTabelle[1].erstesElement].wert4, 40);

    // Detector file: bus 1, address 70.
    EXPECT_EQ(Drm1Tabelle[1][70][0], 1);
    EXPECT_EQ(Drm1Tabelle[0][70][0], 0);
}

TEST_F(DiagramReader, ReadingRulesAtTheirEdges) {
    ASSERT_TRUE(loadLayout(fixturePath("diagram_edge_cases.bws")));
    // A name with a comma is cut at the comma and the following fields shift.
    EXPECT_EQ(BlockTabelle[1].name, "Block");
    EXPECT_EQ(BlockTabelle[1].kuerzel, "ABC");
    // An arrow whose x is 0 adds no element.
    EXPECT_EQ(BlockTabelle[1].pfeilAnzahl, 1);
    EXPECT_EQ(BlockPfeilListe[BlockTabelle[1].ersterPfeil].x, 75);
    // A block on bus 2, address 17, bit 4 and a turnout on the same bit share one cell.
    EXPECT_EQ(entryCount(2, 17, 3), 2);
    EXPECT_EQ(AdressTabelle[2][17][3].erster->art, ObjektTypBlock);
    // The second turnout cell takes its code from the first three characters after ";".
    EXPECT_EQ(WeicheZellenListe[1].symbol, 7);
    // A turnout without a switching address (thrown by hand) reports its position: its feedback
    // address is registered on the turnout's bit, its address 0 is not.
    EXPECT_TRUE(hasEntry(2, 25, 3, ObjektTypWeicheRM, 2));
    EXPECT_FALSE(hasEntry(2, 0, 3, ObjektTypWeiche, 2));
    // A kind-3 signal on bit 8 registers the bits 7 and 8.
    EXPECT_TRUE(hasEntry(0, 30, 7, ObjektTypSignal, 1));
    EXPECT_TRUE(hasEntry(0, 30, 8, ObjektTypSignal, 1));
    EXPECT_EQ(entryCount(0, 30, 1), 1);
    // Kind 6 with turnout field 3072: partner of signal 3 both ways, turnout 0.
    EXPECT_EQ(SignalTabelle[4].zweiterPartner, 3);
    EXPECT_EQ(SignalTabelle[3].zweiterPartner, 4);
    EXPECT_EQ(SignalTabelle[4].weiche, 0);
    EXPECT_EQ(SignalTabelle[4].invertiert, static_cast<int8_t>(128));
    // Text with commas: read whole, fields in the editor's order.
    ASSERT_EQ(TextListe.size(), 1u);
    EXPECT_EQ(TextListe[0].text, "Text, mit Kommas");
    EXPECT_EQ(TextListe[0].schrift, "Courier New");
    EXPECT_FLOAT_EQ(TextListe[0].groesse, 10.5f);
    EXPECT_EQ(TextListe[0].x, 100);
    EXPECT_EQ(TextListe[0].y, 50);
    EXPECT_EQ(TextListe[0].stil, kTextBold | kTextItalic | kTextUnderline);
    // Multi-bit push button: bits 7, 5, 3, 2, 1, 0; empty third pattern filled; name trimmed.
    for (int bit : {7, 5, 3, 2, 1, 0}) EXPECT_TRUE(hasEntry(0, 40, bit, ObjektTypTasterMulti, 1)) << bit;
    for (int bit : {6, 4}) EXPECT_EQ(entryCount(0, 40, bit), 0) << bit;
    EXPECT_EQ(TasterTabelle[1].muster3, "11111111");
    EXPECT_EQ(TasterTabelle[1].name, "Multi");
    // A barrier switch reads its cells without label positions.
    EXPECT_EQ(TasterZellenListe[TasterTabelle[9530].ersteZelle].labelX, 0);
    // Display linked to timer 0: no link; turntable with address 0: buttons but no registration.
    for (const TimerDaten& t : TimerTabelle) EXPECT_EQ(t.anzeige, 0);
    EXPECT_EQ(TasterTabelle[9506].zellenAnzahl, 1);
    EXPECT_EQ(TasterTabelle[9506].drehscheibe, 2);
    // LED with bit 0 registers nothing.
    for (int bit = 0; bit < 9; ++bit) EXPECT_EQ(entryCount(0, 50, bit), 0);
    // Push-button groups.
    ASSERT_EQ(TasterGruppeTabelle[7].anzahl, 1);
    EXPECT_EQ(TasterGruppeListe[TasterGruppeTabelle[7].ersterIndex], 1);
}

// A second record of an object takes its fields and only its own line's elements: with empty
// lines it has none, and the first record's elements belong to no object, so that neither the
// cell grid nor a walk over a whole list finds them for it.
TEST_F(DiagramReader, ASecondRecordUsesOnlyItsOwnElements) {
    ASSERT_TRUE(loadLayout(fixturePath("diagram_second_record_without_elements.bws")));
    const BlockDaten& b = BlockTabelle[1];
    EXPECT_EQ(b.name, "Neu");
    EXPECT_EQ(b.adresse, 20);
    EXPECT_EQ(b.bezeichnerAnzahl, 0);
    EXPECT_EQ(b.pfeilAnzahl, 0);
    EXPECT_EQ(b.segmentAnzahl, 0);
    EXPECT_EQ(WeicheTabelle[1].name, "Neu");
    EXPECT_EQ(WeicheTabelle[1].zellenAnzahl, 0);
    EXPECT_EQ(SignalTabelle[1].zellenAnzahl, 0);
    EXPECT_EQ(TasterTabelle[1].zellenAnzahl, 0);
    EXPECT_EQ(LedTabelle[1].zellenAnzahl, 0);
    EXPECT_EQ(VAnzeigeTabelle[1].zellenAnzahl, 0);
    for (const BlockLabel& e : BlockBezeichnerListe) EXPECT_NE(e.block, 1);
    for (const BlockArrow& e : BlockPfeilListe) EXPECT_NE(e.block, 1);
    for (const BlockSegmentEntry& e : BlockSegmentListe) EXPECT_NE(e.block, 1);
    for (const TurnoutCell& c : WeicheZellenListe) EXPECT_NE(c.weiche, 1);
    for (const SignalCell& c : SignalZellenListe) EXPECT_NE(c.signal, 1);
    for (const ButtonCell& c : TasterZellenListe) EXPECT_NE(c.taster, 1);
    for (const LedCell& c : LedZellenListe) EXPECT_NE(c.led, 1);
    for (const DisplayCell& c : VAnzeigeZellenListe) EXPECT_NE(c.anzeige, 1);
    for (int x = 0; x < 200; ++x)
        for (int y = 0; y < 200; ++y) {
            const GridCell& z = GleisbildZellenTabelle[x][y];
            EXPECT_FALSE(z.nummer == 1 && z.art != 0) << x << "," << y << " kind " << int(z.art);
        }
    // Registered where the second record says only (the first said the address 10 below it),
    // as a save and a fresh read would register it.
    const auto registered = [](int address, int bit, int art) {
        int count = 0;
        forEachAddressEntry(0, address, bit, [&](const AdressEintragDaten& e) {
            if (e.art == art && e.nummer == 1) ++count;
        });
        return count;
    };
    const struct {
        int address, bit, art;
    } kObjects[] = {{20, 0, ObjektTypBlock},  {21, 0, ObjektTypWeiche}, {22, 0, ObjektTypSignal},
                    {23, 0, ObjektTypTaster}, {24, 0, ObjektTypLed},    {16, 3, ObjektTypDrehscheibe}};
    for (const auto& o : kObjects) {
        SCOPED_TRACE(o.art);
        EXPECT_EQ(registered(o.address, o.bit, o.art), 1);
        EXPECT_EQ(registered(o.address - (o.art == ObjektTypDrehscheibe ? 1 : 10), o.bit, o.art), 0);
    }
    // The first record's links: block 2 and turnout 2 name signal 1 no more, timer 5 shows in
    // display 1 no more; the turntable's control buttons stand at its second centre only.
    EXPECT_EQ(BlockTabelle[1].signal, 1);
    EXPECT_EQ(BlockTabelle[2].signal, 0);
    EXPECT_EQ(WeicheTabelle[2].abhaengigesSignal, 0);
    EXPECT_EQ(TimerTabelle[5].anzeige, 0);
    for (const ButtonCell& c : TasterZellenListe)
        if (c.taster >= 9501 && c.taster <= 9505) EXPECT_GE(c.x, 400) << c.taster;
}

// A display recorded twice keeps only the second record's rectangle: the first one, over block
// 1, is neither found by the hit test nor left in the list, and display 2 recorded between the
// two still has its own.
TEST_F(DiagramReader, ADisplayRecordedTwiceLeavesNoRectangleOfTheFirstRecord) {
    ASSERT_TRUE(loadLayout(fixturePath("diagram_display_recorded_twice.bws")));
    EXPECT_EQ(VAnzeigeZellenListe.size(), 2u);
    const struct {
        int x, y, result, display, block;
    } hits[] = {{110, 100, 0, 0, 1}, {310, 300, 17, 1, 0}, {510, 500, 17, 2, 0}};
    for (const auto& h : hits) {
        SCOPED_TRACE(std::to_string(h.x) + "," + std::to_string(h.y));
        const int result = GleisbildObjektSuchenPr(h.x, h.y, 0, 0);
        EXPECT_EQ(result == 17, h.result == 17) << result;
        EXPECT_EQ(GefundeneVAnzeige, h.display);
        if (h.block != 0) EXPECT_EQ(GefundenerBlock, h.block);
    }
    const VAnzeigeDaten& zwei = VAnzeigeTabelle[2];
    ASSERT_EQ(zwei.zellenAnzahl, 1);
    EXPECT_EQ(VAnzeigeZellenListe[static_cast<size_t>(zwei.ersteZelle)].x, 500);
}

TEST_F(DiagramReader, NumbersOutsideTheTablesChangeNothing) {
    ASSERT_TRUE(loadLayout(fixturePath("diagram_out_of_range.bws")));
    // Block 801 consumed its sub-lines: block 1 and the block after everything are intact.
    EXPECT_EQ(BlockTabelle[1].name, "Block eins");
    EXPECT_EQ(BlockTabelle[1].segmentAnzahl, 1);
    EXPECT_EQ(BlockTabelle[3].name, "Nach allem");
    EXPECT_EQ(BlockSegmentListe.size(), 3u);  // blocks 1, 2 and 3; 801 and -3 dropped
    // Values cut to the field's width never reach the index.
    EXPECT_EQ(BlockTabelle[2].bus, 12);
    for (int bus = 0; bus < 9; ++bus)
        for (int adr = 0; adr <= 128; ++adr)
            for (int bit = 0; bit < 9; ++bit) {
                AddressCell* z = addressCell(bus, adr, bit);
                if (!z->erster) continue;
                forEachAddressEntry(bus, adr, bit, [&](const AdressEintragDaten& e) {
                    EXPECT_TRUE(e.art == ObjektTypBlock || e.art == ObjektTypSignal || e.art == ObjektTypLed)
                        << "kind " << e.art << " at " << bus << "/" << adr << "/" << bit;
                });
            }
    EXPECT_TRUE(hasEntry(0, 12, 0, ObjektTypBlock, 1));
    EXPECT_TRUE(hasEntry(0, 50, 8, ObjektTypLed, 1));  // bit 9 is the index's ninth column
    // Turnout address 300 is kept in the record but not registered.
    EXPECT_EQ(WeicheTabelle[1].adresse, 300);
    // Partner 900 does not exist: no link, and signal 3 (read later) is intact.
    EXPECT_EQ(SignalTabelle[2].zweiterPartner, 3);
    EXPECT_EQ(SignalTabelle[2].ersterPartner, 0);
    EXPECT_EQ(SignalTabelle[3].name, "Partner");
    // Timer 300 is no timer, yet the display keeps its value number for a save; group 9999
    // is no group.
    for (const TimerDaten& t : TimerTabelle) EXPECT_EQ(t.anzeige, 0);
    EXPECT_EQ(VAnzeigeTabelle[1].timer, 300);
    EXPECT_TRUE(TasterGruppeListe.empty());
    // Turntable 5 made no control buttons; barrier 33 and LED 10000 were dropped.
    EXPECT_EQ(TasterTabelle[9521].zellenAnzahl, 0);
    EXPECT_EQ(SchrankeZellenListe.size(), 0u);
    EXPECT_EQ(LedZellenListe.size(), 1u);
    EXPECT_EQ(TasterZellenListe.size(), 1u);
}

TEST_F(DiagramReader, TruncatedFileReadsWhatItHolds) {
    ASSERT_TRUE(loadLayout(fixturePath("diagram_truncated.bws")));
    EXPECT_EQ(BlockTabelle[1].name, "Ganz");
    EXPECT_EQ(BlockTabelle[1].segmentAnzahl, 1);
    // The turnout line ends after its address without a separator: the address reads as 0
    // and later fields are cut from the line's start again; the turnout is not registered.
    EXPECT_EQ(WeicheTabelle[7].adresse, 0);
    for (int bit = 0; bit < 9; ++bit) EXPECT_EQ(entryCount(0, 20, bit), 0);
    EXPECT_EQ(WeicheTabelle[7].zellenAnzahl, 1);
    // The last block's missing sub-lines read as empty lines.
    EXPECT_EQ(BlockTabelle[2].name, "Abgeschnitten");
    EXPECT_EQ(BlockTabelle[2].bezeichnerAnzahl, 1);
    EXPECT_EQ(BlockTabelle[2].segmentAnzahl, 0);
}

TEST_F(DiagramReader, DamagedTextRecords) {
    ASSERT_TRUE(loadLayout(fixturePath("diagram_text_records_damaged.bws")));
    ASSERT_EQ(TextListe.size(), 4u);
    // No separator after the text: the next field is cut from the line's start again.
    EXPECT_EQ(TextListe[0].text, "");
    EXPECT_FLOAT_EQ(TextListe[0].groesse, 1237.0f);
    EXPECT_EQ(TextListe[0].x, -5);
    EXPECT_EQ(TextListe[0].y, 1232);
    // Sizes that are no finite float read as 0; the other fields are intact.
    for (size_t i : {1u, 2u}) {
        EXPECT_EQ(TextListe[i].groesse, 0.0f) << i;
        EXPECT_EQ(TextListe[i].x, 100) << i;
        EXPECT_EQ(TextListe[i].schrift, "Arial") << i;
    }
    // A two-byte fifth character in place of the separator: the first field starts after
    // the whole character, so no lone byte of it leads the text (or a block's number).
    EXPECT_EQ(TextListe[3].text, "Umlaut");
    EXPECT_FLOAT_EQ(TextListe[3].groesse, 12.0f);
    EXPECT_EQ(BlockTabelle[7].name, " Nach Umlaut");
    EXPECT_EQ(BlockTabelle[7].adresse, 12);
}

TEST_F(DiagramReader, DetectorFileWithShortLines) {
    ASSERT_TRUE(loadLayout(fixturePath("detector_short_lines.bws")));
    EXPECT_EQ(Drm1Tabelle[0][5][0], 1);
    EXPECT_EQ(Drm1Tabelle[0][6][0], 0);  // "1 " is not "1"
    EXPECT_EQ(Drm1Tabelle[0][7][0], 0);
    EXPECT_EQ(Drm1Tabelle[2][1][0], 0);
    for (int bus = 0; bus < 9; ++bus)
        for (int adr = 0; adr < 129; ++adr) EXPECT_EQ(Drm2Tabelle[bus][adr], 0);
    // The flag at address 5 registers detector data at 6 and 7.
    EXPECT_TRUE(hasEntry(0, 6, 0, ObjektTypBlockDrm1, 0));
    EXPECT_TRUE(hasEntry(0, 7, 7, ObjektTypBlockDrm2, 0));
}

TEST_F(DiagramReader, AnotherLayoutStartsFromEmptyTables) {
    ASSERT_TRUE(loadLayout(samplePath()));
    ASSERT_FALSE(routeComboEntries.empty());
    ASSERT_TRUE(loadLayout(fixturePath("diagram_truncated.bws")));
    EXPECT_EQ(BlockTabelle[3].name, "");
    EXPECT_EQ(BlockTabelle[3].segmentAnzahl, 0);
    EXPECT_TRUE(TextListe.empty());
    EXPECT_EQ(DrehscheibeTabelle[1].mitteX, 0);
    EXPECT_EQ(TasterTabelle[9501].zellenAnzahl, 0);
    EXPECT_EQ(entryCount(0, 20, 0), 0);   // the sample's turnout 1
    EXPECT_EQ(Drm1Tabelle[1][70][0], 0);  // no detector file: no flags of the sample
    // No route file: no route of the previous layout.
    EXPECT_TRUE(routeComboEntries.empty());
    EXPECT_FALSE(FahrstrasseTabelle[1].ersteAktivierung);
    EXPECT_EQ(FahrstrasseTabelle[1].zustand, kRouteStateUndefined);
    EXPECT_TRUE(AktivierungsListe.empty());
}

TEST_F(DiagramReader, MissingFileChangesNothing) {
    ASSERT_TRUE(loadLayout(samplePath()));
    GleisbildDateiName = fixturePath("does_not_exist.bws");
    EXPECT_FALSE(GleisbildDateiLesenPr());
    EXPECT_EQ(BlockTabelle[3].name, "Gleis 2");
    EXPECT_TRUE(hasEntry(0, 20, 0, ObjektTypWeiche, 1));
}

TEST_F(DiagramReader, SignatureLineIsNoRecord) {
    // Refusing a file whose first line is not the signature is the opener's check; the
    // reader skips that line like any line of unknown code and reads the records.
    ASSERT_TRUE(loadLayout(fixturePath("diagram_wrong_signature.bws")));
    EXPECT_EQ(BlockTabelle[1].name, "Block");
    EXPECT_EQ(BlockTabelle[1].segmentAnzahl, 1);
}

TEST_F(DiagramReader, FieldCutters) {
    const std::string line = "1234, 5,Name,";
    EXPECT_EQ(FeldSchneidenKommaPr(line, 6), " 5");
    EXPECT_EQ(FeldPosition, 8);
    EXPECT_EQ(FeldSchneidenKommaPr(line, 9), "Name");
    EXPECT_EQ(FeldSchneidenKommaPr(line, 14), "");
    EXPECT_EQ(FeldPosition, 0);
    EXPECT_EQ(FeldSchneidenSemikolonPr(" 1, 2; 3", 1), " 1, 2");
    EXPECT_EQ(FeldSchneidenTextPr("1237\xC2\xA7"
                                  "a,b\xC2\xA7 1",
                                  7),
              "a,b");
    EXPECT_EQ(SignalZweiBitPr(3) + SignalZweiBitPr(4) + SignalZweiBitPr(6), 3);
    EXPECT_EQ(SignalZweiBitPr(2) + SignalZweiBitPr(5) + SignalZweiBitPr(7), 0);
}

// A file's companions come from its file name alone: folders with dots, with ".bws", ".fs" or
// ".fpw" in their names and with letters outside cp1252 stay as they are written.
TEST(FileNames, CompanionsComeFromTheFileNameAlone) {
    struct Case {
        const char* path;
        const char* drm;
        const char* route;
        const char* stateFile;
    };
    const Case cases[] = {
        {"Stellwerk\\Bahnhof.bws", "Stellwerk\\BAHNHOF.DRM", "Stellwerk\\BAHNHOF.FS",
         "Stellwerk\\Bahnhof_BlS.dat"},
        {"Stellwerk\\hall.bws-files\\Hall.Bws", "Stellwerk\\hall.bws-files\\HALL.DRM",
         "Stellwerk\\hall.bws-files\\HALL.FS", "Stellwerk\\hall.bws-files\\Hall_BlS.dat"},
        {"/home/john.doe/Anlagen.v3/plan.BWS", "/home/john.doe/Anlagen.v3/PLAN.DRM",
         "/home/john.doe/Anlagen.v3/PLAN.FS", "/home/john.doe/Anlagen.v3/plan_BlS.dat"},
        {"Stellwerk/\xC5\x81\xC3\xB3"
         "d\xC5\xBA.bws/Krak\xC3\xB3w.bws",
         "Stellwerk/\xC5\x81\xC3\xB3"
         "d\xC5\xBA.bws/KRAK\xC3\xB3W.DRM",
         "Stellwerk/\xC5\x81\xC3\xB3"
         "d\xC5\xBA.bws/KRAK\xC3\xB3W.FS",
         "Stellwerk/\xC5\x81\xC3\xB3"
         "d\xC5\xBA.bws/Krak\xC3\xB3w_BlS.dat"},
        {"plan.bws.old", "PLAN.DRM.OLD", "PLAN.FS.OLD", "plan.old_BlS.dat"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(drmFileNameFor(c.path), c.drm);
        EXPECT_EQ(routeFileNameFor(c.path), c.route);
        GleisbildDateiName = c.path;
        EXPECT_EQ(stateFileName("_BlS.dat"), c.stateFile);
    }
    GleisbildDateiName.clear();
    // A route file's backup and the layout it belongs to, an older timetable's new name.
    EXPECT_EQ(companionFileName("Stellwerk\\x.fs\\Bahn.FS", ".fs", "_Sicherung.FS"),
              "Stellwerk\\x.fs\\Bahn_Sicherung.FS");
    EXPECT_EQ(companionFileName("Stellwerk\\x.fs\\BAHN.FS", ".fs", ".bws"), "Stellwerk\\x.fs\\BAHN.bws");
    EXPECT_EQ(companionFileName("Fahrplan/alt.fpw-Archiv/plan.FPW", ".fpw", ".fp3"),
              "Fahrplan/alt.fpw-Archiv/plan.fp3");
    EXPECT_EQ(fileNameOfPath("a.b\\c.d/e.bws"), "e.bws");
    EXPECT_EQ(folderOfPath("a.b\\c.d/e.bws"), "a.b\\c.d/");
    EXPECT_FALSE(fileNameHolds("x.bws/plan.txt", ".BWS"));
    EXPECT_TRUE(fileNameHolds("x/plan.Bws", ".BWS"));
}

TEST_F(DiagramReader, CreatingTheListsAnewLeavesNoReferenceIntoThem) {
    ASSERT_TRUE(loadLayout(samplePath()));
    ListenAnlegenPr();
    EXPECT_EQ(entryCount(0, 20, 0), 0);
    EXPECT_FALSE(hasEntry(0, 20, 0, ObjektTypWeiche, 1));
    EXPECT_FALSE(FahrstrasseTabelle[1].ersteAktivierung);
    EXPECT_FALSE(FahrstrasseTabelle[4].ersteAktivierungsZeile);
}

TEST_F(DiagramReader, ClearingLeavesEveryRecordEmpty) {
    ASSERT_TRUE(loadLayout(samplePath()));
    GleisbildTabellenLeerenPr();
    EXPECT_EQ(BlockTabelle[1].adresse, 0);
    EXPECT_EQ(BlockTabelle[1].segmentAnzahl, 0);
    EXPECT_EQ(BlockTabelle[1].name, "");
    EXPECT_EQ(TasterTabelle[9523].adresse, 0);
    EXPECT_EQ(SchrankeTabelle[1].elementAnzahl, 0);
    EXPECT_FALSE(FahrstrasseTabelle[1].ersteAktivierung);
    EXPECT_EQ(FahrstrasseTabelle[1].zustand, kRouteStateUndefined);  // no route stays defined
    EXPECT_TRUE(AdressEintragListe.empty());
    EXPECT_EQ(entryCount(0, 10, 0), 0);
    EXPECT_EQ(BlockTabelle.size(), 801u);
    EXPECT_EQ(TasterTabelle.size(), 9556u);
}

}  // namespace
