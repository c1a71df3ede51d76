#include "desk/locos/controller_windows.h"

#include <QImage>
#include <algorithm>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "common/desk_preferences.h"
#include "common/geometry.h"
#include "common/language.h"
#include "common/loco_pictures.h"
#include "common/program_windows.h"
#include "common/tooltips.h"
#include "common/views.h"
#include "desk/base/desk_numbers.h"
#include "desk/base/globals.h"
#include "desk/base/main_window.h"
#include "desk/base/worker.h"
#include "desk/interlocking/diagram_clicks.h"
#include "desk/locos/controller_commands.h"
#include "desk/locos/controller_events.h"
#include "desk/locos/loco_assignment.h"
#include "desk/locos/loco_list.h"
#include "desk/locos/speed_steps.h"
#include "desk/server/server_link.h"
#include "layout/operation_state.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/fonts.h"
#include "platform/gui.h"
#include "platform/gui_fit.h"
#include "platform/image.h"
#include "platform/paths.h"
#include "platform/sound.h"
#include "platform/text.h"

ReglerDaten ReglerTabelle[61];

namespace {

bool restoring = false;

// Each controller's title as its parts: what it says first, then what may go, last first.
struct KeptTitle {
    MessageText title;
    std::vector<MessageText> spares;
    // What the caption says where even the title alone is too long for it, longest first: the
    // first that fits, else the shortest (none: the title).
    std::vector<MessageText> last;
    std::string whole() const {
        std::string t = title.str();
        for (const MessageText& s : spares) t += s.str();
        return t;
    }
};
std::mutex titleLock;
KeptTitle titles[kControllerCount + 1];

std::string collapsedBlanks(const std::string& t) {
    std::string out;
    for (char c : plat::trimBlanks(t))
        if (c != ' ' || out.empty() || out.back() != ' ') out += c;
    return out;
}

// The title as the caption holds it: a window manager gives a small window's caption room
// beside its icon and up to three buttons, and cuts a longer title in its middle, so that
// neither the controller nor the address would show. Measured as the other windows fitted to
// their titles measure it: in the bold caption font with the title bar's chrome.
std::string fittedTitle(int window, const KeptTitle& k) {
    const int breite = plat::windowWidth(window);
    const auto fits = [breite](const std::string& t) { return plat::titleBarWidth(0, t) <= breite; };
    const std::string whole = k.whole();
    if (fits(whole)) return whole;
    for (size_t keep = k.spares.size(); keep > 0; --keep) {
        std::string shorter = k.title.str();
        for (size_t i = 0; i < keep; ++i) shorter += k.spares[i].str();
        const std::string t = collapsedBlanks(shorter);
        if (fits(t)) return t;
    }
    const std::string t = collapsedBlanks(k.title.str());
    if (fits(t) || k.last.empty()) return t;
    for (const MessageText& m : k.last)
        if (fits(m.str())) return m.str();
    return k.last.back().str();
}

void showTitle(int n) {
    plat::runOnGuiThread([n] {
        const int w = controllerWindow(n);
        if (!plat::windowExists(w)) return;
        std::lock_guard<std::mutex> l(titleLock);
        if (!titles[n].title.empty()) plat::setWindowTitle(w, fittedTitle(w, titles[n]));
    });
}

// Unnumbered labels of controller n get numbers of their own, beyond every numbered gadget.
int labelGadget(int n, int i) {
    return 30000 + 10 * n + i;
}

std::string t(int n) {
    return languageFileText(n);
}

void setToolTip(int g, const std::string& text) {
    if (plat::gadgetExists(g)) TooltipSetzenPr(0, g, text);
}

void show(int g, bool on) {
    if (plat::gadgetExists(g)) plat::hideGadget(g, !on);
}

// The pictures of the controller windows: direction, light, horn, stop, sound, electric
// coupling and the empty placeholder.
void createControllerPictures() {
    if (plat::imageExists(49)) return;
    const plat::Colour schwarz = plat::rgb(0, 0, 0), grau = plat::rgb(128, 128, 128),
                       gelb = plat::rgb(255, 220, 0), rot = plat::rgb(220, 0, 0), blau = plat::rgb(0, 0, 200),
                       hell = plat::rgb(240, 240, 240);
    for (int nr = 49; nr <= 58; ++nr) {
        plat::createImage(nr, 30, 20, hell);
        if (!plat::startDrawing(nr)) continue;
        switch (nr) {
            case 49:
                plat::triangle(22, 4, 22, 16, 6, 10, schwarz);
                break;  // forward: arrow left to right
            case 50:
                plat::triangle(8, 4, 8, 16, 24, 10, schwarz);
                break;
            case 51:
                plat::circle(15, 10, 6, gelb);
                plat::circleOutline(15, 10, 6, schwarz);
                break;
            case 52:
                plat::circleOutline(15, 10, 6, grau);
                break;
            case 53:
                plat::triangle(8, 10, 22, 3, 22, 17, blau);
                plat::box(5, 7, 4, 6, blau);
                break;
            case 54:
                plat::triangle(8, 10, 22, 3, 22, 17, grau);
                plat::box(5, 7, 4, 6, grau);
                break;
            case 55:
                plat::box(8, 3, 14, 14, rot);
                break;
            case 56:
                plat::box(8, 3, 14, 14, grau);
                break;
            case 57:
                plat::box(9, 7, 4, 6, schwarz);
                plat::triangle(13, 7, 19, 3, 19, 17, schwarz);
                break;
            case 58:
                plat::box(5, 8, 20, 4, blau);
                plat::box(13, 4, 4, 12, blau);
                break;
            default:
                break;
        }
        plat::stopDrawing();
    }
    plat::createImage(313, 10, 10, hell);
    createTachoPictures();
}

// Where controller n opens: its stored place; a controller that has none (its standard place
// in the preferences, or nothing at all) takes its standard place within the main window's
// diagram area, so that it covers none of the main window's menus and tool bar.
WindowPlace openingPlace(int n) {
    const ReglerDaten& r = ReglerTabelle[n];
    const WindowPlace standard = {controllerStandardX(n), controllerStandardY(n)};
    const bool stored = !(r.x == standard.x && r.y == standard.y) && !(r.x == 0 && r.y == 0);
    if (stored || !plat::windowExists(kHauptFenster)) return {r.x, r.y};
    return placeBelowMainMenus(standard.x, standard.y);
}

// The open window's place goes into the record (it opens there next time).
bool keepPlace(int n) {
    const int w = controllerWindow(n);
    if (!plat::windowExists(w)) return false;
    ReglerTabelle[n].x = plat::windowX(w);
    ReglerTabelle[n].y = plat::windowY(w);
    return true;
}

}  // namespace

