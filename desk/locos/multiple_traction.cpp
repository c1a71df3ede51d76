#include "desk/locos/multiple_traction.h"

#include <functional>
#include <map>
#include <memory>
#include <set>

#include "common/desk_preferences.h"
#include "common/geometry.h"
#include "common/language.h"
#include "common/tooltips.h"
#include "desk/base/desk_numbers.h"
#include "desk/base/globals.h"
#include "desk/base/main_window.h"
#include "desk/base/worker.h"
#include "desk/locos/controller_commands.h"
#include "desk/locos/controller_windows.h"
#include "desk/locos/loco_list.h"
#include "desk/locos/speed_steps.h"
#include "desk/server/server_link.h"
#include "desk/timetable/timetable_switching.h"
#include "layout/operation_state.h"
#include "layout/services.h"
#include "platform/gui.h"
#include "platform/text.h"

thread_local std::string followingLeadName;

namespace {

// Gadgets of set n: the active box, the four name combos, the follows and reverse boxes of the
// coupled locos 2..4, speed, light and FN.
int activeBox(int n) {
    return 512 + n;
}
int nameCombo(int n, int k) {
    static const int basis[5] = {0, 480, 488, 496, 504};
    return basis[k] + n;
}
int followsBox(int n, int k) {
    static const int basis[5] = {0, 0, 520, 528, 536};
    return basis[k] + n;
}
int reverseBox(int n, int k) {
    static const int basis[5] = {0, 0, 544, 552, 560};
    return basis[k] + n;
}
int speedBox(int n) {
    return 576 + n;
}
int lightBox(int n) {
    return 568 + n;
}
int fnBox(int n) {
    return 584 + n;
}

void closeWindow10() {
    if (plat::windowExists(kDoppeltraktionFenster)) {
        FensterPositionMerkenPr(storedWindowHandle(kDoppeltraktionFenster));
        plat::closeWindow(kDoppeltraktionFenster);
        markWindowClosed(kDoppeltraktionFenster);
    }
    pressToolbarButton(kKnopfDoppeltraktion, false);
}

std::string t(int n) {
    return languageFileText(n);
}

// The gadgets of window 10 the user changed since it opened or was last taken over: they show
// what the user set; every other one shows its set (window thread). What each showed at the last
// refresh tells a change the user made before its event was handled.
std::set<int> editedGadgets;
std::map<int, std::string> lastShown;

// The gadget's value: a combo's text, a box's state.
std::string shownValue(int gadget, bool combo) {
    return combo ? plat::gadgetText(gadget) : std::to_string(plat::gadgetState(gadget) != 0 ? 1 : 0);
}

// A gadget that no longer shows what the view left it showing was changed by the user.
void noticeUserChange(int gadget, bool combo) {
    const auto it = lastShown.find(gadget);
    if (it != lastShown.end() && it->second != shownValue(gadget, combo)) editedGadgets.insert(gadget);
}

// Every gadget of the sets, combo or box, with `f`.
void forEachSetGadget(const std::function<void(int gadget, bool combo)>& f);

bool edited(int gadget) {
    return editedGadgets.count(gadget) != 0;
}

bool inLocoList(const std::string& name) {
    for (const LokAuswahlDaten& e : LokAuswahlListe)
        if (e.name == name) return true;
    return false;
}

// What a name combo shows: the user's choice, else its set's loco (" " for none); a loco the loco
// list lacks (the database not there yet) it cannot show, and the set keeps it.
std::string shownName(int n, int k) {
    if (edited(nameCombo(n, k))) return plat::gadgetText(nameCombo(n, k));
    const std::string& name = DoppeltraktionTabelle[n].lok[k];
    if (name.empty()) return " ";
    return inLocoList(name) ? name : std::string();
}

// Each box of set n with the value its set holds.
std::vector<std::pair<int, int>> boxesOf(int n) {
    const DoppeltraktionDaten& d = DoppeltraktionTabelle[n];
    std::vector<std::pair<int, int>> boxes = {
        {activeBox(n), d.aktiv}, {speedBox(n), d.speed}, {lightBox(n), d.licht}, {fnBox(n), d.fn}};
    for (int k = 2; k <= 4; ++k) {
        boxes.push_back({followsBox(n, k), d.folgt[k]});
        boxes.push_back({reverseBox(n, k), d.gegen[k]});
    }
    return boxes;
}

void forEachSetGadget(const std::function<void(int gadget, bool combo)>& f) {
    for (int n = 1; n <= 8; ++n) {
        for (int k = 1; k <= 4; ++k) f(nameCombo(n, k), true);
        for (const auto& [gadget, value] : boxesOf(n)) f(gadget, false);
    }
}

// What the window shows now is what the view left it showing (the user's changes from here on).
void rememberShown() {
    forEachSetGadget([](int gadget, bool combo) { lastShown[gadget] = shownValue(gadget, combo); });
}

std::vector<std::string> nameItems() {
    std::vector<std::string> items = {" "};
    for (const LokAuswahlDaten& e : LokAuswahlListe) items.push_back(e.name);
    return items;
}

// The one box a take-over shows, shown once the worker runs again.
struct CheckBox {
    std::string text;
    bool warning = false;
};

void resolve(int messages, CheckBox* box) {
    // Without a database no loco can be found: every set waits for it as it is (switching them
    // off here would lose them with the preferences), and its arrival resolves them
    // (resolveMultipleTractionLocos). A take-over has nothing to report: its window closes.
    if (LokListe.empty()) {
        for (DoppeltraktionDaten& d : DoppeltraktionTabelle)
            for (int32_t& index : d.lokIndex) index = -1;
        if (messages == 1) closeWindow10();
        return;
    }
    int m = messages;
    for (int n = 1; n <= 8; ++n) {
        DoppeltraktionDaten& d = DoppeltraktionTabelle[n];
        for (int k = 1; k <= 4; ++k) d.lokIndex[k] = -1;
        if (!d.aktiv) {
            for (SlotEntry& s : SlotTabelle)
                if (s.doppeltraktion == n) s.doppeltraktion = 0;
            continue;
        }
        const int32_t vorher = foundLocoIndex;
        if (!d.lok[1].empty() && LokSuchenPr(d.lok[1], 0)) {
            const LokDaten& l = LokListe[static_cast<size_t>(foundLocoIndex)];
            d.lokIndex[1] = foundLocoIndex;
            d.system[1] = l.format;
            d.fuehrungsAdresse = l.format > 0 ? l.adresse2 : l.adresse;
            if (messages >= 0 && l.format > 0 && DoppeltraktionAnmelden == 1)
                KcuSlotAnfordernPr(d.fuehrungsAdresse, l.format, 200 + n, l.name, 0, 0, 0, 0, 0, 0);
        } else {
            d.aktiv = 0;
        }
        for (int k = 2; k <= 4; ++k) {
            if (d.lok[k].empty() || !d.folgt[k] || !LokSuchenPr(d.lok[k], 0)) {
                d.folgt[k] = 0;
                continue;
            }
            const int32_t index = foundLocoIndex;
            const LokDaten& l = LokListe[static_cast<size_t>(index)];
            if (m == 1) {
                std::string fehler;
                bool warnung = false;
                // The lead's system as the check last stored it, also when the lead was not found.
                if (l.format != d.system[1]) {
                    fehler = t(528) + std::to_string(k) + " " + t(529) + "\n\n" + t(554);
                    warnung = true;
                } else if (l.name == d.lok[1]) {
                    fehler = t(548) + std::to_string(k) + " " + t(549);
                } else {
                    for (int j = 2; j < k && fehler.empty(); ++j)
                        if (l.name == d.lok[j])
                            fehler =
                                t(598) + std::to_string(j) + " " + t(599) + std::to_string(k) + " " + t(549);
                }
                if (!fehler.empty()) {
                    if (box)
                        *box = CheckBox{fehler, warnung};
                    else if (warnung)
                        showMessageBox(t(500), fehler);
                    else
                        showErrorBox(t(500), fehler);
                    d.folgt[k] = 0;
                    if (plat::gadgetExists(followsBox(n, k))) plat::setGadgetState(followsBox(n, k), 0);
                    m = 0;
                    continue;
                }
            }
            d.lokIndex[k] = index;
            d.system[k] = l.format;
            if (messages >= 0 && l.format > 0 && DoppeltraktionAnmelden == 1)
                KcuSlotAnfordernPr(l.adresse2, l.format, 210 + n, l.name, 0, 0, 0, 0, 0, 0);
        }
        foundLocoIndex = vorher;
    }
    if (m == 1) closeWindow10();
}

struct Frame {
    int x, w, caption;
};
// The "umg." frames are 38 wide (up to their right neighbour), so that their title shows in
// the window's font.
constexpr Frame frames[] = {{3, 80, 501},    {87, 122, 503}, {213, 122, 504}, {333, 35, 505},  {366, 38, 506},
                            {405, 122, 507}, {525, 35, 505}, {558, 38, 506},  {597, 122, 508}, {717, 33, 505},
                            {748, 38, 506},  {787, 38, 509}, {830, 38, 510}};
constexpr int kFirstFrame = 9000;

// Take-over: the window's gadgets become sets 1 to 8, which are then checked. A name combo the
// user left alone keeps its set's loco: without a database it cannot show it.
void takeOverWindow10(CheckBox& box) {
    forEachSetGadget(noticeUserChange);
    for (int n = 1; n <= 8; ++n) {
        DoppeltraktionDaten& d = DoppeltraktionTabelle[n];
        d.aktiv = static_cast<int8_t>(plat::gadgetState(activeBox(n)));
        for (int k = 1; k <= 4; ++k) {
            if (edited(nameCombo(n, k))) d.lok[k] = plat::trimBlanks(plat::gadgetText(nameCombo(n, k)));
            if (k == 1) continue;
            d.folgt[k] = static_cast<int8_t>(plat::gadgetState(followsBox(n, k)));
            d.gegen[k] = static_cast<int8_t>(plat::gadgetState(reverseBox(n, k)));
        }
        d.speed = static_cast<int8_t>(plat::gadgetState(speedBox(n)));
        d.licht = static_cast<int8_t>(plat::gadgetState(lightBox(n)));
        d.fn = static_cast<int8_t>(plat::gadgetState(fnBox(n)));
    }
    DoppeltraktionAnmelden = static_cast<int8_t>(plat::gadgetState(kDoppeltraktionAnmelden));
    editedGadgets.clear();
    lastShown.clear();
    resolve(1, &box);
}

}  // namespace

