// The editor's commands as the user gives them: tool-bar buttons and their drop-down arrows,
// the palettes, keys and shortcuts, the guard of an unfinished rubber band, the diagram shift
// and the take-over of the settings window.

#include <QImage>
#include <QPoint>
#include <QRect>

#include "diagram_editor/files.h"
#include "diagram_editor/tools/tools.h"
#include "diagram_editor/view.h"
#include "layout/address_index.h"
#include "layout/draw_settings.h"
#include "layout/pages.h"
#include "platform/gui_test_access.h"
#include "platform/image.h"
#include "tests/diagram_editor/editor_test_install.h"
#include "tests/support/gui_test_main.h"
#include "tests/support/held_clock.h"

using editortest::EditorTest;

namespace {

std::string replaceHash(std::string text, const std::string& by) {
    const size_t p = text.find('#');
    if (p != std::string::npos) text.replace(p, 1, by);
    return text;
}

class EditorCommands : public EditorTest {
  protected:
    void SetUp() override {
        EditorTest::SetUp();
        ASSERT_TRUE(start());
        calls_.clear();
    }

    void clickPalette(int toolbar, int item) {
        QAction* a = plat::toolBarAction(toolbar, item);
        ASSERT_NE(a, nullptr) << item;
        a->trigger();
        loop();
    }

    QToolButton* toolButton(int item) {
        QAction* a = plat::toolBarAction(kEditorToolbar, item);
        if (!a) return nullptr;
        for (QObject* o : a->associatedObjects())
            if (auto* b = qobject_cast<QToolButton*>(o)) return b;
        return nullptr;
    }

