// The editor's event loop: gadgets of the settings window, the palettes and the list windows,
// close requests, menu events, window messages, keys, and the mouse on the drawing area; and
// the window callback of window 0 (size, list notifications, tool-bar drop-down arrows).
#include <algorithm>

#include "common/geometry.h"
#include "common/help_files.h"
#include "common/interface_table.h"
#include "common/language.h"
#include "common/settings_window.h"
#include "common/shared_preferences.h"
#include "common/views.h"
#include "diagram_editor/calls_ahead.h"
#include "diagram_editor/editor.h"
#include "diagram_editor/files.h"
#include "diagram_editor/tools/tools.h"
#include "diagram_editor/view.h"
#include "layout/draw_diagram.h"
#include "layout/draw_settings.h"
#include "layout/tables.h"
#include "platform/gui.h"
#include "platform/help.h"
#include "platform/text.h"
#include "platform/toolbar_geometry.h"

namespace {

int letzteZelleX = -1;
int letzteZelleY = -1;

const char* sperrText() {
    switch (RichtungsSperre) {
        case 1:
            return " H-";
        case 2:
            return " V|";
        case 3:
            return " D\\";
        default:
            return "";
    }
}

void lineWidths(int gadget, int type) {
    if (!plat::windowExists(kEinstellungenFenster)) return;
    if (type == plat::EtChange) {
        const int64_t zahl = plat::parseIntPrefix(plat::gadgetText(gadget));
        if (zahl >= 16) {
            plat::setGadgetState(gadget, 15);
            plat::setGadgetText(gadget, "15");
        } else {
            plat::setGadgetState(gadget, static_cast<int>(zahl));
        }
    } else {
        plat::setGadgetText(gadget, std::to_string(plat::gadgetState(gadget)));
    }
    if (!plat::imageExists(kLinienVorschauBild)) plat::createImage(kLinienVorschauBild, 100, 60, 0);
    {
        plat::DrawPass pass(kLinienVorschauBild);
        if (!pass) return;
        plat::box(0, 0, 100, 60, static_cast<plat::Colour>(FarbTabelle[ColBackground]));
        const int block = plat::gadgetState(145), weiche = plat::gadgetState(146);
        plat::line(0, 30, 100, 30, static_cast<plat::Colour>(FarbTabelle[ColBlockFree]), block);
        plat::line(50, 30, 80, 0, static_cast<plat::Colour>(FarbTabelle[ColBlockFree]), block);
        plat::line(40, 30, 60, 30, static_cast<plat::Colour>(FarbTabelle[ColTurnout]), weiche);
        plat::line(50, 30, 60, 20, static_cast<plat::Colour>(FarbTabelle[ColTurnout]), weiche);
    }
    plat::setGadgetImage(141, kLinienVorschauBild);
}

void baudRates(int gadget) {
    const int ziel = gadget + 8;
    plat::clearGadgetItems(ziel);
    const int typ = plat::gadgetState(gadget) + 1;
    if (typ >= 1 && typ <= kInterfaceRows && SchnittstellenTypTabelle[typ].ersteBaud >= 0) {
        for (size_t i = static_cast<size_t>(SchnittstellenTypTabelle[typ].ersteBaud); i < BaudListe.size();
             ++i) {
            if (BaudListe[i] == 0) break;
            plat::addGadgetItem(ziel, -1, std::to_string(BaudListe[i]));
        }
    }
    plat::setGadgetState(ziel, 0);
}

void gadgetEvent(int gadget, int type) {
    if (gadget == kZeichenBildGadget) return;  // handled by the mouse part
    // The colour rows' buttons, with the turnout-switching row's choose and default buttons,
    // which carry the editor's own numbers.
    if ((gadget >= 120 && gadget <= 133) || gadget == kEditorSettingsNumbers.extra(674) ||
        gadget == kEditorSettingsNumbers.extra(675)) {
        FarbeWaehlenPr(gadget);
        return;
    }
    if (gadget >= 155 && gadget <= 157) {
        EinstellungenSpinGrenzenPr(gadget);
        return;
    }
    if (gadget >= 195 && gadget <= 202) {
        if (type == 1) baudRates(gadget);
        return;
    }
    if (gadget >= 834 && gadget <= 838) {
        const int fenster[] = {kBlockListeFenster, kWeicheListeFenster, kSignalListeFenster,
                               kTasterListeFenster, kLedListeFenster};
        if (plat::windowExists(fenster[gadget - 834])) ObjektListeDruckenPr(gadget);
        return;
    }
    switch (gadget) {
        case 118:
            confirmEditorSettings();
            break;
        case 119:
            EinstellungenUebernehmenPr(0);
            break;
        case 145:
        case 146:
            lineWidths(gadget, type);
            break;
        case 190:
            AutoLadenDateiWaehlenPr(1);
            break;
        case 191:
            AutoLadenDateiWaehlenPr(0);
            break;
        case 435:
            showSerialDevices();
            break;
        case 733:
            WeichenPaletteSchliessenPr(1);
            break;
        case 781:
            SignalPaletteSchliessenPr(1);
            break;
        case 839:
            DrmListeOkPr();
            break;
        case 840:
            if (plat::windowExists(kAdressListeFenster)) AdressListeDruckenPr();
            break;
        case 841:
            if (plat::windowExists(kAdressListeFenster)) AdressListeFuellenPr();
            break;
        case 854:
            NummernWaehlerPr();
            break;
        case 883:
            openProgramHelp(3, Sprache);
            break;
        default:
            break;
    }
}

void closeListWindow(int window) {
    FensterPositionMerkenPr(storedWindowHandle(window));
    markWindowClosed(window);
    plat::closeWindow(window);
}

void closeRequest(int window) {
    switch (window) {
        case kEditorFenster:
            GleisbildBeendenPr();
            break;
        case kBlockListeFenster:
            closeListWindow(window);
            BlockListeOffen = 0;
            ringsOff();
            BlockFarbigZeichnenPr(BlockListeLetzterBlock, 1, 1);
            break;
        case kWeicheListeFenster:
            WeicheMarkierungEntfernenPr();
            closeListWindow(window);
            break;
        case kSignalListeFenster:
            SignalMarkierungEntfernenPr();
            closeListWindow(window);
            break;
        case kTasterListeFenster:
            TasterMarkierungEntfernenPr();
            closeListWindow(window);
            break;
        case kLedListeFenster:
            LedMarkierungEntfernenPr();
            closeListWindow(window);
            break;
        case kAdressListeFenster:
            ObjektMarkierungEntfernenPr();
            closeListWindow(window);
            break;
        case kDrmListeFenster:
            closeListWindow(window);
            detectorListStatusBack();
            break;
        case kEinstellungenFenster:
            closeSettingsWindow();  // also gives back the colours its buttons changed
            releaseTool(27);
            break;
        case kFenster65:
            plat::closeWindow(window);
            break;
        // A palette's close box does what its own button does: the select tool takes over.
        case kWeichenPalette:
            WeichenPaletteSchliessenPr(1);
            break;
        case kSignalPalette:
            SignalPaletteSchliessenPr(1);
            break;
        default:
            break;
    }
}

void keyDown(int key) {
    switch (key) {
        case plat::VkF1:
            openProgramHelp(4, Sprache);
            break;
        case 'B':
        case plat::VkBack:
        case plat::VkDelete:
        case plat::VkLeft:
        case plat::VkUp:
        case plat::VkRight:
        case plat::VkDown:
            GummibandTastePr(key);
            break;
        case 'D':
        case 'H':
        case 'V':
            RichtungsSperrePr(key);
            // The pointer set to its place moves the mouse: the cell fields show the new lock.
            forgetLastMouseCell();
            break;
        case plat::VkEscape: {
            if (!MarkierteObjektListe.empty()) MarkierteObjekteAufhebenPr();
            // A chosen palette symbol or a pending placement is ended first; the rubber band waits
            // for the next press.
            const bool placementPending =
                GewaehltesSymbol > 0 || TasterModusAktiv || LedModusAktiv || TextModusAktiv;
            escTools();
            if (!placementPending) GummibandTastePr(key);
            break;
        }
        default:
            break;
    }
}

void mouseMove(int64_t data) {
    const int x = static_cast<int>(data & 0xFFFF);
    const int y = static_cast<int>((data >> 16) & 0xFFFF);
    markingMove(x, y);
    if (x / 5 != letzteZelleX || y / 5 != letzteZelleY) {
        letzteZelleX = x / 5;
        letzteZelleY = y / 5;
        plat::setStatusBarText(kEditorStatus, kFeldZelleX, std::to_string(letzteZelleX) + sperrText(),
                               plat::GfCenter);
        plat::setStatusBarText(kEditorStatus, kFeldZelleY, std::to_string(letzteZelleY) + sperrText(),
                               plat::GfCenter);
    }
    if (GummibandAktiv) {
        GummibandMausBewegungPr(x, y);
        return;
    }
    MausRasterPosition[0] = x / 5 * 5;
    MausRasterPosition[1] = y / 5 * 5;
    // Inside the visible area below the tool bar (window position snapped).
    const int wx = (x + 1 - plat::scrollX(kZeichenScrollGadget)) / 5 * 5;
    const int wy = (y + WerkzeugLeisteHoehe - plat::scrollY(kZeichenScrollGadget)) / 5 * 5;
    if (wx > 1 && wy > WerkzeugLeisteHoehe) symbolPreview(x, y);
}

void leftClick() {
    const int x = plat::gadgetMouseX(kZeichenBildGadget);
    const int y = plat::gadgetMouseY(kZeichenBildGadget);
    const int sx = x / 5 * 5, sy = y / 5 * 5;
    if (toolDown(15)) {
        selectClick(x, y);
    } else if (toolDown(16)) {
        GummibandKlickPr(x, y);
    } else if (toolDown(17)) {
        GleisbildGeaendert = 1;
        if (sy > 0) WeichePlatzierenPr(sx + 1, sy);
    } else if (toolDown(18)) {
        GleisbildGeaendert = 1;
        if (sy > 0) SignalPlatzierenPr(sx, sy);
    } else if (toolDown(19)) {
        // A push-button or LED cell at x 0 is neither drawn nor found, and is lost at saving: the
        // grid's first column is not offered, as a moved cell never lands there.
        GleisbildGeaendert = 1;
        if (sy > 0) TasterPlatzierenPr(std::max(5, sx), sy);
    } else if (toolDown(20)) {
        GleisbildGeaendert = 1;
        if (sy > 0) LedPlatzierenPr(std::max(5, sx), sy);
    } else if (toolDown(21)) {
        GleisbildGeaendert = 1;
        if (sy > 0) TextSchriftSetzenPr(x, y, 1);
    }
    // A placing redraws and wipes the preview layer: no preview stands on screen any more.
    if (toolDown(18) || toolDown(19) || toolDown(20)) VorschauGezeichnet = 0;
}

void rightClick() {
    rechteTasteGehalten = true;
    const int x = plat::gadgetMouseX(kZeichenBildGadget);
    const int y = plat::gadgetMouseY(kZeichenBildGadget);
    if (!GummibandRechtsKlickPr(x, y)) {
        if (GewaehltesSymbol >= 1 && GewaehltesSymbol <= 33)
            WeichenSymbolWeiterPr();
        else if (GewaehltesSymbol >= 35 && GewaehltesSymbol <= 61)
            SignalSymbolWeiterPr();
    }
    plat::setStatusBarImageNr(kEditorStatus, kFeldRichtung, 126);
}

}  // namespace