void multipleTractionEdited(int gadget) {
    editedGadgets.insert(gadget);
}

views::View multipleTractionView() {
    views::View v;
    v.name = "multiple traction";
    v.window = kDoppeltraktionFenster;
    for (int n = 1; n <= 8; ++n) {
        for (int k = 1; k <= 4; ++k) v.gadgets.push_back(nameCombo(n, k));
        for (const auto& [gadget, value] : boxesOf(n)) v.gadgets.push_back(gadget);
    }
    v.isOpen = [] { return plat::windowExists(kDoppeltraktionFenster); };
    // The combos' items change only with the loco list: written anew after a load, else only the
    // names shown follow their sets.
    auto itemsOfLoad = std::make_shared<uint64_t>(~uint64_t{0});
    v.refresh = [itemsOfLoad] {
        const bool sameLoad = *itemsOfLoad == locoDatabaseLoads.load();
        const std::vector<std::string> items = nameItems();
        for (int n = 1; n <= 8; ++n) {
            for (int k = 1; k <= 4; ++k) {
                const int g = nameCombo(n, k);
                noticeUserChange(g, true);
                if (!sameLoad || plat::countGadgetItems(g) != static_cast<int>(items.size()))
                    views::comboView(
                        "", kDoppeltraktionFenster, g, false, [&items] { return items; },
                        [n, k] { return shownName(n, k); })
                        .refresh();
                else if (plat::gadgetText(g) != shownName(n, k))
                    plat::setGadgetText(g, shownName(n, k));
                lastShown[g] = shownValue(g, true);
            }
            for (const auto& [gadget, value] : boxesOf(n)) {
                noticeUserChange(gadget, false);
                if (!edited(gadget) && plat::gadgetState(gadget) != (value != 0 ? 1 : 0))
                    plat::setGadgetState(gadget, value != 0 ? 1 : 0);
                lastShown[gadget] = shownValue(gadget, false);
            }
        }
        *itemsOfLoad = locoDatabaseLoads.load();
    };
    v.diff = []() -> std::string {
        const std::vector<std::string> items = nameItems();
        for (int n = 1; n <= 8; ++n) {
            for (int k = 1; k <= 4; ++k) {
                const std::string d = views::comboView(
                                          "", kDoppeltraktionFenster, nameCombo(n, k), false,
                                          [&items] { return items; }, [n, k] { return shownName(n, k); })
                                          .diff();
                if (!d.empty()) return "set " + std::to_string(n) + " loco " + std::to_string(k) + ": " + d;
            }
            for (const auto& [gadget, value] : boxesOf(n))
                if (!edited(gadget) && plat::gadgetState(gadget) != (value != 0 ? 1 : 0))
                    return "set " + std::to_string(n) + ": box " + std::to_string(gadget) + " shows " +
                           std::to_string(plat::gadgetState(gadget)) + ", its set " + std::to_string(value);
        }
        return "";
    };
    return v;
}