    void typeInto(int gadget, const QString& text) {
        QWidget* w = plat::gadgetWidget(gadget);
        ASSERT_NE(w, nullptr);
        QLineEdit* edit = qobject_cast<QLineEdit*>(w);
        if (!edit) edit = w->findChild<QLineEdit*>();
        ASSERT_NE(edit, nullptr);
        edit->selectAll();
        QTest::keyClicks(edit, text);
        loop();
    }
};

TEST_F(EditorCommands, ToolBarSwitchesPalettesAndEscClosesOnlyTheTurnoutPalette) {
    clickTool(17);
    EXPECT_EQ(EditModus, 17);
    EXPECT_TRUE(plat::windowExists(kWeichenPalette));
    EXPECT_EQ(AktuelleMeldung, T(260));
    clickTool(18);
    EXPECT_TRUE(toolDown(18));
    EXPECT_FALSE(toolDown(17));
    EXPECT_FALSE(plat::windowExists(kWeichenPalette));
    EXPECT_TRUE(plat::windowExists(kSignalPalette));

    // Esc with a signal symbol: its buttons are released, the palette stays.
    clickPalette(kSignalToolbar, 780);
    EXPECT_EQ(GewaehltesSymbol, 61);
    key(Qt::Key_Escape);
    EXPECT_EQ(GewaehltesSymbol, 0);
    EXPECT_TRUE(plat::windowExists(kSignalPalette));
    EXPECT_FALSE(plat::toolBarButtonState(kSignalToolbar, 780));

    // Esc with a turnout symbol closes its palette and presses the select tool.
    clickTool(17);
    clickPalette(kWeichenToolbar, 720);
    EXPECT_EQ(GewaehltesSymbol, 12);
    key(Qt::Key_Escape);
    EXPECT_FALSE(plat::windowExists(kWeichenPalette));
    EXPECT_TRUE(toolDown(15));
    EXPECT_EQ(AktuelleMeldung, T(31));
    EXPECT_EQ(EditModus, 15);  // the tool that runs and is stored is the one shown
}

TEST_F(EditorCommands, RightClicksTurnTheChosenSymbol) {
    clickTool(17);
    clickPalette(kWeichenToolbar, 732);
    ASSERT_EQ(GewaehltesSymbol, 32);
    clickArea(200, 200, Qt::RightButton);
    EXPECT_EQ(GewaehltesSymbol, 4);
    EXPECT_TRUE(plat::toolBarButtonState(kWeichenToolbar, 709));
    EXPECT_FALSE(plat::toolBarButtonState(kWeichenToolbar, 732));
    // A symbol outside the palette (chosen by the turnout search) stays as it is.
    GewaehltesSymbol = 17;
    clickArea(200, 200, Qt::RightButton);
    EXPECT_EQ(GewaehltesSymbol, 17);

    clickTool(18);
    clickPalette(kSignalToolbar, 780);
    clickArea(200, 200, Qt::RightButton);
    EXPECT_EQ(GewaehltesSymbol, 35);
    EXPECT_TRUE(plat::toolBarButtonState(kSignalToolbar, 754));
}

// Non-black pixels of the preview layer around (x, y).
int layerPixels(int x, int y) {
    const QImage layer = plat::imageCopyRect(kVorschauBild, QRect(x - 15, y - 15, 30, 30));
    int n = 0;
    for (int j = 0; j < layer.height(); ++j)
        for (int i = 0; i < layer.width(); ++i)
            if ((layer.pixel(i, j) & 0xFFFFFF) != 0) ++n;
    return n;
}

TEST_F(EditorCommands, SymbolPreviewFollowsTheMouseOnTheLayerOnly) {
    clickTool(17);
    clickPalette(kWeichenToolbar, 709);
    const QImage picture = plat::imageCopy(kDiagrammBild);
    QTest::mouseMove(drawingArea(), QPoint(203, 402));
    loop();
    EXPECT_EQ(VorschauGezeichnet, 1);
    EXPECT_GT(layerPixels(200, 400), 0);
    QTest::mouseMove(drawingArea(), QPoint(303, 452));
    loop();
    EXPECT_EQ(layerPixels(200, 400), 0);
    EXPECT_GT(layerPixels(300, 450), 0);
    EXPECT_EQ(plat::imageCopy(kDiagrammBild), picture);  // the picture itself is untouched
    // The status bar shows the cell.
    EXPECT_EQ(plat::statusBarText(kEditorStatus, kFeldZelleX), "60");
    EXPECT_EQ(plat::statusBarText(kEditorStatus, kFeldZelleY), "90");
}

TEST_F(EditorCommands, ShortcutsShowPagesToggleTheGridAndF1ChangesNoTool) {
    ASSERT_GE(SeitenAnzahl, 25);
    const std::pair<Qt::KeyboardModifier, int> faelle[] = {
        {Qt::AltModifier, 10}, {Qt::ControlModifier, 20}, {Qt::ShiftModifier, 25}};
    for (auto [mod, seite] : faelle) {
        key(mod == Qt::ShiftModifier ? Qt::Key_5 : Qt::Key_0, mod);
        EXPECT_EQ(plat::statusBarText(kEditorStatus, kFeldSeite)
                      .rfind(T(29) + " " + std::to_string(seite) + " ", 0),
                  0u)
            << plat::statusBarText(kEditorStatus, kFeldSeite);
    }
    ASSERT_TRUE(toolDown(55));
    key(Qt::Key_R);
    EXPECT_FALSE(toolDown(55));
    EXPECT_EQ(RasterAn, 0);
    key(Qt::Key_R);
    EXPECT_TRUE(toolDown(55));

    editortest::writeFile("Help/BrendamorV3.chm", "help");
    clickTool(17);
    key(Qt::Key_F1);
    // Help changes no tool: the next click still places a turnout, and the exit stores 17.
    EXPECT_TRUE(toolDown(17));
    EXPECT_FALSE(toolDown(16));
    EXPECT_EQ(EditModus, 17);
    ASSERT_EQ(helpOpened_.size(), 1u);
    EXPECT_NE(helpOpened_[0].find("BrendamorV3.chm"), std::string::npos);
    for (int item : {53, 83}) {
        GleisbildMenueAuswertenPr(item);
        loop();
        EXPECT_TRUE(toolDown(17)) << item;
        EXPECT_EQ(EditModus, 17) << item;
    }
    EXPECT_EQ(helpOpened_.size(), 3u);
}

// A tool ended by Esc, a cancelled text or a palette's close box stays ended: the language switch
// presses the select tool the user sees, and the preference file stores it.
TEST_F(EditorCommands, AToolEndedByTheUserStaysEndedOverALanguageSwitch) {
    struct Case {
        int tool;
        const char* how;
    };
    int sprache = Sprache;
    for (const Case c : {Case{19, "Esc"}, Case{20, "Esc"}, Case{21, "no text"}, Case{17, "close box"},
                         Case{18, "close box"}}) {
        SCOPED_TRACE(std::to_string(c.tool) + " " + c.how);
        clickTool(c.tool);
        const std::string wie = c.how;
        if (wie == "Esc") {
            ASSERT_TRUE(toolDown(c.tool));
            key(Qt::Key_Escape);
        } else if (wie == "close box") {
            const int palette = c.tool == 17 ? kWeichenPalette : kSignalPalette;
            ASSERT_TRUE(plat::windowExists(palette));
            plat::windowWidget(palette)->close();
            loop();
        }
        ASSERT_TRUE(toolDown(15));
        sprache = sprache == 1 ? 2 : 1;
        QAction* menue = plat::menuItemAction(kEditorMenue, 28 + sprache);
        ASSERT_NE(menue, nullptr);
        menue->trigger();
        loop();
        ASSERT_EQ(Sprache, sprache);
        EXPECT_TRUE(toolDown(15));
        EXPECT_FALSE(toolDown(c.tool));
        EXPECT_EQ(EditModus, 15);
        GleisbildEinstellungenSchreibenPr();
        EXPECT_NE(editortest::readFile("RX_PREF_Brendamor_Client_V3.pref").find("BDM-ActIcon = 15"),
                  std::string::npos);
    }
}

// A layout in a folder cp1252 cannot name stays in the recent list as it was.
TEST_F(EditorCommands, RecentFilesOutsideCp1252SurviveWriteAndRead) {
    LetzteDateienListe = {"/home/anna/Łódź/Plan.bws", "Stellwerk\\Köln.bws"};
    GleisbildEinstellungenSchreibenPr();
    EXPECT_EQ(editortest::readFile("RX_PREF_Brendamor_Client_V3.pref").rfind("\xEF\xBB\xBF[Sprache]", 0), 0u);
    LetzteDateienListe.clear();
    GleisbildEinstellungenLesenPr();
    EXPECT_EQ(LetzteDateienListe,
              (std::list<std::string>{"/home/anna/Łódź/Plan.bws", "Stellwerk\\Köln.bws"}));
}

TEST_F(EditorCommands, LineWidthAboveFifteenIsCutAndPreviewed) {
    GleisbildMenueAuswertenPr(27);
    ASSERT_TRUE(plat::windowExists(kEinstellungenFenster));
    EXPECT_TRUE(plat::toolBarButtonState(kEditorToolbar, 27));
    typeInto(145, "20");
    EXPECT_EQ(plat::gadgetText(145), "15");
    // Width 15 around the line at y 30: a pixel 7 rows off is still the block colour.
    EXPECT_EQ(plat::imagePixel(kLinienVorschauBild, 10, 37), FarbTabelle[ColBlockFree] & 0xFFFFFF);
    EXPECT_EQ(plat::imagePixel(kLinienVorschauBild, 10, 45), FarbTabelle[ColBackground] & 0xFFFFFF);
}

TEST_F(EditorCommands, DropDownArrowOpensThePopupBelowTheButton) {
    clickTool(15);
    QToolButton* b = toolButton(17);
    ASSERT_NE(b, nullptr);
    QTest::mouseClick(b, Qt::LeftButton, Qt::NoModifier, QPoint(b->width() - 3, b->height() / 2));
    loop();
    EXPECT_TRUE(DropDownKlick);
    QWidget* popup = QApplication::activePopupWidget();
    ASSERT_NE(popup, nullptr);
    EXPECT_NE(plat::menuItemAction(11, 471), nullptr);
    // Below the button's left edge, not at the pointer on the arrow.
    EXPECT_EQ(popup->geometry().topLeft(), b->mapToGlobal(QPoint(0, b->height())));
    popup->close();
    loop();
    EXPECT_TRUE(toolDown(15));  // the arrow did not choose the tool
    clickArea(50, 50);
    EXPECT_FALSE(DropDownKlick);
}

// However the drop-down's popup ends, the first click on an object with the select tool after it
// shows that object's popup: an item chosen, the popup closed by Esc, or by a click beside it.
TEST_F(EditorCommands, AfterTheDropDownTheFirstSelectClickOnABlockShowsItsPopup) {
    const std::vector<std::pair<const char*, std::function<void(QMenu*)>>> endings = {
        {"item 471 chosen",
         [](QMenu* menu) {
             QAction* a = plat::menuItemAction(11, 471);
             ASSERT_NE(a, nullptr);
             QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(a).center());
         }},
        {"closed by Esc", [](QMenu* menu) { QTest::keyClick(menu, Qt::Key_Escape); }},
        {"closed by a click on the drawing",
         [this](QMenu* menu) {
             // The open popup has the mouse: the press beside it reaches the popup first.
             const QPoint at = menu->mapFromGlobal(drawingArea()->mapToGlobal(QPoint(20, 20)));
             QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, at);
         }},
    };
    ASSERT_FALSE(BlockSegmentListe.empty());
    const BlockSegmentEntry& s = BlockSegmentListe[0];
    const int bx = (s.x1 + s.x2) / 2, by = (s.y1 + s.y2) / 2;
    for (const auto& [how, ending] : endings) {
        SCOPED_TRACE(how);
        clickTool(15);
        QToolButton* b = toolButton(17);
        ASSERT_NE(b, nullptr);
        QTest::mouseClick(b, Qt::LeftButton, Qt::NoModifier, QPoint(b->width() - 3, b->height() / 2));
        loop();
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        ending(menu);
        loop();
        ASSERT_EQ(QApplication::activePopupWidget(), nullptr);
        clickTool(15);
        clickArea(bx, by);
        QWidget* popup = QApplication::activePopupWidget();
        EXPECT_NE(popup, nullptr);
        if (popup) QTest::keyClick(popup, Qt::Key_Escape);
        loop();
    }
}

