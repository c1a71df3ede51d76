// Saving the form into the database, the duplicate check with window 30, and deletion.
#include <cmath>
#include <cstdio>
#include <string_view>
#include <unordered_map>
#include <utility>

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

void formToEntry(LokDbEintragDaten& e) {
    // The list holds the name as the file will, so that the pair search compares stored names.
    e.name = storedName(text(1000));
    const int system = plat::gadgetState(1003);
    e.decoderSystem = static_cast<uint8_t>(system < 0 ? 0 : system);
    e.addressAt97 = system != 0 ? 1 : 0;
    if (system != 0)
        e.secondAddress = static_cast<int16_t>(plat::gadgetNumber(1002));
    else
        e.sxAddress = static_cast<int16_t>(plat::gadgetNumber(1002));
    e.flag1018 = static_cast<uint8_t>(plat::gadgetState(1018) ? 1 : 0);
    e.flag1019 = static_cast<uint8_t>(plat::gadgetState(1019) ? 1 : 0);
    e.flag1012 = static_cast<uint8_t>(plat::gadgetState(1012) ? 1 : 0);
    e.flag1026 = static_cast<uint8_t>(plat::gadgetState(1026) ? 1 : 0);
    e.flag1017 = static_cast<uint8_t>(plat::gadgetState(1017) ? 1 : 0);
    e.delay = static_cast<int16_t>(plat::gadgetNumber(1004));
    e.text14 = text(1005);
    e.runningTimeLimit = static_cast<int32_t>(plat::gadgetNumber(1006));
    e.runningTime = static_cast<int32_t>(plat::gadgetNumber(1007) * 60);
    e.totalRunningTime = static_cast<int32_t>(plat::gadgetNumber(1241) * 60);
    e.text32 = text(1008);
    e.text49 = text(1009);
    e.text99 = text(1010);
    e.text119 = text(1011);
    e.number169 = text(1013);
    e.maxSpeed = static_cast<int16_t>(plat::gadgetNumber(1015));
    e.category = static_cast<uint8_t>(plat::parseIntPrefix(text(1014).substr(0, 2)));
    e.timerCorrection = static_cast<int32_t>(plat::gadgetNumber(1016));
    e.functions1 = static_cast<uint8_t>(plat::gadgetState(1034) ? 1 : 0);
    e.functions2 = static_cast<uint8_t>(plat::gadgetState(1035) ? 1 : 0);
    e.text172 = text(1020);
    e.text192 = text(1021);
    const std::string number = plat::withDecimalPoint(text(1022));
    e.number204 = std::llround(plat::parseDoublePrefix(plat::trimBlanks(number)) * 10000.0);
    e.soundFile = text(1023);
    const int unit = plat::gadgetState(1246);
    e.combo1246 = static_cast<uint8_t>(unit < 0 ? 0 : unit);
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
}

// Step 14: the combo, the count and the saved loco current again (found by its name) and shown
// as saved, so that the form and its position always belong to the loco a next save writes.
void showSaved(const std::string& keptName) {
    refreshLocoNameCombo();
    plat::setGadgetText(1000, storedName(keptName));
    plat::setGadgetText(1068, std::to_string(LokDbListe.size()));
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

}  // namespace

void LokDbSpeichernPr(int mode) {
    std::string keptName;
    if (mode != 0) {
        if (!formValid()) return;
        const std::string name = storedName(text(1000));  // asked for as it will be saved
        if (LokAngezeigt == 0) {
            if (plat::messageRequester(lokDbText(450), lokDbText(451) + name + "\n\n" + lokDbText(452),
                                       plat::MbYesNo | plat::MbIconQuestion) != plat::IdYes)
                return;
            if (LokDoppeltPruefenPr(1) == 0) return;
            LokDbEintragDaten fresh;
            if (GeschwindigkeitTabelle.empty()) GeschwindigkeitTabelle.assign(1, {});
            fresh.recordNumber = static_cast<int32_t>(GeschwindigkeitTabelle.size() - 1);
            // A fresh spare row: a second new loco (after a failed write) gets a row of its own.
            GeschwindigkeitTabelle.push_back({});
            LokDbListe.push_back(fresh);
            LokDbAktuell = static_cast<int>(LokDbListe.size()) - 1;
        }
        // The form's data go only into the loco it shows, never into another.
        if (currentRecordNumber() < 0) return;
        LokDbEintragDaten& e = LokDbListe[static_cast<size_t>(LokDbAktuell)];
        formToEntry(e);
        const size_t row = static_cast<size_t>(e.recordNumber);
        if (row < GeschwindigkeitTabelle.size())
            for (int k = 1; k <= 31; ++k)
                GeschwindigkeitTabelle[row][static_cast<size_t>(k)] = static_cast<float>(
                    plat::parseDoublePrefix(plat::withDecimalPoint(plat::trimBlanks(text(1122 + k)))));
        keptName = name;
    }
    if (LokDoppeltPruefenPr(0) == 5) FormularLeerenPr(0);
    sortLokDbListe();
    // A failed write keeps the edits in memory instead of reading the old file over them; the
    // saved loco (a new one too) is then shown as a loco of the list, so the next save updates it.
    if (!writeLokDbFile()) {
        showSaved(keptName);
        return;
    }
    rereadAndShow(keptName);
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
    while (chosen == 0 && plat::windowExists(kDoppeltFenster)) {
        if (plat::waitWindowEvent(2) == plat::EventGadget && plat::eventWindow() == kDoppeltFenster) {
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
