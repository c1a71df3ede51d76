// Every tool of the editor that waits in a loop of its own, driven as a user does: the close box
// and the exit item reach the editor's end from it, Esc ends it, a right click ends it where the
// status line says so (and turns what follows the pointer where it does not), and a menu command
// chosen meanwhile names what ends the tool, in German and in English.
#include <QElapsedTimer>
#include <QTimer>
#include <memory>

#include "diagram_editor/calls_ahead.h"
#include "diagram_editor/editor.h"
#include "diagram_editor/editor_calls_ahead.h"
#include "diagram_editor/tools/cell_tools.h"
#include "diagram_editor/tools/object_kinds.h"
#include "diagram_editor/tools/tools.h"
#include "diagram_editor/view.h"
#include "layout/cell_grid.h"
#include "tests/diagram_editor/editor_test_install.h"
#include "tests/support/gui_test_main.h"

using editortest::EditorTest;

namespace {

struct Tool {
    const char* name;
    std::function<void()> run;  // the objects it needs are in place
    int hint;                   // what a refused menu command shows: Esc (and a right click) ends it
};

class ToolWaysOut : public EditorTest {
  protected:
    void SetUp() override {
        EditorTest::SetUp();
        ASSERT_TRUE(start());
        objects();
    }

    // One of every kind a tool works on.
    static void objects() {
        clearLayoutForReading();
        clearCellTable();
        BlockTabelle[3].ersterSegment = 0;
        BlockTabelle[3].segmentAnzahl = 1;
        BlockSegmentEntry s;
        s.x1 = 100, s.y1 = 100, s.x2 = 300, s.y2 = 100, s.block = 3, s.teil = 1;
        BlockSegmentListe.push_back(s);
        TurnoutCell w;
        w.symbol = 1, w.x = 151, w.y = 101, w.labelX = 150, w.labelY = 120, w.weiche = 7, w.block = 3;
        WeicheZellenListe.push_back(w);
        WeicheZellenSortierenPr();
        SignalCell sc;
        sc.x = 200, sc.y = 80, sc.labelX = 210, sc.labelY = 70, sc.signal = 4;
        SignalZellenListe.push_back(sc);
        SignalTabelle[4].art = 1;
        SignalZellenSortierenPr();
        TextDaten t;
        t.x = 300, t.y = 300, t.text = "Halt", t.schrift = "Arial", t.groesse = 10;
        TextListe.push_back(t);
        SymbolDaten y;
        y.x = 400, y.y = 60, y.farbe = 1, y.form = 0;
        y.setWidth(20);
        SymbolListe.push_back(y);
        DisplayCell d;
        d.anzeige = 1, d.x = 100, d.y = 200, d.breite = 66, d.hoehe = 12, d.labelX = 100, d.labelY = 190;
        VAnzeigeZellenListe.push_back(d);
        displayCountsFromCells();
        DrehscheibeTabelle[1].mitteX = 450, DrehscheibeTabelle[1].mitteY = 300,
        DrehscheibeTabelle[1].adresse = 9;
        DrehscheibeTabelle[1].setRadius(50);
        DrehscheibeTabelle[1].setLabelX(420), DrehscheibeTabelle[1].setLabelY(240);
        BarrierCell b;
        b.x = 300, b.y = 200, b.schranke = 1;
        b.setOrientation(1), b.setLength(30), b.setSpacing(20), b.setThickness(2);
        SchrankeZellenListe.push_back(b);
        SchrankeZellenSortierenPr();
        ButtonCell k;
        k.x = 250, k.y = 250, k.taster = 5, k.labelX = 260, k.labelY = 240;
        TasterZellenListe.push_back(k);
        TasterZellenSortierenPr();
        LedCell l;
        l.x = 260, l.y = 280, l.led = 6;
        LedZellenListe.push_back(l);
        LedZellenSortierenPr();
        GleisbildZellenAufbauenPr();
        BlockMarkenZellenAufbauenPr();
        BlockBezeichnerListe.push_back({11, 150, 95, 3});
        BlockBezeichnerIndexPr();
        BlockPfeilListe.push_back({1, 200, 95, 0, 3});
        BlockPfeilIndexPr(3);
        BlockMarkenZellenAufbauenPr();
        WeicheZelleAktuell = SignalZelleAktuell = TasterZelleAktuell = LedZelleAktuell = 0;
        VAnzeigeZelleAktuell = 0;
        MausTreffer.Block = 3;
        MausTreffer.Schranke = 1;
    }

