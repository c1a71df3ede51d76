// Window 60 in the timetable editor: the sample layout loaded and shown, a click on an
// object offering the commands of its kind, and the chosen command entered in the grid.
#include <filesystem>

#include "editors/diagram_window.h"
#include "layout/cell_grid.h"
#include "layout/draw_diagram.h"
#include "layout/draw_settings.h"
#include "layout/pages.h"
#include "layout/services.h"
#include "layout/tables.h"
#include "tests/support/gui_test_main.h"
#include "tests/timetable_editor/editor_program_fixture.h"
#include "timetable_editor/commands.h"
#include "timetable_editor/route_names.h"

RXV_GUI_TEST_MAIN

namespace {

class DiagramWindow : public EditorProgram {
  protected:
    // The first cell of an object kind in the cell grid, as a diagram pixel; false when none.
    static bool findCell(int kind, QPoint& at) {
        for (int cx = 0; cx <= 1300; ++cx)
            for (int cy = 1; cy <= 1300; ++cy)
                if (gridCell(cx, cy)->art == kind) {
                    at = QPoint(cx * 5 + 2, cy * 5 + 2);
                    return true;
                }
        return false;
    }
    void openWindow() {
        FahrplanGleisbildGeladen = 0;  // the sample is loaded, whatever a test before loaded
        path_ = folder_ + "/Stellwerk/Bahnhof.bws";
        plat::toolBarAction(kEditorToolBar, 603)->trigger();
        runLoop();
        ASSERT_TRUE(plat::windowExists(kGleisbildFenster));
    }
};

TEST_F(DiagramWindow, ClickOnABlockPutsItsCommandIntoTheCurrentRow) {
    openWindow();
    EXPECT_TRUE(plat::windowVisible(kGleisbildFenster));
    EXPECT_FALSE(plat::menuExists(3) && plat::menuItemAction(3, 3) != nullptr);  // no menu of its own
    QPoint at;
    ASSERT_TRUE(findCell(1, at));
    const int block = gridCell(at.x() / 5, at.y() / 5)->nummer;
    click(6, 3);  // action 7, empty
    QTest::mouseClick(plat::gadgetWidget(kGleisbildBildGadget), Qt::LeftButton, Qt::NoModifier, at);
    runLoop();
    ASSERT_TRUE(plat::menuExists(5));
    QAction* item = plat::menuItemAction(5, 902 + 'A');
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text().toStdString().rfind(fahrplanText(254) + std::to_string(block) + ": ", 0), 0u);
    item->trigger();
    runLoop();
    const FahrplanAktionDaten* a = timetableAction(1, 7);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->buchstabe1, 'B');
    EXPECT_EQ(a->buchstabe2, 'A');
    EXPECT_EQ(a->wert1Text, std::to_string(block));
    EXPECT_EQ(cell(6, 6), std::to_string(block));
    EXPECT_EQ(cell(6, 3), a->gruppe);
    EXPECT_EQ(current(), std::make_pair(6, 8));  // block commands go on with the loco
}

// A layout loaded while window 60 is open is the one it shows: its title names the new file, the
// picture and the cells a click hits are the new layout's, so that no click offers the commands
// of a block the new layout lacks.
TEST_F(DiagramWindow, ALayoutLoadedWhileTheWindowIsOpenIsTheOneItShowsAndClicks) {
    openWindow();
    QPoint at;
    ASSERT_TRUE(findCell(1, at));
    const int oldBlock = gridCell(at.x() / 5, at.y() / 5)->nummer;
    std::filesystem::copy_file(std::string(RXV_SOURCE_DIR) + "/tests/fixtures/diagram_edge_cases.bws",
                               folder_ + "/Stellwerk/Andere.bws");
    path_ = folder_ + "/Stellwerk/Andere.bws";
    plat::toolBarAction(kEditorToolBar, 602)->trigger();
    runLoop();
    ASSERT_NE(GleisbildDateiName.find("Andere"), std::string::npos);
    EXPECT_EQ(plat::windowTitle(kGleisbildFenster), fahrplanText(158) + GleisbildDateiName);
    // The new layout has nothing where the old one's block lay: the picture shows the background
    // there, and a click offers no block.
    EXPECT_EQ(plat::imagePixel(kDiagramImage, at.x(), at.y()) & 0xFFFFFF,
              diagramColour(ColBackground) & 0xFFFFFF);
    EXPECT_EQ(diagramClick(at.x(), at.y()), 0) << "the old layout's block " << oldBlock;
}

TEST_F(DiagramWindow, HitTestByKindAndEdges) {
    openWindow();
    // The top row of cells finds nothing; a turntable's third button is turntable 1.
    QPoint at;
    ASSERT_TRUE(findCell(1, at));
    EXPECT_EQ(FahrplanObjektSuchenPr(at.x(), 2), 0);
    GridCell* c = gridCell(1200, 1200);
    *c = GridCell{9503, 0, 9, 1};
    EXPECT_EQ(diagramClick(1200 * 5, 1200 * 5), 23);
    ASSERT_TRUE(plat::menuExists(30));
    QAction* item = plat::menuItemAction(30, 2102 + 'E');
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text().toStdString().rfind(fahrplanText(258) + "1: ", 0), 0u);
    *c = GridCell{9530, 0, 9, 1};
    EXPECT_EQ(FahrplanObjektSuchenPr(1200 * 5 + 4, 1200 * 5 + 4), 35);
    // One cell left of and above a block still finds it.
    *c = GridCell{0, 0, 0, 0};
    *gridCell(1201, 1201) = GridCell{17, 0, 1, 1};
    EXPECT_EQ(FahrplanObjektSuchenPr(1200 * 5, 1200 * 5), 1);
    EXPECT_EQ(FahrplanObjektSuchenPr(1199 * 5, 1200 * 5), 0);
    *gridCell(1201, 1201) = GridCell{0, 0, 0, 0};
}

