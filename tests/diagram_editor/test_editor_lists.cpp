// The editor's tool windows that change many objects: the bus change dialog and the detector
// list, driven through their gadgets as the user does.
#include <QPoint>
#include <QRect>
#include <QTest>

#include "common/views.h"
#include "diagram_editor/editor_calls_ahead.h"
#include "diagram_editor/tools/tools.h"
#include "diagram_editor/view.h"
#include "layout/address_index.h"
#include "platform/gui_test_access.h"
#include "platform/image.h"
#include "tests/diagram_editor/editor_test_install.h"
#include "tests/diagram_editor/list_views.h"
#include "tests/support/gui_test_main.h"

using editortest::EditorTest;

namespace {

class EditorLists : public EditorTest {
  protected:
    void SetUp() override {
        EditorTest::SetUp();
        ASSERT_TRUE(start());
        clearLayoutForReading();
        calls_.clear();
    }
    void TearDown() override {
        for (int w : {kFenster65, kDrmListeFenster, kBlockListeFenster})
            if (plat::windowExists(w)) plat::closeWindow(w);
        EditorTest::TearDown();
    }
    void press(int gadget) {
        auto* b = qobject_cast<QAbstractButton*>(plat::gadgetWidget(gadget));
        ASSERT_NE(b, nullptr);
        QTest::mouseClick(b, Qt::LeftButton);
        loop();
    }
    void range(int alt, int neu, int von, int bis) {
        plat::setGadgetText(850, std::to_string(alt));
        plat::setGadgetText(851, std::to_string(neu));
        plat::setGadgetText(852, std::to_string(von));
        plat::setGadgetText(853, std::to_string(bis));
    }
};

TEST_F(EditorLists, BusChangeMovesTheRangeOnTheOldBusOnly) {
    WeicheTabelle[3].bus = 2;
    WeicheTabelle[4].bus = 2;
    WeicheTabelle[5].bus = 1;  // on another bus: kept, not counted
    WeicheTabelle[9].bus = 2;  // outside the range
    // Only turnouts on the diagram move.
    for (int w : {3, 4, 5, 9}) WeicheTabelle[w].zellenAnzahl = 1;
    GleisbildMenueAuswertenPr(490);
    loop();
    ASSERT_TRUE(plat::windowExists(kFenster65));
    EXPECT_EQ(plat::gadgetText(853), "800");

    // Refused: one number only, and the same bus on both sides; the window stays open.
    for (const auto& r : {std::array<int, 4>{2, 4, 3, 3}, std::array<int, 4>{2, 2, 3, 5}}) {
        range(r[0], r[1], r[2], r[3]);
        press(854);
        EXPECT_TRUE(plat::windowExists(kFenster65));
        EXPECT_EQ(requesters(plat::RequesterKind::Message), 0);
    }
    range(2, 4, 3, 5);
    press(854);
    EXPECT_FALSE(plat::windowExists(kFenster65));
    EXPECT_EQ(WeicheTabelle[3].bus, 4);
    EXPECT_EQ(WeicheTabelle[4].bus, 4);
    EXPECT_EQ(WeicheTabelle[5].bus, 1);
    EXPECT_EQ(WeicheTabelle[9].bus, 2);
    ASSERT_EQ(requesters(plat::RequesterKind::Message), 2);  // the question, then the count
    EXPECT_NE(calls_.back().text.find("2"), std::string::npos);
}

TEST_F(EditorLists, BusChangeToAboveTheCountChangesNothing) {
    SignalTabelle[3].bus = 2;
    BusWechselFensterPr(3);
    range(2, 4, 1, 801);
    press(854);
    EXPECT_EQ(SignalTabelle[3].bus, 2);
    ASSERT_FALSE(calls_.empty());
    EXPECT_NE(calls_.back().text.find("0"), std::string::npos);
}

// With no bus preset the old-bus combo stays empty, which reads as bus 0.
TEST_F(EditorLists, BusChangeReadsAnEmptyOldBusAsZero) {
    for (int n = 1; n <= 800; ++n) BlockTabelle[n].bus = -1;
    BlockTabelle[2].bus = 0;
    BlockTabelle[3].bus = 0;
    BlockTabelle[2].segmentAnzahl = BlockTabelle[3].segmentAnzahl = 1;
    const LastBusPerKind vorher = letzterBus;
    letzterBus.block = -1;
    BusWechselFensterPr(1);
    letzterBus = vorher;
    ASSERT_TRUE(plat::windowExists(kFenster65));
    EXPECT_EQ(plat::gadgetText(850), "");
    plat::setGadgetText(851, "5");
    plat::setGadgetText(852, "1");
    plat::setGadgetText(853, "4");
    press(854);
    EXPECT_EQ(BlockTabelle[2].bus, 5);
    EXPECT_EQ(BlockTabelle[3].bus, 5);
    ASSERT_EQ(requesters(plat::RequesterKind::Message), 2);
    std::string frage = T(990);
    std::replace(frage.begin(), frage.end(), '@', '\n');
    const std::string vorn = frage.substr(0, frage.find('#'));
    EXPECT_EQ(calls_[calls_.size() - 2].text.rfind(vorn + "0", 0), 0u) << calls_[calls_.size() - 2].text;
}

TEST_F(EditorLists, DetectorListShowsBlocksPerAddressAndOkClearsTheRest) {
    AdressEintragHinzufuegenPr(1, 12, 1, 30, 0);
    AdressEintragHinzufuegenPr(1, 14, 1, 30, 3);
    AdressEintragHinzufuegenPr(1, 20, 2, 40, 7);
    AdressEintragHinzufuegenPr(1, 21, 2, 41, 0);  // read as bit 8 of address 40 it would show there
    Drm1Tabelle[1][30][0] = 1;
    Drm1Tabelle[5][120][0] = 1;  // an address no list shows
    GleisbildMenueAuswertenPr(468);
    loop();
    ASSERT_TRUE(plat::windowExists(kDrmListeFenster));
    ASSERT_EQ(plat::countGadgetItems(843), 3);
    EXPECT_EQ(plat::gadgetItemText(843, 0, 3), "12, 14");
    EXPECT_EQ(plat::gadgetItemState(843, 0), 1);
    EXPECT_EQ(plat::gadgetItemText(843, 1, 1), "40");
    EXPECT_EQ(plat::gadgetItemText(843, 1, 3), "20");
    EXPECT_EQ(plat::gadgetItemState(843, 1), 0);
    plat::setGadgetItemState(843, 1, 1);
    press(839);
    EXPECT_FALSE(plat::windowExists(kDrmListeFenster));
    EXPECT_EQ(Drm1Tabelle[1][30][0], 1);
    EXPECT_EQ(Drm1Tabelle[2][40][0], 1);
    EXPECT_EQ(Drm1Tabelle[5][120][0], 0);
    EXPECT_EQ(requesters(plat::RequesterKind::Message), 1);
}

// The detector list's title stands in the status line while the list is open; closed by OK or
// by its close box, the line shows again what it showed before, unless a later message took its
// place meanwhile.
TEST_F(EditorLists, TheDetectorListsTitleLeavesTheStatusLineWithTheList) {
    for (const bool ok : {true, false})
        for (const bool spaeter : {false, true}) {
            SCOPED_TRACE(std::string(ok ? "OK" : "close box") + (spaeter ? ", later message" : ""));
            StatusMeldungPr("vorher");
            GleisbildMenueAuswertenPr(468);
            loop();
            ASSERT_TRUE(plat::windowExists(kDrmListeFenster));
            const std::string titel = plat::windowTitle(kDrmListeFenster);
            EXPECT_EQ(AktuelleMeldung, titel);
            if (spaeter) StatusMeldungPr("spaeter");
            if (ok)
                press(839);
            else
                plat::windowWidget(kDrmListeFenster)->close();
            loop();
            EXPECT_FALSE(plat::windowExists(kDrmListeFenster));
            EXPECT_EQ(AktuelleMeldung, spaeter ? "spaeter" : "vorher");
        }
}

// A language switch while the detector list is open: its title in the status line comes in the
// new language, and closing the list brings back the line before it, in that language too.
TEST_F(EditorLists, TheDetectorListsTitleInTheStatusLineFollowsALanguageSwitch) {
    const auto menu = [this](int item) {
        QAction* a = plat::menuItemAction(kEditorMenue, item);
        ASSERT_NE(a, nullptr) << item;
        a->trigger();
        loop();
    };
    for (const int sprache : {2, 1}) {
        SCOPED_TRACE(sprache);
        StatusMeldungPr(T(31));
        menu(468);
        ASSERT_TRUE(plat::windowExists(kDrmListeFenster));
        menu(28 + sprache);
        ASSERT_EQ(Sprache, sprache);
        EXPECT_EQ(plat::windowTitle(kDrmListeFenster), T(992));
        EXPECT_EQ(plat::statusBarText(kEditorStatus, kFeldMeldung), T(992));
        plat::windowWidget(kDrmListeFenster)->close();
        loop();
        ASSERT_FALSE(plat::windowExists(kDrmListeFenster));
        EXPECT_EQ(plat::statusBarText(kEditorStatus, kFeldMeldung), T(31));
    }
}

// A tick the user set in the detector list is his until OK: an edit of another object refills the
// list but shows the tick still, and OK writes it.
TEST_F(EditorLists, DetectorListKeepsAnUnconfirmedTickOverAnEdit) {
    AdressEintragHinzufuegenPr(1, 12, 1, 30, 0);
    AdressEintragHinzufuegenPr(1, 20, 2, 40, 0);
    GleisbildMenueAuswertenPr(468);
    loop();
    ASSERT_TRUE(plat::windowExists(kDrmListeFenster));
    ASSERT_EQ(plat::countGadgetItems(843), 2);
    ASSERT_EQ(plat::gadgetItemState(843, 1), 0);
    auto* t = qobject_cast<QTreeWidget*>(plat::gadgetWidget(843));
    ASSERT_NE(t, nullptr);
    const QRect zeile = t->visualItemRect(t->topLevelItem(1));
    QStyleOptionViewItem opt;
    opt.initFrom(t->viewport());
    opt.rect = QRect(zeile.left(), zeile.top(), t->header()->sectionSize(0), zeile.height());
    opt.features |= QStyleOptionViewItem::HasCheckIndicator;
    const QRect haken = t->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, t);
    QTest::mouseClick(t->viewport(), Qt::LeftButton, Qt::NoModifier, haken.center());
    loop();
    ASSERT_EQ(plat::gadgetItemState(843, 1), 1);