bool controllerMasked(int n) {
    if (n < 1 || n > kControllerCount) return false;
    return n < 32 ? ((RegMask >> n) & 1) != 0 : ((RegMask1 >> (n - 31)) & 1) != 0;
}

void setControllerMask(int n, bool on) {
    if (n < 1 || n > kControllerCount) return;
    std::lock_guard<std::mutex> l(serverLogInLock);
    std::atomic<int32_t>& maske = n < 32 ? RegMask : RegMask1;
    const auto bit = static_cast<int32_t>(1u << (n < 32 ? n : n - 31));
    if (on)
        maske.fetch_or(bit);
    else
        maske.fetch_and(~bit);
    // The worker's refill may have run between the loco's assignment and this bit: the window
    // that opens now logs its slot loco in itself.
    if (on && ComZustandLetzter == 5 && ReglerTabelle[n].decoderSystem > 0) addServerLogInLocked(n);
    if (!on) dropServerLogInsLocked(n);
}

namespace {
void openControllerWindow(int n, int flag);
}  // namespace

int ReglerFensterOeffnenPr(int n, int flag) {
    createControllerPictures();
    if (n == 0) {
        for (int k = 1; k <= kControllerCount && n == 0; ++k)
            if (!controllerMasked(k)) n = k;
        if (n == 0) return 0;
    }
    if (n < 1 || n > kControllerCount) return 0;
    // Opened by the user, the window puts its stored loco on the controller, which goes to the
    // server: without the link it stays closed, as it stays open when closing would release the
    // loco, and the loco stays stored for the opening after the log-in.
    std::string stored;
    withServerLogInsLocked([&] { stored = ReglerTabelle[n].lokName; });
    if (flag && !restoring && !plat::trimBlanks(stored).empty() && switchingNeedsServer(201, n)) return 0;
    // The worker's ramps and bus values use the controller's record (its loco, address, steps)
    // in every cycle: the window gives it its loco with the worker standing.
    withWorkerStopped([&] { openControllerWindow(n, flag); });
    return 0;
}