TEST_F(EditorCommands, UnfinishedRubberBandRefusesToolChangesButNotTheBlockMove) {
    clickTool(16);
    GummibandListe.push_back({10, 10, 50, 10});
    GleisbildMenueAuswertenPr(18);
    EXPECT_EQ(messagesContaining(T(701) + "\n\n" + T(1002) + "\n" + T(1003)), 1);
    EXPECT_TRUE(toolDown(16));
    EXPECT_FALSE(plat::windowExists(kSignalPalette));
    // The barrier tool refused too: the band's tool stays pressed, not the barrier's fallback.
    GleisbildMenueAuswertenPr(26);
    EXPECT_TRUE(toolDown(16));
    calls_.clear();
    // The move of the band waits for the mouse; Esc ends it.
    plat::postEvent({plat::EventKey, kEditorFenster, -1, plat::WmKeyDown, plat::VkEscape, 0});
    GleisbildMenueAuswertenPr(442);
    EXPECT_EQ(requesters(plat::RequesterKind::Message), 0);
    // The exit asks, and No keeps the editor running.
    answer = [](const plat::RequesterCall&) { return plat::IdNo; };
    GleisbildMenueAuswertenPr(84);
    EXPECT_EQ(messagesContaining(T(701) + "\n\n" + T(702)), 1);
    EXPECT_TRUE(exits_.empty());
    GummibandListe.clear();
}