std::vector<int> multipleTractionLocoCombos() {
    std::vector<int> combos;
    for (int n = 1; n <= 8; ++n)
        for (int k = 1; k <= 4; ++k) combos.push_back(nameCombo(n, k));
    return combos;
}

int DoppeltraktionFensterPr() {
    if (plat::windowExists(kDoppeltraktionFenster)) {
        closeWindow10();
        return 0;
    }
    if (FahrplanLaeuft.load() == 1) {
        showMessageBox(t(500), t(520));
        pressToolbarButton(kKnopfDoppeltraktion, false);
        return 0;
    }
    if (!openAtStoredPlace(kDoppeltraktionFenster, "",
                           plat::WinSystemMenu | plat::WinTitleBar | plat::WinInvisible, kHauptFenster))
        return 0;
    editedGadgets.clear();
    lastShown.clear();
    plat::resizeWindow(kDoppeltraktionFenster, 918, 317);
    plat::useGadgetList(kDoppeltraktionFenster);
    int frameNr = kFirstFrame;
    for (const Frame& f : frames) plat::frameGadget(frameNr++, f.x, 5, f.w, 265, "");
    plat::frameGadget(frameNr++, 873, 5, 38, 265, "FN");
    static const int comboX[5] = {0, 90, 216, 408, 600};
    static const int followsX[5] = {0, 0, 345, 536, 728};
    static const int reverseX[5] = {0, 0, 379, 566, 758};
    for (int n = 1; n <= 8; ++n) {
        const int y = 27 + 30 * (n - 1), yc = 25 + 30 * (n - 1);
        plat::checkBoxGadget(activeBox(n), 8, y, 70, 20, "");
        for (int k = 1; k <= 4; ++k) {
            plat::comboGadget(nameCombo(n, k), comboX[k], yc, 115, 21);
            plat::addGadgetItem(nameCombo(n, k), -1, " ");
            LokAuswahlFuellenPr(nameCombo(n, k), 0);
            if (k == 1) continue;
            plat::checkBoxGadget(followsBox(n, k), followsX[k], y, 15, 15, "");
            plat::checkBoxGadget(reverseBox(n, k), reverseX[k], y, 15, 15, "");
        }
        plat::checkBoxGadget(speedBox(n), 798, y, 15, 15, "");
        plat::checkBoxGadget(lightBox(n), 841, y, 15, 15, "");
        plat::checkBoxGadget(fnBox(n), 884, y, 15, 15, "");
    }
    plat::checkBoxGadget(kDoppeltraktionAnmelden, 510, 280, 280, 30, "");
    plat::buttonGadget(kDoppeltraktionUebernehmen, 335, 280, 75, 30, "");
    plat::buttonGadget(kDoppeltraktionSchliessen, 415, 280, 75, 30, "");
    setMultipleTractionTexts();
    for (int n = 1; n <= 8; ++n) {
        const DoppeltraktionDaten& d = DoppeltraktionTabelle[n];
        plat::setGadgetState(activeBox(n), d.aktiv);
        for (int k = 1; k <= 4; ++k) {
            plat::setGadgetText(nameCombo(n, k), d.lok[k].empty() ? " " : d.lok[k]);
            if (k == 1) continue;
            plat::setGadgetState(followsBox(n, k), d.folgt[k]);
            plat::setGadgetState(reverseBox(n, k), d.gegen[k]);
        }
        plat::setGadgetState(speedBox(n), d.speed);
        plat::setGadgetState(lightBox(n), d.licht);
        plat::setGadgetState(fnBox(n), d.fn);
    }
    plat::setGadgetState(kDoppeltraktionAnmelden, DoppeltraktionAnmelden);
    rememberShown();
    plat::showWindow(kDoppeltraktionFenster, true);
    return 0;
}