    WeicheTabelle[3].bus = 2;
    WeicheTabelle[3].zellenAnzahl = 1;
    GleisbildMenueAuswertenPr(490);
    loop();
    range(2, 4, 1, 5);
    press(854);
    ASSERT_EQ(WeicheTabelle[3].bus, 4);
    ASSERT_EQ(plat::countGadgetItems(843), 2);
    EXPECT_EQ(plat::gadgetItemState(843, 1), 1);
    press(839);
    EXPECT_EQ(Drm1Tabelle[2][40][0], 1);
    EXPECT_EQ(Drm1Tabelle[1][30][0], 0);
}

class EditorListWindows : public EditorLists {
  protected:
    QTreeWidget* tree(int gadget) { return qobject_cast<QTreeWidget*>(plat::gadgetWidget(gadget)); }
    void clickHeader(int gadget, int column, bool warten = true) {
        QTreeWidget* t = tree(gadget);
        ASSERT_NE(t, nullptr);
        QHeaderView* h = t->header();
        QTest::mouseClick(
            h->viewport(), Qt::LeftButton, Qt::NoModifier,
            QPoint(h->sectionViewportPosition(column) + h->sectionSize(column) / 2, h->height() / 2));
        if (warten) loop();
    }
    void clickRow(int gadget, int row) {
        QTreeWidget* t = tree(gadget);
        ASSERT_NE(t, nullptr);
        const QRect r = t->visualItemRect(t->topLevelItem(row));
        QTest::mouseClick(t->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
        loop();
    }
    std::vector<std::string> column(int gadget, int c) {
        std::vector<std::string> v;
        for (int i = 0; i < plat::countGadgetItems(gadget); ++i)
            v.push_back(plat::gadgetItemText(gadget, i, c));
        return v;
    }
    void block(int b, int bus, int adresse, int bit, int y) {
        BlockTabelle[b].bus = static_cast<int8_t>(bus);
        BlockTabelle[b].adresse = static_cast<int8_t>(adresse);
        BlockTabelle[b].bit = static_cast<int8_t>(bit);
        BlockTabelle[b].ersterSegment = static_cast<int32_t>(BlockSegmentListe.size());
        BlockTabelle[b].segmentAnzahl = 1;
        BlockSegmentListe.push_back(BlockSegmentEntry{2000, static_cast<int16_t>(y), 2100,
                                                      static_cast<int16_t>(y), static_cast<int16_t>(b), 1});
    }
};

TEST_F(EditorListWindows, BlockListSortsByHeaderClicksWithAscendingTies) {
    block(1, 1, 5, 1, 100);
    block(2, 0, 9, 2, 200);
    block(3, 1, 3, 3, 300);
    block(4, 0, 2, 4, 400);
    BlockTabelle[2].blockWert = 7;
    BlockListeFensterPr(1);
    ASSERT_TRUE(plat::windowExists(kBlockListeFenster));
    EXPECT_EQ(column(842, 1), (std::vector<std::string>{"1", "2", "3", "4"}));
    EXPECT_EQ(plat::gadgetItemText(842, 1, 7), "7");
    EXPECT_EQ(plat::gadgetItemText(842, 0, 7), "-");
    clickHeader(842, 5);  // bus, first click descending; ties ascending by address
    EXPECT_EQ(column(842, 1), (std::vector<std::string>{"3", "1", "4", "2"}));
    clickHeader(842, 5);
    EXPECT_EQ(column(842, 1), (std::vector<std::string>{"4", "2", "3", "1"}));
    clickHeader(842, 7);  // not a sort column
    EXPECT_EQ(column(842, 1), (std::vector<std::string>{"4", "2", "3", "1"}));
    clickHeader(842, 1);
    EXPECT_EQ(column(842, 1), (std::vector<std::string>{"4", "3", "2", "1"}));
    EXPECT_EQ(SpaltenBildLesenPr(842, 1), 1);
    calls_.clear();
    EXPECT_EQ(SpaltenBildLesenPr(9999, 1), 0);
    ASSERT_EQ(calls_.size(), 1u);
    EXPECT_EQ(calls_[0].title, "Error");

    // A row click draws the block red with the view centred on it.
    clickRow(842, 0);  // block 4
    EXPECT_EQ(BlockListeLetzterBlock, 4);
    EXPECT_EQ(plat::imagePixel(kDiagrammBild, 2050, 400), 0xFF);
    EXPECT_GT(plat::scrollX(kZeichenScrollGadget), 0);
    clickRow(842, 1);  // block 3: block 4 back to plain
    EXPECT_EQ(BlockListeLetzterBlock, 3);
    EXPECT_NE(plat::imagePixel(kDiagrammBild, 2050, 400), 0xFF);
}

// The block and turnout lists hold more columns than their windows show: each list lies inside
// its window, so its frame and scroll bar show, and scrolled to its end (by clicks on the scroll
// bar, as a user scrolls) it shows every title whole, the turnouts' "Zellen" among them.
TEST_F(EditorListWindows, WideListsLieInsideTheirWindowsAndScrollToEveryTitle) {
    const struct {
        void (*open)(int8_t);
        int window, gadget;
    } lists[] = {{&WeicheListeFensterPr, kWeicheListeFenster, 844},
                 {&BlockListeFensterPr, kBlockListeFenster, 842}};
    for (const auto& l : lists) {
        SCOPED_TRACE(l.window);
        l.open(1);
        loop();
        QTreeWidget* t = tree(l.gadget);
        ASSERT_NE(t, nullptr);
        EXPECT_LE(t->geometry().right(), plat::windowClientWidget(l.window)->width() - 1);
        QScrollBar* bar = t->horizontalScrollBar();
        ASSERT_TRUE(bar->isVisible());
        for (int i = 0; i < 20 && bar->value() < bar->maximum(); ++i)
            QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier,
                              QPoint(bar->width() - 24, bar->height() / 2));
        EXPECT_EQ(bar->value(), bar->maximum());
        const QHeaderView* h = t->header();
        for (int c = h->count() - 3; c < h->count(); ++c) {
            EXPECT_GE(h->sectionViewportPosition(c), 0) << c;
            EXPECT_LE(h->sectionViewportPosition(c) + h->sectionSize(c), h->viewport()->width()) << c;
            EXPECT_GE(h->sectionSize(c), h->sectionSizeHint(c)) << c;
        }
        plat::closeWindow(l.window);
        loop();
    }
}

