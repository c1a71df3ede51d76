/*
 * Loads the loco database into the lists the desk works from and shows them in the loco list
 * window and the loco combos. A load builds new lists aside, swaps them in while the worker stands
 * and then renews every stored list place by name, because places shift between databases. The
 * load counter rises afterwards and tells the views that their items are out of date. Combo lines
 * also carry the controller holding the loco, which is worked out from the controller table each
 * time a line is made.
 */
#include "desk/locos/loco_list.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>

#include "common/language.h"
#include "common/loco_db_file.h"
#include "desk/base/desk_numbers.h"
#include "desk/base/globals.h"
#include "desk/base/worker.h"
#include "desk/locos/controller_windows.h"
#include "desk/locos/multiple_traction.h"
#include "desk/timetable/sequence_windows.h"
#include "desk/windows/auxiliary_windows.h"
#include "layout/address_index.h"
#include "layout/operation_state.h"
#include "layout/services.h"
#include "platform/gui.h"
#include "platform/gui_fill.h"
#include "platform/text.h"
#include "platform/utf8_text.h"

// Filled in the same pass as LokListe, one entry per used record, so both lists run in the same
// order.
std::vector<LokAuswahlDaten> LokAuswahlListe;
// Rises with every load and every emptying, also when the database could not be opened, since the
// lists are replaced then too.
std::atomic<uint64_t> locoDatabaseLoads{0};

namespace {

// The row is the record's number in the file and not the loco's place in LokListe. With records 0,
// 1 and 2 of which 1 is unused, the last loco stands at place 1 but keeps speed row 2.
LokDaten locoFromRecord(const locodb::LocoRecord& r, int32_t row) {
    LokDaten d;
    d.name = r.name;
    d.adresse = r.sxAddress;
    d.verzoegerung = r.delay;
    d.format = static_cast<uint8_t>(r.decoderSystem);
    d.geschwindigkeitZeile = row;
    d.maxGeschwindigkeit = r.maxSpeed;
    d.laufzeitGrenze = r.runningTimeLimit;
    d.laufzeit = r.runningTime;
    d.laufzeit2 = r.secondCounter;
    d.timerKorrektur = r.timerCorrection;
    d.elektrischeKupplung = r.electricCoupling;
    d.orientierung = r.arrowReversal;
    d.soundDatei = r.soundFile;
    d.bildDatei = r.pictureFile;
    d.kategorie = static_cast<uint8_t>(r.category);
    d.hornSound = r.hornSound;
    d.adresse2 = r.secondAddress;
    d.funktionen1 = r.functions1;
    d.funktionen2 = r.functions2;
    return d;
}

// Exact comparison, and the first of several equal names wins. The empty name is refused at once,
// or a controller without a name would be given the first unnamed loco.
int32_t indexOfName(const std::string& name) {
    if (name.empty()) return -1;
    for (size_t i = 0; i < LokListe.size(); ++i)
        if (LokListe[i].name == name) return static_cast<int32_t>(i);
    return -1;
}

}  // namespace

void addRunningSeconds(LokDaten& lok, int32_t seconds) {
    auto add = [seconds](int32_t& counter) {
        // The sum is formed in 64 bits and only then limited: 2147483600 plus 100 seconds gives
        // 2147483647 instead of wrapping round to a negative number.
        counter = static_cast<int32_t>(std::clamp<int64_t>(int64_t{counter} + seconds, INT32_MIN, INT32_MAX));
    };
    add(lok.laufzeit);
    add(lok.laufzeit2);
}