void setMultipleTractionTexts() {
    if (!plat::windowExists(kDoppeltraktionFenster)) return;
    plat::setWindowTitle(kDoppeltraktionFenster, t(500));
    int frameNr = kFirstFrame;
    for (const Frame& f : frames) plat::setGadgetText(frameNr++, t(f.caption));
    static const int lokText[5] = {0, 503, 504, 507, 508};
    for (int n = 1; n <= 8; ++n) {
        const std::string nr = std::to_string(n);
        plat::setGadgetText(activeBox(n), t(502) + " " + nr);
        TooltipSetzenPr(0, activeBox(n), t(512) + t(513) + nr + t(514));
        for (int k = 1; k <= 4; ++k) {
            TooltipSetzenPr(0, nameCombo(n, k), t(lokText[k]) + t(517) + t(513) + " " + nr + ". " + t(264));
            if (k == 1) continue;
            TooltipSetzenPr(0, followsBox(n, k),
                            t(512) + t(lokText[k]) + t(517) + t(513) + " " + nr + t(514));
            TooltipSetzenPr(0, reverseBox(n, k),
                            t(512) + t(lokText[k]) + t(517) + t(513) + " " + nr + t(516));
        }
        TooltipSetzenPr(0, speedBox(n), t(512) + t(513) + " " + nr + t(518));
        TooltipSetzenPr(0, lightBox(n), t(512) + t(513) + " " + nr + t(519));
        TooltipSetzenPr(0, fnBox(n), t(512) + t(513) + " " + nr + t(559));
    }
    plat::setGadgetText(kDoppeltraktionAnmelden, t(539));
    plat::setGadgetText(kDoppeltraktionUebernehmen, t(511));
    plat::setGadgetText(kDoppeltraktionSchliessen, t(236));
}

