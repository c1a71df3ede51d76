// The editable grid on its own, driven by real keys and clicks, with an owner that records
// what it is asked and answers as each test sets it.
#include <QFontInfo>
#include <QPoint>
#include <QRect>
#include <QTest>
#include <map>

#include "platform/gui.h"
#include "platform/gui_test_access.h"
#include "tests/support/gui_test_main.h"
#include "timetable_editor/edit_grid.h"

// Every test builds a window with five rows and five columns, sends real key and mouse events to
// the widgets, then compares cell texts and the current cell with what the owner was asked. The
// grid talks to its owner through one callback, which steers it by its return value and by changes
// to the event record. The standard callback logs events and answers from the fields of the
// fixture's `Owner`, reached through a global pointer. That pointer has to be valid from the
// registration of the callback until the window is closed, because closing can still commit
// pending text.
RXV_GUI_TEST_MAIN

namespace {

constexpr int kGrid = 300, kWindow = 40;

// The defaults describe an owner that agrees to everything: all cells are plain text, checks are
// accepted and moves allowed. A test changes just the field it is about.
struct Owner {
    // Copied before the callback writes its answer, so an entry holds what the grid sent and not
    // what the owner replied.
    std::vector<std::pair<int, EingabeGitterEreignisDaten>> calls;
    // A column without an entry is a text cell.
    std::map<int, int> kinds;  // column -> cell kind
    // One string serves all columns that are not plain text. Drop-down and combo items are
    // separated by line feeds, the two check-box texts by a slash with the checked one first, as
    // in "ja/nein".
    std::string items;         // item list of drop-down, combo and check-box cells
    // 1 accepts the edited text; 0 refuses it and the cell gets its former text back.
    int validateAnswer = 1;
    // Has an effect only while validateAnswer is 1; empty leaves the edited text as it is.
    std::string replaceWith;  // the owner's own text for an accepted commit
    int widthAnswer = 1;

    int count(int event) const {
        int n = 0;
        for (const auto& c : calls) n += c.first == event;
        return n;
    }
};
// The callback carries no pointer to the fixture, so it finds the running test's answers here. It
// is null between tests.
Owner* owner = nullptr;

// Logs first and answers second. Style requests are left out of the log so that they do not
// disturb the tests that count on the order or index of calls. Events without a case of their own
// get 1, which permits moves, typed characters and deletions.
int ownerCallback(int, int event, EingabeGitterEreignisDaten* b) {
    if (event != EingabeGitterEreignisStil) owner->calls.push_back({event, *b});
    switch (event) {
        case EingabeGitterEreignisArt: {
            auto it = owner->kinds.find(b->column);
            b->kind = it == owner->kinds.end() ? EingabeGitterText : it->second;
            // The item list travels back in the field that brought the cell's text; a text cell
            // keeps that field untouched.
            if (b->kind != EingabeGitterText) b->text = owner->items;
            return 0;
        }
        case EingabeGitterEreignisPruefen:
            if (owner->validateAnswer == 1 && !owner->replaceWith.empty()) b->text = owner->replaceWith;
            return owner->validateAnswer;
        case EingabeGitterEreignisSpaltenbreite:
            return owner->widthAnswer;
        default:
            return 1;
    }
}

class EditGrid : public ::testing::Test {
  protected:
    void SetUp() override {
        owner_ = Owner{};
        owner = &owner_;
        // A fatal assertion, since nothing after it makes sense without a window to hold the grid.
        ASSERT_TRUE(plat::openWindow(kWindow, 0, 0, 700, 400, "grid", plat::WinTitleBar));
        plat::useGadgetList(kWindow);
        ASSERT_EQ(EingabeGitterErstellenPr(kGrid, 0, 0, 680, 380, 18, 0x10000, 0), kGrid);
        // The grid brings its own column 0, so these four become columns 1 to 4.
        for (int c = 1; c <= 4; ++c) plat::editGridAddColumn(kGrid, "C" + std::to_string(c), 100);
        // Line feeds separate the cells from column 1 on: row 0 gets "a0" in column 1, nothing in
        // columns 2 and 3, and "d" in column 4. The gap is what the Ctrl+arrow cases jump over.
        for (int r = 0; r < 5; ++r) plat::editGridAddRow(kGrid, "a" + std::to_string(r) + "\n\n\nd");
        // Registered last, so that filling the grid leaves no calls in the log.
        EingabeGitterCallbackSetzenPr(kGrid, ownerCallback);
    }
    void TearDown() override {
        // Must come before the pointer is cleared: a cell still being edited is committed on
        // closing, and the callback then dereferences `owner`.
        plat::closeWindow(kWindow);
        owner = nullptr;
    }
    // Sends the key to the list itself, even when an editor is open; tests that mean the editor
    // address it directly.
    void key(int qtKey, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::keyClick(plat::editGridList(kGrid), Qt::Key(qtKey), mods);
    }
    // Needs an open editor, so the current cell must have been set with 1 as the last argument
    // before.
    void type(const char* text) { QTest::keyClicks(plat::editGridEditor(kGrid), text); }
    // Without an offset the click lands in the middle of the cell. An offset counts from the
    // cell's top left corner, and just its x decides which of the two applies.
    void click(int row, int column, QPoint offset = QPoint(-1, -1)) {
        const QRect r = plat::editGridCellRect(kGrid, row, column);
        const QPoint at = offset.x() < 0 ? r.center() : r.topLeft() + offset;
        QTest::mouseClick(plat::editGridViewport(kGrid), Qt::LeftButton, Qt::NoModifier, at);
    }
    // Row first, then column; both are -1 while no cell is current.
    std::pair<int, int> cell() const {
        return {EingabeGitterZeileHolenPr(kGrid), EingabeGitterSpalteHolenPr(kGrid)};
    }