namespace {

void openControllerWindow(int n, int flag) {
    FensterRahmenMerkenPr(kHauptFenster);
    ReglerDaten& r = ReglerTabelle[n];
    const int w = controllerWindow(n), g = controllerGadget(n, 0);
    // A window made anew where one is open (the loco database arrived) stays where the user put
    // it: its place is the record's from now on, as when it closes.
    const bool wasOpen = keepPlace(n);
    int flags = plat::WinTitleBar | plat::WinSystemMenu | plat::WinInvisible | plat::WinTool;
    // As every desk window: Ctrl held while it opens puts it in the middle of the screen.
    if (plat::ctrlKeyDown()) flags |= plat::WinScreenCentered;
    const WindowPlace place = wasOpen ? WindowPlace{r.x, r.y} : openingPlace(n);
    // As high as its layout without options, so that the lowest option box keeps off the edge.
    if (!plat::openWindow(w, place.x, place.y, 199, 118, "", flags, kHauptFenster)) return;
    ReglerFensterTabelle[n].handle = w;
    ReglerFensterTabelle[n].fenster = w;
    // The title names the controller until a loco (or none) is assigned.
    setControllerTitle(n, " " + messageText(260) + " " + plat::zeroPad(n, 2));
    TastenkuerzelSetzenPr(w);
    forgetControllerColours(n);
    plat::useGadgetList(w);

    // The combo and the two displays start a little to the right, so that "Loco" and "Now" show
    // whole in the window's font left of them.
    // A loco is chosen by its name typed or by its entry picked from the open list, never by
    // browsing: Up and Down step the speed, as everywhere in the window.
    plat::comboGadget(g + 1, 29, 2, 99, 21, plat::GfEditable | plat::GfSorted | plat::GfChosenFromOpenList);
    plat::setComboListWidth(g + 1, 274);
    // The arrows drive the loco from the speed and the delay field too: typed numbers stay theirs.
    plat::spinGadget(g + 12, 120, 55, 50, 18, 0, 255, plat::GfWindowArrows);
    plat::spinGadget(g + 2, 150, 2, 48, 22, 0, 31, plat::GfWindowArrows);
    plat::trackBarGadget(g + 3, 20, 26, 170, 20, 0, 31, plat::GfWindowArrows);
    plat::textGadget(g + 4, 27, 53, 21, 20, "0", plat::GfRight | plat::GfBorder);
    plat::textGadget(g + 5, 48, 53, 36, 20, "", plat::GfRight | plat::GfBorder);
    plat::frameGadget(labelGadget(n, 0), 116, 45, 78, 30, "");
    plat::checkBoxGadget(g + 11, 176, 56, 16, 16, "");
    static const int bilder[5] = {49, 52, 54, 55, 57};
    for (int i = 0; i < 5; ++i)
        plat::buttonImageGadget(g + 6 + i, 5 + 35 * i, 82, 35, 24, plat::imageCopy(bilder[i]),
                                i == 4 ? plat::GfDisabled : 0);
    // The three option boxes 11 pixels each, 2 apart, so that they read as three boxes.
    plat::checkBoxGadget(g + 14, 182, 77, 11, 11, "");
    plat::checkBoxGadget(g + 32, 182, 90, 11, 11, "");
    plat::imageGadget(g + 33, 1, 94, 11, 90, 313);
    show(g + 33, false);
    plat::checkBoxGadget(g + 13, 182, 103, 11, 11, "");
    plat::imageGadget(g + 15, 2, 90, 194, 90, 313);
    show(g + 15, false);
    for (int i = 1; i <= 16; ++i) {
        const int x = i <= 8 ? 172 - 24 * (i - 1) : 172 - 24 * (i - 9);
        plat::buttonGadget(g + 15 + i, x, i <= 8 ? 118 : 140, 24, 20, "F" + std::to_string(i),
                           plat::GfToggle);
        show(g + 15 + i, false);
    }
    // Each label ends a few pixels before the gadget right of it.
    plat::textGadget(labelGadget(n, 1), 2, 8, 25, 16, "");
    plat::textGadget(labelGadget(n, 2), 2, 56, 23, 16, "");
    plat::textGadget(labelGadget(n, 3), 132, 8, 20, 16, "");
    plat::textGadget(labelGadget(n, 4), 2, 30, 18, 16, "");
    plat::textGadget(labelGadget(n, 5), 87, 56, 28, 18, "");
    setControllerTexts(n);

    // The loco list fills the combo at the main loop's refresh, at the end of this pass.
    plat::setGadgetState(g + 12, r.verzoegerung);
    plat::setGadgetText(g + 12, std::to_string(r.verzoegerung));
    plat::setGadgetState(g + 11, r.rampe);
    plat::setGadgetState(g + 13, r.bildOption);
    plat::setGadgetState(g + 14, r.funktionOption);
    plat::setGadgetState(g + 32, r.tachoOption);
    plat::setGadgetState(g + 2, 0);
    plat::setGadgetText(g + 2, "0");

    if (r.funktionOption || r.tachoOption) ReglerFensterAnpassenPr(n);
    if (!r.lokName.empty()) {
        const int32_t vorher = foundLocoIndex;
        if (LokSuchenPr(r.lokName, 0)) {
            const LokDaten& l = LokListe[static_cast<size_t>(foundLocoIndex)];
            if (plat::fileReadable(l.soundDatei)) plat::disableGadget(g + 10, false);
            foundLocoIndex = vorher;
            plat::setGadgetText(g + 1, r.lokName);
            ReglerLokZuweisenPr(n);
            if (r.bildOption) ReglerFensterAnpassenPr(n);
            if (plat::fileSize(r.bildDatei) <= 0) plat::disableGadget(g + 13, true);
        } else if (LokListe.empty()) {
            // No database yet (the server sends it after the log-in): the stored loco waits for
            // it, shown and kept, and the controller takes it when it arrives.
            foundLocoIndex = vorher;
            plat::disableGadget(g + 13, true);
            plat::setGadgetText(g + 1, r.lokName);
        } else {
            foundLocoIndex = vorher;
            withServerLogInsLocked([&] { r.lokName.clear(); });
            plat::disableGadget(g + 13, true);
            plat::setGadgetText(g + 1, "");
            ReglerLokZuweisenPr(n);
            plat::setActiveGadget(g + 1);
        }
    } else {
        plat::disableGadget(g + 13, true);
        plat::setActiveGadget(g + 1);
    }
    plat::redrawWindow(w);
    if (flag) plat::showWindow(w, true);
    setControllerMask(n, true);
}

}  // namespace