bool handledInEveryLoop(const plat::Event& e) {
    if (e.kind == plat::EventMessage && e.type == plat::WmUnInitMenuPopup) {
        // An object's popup has closed, chosen or not: the block it showed red is plain again.
        if (HervorgehobenerBlock > 0) BlockFarbigZeichnenPr(HervorgehobenerBlock, 1, 1);
        DropDownKlick = false;
        return true;
    }
    if (e.kind == plat::EventMessage && e.type == plat::WmFensterMeldung) {
        // The end's detector question answered Yes: the list opens beside whatever waits.
        if (e.lParam == 29) DrmListeFensterPr(1);
        return true;
    }
    // What a side window shows of its own fields (the settings' line previews, spin limits and
    // baud lists, the address overview's bus) follows them at once; none changes the diagram.
    const bool anzeige = (e.gadget >= 145 && e.gadget <= 146) || (e.gadget >= 155 && e.gadget <= 157) ||
                         (e.gadget >= 195 && e.gadget <= 202) || e.gadget == 841;
    if (e.kind == plat::EventGadget && sideWindow(e.window) && anzeige) {
        gadgetEvent(e.gadget, e.type);
        return true;
    }
    return false;
}

bool keyOfDrawing(int window) {
    return window == kEditorFenster;
}

bool sideWindow(int window) {
    switch (window) {
        case kEinstellungenFenster:
        case kBlockListeFenster:
        case kDrmListeFenster:
        case kWeicheListeFenster:
        case kSignalListeFenster:
        case kTasterListeFenster:
        case kLedListeFenster:
        case kAdressListeFenster:
        case kFenster65:
        case kWeichenPalette:
        case kSignalPalette:
            return true;
        default:
            return false;
    }
}