    static std::vector<Tool> tools() {
        return {
            {"pick a turnout", [] { WeicheAnklickenPr("x"); }, kToolWaitHint},
            {"pick a text", [] { TextPlatzierenPr(kTextPick); }, kToolWaitHint},
            {"place new texts",
             [] {
                 TextVorgabe = "Neu";
                 TextModusAktiv = 21;
                 TextPlatzierenPr(0);
             },
             kToolWaitHint},
            {"move a text", [] { TextPlatzierenPr(0); }, kEscWaitHint},
            {"the symbol tool", [] { SymbolNeuPr(24); }, kToolWaitHint},
            {"move a symbol",
             [] {
                 SymbolAktuell = 0;
                 SymbolBearbeitenPr(1, 0);
             },
             kToolWaitHint},
            {"place a block label", [] { BlockBezeichnerPlatzierenPr(1, 1, 3); }, kEscWaitHint},
            {"move a block label",
             [] {
                 BlockBezeichnerAktuell = 0;
                 BlockBezeichnerPlatzierenPr(0, 2, 3);
             },
             kEscWaitHint},
            {"place a block arrow", [] { BlockPfeilPlatzierenPr(2, 1, 3); }, kEscWaitHint},
            {"pick a block label", [] { BlockBezeichnerLoeschenPr(1); }, kToolWaitHint},
            {"move a turnout label", [] { WeicheBezeichnerVerschiebenPr("7"); }, kEscWaitHint},
            {"a new turnout's first label",
             [] {
                 if (celltools::firstLabelAtPointer(151, 101, "7")) WeicheBezeichnerVerschiebenPr("7");
             },
             kEscWaitHint},
            {"move a signal label", [] { SignalBezeichnerVerschiebenPr(4); }, kEscWaitHint},
            {"move a turnout symbol", [] { WeicheVerschiebenPr(7); }, kToolWaitHint},
            {"move a signal symbol", [] { SignalVerschiebenPr(4); }, kToolWaitHint},
            {"step through turnouts", [] { WeichenDurchgehenPr(); }, kToolWaitHint},
            {"step through blocks", [] { BlockDurchgehenPr(); }, kToolWaitHint},
            {"move a block", [] { BlockVerschiebenPr(0, 1); }, kToolWaitHint},
            {"copy a block", [] { BlockKopierenPr(0, 1); }, kToolWaitHint},
            {"move a display", [] { VAnzeigePlatzierenPr(1, 1); }, kToolWaitHint},
            {"move a display label", [] { VAnzeigeBezeichnerVerschiebenPr(1); }, kToolWaitHint},
            {"move a turntable", [] { DrehscheibePlatzierenPr(1, 1); }, kToolWaitHint},
            {"move a turntable label", [] { DrehscheibeBezeichnerVerschiebenPr(1); }, kEscWaitHint},
            {"move a barrier", [] { SchrankePlatzierenPr(0); }, kToolWaitHint},
            {"place a barrier switch", [] { SchrankeTasterNeuPr(1); }, kToolWaitHint},
            {"move a push-button cell", [] { TasterZelleVerschiebenPr(5); }, kToolWaitHint},
            {"move a push-button label", [] { TasterBezeichnerVerschiebenPr(5); }, kEscWaitHint},
            {"move an LED cell", [] { LedZelleVerschiebenPr(); }, kToolWaitHint},
            {"shift the diagram", [] { GleisbildVerschiebenPr(); }, kEscWaitHint},
        };
    }

    static void menu(int item) { plat::postEvent({plat::EventMenu, kEditorFenster, item, 0, 0, 0}); }
    void escape() { QTest::keyClick(plat::windowWidget(kEditorFenster), Qt::Key_Escape); }
    void rightClick() { QTest::mouseClick(drawingArea(), Qt::RightButton, Qt::NoModifier, QPoint(350, 350)); }