void setControllerTitle(int n, const MessageText& title, const std::vector<MessageText>& spares,
                        const std::vector<MessageText>& last) {
    if (n < 1 || n > kControllerCount) return;
    {
        std::lock_guard<std::mutex> l(titleLock);
        titles[n] = {title, spares, last};
    }
    showTitle(n);
}

void markControllerTitleSlot(int n, int slot) {
    if (n < 1 || n > kControllerCount) return;
    {
        std::lock_guard<std::mutex> l(titleLock);
        KeptTitle& k = titles[n];
        const std::string mark = "  (" + std::to_string(slot) + ")";
        const std::string whole = k.whole();
        const size_t p = whole.find(mark);
        if (p == std::string::npos) {
            (k.spares.empty() ? k.title : k.spares.back()) += mark;
        } else if (p + mark.size() != whole.size()) {
            k.title = MessageText(whole.substr(0, p) + mark);
            k.spares.clear();
        }
    }
    showTitle(n);
}

void fitLocoComboList(int n) {
    // Measured on the window thread, after the entries written before (from either thread).
    plat::runOnGuiThread([n] {
        const int combo = controllerGadget(n, 1);
        if (plat::gadgetExists(combo))
            plat::setComboListWidth(combo, std::max(274, plat::comboWidestItemWidth(combo)));
    });
}

views::View controllerTitlesView() {
    views::View v;
    v.name = "controller titles";
    for (int n = 1; n <= kControllerCount; ++n) v.alsoShows.push_back({controllerWindow(n), -1});
    v.isOpen = [] {
        for (int n = 1; n <= kControllerCount; ++n)
            if (plat::windowExists(controllerWindow(n))) return true;
        return false;
    };
    // What controller n's caption holds of its kept title now; false when it has none.
    const auto wanted = [](int n, std::string& want) {
        const int w = controllerWindow(n);
        if (!plat::windowExists(w)) return false;
        std::lock_guard<std::mutex> l(titleLock);
        if (titles[n].title.empty()) return false;
        want = fittedTitle(w, titles[n]);
        return true;
    };
    v.refresh = [wanted] {
        std::string want;
        for (int n = 1; n <= kControllerCount; ++n)
            if (wanted(n, want) && plat::windowTitle(controllerWindow(n)) != want)
                plat::setWindowTitle(controllerWindow(n), want);
    };
    v.diff = [wanted]() -> std::string {
        std::string want;
        for (int n = 1; n <= kControllerCount; ++n)
            if (wanted(n, want) && plat::windowTitle(controllerWindow(n)) != want)
                return "controller " + std::to_string(n) + " is titled \"" +
                       plat::windowTitle(controllerWindow(n)) + "\", its title is \"" + want + "\"";
        return "";
    };
    return v;
}

