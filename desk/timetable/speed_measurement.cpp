/*
 * Builds the speed-measurement window from the stored SpeedMess settings, and closes it when
 * called while it is open. Captions and button are created empty and get their texts from
 * setSpeedMeasurementTexts, which also serves a language switch. Both functions count through the
 * label gadgets in the same order, so a caption added in one needs its place in the other. The
 * settings are read here and not written back.
 */
#include "desk/timetable/speed_measurement.h"

#include <string>
#include <vector>

#include "common/language.h"
#include "common/shared_preferences.h"
#include "common/views.h"
#include "desk/base/desk_numbers.h"
#include "desk/windows/auxiliary_windows.h"
#include "layout/operation_state.h"
#include "platform/gui.h"
#include "platform/text.h"

namespace {

// The stored scale is compared with these texts, blanks included, so a changed spacing would leave
// an older stored value without a match.
constexpr const char* kScales[] = {"Z    1/220", "N    1/160", "TT  1/120",   "H0  1/87",
                                   "S     1/64", "0     1/45", "I      1/32", "II     1/22,5"};

// Chooses the item equal to `stored` (letter case not counted); none when there is none.
void chooseStored(int combo, const std::string& stored) {
    // Cleared first, so a stored value that is no longer in the list leaves no choice.
    plat::setGadgetState(combo, -1);
    // Without this an empty setting could match the item of a nameless loco.
    if (stored.empty()) return;
    for (int i = 0; i < plat::countGadgetItems(combo); ++i) {
        if (plat::equalsIgnoreCase(plat::gadgetItemText(combo, i), stored)) {
            plat::setGadgetState(combo, i);
            return;
        }
    }
}

// The three number fields, each with its caption.
struct Field {
    int y, gadget, maxLength, text;
    // A pointer, so each opening of the window reads the setting as it is then.
    const std::string* stored;
};
// The order fixes the label numbers: these captions are labels 0 to 2, and those of kMoreCaptions
// follow as 3 to 5.
const Field fields[] = {{20, kMessBlockFeld, 3, 151, &SpeedMessBlockNumber},
                        {40, kMessLaengeFeld, 4, 152, &SpeedMessBlockLength},
                        {60, kMessStoppBlockFeld, 3, 153, &SpeedMessBlockStop}};
// The captions after the fields' own: the length's unit, the loco and the scale.
constexpr int kMoreCaptions[] = {155, 376, 154};

}  // namespace

int GeschwindigkeitMessenFensterPr() {
    constexpr int w = kGeschwindigkeitMessenFenster;
    if (plat::windowExists(w)) {
        plat::closeWindow(w);
        return 0;
    }
    if (!plat::openWindow(w, 50, 50, 400, 300, "",
                          plat::WinSystemMenu | plat::WinTitleBar | plat::WinStayOnTop))
        return 0;
    plat::useGadgetList(w);
    int label = labelGadget(kGeschwindigkeitMessenFenster, 0);
    for (const Field& f : fields) {
        plat::textGadget(label++, 50, f.y, 120, 20, "", plat::GfRight);
        plat::stringGadget(f.gadget, 180, f.y, 40, 18, *f.stored);
        plat::setStringMaxLength(f.gadget, f.maxLength);
    }
    plat::textGadget(label++, 232, 40, 100, 20, "");
    plat::textGadget(label++, 50, 86, 120, 20, "", plat::GfRight);
    plat::comboGadget(kMessLokCombo, 180, 82, 110, 20);
    std::vector<std::string> names;
    for (const LokDaten& lok : LokListe) names.push_back(lok.name);
    plat::appendComboItems(kMessLokCombo, names);
    // Has to come after the items are added, because it searches the list.
    chooseStored(kMessLokCombo, SpeedMessLok);
    plat::textGadget(label++, 50, 110, 120, 20, "", plat::GfRight);
    plat::comboGadget(kMessSpurwertCombo, 180, 110, 110, 20);
    views::showsNoTable(kMessSpurwertCombo);  // the scales
    for (const char* scale : kScales) plat::addGadgetItem(kMessSpurwertCombo, -1, scale);
    chooseStored(kMessSpurwertCombo, SpeedMessSpurwert);
    plat::buttonGadget(kMessBlockPaarSchalter, 160, 140, 80, 28, "", plat::GfToggle);
    setSpeedMeasurementTexts();
    plat::setActiveGadget(kMessBlockFeld);
    return 0;
}

void setSpeedMeasurementTexts() {
    constexpr int w = kGeschwindigkeitMessenFenster;
    if (!plat::windowExists(w)) return;
    plat::setWindowTitle(w, languageFileText(150));
    int label = labelGadget(w, 0);
    // Texts 151 to 153 go to labels 0 to 2; the loop below continues with 155 on label 3, the unit
    // beside the length field.
    for (const Field& f : fields) plat::setGadgetText(label++, languageFileText(f.text));
    for (int text : kMoreCaptions) plat::setGadgetText(label++, languageFileText(text));
    plat::setGadgetText(kMessBlockPaarSchalter, languageFileText(156));
}