// The file is read and any message shown before the worker is stopped, so the worker stands only
// for the swap and the renewal of references. A database that cannot be opened is not an early
// exit: the empty lists replace the old ones in the same way.
int LokDbLadenPr(const std::string& statusText) {
    const locodb::LoadResult r = locodb::loadDatabase();
    std::vector<LokDaten> locos;
    std::vector<LokAuswahlDaten> auswahl;
    std::vector<std::array<float, 32>> speeds;
    if (!r.opened) {
        // An old file left unconverted was told of by the reading already.
        if (!statusText.empty() && !r.unconverted) showMessageBox("RX-VELON", statusText);
        // Six rows of zeros keep the speed table from being empty; no loco refers to them, as the
        // loco list is empty as well.
        speeds.assign(6, std::array<float, 32>{});
    } else {
        // Rows are indexed by record number, so an unused record keeps its row of zeros and the
        // numbering stays whole. The writes below rely on the reader giving no more than
        // recordCount + 1 records.
        speeds.assign(static_cast<size_t>(r.recordCount) + 1, std::array<float, 32>{});
        for (size_t i = 0; i < r.records.size(); ++i) {
            const locodb::LocoRecord& rec = r.records[i];
            if (!rec.inUse) continue;
            locos.push_back(locoFromRecord(rec, static_cast<int32_t>(i)));
            const int32_t adresse = rec.decoderSystem != 0 ? rec.secondAddress : rec.sxAddress;
            auswahl.push_back(LokAuswahlDaten{rec.name, adresse, static_cast<uint8_t>(rec.decoderSystem)});
            // The index is the speed step. Entry 0 is not copied and stays 0.
            for (int k = 1; k <= 31; ++k)
                speeds[i][static_cast<size_t>(k)] = rec.speedPoints[static_cast<size_t>(k)];
        }
    }
    // The worker looks locos up and follows their references in every cycle: the lists change
    // only while it stands, and every reference is found again by name.
    withWorkerStopped([&] {
        // After the swaps the locals hold the old lists, which are freed only when the function
        // returns and the worker is running again.
        LokListe.swap(locos);
        LokAuswahlListe.swap(auswahl);
        GeschwindigkeitTabelle.swap(speeds);
        // It was a place in the old list and could now point at another loco.
        foundLocoIndex = -1;
        for (int n = 1; n <= kControllerCount; ++n) {
            ReglerDaten& c = ReglerTabelle[n];
            // A loco the new database lacks leaves its controller at -1. Only controllers that had
            // a place are looked up: after clearLocoList all of them stand at -1, and this loop
            // leaves them so.
            if (c.lok >= 0) c.lok = indexOfName(c.lokName);
        }
        // Has to come after the swap, since it searches LokListe for the sets' names and takes the
        // lead addresses from it.
        resolveMultipleTractionLocos();
        // The index names the database's locos by their place in the list.
        reregisterLocoAddresses();
    });
    // Counted after the swap, so a view that sees the new number also reads the new lists.
    ++locoDatabaseLoads;
    return 0;
}

// Every stored place is taken back along with the lists. The traction sets lose only their list
// places; their names and active marks stay, so the next load can find the locos again. The speed
// table is left alone, as no loco refers to it any more.
int clearLocoList() {
    withWorkerStopped([] {
        LokListe.clear();
        LokAuswahlListe.clear();
        foundLocoIndex = -1;
        for (int n = 1; n <= kControllerCount; ++n) ReglerTabelle[n].lok = -1;
        resolveMultipleTractionLocos();
        reregisterLocoAddresses();
    });
    ++locoDatabaseLoads;
    return 0;
}

std::vector<std::string> locoNames(bool withoutEmpty) {
    std::vector<std::string> names;
    for (const LokDaten& lok : LokListe)
        if (!withoutEmpty || !lok.name.empty()) names.push_back(lok.name);
    return names;
}

// The name, its comma and the padding fill 12 characters: a name of 4 gets 7 blanks. Length is
// counted in characters and not in bytes, so umlauts do not shift the columns; a name longer than
// 11 pushes the address to the right. A decoder system beyond the table gets an empty label.
std::string locoComboBase(const LokAuswahlDaten& e) {
    std::string line = e.name + ",";
    const size_t len = plat::utf8Length(e.name);
    if (len < 11) line += std::string(11 - len, ' ');
    // The system's short label (the sixth field of the decoder-system file).
    const std::string label =
        e.decoderSystem < std::size(decoderSystemTexts) ? decoderSystemTexts[e.decoderSystem] : std::string();
    line += plat::blankPad(std::to_string(e.adresse), 4) + "," + label + ",        ";
    return plat::utf8Fit(line, 27);
}

