// Free texts, graphic symbols and the label and arrow positions of blocks, driven by real mouse
// and key events on the editor's window.

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QTimer>
#include <memory>

#include "common/shared_preferences.h"
#include "diagram_editor/calls_ahead.h"
#include "diagram_editor/tools/marker_patch.h"
#include "diagram_editor/tools/tools.h"
#include "layout/cell_grid.h"
#include "layout/draw_settings.h"
#include "platform/gui_test_access.h"
#include "platform/image.h"
#include "tests/diagram_editor/editor_test_install.h"
#include "tests/support/gui_test_main.h"

using editortest::EditorTest;
using editortest::readFile;

namespace {

class DecorTools : public EditorTest {
  protected:
    void SetUp() override {
        EditorTest::SetUp();
        ASSERT_TRUE(start());
        calls_.clear();
        clearLayoutForReading();
        clearCellTable();
        BlockMarkenZellenAufbauenPr();
    }

    void moveTo(int x, int y) { QTest::mouseMove(drawingArea(), QPoint(x, y)); }
    void clickAt(int x, int y, Qt::MouseButton b = Qt::LeftButton) {
        QTest::mouseClick(drawingArea(), b, Qt::NoModifier, QPoint(x, y));
    }
    void press(Qt::Key k, int times = 1) {
        for (int i = 0; i < times; ++i) QTest::keyClick(plat::windowWidget(kEditorFenster), k);
    }

    // Requesters answered by the test: fonts and colours as set here, inputs with `eingabe`.
    void answerWith(const plat::FontChoice& font, plat::Colour farbe, const std::string& eingabe) {
        plat::setRequesterAnswerHook([=](const plat::RequesterCall& c) {
            calls_.push_back(c);
            plat::RequesterAnswer a;
            a.code = plat::IdOk;
            if (c.kind == plat::RequesterKind::Message)
                a.code = (c.flags & plat::MbYesNo) ? plat::IdYes : plat::IdOk;
            a.font = font;
            a.colour = farbe;
            a.text = eingabe;
            return a;
        });
    }

    static TextDaten text(int x, int y, const std::string& t) {
        TextDaten d;
        d.x = x, d.y = y, d.text = t, d.schrift = "Arial", d.groesse = 10, d.farbe = 0x0000FF;
        return d;
    }