    // Runs the tool with the steps given, then, one step later, Esc: true when the tool was
    // still waiting for that Esc, false when the steps had ended it.
    bool runUntilEsc(const Tool& tool, std::vector<std::function<void()>> steps) {
        auto wartet = std::make_shared<bool>(false);
        steps.push_back([this, wartet] {
            *wartet = true;
            escape();
        });
        script(steps);
        tool.run();
        const bool antwort = *wartet;
        // A step left falls into no tool: the next tool starts only when every step of this one
        // ran and its input was taken (on a loaded machine a step left could come in the next
        // tool's wait and end it there).
        QElapsedTimer bound;
        bound.start();
        while ((inputDue() || plat::pendingEvents() > 0) && bound.elapsed() < 30000) plat::waitWindowEvent(5);
        settle(60);
        return antwort;
    }
};

TEST_F(ToolWaysOut, EveryToolEndsOnEveryWayOutAndNamesWhatEndsIt) {
    for (int sprache : {1, 2}) {
        GleisbildSpracheWechselnPr(sprache);
        for (const Tool& tool : tools()) {
            SCOPED_TRACE(std::string(sprache == 1 ? "DE " : "EN ") + tool.name);
            // The close box and the exit item reach the editor's end, which asks about the unsaved
            // changes; the user stays, and the tool waits on until Esc. A menu command refused
            // meanwhile says what ends the tool (in English the close box alone: the ways out do
            // not change with the language).
            for (bool schliessfeld : {true, false}) {
                if (sprache == 2 && !schliessfeld) continue;
                objects();
                GleisbildGeaendert = true;
                answer = [](const plat::RequesterCall& c) {
                    if (c.kind == plat::RequesterKind::Message && c.text.find(T(18)) != std::string::npos)
                        return plat::IdNo;
                    return c.kind == plat::RequesterKind::Message ? plat::IdOk : plat::IdCancel;
                };
                calls_.clear();
                auto gezeigt = std::make_shared<std::string>();
                const bool wartete = runUntilEsc(
                    tool, {[] { menu(10); }, [gezeigt] { *gezeigt = AktuelleMeldung; },
                           [schliessfeld] {
                               if (schliessfeld)
                                   plat::postEvent({plat::EventCloseWindow, kEditorFenster, -1, 0, 0, 0});
                               else
                                   menu(84);
                           }});
                EXPECT_EQ(*gezeigt, T(tool.hint));
                EXPECT_EQ(messagesContaining(T(18)), 1) << (schliessfeld ? "close box" : "item 84");
                EXPECT_TRUE(wartete) << "ended by a refused end";
                EXPECT_TRUE(exits_.empty());
                EXPECT_EQ(requesters(plat::RequesterKind::SaveFile), 0);
            }
            if (sprache == 2) continue;
            // A right click ends the tool exactly where the status line says it does.
            objects();
            answer = [](const plat::RequesterCall& c) {
                return c.kind == plat::RequesterKind::Message ? plat::IdOk : plat::IdCancel;
            };
            const bool rechtsBeendet = !runUntilEsc(tool, {[this] { rightClick(); }});
            EXPECT_EQ(rechtsBeendet, tool.hint == kToolWaitHint);
        }
    }
    GleisbildSpracheWechselnPr(1);
}

// The user says yes: the editor ends, and with it the tool that waited, which leaves nothing of
// itself behind (the symbol tool's unplaced symbol goes). One editor per tool: its end is final.
class ToolAtTheEnd : public ToolWaysOut, public ::testing::WithParamInterface<int> {};

TEST_P(ToolAtTheEnd, TheEditorsEndEndsTheWaitingTool) {
    const Tool tool = tools()[static_cast<size_t>(GetParam())];
    SCOPED_TRACE(tool.name);
    const size_t symbole = SymbolListe.size();
    const bool wartete =
        runUntilEsc(tool, {[] {
                        plat::postEvent({plat::EventCloseWindow, kEditorFenster, -1, 0, 0, 0});
                    }});
    EXPECT_FALSE(wartete);
    EXPECT_EQ(exits_.size(), 1u);
    EXPECT_EQ(SymbolListe.size(), symbole);
}

// A pick, the text placing and moving, the symbol tool, a block label and arrow being placed.
INSTANTIATE_TEST_SUITE_P(Tools, ToolAtTheEnd, ::testing::Values(0, 2, 3, 4, 6, 8));

// While a tool waits, what the main loop answers is answered as it does, not thrown away: the
// detector list that the end's question offers opens.
TEST_F(ToolWaysOut, WhatTheMainLoopAnswersIsAnsweredWhileAToolWaits) {
    auto offen = std::make_shared<bool>(false);
    runUntilEsc(tools()[0], {[] { plat::postWindowMessage(kEditorFenster, plat::WmFensterMeldung, 0, 29); },
                             [offen] { *offen = plat::windowExists(kDrmListeFenster); }});
    EXPECT_TRUE(*offen);
}

// Esc in an object's dialog cancels it as its cancel button does: the dialog ends and the editor
// answers again. A dialog loop that missed the Esc kept waiting for its closed window, refusing
// every command; the editor's end frees such a wait here, so that the test can tell.
TEST_F(ToolWaysOut, EscCancelsEveryObjectDialog) {
    const struct {
        const char* name;
        int window;
        std::function<void()> open;
    } dialogs[] = {
        {"display", 48, [] { VAnzeigeEigenschaftenPr(1, 1); }},
        {"turnout", 39, [] { WeicheEigenschaftenPr(7, 1); }},
        {"signal", 40, [] { SignalEigenschaftenPr(4, 0); }},
        {"block", 29, [] { BlockEigenschaftenPr(3); }},
        {"push-button", 46, [] { TasterEigenschaftenPr(5, 0, 0); }},
        {"LED", 47, [] { LedEigenschaftenPr(6, 0); }},
        {"turntable", 49, [] { DrehscheibeEigenschaftenPr(1, 1); }},
        {"barrier", 67, [] { SchrankeEigenschaftenPr(1, 1); }},
    };
    for (const auto& d : dialogs) {
        SCOPED_TRACE(d.name);
        objects();
        auto offen = std::make_shared<bool>(false);
        auto laeuft = std::make_shared<bool>(true);
        auto hing = std::make_shared<bool>(false);
        const int fenster = d.window;
        script({[offen, fenster] {
                    *offen = plat::windowExists(fenster) && plat::windowVisible(fenster);
                    if (*offen) QTest::keyClick(plat::windowWidget(fenster), Qt::Key_Escape);
                },
                [laeuft, hing] {
                    *hing = *laeuft;
                    if (*hing) editorEnded = true;
                }});
        d.open();
        *laeuft = false;
        while (inputDue()) plat::waitWindowEvent(5);
        editorEnded = false;
        EXPECT_TRUE(*offen);
        EXPECT_FALSE(*hing);
        EXPECT_FALSE(plat::windowExists(fenster));
    }
    // Picking displays, Esc in the dialog leads to the next pick, as cancel does.
    objects();
    auto zeile = std::make_shared<std::string>();
    runUntilEsc(
        {"", [] { VAnzeigeEigenschaftenPr(0, 1); }, 0},
        {[this] { QTest::mouseClick(drawingArea(), Qt::LeftButton, Qt::NoModifier, QPoint(120, 205)); },
         [] {
             if (plat::windowExists(48)) QTest::keyClick(plat::windowWidget(48), Qt::Key_Escape);
         },
         [zeile] { *zeile = AktuelleMeldung; }});
    EXPECT_EQ(zeile->rfind(T(683), 0), 0u) << *zeile;
    EXPECT_FALSE(plat::windowExists(48));
}

// What the symbol tool's status line says of its keys holds, in both languages: D turns only
// lines with end marks and only their line offers it; the arrow keys size the symbol, they do
// not move it.
TEST_F(ToolWaysOut, TheSymbolToolsLineNamesTheKeysThatDoWhatItSays) {
    for (int sprache : {1, 2}) {
        GleisbildSpracheWechselnPr(sprache);
        for (int art : {24, 30}) {
            SCOPED_TRACE(std::to_string(sprache) + " " + std::to_string(art));
            objects();
            auto zeile = std::make_shared<std::string>();
            auto vorher = std::make_shared<SymbolDaten>();
            auto nachher = std::make_shared<SymbolDaten>();
            runUntilEsc({"", [art] { SymbolNeuPr(art); }, 0},
                        {[zeile, vorher] {
                             *zeile = AktuelleMeldung;
                             *vorher = SymbolListe.back();
                         },
                         [] {
                             for (Qt::Key k : {Qt::Key_Right, Qt::Key_Down, Qt::Key_D})
                                 QTest::keyClick(plat::windowWidget(kEditorFenster), k);
                         },
                         [nachher] { *nachher = SymbolListe.back(); }});
            EXPECT_EQ(*zeile, T(art == 30 ? 653 : 715) + " " + T(163));
            EXPECT_EQ(nachher->x, vorher->x);  // the arrow keys did not move it
            EXPECT_EQ(nachher->y, vorher->y);
            EXPECT_EQ(nachher->width(), vorher->width() + 1);
            EXPECT_EQ(nachher->height(), vorher->height() + 1);
            EXPECT_EQ(nachher->form != vorher->form, art == 30);  // D turned the end marks only
            const bool dreht = zeile->find("(D)") != std::string::npos;
            EXPECT_EQ(dreht, art == 30);
            EXPECT_EQ(zeile->find("(R)"), std::string::npos);
        }
    }
    GleisbildSpracheWechselnPr(1);
}

}  // namespace

RXV_GUI_TEST_MAIN