void forgetLastMouseCell() {
    letzteZelleX = -1;
    letzteZelleY = -1;
}

void handleEditorEvent() {
    const plat::Event e = plat::currentEvent();
    switch (e.kind) {
        case plat::EventGadget:
            if (e.gadget == kZeichenBildGadget) {
                if (e.type == plat::EtMouseMove)
                    mouseMove(e.lParam);
                else if (e.type == plat::EtRightClick && e.window == kEditorFenster)
                    rightClick();
                else if (e.type == plat::EtLeftClick && e.window == kEditorFenster)
                    leftClick();
            } else {
                gadgetEvent(e.gadget, e.type);
            }
            break;
        case plat::EventCloseWindow:
            closeRequest(e.window);
            break;
        case plat::EventMenu:
            GleisbildMenueAuswertenPr(e.gadget);
            break;
        case plat::EventMessage:
            handledInEveryLoop(e);
            break;
        case plat::EventKey:
            // Esc in the settings window closes it without taking the values.
            if (e.type == plat::WmKeyDown && e.wParam == plat::VkEscape && e.window == kSettingsWindow)
                EinstellungenUebernehmenPr(0);
            else if (e.type == plat::WmKeyDown && keyOfDrawing(e.window))
                keyDown(static_cast<int>(e.wParam));
            break;
        case plat::EventMouse:
            if (e.type == plat::WmRButtonUp) markingEnd();
            break;
        case plat::EventStatusBar:
            if (e.gadget == kEditorStatus && e.type == plat::WmLButtonDown)
                StatusLeisteKlickPr(static_cast<int>(e.lParam & 0xFFFF));
            break;
        default:
            break;
    }
}