int DoppeltraktionUebernehmenPr(int mode) {
    if (mode == 2) {
        closeWindow10();
        return 0;
    }
    if (mode != 1 || !plat::windowExists(kDoppeltraktionFenster)) return 0;
    // The worker follows the leads through the sets in every bus value and ramp step: the
    // sets change while it stands, and a box waits until it runs again.
    CheckBox box;
    withWorkerStopped([&box] { takeOverWindow10(box); });
    if (!box.text.empty()) box.warning ? showMessageBox(t(500), box.text) : showErrorBox(t(500), box.text);
    return 0;
}

int DoppeltraktionPruefenPr(int messages) {
    resolve(messages, nullptr);
    return 0;
}

void resolveMultipleTractionLocos() {
    for (int n = 1; n <= 8; ++n) {
        DoppeltraktionDaten& d = DoppeltraktionTabelle[n];
        for (int k = 1; k <= 4; ++k) {
            d.lokIndex[k] = -1;
            if (d.lok[k].empty()) continue;
            for (size_t i = 0; i < LokListe.size(); ++i)
                if (LokListe[i].name == d.lok[k]) {
                    d.lokIndex[k] = static_cast<int32_t>(i);
                    d.system[k] = LokListe[i].format;
                    break;
                }
        }
        // The lead is followed on its address in this database: the one before may have had it
        // elsewhere, and that address may now be another loco's.
        if (d.lokIndex[1] >= 0) {
            const LokDaten& l = LokListe[static_cast<size_t>(d.lokIndex[1])];
            d.fuehrungsAdresse = static_cast<int16_t>(l.format > 0 ? l.adresse2 : l.adresse);
        }
    }
}