// Controllers are tried in ascending order, so the lowest number wins should two hold the same
// name. An empty name is held by nobody.
int locoHolder(const std::string& name) {
    if (name.empty()) return 0;
    for (int n = 1; n <= kControllerCount; ++n) {
        const ReglerDaten& r = ReglerTabelle[n];
        // An open controller that drives the loco, or waits for its slot; one that found the
        // loco's address taken, or was closed, holds nothing.
        if (controllerMasked(n) && r.lokName == name && (r.belegt || r.decoderSystem > 0)) return n;
    }
    return 0;
}

// The mark goes behind the fixed-width base, so it starts in the same column on every line;
// controller 3 gives "R:03".
std::string locoComboLine(const LokAuswahlDaten& e) {
    const int holder = locoHolder(e.name);
    return locoComboBase(e) + (holder > 0 ? "R:" + plat::zeroPad(holder, 2) : std::string());
}

// Only appends: items already in the combo stay in front, which the traction window uses for its
// blank first entry. Redrawing is off during the loop and must be switched on again at the end.
int LokAuswahlFuellenPr(int gadget, int details) {
    plat::setGadgetRedraw(gadget, false);
    for (const LokAuswahlDaten& e : LokAuswahlListe)
        plat::addGadgetItem(gadget, -1, details ? locoComboLine(e) : e.name);
    plat::setGadgetRedraw(gadget, true);
    return 0;
}

// Each row is six fields joined by line feeds: name, address, delay, running time, its limit and
// the measuring state. The running time is kept in seconds and shown in whole minutes, so 3599
// appears as 59. Only format 0 shows the SX address; all others show the second address.
std::vector<std::string> locoListRows() {
    std::vector<std::string> rows;
    for (const LokDaten& l : LokListe) {
        std::string adresse;
        switch (l.format) {
            case 0:
                adresse = std::to_string(l.adresse) + "      (SX1)";
                break;
            case 1:
                adresse = std::to_string(l.adresse2) + "      (SX2)";
                break;
            case 7:
            case 8:
                adresse = std::to_string(l.adresse2) + "      (MM)";
                break;
            default:
                adresse = std::to_string(l.adresse2) + "      (DCC)";
                break;
        }
        std::string zustand;
        // The two upper speed steps whose points are tested, depending on the format. Where they
        // stay 0, as for formats 7 and 8, the state column is left empty.
        int p4 = 0, p5 = 0;
        switch (l.format) {
            case 0:
            case 1:
            case 4:
            case 6:
                p4 = 30;
                p5 = 31;
                break;
            case 3:
            case 5:
                p4 = 27;
                p5 = 28;
                break;
            case 2:
            case 9:
                p4 = 13;
                p5 = 14;
                break;
            default:
                break;
        }
        // The speed row is checked against the table before it is used as an index; a loco without
        // a valid row shows no state.
        if (p4 != 0 && l.geschwindigkeitZeile >= 0 &&
            static_cast<size_t>(l.geschwindigkeitZeile) < GeschwindigkeitTabelle.size()) {
            const auto& g = GeschwindigkeitTabelle[static_cast<size_t>(l.geschwindigkeitZeile)];
            // Three outcomes: points 1 to 3 and both upper ones give text 647, points 1 to 3
            // without both upper ones give 656, anything less gives 648. A loco of format 0 with
            // points 1, 2, 3 and 30 but no 31 gets 656.
            const bool first3 = g[1] > 0 && g[2] > 0 && g[3] > 0;
            if (first3 && g[static_cast<size_t>(p4)] > 0 && g[static_cast<size_t>(p5)] > 0)
                zustand = languageFileText(647);
            else if (first3)
                zustand = languageFileText(656);
            else
                zustand = languageFileText(648);
        }
        rows.push_back(l.name + "\n" + adresse + "\n" + std::to_string(l.verzoegerung) + "\n" +
                       std::to_string(l.laufzeit / 60) + "\n" + std::to_string(l.laufzeitGrenze) + "\n" +
                       zustand);
    }
    // Three locos come out as 18 rows, while a list of 17 or more keeps its length. Five line
    // feeds make the six empty columns of a filler row.
    if (rows.size() < 17) rows.resize(18, "\n\n\n\n\n");
    return rows;
}

