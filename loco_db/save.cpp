// Saving the form into the database, the duplicate check with window 30, and deletion.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "loco_db/database_views.h"
#include "loco_db/loco_db.h"
#include "loco_db/loco_db_gadgets.h"
#include "platform/gui.h"
#include "platform/text.h"

namespace {

std::string text(int gadget) {
    return plat::gadgetText(gadget);
}

bool stop(int title, const std::string& message, int focus) {
    plat::messageRequester(lokDbText(title), message);
    plat::setActiveGadget(focus);
    return false;
}

// Steps 1..4: the fields a record cannot do without.
bool formValid() {
    const std::string name = plat::trimBlanks(text(1000));
    if (name.empty()) return stop(99, lokDbText(140) + lokDbText(141), 1000);
    if (plat::trimBlanks(text(1002)).empty()) return stop(100, lokDbText(140) + lokDbText(142), 1002);
    if (plat::trimBlanks(text(1004)).empty() || plat::gadgetNumber(1004) < 2)
        return stop(101, lokDbText(140) + lokDbText(143), 1004);
    if (text(1000).find(',') != std::string::npos) return stop(99, lokDbText(449), 1000);
    return true;
}

// The name as the record stores it: cut to its field and trimmed, so that it is found again.
std::string storedName(const std::string& name) {
    uint8_t field[locodb::kNameWidth] = {};
    locodb::writeTextField(field, 0, locodb::kNameWidth, name);
    return locodb::readTextField(field, 0, locodb::kNameWidth);
}

// A decimal number as the form shows it: digits with at most one separator, a sign before.
bool decimalNumber(const std::string& shown) {
    const std::string t = plat::withDecimalPoint(plat::trimBlanks(shown));
    size_t i = t.empty() || t[0] != '-' ? 0 : 1;
    bool digits = false, point = false;
    for (; i < t.size(); ++i) {
        if (t[i] >= '0' && t[i] <= '9')
            digits = true;
        else if (t[i] == '.' && !point)
            point = true;
        else
            return false;
    }
    return digits || t.empty();
}

// Beyond steps 1..4: every field the user edited goes into the record as the form shows it, or
// the save says why not (a field not edited is written as it was read). `mine` is the position
// of the loco the save writes, -1 for a new one.
bool valuesFit(int mine) {
    const bool fresh = mine < 0;
    const std::string name = storedName(text(1000));
    // A shown loco renamed to another loco's name (pairs already in the list are settled below).
    const bool renamed = !fresh && name != LokDbListe[static_cast<size_t>(mine)].name;
    for (size_t i = 0; i < LokDbListe.size() && renamed; ++i)
        if (LokDbListe[i].name == name) {
            plat::messageRequester(lokDbText(453), lokDbText(454) + name + "\n\n" + lokDbText(455),
                                   plat::MbOk | plat::MbIconWarning);
            plat::setActiveGadget(1000);
            return false;
        }
    const auto edited = [fresh](int gadget) { return fresh || fieldEdited(gadget); };
    if (edited(1002) || stateEdited(1003)) {
        const int system = std::max(0, plat::gadgetState(1003));
        const AddressRange range = addressRange(system);
        const int64_t address = plat::gadgetNumber(1002);
        if (address < range.low || address > range.high)
            return stop(100,
                        withHashes(lokDbText(486), {plat::trimBlanks(text(1002)), plat::gadgetText(1003),
                                                    std::to_string(range.low), std::to_string(range.high)}),
                        1002);
    }
    const struct {
        int gadget;
        int64_t low, high;
        int title;
    } ranges[] = {{1004, 2, 254, 101},    {1006, 0, 32767, 98},  {1007, 0, kLongestRunningTime, 104},
                  {1013, -128, 127, 111}, {1015, 0, 32767, 112}, {1016, -16383, 1000, 159}};
    for (const auto& r : ranges) {
        const int64_t v = plat::gadgetNumber(r.gadget);
        if (edited(r.gadget) && (v < r.low || v > r.high || !wholeNumber(text(r.gadget))))
            return stop(r.title,
                        lokDbText(560) + std::to_string(r.low) + lokDbText(561) + std::to_string(r.high) +
                            lokDbText(136),
                        r.gadget);
    }
    for (const RecordTextField& f : kRecordTextFields)
        if (edited(f.gadget) && !recordKeepsText(text(f.gadget), f.width))
            return stop(f.caption,
                        withHashes(lokDbText(487), {std::to_string(f.width)}) + "\n\n" +
                            plat::trimBlanks(text(f.gadget)),
                        f.gadget);
    for (int nr = 1122; nr <= 1153; ++nr) {
        const int gadget = nr == 1122 ? 1022 : nr;  // the price, then the speed points
        if (edited(gadget) && !decimalNumber(text(gadget)))
            return stop(gadget == 1022 ? 119 : 96, lokDbText(490) + "  " + plat::trimBlanks(text(gadget)),
                        gadget);
    }
    return true;
}

double decimalValue(int gadget) {
    return plat::parseDoublePrefix(plat::withDecimalPoint(plat::trimBlanks(text(gadget))));
}

// Step 6 and 7: the form into the element and its speed points. Fields the form shows rounded
// or not at all (running times in minutes, decimals, numbers shown only above 0, hidden boxes)
// keep `asRead`'s value while the user has not edited them; a loco without one takes all.
void formToEntry(LokDbEintragDaten& e, const LokDbEintragDaten* asRead,
                 const std::array<float, 32>* pointsAsRead, std::array<float, 32>& points) {
    const auto kept = [asRead](int gadget) { return asRead && !fieldEdited(gadget); };
    const auto keptState = [asRead](int gadget) { return asRead && !stateEdited(gadget); };
    // The list holds the name as the file will, so that the pair search compares stored names.
    e.name = storedName(text(1000));
    const int system = plat::gadgetState(1003);
    e.decoderSystem = static_cast<uint8_t>(system < 0 ? 0 : system);
    e.addressAt97 = system != 0 ? 1 : 0;
    // The address shown goes to the system's field; the other keeps what was read (a copy too).
    if (asRead) {
        e.sxAddress = asRead->sxAddress;
        e.secondAddress = asRead->secondAddress;
    }
    if (system != 0)
        e.secondAddress = static_cast<int16_t>(plat::gadgetNumber(1002));
    else
        e.sxAddress = static_cast<int16_t>(plat::gadgetNumber(1002));
    e.flag1018 = static_cast<uint8_t>(plat::gadgetState(1018) ? 1 : 0);
    e.flag1019 = keptState(1019) && !stateEdited(1018)
                     ? asRead->flag1019
                     : static_cast<uint8_t>(plat::gadgetState(1019) ? 1 : 0);
    e.flag1012 = static_cast<uint8_t>(plat::gadgetState(1012) ? 1 : 0);
    e.flag1026 = static_cast<uint8_t>(plat::gadgetState(1026) ? 1 : 0);
    e.flag1017 = static_cast<uint8_t>(plat::gadgetState(1017) ? 1 : 0);
    e.delay = static_cast<int16_t>(plat::gadgetNumber(1004));
    e.text14 = text(1005);
    e.runningTimeLimit = static_cast<int32_t>(plat::gadgetNumber(1006));
    e.runningTime = kept(1007) ? asRead->runningTime : static_cast<int32_t>(plat::gadgetNumber(1007) * 60);
    e.totalRunningTime =
        kept(1241) ? asRead->totalRunningTime : static_cast<int32_t>(plat::gadgetNumber(1241) * 60);
    e.text32 = text(1008);
    e.text49 = text(1009);
    e.text99 = text(1010);
    e.text119 = text(1011);
    e.number169 = kept(1013) ? asRead->number169 : text(1013);
    e.maxSpeed = kept(1015) ? asRead->maxSpeed : static_cast<int16_t>(plat::gadgetNumber(1015));
    e.category = keptState(1014) ? asRead->category
                                 : static_cast<uint8_t>(plat::parseIntPrefix(text(1014).substr(0, 2)));
    e.timerCorrection = static_cast<int32_t>(plat::gadgetNumber(1016));
    e.functions1 =
        keptState(1034) ? asRead->functions1 : static_cast<uint8_t>(plat::gadgetState(1034) ? 1 : 0);
    e.functions2 =
        keptState(1035) ? asRead->functions2 : static_cast<uint8_t>(plat::gadgetState(1035) ? 1 : 0);
    e.text172 = text(1020);
    e.text192 = text(1021);
    e.number204 = kept(1022) ? asRead->number204 : std::llround(decimalValue(1022) * 10000.0);
    e.soundFile = text(1023);
    const int unit = plat::gadgetState(1246);
    e.combo1246 = keptState(1246) ? asRead->combo1246 : static_cast<uint8_t>(unit < 0 ? 0 : unit);
    e.text380 = text(1027);
    e.text394 = text(1028);
    e.text408 = text(1029);
    e.text436 = text(1030);
    e.text422 = text(1031);
    e.text450 = text(1032);
    e.text841 = text(1033);
    e.pictureFile = text(1059);
    for (int i = 0; i < 4; ++i) e.sx1Values[static_cast<size_t>(i)] = text(1039 + i);
    const int boxes[] = {1046, 1047, 1048, 1049, 1050, 1054, 1056, 1055, 1057};
    int32_t bits = 0;
    for (int i = 0; i < 9; ++i)
        if (plat::gadgetState(boxes[i])) bits |= 1 << i;
    e.checkBits466 = bits;
    for (int k = 1; k <= 31; ++k) {
        const size_t c = static_cast<size_t>(k);
        points[c] = asRead && pointsAsRead && !fieldEdited(1122 + k)
                        ? (*pointsAsRead)[c]
                        : static_cast<float>(decimalValue(1122 + k));
    }
}

// Step 14: the saved loco current again (found by its name) and shown as saved, so that the form
// and its position always belong to the loco a next save writes. The name box's list and the
// count follow at the refresh point.
void showSaved(const std::string& keptName) {
    plat::setGadgetText(1000, storedName(keptName));
    LokDbAktuell = LokDbListe.empty() ? -1 : 0;
    if (LokDbSuchenPr()) LokZeigenPr(0);
    updateCurrentLocoSnapshot();
}

// Step 13 and 14: the list as the file now holds it, the combo and the shown loco.
void rereadAndShow(const std::string& keptName) {
    LokDbListe.clear();
    LokDbEinlesenPr(lokDbText(229));
    sortLokDbListe();
    showSaved(keptName);
}

// Steps 9 to 14: pairs settled, the list sorted and written, then read back with `keptName`
// shown; false when the file was not written.
bool writeListAndShow(const std::string& keptName) {
    // Every pair of equal names (an import brings them) is settled before the file is written.
    bool deleted = false;
    while (LokDoppeltPruefenPr(0) == 5) deleted = true;
    if (deleted) FormularLeerenPr(0);
    sortLokDbListe();
    // A failed write keeps the edits in memory instead of reading the old file over them; the
    // saved loco (a new one too) is then shown as a loco of the list, so the next save updates it.
    if (!writeLokDbFile()) {
        showSaved(keptName);
        return false;
    }
    rereadAndShow(keptName);
    return true;
}

}  // namespace

