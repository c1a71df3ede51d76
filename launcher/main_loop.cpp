// The launcher's event loop and its whole dispatch: keys, close requests, menus, buttons, the
// settings window's gadgets, the status bar's popup and the panel's placement.
#include <string>
#include <vector>

#include "common/geometry.h"
#include "common/help_files.h"
#include "common/interface_table.h"
#include "common/language.h"
#include "common/settings_window.h"
#include "common/shared_preferences.h"
#include "common/views.h"
#include "editors/diagram_open.h"
#include "editors/settings_takeover.h"
#include "launcher/launcher.h"
#include "layout/draw_diagram.h"
#include "layout/draw_settings.h"
#include "platform/clock.h"
#include "platform/gui.h"
#include "platform/help.h"
#include "platform/image.h"
#include "platform/text.h"

bool takeOverLauncherSettings() {
    ThreadStopp = true;
    plat::sleepMs(200);
    ThreadStopp = false;
    const int r = EinstellungenUebernehmenPr(1);
    if (r != 0 && r != 10) return false;
    AlleEinstellungenSchreibenPr();
    LauncherZozuriridSchreibenPr();
    ComPortSchliessenPr(0);
    return true;
}

namespace {

constexpr int kBlockLinienBreite = 145;
constexpr int kWeichenLinienBreite = 146;

void openHelp(int index) {
    openProgramHelp(index, Sprache);
}

void openSettingsWindow() {
    setSettingsNumbers(kLauncherSettingsNumbers);
    // The launcher takes the window's values over as the editors' shared procedure does in
    // its launcher form: no redraw, the result code back to confirmSettings.
    SettingsWindowHooks h;
    h.takeOver = [](int mode) {
        return EinstellungenUebernehmenVariantePr(static_cast<int8_t>(mode), TakeOverVariant::Launcher);
    };
    setSettingsWindowHooks(h);
    // The start-file chooser's caption and file types are the launcher's own texts 42, 44, 45.
    startFileChooserText = [](int n) { return languageFileText(n); };
    SchnittstellenFensterPr(kHauptFenster);
}

// Line widths of blocks (145) and turnouts (146), with the preview image.
void lineWidthField(int gadget, int type) {
    if (gadget == kBlockLinienBreite && !plat::windowExists(kEinstellungenFenster)) return;
    if (gadget == kWeichenLinienBreite && FensterTabelle[kEinstellungenFenster] == 0) return;
    if (type == plat::EtChange) {
        const std::string typed = plat::gadgetText(gadget);
        const int64_t v = plat::parseIntPrefix(typed);
        if (v >= 16) {
            plat::setGadgetState(gadget, 15);
            plat::setGadgetText(gadget, "15");
        } else if (v >= 1 && plat::gadgetState(gadget) != int(v)) {
            // Setting the state rewrites the field: the user's text ("07") stays as typed.
            plat::setGadgetState(gadget, int(v));
            plat::setSpinText(gadget, typed);
        }
        // An empty text or a 0 is an entry on its way to a width: the state waits for it.
    } else if (type == plat::EtSpinUp || type == plat::EtSpinDown) {
        plat::setGadgetText(gadget, std::to_string(plat::gadgetState(gadget)));
    }
    paintLineWidthPreview();
}

// Interface type of a port chosen: the port's baud box chooses its first rate (its rates follow
// the type chosen at the one point, as a view).
void interfaceTypeChosen(int gadget) {
    plat::setGadgetState(gadget + 8, 0);
}

void confirmSettings() {
    if (!takeOverLauncherSettings()) return;
    // The rebuild closes the window (and forgets it as open) before window 0 is built anew.
    // Without window 0 or the panel there is nothing left to run: the program ends.
    if (!launcherReinitialise(ReinitLanguage::Kept)) launcherEnded = true;
}

void settingsGadget(int gadget, int type) {
    if (gadget == kEinstellungenOk) {
        confirmSettings();
    } else if (gadget == kEinstellungenAbbruch) {
        EinstellungenUebernehmenPr(0);  // closes the window
    } else if (gadget == kGeraeteManager) {
        GeraeteManagerStartenPr();
    } else if (gadget == kEinstellungenHilfe) {
        openHelp(3);
    } else if (gadget == 190 || gadget == 191) {
        AutoLadenDateiWaehlenPr(gadget == 190 ? 1 : 0);
    } else if ((gadget >= 120 && gadget <= 133) || gadget == kLauncherSettingsNumbers.extra(674) ||
               gadget == kLauncherSettingsNumbers.extra(675)) {
        FarbeWaehlenPr(gadget);
    } else if (gadget >= 195 && gadget <= 202) {
        if (type == plat::EtComboSelect) interfaceTypeChosen(gadget);
    } else if (gadget == kWeichenLinienBreite || gadget == kBlockLinienBreite) {
        lineWidthField(gadget, type);
    } else if (gadget >= 155 && gadget <= 157) {
        EinstellungenSpinGrenzenPr(gadget);
    } else if (gadget >= 166 && gadget <= 173) {
        KcuBusUmstellenPr(gadget);
    }
}

void keyReleased(int vk) {
    if (FensterTabelle[kEinstellungenFenster] != 0) return;
    switch (vk) {
        case 'S':
            ProgrammTasteStartenPr(1);
            break;
        case 'F':
            ProgrammTasteStartenPr(2);
            break;
        case 'E':
            ProgrammTasteStartenPr(3);
            break;
        case 'G':
            ProgrammTasteStartenPr(4);
            break;
        case 'L':
            ProgrammTasteStartenPr(5);
            break;
        case 'M':
            ProgrammTasteStartenPr(6);
            break;
        case 'T':
            openSettingsWindow();
            break;
        case 'D':
            SicherungFensterPr();
            break;
        case 'X':
            LauncherBeendenPr(1);
            break;
        default:
            break;
    }
}

// What the user has entered in the settings window and not yet confirmed: the window is built
// anew in another language and takes it back.
void closeRequest(int window) {
    if (window == kHauptFenster) {
        LauncherBeendenPr(1);
    } else if (window == kWebFenster || window == kUpgradeFenster || window == kAenderungenFenster) {
        plat::closeWindow(window);
    } else if (window == kEinstellungenFenster) {
        closeSettingsWindow();
    }
}

void menuChosen(int item) {
    if (item >= 1 && item <= 4) {
        if (item == Sprache || !languageInstalled(item)) return;
        // The menu, the popup, the buttons and the status line follow the texts as views.
        Sprache = int8_t(item);
        LauncherSpracheLesenPr();
        showLanguageNote();
        reopenSettingsWindowKeepingInput(kHauptFenster);
    } else if (item == 5) {
        WebFensterPr();
    } else if (item == 6) {
        UpgradeFensterPr();
    } else if (item == 7) {
        UpdatePruefenPr();
    } else if (item == 9) {
        openHelp(2);
    } else if (item == 10) {
        AenderungenFensterPr();
    } else if (item >= 11 && item <= 17) {
        static const int kFormate[7] = {0, 2, 4, 5, 6, 7, 11};
        InterfaceTypWaehlenPr(kFormate[item - 11]);
    } else if (item == 407) {
        InterfaceToolStartenPr();
    }
    // Popup items 402..406 do nothing.
}

void buttonClicked(int gadget) {
    switch (gadget) {
        case 2:
            ProgrammKnopfStartenPr(1);
            break;
        case 3:
            ProgrammKnopfStartenPr(2);
            break;
        case 4:
            ProgrammKnopfStartenPr(3);
            break;
        case 5:
            ProgrammKnopfStartenPr(4);
            break;
        case 6:
            ProgrammKnopfStartenPr(5);
            break;
        case 11:
            openSettingsWindow();
            break;
        case 8:
            SicherungFensterPr();
            break;
        case 12:
            LauncherBeendenPr(1);
            break;
        default:
            break;
    }
}

}  // namespace