void editorLoopStep(int waitMs) {
    if (plat::waitWindowEvent(waitMs) == plat::EventNone) return;
    const plat::Event e = plat::currentEvent();
    noteEventForViews(e);
    handleEditorEvent();
    noteShownTool();
    // Every command is dispatched here, the tools' own loops included. Pointer moves and the
    // main window's keys (rubber band, direction locks, Esc) change nothing that is saved, and
    // comparing both files at full size costs tens of milliseconds: a held key must not pay it.
    // Scrolling the drawing area changes nothing either, and a dragged scroll bar sends many steps.
    const bool scrolling = e.kind == plat::EventGadget && e.gadget == kZeichenScrollGadget;
    const bool befehl = e.kind == plat::EventMenu || e.kind == plat::EventCloseWindow ||
                        e.kind == plat::EventMessage || e.kind == plat::EventStatusBar ||
                        (e.kind == plat::EventGadget && e.type != plat::EtMouseMove && !scrolling);
    if (!editorEnded && befehl) noteDiagramChanges();
    viewsFollowWhenStale();
}

namespace {
// An event has come since the views last followed their tables that may have changed one.
bool viewsMayBeStale = true;
}  // namespace

void noteEventForViews(const plat::Event& e) {
    // The pointer moving over the drawing area, scrolling and key releases change no table;
    // they come in floods, and comparing every view with its tables must not be paid for each.
    const bool zeiger =
        e.kind == plat::EventGadget && e.gadget == kZeichenBildGadget && e.type == plat::EtMouseMove;
    const bool rollen = e.kind == plat::EventGadget && e.gadget == kZeichenScrollGadget;
    const bool loslassen = e.kind == plat::EventKey && e.type != plat::WmKeyDown;
    if (!zeiger && !rollen && !loslassen) viewsMayBeStale = true;
}

void viewsFollowWhenStale() {
    if (viewsMayBeStale) editorViewsFollow();
}

void editorViewsFollow() {
    if (editorEnded || !plat::windowExists(kEditorFenster)) return;
    viewsMayBeStale = false;
    views::refreshViews();
}

void GleisbildFensterCallbackPr(int window, int message, int64_t wParam, int64_t lParam) {
    // The list windows' header and row clicks reach the main window's handler.
    if (message == plat::WmNotify && wParam == plat::LvnColumnClick) {
        ListeSortierenPr(static_cast<int32_t>(wParam), static_cast<int32_t>(lParam));
        return;
    }
    if (message == plat::WmNotify && wParam == plat::NmClick) {
        // A row click carries the row above the column; a click below the last row carries -1.
        const int64_t zeile = lParam >> 32;
        if (zeile >= 0)
            ListeSortierenPr(static_cast<int32_t>(wParam),
                             static_cast<int32_t>((lParam & 0xFFFF) | ((zeile & 0xFFFF) << 16)));
        return;
    }
    if (window != kEditorFenster) return;
    if (message == plat::WmSize) {
        const int breite = static_cast<int>(lParam & 0xFFFF);
        const int hoehe = static_cast<int>((lParam >> 16) & 0xFFFF);
        plat::resizeGadget(kZeichenScrollGadget, 0, WerkzeugLeisteHoehe - 1, breite,
                           std::max(20, hoehe - ObererRahmen - 5));
    } else if (message == plat::WmNotify && lParam == plat::TbnDropDown) {
        const int popup = dropDownPopupOf(static_cast<int>(wParam));
        if (popup == 0) return;
        // A click the popup's closing hands on to the drawing comes before the popup reports its
        // close, which ends the swallowing: no later click of the user's is lost to it.
        DropDownKlick = true;
        // The popup opens below the button's left edge (at the pointer when that is unknown).
        int x = -1, y = -1;
        if (!plat::toolBarButtonBottomLeft(kEditorToolbar, static_cast<int>(wParam), x, y)) x = y = -1;
        plat::displayPopupMenuReportingClose(popup, kEditorFenster, x, y);
    } else if (message == plat::WmNotify) {
        // The list windows' column and row clicks belong to the list windows.
        ListeSortierenPr(static_cast<int32_t>(wParam), static_cast<int32_t>(lParam));
    }
}