TEST_F(EditorCommands, DiagramShiftMovesEveryListOncePerPressAndRefusesTheEdge) {
    ASSERT_FALSE(BlockSegmentListe.empty());
    // A label not placed yet is no position at the edge, and it stays unplaced.
    ASSERT_FALSE(TasterZellenListe.empty());
    ASSERT_FALSE(LedZellenListe.empty());
    TasterZellenListe[0].labelX = TasterZellenListe[0].labelY = -100;
    LedZellenListe[0].labelX = LedZellenListe[0].labelY = -100;
    // A turntable whose label was removed keeps it removed; a placed one moves with its circle.
    DrehscheibeDaten& ohne = DrehscheibeTabelle[3];
    DrehscheibeDaten& mit = DrehscheibeTabelle[4];
    ohne.mitteX = ohne.mitteY = mit.mitteX = mit.mitteY = 300;
    ohne.setLabelX(0), ohne.setLabelY(0), mit.setLabelX(280), mit.setLabelY(280);
    const auto segmente = BlockSegmentListe;
    const auto weichen = WeicheZellenListe;
    plat::postEvent({plat::EventKey, kEditorFenster, -1, plat::WmKeyDown, plat::VkRight, 0});
    plat::postEvent({plat::EventKey, kEditorFenster, -1, plat::WmKeyDown, plat::VkRight, 0});  // held: repeat
    plat::postEvent({plat::EventKey, kEditorFenster, -1, plat::WmKeyUp, plat::VkRight, 0});
    // A key the shift refuses says so; the message before the shift still comes back at its end.
    plat::postEvent({plat::EventKey, kEditorFenster, -1, plat::WmKeyDown, 'X', 0});
    plat::postEvent({plat::EventKey, kEditorFenster, -1, plat::WmKeyDown, 'A', 0});
    StatusMeldungPr("vorher");
    GleisbildMenueAuswertenPr(865);
    for (size_t i = 0; i < segmente.size(); ++i) {
        EXPECT_EQ(BlockSegmentListe[i].x1, segmente[i].x1 + 5);
        EXPECT_EQ(BlockSegmentListe[i].y1, segmente[i].y1);
    }
    for (size_t i = 0; i < weichen.size(); ++i) EXPECT_EQ(WeicheZellenListe[i].x, weichen[i].x + 5);
    EXPECT_EQ(AktuelleMeldung, "vorher");
    EXPECT_TRUE(GleisbildGeaendert);  // the end asks before the shift is dropped
    EXPECT_EQ(TasterZellenListe[0].labelX, -100);
    EXPECT_EQ(LedZellenListe[0].labelY, -100);
    EXPECT_EQ(ohne.mitteX, 305);
    EXPECT_EQ(ohne.labelX(), 0);
    EXPECT_EQ(ohne.labelY(), 0);
    EXPECT_EQ(mit.labelX(), 285);

    // A step that would move a position past the picture's edge moves nothing.
    BlockSegmentListe[0].x1 = 2;
    const auto vorher = BlockSegmentListe;
    EXPECT_FALSE(diagramShiftStep(-5, 0));
    EXPECT_EQ(BlockSegmentListe[1].x1, vorher[1].x1);
}

