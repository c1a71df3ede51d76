// The one point where views follow their tables: a list view shows a fresh fill after the
// refresh, changes only the rows that differ, and reports what differs while it is stale.
#include <gtest/gtest.h>

#include "common/views.h"
#include "platform/gui.h"
#include "tests/support/gui_test_main.h"
#include "tests/support/view_coverage.h"

RXV_GUI_TEST_MAIN

namespace {

constexpr int kWindow = 3;
constexpr int kList = 30;

TEST(Views, AListViewFollowsItsTableAtTheRefreshPointAndSaysWhatDiffersBefore) {
    ASSERT_TRUE(plat::openWindow(kWindow, 0, 0, 300, 200, "Liste", plat::WinTitleBar));
    ASSERT_TRUE(plat::listViewGadget(kList, 0, 0, 300, 200, "Nr", 40, plat::GfFullRowSelect));
    plat::addListColumn(kList, 1, "Name", 100);
    plat::closeGadgetList();

    std::vector<std::string> table{"1\nW1", "2\nW2"};
    int chosen = 1;
    views::add(views::listView("turnouts", kWindow, kList, [&] { return views::Rows{table, chosen}; }));
    views::add(
        views::titleView("title", kWindow, [&] { return "Weichen (" + std::to_string(table.size()) + ")"; }));

    views::refreshViews();
    EXPECT_TRUE(views::differences().empty());
    EXPECT_EQ(plat::gadgetItemText(kList, 1, 1), "W2");
    EXPECT_EQ(plat::gadgetState(kList), 1);
    EXPECT_EQ(plat::windowTitle(kWindow), "Weichen (2)");

    table = {"1\nW1", "3\nW3", "4\nW4"};
    chosen = 2;
    const auto stale = views::differences();
    ASSERT_EQ(stale.size(), 2u);
    EXPECT_EQ(stale[0], "turnouts: row 1 shows \"2|W2\", a fresh fill \"3|W3\"");
    views::refreshViews();
    EXPECT_TRUE(views::differences().empty());
    EXPECT_EQ(views::shownRows(kList), (views::Rows{table, 2}));

    table.pop_back();
    chosen = -1;
    views::refreshViews();
    EXPECT_EQ(views::shownRows(kList), (views::Rows{table, -1}));

    plat::closeWindow(kWindow);
    EXPECT_TRUE(views::differences().empty()) << "a closed window is no view";
}

// The check that does not rest on the list of views: what the open windows hold is read from
// the screen, and a list or combo no view fills, or a title that is no fixed text and that no
// view writes, is named; a gadget declared to show no table is left out.
TEST(Views, EveryListComboAndTitleOfAnOpenWindowBelongsToAViewOrIsDeclaredFixed) {
    constexpr int kForm = 4, kLocos = 40, kBlocks = 41, kKinds = 42;
    ASSERT_TRUE(plat::openWindow(kForm, 0, 0, 300, 200, "Block 7", plat::WinTitleBar));
    ASSERT_TRUE(plat::listViewGadget(kLocos, 0, 0, 300, 100, "Lok", 80, plat::GfFullRowSelect));
    ASSERT_TRUE(plat::comboGadget(kBlocks, 0, 110, 100, 20));
    ASSERT_TRUE(plat::comboGadget(kKinds, 110, 110, 100, 20));
    views::showsNoTable(kKinds);
    plat::closeGadgetList();
    views::add(views::listView("locos", kForm, kLocos, [] { return views::Rows{{"V 200"}, -1}; }));

    const std::vector<std::string> fixedTexts{"Blockliste"};
    const auto fixed = [&](const std::string& t) {
        return viewcheck::isTextOf(t, {{fixedTexts.data(), int(fixedTexts.size())}});
    };
    EXPECT_EQ(
        viewcheck::unviewed(fixed),
        (std::vector<std::string>{"window 4 \"Block 7\": its title is no fixed text and no view writes it",
                                  "window 4 \"Block 7\", combo 41: no view fills it"}));

    views::add(
        views::comboView("blocks", kForm, kBlocks, false, [] { return std::vector<std::string>{"7"}; }));
    plat::setWindowTitle(kForm, "Blockliste");
    EXPECT_TRUE(viewcheck::unviewed(fixed).empty());
    plat::closeWindow(kForm);
}

}  // namespace
