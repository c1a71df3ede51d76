// The editor's views follow their tables at its one refresh point: a list window, the address
// overview and the drawing show, after the event that changed a table, what opening them anew
// would show, whichever command made the change.
#include <QImage>
#include <QRect>
#include <QTest>
#include <memory>

#include "common/views.h"
#include "diagram_editor/editor_calls_ahead.h"
#include "diagram_editor/tools/tools.h"
#include "platform/gui_test_access.h"
#include "platform/image.h"
#include "platform/printing.h"
#include "tests/diagram_editor/list_views.h"
#include "tests/diagram_editor/object_tools_test_util.h"
#include "tests/support/gui_test_main.h"
#include "tests/support/shell_output.h"

namespace {

std::string run(const std::string& cmd) {
    return testsupport::shellOutput(cmd);
}

class EditorViews : public objecttest::ObjectToolTest {
  protected:
    void SetUp() override {
        ObjectToolTest::SetUp();
        addBlockOn(1, 50, 100, 600, 100, 0, 11, 2);
        addBlockOn(2, 50, 200, 600, 200, 0, 12, 2);
        editorViewsFollow();
    }
    void TearDown() override {
        for (const listviews::ListView& l : listviews::all())
            if (plat::windowExists(l.window)) plat::closeWindow(l.window);
        if (plat::windowExists(kDrmListeFenster)) plat::closeWindow(kDrmListeFenster);
        plat::setPrintDialogHook({});
        ObjectToolTest::TearDown();
    }
    // A one-cell turnout on block b at (x, y) of its track, with its label below it.
    static void addTurnout(int w, int b, int x, int y, const std::string& name) {
        WeicheDaten& d = WeicheTabelle[w];
        d.name = name;
        d.block = static_cast<int16_t>(b);
        TurnoutCell c;
        c.symbol = 1, c.x = static_cast<int16_t>(x + 1), c.y = static_cast<int16_t>(y + 1);
        c.labelX = static_cast<int16_t>(x + 1), c.labelY = static_cast<int16_t>(y + 20);
        c.weiche = static_cast<int16_t>(w), c.block = static_cast<int16_t>(b);
        WeicheZellenListe.push_back(c);
        WeicheZellenSortierenPr();
        WeicheZellenEintragenPr();
        GleisbildZellenAufbauenPr();
    }
    // The menu item that opens list window l, as the user chooses it.
    void open(int menuItem) {
        GleisbildMenueAuswertenPr(menuItem);
        loop();
    }
    // Column c of the row whose column 1 reads `number`.
    static std::string cell(int gadget, int number, int c) {
        for (int r = 0; r < plat::countGadgetItems(gadget); ++r)
            if (plat::gadgetItemText(gadget, r, 1) == std::to_string(number))
                return plat::gadgetItemText(gadget, r, c);
        return "(no row)";
    }
    static std::string column(int gadget, int c) {
        std::string all;
        for (int r = 0; r < plat::countGadgetItems(gadget); ++r)
            all += plat::gadgetItemText(gadget, r, c) + "|";
        return all;
    }
};

// A turnout's one-cell symbol moved onto another block's track takes that block, and the open
// turnout list says so.
TEST_F(EditorViews, ATurnoutMovedOntoAnotherBlockIsListedWithThatBlock) {
    addTurnout(5, 1, 200, 100, "W5");
    open(49);
    ASSERT_EQ(cell(844, 5, 11), "1");
    MausTreffer.WeicheTeil = 0;
    // The symbol lands 30 pixels above the pointer.
    then([] { return true; }, [this] { moveOnArea(300, 230); });
    then([] { return true; }, [this] { clickOnArea(300, 230); });
    WeicheBefehlPr(0, 7, 5);
    loop();
    ASSERT_EQ(WeicheTabelle[5].block, 2);
    EXPECT_EQ(cell(844, 5, 11), "2");
    EXPECT_EQ(listviews::staleView(), "");
}

// The detector list's OK ticks the detector column of the open block list.
TEST_F(EditorViews, TheDetectorListsOkShowsInTheBlockList) {
    open(48);
    ASSERT_EQ(cell(842, 2, 6), T(747));
    open(468);
    ASSERT_TRUE(plat::windowExists(kDrmListeFenster));
    ASSERT_EQ(plat::countGadgetItems(843), 2);
    plat::setGadgetItemState(843, 1, 1);  // block 2's address, 12
    QTest::mouseClick(plat::gadgetWidget(839), Qt::LeftButton);
    loop();
    ASSERT_FALSE(plat::windowExists(kDrmListeFenster));
    ASSERT_EQ(Drm1Tabelle[0][12][0], 1);
    EXPECT_EQ(cell(842, 2, 6), T(746));
    EXPECT_EQ(cell(842, 1, 6), T(747));
    EXPECT_EQ(listviews::staleView(), "");
}

// A barrier's switch deleted alone, or with its barrier, leaves the open address overview, and
// the overview's print no longer names it.
TEST_F(EditorViews, ADeletedBarrierSwitchLeavesTheAddressOverviewAndItsPrint) {
    if (run("command -v pdftotext").empty()) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    for (bool mitSchranke : {false, true}) {
        SCOPED_TRACE(mitSchranke ? "barrier deleted" : "switch deleted");
        SchrankeZellenListe.clear();
        BarrierCell e;
        e.x = 300, e.y = 300, e.wert4 = 50, e.wert5 = 18, e.wert6 = 2, e.wert3 = 1, e.schranke = 1;
        e.wert7 = 350, e.wert8 = 350;
        SchrankeZellenListe.push_back(e);
        SchrankeZellenSortierenPr();
        TasterDaten& t = TasterTabelle[9523];
        t.bus = 1, t.adresse = 3, t.bit = 2;
        ButtonCell c;
        c.x = 350, c.y = 350, c.taster = 9523;
        TasterZellenListe.push_back(c);
        TasterZellenSortierenPr();
        AdressEintragHinzufuegenPr(ObjektTypTaster, 9523, 1, 3, 1);
        GleisbildZellenAufbauenPr();
        open(47);
        ASSERT_NE(column(848, 4).find(T(761)), std::string::npos);

        answer = [](const plat::RequesterCall&) { return plat::IdYes; };
        MausTreffer.Schranke = 1;
        if (mitSchranke)
            GleisbildMenueAuswertenPr(626);
        else
            GleisbildMenueAuswertenPr(634);
        loop();
        ASSERT_EQ(TasterTabelle[9523].zellenAnzahl, 0);
        EXPECT_EQ(column(848, 4).find(T(761)), std::string::npos);
        EXPECT_EQ(listviews::staleView(), "");

        const std::string pdf = folder_ + "/adressen.pdf";
        plat::setPrintDialogHook([pdf](std::string& path, double& w, double& h) {
            path = pdf, w = 210, h = 297;
            return true;
        });
        QTest::mouseClick(plat::gadgetWidget(840), Qt::LeftButton);
        loop();
        const std::string text = run("pdftotext -layout '" + pdf + "' -");
        EXPECT_NE(text.find(T(146)), std::string::npos) << text;  // the blocks are printed
        EXPECT_EQ(text.find(T(761)), std::string::npos) << text;
        plat::closeWindow(kAdressListeFenster);
        loop();
    }
}

// Linking and unlinking signal partners shows in the partner column of the open signal list.
TEST_F(EditorViews, LinkedAndUnlinkedPartnersShowInTheSignalList) {
    for (int s : {1, 3}) {
        SignalTabelle[s].art = 6;
        SignalCell c;
        c.x = static_cast<int16_t>(100 * s), c.y = 300, c.richtung = 1, c.signal = static_cast<int16_t>(s);
        SignalZellenListe.push_back(c);
    }
    SignalZellenSortierenPr();
    SignalZellenEintragenPr();
    GleisbildZellenAufbauenPr();
    editorViewsFollow();
    open(50);
    ASSERT_EQ(cell(845, 1, 9), " ");
    answer = [](const plat::RequesterCall&) { return plat::IdYes; };
    then([] { return true; }, [this] { clickOnArea(300, 300); });
    SignalBefehlPr(3, 1);
    loop();
    ASSERT_EQ(SignalTabelle[1].ersterPartner, 3);
    EXPECT_EQ(cell(845, 1, 9), "3");
    EXPECT_EQ(cell(845, 3, 9), "1");
    SignalBefehlPr(4, 3);
    loop();
    ASSERT_EQ(SignalTabelle[1].ersterPartner, 0);
    EXPECT_EQ(cell(845, 1, 9), " ");
    EXPECT_EQ(cell(845, 3, 9), " ");
    EXPECT_EQ(listviews::staleView(), "");
}

// A turnout renamed in its dialog shows its new name on the diagram: the picture is the one a
// fresh drawing gives, with no trace of the old label.
TEST_F(EditorViews, ATurnoutRenamedInItsDialogIsDrawnWithItsNewName) {
    addTurnout(5, 1, 200, 100, "W2");
    editorViewsFollow();
    runDialog(39, 706, 707, {{695, "X"}}, [] { return WeicheEigenschaftenPr(5, 0); });
    loop();
    ASSERT_EQ(WeicheTabelle[5].name, "X");
    const QRect alles(0, 0, plat::imageWidth(kDiagrammBild), plat::imageHeight(kDiagrammBild));
    const QImage gezeigt = plat::imageCopyRect(kDiagrammBild, alles);
    editorRedraw();
    EXPECT_TRUE(gezeigt == plat::imageCopyRect(kDiagrammBild, alles));
    EXPECT_EQ(listviews::staleView(), "");
}

// A block clicked with the select tool shows red with its popup; the popup closed by Esc leaves
// it plain again, as a chosen item does.
TEST_F(EditorViews, ABlockIsPlainAgainOnceItsPopupIsClosedByEsc) {
    clickTool(15);
    const auto farbe = [] { return plat::imagePixel(kDiagrammBild, 300, 100); };
    const int64_t plain = farbe();
    clickArea(300, 101);
    QWidget* popup = QApplication::activePopupWidget();
    ASSERT_NE(popup, nullptr);
    ASSERT_EQ(farbe(), 0x0000FF);
    QTest::keyClick(popup, Qt::Key_Escape);
    loop();
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_EQ(farbe(), plain);
}

// Esc cancels the turnout dialog, as it cancels the other dialogs: nothing is taken.
TEST_F(EditorViews, EscCancelsTheTurnoutDialogAsTheOtherDialogs) {
    addTurnout(5, 1, 200, 100, "W5");
    editorViewsFollow();
    struct Dialog {
        int window, field;
        std::function<int()> open;
    };
    const Dialog dialoge[] = {
        {39, 695, [] { return WeicheEigenschaftenPr(5, 0); }},
        {29, 662, [] { return BlockEigenschaftenPr(1); }},
    };
    for (const Dialog& d : dialoge) {
        SCOPED_TRACE(d.window);
        bool offen = false;
        whenWindow(d.window, [this, &d] {
            type(d.field, "Neu");
            QTest::keyClick(plat::windowWidget(d.window), Qt::Key_Escape);
        });
        // A dialog that Esc left open is closed by its close box.
        then([] { return true; },
             [&d, &offen] {
                 offen = plat::windowExists(d.window);
                 if (offen) plat::postEvent({plat::EventCloseWindow, d.window, 0, 0, 0, 0});
             });
        EXPECT_EQ(d.open(), 0);
        loop();
        EXPECT_FALSE(offen);
    }
    EXPECT_EQ(WeicheTabelle[5].name, "W5");
    EXPECT_EQ(BlockTabelle[1].name, "");
}

}  // namespace

RXV_GUI_TEST_MAIN