// The status bar's window procedure: a left press on the two left fields opens the popup.
void LauncherFensterProcPr(int, int message, int64_t, int64_t lParam) {
    const int x = int(lParam & 0xFFFF);
    if (message == plat::WmLButtonDown && x >= 1 && x <= 148)
        plat::displayPopupMenu(kPopupMenue, kHauptFenster);
}

namespace {
void dispatch(const plat::Event& e);
}  // namespace

void launcherLoopStep(int waitMs) {
    if (KcuVorhanden != KcuVorhandenAlt) {
        KcuVorhandenAlt = KcuVorhanden;
        if (KcuVorhanden) {
            plat::closeWindow(kPanelRahmen);
            plat::closeWindow(kPanelFenster);
            PanelNeuAufgebaut = 1;
            if (!launcherFromPanelPoint()) launcherEnded = true;
        }
    }
    if (plat::waitWindowEvent(waitMs) == plat::EventNone) return;
    const plat::Event e = plat::currentEvent();
    dispatch(e);
    // The one point where every open view follows its data.
    views::refreshViews();
}

namespace {
void dispatch(const plat::Event& e) {
    switch (e.kind) {
        case plat::EventKey:
            if (e.type == plat::WmKeyDown && e.wParam == plat::VkF1) openHelp(2);
            // Esc in the settings window closes it without taking the values.
            if (e.type == plat::WmKeyDown && e.wParam == plat::VkEscape && e.window == kEinstellungenFenster)
                settingsGadget(kEinstellungenAbbruch, plat::EtLeftClick);
            // A start key starts as its released, also with Alt: the button's underlined letter.
            if (e.type == plat::WmKeyUp || e.type == plat::WmSysKeyUp) keyReleased(int(e.wParam));
            break;
        case plat::EventCloseWindow:
            closeRequest(e.window);
            break;
        case plat::EventMenu:
            menuChosen(e.gadget);
            break;
        case plat::EventGadget:
            // A gadget's event that waited in the queue while its window was closed (the settings
            // window goes when window 0 is built anew) has nothing left to act on.
            if (plat::gadgetWindow(e.gadget) != e.window) break;
            if (plat::gadgetWindow(e.gadget) == kPanelFenster)
                buttonClicked(e.gadget);
            else
                settingsGadget(e.gadget, e.type);
            break;
        case plat::EventActivateWindow:
            // The frame, activated by a click on its edge, gives the keyboard to the panel. A
            // report that comes late, once another window has taken over (a window manager
            // activates each window it puts on the screen), takes the keyboard from nobody.
            if (FensterTabelle[kEinstellungenFenster] == 0 && e.window == kPanelRahmen &&
                plat::activeWindow() == kPanelRahmen)
                plat::activateWindow(kPanelFenster);
            break;
        case plat::EventMessage:
            if (e.type == plat::WmFensterMeldung && e.lParam == 9) KcuMenueTitelPr();
            break;
        case plat::EventStatusBar:
            LauncherFensterProcPr(e.window, e.type, e.wParam, e.lParam);
            break;
        case plat::EventMoveWindow:
            if (e.window == kHauptFenster) placePanelWindows(false);
            break;
        default:
            break;
    }
}
}  // namespace