void LokDbSpeichernPr(int mode) {
    std::string keptName;
    if (mode != 0) {
        if (!formValid()) return;
        const std::string name = storedName(text(1000));  // asked for as it will be saved
        // The box "a NEW loco" makes the form a new loco even over a shown one, which stays.
        const bool fresh = LokAngezeigt == 0 || plat::gadgetState(1001);
        const int shown = LokAngezeigt && currentRecordNumber() >= 0 ? LokDbAktuell : -1;
        if (!valuesFit(fresh ? -1 : shown)) return;
        // What the form showed as read: the shown loco's, also for a new loco copied from it.
        std::optional<LokDbEintragDaten> asRead;
        std::array<float, 32> pointsAsRead{};
        if (shown >= 0) {
            asRead = LokDbListe[static_cast<size_t>(shown)];
            const size_t row = static_cast<size_t>(asRead->recordNumber);
            if (row < GeschwindigkeitTabelle.size()) pointsAsRead = GeschwindigkeitTabelle[row];
        }
        if (fresh) {
            if (plat::messageRequester(lokDbText(450), lokDbText(451) + name + "\n\n" + lokDbText(452),
                                       plat::MbYesNo | plat::MbIconQuestion) != plat::IdYes)
                return;
            if (LokDoppeltPruefenPr(1) == 0) return;
            LokDbEintragDaten newLoco;
            if (GeschwindigkeitTabelle.empty()) GeschwindigkeitTabelle.assign(1, {});
            newLoco.recordNumber = static_cast<int32_t>(GeschwindigkeitTabelle.size() - 1);
            // A fresh spare row: a second new loco (after a failed write) gets a row of its own.
            GeschwindigkeitTabelle.push_back({});
            LokDbListe.push_back(newLoco);
            LokDbAktuell = static_cast<int>(LokDbListe.size()) - 1;
        }
        // The form's data go only into the loco it shows, never into another.
        if (currentRecordNumber() < 0) return;
        LokDbEintragDaten& e = LokDbListe[static_cast<size_t>(LokDbAktuell)];
        const size_t row = static_cast<size_t>(e.recordNumber);
        std::array<float, 32> points{};
        formToEntry(e, asRead ? &*asRead : nullptr, &pointsAsRead, points);
        // The windows bound to the shown loco know it by its name: a rename carries them over.
        if (!fresh && asRead && asRead->name != e.name) boundLocoRenamed(asRead->name, e.name);
        if (row < GeschwindigkeitTabelle.size())
            for (int k = 1; k <= 31; ++k)
                GeschwindigkeitTabelle[row][static_cast<size_t>(k)] = points[static_cast<size_t>(k)];
        keptName = name;
    }
    writeListAndShow(keptName);
}

