// The block tools as the user drives them: the block dialog with its checks, storing the rubber
// band as a new block with its label and arrow placed at once and saving it, renumbering, the
// delete window, removing blocks, moving, copying and the step-through.

#include <QFont>
#include <QPoint>
#include <QTimer>
#include <array>

#include "diagram_editor/tools/tools.h"
#include "diagram_editor/value_lists.h"
#include "layout/address_index.h"
#include "layout/cell_grid.h"
#include "layout/diagram_reader.h"
#include "layout/diagram_writer.h"
#include "platform/gui_test_access.h"
#include "tests/diagram_editor/editor_test_install.h"
#include "tests/support/gui_test_main.h"

using editortest::EditorTest;

namespace {

class BlockTools : public EditorTest {
  protected:
    void SetUp() override {
        EditorTest::SetUp();
        ASSERT_TRUE(start());
        calls_.clear();
        clearLayoutForReading();
        clearCellTable();
        GummibandListe.clear();
    }

    void script(std::vector<std::function<void()>> steps, int gapMs = 60) {
        EditorTest::script(std::move(steps), gapMs);
    }

    static void typeInto(int gadget, const QString& text) {
        QWidget* w = plat::gadgetWidget(gadget);
        if (!w) return;
        QLineEdit* edit = qobject_cast<QLineEdit*>(w);
        if (!edit) edit = w->findChild<QLineEdit*>();
        if (!edit) return;
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, text);
    }
    static void clickGadget(int gadget) {
        QWidget* w = plat::gadgetWidget(gadget);
        if (w) QTest::mouseClick(w, Qt::LeftButton);
    }
    void moveTo(int x, int y) { QTest::mouseMove(drawingArea(), QPoint(x, y)); }
    void clickAt(int x, int y, Qt::MouseButton b = Qt::LeftButton) {
        QTest::mouseClick(drawingArea(), b, Qt::NoModifier, QPoint(x, y));
    }
    void press(Qt::Key k) { QTest::keyClick(plat::windowWidget(kEditorFenster), k); }
    // The delete window of the block under the mouse answered with one of its buttons.
    void deleteThroughWindow(int block, int segment, int button) {
        MausTreffer.Block = block;
        MausTreffer.BlockSegment = segment;
        script({[button] { clickGadget(button); }});
        BlockLoeschenPr(0);
    }

    // A block straight from segments, as the file reader leaves it.
    static void makeBlock(int n, std::vector<std::array<int, 4>> segmente, int bus = 0, int adresse = 0,
                          int bit = 0) {
        for (const auto& s : segmente) {
            BlockSegmentEntry e;
            e.x1 = static_cast<int16_t>(s[0]), e.y1 = static_cast<int16_t>(s[1]);
            e.x2 = static_cast<int16_t>(s[2]), e.y2 = static_cast<int16_t>(s[3]);
            e.block = static_cast<int16_t>(n);
            BlockSegmentListe.push_back(e);
        }
        BlockDaten& d = BlockTabelle[n];
        d.bus = static_cast<int8_t>(bus);
        d.adresse = static_cast<int8_t>(adresse);
        d.bit = static_cast<int8_t>(bit);
        if (adresse > 0 && bit > 0) AdressEintragHinzufuegenPr(ObjektTypBlock, n, bus, adresse, bit - 1);
        BlockSegmentIndexPr();
        GleisbildZellenAufbauenPr();
    }

    void band(std::vector<std::array<int, 4>> segmente) {
        GummibandListe.clear();
        for (const auto& s : segmente) GummibandListe.push_back({s[0], s[1], s[2], s[3], 1});
    }

    bool registered(int bus, int adresse, int bit, int block) {
        bool da = false;
        forEachAddressEntry(bus, adresse, bit - 1, [&](const AdressEintragDaten& e) {
            if (e.art == ObjektTypBlock && e.nummer == block) da = true;
        });
        return da;
    }

    std::vector<std::string> messageTexts() const {
        std::vector<std::string> t;
        for (const auto& c : calls_)
            if (c.kind == plat::RequesterKind::Message) t.push_back(c.text);
        return t;
    }
};