std::string controllerTitle(int n) {
    if (n < 1 || n > kControllerCount) return std::string();
    std::lock_guard<std::mutex> l(titleLock);
    return titles[n].whole();
}

void setNoSlotTitle(int n) {
    if (n < 1 || n > kControllerCount) return;
    {
        std::lock_guard<std::mutex> l(titleLock);
        titles[n] = {" R: " + plat::zeroPad(n, 2) + " - " + messageText(697), {}, {messageText(697)}};
    }
    showTitle(n);
}

void setControllerTexts(int n) {
    const int w = controllerWindow(n), g = controllerGadget(n, 0);
    if (n < 1 || n > kControllerCount || !plat::windowExists(w)) return;
    // The title the controller has (its name, what the assignment wrote, or that its slot loco
    // cannot run), in the new language.
    showTitle(n);
    setToolTip(g + 1, t(264));
    setToolTip(g + 12, t(268) + "\n" + t(269));
    setToolTip(g + 11, t(265) + "\n" + t(266) + "\n" + t(267));
    static const int tips[5] = {270, 271, 272, 273, 274};
    for (int i = 0; i < 5; ++i) setToolTip(g + 6 + i, t(tips[i]));
    setToolTip(g + 14, t(265) + "\n" + t(275));
    setToolTip(g + 32, t(265) + "\n" + t(282));
    setToolTip(g + 13, t(265) + "\n" + t(276));
    for (int i = 1; i <= 16; ++i)
        setToolTip(g + 15 + i, t(277) + " " + std::to_string(i) + " " + t(i <= 8 ? 278 : 499));
    static const int captions[5] = {233, 261, 262, 262, 263};
    for (int i = 0; i < 5; ++i) plat::setGadgetText(labelGadget(n, i + 1), t(captions[i]));
    // The speed shown keeps its value, with the new language's decimal separator.
    const std::string km = plat::gadgetText(g + 5);
    if (!plat::trimBlanks(km).empty())
        plat::setGadgetText(
            g + 5, plat::formatShownFraction(plat::parseDoublePrefix(plat::withDecimalPoint(km)), 1));
}

void setOpenControllersTexts() {
    for (int n = 1; n <= kControllerCount; ++n) setControllerTexts(n);
}

int ReglerFensterAnpassenPr(int n) {
    if (n < 1 || n > kControllerCount) return 0;
    const int w = controllerWindow(n), g = controllerGadget(n, 0);
    if (!plat::windowExists(w)) return 0;
    ReglerDaten& r = ReglerTabelle[n];
    int e = 12;
    const bool fkt = r.funktionOption, tacho = r.tachoOption, bild = r.bildOption;
    if (fkt) {
        e = 56;
        bool an1 = false, an2 = false;
        if (!r.lokName.empty()) {
            if (r.protokoll > 0) {
                an1 = an2 = true;
            } else if (r.funktionen1) {
                an1 = true;
                an2 = r.funktionen2 != 0;
            }
        }
        for (int i = 0; i < 16; ++i) {
            show(g + 16 + i, true);
            plat::disableGadget(g + 16 + i, !(i < 8 ? an1 : an2));
        }
        if (r.protokoll == 0 && r.funktionen1) {
            ReglerFunktionenAnzeigenPr(n);
            if (r.funktionen2) ReglerFunktionen2AnzeigenPr(n);
        }
    } else {
        for (int i = 0; i < 16; ++i) show(g + 16 + i, false);
    }
    if (tacho) {
        TachoZeichnenPr(n, g, 0);
        plat::resizeGadget(g + 33, 1, fkt ? 166 : 119, plat::imageWidth(183 + n), plat::imageHeight(183 + n));
        plat::setGadgetImage(g + 33, 183 + n);
        show(g + 33, true);
        e += fkt ? 90 : 86;
    } else {
        show(g + 33, false);
    }
    bool bildGezeigt = false;
    if (bild && plat::fileSize(r.bildDatei) > 0) {
        if (loadLocoPicture(600 + n, r.bildDatei)) {
            const int y = fkt && tacho ? 252 : fkt ? 160 : tacho ? 200 : 115;
            e += fkt && tacho ? -4 : fkt ? -6 : tacho ? -10 : -9;
            const int h = plat::imageHeight(600 + n);
            e += h > 150 ? 160 : h + 12;
            plat::resizeGadget(g + 15, 2, y, plat::imageWidth(600 + n), h);
            plat::setGadgetImage(g + 15, 600 + n);
            show(g + 15, true);
            bildGezeigt = true;
        }
    }
    if (!bildGezeigt) show(g + 15, false);
    plat::resizeWindow(w, 199, !fkt && !tacho && !bild ? 118 : e + 106);
    plat::redrawWindow(w);
    return 0;
}

