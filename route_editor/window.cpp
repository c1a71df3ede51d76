// The route window 61 (menu bar, toolbar, gadgets), the connection of the shared layout opener
// and the view centring of the route editor.
#include <QImage>
#include <string>
#include <vector>

#include "common/icons.h"
#include "common/language.h"
#include "common/shared_preferences.h"
#include "common/tooltips.h"
#include "common/views.h"
#include "editors/editor_drawers.h"
#include "editors/view_centre.h"
#include "layout/cell_grid.h"
#include "layout/diagram_reader.h"
#include "layout/draw_diagram.h"
#include "layout/draw_settings.h"
#include "layout/pages.h"
#include "layout/route_reader.h"
#include "platform/files.h"
#include "platform/fonts.h"
#include "platform/gui.h"
#include "platform/gui_fit.h"
#include "platform/image.h"
#include "platform/paths.h"
#include "platform/sketch.h"
#include "platform/text.h"
#include "route_editor/route_editor.h"

namespace {

constexpr int kW = 816;

void tooltip(int gadget, int textNr) {
    TooltipSetzenPr(kFahrstrasseFenster, gadget, fsText(textNr), "", 0);
}

// The toolbar's pictures are cells of 19 x 18 pixels in the installation's strip file; white
// shows the button face. Without the file (or beyond its end) a button has no picture.
constexpr int kStreifenZelleB = 19, kStreifenZelleH = 18;

void toolButton(const QImage& strip, int item, int index, int tooltipText) {
    if (strip.isNull() || (index + 1) * kStreifenZelleB > strip.width())
        plat::toolBarImageButton(kWerkzeugLeiste, item, QImage());
    else
        plat::toolBarStripButton(kWerkzeugLeiste, item, strip, index, kStreifenZelleB, kStreifenZelleH,
                                 plat::TbNormal, strip);
    plat::toolBarToolTip(kWerkzeugLeiste, item, fsText(tooltipText));
}

void buildMenu() {
    plat::createMenu(kHauptMenue, kFahrstrasseFenster);
    plat::menuTitle(fsText(0));
    plat::menuItem(kGadFahrstrasseLoeschen, fsText(1));
    plat::menuItem(kGadSchreiben, fsText(2), icons::drawSymbol(icons::Symbol::Disk, 16));
    plat::menuBar();
    plat::menuItem(kMenuOeffnen, fsText(3), icons::drawSymbol(icons::Symbol::OpenLayout, 16));
    plat::menuItem(kMenuGleisbildZeigen, fsText(395));
    plat::menuBar();
    plat::openSubMenu(fsText(4));
    for (int l = 1; l <= 4; ++l)
        plat::menuItem(kMenuSpracheErste + l - 1, fsText(4 + l), icons::languagePicture(l));
    plat::closeSubMenu();
    plat::menuBar();
    plat::menuItem(kMenuEnde, fsText(15), icons::drawSymbol(icons::Symbol::Exit, 16));
    plat::menuTitle(fsText(16));
    plat::menuItem(kMenuFahrstrasse, fsText(17));
    plat::menuItem(kMenuSxAdresse, fsText(18));
    plat::menuItem(kMenuPause, fsText(19));
    plat::menuItem(kMenuLok, fsText(20));
    plat::menuItem(kMenuSound, fsText(21));
    plat::menuTitle(fsText(26));
    plat::menuItem(kMenuKopieren, fsText(27));
    plat::menuTitle(fsText(23));
    plat::menuItem(kMenuHilfe, fsText(24), icons::drawSymbol(icons::Symbol::Help, 16));
    for (int l = 1; l <= 4; ++l) {
        plat::setMenuItemState(kHauptMenue, kMenuSpracheErste + l - 1, l == Sprache);
        // A language is offered only where its file is installed.
        plat::disableMenuItem(kHauptMenue, kMenuSpracheErste + l - 1,
                              !languageFileInstalled(FsSprachDateien[l]));
    }
}

void buildToolbar() {
    const QImage strip = plat::readPicture(plat::resolvePath(kWerkzeugStreifenDatei));
    plat::freeToolBar(kWerkzeugLeiste);
    plat::createToolBar(kWerkzeugLeiste, kFahrstrasseFenster, kStreifenZelleB, kStreifenZelleH);
    toolButton(strip, kGadFahrstrasseLoeschen, 27, 30);
    toolButton(strip, kGadSchreiben, 29, 31);
    toolButton(strip, kMenuOeffnen, 28, 32);
    plat::toolBarSeparator(kWerkzeugLeiste);
    toolButton(strip, kMenuFahrstrasse, 5, 35);
    toolButton(strip, kMenuSxAdresse, 1, 36);
    toolButton(strip, kMenuPause, 9, 37);
    toolButton(strip, kMenuLok, 12, 38);
    toolButton(strip, kMenuSound, 4, 39);
    plat::toolBarSeparator(kWerkzeugLeiste);
    toolButton(strip, kMenuHilfe, 8, 24);
    plat::toolBarSeparator(kWerkzeugLeiste);
    toolButton(strip, kMenuEnde, 30, 15);
}

// The 16 state-row combos of one tab inside their frame.
void buildRows(int firstGadget, int frameText, int frameGadget) {
    const int fx = 3, fy = 2;
    plat::frameGadget(frameGadget, fx, fy, kW - 30, 124, fsText(frameText));
    const int lineY[4] = {28, 50, 72, 94};
    const int colX[4] = {10, 200, 390, 580};
    for (int line = 1; line <= 4; ++line) {
        for (int col = 1; col <= 4; ++col) {
            const int row = 4 * (line - 1) + col;
            const int x = fx + colX[col - 1], y = fy + lineY[line - 1];
            const int label = (line == 1 && col == 1) ? 83 : (col == 1 ? 84 : 85);
            plat::textGadget(1000 + firstGadget + row, x, y, 30, 20, fsText(label), plat::GfRight);
            const int g = firstGadget + row - 1;
            plat::comboGadget(g, x + 35, y - 2, 159, 21, plat::GfEditable);
            for (const RowItem& item : kRowItems) plat::addGadgetItem(g, -1, fsText(item.text));
            // The items are fixed choices; the text the combo shows is the route form's.
            views::showsNoTable(g);
        }
    }
}

void buildList(int gadget) {
    plat::listViewGadget(gadget, 3, 134, kW - 18, 280, fsText(100), 130,
                         plat::GfFullRowSelect | plat::GfAlwaysShowSelection);
    plat::addListColumn(gadget, 1, fsText(101), 130);
    plat::addListColumn(gadget, 2, fsText(102), 410);
    plat::addListColumn(gadget, 3, fsText(103), kW - 710);
}

}  // namespace