int DoppeltraktionFolgenPr(int c, int b) {
    for (int n = 1; n <= 8; ++n) {
        const DoppeltraktionDaten& d = DoppeltraktionTabelle[n];
        if (!d.aktiv) continue;
        const int32_t vorher = foundLocoIndex;
        std::string fuehrung;
        if (c > 0) {
            if (c > kControllerCount || !ReglerTabelle[c].belegt) return 0;
            foundLocoIndex = ReglerTabelle[c].lok;
            fuehrung = ReglerTabelle[c].lokName;
        } else {
            fuehrung = followingLeadName;
        }
        if (d.lok[1] == fuehrung && foundLocoIndex >= 0 &&
            static_cast<size_t>(foundLocoIndex) < LokListe.size()) {
            const int s = b & 31;
            const int32_t zeile = LokListe[static_cast<size_t>(foundLocoIndex)].geschwindigkeitZeile;
            const float v = zeile >= 0 && static_cast<size_t>(zeile) < GeschwindigkeitTabelle.size()
                                ? GeschwindigkeitTabelle[static_cast<size_t>(zeile)][static_cast<size_t>(s)]
                                : 0.0f;
            for (int k = 2; k <= 4; ++k) {
                if (!d.folgt[k] || d.lok[k].empty()) continue;
                for (const LokDaten& l : LokListe) {
                    if (l.name != d.lok[k]) continue;
                    int stufe = s;
                    if (d.speed && s > 0 && v > 0.0f) {
                        const int m = FahrstufeVonGeschwindigkeitPr(v, l.geschwindigkeitZeile);
                        if (m >= 1) stufe = m;
                    }
                    int byte = (busByte(0, l.adresse) & 224) | (stufe & 31);
                    const int richtung = ((b >> 5) & 1) ^ (d.gegen[k] ? 1 : 0);
                    byte = (byte & ~0x20) | (richtung << 5);
                    if (d.licht) byte = (byte & ~0x40) | (b & 0x40);
                    LokFahrstufeSchreibenPr(l.adresse, byte);
                }
            }
        }
        foundLocoIndex = vorher;
    }
    return 0;
}

// A sequence's loco that follows in an active set logged on at start (the sets' slot log-in is
// on) takes over from the lead's slot: the lead's direction (turned when it runs the other way),
// its state byte and its two function bytes. Without a lead slot there is nothing to take.
bool sequenceTractionEntry(const std::string& locoName, int& direction, int (&state)[3]) {
    if (DoppeltraktionAnmelden != 1 || locoName.empty()) return false;
    for (int n = 1; n <= 8; ++n) {
        const DoppeltraktionDaten& d = DoppeltraktionTabelle[n];
        if (!d.aktiv) continue;
        int k = 0;
        for (int i = 2; i <= 4 && k == 0; ++i)
            if (d.folgt[i] && d.lok[i] == locoName) k = i;
        if (k == 0) continue;
        for (int slot = 0; slot < 32; ++slot) {
            if (SlotTabelle[slot].regler != 200 + n) continue;
            // Slot image rows: 32 state, 48 speed (bit 7 direction), 64 and 80 the functions;
            // slots 16..31 lie 80 bytes further on.
            auto image = [slot](int row) { return SlotReglerTabelle[row + slot + (slot < 16 ? 0 : 80)]; };
            direction = ((image(48) >> 7) & 1) ^ (d.gegen[k] ? 1 : 0);
            state[0] = image(32);
            state[1] = image(64);
            state[2] = image(80);
            return true;
        }
    }
    return false;
}