bool saveListAsItIs() {
    // The form's loco, shown again as the file holds it once written.
    const bool shown = LokAngezeigt && currentRecordNumber() >= 0;
    return writeListAndShow(shown ? LokDbListe[static_cast<size_t>(LokDbAktuell)].name : std::string());
}

int LokDoppeltPruefenPr(int mode) {
    if (mode == 1) {
        // Compared as the record keeps it (cut to its field, blanks trimmed): a name that differs
        // only beyond that would be saved as a second loco of the same name.
        const std::string name = storedName(text(1000));
        for (const LokDbEintragDaten& e : LokDbListe)
            if (e.name == name) {
                plat::messageRequester(lokDbText(453), lokDbText(454) + name + "\n\n" + lokDbText(455),
                                       plat::MbOk | plat::MbIconWarning);
                return 0;
            }
        return 1;
    }
    // The first pair: the earliest record whose name comes again, with that name's next
    // record; one pass notes each name's first two records.
    std::unordered_map<std::string_view, std::pair<size_t, size_t>> seen;
    seen.reserve(LokDbListe.size());
    size_t a = LokDbListe.size(), b = 0;
    for (size_t i = 0; i < LokDbListe.size(); ++i) {
        auto [it, fresh] = seen.try_emplace(LokDbListe[i].name, i, i);
        auto& [first, second] = it->second;
        if (fresh || second != first) continue;
        second = i;
        if (first < a) {
            a = first;
            b = i;
        }
    }
    if (a == LokDbListe.size()) return 1;
    showDuplicateWindow(a, b);
    int chosen = 0;
    // The window waits for one of its buttons; what the user does elsewhere meanwhile is handled
    // by the event loop after it.
    const auto ownButton = [](const plat::Event& e) {
        return e.kind == plat::EventGadget && e.window == kDoppeltFenster;
    };
    while (chosen == 0 && plat::windowExists(kDoppeltFenster)) {
        if (waitForOwnEvent(ownButton, 2) == plat::EventGadget) {
            if (plat::eventGadget() == 1283) chosen = 1;
            if (plat::eventGadget() == 1284) chosen = 2;
        }
    }
    plat::closeWindow(kDoppeltFenster);
    eraseLoco(chosen == 2 ? b : a);
    plat::setGadgetState(1001, 0);
    return 5;
}

void LokLoeschenPr() {
    if (plat::trimBlanks(text(1000)).empty()) {
        plat::messageRequester(lokDbText(151), lokDbText(153), plat::MbOk | plat::MbIconWarning);
        return;
    }
    // Only the loco the form shows is deleted: after New, or a typed name that was not found,
    // the list's current element is another loco.
    if (!LokAngezeigt || currentRecordNumber() < 0) {
        plat::messageRequester(lokDbText(151), lokDbText(153), plat::MbOk | plat::MbIconWarning);
        return;
    }
    const std::string name = LokDbListe[static_cast<size_t>(LokDbAktuell)].name;
    if (plat::messageRequester(lokDbText(151), lokDbText(152) + "\n\n" + name,
                               plat::MbYesNo | plat::MbIconQuestion | plat::MbDefButton2) != plat::IdYes)
        return;
    eraseLoco(static_cast<size_t>(LokDbAktuell));
    FormularLeerenPr(0);
    LokDbSpeichernPr(0);
}