// A held arrow key repeats its key-down until released: the shift moves once per press, also
// when the key is held for many seconds; the next press shifts again.
TEST_F(EditorCommands, AnArrowHeldLongShiftsOnce) {
    ASSERT_FALSE(BlockSegmentListe.empty());
    const testclock::HeldClock held;
    const int x = BlockSegmentListe[0].x1;
    const auto key = [](int type, int vk) {
        plat::postEvent({plat::EventKey, kEditorFenster, -1, type, vk, 0});
    };
    key(plat::WmKeyDown, plat::VkRight);
    // The repeats come while the key is held, seconds after the press.
    QTimer::singleShot(0, [key] {
        for (int i = 0; i < 10; ++i) {
            plat::advanceManualClock(1000);
            key(plat::WmKeyDown, plat::VkRight);
        }
        key(plat::WmKeyUp, plat::VkRight);
        key(plat::WmKeyDown, plat::VkRight);
        key(plat::WmKeyUp, plat::VkRight);
        key(plat::WmKeyDown, plat::VkEscape);
    });
    GleisbildMenueAuswertenPr(865);
    EXPECT_EQ(BlockSegmentListe[0].x1, x + 10);
}

// Every command that changes what is saved marks the diagram changed, so the end asks first.
TEST_F(EditorCommands, ListAndDeleteCommandsMarkTheDiagramChanged) {
    const std::vector<std::pair<const char*, std::function<void()>>> befehle = {
        {"detector list OK",
         [this] {
             DrmListeFensterPr(1);
             QTest::mouseClick(plat::gadgetWidget(839), Qt::LeftButton);
             loop();
         }},
        {"delete marked blocks",
         [] {
             MarkierteObjektListe = {{1, 2}};
             plat::postEvent({plat::EventGadget, kBlockLoeschenFenster, 875, 0, 0, 0});
             MarkierteBloeckeLoeschenPr();
             EXPECT_EQ(BlockTabelle[2].segmentAnzahl, 0);
         }},
    };
    for (const auto& [name, befehl] : befehle) {
        SCOPED_TRACE(name);
        GleisbildGeaendert = false;
        befehl();
        EXPECT_TRUE(GleisbildGeaendert);
    }
}