TEST_F(BlockTools, DrawnBandBecomesABlockWithLabelAndArrowAndIsSaved) {
    const std::string datei = GleisbildDateiName;
    ASSERT_FALSE(datei.empty());
    // The block tool draws two segments; a right click ends the drawing.
    clickTool(16);
    clickArea(102, 301);
    QTest::mouseMove(drawingArea(), QPoint(150, 300));
    clickArea(151, 302);
    QTest::mouseMove(drawingArea(), QPoint(200, 350));
    clickArea(201, 352);
    clickArea(201, 352, Qt::RightButton);
    ASSERT_EQ(GummibandListe.size(), 2u);
    EXPECT_EQ(GummibandAktiv, 0);
    // Ctrl + right click opens window 29; the entries are typed, Enter stores them, and the label
    // and then the arrow follow the mouse until clicked.
    QWidget* fenster = plat::windowWidget(kEditorFenster);
    int offen = 0;
    script({[&] {
                offen = plat::windowExists(29);
                QTest::keyRelease(fenster, Qt::Key_Control);
            },
            [] { typeInto(655, "12"); }, [] { typeInto(656, "AB"); }, [] { typeInto(659, "2"); },
            [] { typeInto(657, "100"); }, [] { typeInto(658, "3"); }, [] { typeInto(662, "Gleis 1"); },
            [] {
                QWidget* name = plat::gadgetWidget(662);
                if (name) QTest::keyClick(name, Qt::Key_Return);
            },
            [&] { moveTo(122, 292); }, [&] { clickAt(122, 292); }, [&] { moveTo(161, 311); },
            [&] { clickAt(161, 311); }});
    QTest::keyPress(fenster, Qt::Key_Control, Qt::ControlModifier);
    QTest::mouseClick(drawingArea(), Qt::RightButton, Qt::ControlModifier, QPoint(300, 400));
    loop(20);
    EXPECT_EQ(offen, 1);
    EXPECT_FALSE(plat::windowExists(29));
    EXPECT_TRUE(GummibandListe.empty());
    // The block is stored; the block tool waits for the next start point and says so.
    EXPECT_EQ(AktuelleMeldung, T(112));
    const BlockDaten& d = BlockTabelle[12];
    EXPECT_EQ(d.segmentAnzahl, 2);
    EXPECT_EQ(d.kuerzel, "AB");
    EXPECT_EQ(d.name, "Gleis 1");
    EXPECT_EQ(d.bus, 2);
    EXPECT_EQ(d.adresse, 100);
    EXPECT_EQ(d.bit, 3);
    EXPECT_EQ(letzterBus.block, 2);
    EXPECT_TRUE(registered(2, 100, 3, 12));
    ASSERT_EQ(d.bezeichnerAnzahl, 1);
    EXPECT_EQ(BlockBezeichnerListe[0].x, 120);
    EXPECT_EQ(BlockBezeichnerListe[0].y, 290);
    EXPECT_EQ(BlockBezeichnerListe[0].art, 11);
    ASSERT_EQ(d.pfeilAnzahl, 1);
    EXPECT_EQ(BlockPfeilListe[0].x, 160);
    EXPECT_EQ(BlockPfeilListe[0].y, 310);
    // The grids know the new block.
    EXPECT_EQ(GleisbildZellenTabelle[25][60].nummer, 12);
    EXPECT_EQ(BlockMarkenZellenTabelle[24][56][0], 1);

    // Saved (overwrite answered Yes) and read back by the desk's reader into empty tables.
    GleisbildMenueAuswertenPr(9);
    clearLayoutForReading();
    GleisbildDateiName = datei;
    ASSERT_TRUE(GleisbildDateiLesenPr());
    const BlockDaten& r = BlockTabelle[12];
    EXPECT_EQ(r.segmentAnzahl, 2);
    EXPECT_EQ(r.bezeichnerAnzahl, 1);
    EXPECT_EQ(r.pfeilAnzahl, 1);
    EXPECT_EQ(r.kuerzel, "AB");
    EXPECT_EQ(r.name, "Gleis 1");
    ASSERT_GE(BlockSegmentListe.size(), 2u);
    const BlockSegmentEntry& s2 = BlockSegmentListe[r.ersterSegment + 1];
    EXPECT_EQ(s2.x2, 200);
    EXPECT_EQ(s2.y2, 350);
    EXPECT_TRUE(registered(2, 100, 3, 12));
}