std::vector<std::string> routeComboItems() {
    std::vector<std::string> items;
    items.reserve(999);
    for (int n = 1; n <= 999; ++n)
        items.push_back(std::to_string(n) + ",       " + FahrstrasseTabelle[n].name);
    return items;
}

void fillRouteComboItems() {
    // The box keeps what it shows (the number alone) while its list items follow the names.
    views::showItems(kGadFahrstrasse, routeComboItems());
}

void setRouteName(int route, const std::string& name) {
    if (route < 1 || route > 999) return;
    FahrstrasseTabelle[route].name = name;
}

void FahrstrasseGadgetsErstellenPr(int width, int) {
    const int W = width;
    plat::useGadgetList(kFahrstrasseFenster);
    buildMenu();
    buildToolbar();
    plat::frameGadget(863, 3, 36, W - 10, 40, fsText(50));
    plat::textGadget(864, 10, 52, 130, 20, fsText(51), plat::GfRight);
    plat::comboGadget(kGadFahrstrasse, 145, 49, 50, 21, plat::GfEditable);
    fillRouteComboItems();
    plat::setComboListWidth(kGadFahrstrasse, 300);
    // Wide and high enough for a three-digit number in its large figure, within the frame.
    plat::textGadget(kGadGrosseNummer, 197, 43, 60, 32, "", plat::GfCenter);
    plat::loadFont(874, "Arial", 24, plat::FontBold);
    plat::setGadgetFontNr(kGadGrosseNummer, 874);
    plat::textGadget(865, 230, 52, 80, 20, fsText(52), plat::GfRight);
    plat::stringGadget(kGadName, 318, 49, 240, 20, "");
    // The route file keeps 50 characters of a name: more would be cut silently when read back.
    plat::setStringMaxLength(kGadName, 50);
    plat::stringGadget(kGadAnzahl, 575, 49, 30, 20, "", plat::GfReadOnly);
    plat::textGadget(866, 607, 52, 80, 20, fsText(53) + "64");
    plat::checkBoxGadget(kGadZentrieren, 700, 49, 100, 20, fsText(54));
    tooltip(kGadZentrieren, 55);

    plat::panelGadget(kGadPanel, 3, 88, 805, 446);
    plat::addGadgetItem(kGadPanel, -1, fsText(80), kIconBildErstes + ObjektTypBlock * 2 + 1);
    buildRows(kGadZeileAktErste, 81, 875);
    buildList(kGadListeAkt);
    plat::addGadgetItem(kGadPanel, -1, fsText(110), kIconBildErstes + ObjektTypSignal * 2);
    buildRows(kGadZeileDeaktErste, 111, 876);
    buildList(kGadListeDeakt);
    plat::closeGadgetList();
    plat::setGadgetState(kGadPanel, 0);

    const int buttons[4] = {kGadSchreiben, kGadDrucken, kGadElementLoeschen, kGadFahrstrasseLoeschen};
    for (int i = 0; i < 4; ++i) {
        plat::buttonGadget(buttons[i], 10 + 70 * i, 543, 70, 34, fsText(56 + 2 * i));
        tooltip(buttons[i], 57 + 2 * i);
    }
    plat::fitButtonRow(std::vector<int>(buttons, buttons + 4), 10, 10 + 70 * 4);
    plat::buttonGadget(kGadSortieren, 420, 543, 70, 34, fsText(64));
    tooltip(kGadSortieren, 65);
    plat::buttonGadget(kGadEnde, 720, 543, 70, 34, fsText(66));
    tooltip(kGadEnde, 67);
    plat::buttonGadget(kGadHoch, 300, 538, 100, 20, fsText(68));
    tooltip(kGadHoch, 69);
    plat::buttonGadget(kGadRunter, 300, 558, 100, 20, fsText(70));
    tooltip(kGadRunter, 71);
    // The delay in tenths of a second, 1 to 99.
    plat::spinGadget(kGadVerzoegerung, 510, 548, 40, 20, 1, 99);
    tooltip(kGadVerzoegerung, 73);
    plat::setGadgetState(kGadVerzoegerung, 2);
    plat::setSpinText(kGadVerzoegerung, "0.2");
    plat::textGadget(867, 552, 551, 60, 30, fsText(72));
    plat::checkBoxGadget(kGadRangierblock, 610, 547, 100, 20, fsText(74));
    tooltip(kGadRangierblock, 75);
}

void connectDiagramOpen() {
    gleisbildOeffnenVariante = DiagramOpenVariant::RouteEditor;
    // The editors' shared drawers and view centring work on this program's diagram window.
    editorZeichnerArt = EditorZeichnerArt::Fahrstrassen;
    ansichtFenster = kDiagrammFenster;
    ansichtScrollGadget = kDiagrammScroll;
    DiagramOpenHooks hooks;
    // The routes of the layout read before go only now that another diagram has been read.
    hooks.readRoutes = [] {
        discardAllRoutes();
        FahrstrassenDateiLesenPr();
        // A route file that is there but does not open is said: the editor shows none of its
        // routes, and writing would put others in its place.
        std::vector<std::string> lines;
        const std::string path = plat::resolvePath(FahrstrassenDateiName);
        if (plat::readLines(path, lines) == plat::FileStatus::Unreadable)
            plat::messageRequester(fsText(kTextFehler), fsText(400) + path, plat::MbOk | plat::MbIconError);
    };
    // Window 60's title follows the layout read (a view).
    setDiagramOpenHooks(hooks);
}