TEST_F(DiagramWindow, PagingShortcutsShowTheirPages) {
    openWindow();
    ASSERT_GE(SeitenAnzahl, 25);
    const std::pair<Qt::KeyboardModifier, int> cases[] = {
        {Qt::AltModifier, 10}, {Qt::ControlModifier, 20}, {Qt::ShiftModifier, 25}};
    for (auto [mod, page] : cases) {
        QTest::keyClick(plat::windowWidget(kGleisbildFenster),
                        mod == Qt::ShiftModifier ? Qt::Key_5 : Qt::Key_0, mod);
        runLoop();
        const std::string shown = plat::statusBarText(kGleisbildStatus, 0);
        EXPECT_EQ(shown.rfind(fahrplanText(57) + " " + std::to_string(page) + " ", 0), 0u) << shown;
    }
}

TEST_F(DiagramWindow, CancelledLayoutStillOpensAndCloseBoxFreesTheImage) {
    path_.clear();
    plat::toolBarAction(kEditorToolBar, 603)->trigger();
    runLoop();
    ASSERT_TRUE(plat::windowExists(kGleisbildFenster));
    EXPECT_TRUE(plat::imageExists(1));
    closeDiagramWindow();
    EXPECT_FALSE(plat::windowExists(kGleisbildFenster));
    EXPECT_FALSE(plat::imageExists(1));
}

// The whole diagram is redrawn in the editors' form: a block fed as occupied by the bus still
// shows only that it has an address.
TEST_F(DiagramWindow, WholeDiagramShowsNoOccupancy) {
    openWindow();
    clearLayoutForReading();
    blockCount = 5;
    BlockTabelle[5].ersterSegment = 0;
    BlockTabelle[5].segmentAnzahl = 1;
    BlockTabelle[5].adresse = 3;
    BlockTabelle[5].bit = 1;
    BlockSegmentListe = {BlockSegmentEntry{100, 200, 200, 200, 5, 1}};
    FarbTabelle[ColBlockFree] = 0x000000;
    FarbTabelle[ColBlockOccupied] = 0x0000FF;
    services.busValue = [](int, int) { return 0xFF; };
    ASSERT_TRUE(services.redrawWholeDiagram);
    services.redrawWholeDiagram();
    EXPECT_EQ(BlockTabelle[5].zustand, 0);
    EXPECT_EQ(plat::imagePixel(kDiagramImage, 150, 200) & 0xFFFFFF, 0u);
    services.busValue = nullptr;
}

// With the layout's routes read and box 490 ticked, entering the route column of every route
// command (group E, such as EA "request route", and LD) offers the route names; the chosen
// route's number goes into the column.
TEST_F(DiagramWindow, RouteCommandsOfferTheRouteNames) {
    openWindow();
    ASSERT_EQ(FahrstrassenNamenVorhanden, 1);
    ASSERT_FALSE(FahrstrassenNamenListe.empty());
    plat::setGadgetState(kRoutesCheck, 1);
    const FahrstrassenNameDaten route = FahrstrassenNamenListe.front();
    int row = 6;
    for (const char* command : {"EA", "EF", "LD"}) {
        if (plat::menuExists(38)) plat::freeMenu(38);
        click(row, 3);
        key(command[0]);
        key(command[1]);
        ASSERT_EQ(current(), std::make_pair(row, 6)) << command;
        ASSERT_TRUE(plat::menuExists(38)) << command;
        QAction* item = plat::menuItemAction(38, 4000 + route.nummer);
        ASSERT_NE(item, nullptr) << command;
        EXPECT_EQ(item->text().toStdString(), route.text);
        item->trigger();
        runLoop();
        EXPECT_EQ(cell(row, 6), std::to_string(route.nummer)) << command;
        key(Qt::Key_Backspace, Qt::ControlModifier);  // the unfinished action goes again
        ++row;
    }
}

// The routes of a diagram in a folder whose name holds ".bws" come from the route file beside
// it, named from the diagram's file name alone.
TEST_F(DiagramWindow, TheRoutesBesideADiagramInAFolderNamedLikeOneAreRead) {
    const std::string ordner = folder_ + "/Stellwerk/hall.bws-files/";
    std::filesystem::create_directory(ordner);
    for (const char* ext : {".bws", ".drm", ".fs"})
        std::filesystem::rename(folder_ + "/Stellwerk/Bahnhof" + std::string(ext), ordner + "Hall" + ext);
    path_ = ordner + "Hall.bws";
    plat::toolBarAction(kEditorToolBar, 603)->trigger();
    runLoop();
    ASSERT_TRUE(plat::windowExists(kGleisbildFenster));
    EXPECT_EQ(FahrplanGleisbildGeladen, 1);
    EXPECT_EQ(FahrstrassenNamenVorhanden, 1);
    EXPECT_FALSE(FahrstrassenNamenListe.empty());
}

}  // namespace