// The refresh after an edit keeps the row chosen on its object, wherever its row moves; a row of
// an object that is gone leaves none chosen.
TEST_F(EditorListWindows, RefillKeepsTheChosenObjectsRow) {
    block(2, 1, 5, 1, 100);
    block(3, 1, 6, 1, 200);
    BlockListeFensterPr(1);
    ASSERT_TRUE(plat::windowExists(kBlockListeFenster));
    clickRow(842, 1);  // block 3
    ASSERT_EQ(plat::gadgetState(842), 1);
    block(1, 1, 7, 1, 300);
    views::refreshViews();
    ASSERT_EQ(column(842, 1), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(plat::gadgetState(842), 2);
    BlockTabelle[3].segmentAnzahl = 0;
    views::refreshViews();
    ASSERT_EQ(column(842, 1), (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(plat::gadgetState(842), -1);
}

// The address overview too: its chosen row follows its object through a refill, to the object's
// new address when it was readdressed; none is chosen once the object is gone.
TEST_F(EditorListWindows, AddressOverviewRefillKeepsTheChosenObjectsRow) {
    AdressEintragHinzufuegenPr(4, 3, 0, 12, 2);
    AdressEintragHinzufuegenPr(4, 5, 2, 40, 5);
    GleisbildMenueAuswertenPr(47);
    loop();
    ASSERT_TRUE(plat::windowExists(kAdressListeFenster));
    clickRow(848, 1);  // turnout 5
    ASSERT_EQ(plat::gadgetState(848), 1);

    AdressEintragHinzufuegenPr(7, 7, 0, 20, 0);
    views::refreshViews();
    ASSERT_EQ(column(848, 2), (std::vector<std::string>{"12", "20", "40"}));
    EXPECT_EQ(plat::gadgetState(848), 2);
    AdressEintragEntfernenPr(4, 5, 2, 40, 5);
    AdressEintragHinzufuegenPr(4, 5, 0, 5, 1);
    views::refreshViews();
    ASSERT_EQ(column(848, 2), (std::vector<std::string>{"5", "12", "20"}));
    EXPECT_EQ(plat::gadgetState(848), 0);
    // A language switch makes the rows anew as well.
    GleisbildSpracheWechselnPr(2, LanguageSwitch::FromMenu);
    views::refreshViews();
    EXPECT_EQ(plat::gadgetState(848), 0);
    AdressEintragEntfernenPr(4, 5, 0, 5, 1);
    views::refreshViews();
    ASSERT_EQ(column(848, 2), (std::vector<std::string>{"12", "20"}));
    EXPECT_EQ(plat::gadgetState(848), -1);
    plat::closeWindow(kAdressListeFenster);
}

// A list window opened again numbers its header pictures from 0 again, so the first click
// on the number column still sorts descending.
TEST_F(EditorListWindows, ReopenedListSortsDescendingOnFirstClick) {
    block(1, 0, 5, 1, 100);
    block(2, 0, 6, 1, 200);
    block(3, 0, 7, 1, 300);
    for (int i = 0; i < 2; ++i) {
        BlockListeFensterPr(1);
        ASSERT_TRUE(plat::windowExists(kBlockListeFenster));
        EXPECT_EQ(SpaltenBildLesenPr(842, 1), 0);
        EXPECT_EQ(SpaltenBildLesenPr(842, 2), 1);
        clickHeader(842, 1);
        EXPECT_EQ(column(842, 1), (std::vector<std::string>{"3", "2", "1"})) << "opening " << i;
        plat::closeWindow(kBlockListeFenster);
        loop();
    }
}

TEST_F(EditorListWindows, TwoBitSignalsAndHoldTimesAsShown) {
    SignalTabelle[2].art = 4;
    SignalTabelle[2].adresse = 45;
    SignalTabelle[2].bit = 7;
    SignalTabelle[2].zellenAnzahl = 1;
    TasterTabelle[6].adresse = 20;
    TasterTabelle[6].bit = 2;
    TasterTabelle[6].haltezeit = 1500;
    TasterTabelle[6].zellenAnzahl = 1;
    SignalListeFensterPr(1);
    TasterListeFensterPr(1);
    ASSERT_EQ(plat::countGadgetItems(845), 1);
    EXPECT_EQ(plat::gadgetItemText(845, 0, 5), "7 + 8");
    ASSERT_EQ(plat::countGadgetItems(846), 1);
    EXPECT_EQ(plat::gadgetItemText(846, 0, 9), "1,50");
    EXPECT_EQ(plat::gadgetItemText(846, 0, 6), "");
    for (int w : {kSignalListeFenster, kTasterListeFenster}) plat::closeWindow(w);
}

// Every signal kind's text stands whole in the kind column, in German and in English.
TEST_F(EditorListWindows, TheSignalListShowsEveryKindWhole) {
    for (int art = 1; art <= 7; ++art) {
        SignalTabelle[art].art = static_cast<int8_t>(art);
        SignalTabelle[art].zellenAnzahl = 1;
    }
    for (int sprache : {1, 2}) {
        GleisbildSpracheWechselnPr(sprache);
        SignalListeFensterPr(1);
        loop();
        QTreeWidget* t = tree(845);
        ASSERT_NE(t, nullptr);
        ASSERT_EQ(t->topLevelItemCount(), 7);
        const int spalte = t->header()->sectionSize(6);
        for (int i = 0; i < 7; ++i) {
            const QString text = t->topLevelItem(i)->text(6);
            // The cell's text sits between margins of a few pixels on either side.
            EXPECT_LE(t->fontMetrics().horizontalAdvance(text) + 10, spalte) << text.toStdString();
        }
        plat::closeWindow(kSignalListeFenster);
    }
    GleisbildSpracheWechselnPr(1);
}

// The address overview opens from its menu entry showing all buses, filled, with rows 18
// pixels high; choosing one bus in the combo narrows the list.
TEST_F(EditorListWindows, AddressOverviewOpensFilledForAllBuses) {
    WeicheTabelle[3].name = "W3";
    AdressEintragHinzufuegenPr(4, 3, 0, 12, 2);
    AdressEintragHinzufuegenPr(4, 3, 2, 40, 5);
    GleisbildMenueAuswertenPr(47);
    loop();
    ASSERT_TRUE(plat::windowExists(kAdressListeFenster));
    EXPECT_EQ(plat::gadgetText(841), T(774));
    ASSERT_EQ(plat::countGadgetItems(848), 2);
    EXPECT_EQ(column(848, 2), (std::vector<std::string>{"12", "40"}));
    EXPECT_EQ(plat::gadgetItemText(848, 0, 3), "3");
    EXPECT_EQ(plat::gadgetItemText(848, 0, 6), "W3");
    QTreeWidget* t = tree(848);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->visualItemRect(t->topLevelItem(0)).height(), 18);
    plat::setGadgetState(841, 3);  // bus 2
    AdressListeFuellenPr();
    EXPECT_EQ(column(848, 2), (std::vector<std::string>{"40"}));
    plat::closeWindow(kAdressListeFenster);
}

// A row of the address overview marks its object and remembers its kind; the next row takes
// the marking away first. A barrier's switch is listed under the barrier but marked as its
// push-button.
TEST_F(EditorListWindows, AddressOverviewRowsMarkTheirObjects) {
    block(2, 0, 10, 1, 100);
    AdressEintragHinzufuegenPr(1, 2, 0, 10, 0);
    TurnoutCell w;
    w.x = 200, w.y = 200, w.weiche = 3;
    WeicheZellenListe.push_back(w);
    WeicheZellenSortierenPr();
    AdressEintragHinzufuegenPr(4, 3, 0, 11, 0);
    ButtonCell s;
    s.x = 300, s.y = 300, s.taster = 9523;
    TasterZellenListe.push_back(s);
    TasterZellenSortierenPr();
    AdressEintragHinzufuegenPr(9, 9523, 0, 12, 0);
    LedCell l;
    l.x = 400, l.y = 400, l.led = 5;
    LedZellenListe.push_back(l);
    LedZellenSortierenPr();
    AdressEintragHinzufuegenPr(12, 5, 0, 13, 0);
    GleisbildZellenAufbauenPr();
    editorRedraw();
    GleisbildMenueAuswertenPr(47);
    loop();
    ASSERT_EQ(column(848, 2), (std::vector<std::string>{"10", "11", "12", "13"}));

    struct Row {
        int art, nummer;
        const std::vector<MarkierungsFleckDaten>* marks;
    };
    const Row rows[] = {{1, 2, nullptr},
                        {4, 3, &WeicheMarkierungListe},
                        {9, 9523, &TasterMarkierungListe},
                        {12, 5, &LedMarkierungListe}};
    for (int r = 0; r < 4; ++r) {
        SCOPED_TRACE(r);
        clickRow(848, r);
        EXPECT_EQ(MarkiertesObjektArt, rows[r].art);
        EXPECT_EQ(MarkiertesObjektNummer, rows[r].nummer);
        if (rows[r].marks) {
            EXPECT_FALSE(rows[r].marks->empty());
        }
        // The block is red while its row is chosen, plain again after the next row.
        EXPECT_EQ(plat::imagePixel(kDiagrammBild, 2050, 100) == 0xFF, r == 0);
        if (r == 2) {
            EXPECT_TRUE(WeicheMarkierungListe.empty());
        }
    }
    // A diagram read afresh holds nothing the overview marked.
    forgetDiagramMarkers();
    EXPECT_EQ(MarkiertesObjektArt, 0);
    EXPECT_EQ(MarkiertesObjektNummer, 0);
    plat::closeWindow(kAdressListeFenster);
}

// A header sorts its list whenever the list answers input: also while the turnout properties
// tool waits for its next pick, after a dialog of it was confirmed.
TEST_F(EditorListWindows, AHeaderSortsWhileAToolWaitsAfterItsDialog) {
    for (int w : {3, 4}) {
        TurnoutCell c;
        c.symbol = 1, c.x = static_cast<int16_t>(100 * w), c.y = 200, c.weiche = static_cast<int16_t>(w);
        WeicheZellenListe.push_back(c);
        WeicheTabelle[w].adresse = static_cast<int8_t>(w == 3 ? 10 : 20);
    }
    WeicheZellenSortierenPr();
    GleisbildZellenAufbauenPr();
    editorRedraw();
    WeicheListeFensterPr(1);
    loop();
    ASSERT_EQ(column(844, 1), (std::vector<std::string>{"3", "4"}));
    auto nachKlick = std::make_shared<std::vector<std::string>>();
    auto dialog = std::make_shared<bool>(false);
    script({[this] { QTest::mouseClick(drawingArea(), Qt::LeftButton, Qt::NoModifier, QPoint(303, 203)); },
            [dialog] {
                *dialog = plat::windowExists(39);
                if (*dialog) QTest::mouseClick(plat::gadgetWidget(706), Qt::LeftButton);
            },
            [this] { clickHeader(844, 4, false); },  // address, first click descending
            [this, nachKlick] { *nachKlick = column(844, 1); },
            [] { QTest::keyClick(plat::windowWidget(kEditorFenster), Qt::Key_Escape); }});
    WeichenEigenschaftenReihumPr();
    while (inputDue()) plat::waitWindowEvent(5);
    EXPECT_TRUE(*dialog);
    EXPECT_EQ(*nachKlick, (std::vector<std::string>{"4", "3"}));
    plat::closeWindow(kWeicheListeFenster);
}

// A ring around an LED keeps the picture under it; a block chosen in the block list is red only
// while its row is chosen: taking the ring off later never pastes a red piece of a block back.
TEST_F(EditorListWindows, ARingTakenOffPastesNoRedPieceOfABlockBack) {
    block(1, 0, 10, 1, 100);
    block(2, 0, 11, 1, 200);
    LedCell l;
    l.x = 2050, l.y = 105, l.led = 5;
    LedZellenListe.push_back(l);
    LedZellenSortierenPr();
    GleisbildZellenAufbauenPr();
    editorRedraw();
    GleisbildMenueAuswertenPr(48);
    GleisbildMenueAuswertenPr(52);
    loop(50);
    ASSERT_EQ(plat::countGadgetItems(842), 2);
    ASSERT_EQ(plat::countGadgetItems(847), 1);
    clickRow(842, 0);
    ASSERT_EQ(plat::imagePixel(kDiagrammBild, 2030, 100), 0xFF);
    clickRow(847, 0);
    ASSERT_FALSE(LedMarkierungListe.empty());
    clickRow(842, 1);
    EXPECT_NE(plat::imagePixel(kDiagrammBild, 2030, 100), 0xFF);
    clickHeader(847, 1);  // sorting the LED list takes its ring off
    EXPECT_TRUE(LedMarkierungListe.empty());
    EXPECT_NE(plat::imagePixel(kDiagrammBild, 2030, 100), 0xFF);
}

// The six list windows are views of their tables: New, Open, the deletion of marked blocks and a
// bus change refill every open one, and the language menu keeps its check mark over an Open.
class ListViewsFollow : public EditorTest {
  protected:
    void SetUp() override {
        EditorTest::SetUp();
        ASSERT_TRUE(start());
        calls_.clear();
    }
    void TearDown() override {
        for (const listviews::ListView& l : listviews::all())
            if (plat::windowExists(l.window)) plat::closeWindow(l.window);
        EditorTest::TearDown();
    }
    static void openAll() {
        for (const listviews::ListView& l : listviews::all()) GleisbildMenueAuswertenPr(l.menuItem);
    }
};

TEST_F(ListViewsFollow, EveryOpenListShowsTheDiagramAfterNewOpenDeletionAndBusChange) {
    const std::string beispiel = GleisbildDateiName;
    ASSERT_FALSE(SignalZellenListe.empty());
    openAll();
    ASSERT_GT(plat::countGadgetItems(845), 0);
    GleisbildNeuPr();
    editorViewsFollow();
    EXPECT_EQ(listviews::staleView(), "");
    for (const listviews::ListView& l : listviews::all())
        EXPECT_EQ(plat::countGadgetItems(l.gadget), 0) << l.name;

    // Opened from the file: a diagram not in the recent list yet keeps the language's check.
    std::filesystem::copy_file(plat::resolvePath(beispiel), "Stellwerk/Kopie.bws");
    std::filesystem::copy_file(plat::resolvePath(beispiel.substr(0, beispiel.size() - 4) + ".drm"),
                               "Stellwerk/Kopie.drm");
    GleisbildEditorLadenPr("Stellwerk/Kopie.bws");
    ASSERT_FALSE(SignalZellenListe.empty());
    editorViewsFollow();
    EXPECT_EQ(listviews::staleView(), "");
    EXPECT_TRUE(plat::menuItemState(kEditorMenue, 28 + Sprache));

    // A bus change of the blocks: the block list shows the new bus.
    int block = 0;
    for (int b = 1; b <= 800 && block == 0; ++b)
        if (BlockTabelle[b].segmentAnzahl > 0) block = b;
    ASSERT_GT(block, 0);
    const int alt = BlockTabelle[block].bus, neu = alt == 7 ? 6 : 7;
    GleisbildMenueAuswertenPr(470);
    loop(50);
    ASSERT_TRUE(plat::windowExists(kFenster65));
    plat::setGadgetText(850, std::to_string(alt));
    plat::setGadgetText(851, std::to_string(neu));
    plat::setGadgetText(852, std::to_string(block));
    plat::setGadgetText(853, std::to_string(block + 1));
    auto* knopf = qobject_cast<QAbstractButton*>(plat::gadgetWidget(854));
    ASSERT_NE(knopf, nullptr);
    QTest::mouseClick(knopf, Qt::LeftButton);
    loop(50);  // after the events of the lists filled before
    ASSERT_EQ(BlockTabelle[block].bus, neu);
    EXPECT_EQ(listviews::staleView(), "");

    // The marked blocks deleted: the block and its turnouts leave the lists.
    MarkierteObjektListe = {{ObjektTypBlock, block}};
    script({[] { QTest::mouseClick(plat::gadgetWidget(875), Qt::LeftButton); }});
    MarkierteBloeckeLoeschenPr();
    ASSERT_EQ(BlockTabelle[block].segmentAnzahl, 0);
    editorViewsFollow();
    EXPECT_EQ(listviews::staleView(), "");
}

// The detector list follows its diagram too: read again it shows the file's marks, after New it
// shows none of the old diagram's detectors, and its OK marks none of them in the new table.
TEST_F(ListViewsFollow, TheDetectorListFollowsItsDiagramAndItsOkMarksNoOldDetector) {
    constexpr int kDetectorList = 843;
    DrmListeFensterPr(1);
    ASSERT_TRUE(plat::windowExists(kDrmListeFenster));
    const int rows = plat::countGadgetItems(kDetectorList);
    ASSERT_GT(rows, 0);
    for (int i = 0; i < rows; ++i) plat::setGadgetItemState(kDetectorList, i, 1);
    // Read again: the rows show the file's marks, not the ones ticked for the diagram before.
    GleisbildEditorLadenPr(GleisbildDateiName);
    editorViewsFollow();
    ASSERT_EQ(plat::countGadgetItems(kDetectorList), rows);
    int unmarked = 0;
    for (int i = 0; i < rows; ++i) {
        const int a = std::stoi(plat::gadgetItemText(kDetectorList, i, 1));
        const int bus = std::stoi(plat::gadgetItemText(kDetectorList, i, 2));
        EXPECT_EQ(plat::gadgetItemState(kDetectorList, i), Drm1Tabelle[bus][a][0] != 0 ? 1 : 0) << i;
        unmarked += Drm1Tabelle[bus][a][0] == 0;
    }
    EXPECT_GT(unmarked, 0);
    for (int i = 0; i < rows; ++i) plat::setGadgetItemState(kDetectorList, i, 1);
    GleisbildNeuPr();
    editorViewsFollow();
    EXPECT_EQ(plat::countGadgetItems(kDetectorList), 0);
    DrmListeOkPr();
    int marked = 0;
    for (int bus = 0; bus < kBusCount; ++bus)
        for (int a = 0; a < kDetectorAddresses; ++a) marked += Drm1Tabelle[bus][a][0] != 0;
    EXPECT_EQ(marked, 0);
}

}  // namespace
RXV_GUI_TEST_MAIN