    static void blockWithTrack(int n, int x1, int y1, int x2, int y2) {
        BlockSegmentEntry e;
        e.x1 = static_cast<int16_t>(x1), e.y1 = static_cast<int16_t>(y1);
        e.x2 = static_cast<int16_t>(x2), e.y2 = static_cast<int16_t>(y2);
        e.block = static_cast<int16_t>(n);
        BlockSegmentListe.push_back(e);
        BlockSegmentIndexPr();
        GleisbildZellenAufbauenPr();
    }
};

TEST_F(DecorTools, NewTextIsStoredAtTheUnsnappedPointerPosition) {
    answerWith({}, 0, "");
    TextVorgabe = "Bahnhof";
    TextModusAktiv = 21;
    TextGroesse = 12;
    TextFont = "Arial";
    script({[&] { moveTo(123, 207); }, [&] { clickAt(123, 207); }});
    TextPlatzierenPr(0);
    ASSERT_EQ(TextListe.size(), 1u);
    EXPECT_EQ(TextListe[0].x, 123);
    EXPECT_EQ(TextListe[0].y, 207);
    EXPECT_EQ(TextListe[0].text, "Bahnhof");
    EXPECT_EQ(TextListe[0].groesse, 12.0f);
    EXPECT_EQ(TextModusAktiv, 0);
    EXPECT_TRUE(toolDown(15));
    EXPECT_EQ(requesters(plat::RequesterKind::Input), 1);
}

// Every way out a user tries while a tool waits either ends it or says what does: the palette's
// close button waits and says so; a right click ends placing a new text as Esc does, and the
// status line no longer asks for a position.
TEST_F(DecorTools, WaysOutOfAToolEndItOrSayWhatEndsIt) {
    answerWith({}, 0, "Bahnhof");
    WeichenPaletteOffen = 17;
    WeichenPaletteOeffnenPr();
    ASSERT_TRUE(plat::windowExists(kWeichenPalette));
    std::string gesagt;
    script({[] { QTest::mouseClick(plat::gadgetWidget(733), Qt::LeftButton); },
            [&] {
                gesagt = AktuelleMeldung;
                press(Qt::Key_Escape);
            }});
    EXPECT_EQ(WeicheAnklickenPr("x"), 0);
    EXPECT_EQ(gesagt, T(1005));
    EXPECT_TRUE(plat::windowExists(kWeichenPalette));
    WeichenPaletteSchliessenPr(0);

    bool nochAktiv = false;
    script({[&] { moveTo(200, 200); }, [&] { clickAt(200, 200, Qt::RightButton); },
            [&] {
                // Only reached while the tool still waits after the right click.
                nochAktiv = TextModusAktiv == 21;
                if (nochAktiv) press(Qt::Key_Escape);
            }});
    ModusWechselnPr(21, 1);
    EXPECT_FALSE(nochAktiv);
    EXPECT_TRUE(TextListe.empty());
    EXPECT_EQ(TextModusAktiv, 0);
    EXPECT_TRUE(toolDown(15));
    EXPECT_EQ(AktuelleMeldung, T(31));
}

// A text is horizontal: the file keeps no orientation, so a right click while a text is moved
// turns nothing (what the user set would be lost at the next reading, and the desk never shows
// it); the preview stays flat and the move goes on to its click.
TEST_F(DecorTools, ARightClickWhileATextIsMovedTurnsNothing) {
    answerWith({}, 0, "");
    TextListe = {text(100, 100, "Bahnhof Nord")};
    TextListe[0].farbe = 0x0000FF;  // seen on the black layer
    MausTreffer.TextIndex = 0;
    auto box = std::make_shared<QRect>();
    script({[&] { moveTo(290, 300); }, [&] { clickAt(290, 300, Qt::RightButton); }, [&] { moveTo(300, 300); },
            [box] {
                const QImage layer = plat::imageCopyRect(kVorschauBild, QRect(0, 0, 600, 600));
                for (int y = 0; y < layer.height(); ++y)
                    for (int x = 0; x < layer.width(); ++x)
                        if ((layer.pixel(x, y) & 0xFFFFFF) != 0) *box |= QRect(x, y, 1, 1);
            },
            [&] { clickAt(300, 300); }});
    afterMs(5000, [] {
        if (QWidget* w = plat::windowWidget(kEditorFenster)) QTest::keyClick(w, Qt::Key_Escape);
    });
    GleisbildMenueAuswertenPr(547);
    EXPECT_FALSE(TextListe[0].vertical());
    EXPECT_EQ(TextListe[0].x, 300);
    ASSERT_FALSE(box->isEmpty());
    EXPECT_GT(box->width(), 2 * box->height());
}

TEST_F(DecorTools, PopupMoveOfTheFirstTextMovesItWithoutAPick) {
    answerWith({}, 0, "");
    TextListe.push_back(text(100, 100, "Nord"));
    TextListe.push_back(text(100, 200, "Sued"));
    MausTreffer.TextIndex = 0;
    // The click lies on no text: a pick would wait on, the move takes it as the new place.
    script({[&] { moveTo(290, 310); }, [&] { moveTo(300, 320); }, [&] { clickAt(300, 320); }});
    // Should a pick still be waiting, Esc ends it so the test fails instead of hanging.
    afterMs(5000, [] {
        if (QWidget* w = plat::windowWidget(kEditorFenster)) QTest::keyClick(w, Qt::Key_Escape);
    });
    GleisbildMenueAuswertenPr(547);
    EXPECT_EQ(TextListe[0].x, 300);
    EXPECT_EQ(TextListe[0].y, 320);
    EXPECT_EQ(TextListe[1].y, 200);
}

TEST_F(DecorTools, FontAnswerSetsStyleFlagsAndDefaultColourLeavesTextsAlone) {
    TextListe.push_back(text(100, 100, "Nord"));
    TextListe.push_back(text(100, 200, "Sued"));
    plat::FontChoice f;
    f.face = "Arial";
    f.pointSize = 14;
    f.bold = true;
    f.underline = true;
    f.colour = 0x00FF00;
    answerWith(f, 0x123456, "");
    TextSchriftWaehlenPr(1, 1, 0);
    EXPECT_EQ(TextListe[0].stil, 260);
    EXPECT_EQ(TextListe[0].groesse, 14.0f);
    EXPECT_EQ(TextListe[0].farbe, 0x00FF00);
    EXPECT_EQ(TextListe[1].stil, 0);
    GleisbildMenueAuswertenPr(9);
    const std::string datei = readFile(plat::resolvePath(GleisbildDateiName));
    const size_t zeile = datei.find("1237\xA7Nord");
    ASSERT_NE(zeile, std::string::npos);
    const std::string rest = datei.substr(zeile, datei.find('\n', zeile) - zeile);
    EXPECT_NE(rest.find("\xA7 1\xA7 0\xA7 0\xA7 1\xA7"), std::string::npos) << rest;

    // A new default colour (item 556) changes no stored text.
    GleisbildMenueAuswertenPr(556);
    EXPECT_EQ(TextFarbe, 0x123456);
    EXPECT_EQ(TextListe[0].farbe, 0x00FF00);
    EXPECT_EQ(TextListe[1].farbe, 0x0000FF);
}

TEST_F(DecorTools, TextPickHitsOnlyNearTheTextsRows) {
    TextListe.push_back(text(100, 100, "Weiche"));
    int treffer = -2;
    script({[&] { clickAt(110, 120); }, [&] { clickAt(110, 110); }});
    treffer = TextAnklickenPr("Pick");
    EXPECT_EQ(treffer, 0);
    script({[&] { press(Qt::Key_Escape); }});
    EXPECT_EQ(TextAnklickenPr("Pick"), -1);
}

TEST_F(DecorTools, NewLineFromTheSymbolToolAndEscOnTheFirstLeavesTheList) {
    SymbolListe.push_back({});
    auto gesehen = std::make_shared<SymbolDaten>();
    script({[gesehen] { *gesehen = SymbolListe.back(); }, [&] { press(Qt::Key_Escape); }});
    SymbolNeuPr(24);
    EXPECT_EQ(gesehen->form, 0);
    EXPECT_EQ(gesehen->x, 400);
    EXPECT_EQ(gesehen->y, 60);
    EXPECT_EQ(gesehen->wert1, 20);
    EXPECT_EQ(gesehen->wert2, 2);
    EXPECT_EQ(gesehen->farbe, 1);
    EXPECT_EQ(SymbolListe.size(), 1u);
    EXPECT_EQ(AktuelleMeldung, T(31));
}

TEST_F(DecorTools, SymbolKeysStopThicknessAtTheLimitsAndLetWidthGoNegative) {
    auto dicke = std::make_shared<std::vector<int>>();
    script({[&] { press(Qt::Key_Plus, 70); }, [dicke] { dicke->push_back(SymbolListe.back().wert2); },
            [&] { press(Qt::Key_Minus, 70); }, [dicke] { dicke->push_back(SymbolListe.back().wert2); },
            [&] { press(Qt::Key_Left, 25); }, [&] { moveTo(300, 300); }, [&] { clickAt(300, 300); },
            [&] { press(Qt::Key_Escape); }},
           80);
    SymbolNeuPr(24);
    ASSERT_EQ(dicke->size(), 2u);
    EXPECT_EQ((*dicke)[0], 61);
    EXPECT_EQ((*dicke)[1], 0);
    ASSERT_EQ(SymbolListe.size(), 1u);
    EXPECT_EQ(SymbolListe[0].wert1, -5);
    EXPECT_EQ(SymbolListe[0].wert2, 0);
    EXPECT_EQ(SymbolListe[0].x, 300);
    EXPECT_EQ(SymbolListe[0].y, 300);

    // D leaves a circle as it is and turns lines with end marks (eight times: round again); only
    // the line's status line offers turning.
    auto formen = std::make_shared<std::vector<int>>();
    auto status = std::make_shared<std::vector<std::string>>();
    const auto seen = [formen, status] {
        formen->push_back(SymbolListe.back().form);
        status->push_back(AktuelleMeldung);
    };
    script({[&] { press(Qt::Key_D); }, seen, [&] { press(Qt::Key_Escape); }});
    SymbolNeuPr(27);
    script({[&] { press(Qt::Key_D, 8); }, seen, [&] { press(Qt::Key_Escape); }});
    SymbolNeuPr(30);
    ASSERT_EQ(formen->size(), 2u);
    EXPECT_EQ((*formen)[0], 2);
    EXPECT_EQ((*formen)[1], 30);
    EXPECT_EQ((*status)[0], T(715) + " " + T(163));  // the circle
    EXPECT_EQ((*status)[1], T(653) + " " + T(163));  // the line with end marks, turned round
    EXPECT_FALSE(T(715).empty());
}

// A new line follows the pointer as it will stand: drawn in its colour (the default, nearly
// black), not inverted into the background where a dark line vanished.
TEST_F(DecorTools, NewLinePreviewShowsInItsOwnColour) {
    auto gesehen = std::make_shared<std::vector<QRgb>>();
    const auto pixel = [this, gesehen](int x, int y) {
        return [this, gesehen, x, y] { gesehen->push_back(drawingArea()->grab().toImage().pixel(x, y)); };
    };
    script({[&] { moveTo(300, 300); }, pixel(310, 300), pixel(310, 320), [&] { press(Qt::Key_Escape); }});
    SymbolNeuPr(24);
    ASSERT_EQ(gesehen->size(), 2u);
    const QRgb hintergrund = (*gesehen)[1];
    EXPECT_NE((*gesehen)[0], hintergrund);
    EXPECT_LT(qRed((*gesehen)[0]) + qGreen((*gesehen)[0]) + qBlue((*gesehen)[0]), 30)
        << std::hex << (*gesehen)[0];
}

// The arrow keys size the symbol and nothing else: the keys go where a click on the diagram put
// the focus, and the view around the diagram stays where it is.
TEST_F(DecorTools, ArrowKeysSizeTheSymbolAndLeaveTheViewWhereItIs) {
    clickArea(600, 400);
    QWidget* fokus = QApplication::focusWidget();
    if (!fokus) fokus = plat::gadgetWidget(kZeichenScrollGadget);
    ASSERT_NE(fokus, nullptr);
    plat::setScrollX(kZeichenScrollGadget, 100);
    plat::setScrollY(kZeichenScrollGadget, 100);
    loop();
    auto groesse = std::make_shared<std::pair<int, int>>();
    script({[fokus] { QTest::keyClick(fokus, Qt::Key_Right); },
            [fokus] { QTest::keyClick(fokus, Qt::Key_Right); },
            [fokus] { QTest::keyClick(fokus, Qt::Key_Down); },
            [fokus] { QTest::keyClick(fokus, Qt::Key_Left); },
            [fokus] { QTest::keyClick(fokus, Qt::Key_Up); }, [fokus] { QTest::keyClick(fokus, Qt::Key_Up); },
            [groesse] {
                *groesse = {SymbolListe.back().width(), SymbolListe.back().height()};
            },
            [fokus] { QTest::keyClick(fokus, Qt::Key_Escape); }});
    SymbolNeuPr(24);
    EXPECT_EQ(*groesse, std::make_pair(21, -1));
    EXPECT_EQ(plat::scrollX(kZeichenScrollGadget), 100);
    EXPECT_EQ(plat::scrollY(kZeichenScrollGadget), 100);
}

TEST_F(DecorTools, LabelTypesSwitchSetsWithKAndLAndCycleOnRightClicks) {
    blockWithTrack(4, 100, 200, 300, 200);
    blockWithTrack(6, 100, 150, 300, 150);
    // 11 -> 12 -> (K) 2 -> 3 -> 4 -> 1 -> (L) 11 -> 12; type 12 checks the label point's own cell.
    script({[&] { moveTo(202, 197); }, [&] { clickAt(202, 197, Qt::RightButton); }, [&] { press(Qt::Key_K); },
            [&] { clickAt(202, 197, Qt::RightButton); }, [&] { clickAt(202, 197, Qt::RightButton); },
            [&] { clickAt(202, 197, Qt::RightButton); }, [&] { press(Qt::Key_L); },
            [&] { clickAt(202, 197, Qt::RightButton); }, [&] { clickAt(202, 197); }});
    BlockBezeichnerPlatzierenPr(1, 1, 4);
    ASSERT_EQ(BlockBezeichnerListe.size(), 1u);
    EXPECT_EQ(BlockBezeichnerListe[0].art, 12);
    EXPECT_EQ(BlockBezeichnerListe[0].x, 200);
    EXPECT_EQ(BlockBezeichnerListe[0].y, 195);
    EXPECT_EQ(BlockTabelle[4].bezeichnerAnzahl, 1);
    EXPECT_EQ(messagesContaining(""), 0);

    // Type 11 checks two rows above the point: block 6's track there asks 792; No waits on.
    answer = [](const plat::RequesterCall& c) {
        return (c.flags & plat::MbYesNo) == plat::MbYesNo ? plat::IdNo : plat::IdOk;
    };
    script({[&] { moveTo(152, 162); }, [&] { clickAt(152, 162); }, [&] { press(Qt::Key_Escape); }});
    BlockBezeichnerPlatzierenPr(1, 1, 4);
    EXPECT_EQ(messagesContaining(meldungText(792, {"4", "6"})), 1);
    EXPECT_EQ(BlockBezeichnerListe.size(), 1u);
}

TEST_F(DecorTools, DeletingTheOnlyLabelZeroesCountAndFirstIndex) {
    blockWithTrack(2, 100, 100, 200, 100);
    blockWithTrack(5, 100, 300, 200, 300);
    BlockBezeichnerListe.push_back({1, 120, 90, 2});
    BlockBezeichnerListe.push_back({1, 120, 290, 5});
    BlockBezeichnerIndexPr();
    BlockMarkenZellenAufbauenPr();
    MausTreffer.Block = 5;
    MausTreffer.Art = 2;
    MausTreffer.ListenIndex = 1;
    BlockBezeichnerLoeschenPr(0);
    EXPECT_EQ(BlockTabelle[5].bezeichnerAnzahl, 0);
    EXPECT_EQ(BlockTabelle[5].ersterBezeichner, 0);
    EXPECT_EQ(BlockTabelle[2].bezeichnerAnzahl, 1);
    EXPECT_EQ(BlockBezeichnerListe.size(), 1u);
    EXPECT_EQ(BlockMarkenZellenTabelle[24][55][0], 0);
    EXPECT_EQ(BlockMarkenZellenTabelle[24][15][0], 1);
    EXPECT_TRUE(BezeichnerMarkerListe.empty());

    // No deletes nothing and the marks leave the picture as it was.
    answer = [](const plat::RequesterCall&) { return plat::IdNo; };
    MausTreffer.Block = 2;
    MausTreffer.ListenIndex = 0;
    const QImage davor = plat::imageCopy(kDiagrammBild);
    BlockBezeichnerLoeschenPr(0);
    EXPECT_EQ(BlockTabelle[2].bezeichnerAnzahl, 1);
    EXPECT_EQ(plat::imageCopy(kDiagrammBild), davor);
}

TEST_F(DecorTools, ArrowPickPlacesFlipsAndDeletes) {
    blockWithTrack(3, 100, 100, 200, 100);
    // A click on track of a block without arrows places a new one at once.
    script({[&] { clickAt(152, 101); }, [&] { moveTo(162, 96); }, [&] { clickAt(162, 96, Qt::RightButton); },
            [&] { clickAt(162, 96); }, [&] { press(Qt::Key_Escape); }});
    BlockPfeilPlatzierenPr(2, 0, 0);
    ASSERT_EQ(BlockPfeilListe.size(), 1u);
    EXPECT_EQ(BlockPfeilListe[0].art, 2);
    EXPECT_EQ(BlockPfeilListe[0].x, 160);
    EXPECT_EQ(BlockTabelle[3].pfeilAnzahl, 1);
    // Flip: a click on the arrow's cells, Yes toggles bit 0.
    script({[&] { clickAt(152, 91); }, [&] { press(Qt::Key_Escape); }});
    BlockPfeilPlatzierenPr(3, 0, 0);
    EXPECT_EQ(BlockPfeilListe[0].wert & 1, 1);
    // Delete the only arrow.
    MausTreffer.Block = 3;
    MausTreffer.Art = 3;
    MausTreffer.ListenIndex = 0;
    BlockPfeilPlatzierenPr(4, 2, 3);
    EXPECT_TRUE(BlockPfeilListe.empty());
    EXPECT_EQ(BlockTabelle[3].pfeilAnzahl, 0);
    EXPECT_EQ(BlockMarkenZellenTabelle[31][19][1], 0);
}

}  // namespace

RXV_GUI_TEST_MAIN