// Expects a list that is still empty: items are appended, and the colour is set by the row's
// number here, which matches the gadget's row only when nothing stood there before.
int LokListeFuellenPr() {
    const std::vector<std::string> rows = locoListRows();
    for (size_t i = 0; i < rows.size(); ++i) {
        plat::addGadgetItem(kLokListe, -1, rows[i]);
        plat::setGadgetItemBackColour(kLokListe, static_cast<int>(i), i % 2 == 0 ? 0xE1FFFF : 0xD8E9EC);
    }
    return 0;
}

// Opening an open window and closing a closed one both do nothing. The columns are made before the
// rows that fill them, and titles are left blank because setLocoListTexts writes them at the end,
// the same way as on a language switch.
int LokListeFensterPr(int open) {
    if (!open) {
        if (plat::windowExists(kLokListeFenster)) plat::closeWindow(kLokListeFenster);
        return 0;
    }
    if (plat::windowExists(kLokListeFenster)) return 0;
    if (!plat::openWindow(kLokListeFenster, 0, 0, 560, 312, "",
                          plat::WinSystemMenu | plat::WinTitleBar | plat::WinWindowCentered, kHauptFenster))
        return 0;
    plat::useGadgetList(kLokListeFenster);
    plat::listViewGadget(kLokListe, 0, 0, 560, 310, "", 100, plat::GfGridLines | plat::GfFullRowSelect);
    plat::setListRowHeight(kLokListe, 18);
    static const int breiten[5] = {95, 80, 80, 100, 80}, ausrichtung[5] = {2, 2, 2, 1, 1};
    // Column 0 comes with the gadget itself, so only 1 to 5 are added and the arrays are read one
    // place lower.
    for (int c = 1; c <= 5; ++c) plat::addListColumn(kLokListe, c, "", breiten[c - 1], ausrichtung[c - 1]);
    LokListeFuellenPr();
    setLocoListTexts();
    return 0;
}

void setLocoListTexts() {
    if (!plat::windowExists(kLokListeFenster)) return;
    plat::setWindowTitle(kLokListeFenster, languageFileText(640));
    // Each head names what its column holds: the delay, the running time in minutes and its
    // limit (the speed-table heads km/h, speed steps and decoder named other things).
    static const int koepfe[6] = {641, 642, 653, 654, 655, 646};
    for (int c = 0; c < 6; ++c) plat::setListColumnTitle(kLokListe, c, languageFileText(koepfe[c]));
    // The measuring state of each loco, the only column in words; the rows and the chosen one
    // stay as they are. A row shows its loco's state only while it still shows that loco.
    const std::vector<std::string> rows = locoListRows();
    // The loco list may have changed length since the window was last filled, so the loop is
    // bounded by both the new rows and the items shown.
    for (size_t i = 0; i < rows.size() && static_cast<int>(i) < plat::countGadgetItems(kLokListe); ++i) {
        const int row = static_cast<int>(i);
        if (plat::gadgetItemText(kLokListe, row, 0) != rows[i].substr(0, rows[i].find('\n'))) continue;
        // The text behind the last line feed is the state, which belongs in column 5.
        plat::setGadgetItemText(kLokListe, row, rows[i].substr(rows[i].rfind('\n') + 1), 5);
    }
}

namespace {

// A combo of loco names that follows the loco list; what it shows stays the user's choice.
views::View locoNamesCombo(const std::string& name, int window, int gadget, bool withoutEmpty) {
    // The flag is captured by value because the view calls the function long after this one has
    // returned.
    return views::comboView(name, window, gadget, false, [withoutEmpty] { return locoNames(withoutEmpty); });
}

// What the controllers' combos show: one line per loco of the selection list (the controller
// holding it marked), and when each was last written.
struct ControllerCombos {
    std::string key;
    // No gadget has -1 items, so a fresh or reset entry never counts as up to date.
    int items = -1;
};

// Joins the load count with every controller that holds a loco: after three loads, with controller
// 2 holding V1, the key is "3|2:V1". Equal keys therefore mean equal combo lines.
std::string controllerCombosKey() {
    std::string key = std::to_string(locoDatabaseLoads.load());
    for (int n = 1; n <= kControllerCount; ++n) {
        const ReglerDaten& r = ReglerTabelle[n];
        // The reverse of the condition in locoHolder. The two must stay in step, or a mark could
        // change without changing the key and the combos would keep the old line.
        if (!controllerMasked(n) || r.lokName.empty() || (!r.belegt && r.decoderSystem == 0)) continue;
        key += "|" + std::to_string(n) + ":" + r.lokName;
    }
    return key;
}

std::vector<std::string> controllerComboItems() {
    std::vector<std::string> items;
    items.reserve(LokAuswahlListe.size());
    for (const LokAuswahlDaten& e : LokAuswahlListe) items.push_back(locoComboLine(e));
    return items;
}

}  // namespace