// Each command runs as the user gives it: an item of the object's popup menu reaches the main
// loop, and the tool's dialog, question or pointer is answered while it waits.
TEST_F(EditorCommands, EveryCommandThatChangesTheDiagramMarksItChanged) {
    auto setText = [](int gadget, const QString& text) {
        QLineEdit* edit = qobject_cast<QLineEdit*>(plat::gadgetWidget(gadget));
        if (!edit && plat::gadgetWidget(gadget)) edit = plat::gadgetWidget(gadget)->findChild<QLineEdit*>();
        ASSERT_NE(edit, nullptr) << gadget;
        edit->selectAll();
        QTest::keyClicks(edit, text);
    };
    auto press = [](int gadget) {
        ASSERT_NE(plat::gadgetWidget(gadget), nullptr) << gadget;
        QTest::mouseClick(plat::gadgetWidget(gadget), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    };
    auto labelled = [](auto& cell) {
        if (cell.labelX == 0 && cell.labelY == 0) cell.labelX = cell.labelY = 200;
    };
    struct Row {
        const char* name;
        int item;
        std::function<void()> prepare;  // the popup's object, as the hover test leaves it
        std::vector<std::function<void()>> steps;
        std::function<bool()> done;
    };
    // The diagram as read is unchanged: a message that changes nothing marks nothing.
    plat::postEvent({plat::EventMessage, kEditorFenster, -1, plat::WmFensterMeldung, 0, 0});
    loop();
    EXPECT_FALSE(GleisbildGeaendert);
    const int tasterX = TasterZellenListe.at(TasterTabelle[2].ersteZelle - 1).x;
    const std::vector<Row> rows = {
        {"turnout dialog",
         477,
         [] { MausTreffer.Weiche = 1; },
         {[&] { setText(697, "33"); }, [&] { press(706); }},
         [] { return WeicheTabelle[1].rmAdresse == 33; }},
        {"turnout delete",
         475,
         [] { MausTreffer.Weiche = 2, MausTreffer.WeicheTeil = 0; },
         {},
         [] { return WeicheTabelle[2].zellenAnzahl == 0; }},
        {"turnout uncouple",
         489,
         [] {
             WeicheTabelle[1].gekoppelteWeiche = 3, WeicheTabelle[3].gekoppelteWeiche = 1;
             MausTreffer.Weiche = 1;
         },
         {},
         [] { return WeicheTabelle[1].gekoppelteWeiche == 0; }},
        {"turnout label remove",
         485,
         [&] {
             labelled(WeicheZellenListe[WeicheTabelle[3].ersteZelle - 1]);
             MausTreffer.WeicheBezeichner = 3, MausTreffer.ListenIndex = WeicheTabelle[3].ersteZelle - 1;
         },
         {},
         [] { return WeicheZellenListe[WeicheTabelle[3].ersteZelle - 1].labelX == 0; }},
        {"signal delete",
         495,
         [] { MausTreffer.Signal = 1, MausTreffer.SignalTeil = 0; },
         {},
         [] { return SignalTabelle[1].zellenAnzahl == 0; }},
        {"signal unlink",
         507,
         [] {
             SignalTabelle[3].ersterPartner = 4, SignalTabelle[4].ersterPartner = 3;
             MausTreffer.Signal = 3, MausTreffer.SignalTeil = 0;
         },
         {},
         [] { return SignalTabelle[3].ersterPartner == 0 && SignalTabelle[4].ersterPartner == 0; }},
        {"signal label remove",
         503,
         [&] {
             labelled(SignalZellenListe[SignalTabelle[2].ersteZelle - 1]);
             MausTreffer.SignalBezeichner = 2, MausTreffer.ListenIndex = SignalTabelle[2].ersteZelle - 1;
         },
         {},
         [] { return SignalZellenListe[SignalTabelle[2].ersteZelle - 1].labelX == 0; }},
        {"push-button cell move",
         515,
         [] { MausTreffer.Taster = 2, MausTreffer.TasterTeil = 0; },
         {[this] { QTest::mouseMove(drawingArea(), QPoint(300, 300)); },
          [this] { QTest::mouseClick(drawingArea(), Qt::LeftButton, Qt::NoModifier, QPoint(300, 300)); }},
         [tasterX] { return TasterZellenListe.at(TasterTabelle[2].ersteZelle - 1).x != tasterX; }},
        {"push-button delete",
         517,
         [] { MausTreffer.Taster = 1, MausTreffer.TasterTeil = 0; },
         {},
         [] { return TasterTabelle[1].zellenAnzahl == 0; }},
        {"LED delete",
         534,
         [] { MausTreffer.Led = 1, MausTreffer.LedTeil = 0; },
         {},
         [] { return LedTabelle[1].zellenAnzahl == 0; }},
        {"display delete",
         595,
         [] { MausTreffer.VAnzeige = 1; },
         {},
         [] { return VAnzeigeTabelle[1].zellenAnzahl == 0; }},
        {"turntable delete",
         611,
         [] { MausTreffer.Drehscheibe = 1; },
         {},
         [] { return DrehscheibeTabelle[1].mitteX == 0; }},
        {"barrier delete",
         626,
         [] { MausTreffer.Schranke = 1; },
         {},
         [] { return SchrankeTabelle[1].elementAnzahl == 0; }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        r.prepare();
        rememberSavedDiagram();
        GleisbildGeaendert = false;
        script(r.steps);
        plat::postEvent({plat::EventMenu, kEditorFenster, r.item, 0, 0, 0});
        loop(40);
        EXPECT_TRUE(r.done());
        EXPECT_TRUE(GleisbildGeaendert);
    }
    // A dialog left with Cancel changes nothing and marks nothing.
    rememberSavedDiagram();
    GleisbildGeaendert = false;
    MausTreffer.Weiche = 1;
    script({[&] { setText(697, "44"); }, [&] { press(707); }});
    plat::postEvent({plat::EventMenu, kEditorFenster, 477, 0, 0, 0});
    loop(40);
    EXPECT_EQ(WeicheTabelle[1].rmAdresse, 33);
    EXPECT_FALSE(GleisbildGeaendert);
}

TEST_F(EditorCommands, BusChangeMovesPlacedObjectsWithTheirIndexAndRefusesUnknownBuses) {
    auto turnoutsOn = [](int bus, int adresse, int bit) {
        int n = 0;
        forEachAddressEntry(bus, adresse, bit, [&](const AdressEintragDaten& e) {
            if (e.art == ObjektTypWeiche && e.nummer == 1) ++n;
        });
        return n;
    };
    const WeicheDaten w1 = WeicheTabelle[1];
    ASSERT_GT(w1.zellenAnzahl, 0);
    ASSERT_EQ(w1.bus, 0);
    ASSERT_EQ(turnoutsOn(0, w1.adresse, w1.bit - 1), 1);
    auto change = [&](const char* alt, const char* neu) {
        calls_.clear();
        BusWechselFensterPr(2);
        typeInto(850, alt);
        typeInto(851, neu);
        QTest::mouseClick(plat::gadgetWidget(854), Qt::LeftButton);
        loop();
    };
    // A bus the layout does not have is refused with a word, and nothing moves.
    for (const char* bus : {"12", "200"}) {
        SCOPED_TRACE(bus);
        change("0", bus);
        EXPECT_EQ(messagesContaining(replaceHash(T(1001), bus)), 1);
        EXPECT_EQ(WeicheTabelle[1].bus, 0);
        EXPECT_FALSE(GleisbildGeaendert);
    }
    int aufBus0 = 0;
    for (int n = 1; n <= kMaxTurnouts; ++n)
        if (WeicheTabelle[n].zellenAnzahl > 0 && WeicheTabelle[n].bus == 0) ++aufBus0;
    change("0", "3");
    // Only the turnouts on the diagram count, and the index follows them.
    EXPECT_EQ(messagesContaining(std::to_string(aufBus0) + " " + T(106)), 1);
    EXPECT_EQ(WeicheTabelle[1].bus, 3);
    EXPECT_EQ(WeicheTabelle[kMaxTurnouts].bus, 0);
    EXPECT_EQ(turnoutsOn(0, w1.adresse, w1.bit - 1), 0);
    EXPECT_EQ(turnoutsOn(3, w1.adresse, w1.bit - 1), 1);
    EXPECT_TRUE(GleisbildGeaendert);
}

// Markers of the diagram in memory do not outlive it: neither New nor Open keeps a patch that
// could be put back onto the new picture, nor a highlighted or listed block number.
TEST_F(EditorCommands, OpenAndNewForgetTheOldDiagramsMarkers) {
    const std::string datei = GleisbildDateiName;
    const std::vector<std::pair<const char*, std::function<void()>>> befehle = {
        {"open", [&] { GleisbildEditorLadenPr(datei); }},
        {"new", [] { GleisbildNeuPr(); }},
    };
    for (const auto& [name, befehl] : befehle) {
        SCOPED_TRACE(name);
        WeicheMarkierenPr(1);
        ASSERT_FALSE(WeicheMarkierungListe.empty());
        HervorgehobenerBlock = 2;
        BlockListeLetzterBlock = 3;
        MarkierteObjektListe = {{1, 4}};
        befehl();
        EXPECT_TRUE(WeicheMarkierungListe.empty());
        EXPECT_EQ(WeicheMarkiert, 0);
        EXPECT_EQ(HervorgehobenerBlock, 0);
        EXPECT_EQ(BlockListeLetzterBlock, 0);
        EXPECT_TRUE(MarkierteObjektListe.empty());
    }
}

TEST_F(EditorCommands, SettingsTakeOverChecksBeforeStoring) {
    GleisbildMenueAuswertenPr(27);
    ASSERT_TRUE(plat::windowExists(kEinstellungenFenster));
    struct Fall {
        const char* sig;
        const char* seite;
        float gespeichert;
        int warnungen;
        int fokus;
    };
    const Fall faelle[] = {
        {"2,5", "3", 2.5f, 0, -1}, {"2a", "3", 1.0f, 1, 153},   // a comma is a point
        {"12", "3", 1.0f, 1, 153},                              // refused: nothing stored
        {"9.5", "3", 9.5f, 0, -1}, {"9.5", "0", 1.0f, 1, 194},  // refused start page
        {"12", "0", 1.0f, 2, 194},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(std::string(f.sig) + " / " + f.seite);
        SignaleSigZeit = 1.0f;
        AutoLoadBld = 7;
        calls_.clear();
        plat::setGadgetText(153, f.sig);
        plat::setGadgetText(194, f.seite);
        plat::setActiveGadget(186);
        loop();
        EinstellungenUebernehmenPr(1);
        loop();
        EXPECT_FLOAT_EQ(SignaleSigZeit, f.gespeichert);
        EXPECT_EQ(requesters(plat::RequesterKind::Message), f.warnungen);
        if (f.fokus > 0) {
            EXPECT_EQ(plat::activeGadget(), f.fokus);
            EXPECT_EQ(AutoLoadBld, f.gespeichert == 1.0f && std::string(f.seite) == "0" ? 7 : AutoLoadBld);
        } else {
            EXPECT_EQ(AutoLoadBld, 3);
        }
        EXPECT_TRUE(plat::windowExists(kEinstellungenFenster));  // confirming keeps it open
    }
    EinstellungenUebernehmenPr(0);
    EXPECT_FALSE(plat::windowExists(kEinstellungenFenster));
    EXPECT_FALSE(plat::toolBarButtonState(kEditorToolbar, 27));
}

TEST_F(EditorCommands, MenuTextsAndPopupsComeFromTheLanguageFile) {
    EXPECT_EQ(plat::menuItemText(kEditorMenue, 84), T(809));
    EXPECT_EQ(plat::menuItemText(kEditorMenue, 865), T(963));
    EXPECT_EQ(plat::menuItemText(39, 867), T(646));
    EXPECT_EQ(plat::menuItemText(kSeitenPopup, 371), T(29) + "  01");
    EXPECT_EQ(plat::menuItemText(kSeitenPopup, 370 + SeitenAnzahl),
              T(29) + "  " + std::to_string(SeitenAnzahl));
    EXPECT_EQ(plat::menuItemText(kPopup401, 406), T(784));
    EXPECT_EQ(plat::toolBarAction(kEditorToolbar, 55)->toolTip().toStdString(), T(12));
}

}  // namespace

RXV_GUI_TEST_MAIN