void takeTypedControllerLoco(int n) {
    const int combo = controllerGadget(n, 1);
    if (!plat::gadgetExists(combo)) return;
    // A name completed from a loco's entry but typed in another case names that loco.
    const int item = plat::gadgetState(combo);
    if (item >= 0) {
        const std::string entry = plat::gadgetItemText(combo, item);
        if (plat::gadgetText(combo) != entry && plat::equalIgnoringCase(plat::gadgetText(combo), entry))
            plat::setGadgetText(combo, entry);
    }
    // Another loco goes to the server (the release, the put-on): without the link the change is
    // refused and the combo names the loco the controller keeps.
    if (plat::gadgetText(combo) == controllerLocoName(n)) return;
    if (switchingNeedsServer(201, n))
        plat::setGadgetText(combo, controllerLocoName(n));
    else
        queueCommand(AuftragReglerLok, n, 0, 0, 0, 0, 0, plat::gadgetText(combo));
}

int ReglerFensterSchliessenPr(int window) {
    const int n = window - kReglerFensterBasis;
    if (n < 1 || n > kControllerCount) return 0;
    // The release goes to the server: without the link the window stays, its loco on it.
    if (!controllerLocoName(n).empty() && switchingNeedsServer(201, n)) return 0;
    // A name typed and not yet taken (the close box takes no focus) is the controller's loco.
    if (plat::windowExists(window)) takeTypedControllerLoco(n);
    keepPlace(n);
    // The release needs nothing of the window: it closes at once, whenever the worker gets to it.
    queueCommand(AuftragReglerFreigeben, n);
    if (plat::windowExists(window)) plat::closeWindow(window);
    ReglerFensterTabelle[n].handle = 0;
    return 0;
}

int ReglerFensterAlleSchliessenPr() {
    for (int n = 1; n <= kControllerCount; ++n) {
        if (!controllerMasked(n)) continue;
        const int w = controllerWindow(n);
        if (!plat::windowExists(w)) continue;
        keepPlace(n);
        plat::closeWindow(w);
        ReglerFensterTabelle[n].handle = 0;
    }
    return 0;
}

int ReglerFensterAlleOeffnenPr() {
    restoring = true;
    // One stop of the worker for all of them.
    withWorkerStopped([] {
        for (int n = 1; n <= kControllerCount; ++n)
            if (controllerMasked(n)) ReglerFensterOeffnenPr(n, 0);
    });
    restoring = false;
    for (int n = 1; n <= kControllerCount; ++n)
        if (controllerMasked(n) && plat::windowExists(controllerWindow(n)))
            plat::showWindow(controllerWindow(n), true);
    // The windows' own events (focus, first paint) and what the user did meanwhile stay queued:
    // the main loop handles them next.
    return 0;
}

int controllerDecoderKind(int n) {
    return n >= 1 && n <= kControllerCount ? ReglerTabelle[n].decoderSystem : 0;
}

std::string controllerLocoName(int n) {
    return n >= 1 && n <= kControllerCount ? ReglerTabelle[n].lokName : std::string();
}

bool controllerWindowsRebuilding() {
    return restoring;
}

void resetControllerSlots() {
    // No loco is held here any more: the restored windows assign theirs afresh, without first
    // telling the server of a release. Their registrations in the address index go with them, so
    // that none is left where a loco was before (a database may have moved it).
    for (int n = 1; n <= kControllerCount; ++n) unregisterControllerLoco(n);
    withServerLogInsLocked([] {
        for (ReglerDaten& r : ReglerTabelle) {
            r.slot = 255;
            r.lok = -1;
            r.belegt = 0;
            // The server's echo held back the reports of the loco let go, on its old address: the
            // loco assigned afresh (perhaps moved by the database) reports for itself.
            r.meldeSperrzeit.clear();
            // The holds after a halt and after a slot report belong to the slot let go: the slot
            // assigned afresh takes the user's speeds at once, and no stop goes out for it later.
            r.slotSperrzeit.clear();
        }
    });
    for (int n = 1; n <= kControllerCount; ++n) {
        ReglerClientTabelle[n].meldeSperrzeit.clear();
        ReglerSperrzeitTabelle[n].clear();
    }
}