std::vector<views::View> locoViews() {
    std::vector<views::View> v;
    views::View list = views::listView("loco list", kLokListeFenster, kLokListe, [] {
        views::Rows r;
        r.rows = views::paddedToColumns(kLokListe, locoListRows());
        r.chosen = views::keptChoice(views::shownRows(kLokListe), r.rows);
        return r;
    });
    // Rows added or taken away: every row takes its colour by its place again.
    list.refresh = [refresh = list.refresh] {
        const int before = plat::countGadgetItems(kLokListe);
        // This is the list's original refresh, copied into the capture before the new function
        // took its place; calling list.refresh here would call this function again.
        refresh();
        const int rows = plat::countGadgetItems(kLokListe);
        if (rows == before) return;
        for (int i = 0; i < rows; ++i)
            plat::setGadgetItemBackColour(kLokListe, i, i % 2 == 0 ? 0xE1FFFF : 0xD8E9EC);
    };
    v.push_back(list);
    v.push_back(locoNamesCombo("block dialog locos", kBlockFenster, kBlockLokCombo, false));
    v.push_back(locoNamesCombo("sequence loco names", kSequenzLoknameFenster, kSequenzLokCombo, true));
    v.push_back(locoNamesCombo("measurement locos", kGeschwindigkeitMessenFenster, kMessLokCombo, false));

    // Every open controller's loco combo: the selection list with the holding controllers marked.
    // Its lines change only with the database and with what the controllers hold.
    auto shown = std::make_shared<std::array<ControllerCombos, kControllerCount + 1>>();
    views::View combos;
    combos.name = "controller locos";
    for (int n = 1; n <= kControllerCount; ++n)
        combos.alsoShows.push_back({controllerWindow(n), controllerGadget(n, 1)});
    combos.isOpen = [] {
        for (int n = 1; n <= kControllerCount; ++n)
            if (plat::gadgetExists(controllerGadget(n, 1))) return true;
        return false;
    };
    // The record is held by a shared pointer, so it outlives locoViews and copies of the view use
    // the same one.
    combos.refresh = [shown] {
        const std::string key = controllerCombosKey();
        std::vector<std::string> items;
        bool made = false;
        for (int n = 1; n <= kControllerCount; ++n) {
            const int g = controllerGadget(n, 1);
            ControllerCombos& last = (*shown)[static_cast<size_t>(n)];
            if (!plat::gadgetExists(g)) {
                // Forgetting what a closed window showed makes sure its combo is written when the
                // window opens again.
                last = ControllerCombos{};
                continue;
            }
            // The item count is compared as well as the key, because a combo that was made anew or
            // filled elsewhere can differ although nothing in the key has changed.
            if (last.key == key && last.items == plat::countGadgetItems(g)) continue;
            // The lines are built at most once per refresh, and not at all when every combo is up
            // to date.
            if (!made) items = controllerComboItems();
            made = true;
            views::View one = views::comboView("", controllerWindow(n), g, true, [&items] { return items; });
            one.refresh();
            fitLocoComboList(n);
            last.key = key;
            last.items = plat::countGadgetItems(g);
        }
    };
    // Compares the real contents and ignores the remembered keys, so it also finds a combo that
    // refresh passed over. It reports the first controller that differs; an empty text means all
    // agree.
    combos.diff = [] {
        const std::vector<std::string> items = controllerComboItems();
        for (int n = 1; n <= kControllerCount; ++n) {
            const int g = controllerGadget(n, 1);
            if (!plat::gadgetExists(g)) continue;
            const std::string d =
                views::comboView("", controllerWindow(n), g, true, [&items] { return items; }).diff();
            if (!d.empty()) return "controller " + std::to_string(n) + ": " + d;
        }
        return std::string();
    };
    v.push_back(combos);
    return v;
}
