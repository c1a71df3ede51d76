// No command traps the user and every prompt is true: a click on the tool bar that a waiting
// command refuses changes no button, every pick frees the pointer and the status line however
// it ends, the status line says what really ends a wait, the palettes' close boxes work, a
// marker's saved patch never comes back after the picture was drawn anew, and the text tool, the
// block tool and the block dialog do what a new user expects.
#include <fstream>

#include "diagram_editor/editor_calls_ahead.h"
#include "diagram_editor/view.h"
#include "editors/diagram_open.h"
#include "layout/services.h"
#include "platform/image.h"
#include "platform/log.h"
#include "platform/text.h"
#include "tests/diagram_editor/object_tools_test_util.h"
#include "tests/support/gui_test_main.h"

using objecttest::ObjectToolTest;

namespace {

class NoTrap : public ObjectToolTest {
  protected:
    void SetUp() override {
        ObjectToolTest::SetUp();
        addBlock(3, 100, 100, 500, 100);
        TurnoutCell w;
        w.symbol = 2, w.x = 201, w.y = 101, w.weiche = 5, w.block = 3;
        WeicheZellenListe.push_back(w);
        WeicheTabelle[5].block = 3;
        WeicheZellenSortierenPr();
        DisplayCell d;
        d.anzeige = 2, d.x = 300, d.y = 200, d.breite = 60, d.hoehe = 12, d.labelX = 300, d.labelY = 180;
        VAnzeigeZellenListe.push_back(d);
        displayCountsFromCells();
        DrehscheibeDaten& s = DrehscheibeTabelle[1];
        s.mitteX = 400, s.mitteY = 300, s.adresse = 5;
        s.setRadius(50);
        s.setLabelX(380), s.setLabelY(240);
        GleisbildZellenAufbauenPr();
    }
    void finish() {
        for (int i = 0; i < 50 && !scriptDone(); ++i) loop(2);
    }
    static bool confined() {
        int x, y, w, h;
        return plat::pointerConfinement(x, y, w, h);
    }
    void toolBarClick(int item) {
        QAction* a = plat::toolBarAction(kEditorToolbar, item);
        ASSERT_NE(a, nullptr) << item;
        a->trigger();
    }
    void escOnMain() { QTest::keyClick(plat::windowWidget(kEditorFenster), Qt::Key_Escape); }
    static int pressedTool() {
        int n = 0;
        for (int t = 15; t <= 26; ++t)
            if (toolDown(t)) n = n == 0 ? t : -1;
        return n;
    }
};

// The path: the turnout tool with its palette, the turnout dialog's pick series (476), a
// click on the push-button tool while it waits, Esc. The buttons stay as they were, the
// pointer is free, the status line asks for nothing, and a click on the diagram opens no
// push-button dialog.
TEST_F(NoTrap, ARefusedToolBarClickLeavesTheButtonsAndRunsNothingLater) {
    clickTool(17);
    ASSERT_TRUE(toolDown(17));
    StatusMeldungPr("vorher");
    std::string gesagt;
    bool knopf17 = false, knopf19 = true;
    then([] { return true; },
         [&] {
             toolBarClick(19);
             afterMs(150, [&] {
                 gesagt = AktuelleMeldung;
                 knopf17 = toolDown(17);
                 knopf19 = toolDown(19);
                 escOnMain();
             });
         });
    GleisbildMenueAuswertenPr(476);
    finish();
    EXPECT_EQ(gesagt, T(1005));
    EXPECT_TRUE(knopf17);
    EXPECT_FALSE(knopf19);
    EXPECT_EQ(pressedTool(), 17);
    EXPECT_FALSE(confined());
    EXPECT_EQ(AktuelleMeldung.find(T(163)), std::string::npos) << AktuelleMeldung;
    clickArea(150, 300);
    loop(20);
    EXPECT_FALSE(plat::windowExists(46));
    EXPECT_TRUE(TasterZellenListe.empty());
}

// A block track being drawn refuses every other tool with its box; the click leaves the block
// tool pressed (the barrier tool's own mode end would press the select tool) and the band open.
TEST_F(NoTrap, AToolClickTheRubberBandRefusesLeavesTheBlockToolPressed) {
    clickTool(16);
    clickArea(100, 300);
    moveOnArea(200, 300);
    loop();
    clickArea(200, 300);
    ASSERT_TRUE(GummibandAktiv);
    const size_t segmente = GummibandListe.size();
    for (const int tool : {26, 15, 17, 24}) {
        SCOPED_TRACE(tool);
        const size_t boxen = messages().size();
        clickTool(tool);
        loop(20);
        EXPECT_EQ(messages().size(), boxen + 1);
        EXPECT_EQ(pressedTool(), 16);
        EXPECT_TRUE(GummibandAktiv);
        EXPECT_EQ(GummibandListe.size(), segmente);
    }
    EXPECT_FALSE(plat::windowExists(kWeichenPalette));
    EXPECT_TRUE(SchrankeZellenListe.empty());
    // The band ended and its segment dropped, as the next test expects a free tool bar.
    clickArea(300, 300, Qt::RightButton);
    GummibandListe.clear();
    clickTool(15);
}

// A display, turntable, text or symbol moved through the menu while the block tool is pressed:
// when the move ends the block tool is pressed again, as the user had it.
TEST_F(NoTrap, AMoveGivesBackTheToolTheUserHad) {
    TextDaten text;
    text.text = "Halt", text.x = 100, text.y = 400, text.groesse = 10, text.schrift = "Arial";
    TextListe.push_back(text);
    SymbolDaten symbol;
    symbol.x = 200, symbol.y = 400, symbol.farbe = 1;
    symbol.setWidth(20), symbol.setLineThickness(2);
    SymbolListe.push_back(symbol);
    clickTool(16);
    for (const int befehl : {593, 609, 547, 577}) {
        SCOPED_TRACE(befehl);
        MausTreffer.VAnzeige = 2, MausTreffer.Drehscheibe = 1, MausTreffer.TextIndex = 0;
        SymbolAktuell = 0;
        bool gewartet = false;
        then([] { return true; },
             [&] {
                 gewartet = confined();
                 escOnMain();
             });
        GleisbildMenueAuswertenPr(befehl);
        finish();
        EXPECT_TRUE(gewartet);
        EXPECT_EQ(pressedTool(), 16);
        EXPECT_FALSE(confined());
    }
    clickTool(15);
}

// Every command that asks for a click, ended by Esc or a right click: the pointer is free, the
// status line no longer asks, and the pressed tool is the one pressed before.
TEST_F(NoTrap, EveryPickFreesThePointerAndTheStatusLineHoweverItEnds) {
    clickTool(15);
    const int kBefehle[] = {440, 442, 446, 450, 476, 474, 478, 480, 482, 484, 486, 488, 494,
                            496, 498, 500, 514, 516, 518, 520, 529, 533, 535, 537, 546, 548,
                            550, 554, 558, 560, 576, 578, 580, 582, 592, 594, 596, 598, 600,
                            602, 604, 608, 610, 612, 614, 616, 618, 625, 627, 629, 635};
    for (const bool rechts : {false, true}) {
        for (const int befehl : kBefehle) {
            SCOPED_TRACE(std::to_string(befehl) + (rechts ? " right click" : " Esc"));
            MausTreffer = MausTrefferDaten{};
            MausTreffer.TextIndex = -1;
            StatusMeldungPr("vorher");
            bool gefragt = false;
            then([] { return true; },
                 [&] {
                     gefragt = AktuelleMeldung != "vorher";
                     if (rechts)
                         clickOnArea(10, 350, Qt::RightButton);
                     else
                         escOnMain();
                 });
            GleisbildMenueAuswertenPr(befehl);
            finish();
            EXPECT_TRUE(gefragt) << AktuelleMeldung;
            EXPECT_FALSE(confined());
            EXPECT_EQ(AktuelleMeldung.find(T(163)), std::string::npos) << AktuelleMeldung;
            EXPECT_EQ(pressedTool(), 15);
            if (HasFailure()) return;
        }
    }
}

// The prompts of the display and turntable picks read as one sentence with its cancel hint once.
TEST_F(NoTrap, DisplayAndTurntablePromptsAreWhole) {
    const std::pair<int, std::string> kFaelle[] = {
        {594, T(683) + ". " + T(163)}, {598, T(683) + ". " + T(163)}, {602, T(683) + ". " + T(163)},
        {604, T(683) + ". " + T(163)}, {610, T(552) + ". " + T(163)}, {592, T(683) + ". " + T(163)}};
    for (const auto& [befehl, soll] : kFaelle) {
        SCOPED_TRACE(befehl);
        std::string gesagt;
        then([] { return true; },
             [&] {
                 gesagt = AktuelleMeldung;
                 escOnMain();
             });
        GleisbildMenueAuswertenPr(befehl);
        finish();
        EXPECT_EQ(gesagt, soll);
    }
}

// While a display's deletion asks and while its properties dialog is open, the status line
// names the command with a blank between its words.
TEST_F(NoTrap, TheDisplaysDeleteAndPropertiesStatusLinesReadWhole) {
    MausTreffer.VAnzeige = 2;
    std::string beimLoeschen;
    plat::setRequesterAnswerHook([&beimLoeschen](const plat::RequesterCall&) {
        beimLoeschen = AktuelleMeldung;
        plat::RequesterAnswer a;
        a.code = plat::IdNo;
        return a;
    });
    GleisbildMenueAuswertenPr(595);
    plat::setRequesterAnswerHook({});
    EXPECT_EQ(beimLoeschen, T(699) + " " + T(147));
    std::string beimDialog;
    whenWindow(48, [&beimDialog] {
        beimDialog = AktuelleMeldung;
        plat::windowWidget(48)->close();
    });
    GleisbildMenueAuswertenPr(597);
    finish();
    EXPECT_EQ(beimDialog, T(699) + " " + T(730));
}

// The display tool ends with the select tool pressed, placed or cancelled: the status line then
// asks for no position any more, as after the text tool.
TEST_F(NoTrap, AfterTheDisplayToolTheStatusLineNoLongerAsksForAPosition) {
    for (const bool platziert : {false, true}) {
        SCOPED_TRACE(platziert);
        then([] { return true; },
             [this, platziert] {
                 if (!platziert) return escOnMain();
                 moveOnArea(300, 400);
                 clickOnArea(300, 400);
             });
        if (platziert) {
            whenWindow(48, [] { plat::windowWidget(48)->close(); });
        }
        GleisbildMenueAuswertenPr(590);
        finish();
        EXPECT_EQ(pressedTool(), 15);
        EXPECT_EQ(AktuelleMeldung, T(31));
    }
}

// Where neither Esc nor a right click ends a wait (a dialog, the block delete window, the window
// of the marked blocks), a refused click says that closing the window does; the button stays.
TEST_F(NoTrap, AWindowsWaitSaysThatClosingItEndsIt) {
    clickTool(15);
    struct Fall {
        const char* was;
        int fenster;
        std::function<void()> oeffnen;
    };
    const Fall kFaelle[] = {
        {"block dialog", 29, [] { BlockEigenschaftenPr(3); }},
        {"turnout dialog", 39, [] { WeicheEigenschaftenPr(5, 0); }},
        {"marked blocks", kBlockLoeschenFenster,
         [] {
             MarkierteObjektListe = {{ObjektTypBlock, 3}};
             MarkierteBloeckeLoeschenPr();
         }},
    };
    for (const Fall& f : kFaelle) {
        SCOPED_TRACE(f.was);
        std::string gesagt;
        bool knopf15 = false;
        const int fenster = f.fenster;
        whenWindow(fenster, [&, fenster] {
            toolBarClick(19);
            afterMs(150, [&, fenster] {
                gesagt = AktuelleMeldung;
                knopf15 = toolDown(15) && !toolDown(19);
                plat::postEvent({plat::EventCloseWindow, fenster, 0, 0, 0, 0});
            });
        });
        f.oeffnen();
        finish();
        EXPECT_EQ(gesagt, T(1007));
        EXPECT_TRUE(knopf15);
        EXPECT_FALSE(plat::windowExists(fenster));
    }
    // The block delete window, reached through a pick of the block.
    std::string gesagt;
    then([] { return true; }, [this] { clickOnArea(150, 101); });
    whenWindow(30, [&] {
        toolBarClick(19);
        afterMs(150, [&] {
            gesagt = AktuelleMeldung;
            plat::postEvent({plat::EventCloseWindow, 30, 0, 0, 0, 0});
            afterMs(150, [this] { clickOnArea(10, 350, Qt::RightButton); });
        });
    });
    BlockLoeschenPr(1);
    finish();
    EXPECT_EQ(gesagt, T(1007));
    EXPECT_EQ(pressedTool(), 15);
    EXPECT_EQ(BlockTabelle[3].segmentAnzahl, 1);
}

// Where a right click turns a label that follows the pointer, or the diagram follows the arrow
// keys, a refused click says that Esc ends the wait, and Esc does; the buttons stay.
TEST_F(NoTrap, AWaitThatOnlyEscEndsSaysSo) {
    clickTool(15);
    LedCell l;
    l.x = 300, l.y = 400, l.led = 6, l.labelX = 310, l.labelY = 420;
    LedZellenListe.push_back(l);
    LedZellenSortierenPr();
    plat::setRequesterAnswerHook([](const plat::RequesterCall&) {
        plat::RequesterAnswer a;
        a.code = plat::IdOk;
        return a;
    });
    struct Fall {
        const char* was;
        std::function<void()> start;
    };
    const Fall kFaelle[] = {
        {"turnout label",
         [] {
             WeicheZelleAktuell = 0;
             WeicheBezeichnerVerschiebenPr("5");
         }},
        {"LED label",
         [] {
             LedZelleAktuell = 0;
             LedBezeichnerVerschiebenPr(6);
         }},
        {"turntable label", [] { DrehscheibeBezeichnerVerschiebenPr(1); }},
        {"diagram shift", [] { GleisbildVerschiebenPr(); }},
    };
    for (const Fall& f : kFaelle) {
        SCOPED_TRACE(f.was);
        std::string gesagt;
        then([] { return true; },
             [&, this] {
                 toolBarClick(19);
                 afterMs(150, [&, this] {
                     gesagt = AktuelleMeldung;
                     escOnMain();
                 });
             });
        f.start();
        finish();
        EXPECT_EQ(gesagt, T(1009));
        EXPECT_EQ(pressedTool(), 15);
        EXPECT_FALSE(confined());
    }
}

// A turntable's label move ended with Esc leaves the picture as it was: the label text drawn at
// its place when the move began does not stay over the diagram's own label.
TEST_F(NoTrap, ATurntableLabelMoveEndedWithEscLeavesThePicture) {
    editorRedraw();
    std::vector<uint32_t> vorher;
    for (int y = 225; y < 250; ++y)
        for (int x = 370; x < 480; ++x) vorher.push_back(plat::imagePixel(kDiagrammBild, x, y) & 0xFFFFFF);
    then([] { return true; }, [this] { escOnMain(); });
    DrehscheibeBezeichnerVerschiebenPr(1);
    finish();
    std::vector<uint32_t> nachher;
    for (int y = 225; y < 250; ++y)
        for (int x = 370; x < 480; ++x) nachher.push_back(plat::imagePixel(kDiagrammBild, x, y) & 0xFFFFFF);
    EXPECT_TRUE(vorher == nachher);
    EXPECT_EQ(DrehscheibeTabelle[1].labelX(), 380);
}

// A barrier's switch that waits to be placed ends with Esc as with a right click.
TEST_F(NoTrap, EscEndsTheWaitForABarriersSwitch) {
    BarrierCell b;
    b.x = 100, b.y = 300, b.schranke = 1;
    SchrankeZellenListe.push_back(b);
    SchrankeAktuellesElement = 0;
    then([] { return true; }, [this] { escOnMain(); });
    EXPECT_EQ(SchrankeTasterNeuPr(1), 0);
    finish();
    EXPECT_TRUE(TasterZellenListe.empty());
}

// With no tool waiting, a palette's close box closes it as its own button does.
TEST_F(NoTrap, APalettesCloseBoxClosesItAndTheSelectToolTakesOver) {
    for (const int tool : {17, 18}) {
        SCOPED_TRACE(tool);
        clickTool(tool);
        const int fenster = tool == 17 ? kWeichenPalette : kSignalPalette;
        ASSERT_TRUE(plat::windowExists(fenster));
        plat::postEvent({plat::EventCloseWindow, fenster, 0, 0, 0, 0});
        loop(10);
        EXPECT_FALSE(plat::windowExists(fenster));
        EXPECT_EQ(pressedTool(), 15);
        EXPECT_EQ(AktuelleMeldung, T(31));
        EXPECT_EQ(WeichenPaletteOffen + SignalPaletteOffen, 0);
    }
}

// An LED marked from its list, the picture drawn anew (also by a language switch), the LED moved
// away: removing the markers does not paste the old picture back at its old place.
TEST_F(NoTrap, AMarkersPatchNeverComesBackAfterTheWholePictureWasDrawn) {
    for (const bool sprache : {false, true}) {
        SCOPED_TRACE(sprache ? "language switch" : "redraw");
        LedZellenListe.clear();
        LedCell l;
        l.x = 300, l.y = 400, l.led = 6, l.colourOn = 0xFF, l.colourOff = 0x80;
        LedZellenListe.push_back(l);
        LedZellenSortierenPr();
        GleisbildZellenAufbauenPr();
        editorRedraw();
        LedZelleAktuell = 0;
        LedMarkiert = 1;
        LedMarkierenPr(6);
        if (sprache)
            GleisbildSpracheWechselnPr(2, LanguageSwitch::FromMenu);
        else
            editorRedraw();
        LedZellenListe[0].x = 600;
        GleisbildZellenAufbauenPr();
        editorRedraw();
        LedMarkierungEntfernenPr();
        // The old place shows the background, as a place beside it does.
        EXPECT_EQ(plat::imagePixel(kDiagrammBild, 300, 400) & 0xFFFFFF,
                  plat::imagePixel(kDiagrammBild, 302, 430) & 0xFFFFFF);
        if (sprache) GleisbildSpracheWechselnPr(1, LanguageSwitch::FromMenu);
    }
}

// Cancel and the close box of the text question end the text tool as an empty answer does: at
// the first question nothing starts, at the next one the tool ends and a later click places
// nothing.
TEST_F(NoTrap, CancellingTheTextQuestionEndsTheTextTool) {
    int fragen = 0;
    int abbrechenBei = 1;
    plat::setRequesterAnswerHook([&](const plat::RequesterCall& c) {
        plat::RequesterAnswer a;
        a.code = plat::IdOk;
        if (c.kind == plat::RequesterKind::Input) {
            ++fragen;
            a.code = fragen == abbrechenBei ? plat::IdCancel : plat::IdOk;
            a.text = "Ost";
        }
        return a;
    });
    TextVorgabe = "Vorige";
    GleisbildMenueAuswertenPr(21);
    EXPECT_EQ(fragen, 1);
    EXPECT_EQ(TextModusAktiv, 0);
    EXPECT_EQ(pressedTool(), 15);
    EXPECT_TRUE(TextListe.empty());

    fragen = 0;
    abbrechenBei = 2;
    then([] { return true; },
         [this] {
             moveOnArea(250, 300);
             afterMs(60, [this] { clickOnArea(250, 300); });
         });
    GleisbildMenueAuswertenPr(21);
    finish();
    EXPECT_EQ(fragen, 2);
    EXPECT_EQ(TextListe.size(), 1u);
    EXPECT_EQ(TextModusAktiv, 0);
    EXPECT_EQ(pressedTool(), 15);
    clickArea(260, 320);
    loop(10);
    EXPECT_EQ(TextListe.size(), 1u);
}

// A block track ended with a double click stores no segment of length zero.
TEST_F(NoTrap, ADoubleClickEndingABlockTrackStoresNoEmptySegment) {
    clickTool(16);
    clickArea(100, 400);
    QTest::mouseMove(drawingArea(), QPoint(200, 400));
    loop();
    // A double click: the toolkit reports the second press as a click as well.
    QTest::mouseClick(drawingArea(), Qt::LeftButton, Qt::NoModifier, QPoint(200, 400));
    QTest::mouseClick(drawingArea(), Qt::LeftButton, Qt::NoModifier, QPoint(200, 400));
    loop();
    clickArea(200, 400, Qt::RightButton);
    for (const GummibandSegment& s : GummibandListe)
        if (s.fest) EXPECT_FALSE(s.x1 == s.x2 && s.y1 == s.y2) << s.x1 << "," << s.y1;
    EXPECT_EQ(std::count_if(GummibandListe.begin(), GummibandListe.end(),
                            [](const GummibandSegment& s) { return s.fest != 0; }),
              1);
    GummibandListe.clear();
    GummibandAktiv = 0;
}

// The block dialog labels its short label and its name apart.
TEST_F(NoTrap, TheBlockDialogsTwoFieldsHaveTwoNames) {
    std::string kurz, name;
    whenWindow(29, [&] {
        kurz = plat::gadgetText(672);
        name = plat::gadgetText(678);
        press(669);
    });
    BlockEigenschaftenPr(3);
    finish();
    EXPECT_EQ(kurz, T(102));
    EXPECT_EQ(name, T(135));
    EXPECT_NE(kurz, name);
}

// A diagram file that does not open is named in the program's own language: the editor's text,
// and in the route and timetable editors theirs.
TEST_F(NoTrap, AFileThatDoesNotOpenIsReportedInTheProgramsLanguage) {
    std::vector<std::string> log;
    plat::setLogSink([&](const std::string& s) { log.push_back(s); });
    const auto vorher = services.text;
    services.text = [](int n) { return "<" + std::to_string(n) + ">"; };
    for (const auto& [variante, nummer] :
         {std::pair{DiagramOpenVariant::Editor, 1008}, std::pair{DiagramOpenVariant::RouteEditor, 400},
          std::pair{DiagramOpenVariant::TimetableEditor, 800}}) {
        log.clear();
        gleisbildOeffnenVariante = variante;
        GleisbildDateiName = "Stellwerk/fehlt.bws";
        EXPECT_EQ(GleisbildOeffnenPr(0), 0);
        ASSERT_FALSE(log.empty());
        EXPECT_EQ(log.back(), "<" + std::to_string(nummer) + ">Stellwerk/fehlt.bws");
    }
    gleisbildOeffnenVariante = DiagramOpenVariant::Editor;
    services.text = vorher;
    plat::setLogSink({});
    // The texts are there in both languages of the three programs.
    for (const auto& [datei, nummer] :
         {std::pair{"Brendamor_V4.Lang_", 1008}, {"Elvorant_V4.Lang_", 400}, {"Fahrplan_V4.Lang_", 800}})
        for (const char* sprache : {"DE", "EN"}) {
            std::ifstream f(std::string(RXV_SOURCE_DIR) + "/data/" + datei + sprache);
            bool da = false;
            for (std::string zeile; std::getline(f, zeile);) da = da || plat::parseIntPrefix(zeile) == nummer;
            EXPECT_TRUE(da) << datei << sprache;
        }
}

}  // namespace

RXV_GUI_TEST_MAIN