void controllersFromSettings() {
    for (int n = 1; n <= kControllerCount; ++n) {
        const ControllerSettings& s = controllerSettings[n];
        ReglerDaten& r = ReglerTabelle[n];
        r.x = s.x, r.y = s.y;
        r.lokName = s.lok;
        r.belegt = static_cast<uint8_t>(s.zustand);
        r.verzoegerung = s.verzoegerung;
        r.rampe = static_cast<uint8_t>(s.rampOn);
        r.bildOption = static_cast<uint8_t>(s.pictureOn);
        r.funktionOption = static_cast<uint8_t>(s.functionsOn);
        r.tachoOption = static_cast<uint8_t>(s.speedometerOn);
    }
}

void controllersToSettings() {
    for (int n = 1; n <= kControllerCount; ++n) {
        ControllerSettings& s = controllerSettings[n];
        const ReglerDaten& r = ReglerTabelle[n];
        s.x = r.x, s.y = r.y;
        s.lok = r.lokName;
        s.zustand = static_cast<int8_t>(r.belegt);
        s.verzoegerung = r.verzoegerung;
        s.rampOn = static_cast<int8_t>(r.rampe);
        s.pictureOn = static_cast<int8_t>(r.bildOption);
        s.functionsOn = static_cast<int8_t>(r.funktionOption);
        s.speedometerOn = static_cast<int8_t>(r.tachoOption);
    }
}

namespace {
const ReglerDaten* record(int n) {
    return n >= 1 && n <= kControllerCount ? &ReglerTabelle[n] : nullptr;
}
}  // namespace

bool controllerInUse(int n) {
    return record(n) && record(n)->belegt != 0;
}

bool controllerReverse(int n) {
    return record(n) && record(n)->richtung != 0;
}

bool controllerLight(int n) {
    return record(n) && record(n)->licht != 0;
}

bool controllerHorn(int n) {
    return record(n) && record(n)->horn != 0;
}

int controllerCurrentStep(int n) {
    return record(n) ? record(n)->aktuelleStufe : 0;
}

void controllerMarkDirectionChange(int n) {
    if (n < 1 || n > kControllerCount) return;
    ReglerTabelle[n].umkehrZustand = 1;
    ReglerTabelle[n].stufeVorUmkehr = ReglerTabelle[n].aktuelleStufe;
}

void controllerSetOption(int n, int option, int value) {
    if (n < 1 || n > kControllerCount) return;
    ReglerDaten& r = ReglerTabelle[n];
    const uint8_t v = static_cast<uint8_t>(value != 0);
    if (option == 1)
        r.bildOption = v;
    else if (option == 2)
        r.funktionOption = v;
    else if (option == 3)
        r.tachoOption = v;
}

void controllerPopupText(int n, int position, const std::string& text) {
    if (n < 1 || n > kControllerCount || position < 0 || position > 1) return;
    if (plat::menuExists(kRunningTimesPopup)) plat::setMenuItemText(kRunningTimesPopup, position + 1, text);
}

namespace {

// "00012 Min, 34 Sek    0000:12:34 Std"
std::string runningTime(int64_t t) {
    return plat::zeroPad(static_cast<int>(t / 60), 5) + " Min, " +
           plat::zeroPad(static_cast<int>(t % 60), 2) + " Sek" + "    " +
           plat::zeroPad(static_cast<int>(t / 3600), 4) + ":" +
           plat::zeroPad(static_cast<int>(t / 60 % 60), 2) + ":" +
           plat::zeroPad(static_cast<int>(t % 60), 2) + " Std";
}

}  // namespace

void fillRunningTimes(int n) {
    const std::string name = controllerLocoName(n);
    const LokDaten* found = name.empty() ? nullptr : findLoco(name, 0);
    if (!found) return;
    const LokDaten& l = *found;
    const bool laeuft = l.laufStart.isSet();
    const int64_t lauf = laeuft ? static_cast<int64_t>(l.laufStart.age() / 1000) : 0;
    controllerPopupText(n, 1, languageText(650) + "\t" + runningTime(l.laufzeit + lauf));
    controllerPopupText(n, 0, languageText(651) + "\t" + (laeuft ? runningTime(lauf) : languageText(652)));
}