// Ctrl opens the dialog, and its Cancel resumes drawing; Shift held as well adds no second
// open element (it would draw towards (0,0)).
TEST_F(BlockTools, CtrlShiftRightClickResumesWithOneOpenElement) {
    clickTool(16);
    clickArea(102, 301);
    QTest::mouseMove(drawingArea(), QPoint(150, 300));
    clickArea(151, 302);
    clickArea(151, 302, Qt::RightButton);
    ASSERT_EQ(GummibandListe.size(), 1u);
    QWidget* fenster = plat::windowWidget(kEditorFenster);
    // Ctrl and Shift stay held until the click has been handled, as a user holds them: the
    // dialog's Cancel is clicked with both down, so Shift is still seen once the dialog is gone.
    script({[] {
        QTest::mouseClick(plat::gadgetWidget(669), Qt::LeftButton, Qt::ControlModifier | Qt::ShiftModifier,
                          QPoint(5, 5));
    }});
    QTest::keyPress(fenster, Qt::Key_Control, Qt::ControlModifier);
    QTest::keyPress(fenster, Qt::Key_Shift, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::mouseClick(drawingArea(), Qt::RightButton, Qt::ControlModifier | Qt::ShiftModifier,
                      QPoint(300, 400));
    loop(20);
    QTest::keyRelease(fenster, Qt::Key_Shift, Qt::ControlModifier);
    QTest::keyRelease(fenster, Qt::Key_Control);
    loop();
    EXPECT_EQ(GummibandAktiv, 1);
    int offen = 0;
    for (const GummibandSegment& g : GummibandListe)
        if (!g.fest) ++offen;
    EXPECT_EQ(offen, 1);
    EXPECT_EQ(GummibandListe.size(), 2u);
    press(Qt::Key_Escape);
    press(Qt::Key_Escape);
    loop();
}

// The number's tooltip speaks of the number, the address's of the addresses the list offers, in
// every language shipped.
TEST_F(BlockTools, TooltipsSayWhatTheNumberAndAddressAre) {
    for (const int sprache : {1, 2}) {
        GleisbildSpracheWechselnPr(sprache, LanguageSwitch::FromMenu);
        loop();
        std::string nummer, adresse;
        script({[&] {
                    nummer = plat::gadgetToolTip(655);
                    adresse = plat::gadgetToolTip(657);
                },
                [] { clickGadget(669); }});
        EXPECT_EQ(BlockEigenschaftenPr(0), 0);
        EXPECT_EQ(nummer.find(T(2)), std::string::npos) << nummer;
        EXPECT_NE(nummer.find("800"), std::string::npos) << nummer;
        EXPECT_NE(adresse.find("103"), std::string::npos) << adresse;
        EXPECT_EQ(adresse.find("111"), std::string::npos) << adresse;
    }
}

TEST_F(BlockTools, DialogRefusesWrongEntriesAndKeepsTheBand) {
    makeBlock(3, {{50, 50, 100, 50}}, 1, 10, 1);
    struct Fall {
        const char* nummer;
        const char* adresse;
        const char* wert;
        const char* name;
        std::string meldung;
    };
    const std::vector<Fall> faelle = {
        {"0", "5", "", "", T(137) + "     "},
        {"801", "5", "", "", T(741) + "     "},
        {"-4", "5", "", "", T(137) + "     "},
        {"x1", "5", "", "", T(137) + "     "},
        {"20", "5", "70000", "", ""},  // beyond 16 bits: refused, never wrapped
        {"20", "10", "", "", ""},      // the address bit of block 3 (error of the check)
    };
    for (const Fall& f : faelle) {
        band({{200, 200, 250, 200}});
        calls_.clear();
        script({[&] { typeInto(655, f.nummer); }, [&] { typeInto(657, f.adresse); },
                [] { typeInto(658, "1"); }, [] { typeInto(659, "1"); }, [&] { typeInto(660, f.wert); },
                [&] { typeInto(662, f.name); }, [] { clickGadget(668); }, [] { clickGadget(669); }});
        EXPECT_EQ(BlockEigenschaftenPr(0), 0) << f.nummer;
        const auto texte = messageTexts();
        ASSERT_EQ(texte.size(), 1u) << f.nummer << f.wert << f.name;
        if (!f.meldung.empty()) {
            EXPECT_EQ(texte[0], f.meldung);
        }
        EXPECT_EQ(GummibandListe.size(), 1u);
        EXPECT_EQ(BlockTabelle[20].segmentAnzahl, 0);
    }
    // An address beyond those the list offers is refused (Esc ends the placings a stored block
    // would start).
    band({{200, 200, 250, 200}});
    calls_.clear();
    script({[] { typeInto(655, "20"); }, [] { typeInto(657, "104"); }, [] { typeInto(658, "1"); },
            [] { clickGadget(668); }, [] { clickGadget(669); }, [this] { press(Qt::Key_Escape); },
            [this] { press(Qt::Key_Escape); }});
    EXPECT_EQ(BlockEigenschaftenPr(0), 0);
    EXPECT_EQ(messageTexts().size(), 1u);
    EXPECT_EQ(BlockTabelle[20].segmentAnzahl, 0);
    // A comma would split the file's field: the name refuses it as it is typed.
    std::string name;
    const int refusals = plat::refusedCharacterCount();
    script({[] { typeInto(655, "20"); }, [] { typeInto(662, "A,B"); }, [&] { name = plat::gadgetText(662); },
            [] { clickGadget(669); }});
    EXPECT_EQ(BlockEigenschaftenPr(0), 0);
    EXPECT_EQ(name, "AB");
    EXPECT_EQ(plat::refusedCharacterCount(), refusals + 1);
    // The value and the speed take digits only, so what OK stores is what the field shows.
    std::string wert, tempo;
    script({[] { typeInto(660, "Gl;1%2"); }, [] { typeInto(661, "7x5"); },
            [&] {
                wert = plat::gadgetText(660);
                tempo = plat::gadgetText(661);
            },
            [] { clickGadget(669); }});
    EXPECT_EQ(BlockEigenschaftenPr(0), 0);
    EXPECT_EQ(wert, "12");
    EXPECT_EQ(tempo, "75");
}

// OK places the label and then the arrow, each with its own prompt: once both are ended, the
// status line reads as before the dialog, not the arrow's prompt.
TEST_F(BlockTools, AfterTheDialogTheStatusLineReadsAsBefore) {
    band({{200, 200, 250, 200}});
    StatusMeldungPr("Gleisbild 1");
    std::string pfeil;
    script({[] { typeInto(655, "20"); }, [] { typeInto(657, "5"); }, [] { typeInto(658, "1"); },
            [] { typeInto(659, "1"); }, [] { clickGadget(668); }, [&] { press(Qt::Key_Escape); },
            [&] {
                pfeil = AktuelleMeldung;
                press(Qt::Key_Escape);
            }});
    EXPECT_GT(BlockEigenschaftenPr(0), 0);
    EXPECT_EQ(BlockTabelle[20].segmentAnzahl, 1);
    EXPECT_EQ(pfeil, T(164) + " " + T(160) + " " + T(165) + " 20. " + T(722));
    EXPECT_EQ(AktuelleMeldung, "Gleisbild 1");
}

TEST_F(BlockTools, AddressZeroAnsweredNoKeepsTheDialogOnTheAddress) {
    band({{200, 200, 250, 200}});
    answer = [](const plat::RequesterCall& c) {
        return (c.flags & plat::MbYesNo) == plat::MbYesNo ? plat::IdNo : plat::IdOk;
    };
    int fokus = -1;
    script({[] { typeInto(655, "30"); }, [] { typeInto(657, "0"); }, [] { clickGadget(668); },
            [&] { fokus = plat::activeGadget(); }, [] { clickGadget(669); }});
    EXPECT_EQ(BlockEigenschaftenPr(0), 0);
    EXPECT_EQ(fokus, 657);
    EXPECT_EQ(messageTexts().size(), 1u);
    EXPECT_EQ(messageTexts()[0], meldungText(786, {"30"}));
    EXPECT_EQ(BlockTabelle[30].segmentAnzahl, 0);
}

TEST_F(BlockTools, ANumberInUseTakesTheBandAndIgnoresTheOtherEntries) {
    makeBlock(2, {{50, 50, 100, 50}});
    makeBlock(5, {{50, 100, 100, 100}, {100, 100, 150, 100}}, 1, 20, 2);
    BlockTabelle[5].name = "Alt";
    band({{300, 300, 350, 300}, {350, 300, 400, 300}});
    script({[] { typeInto(655, "5"); }, [] { typeInto(662, "Neu"); }, [] { typeInto(657, "44"); },
            [] { clickGadget(668); }});
    EXPECT_EQ(BlockEigenschaftenPr(0), -1);
    ASSERT_EQ(messageTexts().size(), 1u);
    EXPECT_EQ(messageTexts()[0], meldungText(785, {"5"}) + "    ");
    const BlockDaten& d = BlockTabelle[5];
    EXPECT_EQ(d.segmentAnzahl, 4);
    EXPECT_EQ(d.name, "Alt");
    EXPECT_EQ(d.adresse, 20);
    EXPECT_TRUE(GummibandListe.empty());
    for (int i = 0; i < 4; ++i) EXPECT_EQ(BlockSegmentListe[d.ersterSegment + i].block, 5);
    EXPECT_EQ(BlockTabelle[2].ersterSegment, 0);
    EXPECT_EQ(BlockTabelle[2].segmentAnzahl, 1);
}

TEST_F(BlockTools, ChangedAddressInUseIsRefusedAndNothingStored) {
    makeBlock(2, {{50, 50, 100, 50}}, 1, 10, 1);
    makeBlock(4, {{50, 100, 100, 100}}, 1, 11, 1);
    // The dialog of a block that exists does not ask for a new block's properties.
    std::string status;
    script({[&] {
                status = AktuelleMeldung;
                typeInto(657, "10");
            },
            [] { clickGadget(668); }, [] { clickGadget(669); }});
    EXPECT_EQ(BlockEigenschaftenPr(4), 0);
    EXPECT_NE(status, T(174));
    ASSERT_EQ(messageTexts().size(), 1u);
    EXPECT_EQ(messageTexts()[0], meldungText(787, {"1:10:1", T(146) + " 2"}));
    EXPECT_EQ(BlockTabelle[4].adresse, 11);
    EXPECT_TRUE(registered(1, 11, 1, 4));
}

// Block 5 renumbered to 6 with block 9's detector bit: refused as a changed address is, and
// nothing moves.
TEST_F(BlockTools, RenumberingToATakenAddressIsRefused) {
    makeBlock(5, {{50, 50, 100, 50}}, 1, 12, 4);
    makeBlock(9, {{50, 100, 100, 100}}, 1, 30, 2);
    script({[] { typeInto(655, "6"); }, [] { typeInto(657, "30"); }, [] { typeInto(658, "2"); },
            [] { clickGadget(668); }, [] { clickGadget(669); }});
    EXPECT_EQ(BlockEigenschaftenPr(5), 0);
    ASSERT_EQ(messageTexts().size(), 1u);
    EXPECT_EQ(messageTexts()[0], meldungText(787, {"1:30:2", T(146) + " 9"}));
    EXPECT_EQ(BlockTabelle[5].segmentAnzahl, 1);
    EXPECT_EQ(BlockTabelle[6].segmentAnzahl, 0);
    EXPECT_TRUE(registered(1, 12, 4, 5));
    EXPECT_FALSE(registered(1, 30, 2, 6));
}

// A block stored from the band is whole at once: each segment knows its place in the run, so
// the one-segment commands find it without a reopen.
TEST_F(BlockTools, ANewBlocksSegmentsAreNumberedAtOnce) {
    band({{200, 200, 250, 200}, {250, 200, 300, 200}, {300, 200, 350, 200}});
    script({[] { typeInto(655, "21"); }, [] { typeInto(657, "5"); }, [] { typeInto(658, "1"); },
            [] { typeInto(659, "1"); }, [] { clickGadget(668); }, [&] { press(Qt::Key_Escape); },
            [&] { press(Qt::Key_Escape); }});
    EXPECT_GT(BlockEigenschaftenPr(0), 0);
    const BlockDaten& d = BlockTabelle[21];
    ASSERT_EQ(d.segmentAnzahl, 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(BlockSegmentListe[d.ersterSegment + i].teil, i + 1) << i;
}

TEST_F(BlockTools, RenumberingMovesEverythingOfTheBlock) {
    makeBlock(3, {{50, 50, 100, 50}, {100, 50, 150, 50}}, 1, 12, 4);
    BlockBezeichnerListe.push_back({1, 60, 40, 3});
    BlockPfeilListe.push_back({1, 70, 50, 0, 3});
    BlockBezeichnerIndexPr();
    BlockPfeilIndexPr(3);
    TurnoutCell c;
    c.x = 100, c.y = 50, c.weiche = 7, c.block = 3, c.symbol = 1;
    WeicheZellenListe.push_back(c);
    WeicheTabelle[7].block = 3;
    WeicheZellenSortierenPr();
    SignalTabelle[4].ersterBlock = 3;
    SignalTabelle[5].zweiterBlock = 3;
    script({[] { typeInto(655, "9"); }, [] { clickGadget(668); }});
    EXPECT_EQ(BlockEigenschaftenPr(3), -1);
    EXPECT_EQ(BlockTabelle[3].segmentAnzahl, 0);
    EXPECT_EQ(BlockTabelle[9].segmentAnzahl, 2);
    EXPECT_EQ(BlockTabelle[9].bezeichnerAnzahl, 1);
    EXPECT_EQ(BlockTabelle[9].pfeilAnzahl, 1);
    for (const auto& s : BlockSegmentListe) EXPECT_EQ(s.block, 9);
    EXPECT_EQ(BlockBezeichnerListe[0].block, 9);
    EXPECT_EQ(BlockPfeilListe[0].block, 9);
    EXPECT_EQ(WeicheZellenListe[0].block, 9);
    EXPECT_EQ(WeicheTabelle[7].block, 9);
    EXPECT_EQ(SignalTabelle[4].ersterBlock, 9);
    EXPECT_EQ(SignalTabelle[5].zweiterBlock, 9);
    EXPECT_EQ(GleisbildZellenTabelle[15][10].nummer, 9);
    EXPECT_TRUE(registered(1, 12, 4, 9));
    EXPECT_FALSE(registered(1, 12, 4, 3));
    // 3 is free again: the dialog's number list offers it.
    bool drei = false, neun = false;
    script({[&] {
                for (int i = 0; i < plat::countGadgetItems(655); ++i) {
                    drei = drei || plat::gadgetItemText(655, i) == "3";
                    neun = neun || plat::gadgetItemText(655, i) == "9";
                }
            },
            [] { clickGadget(669); }});
    BlockEigenschaftenPr(0);
    EXPECT_TRUE(drei);
    EXPECT_FALSE(neun);
}

// A segment deleted alone takes the turnouts that stood only on it, as the block's deletion takes
// the block's turnouts: no turnout is left on track that is gone, in the tables, the index or the
// saved file. A turnout on the track that stays keeps its place.
TEST_F(BlockTools, ASegmentDeletedAloneTakesTheTurnoutsStandingOnIt) {
    makeBlock(1, {{50, 100, 600, 100}, {10, 10, 20, 10}});
    const auto turnout = [](int w, int x, int y, int adresse, int gekoppelt) {
        WeicheDaten& d = WeicheTabelle[w];
        d.bus = 0, d.adresse = static_cast<int16_t>(adresse), d.bit = 1, d.block = 1;
        d.gekoppelteWeiche = static_cast<int16_t>(gekoppelt);
        TurnoutCell c;
        c.symbol = 20, c.x = static_cast<int16_t>(x + 1), c.y = static_cast<int16_t>(y + 1);
        c.weiche = static_cast<int16_t>(w), c.block = 1;
        WeicheZellenListe.push_back(c);
        AdressEintragHinzufuegenPr(ObjektTypWeiche, w, 0, adresse, 0);
    };
    turnout(1, 50, 100, 40, 2);  // on the long segment, coupled with 2
    turnout(2, 15, 10, 41, 1);   // on the short one
    WeicheZellenSortierenPr();
    GleisbildZellenAufbauenPr();
    deleteThroughWindow(1, 1, 438);  // the long segment
    ASSERT_EQ(BlockTabelle[1].segmentAnzahl, 1);
    EXPECT_EQ(WeicheTabelle[1].zellenAnzahl, 0);
    EXPECT_EQ(WeicheTabelle[1].block, 0);
    EXPECT_EQ(WeicheTabelle[2].zellenAnzahl, 1);
    EXPECT_EQ(WeicheTabelle[2].gekoppelteWeiche, 0);
    bool eintrag = false;
    forEachAddressEntry(0, 40, 0, [&](const AdressEintragDaten& e) { eintrag = eintrag || e.nummer == 1; });
    EXPECT_FALSE(eintrag);
    for (const std::string& zeile : diagramFileLines()) EXPECT_NE(zeile.rfind("1235, 0, 1,", 0), 0u) << zeile;
}

TEST_F(BlockTools, DeleteWindowTakesOneSegmentOrTheWholeBlock) {
    makeBlock(6, {{100, 100, 150, 100}, {150, 100, 150, 150}});
    makeBlock(8, {{300, 100, 350, 100}});
    MausTreffer.Block = 6;
    MausTreffer.BlockSegment = 2;  // the vertical one
    script({[] { clickGadget(438); }});
    BlockLoeschenPr(0);
    EXPECT_FALSE(plat::windowExists(30));
    EXPECT_TRUE(plat::gadgetExists(kZeichenBildGadget))
        << "the window's labels took the diagram's gadget along";
    EXPECT_EQ(BlockTabelle[6].segmentAnzahl, 1);
    EXPECT_EQ(
        GleisbildZellenTabelle[30][25].art == ObjektTypBlock && GleisbildZellenTabelle[30][25].nummer == 6,
        false);
    EXPECT_EQ(GleisbildZellenTabelle[25][20].nummer, 6);

    // A one-segment block offers only the whole block. The window names it as a sentence.
    MausTreffer.Block = 8;
    MausTreffer.BlockSegment = 1;
    BlockTabelle[8].kuerzel = "EW";
    bool einzeln = true;
    QStringList zeilen;
    script({[&] {
                einzeln = plat::gadgetExists(438);
                for (const QLabel* l : plat::windowWidget(30)->findChildren<QLabel*>()) zeilen << l->text();
            },
            [] { clickGadget(436); }});
    BlockLoeschenPr(0);
    EXPECT_FALSE(einzeln);
    EXPECT_TRUE(zeilen.contains(QString::fromStdString(T(146) + "  8 (EW) " + T(147))))
        << zeilen.join('|').toStdString();
    EXPECT_EQ(BlockTabelle[8].segmentAnzahl, 0);
    EXPECT_EQ(GleisbildZellenTabelle[65][20].nummer, 0);
}

TEST_F(BlockTools, RemovingABlockTakesItsTurnoutsAndTheirAddressesOnly) {
    makeBlock(6, {{100, 100, 150, 100}}, 1, 30, 2);
    TurnoutCell c;
    c.x = 120, c.y = 100, c.weiche = 4, c.block = 6, c.symbol = 1;
    WeicheZellenListe.push_back(c);
    WeicheTabelle[4].bus = 1, WeicheTabelle[4].adresse = 31, WeicheTabelle[4].bit = 1,
    WeicheTabelle[4].block = 6;
    AdressEintragHinzufuegenPr(ObjektTypWeiche, 4, 1, 31, 0);
    WeicheZellenSortierenPr();
    BlockSignalListe.push_back({9, 6, 0});
    BlockTabelle[6].signalKette = 1;
    SignalTabelle[9].bus = 1, SignalTabelle[9].adresse = 32, SignalTabelle[9].bit = 1;
    BlockEntfernenPr(6, 1, 1, 1, 0, 0, 0);
    EXPECT_EQ(BlockTabelle[6].segmentAnzahl, 0);
    EXPECT_TRUE(WeicheZellenListe.empty());
    EXPECT_EQ(WeicheTabelle[4].adresse, 0);
    EXPECT_FALSE(registered(1, 30, 2, 6));
    bool weiche = false;
    forEachAddressEntry(1, 31, 0, [&](const AdressEintragDaten& e) { weiche = weiche || e.nummer == 4; });
    EXPECT_FALSE(weiche);
    EXPECT_EQ(SignalTabelle[9].adresse, 32);  // signals stay with the delete window's flags

    // With the signals' box a chained signal goes with its address entry, on bus 0 too.
    makeBlock(7, {{100, 200, 150, 200}});
    BlockSignalListe.push_back({10, 7, 0});
    BlockTabelle[7].signalKette = 1;
    SignalTabelle[10].bus = 0, SignalTabelle[10].adresse = 33, SignalTabelle[10].bit = 1;
    SignalCell zelle;
    zelle.x = 120, zelle.y = 190, zelle.richtung = 1, zelle.signal = 10;
    SignalZellenListe.push_back(zelle);
    SignalZellenSortierenPr();
    AdressEintragHinzufuegenPr(ObjektTypSignal, 10, 0, 33, 0);
    BlockEntfernenPr(7, 1, 1, 0, 1, 0, 0);
    bool signal = false;
    forEachAddressEntry(0, 33, 0, [&](const AdressEintragDaten& e) { signal = signal || e.nummer == 10; });
    EXPECT_FALSE(signal);
    EXPECT_EQ(SignalTabelle[10].adresse, 0);
}

// A block deleted through its window leaves nothing naming it or its turnouts: the turnouts
// coupled to one of them on another block are uncoupled (one coupled one way too), and the signals that stay
// no longer guard its number (a new block of that number would be guarded unasked).
TEST_F(BlockTools, ADeletedBlockIsNamedByNoTurnoutOrSignalLeft) {
    makeBlock(6, {{100, 100, 150, 100}});
    makeBlock(8, {{100, 200, 300, 200}});
    const auto turnout = [](int w, int block, int x, int y, int gekoppelt) {
        WeicheTabelle[w].block = static_cast<int16_t>(block);
        WeicheTabelle[w].gekoppelteWeiche = static_cast<int16_t>(gekoppelt);
        TurnoutCell c;
        c.symbol = 1, c.x = static_cast<int16_t>(x), c.y = static_cast<int16_t>(y);
        c.weiche = static_cast<int16_t>(w), c.block = static_cast<int16_t>(block);
        WeicheZellenListe.push_back(c);
    };
    turnout(5, 6, 121, 101, 9);
    turnout(9, 8, 201, 201, 5);
    turnout(7, 8, 251, 201, 5);  // one way, as a file may hold it
    WeicheZellenSortierenPr();
    SignalTabelle[3].ersterBlock = 6, SignalTabelle[3].zweiterBlock = 8;
    SignalTabelle[4].ersterBlock = 8, SignalTabelle[4].zweiterBlock = 6;
    deleteThroughWindow(6, 1, 436);
    ASSERT_EQ(BlockTabelle[6].segmentAnzahl, 0);
    EXPECT_EQ(WeicheTabelle[5].zellenAnzahl, 0);
    EXPECT_EQ(WeicheTabelle[9].gekoppelteWeiche, 0);
    EXPECT_EQ(WeicheTabelle[7].gekoppelteWeiche, 0);
    EXPECT_EQ(WeicheTabelle[9].block, 8);
    EXPECT_EQ(SignalTabelle[3].ersterBlock, 0);
    EXPECT_EQ(SignalTabelle[3].zweiterBlock, 8);
    EXPECT_EQ(SignalTabelle[4].ersterBlock, 8);
    EXPECT_EQ(SignalTabelle[4].zweiterBlock, 0);
}

TEST_F(BlockTools, MarkedBlocksDeletionWithAllBoxesClearedKeepsTheObjects) {
    makeBlock(6, {{100, 100, 150, 100}}, 1, 30, 2);
    TurnoutCell c;
    c.x = 120, c.y = 100, c.weiche = 4, c.block = 6, c.symbol = 1;
    WeicheZellenListe.push_back(c);
    WeicheTabelle[4].adresse = 31;
    WeicheZellenSortierenPr();
    MarkierteObjektListe = {{1, 6}};
    script({[] {
                for (int g = 870; g <= 873; ++g) plat::setGadgetState(g, 0);
            },
            [] { clickGadget(875); }});
    MarkierteBloeckeLoeschenPr();
    EXPECT_EQ(BlockTabelle[6].segmentAnzahl, 0);
    EXPECT_TRUE(BlockSegmentListe.empty());
    EXPECT_FALSE(registered(1, 30, 2, 6));
    EXPECT_EQ(WeicheZellenListe.size(), 1u);
    EXPECT_EQ(WeicheTabelle[4].adresse, 31);
}

TEST_F(BlockTools, CopyBecomesANewBlockAndStepThroughStopsOnA) {
    makeBlock(2, {{100, 100, 150, 100}});
    MausTreffer.Block = 2;
    script({[&] { moveTo(100, 100); }, [&] { moveTo(100, 150); }, [&] { clickAt(100, 150); },
            [] { typeInto(655, "40"); }, [] { typeInto(657, "5"); }, [] { clickGadget(668); },
            [&] { press(Qt::Key_Escape); }, [&] { press(Qt::Key_Escape); }});
    BlockKopierenPr(0, 1);
    ASSERT_EQ(BlockTabelle[40].segmentAnzahl, 1);
    const BlockSegmentEntry& s = BlockSegmentListe[BlockTabelle[40].ersterSegment];
    EXPECT_EQ(s.x1, 105);
    EXPECT_EQ(s.y1, 155);
    EXPECT_EQ(BlockTabelle[2].segmentAnzahl, 1);

    settle(300);  // the release of the last Esc
    auto gezeigt = std::make_shared<std::vector<std::string>>();
    script({[gezeigt] { gezeigt->push_back(AktuelleMeldung); },
            [] { QTest::keyClick(plat::windowWidget(kEditorFenster), Qt::Key_A); }});
    BlockDurchgehenPr();
    settle(200);
    ASSERT_EQ(gezeigt->size(), 1u);
    EXPECT_EQ((*gezeigt)[0].rfind(T(146) + "  002", 0), 0u);
}

// A copy added to an existing block uses up the band: a further click makes no block at all.
TEST_F(BlockTools, CopyAddedToAnExistingBlockEndsThePass) {
    makeBlock(2, {{100, 100, 150, 100}});
    makeBlock(3, {{300, 300, 350, 300}});
    MausTreffer.Block = 2;
    auto fertig = std::make_shared<bool>(false);
    script({[&] { moveTo(100, 100); }, [&] { moveTo(100, 150); }, [&] { clickAt(100, 150); },
            [] { typeInto(655, "3"); }, [] { clickGadget(668); }, [&] { clickAt(100, 150); },
            [] { typeInto(655, "41"); }, [] { typeInto(657, "5"); }, [] { clickGadget(668); },
            [&] { press(Qt::Key_Escape); }, [&] { press(Qt::Key_Escape); }, [fertig] { *fertig = true; }});
    BlockKopierenPr(0, 1);
    for (int i = 0; i < 100 && !*fertig; ++i) settle(50);
    EXPECT_EQ(BlockTabelle[3].segmentAnzahl, 2);
    EXPECT_EQ(BlockTabelle[41].segmentAnzahl, 0);
    EXPECT_EQ(BlockTabelle[41].adresse, 0);
    EXPECT_FALSE(registered(0, 5, 1, 41));
}

// A menu command chosen while a tool waits in its own loop is not run, and the status line says why.
TEST_F(BlockTools, AMenuChosenWhileAToolWaitsIsNamedInTheStatusLine) {
    makeBlock(2, {{100, 100, 150, 100}});
    MausTreffer.Block = 2;
    auto gezeigt = std::make_shared<std::string>();
    auto fertig = std::make_shared<bool>(false);
    script({[] {
                plat::postEvent({plat::EventMenu, kEditorFenster, 10, 0, 0, 0});
            },
            [gezeigt] { *gezeigt = AktuelleMeldung; }, [&] { press(Qt::Key_Escape); },
            [fertig] { *fertig = true; }});
    BlockKopierenPr(0, 1);
    for (int i = 0; i < 100 && !*fertig; ++i) settle(50);
    EXPECT_EQ(*gezeigt, T(1005));
    EXPECT_EQ(requesters(plat::RequesterKind::SaveFile), 0);
}

TEST_F(BlockTools, ACloseRequestWhileACopyWaitsReachesTheEditorsEnd) {
    makeBlock(2, {{100, 100, 150, 100}});
    MausTreffer.Block = 2;
    auto fertig = std::make_shared<bool>(false);
    // Should the request be lost, Esc ends the copy all the same.
    script({[] {
                plat::postEvent({plat::EventCloseWindow, kEditorFenster, -1, 0, 0, 0});
            },
            [&] { press(Qt::Key_Escape); }, [fertig] { *fertig = true; }});
    BlockKopierenPr(0, 1);
    for (int i = 0; i < 100 && !*fertig; ++i) settle(50);
    EXPECT_EQ(exits_.size(), 1u);
}

TEST_F(BlockTools, MovingAWholeBlockMovesOnlyItsVisiblePart) {
    makeBlock(2, {{100, 100, 150, 100}, {150, 100, 6000, 100}});
    BlockBezeichnerListe.push_back({1, 110, 90, 2});
    BlockBezeichnerIndexPr();
    MausTreffer.Block = 2;
    script({[&] { moveTo(100, 100); }, [&] { moveTo(110, 120); }, [&] { clickAt(110, 120); }});
    BlockVerschiebenPr(0, 1);
    const BlockSegmentEntry& a = BlockSegmentListe[0];
    const BlockSegmentEntry& b = BlockSegmentListe[1];
    EXPECT_EQ(a.x1, 110);
    EXPECT_EQ(a.y1, 120);
    EXPECT_EQ(b.x2, 6000);  // its far end lies outside the window: it stays
    EXPECT_EQ(BlockBezeichnerListe[0].x, 120);
    EXPECT_EQ(BlockBezeichnerListe[0].y, 110);
}

}  // namespace

RXV_GUI_TEST_MAIN

TEST_F(BlockTools, MenuItemsForAnExistingBlockMarkTheDiagramChangedAndNeedABlock) {
    // 441 with no block under the mouse ends at once: no new-block dialog.
    MausTreffer.Block = 0;
    bool geoeffnet = false;
    script({[&] { geoeffnet = plat::windowExists(29); }, [] { clickGadget(669); }});
    GleisbildMenueAuswertenPr(441);
    settle(250);
    // Steps a loaded machine has not run yet must not reach the next dialog.
    scriptSteps_ = std::make_unique<QObject>();
    EXPECT_FALSE(geoeffnet);

    // Changing and renumbering through 441 mark the diagram changed; the buttons use the
    // dialog's small font.
    struct Fall {
        const char* nummer;
        int danach;
    };
    for (const Fall& f : {Fall{"4", 4}, Fall{"7", 7}}) {
        SCOPED_TRACE(f.nummer);
        makeBlock(4, {{50, 50, 100, 50}});
        GleisbildGeaendert = false;
        MausTreffer.Block = 4;
        bool kleineSchrift = false;
        script({[&] {
                    const QFont klein = plat::gadgetWidget(672)->font();
                    kleineSchrift = true;
                    for (int g : {668, 669, 670})
                        kleineSchrift = kleineSchrift && plat::gadgetWidget(g)->font() == klein;
                    typeInto(656, "AB");
                    typeInto(655, f.nummer);
                },
                [] { clickGadget(668); }});
        GleisbildMenueAuswertenPr(441);
        EXPECT_TRUE(kleineSchrift);
        EXPECT_TRUE(GleisbildGeaendert);
        EXPECT_EQ(BlockTabelle[f.danach].kuerzel, "AB");
        clearLayoutForReading();
        clearCellTable();
    }
}

TEST_F(BlockTools, ItemFourFortyOpensTheDialogOfEachClickedBlockUntilARightClick) {
    makeBlock(4, {{50, 50, 100, 50}});
    std::string imDialog;
    script({[&] { clickAt(62, 51); }, [&] { imDialog = plat::gadgetText(655); }, [] { clickGadget(669); },
            [&] { clickAt(62, 51, Qt::RightButton); }},
           120);
    GleisbildMenueAuswertenPr(440);
    EXPECT_EQ(imDialog, "4");
    EXPECT_FALSE(plat::windowExists(29));
}

TEST_F(BlockTools, EscEndsAPendingPlacementBeforeItReachesTheBand) {
    band({{50, 50, 100, 50}});
    TextModusAktiv = 1;
    key(Qt::Key_Escape);
    EXPECT_EQ(TextModusAktiv, 0);
    EXPECT_EQ(GummibandListe.size(), 1u) << "one press does one thing";
    key(Qt::Key_Escape);
    EXPECT_TRUE(GummibandListe.empty());
}

TEST_F(BlockTools, ArrowKeysMoveTheSegmentBeingDrawnAfterBsReturnToTheStart) {
    clickTool(16);
    clickArea(50, 100);
    clickArea(100, 100);
    clickArea(150, 100);
    clickArea(150, 100, Qt::RightButton);
    ASSERT_EQ(GummibandListe.size(), 2u);
    key(Qt::Key_B);  // drawing resumes from the end
    key(Qt::Key_B);  // even press: drawing goes on from the band's beginning, after the first element
    ASSERT_EQ(GummibandListe.size(), 3u);
    ASSERT_TRUE(GummibandAktiv);
    EXPECT_EQ(GummibandListe[1].x1, 50);
    moveTo(80, 130);
    loop();
    key(Qt::Key_Right);
    EXPECT_EQ(GummibandListe[1].x1, 55);
    EXPECT_EQ(GummibandListe[2].x1, 100) << "the last element is not the one being drawn";
    EXPECT_EQ(GummibandListe[2].x2, 150);
}