    Owner owner_;
};

TEST_F(EditGrid, CreatedWithFillerColumnAndRowsAnsweringItsQueries) {
    EXPECT_EQ(EingabeGitterSpaltenAnzahlPr(kGrid), 5);
    EXPECT_EQ(plat::editGridColumnWidth(kGrid, 0), 1);
    EXPECT_EQ(EingabeGitterZeilenAnzahlPr(kGrid), 5);
    EXPECT_EQ(plat::editGridCellRect(kGrid, 1, 1).height(), 18);
    EXPECT_EQ(cell(), std::make_pair(-1, -1));
    EXPECT_EQ(EingabeGitterZeileHolenPr(999), -1);
    EXPECT_EQ(EingabeGitterZelleSetzenPr(999, 0, 1, 0), -1);
    // Column 0 and cells outside the grid are never made current.
    EXPECT_EQ(EingabeGitterZelleSetzenPr(kGrid, 0, 0, 0), -1);
    // Rows count from 0, so row 5 is the first one past the end.
    EXPECT_EQ(EingabeGitterZelleSetzenPr(kGrid, 5, 1, 0), -1);
    EXPECT_EQ(cell(), std::make_pair(-1, -1));
}

TEST_F(EditGrid, KeysMoveTheCurrentCellAndAskTheOwnerFirst) {
    struct Case {
        std::pair<int, int> from;
        int key;
        Qt::KeyboardModifiers mods;
        std::pair<int, int> to;
        int direction;  // -1: no move asked
    } cases[] = {
        {{0, 1}, Qt::Key_Left, Qt::NoModifier, {0, 1}, -1},  // column 0 is never reached
        {{0, 2}, Qt::Key_Left, Qt::NoModifier, {0, 1}, EingabeGitterRichtungLinks},
        {{0, 1}, Qt::Key_Right, Qt::NoModifier, {0, 2}, EingabeGitterRichtungRechts},
        {{2, 1}, Qt::Key_Up, Qt::NoModifier, {1, 1}, EingabeGitterRichtungHoch},
        {{2, 1}, Qt::Key_Down, Qt::NoModifier, {3, 1}, EingabeGitterRichtungRunter},
        {{4, 1}, Qt::Key_Down, Qt::NoModifier, {4, 1}, -1},
        // Ctrl+Right goes over empty cells to the first filled one, or stops at the last column.
        {{0, 1}, Qt::Key_Right, Qt::ControlModifier, {0, 4}, EingabeGitterRichtungRechts},
        {{0, 4}, Qt::Key_Left, Qt::ControlModifier, {0, 1}, EingabeGitterRichtungLinks},
        {{3, 3}, Qt::Key_Home, Qt::ControlModifier, {0, 1}, EingabeGitterRichtungAnfang},
        {{1, 2}, Qt::Key_End, Qt::ControlModifier, {4, 4}, EingabeGitterRichtungEnde},
        {{1, 2}, Qt::Key_PageDown, Qt::NoModifier, {4, 2}, EingabeGitterRichtungSeiteRunter},
        {{3, 2}, Qt::Key_PageUp, Qt::NoModifier, {0, 2}, EingabeGitterRichtungSeiteHoch},
        // Tab from the last cell of the last row wraps to row 0, column 1.
        {{4, 4}, Qt::Key_Tab, Qt::NoModifier, {0, 1}, EingabeGitterRichtungWeiter},
        {{1, 4}, Qt::Key_Tab, Qt::NoModifier, {2, 1}, EingabeGitterRichtungWeiter},
    };
    // Each case starts from its own cell, so their order does not matter. Page Down from row 1
    // ends in row 4 because all five rows fit the view and the move stops at the last one.
    for (const Case& c : cases) {
        ASSERT_EQ(EingabeGitterZelleSetzenPr(kGrid, c.from.first, c.from.second, 0), 0);
        // Setting the start cell may itself call the owner; only calls caused by the key are to be
        // counted.
        owner_.calls.clear();
        key(c.key, c.mods);
        EXPECT_EQ(cell(), c.to) << "key " << c.key << " from " << c.from.first << "," << c.from.second;
        // A key that leads nowhere, such as Down in the last row, must not ask the owner at all; a
        // real move asks exactly once, however many cells it spans.
        EXPECT_EQ(owner_.count(EingabeGitterEreignisWechsel), c.direction < 0 ? 0 : 1);
        for (const auto& call : owner_.calls) {
            if (call.first == EingabeGitterEreignisWechsel) {
                EXPECT_EQ(call.second.key, c.direction);
            }
        }
    }
}

TEST_F(EditGrid, OwnerCanRedirectOrRefuseAMove) {
    EingabeGitterZelleSetzenPr(kGrid, 1, 1, 0);
    // Replaces the logging callback, so this test sees just the resulting cell.
    EingabeGitterCallbackSetzenPr(kGrid, [](int, int event, EingabeGitterEreignisDaten* b) {
        if (event == EingabeGitterEreignisWechsel) {
            // The record holds the proposed target, not the current cell: Down from row 1 arrives
            // as row 2 and is refused.
            if (b->row == 2) return 0;
            // Right from column 1 proposes column 2; the grid has to go to the 3 written here
            // instead.
            b->column = 3;
        }
        return 1;
    });
    key(Qt::Key_Down);
    EXPECT_EQ(cell(), std::make_pair(1, 1));
    key(Qt::Key_Right);
    EXPECT_EQ(cell(), std::make_pair(1, 3));
}

TEST_F(EditGrid, TypedTextGoesThroughTheOwnerAndIsCommittedOnAMove) {
    EingabeGitterZelleSetzenPr(kGrid, 1, 2, 1);
    ASSERT_NE(plat::editGridEditor(kGrid), nullptr);
    // The owner may change a typed character; a refused one is dropped.
    EingabeGitterCallbackSetzenPr(kGrid, [](int g, int event, EingabeGitterEreignisDaten* b) {
        // Asked once per typed character, before it enters the text. Everything not refused goes
        // on to the logging callback, which answers 1.
        if (event == EingabeGitterEreignisZeichen) {
            if (b->key == 'x') return 0;
            if (b->key == 'a') b->key = 'A';
        }
        return ownerCallback(g, event, b);
    });
    // 'a' becomes 'A', 'b' stays and 'x' is dropped, which gives "Ab". The grid's text follows
    // each keystroke, before any commit.
    type("abx");
    EXPECT_EQ(plat::editGridText(kGrid, 1, 2), "Ab");
    QTest::keyClick(plat::editGridEditor(kGrid), Qt::Key_Backspace);
    EXPECT_EQ(plat::editGridText(kGrid, 1, 2), "A");
    owner_.calls.clear();
    QTest::keyClick(plat::editGridEditor(kGrid), Qt::Key_Return);
    EXPECT_EQ(cell(), std::make_pair(1, 3));
    ASSERT_EQ(owner_.count(EingabeGitterEreignisPruefen), 1);
    // The check may be logged first or just after the question about the move. The comparison
    // yields 0 or 1 and so picks the right entry in either order.
    EXPECT_EQ(owner_.calls[size_t(owner_.calls[0].first == EingabeGitterEreignisWechsel)].second.text, "A");
    EXPECT_EQ(plat::editGridText(kGrid, 1, 2), "A");
}

TEST_F(EditGrid, CommitRefusedRestoresTheTextUnchangedSendsNoCheck) {
    EingabeGitterZelleSetzenPr(kGrid, 0, 1, 1);
    owner_.calls.clear();
    key(Qt::Key_Right);  // unchanged: no check, the move goes on
    EXPECT_EQ(owner_.count(EingabeGitterEreignisPruefen), 0);
    EXPECT_EQ(cell(), std::make_pair(0, 2));

    EingabeGitterZelleSetzenPr(kGrid, 0, 1, 1);
    type("9");
    EXPECT_EQ(plat::editGridText(kGrid, 0, 1), "a09");
    owner_.validateAnswer = 0;
    // Leaving the cell triggers the check; its refusal turns "a09" back into "a0".
    EingabeGitterZelleSetzenPr(kGrid, 3, 1, 0);
    EXPECT_EQ(plat::editGridText(kGrid, 0, 1), "a0");
    // After every checked commit the owner is asked the kind with the text now in the cell.
    ASSERT_FALSE(owner_.calls.empty());
    // The loop stops one short of the end because it looks at the following entry. Expecting "a0"
    // there shows that the refused text was already restored when the kind was asked.
    bool kindAfter = false;
    for (size_t i = 0; i + 1 < owner_.calls.size(); ++i)
        if (owner_.calls[i].first == EingabeGitterEreignisPruefen)
            kindAfter = owner_.calls[i + 1].first == EingabeGitterEreignisArt &&
                        owner_.calls[i + 1].second.text == "a0";
    EXPECT_TRUE(kindAfter);

    owner_.validateAnswer = 1;
    owner_.replaceWith = "own";
    EingabeGitterZelleSetzenPr(kGrid, 3, 2, 1);
    type("q");
    EingabeGitterZelleSetzenPr(kGrid, 0, 1, 0);
    EXPECT_EQ(plat::editGridText(kGrid, 3, 2), "own");
}

TEST_F(EditGrid, DeleteOnTheListClearsTheCellWhenAllowed) {
    EingabeGitterZelleSetzenPr(kGrid, 2, 1, 0);
    key(Qt::Key_Delete);
    EXPECT_EQ(plat::editGridText(kGrid, 2, 1), "");
    ASSERT_EQ(owner_.count(EingabeGitterEreignisLoeschen), 1);
    // Reading the last entry also demands that nothing else is logged after the question about
    // deleting.
    EXPECT_EQ(owner_.calls.back().second.key, 46);
}

TEST_F(EditGrid, CharactersOnTheListReachTheOwnerOnly) {
    EingabeGitterZelleSetzenPr(kGrid, 2, 3, 0);
    owner_.calls.clear();
    // The fixed indices below need these three keys to cause no other logged event.
    key(Qt::Key_G);
    key(Qt::Key_L, Qt::ControlModifier);
    key(Qt::Key_Return);  // Enter too: it moves nothing on the list
    ASSERT_EQ(owner_.count(EingabeGitterEreignisTaste), 3);
    EXPECT_EQ(owner_.calls[0].second.key, 'g');
    // Ctrl with a letter arrives as its control character: L is the 12th letter, so 12. Enter
    // arrives as carriage return, 13.
    EXPECT_EQ(owner_.calls[1].second.key, 12);
    EXPECT_EQ(owner_.calls[2].second.key, 13);
    EXPECT_EQ(owner_.calls[2].second.row, 2);
    EXPECT_EQ(owner_.calls[2].second.column, 3);
    EXPECT_EQ(owner_.count(EingabeGitterEreignisWechsel), 0);
    EXPECT_EQ(cell(), std::make_pair(2, 3));
    EXPECT_EQ(plat::editGridText(kGrid, 2, 3), "");
}

TEST_F(EditGrid, CheckBoxTogglesOnlyOnASecondClickInsideItsSquare) {
    owner_.kinds[2] = EingabeGitterKontrollkaestchen;
    owner_.items = "ja/nein";
    plat::editGridSetText(kGrid, 1, 2, "nein");
    const QRect r = plat::editGridCellRect(kGrid, 1, 2);
    // The first click hits the square too, but only makes the cell current.
    click(1, 2);
    EXPECT_EQ(cell(), std::make_pair(1, 2));
    EXPECT_EQ(plat::editGridText(kGrid, 1, 2), "nein");
    click(1, 2, QPoint(3, r.height() / 2));  // in the cell, outside the square
    EXPECT_EQ(plat::editGridText(kGrid, 1, 2), "nein");
    click(1, 2);
    EXPECT_EQ(plat::editGridText(kGrid, 1, 2), "ja");
    click(1, 2);
    EXPECT_EQ(plat::editGridText(kGrid, 1, 2), "nein");
    // Delete sets the unchecked text.
    plat::editGridSetText(kGrid, 1, 2, "ja");
    key(Qt::Key_Delete);
    EXPECT_EQ(plat::editGridText(kGrid, 1, 2), "nein");
    // After a toggle the drop-down list holds the focus: Enter there moves on, it is no
    // character for the owner.
    click(1, 2);
    EXPECT_EQ(plat::editGridText(kGrid, 1, 2), "ja");
    // Asks the window for its focus widget, so the key below goes wherever the toggle left the
    // focus.
    QWidget* focused = plat::editGridList(kGrid)->window()->focusWidget();
    ASSERT_NE(focused, nullptr);
    EXPECT_NE(focused, plat::editGridList(kGrid));
    owner_.calls.clear();
    QTest::keyClick(focused, Qt::Key_Return);
    EXPECT_EQ(owner_.count(EingabeGitterEreignisTaste), 0);
    EXPECT_EQ(cell(), std::make_pair(1, 3));
}

TEST_F(EditGrid, BeginningToEditScrollsByWholeRowsLeavingARowBelowTheCell) {
    // Makes 40 rows in all, enough to scroll to every start position in the table.
    for (int r = 5; r < 40; ++r) plat::editGridAddRow(kGrid, "b" + std::to_string(r));
    QWidget* rowsArea = plat::editGridViewport(kGrid);
    QScrollBar* bar = qobject_cast<QAbstractScrollArea*>(plat::editGridList(kGrid))->verticalScrollBar();
    const int fontHeight = QFontInfo(plat::editGridList(kGrid)->font()).pixelSize();
    // The expected rows below hold for any usual font (its height is rounded into them).
    ASSERT_GE(fontHeight, 8);
    ASSERT_LE(fontHeight, 25);
    const auto rowsAreaHeight = [&](int h) {
        // The list is taller than its rows area by header and frame. Adding the wanted change to
        // the list's height keeps that difference, so the rows area ends up exactly h high.
        plat::editGridResize(kGrid, 0, 0, 680, plat::editGridList(kGrid)->height() + h - rowsArea->height());
        QApplication::processEvents();
        ASSERT_EQ(rowsArea->height(), h);
    };
    struct Case {
        int height, first, row, expectedFirst;
    } cases[] = {
        {90, 0, 4, 1},  // bottom on the edge: one row more so that the next row shows
        {90, 1, 7, 4},  // two rows out: overflow plus a font height, rounded to rows
        {90, 4, 1, 1},  // above the top: up to the cell's row
        {90, 2, 3, 2},  // inside: no scrolling
        {20, 0, 1, 1},  // a low list: never further than the cell's top
    };
    // Rows are 18 pixels high, so 90 pixels show five. With a 12 pixel font, row 7 seen from row 1
    // overflows by 144 - 108 = 36; 36 + 12 = 48 rounds to 3 rows, giving 4. In the low list, 16 +
    // 12 = 28 would round to 2 rows, but the cell's own top limits it to 1.
    for (const Case& c : cases) {
        rowsAreaHeight(c.height);
        // The bar counts in rows, not pixels.
        bar->setValue(c.first);
        ASSERT_EQ(EingabeGitterZelleSetzenPr(kGrid, c.row, 1, 0), 0);
        EXPECT_EQ(bar->value(), c.expectedFirst) << "row " << c.row << " from " << c.first;
        EXPECT_GE(plat::editGridCellRect(kGrid, c.row, 1).top(), 0);
    }
}

TEST_F(EditGrid, ItemListEndingInLineFeedGivesALastEmptyItem) {
    owner_.kinds[3] = EingabeGitterAuswahl;
    owner_.items = "rot\ngruen\n";
    EingabeGitterZelleSetzenPr(kGrid, 0, 3, 1);
    auto* box = qobject_cast<QComboBox*>(plat::editGridEditor(kGrid));
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(box->count(), 3);
    EXPECT_EQ(box->itemText(2), "");
    EXPECT_EQ(box->currentIndex(), 2);  // the empty cell shows the empty item
    // Choosing an item writes it to the cell at once, without waiting for the commit.
    QTest::keyClick(box, Qt::Key_Up);
    EXPECT_EQ(plat::editGridText(kGrid, 0, 3), "gruen");
    // Enter in the list moves on like Tab.
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(cell(), std::make_pair(0, 4));
}

TEST_F(EditGrid, ColumnsThatAreNotResizableKeepTheirWidths) {
    QWidget* head = nullptr;
    for (QWidget* w : plat::editGridList(kGrid)->findChildren<QWidget*>())
        if (w->inherits("QHeaderView") && w->isVisible()) head = w;
    ASSERT_NE(head, nullptr);
    // The boundary between columns 2 and 3, where a resizable header would let the user drag.
    const int divider = plat::editGridCellRect(kGrid, 0, 2).right() + 1;
    QWidget* headViewport = head->findChild<QWidget*>("qt_scrollarea_viewport");
    // Qt delivers the mouse events of a scroll area to its viewport, so the header's viewport is
    // the target where there is one.
    QWidget* target = headViewport ? headViewport : head;
    QTest::mousePress(target, Qt::LeftButton, Qt::NoModifier, QPoint(divider, 10));
    QTest::mouseMove(target, QPoint(divider + 40, 10));
    QTest::mouseRelease(target, Qt::LeftButton, Qt::NoModifier, QPoint(divider + 40, 10));
    // A double click on a divider normally fits the column to its contents; here this must not
    // change the width either.
    QTest::mouseDClick(target, Qt::LeftButton, Qt::NoModifier, QPoint(divider, 10));
    EXPECT_EQ(plat::editGridColumnWidth(kGrid, 2), 100);
    EXPECT_EQ(owner_.count(EingabeGitterEreignisSpaltenbreite), 0);
}

TEST_F(EditGrid, LineStepsOfTheHorizontalBarGoTenPixelsFurther) {
    // Three columns of 300 make the contents wider than the 680 pixel grid, so that the horizontal
    // bar has a range.
    for (int c = 5; c <= 7; ++c) plat::editGridAddColumn(kGrid, "C" + std::to_string(c), 300);
    EingabeGitterZelleSetzenPr(kGrid, 1, 5, 1);
    auto* area = qobject_cast<QAbstractScrollArea*>(plat::editGridList(kGrid));
    ASSERT_NE(area, nullptr);
    QScrollBar* bar = area->horizontalScrollBar();
    const int start = bar->value(), step = bar->singleStep();
    // Both steps to the right must fit before the end of the bar, or the second would be cut short
    // and the sums below would not hold.
    ASSERT_GT(bar->maximum(), start + 2 * (step + 10));
    // The arrows at the two ends of the bar.
    const QPoint right(bar->width() - 3, bar->height() / 2), left(3, bar->height() / 2);
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, right);
    EXPECT_EQ(bar->value(), start + step + 10);
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, right);
    EXPECT_EQ(bar->value(), start + 2 * (step + 10));
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, left);
    EXPECT_EQ(bar->value(), start + step + 10);
    // The editor stays over its cell.
    QWidget* editor = plat::editGridEditor(kGrid);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->geometry().left(), plat::editGridCellRect(kGrid, 1, 5).left());
}

TEST_F(EditGrid, PendingComboTextIsCommittedWhenTheGridGoes) {
    owner_.kinds[2] = EingabeGitterKombi;
    owner_.items = "rot\ngruen";
    EingabeGitterZelleSetzenPr(kGrid, 1, 2, 1);
    // A combo cell takes text that is not among its items.
    type("blau");
    EXPECT_EQ(plat::editGridText(kGrid, 1, 2), "blau");
    owner_.calls.clear();
    // Closes the window with the editor still open; the owner must get exactly one check, with the
    // text and position of the edited cell.
    plat::closeWindow(kWindow);
    ASSERT_EQ(owner_.count(EingabeGitterEreignisPruefen), 1);
    for (const auto& call : owner_.calls)
        if (call.first == EingabeGitterEreignisPruefen) {
            EXPECT_EQ(call.second.text, "blau");
            EXPECT_EQ(call.second.row, 1);
            EXPECT_EQ(call.second.column, 2);
        }
}

}  // namespace