int controllerLocoAddress(int n) {
    return controllerInUse(n) ? ReglerTabelle[n].adresse : 0;
}

bool controllerWindowOpen(int n) {
    return controllerMasked(n);
}

namespace {
// Digits of a decoder system's addresses: SX1 up to 99, short DCC up to 127, MM up to 255, the
// others up to 9999.
int addressDigits(int system) {
    switch (system) {
        case 0:
            return 2;
        case 5:
        case 6:
        case 7:
        case 8:
            return 3;
        default:
            return 4;
    }
}
}  // namespace

void controllerSlotAssigned(int n, int locoIndex, int slot, int32_t client, int speed, int light) {
    if (n < 1 || n > kControllerCount || slot < 0 || slot > 31) return;
    ReglerDaten& r = ReglerTabelle[n];
    if (locoIndex < 0 || static_cast<size_t>(locoIndex) >= LokListe.size()) {
        r.slot = static_cast<uint8_t>(slot);
        r.belegt = 1;
        return;
    }
    const LokDaten& l = LokListe[static_cast<size_t>(locoIndex)];
    const int sys = l.format < 21 ? l.format : 0;
    const int adresse = sys > 0 ? l.adresse2 : l.adresse;
    ReglerClientDaten& k = ReglerClientTabelle[n];
    k.verbindung = client;
    k.lokIndex = locoIndex;
    k.slot = slot;
    k.adresse = adresse;
    k.protokoll = l.format;
    // The log-in rebuild reads these fields on the worker while the window thread assigns locos.
    withServerLogInsLocked([&] {
        r.belegt = 1;
        r.lok = locoIndex;
        r.lokName = l.name;
        r.protokoll = r.decoderSystem = static_cast<uint8_t>(sys);
        r.adresse = static_cast<int16_t>(adresse);
    });
    const int g = controllerGadget(n, 0);
    const int stufen = decoderSystemNumbers[sys][1];
    const int bild = stufen == 14 ? 180 : stufen == 28 ? 181 : stufen >= 126 ? 182 : 0;
    if (bild != 0 && plat::gadgetExists(g + 33)) plat::setGadgetImage(g + 33, bild);
    const std::string adressText = plat::zeroPad(adresse, addressDigits(sys));
    setControllerTitle(n, MessageText(" R: " + plat::zeroPad(n, 2) + ", A: " + adressText),
                       {MessageText(", " + decoderSystemNames[sys] + "  (" + std::to_string(slot) + ")")});
    TachoZeichnenPr(n, g, 1);
    r.slot = static_cast<uint8_t>(slot);
    r.richtung = static_cast<uint8_t>((speed >> 7) & 1);
    r.licht = light != 0 ? 1 : 0;
}

void controllerSlotLost(int n) {
    if (n < 1 || n > kControllerCount) return;
    ReglerTabelle[n].slot = 255;
    // The title says that the loco cannot run any more.
    if (plat::windowExists(controllerWindow(n))) setNoSlotTitle(n);
    if (plat::gadgetExists(controllerGadget(n, 4)))
        plat::setGadgetFrontColour(controllerGadget(n, 4), plat::rgb(255, 0, 0));
}

int32_t controllerClient(int n) {
    return n >= 1 && n <= kControllerCount ? ReglerClientTabelle[n].verbindung : 0;
}

void controllerHoldReports(int n, uint64_t ms) {
    if (n >= 1 && n <= kControllerCount) ReglerTabelle[n].meldeSperrzeit.setAfter(ms);
}

void controllerRefreshIn(int n, uint64_t ms) {
    if (n >= 1 && n <= kControllerCount) ReglerClientTabelle[n].meldeSperrzeit.setAfter(ms);
}

namespace {
// The link tells the server after every log-in which loco stands on each open controller.
const bool controllerLocosGiven = [] {
    controllerLocosForServer = [] {
        std::vector<ControllerLoco> locos;
        for (int c = 1; c <= kControllerCount; ++c)
            if (controllerWindowOpen(c))
                locos.push_back(
                    {c, controllerDecoderKind(c), controllerLocoName(c), controllerLocoAddress(c)});
        return locos;
    };
    return true;
}();
}  // namespace
