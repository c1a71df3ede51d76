// The element state dialog (window 62) in element and row mode, and the state rows beside
// each list of a route.
#include <algorithm>
#include <cmath>

#include "common/language.h"
#include "common/views.h"
#include "platform/gui.h"
#include "platform/text.h"
#include "platform/utf8_text.h"
#include "route_editor/route_editor.h"

namespace {

constexpr int kLabel1 = 880, kLabel2 = 881, kFrame = 882, kLabelBit = 883, kLabelWert = 884;
constexpr int kReturnItem = 360;
constexpr int kTextNichtAufnehmbar = 391;

struct KindLayout {
    int kind;
    int label1, label2;
    int field1Width, field2Width;  // 0: disabled / not used
    int options;                   // 0, 2 or 4
    int optionText;                // first option text
};

// Field 838 "disabled" is width -1; a second field of 0 width is not used.
constexpr KindLayout kLayouts[] = {
    {1, 150, 151, 40, 80, 2, 152}, {4, 154, 155, 40, 80, 2, 156},  {7, 158, 159, 40, 80, 4, 160},
    {9, 164, 165, 40, 80, 2, 166}, {12, 168, 169, 40, 80, 2, 170}, {16, 179, -1, 40, 0, 2, 180},
    {17, 182, 183, 40, 80, 0, 0},  {19, 178, -1, 40, -1, 0, 0},    {20, 172, 173, 80, 40, 0, 0},
    {23, 186, 187, 40, 40, 0, 0},  {34, 184, -1, 80, -1, 0, 0},    {35, 188, -1, 40, -1, 2, 189},
};

const KindLayout* layoutOf(int kind) {
    for (const KindLayout& l : kLayouts)
        if (l.kind == kind) return &l;
    return nullptr;
}

int chosenOption(int count) {
    for (int i = 0; i < count; ++i)
        if (plat::gadgetState(kGadOption1 + i) == 1) return i;
    return 0;
}

bool hasControlCharacter(const std::string& s) {
    return std::any_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 32; });
}

bool refuse(const std::string& what) {
    plat::messageRequester(fsText(kTextFehler), fsText(kTextNichtAufnehmbar) + " " + what,
                           plat::MbOk | plat::MbIconError);
    return false;
}

}  // namespace

namespace {

// A value text the route file's readers take back whole: up to 15 characters, no "%" and
// no control characters.
bool valueFits(const std::string& v, int maxChars = 15) {
    if (static_cast<int>(plat::utf8Length(v)) > maxChars || v.find('%') != std::string::npos ||
        hasControlCharacter(v))
        return refuse(v);
    return true;
}

// A text as the route file keeps it: its readers cut the blanks before and after a value.
std::string enteredText(int gadget) {
    return plat::trimBlanks(plat::gadgetText(gadget));
}

// Digits with at most one decimal point among them, and at least one digit.
bool decimalNumber(const std::string& t) {
    int digits = 0, points = 0;
    for (const char c : t) {
        if (c >= '0' && c <= '9')
            ++digits;
        else if (c == '.')
            ++points;
        else
            return false;
    }
    return digits > 0 && points <= 1;
}

bool numberFits(int64_t n, int64_t lo, int64_t hi, const std::string& shown) {
    if (n < lo || n > hi) return refuse(shown);
    return true;
}

// The label beside a field of the dialog, which names it where the field itself is empty.
int labelOf(int field) {
    return field == kGadFeld1   ? kLabel1
           : field == kGadFeld2 ? kLabel2
           : field == kGadSxBit ? kLabelBit
                                : kLabelWert;
}

// A number field read whole: digits alone (blanks around them aside) within lo..hi. Letters or
// an empty field are refused with the message, never taken as 0.
bool fieldNumber(int field, int64_t lo, int64_t hi, int64_t& out) {
    const std::string typed = plat::trimBlanks(plat::gadgetText(field));
    const bool digits = !typed.empty() && typed.size() <= 9 &&
                        std::all_of(typed.begin(), typed.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (!digits) return refuse(typed.empty() ? plat::trimBlanks(plat::gadgetText(labelOf(field))) : typed);
    out = plat::parseIntPrefix(typed);
    return numberFits(out, lo, hi, typed);
}
bool fieldNumber(int field, int64_t lo, int64_t hi, int32_t& out) {
    int64_t n = 0;
    if (!fieldNumber(field, lo, hi, n)) return false;
    out = static_cast<int32_t>(n);
    return true;
}

bool soundNameFits(const std::string& v) {
    if (v.find('/') != std::string::npos || v.find('\\') != std::string::npos ||
        v.find("..") != std::string::npos || v.find(':') != std::string::npos)
        return refuse(v);
    return valueFits(v);
}

// Element mode: the answer; false keeps the dialog open (a refused value).
bool evaluateElement(int kind, ZustandAntwort& a) {
    const int opt = chosenOption(kind == 7 ? 4 : 2);
    switch (kind) {
        case 4:
            a.result = opt == 0 ? "0" : "1";
            break;
        case 7:
            a.result = std::to_string(opt);
            break;
        case 9:
        case 12:
            a.result = opt == 0 ? "1" : "0";
            break;
        case 16:
            if (!fieldNumber(kGadFeld1, 1, 999, a.number)) return false;
            a.value = opt == 0 && aktuellerTab() == 0 ? "1" : "0";
            break;
        case 17:
            a.value = enteredText(kGadFeld2);
            if (!fieldNumber(kGadFeld1, 1, kMaxDisplay, a.number) || !valueFits(a.value)) return false;
            break;
        case 18: {
            int64_t bit = 0, bus = 0, wert = 0;
            if (!fieldNumber(kGadFeld1, 1, 111, a.number) || !fieldNumber(kGadSxBit, 1, 8, bit) ||
                !fieldNumber(kGadFeld2, 0, 8, bus) || !fieldNumber(kGadSxWert, 0, 1, wert))
                return false;
            a.value = std::to_string(bit) + "%" + std::to_string(bus) + "%" + std::to_string(wert);
            break;
        }
        case 19: {
            // Seconds as a number and nothing else: "ab2!.5" is no pause of 0 seconds.
            const std::string typed = plat::withDecimalPoint(plat::trimBlanks(plat::gadgetText(kGadFeld1)));
            if (!decimalNumber(typed)) return refuse(plat::gadgetText(kGadFeld1));
            const double s = plat::parseDoublePrefix(typed);
            const int limit = aktuellerTab() == 1 ? 99000 : 99900;
            const double ms = std::isfinite(s) ? std::round(s * 1000.0) : -1;
            if (!numberFits(static_cast<int64_t>(std::clamp(ms, -1.0, 1e9)), 0, limit,
                            plat::gadgetText(kGadFeld1)))
                return false;
            // The route file keeps an activation pause in tenths of a second and a deactivation
            // pause in whole seconds: a finer one would not come back as entered.
            if (static_cast<int64_t>(ms) % (aktuellerTab() == 1 ? 1000 : 100) != 0)
                return refuse(plat::gadgetText(kGadFeld1));
            a.number = static_cast<int32_t>(ms);
            break;
        }
        case 20:
            a.value = enteredText(kGadFeld1);
            if (!valueFits(a.value) || !fieldNumber(kGadFeld2, 0, 999, a.number)) return false;
            break;
        case 23: {
            // A turntable has at most 48 positions, numbered 0 to 47: the desk turns to no other.
            int64_t position = 0;
            if (!fieldNumber(kGadFeld1, 1, kMaxTurntable, a.number) ||
                !fieldNumber(kGadFeld2, 0, 47, position))
                return false;
            a.value = std::to_string(position);
            break;
        }
        case 34:
            a.value = enteredText(kGadFeld1);
            if (!soundNameFits(a.value)) return false;
            break;
        case 35:
            if (!fieldNumber(kGadFeld1, 1, kMaxBarrier, a.number)) return false;
            a.value = opt == 0 ? "0" : "1";
            break;
        default:
            break;
    }
    // Push buttons and LEDs above 999 do not fit the route file's number field.
    if ((kind == 9 || kind == 12) &&
        !numberFits(FsGefundenesObjekt, 1, 999, std::to_string(FsGefundenesObjekt)))
        return false;
    a.given = true;
    return true;
}

int objectCount(int kind) {
    switch (kind) {
        case 1:
            return blockCount;
        case 4:
            return turnoutCount;
        case 7:
            return signalCount;
        default:
            // Push buttons, LEDs and barriers: what the route file's three digits hold.
            return 999;
    }
}

int rowStateText(int kind, int state) {
    switch (kind) {
        case 1:
            return state == 2 ? 201 : state == 1 ? 202 : 0;
        case 4:
            return state == 2 ? 204 : state == 1 ? 205 : 0;
        case 7:
            return state >= 1 && state <= 4 ? 206 + state : 0;
        case 9:
            return state == 2 ? 212 : state == 1 ? 213 : 0;
        case 12:
            return state == 2 ? 215 : state == 1 ? 216 : 0;
        case 35:
            return state == 2 ? 221 : state == 1 ? 222 : 0;
        default:
            return 0;
    }
}

int rowObjectText(int kind) {
    switch (kind) {
        case 1:
            return 200;
        case 4:
            return 203;
        case 7:
            return 206;
        case 9:
            return 211;
        case 12:
            return 214;
        case 35:
            return 220;
        default:
            return 0;
    }
}

// A row combo after its dialog stored nothing: the row the route has there, or empty.
void showStoredRow(int rowGadget, int route, int row) {
    const int tab = aktuellerTab();
    for (const FahrstrassenZustandDaten& z : stateList(tab))
        if (z.fahrstrasse == route && z.zeile == row) {
            plat::setGadgetText(rowGadget, stateRowText(z, tab));
            return;
        }
    plat::setGadgetText(rowGadget, "");
}

// Stores a row of the shown tab in place of any row of its route and number.
void storeStateRow(const FahrstrassenZustandDaten& z) {
    const int tab = aktuellerTab();
    auto& list = stateList(tab);
    list.remove_if([&z](const FahrstrassenZustandDaten& o) {
        return o.fahrstrasse == z.fahrstrasse && o.zeile == z.zeile;
    });
    list.push_back(z);
    refreshFirstRow(z.fahrstrasse, tab);
    FahrstrassenGeaendert = true;
}

// Row mode: stores the row; the combo then shows its text (or is emptied).
void evaluateRow(int kind, int rowGadget, int row) {
    const int route = aktuelleFahrstrasse();
    const std::string f1 = plat::trimBlanks(plat::gadgetText(kGadFeld1));
    const std::string f2 = plat::trimBlanks(plat::gadgetText(kGadFeld2));
    const bool named = kind == 1 || kind == 4 || kind == 7 || kind == 9 || kind == 12;
    if ((f1.empty() && f2.empty() && kind != 18) || route < 1 || route > 999) {
        showStoredRow(rowGadget, route, row);
        return;
    }
    // The object: the number in 837; with 837 empty, a name typed into 838 for the kinds that have
    // names. A loco row's 837 is the loco's name and its number is read below.
    int64_t object = 0;
    std::string objectText = f1;
    if (kind != 20) {
        if (!f1.empty() || kind == 18 || !named) {
            if (!fieldNumber(kGadFeld1, 0, 999999, object)) {
                showStoredRow(rowGadget, route, row);
                return;
            }
        } else {
            objectText = f2;
            object = plat::parseIntPrefix(ObjektNummerSuchenPr(kind, f2));
        }
    }
    std::string text;
    switch (kind) {
        case 1:
        case 4:
        case 7:
        case 9:
        case 12:
        case 35: {
            // Push buttons, LEDs and barriers above 999 do not fit the route file's three digits:
            // refused with a message.
            const bool countedKind = kind == 1 || kind == 4 || kind == 7;
            if (!countedKind && object > 999 && !numberFits(object, 1, 999, objectText)) break;
            if (object < 1 || object > objectCount(kind)) break;
            const int opt = chosenOption(kind == 7 ? 4 : 2);
            const int state = kind == 7 ? opt + 1 : (opt == 0 ? 2 : 1);
            text = fsText(rowObjectText(kind)) + threeDigits(object) + fsText(rowStateText(kind, state));
            ZustandsZeileSetzenPr(route, kind, static_cast<int>(object), state, row);
            break;
        }
        case 23: {
            int64_t position = 0;
            if (!numberFits(object, 1, kMaxTurntable, objectText) || !fieldNumber(kGadFeld2, 0, 48, position))
                break;
            text = fsText(225) + threeDigits(object) + fsText(226) + plat::zeroPad(position, 2);
            ZustandsZeileSetzenPr(route, kind, static_cast<int>(object), static_cast<int>(position), row);
            break;
        }
        case 18: {
            int64_t bus = 0, bit = 0, wert = 0;
            if (!numberFits(object, 1, 111, objectText) || !fieldNumber(kGadSxBit, 1, 8, bit) ||
                !fieldNumber(kGadFeld2, 0, 8, bus) || !fieldNumber(kGadSxWert, 0, 1, wert))
                break;
            text = fsText(219) + std::to_string(bus) + "/" + threeDigits(object) + "/" + std::to_string(bit) +
                   " = " + std::to_string(wert);
            FahrstrassenZustandDaten z;
            z.fahrstrasse = static_cast<int16_t>(route);
            z.zeile = static_cast<int16_t>(row);
            z.objekt = static_cast<int16_t>(object);
            z.art = 18;
            z.sxBit = static_cast<uint8_t>(bit);
            z.zustand = static_cast<uint8_t>(wert);
            z.sxBus = static_cast<uint8_t>(bus);
            storeStateRow(z);
            break;
        }
        case 20: {
            // Loco rows: name, "%", two blanks and the row share the readers' 15 characters.
            const std::string name = enteredText(kGadFeld1);
            int64_t number = 0;
            const int room = 15 - 3 - (row >= 10 ? 2 : 1);
            if (name.empty() || !valueFits(name, room) || !fieldNumber(kGadFeld2, 0, 999, number)) break;
            text = fsText(217) + name + fsText(218) + plat::zeroPad(number, 2);
            FahrstrassenZustandDaten z;
            z.fahrstrasse = static_cast<int16_t>(route);
            z.zeile = static_cast<int16_t>(row);
            z.objekt = static_cast<int16_t>(number);
            z.art = 20;
            z.lokName = name;
            storeStateRow(z);
            break;
        }
        default:
            break;
    }
    if (text.empty()) {
        showStoredRow(rowGadget, route, row);
        return;
    }
    // The row shows as the route shown again shows it (objects with a state text: a blank
    // before text 224), so that the form is one whatever way the row came there.
    const bool stateWord = kind == 1 || kind == 4 || kind == 7 || kind == 9 || kind == 12 || kind == 35;
    plat::setGadgetText(rowGadget, text + (stateWord ? " " : "") + fsText(224));
}

void buildDialog(int kind, int number, const std::string& name, int removal, const std::string& current) {
    const KindLayout* l = layoutOf(kind);
    if (kind == 18) {
        plat::textGadget(kLabel1, 10, 10, 114, 20, fsText(174), plat::GfRight);
        plat::textGadget(kLabel2, 10, 36, 114, 20, fsText(175), plat::GfRight);
        plat::comboGadget(kGadFeld1, 134, 8, 60, 21, plat::GfEditable);
        plat::appendComboItems(kGadFeld1, plat::numberTexts(1, 111));
        plat::setGadgetText(kGadFeld1, "1");
        plat::comboGadget(kGadFeld2, 134, 34, 60, 21, plat::GfEditable);
        for (int b = 0; b <= 8; ++b) plat::addGadgetItem(kGadFeld2, -1, std::to_string(b));
        plat::setGadgetText(kGadFeld2, "1");
        plat::textGadget(kLabelBit, 10, 76, 114, 20, fsText(176), plat::GfRight);
        plat::comboGadget(kGadSxBit, 134, 74, 60, 21, plat::GfEditable);
        for (int b = 1; b <= 8; ++b) plat::addGadgetItem(kGadSxBit, -1, std::to_string(b));
        plat::setGadgetText(kGadSxBit, "1");
        plat::textGadget(kLabelWert, 10, 100, 114, 20, fsText(177), plat::GfRight);
        plat::comboGadget(kGadSxWert, 134, 98, 60, 21, plat::GfEditable);
        plat::addGadgetItem(kGadSxWert, -1, "0");
        plat::addGadgetItem(kGadSxWert, -1, "1");
        plat::setGadgetText(kGadSxWert, "0");
        // Addresses, buses, bits and values: fixed choices.
        for (int g : {kGadFeld1, kGadFeld2, kGadSxBit, kGadSxWert}) views::showsNoTable(g);
    } else if (l) {
        plat::textGadget(kLabel1, 10, 10, 114, 20, fsText(l->label1), plat::GfRight);
        plat::textGadget(kLabel2, 10, 36, 114, 20, l->label2 > 0 ? fsText(l->label2) : "", plat::GfRight);
        plat::stringGadget(kGadFeld1, 134, 8, l->field1Width, 20, "");
        if (l->field2Width != 0)
            plat::stringGadget(kGadFeld2, 134, 34, l->field2Width > 0 ? l->field2Width : 80, 20, "",
                               l->field2Width < 0 ? plat::GfDisabled : 0);
        if (l->options == 2) {
            plat::frameGadget(kFrame, 10, 60, 230, 68, "");
            plat::optionGadget(kGadOption1, 90, 74, 100, 20, fsText(l->optionText));
            plat::optionGadget(kGadOption1 + 1, 90, 98, 100, 20, fsText(l->optionText + 1));
        } else if (l->options == 4) {
            plat::frameGadget(kFrame, 10, 60, 230, 112, "");
            for (int i = 0; i < 4; ++i)
                plat::optionGadget(kGadOption1 + i, 90, 74 + 24 * i, 100, 20, fsText(l->optionText + i));
        }
        // The route file separates its fields by "%": the fields whose text goes into it as a
        // value (a display's text, a loco's name, a sound file's name) refuse it as it is typed.
        if (kind == 17) plat::setRefusedCharacters(kGadFeld2, "%");
        if (kind == 20 || kind == 34) plat::setRefusedCharacters(kGadFeld1, "%");
        if (l->options) plat::setGadgetState(removal && current != "0" ? kGadOption1 + 1 : kGadOption1, 1);
        // A deactivation list releases other routes only (the route file keeps no request there).
        if (kind == 16 && aktuellerTab() == 1) {
            plat::setGadgetState(kGadOption1 + 1, 1);
            plat::disableGadget(kGadOption1, true);
        }
    }
    if (removal) {
        plat::buttonGadget(kGadOk, 48, 180, 80, 30, fsText(194), plat::GfDefault);
        plat::buttonGadget(kGadEntfernen, 128, 180, 80, 30, fsText(195));
    } else {
        plat::buttonGadget(kGadOk, 90, 180, 70, 30, fsText(194), plat::GfDefault);
    }
    if (number > 0) {
        plat::setGadgetText(kGadFeld1, std::to_string(number));
        plat::disableGadget(kGadFeld1, true);
        if (!plat::trimBlanks(name).empty()) plat::setGadgetText(kGadFeld2, name);
        if (kind == 16)
            plat::disableGadget(kGadFeld2, true);
        else
            plat::setActiveGadget(kGadFeld2);
    } else {
        plat::setActiveGadget(kGadFeld1);
    }
}

}  // namespace

ZustandAntwort ElementZustandDialogPr(int kind, int rowGadget, int titleText, int number,
                                      const std::string& name, int removal) {
    ZustandAntwort a;
    const bool rowMode = rowGadget != 0;
    std::string current;
    if (removal)
        for (auto it : routeElements(aktuelleFahrstrasse(), aktuellerTab()))
            if (it->art == kind && it->nummer == number) current = it->wert;
    if (!plat::openWindow(kZustandFenster, 0, 0, 250, 220, fsText(rowMode ? 97 : titleText),
                          plat::WinWindowCentered | plat::WinSystemMenu | plat::WinTitleBar | plat::WinModal,
                          kFahrstrasseFenster))
        return a;
    plat::useGadgetList(kZustandFenster);
    buildDialog(kind, number, name, removal, current);
    plat::addKeyboardShortcut(kZustandFenster, plat::VkReturn, kReturnItem);
    plat::activateWindow(kZustandFenster);
    if (fahrstrasseDialogShownHook) fahrstrasseDialogShownHook(kZustandFenster);
    const int row = rowMode ? (rowGadget >= kGadZeileDeaktErste ? rowGadget - 820 : rowGadget - 804) : 0;
    bool done = false;
    while (!done && plat::windowExists(kZustandFenster)) {
        // Modal: only its own events; any other stays queued for the main loop.
        const int ev = waitDialogEventOf(kZustandFenster);
        const plat::Event e = plat::currentEvent();
        bool ok = false;
        if (ev == plat::EventGadget && e.gadget == kGadOk) ok = true;
        if (ev == plat::EventMenu && e.window == kZustandFenster && e.gadget == kReturnItem) {
            if (removal) {
                a.result = "9";
                a.given = true;
                done = true;
            } else {
                ok = true;
            }
        }
        if (ev == plat::EventGadget && e.gadget == kGadEntfernen) {
            a.result = "9";
            a.given = true;
            done = true;
        }
        if (dialogCancelled(kZustandFenster)) {
            // In row mode the combo shows again the row stored there (or none), not the kind chosen.
            if (rowMode) showStoredRow(rowGadget, aktuelleFahrstrasse(), row);
            done = true;
        }
        if (ok) {
            if (rowMode) {
                evaluateRow(kind, rowGadget, row);
                done = true;
            } else {
                done = evaluateElement(kind, a);
            }
        }
    }
    plat::closeWindow(kZustandFenster);
    plat::activateWindow(kFahrstrasseFenster);
    return a;
}

void ZustandsZeileLoeschenPr(int route, int row) {
    const int tab = aktuellerTab();
    auto& list = stateList(tab);
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->fahrstrasse == route && it->zeile == row) {
            list.erase(it);
            refreshFirstRow(route, tab);
            FahrstrassenGeaendert = true;
            return;
        }
    }
}

void ZustandsZeileSetzenPr(int route, int kind, int object, int state, int row) {
    FahrstrassenZustandDaten z;
    z.fahrstrasse = static_cast<int16_t>(route);
    z.zeile = static_cast<int16_t>(row);
    z.objekt = static_cast<int16_t>(object);
    z.art = static_cast<int16_t>(kind);
    z.zustand = static_cast<uint8_t>(state);
    storeStateRow(z);
}

std::string stateRowText(const FahrstrassenZustandDaten& z, int tab) {
    switch (z.art) {
        case 1:
        case 4:
        case 7:
        case 9:
        case 12:
        case 35: {
            const int t = rowStateText(z.art, z.zustand);
            if (t == 0) return std::string();
            return fsText(rowObjectText(z.art)) + threeDigits(z.objekt) + fsText(t) + " " + fsText(224);
        }
        case 18:
            return (tab == 0 ? fsText(219) : std::string("SX-Adr: ")) + std::to_string(z.sxBus) + "/" +
                   threeDigits(z.objekt) + "/" + std::to_string(z.sxBit) + " = " + std::to_string(z.zustand) +
                   fsText(224);
        case 20:
            return fsText(217) + z.lokName + fsText(218) + plat::zeroPad(z.objekt, 2) + fsText(224);
        case 23:
            return fsText(225) + threeDigits(z.objekt) + fsText(226) + plat::zeroPad(z.zustand, 2) +
                   fsText(224);
        default:
            return std::string();
    }
}

void rowComboChosen(int gadget) {
    const int row = gadget >= kGadZeileDeaktErste ? gadget - 820 : gadget - 804;
    // The row's kind is the item the combo shows, whatever the language's words: an item's text
    // chosen (or typed whole) names it, a row's own text or part of a word names none.
    const std::string text = plat::trimBlanks(plat::gadgetText(gadget));
    for (const RowItem& item : kRowItems) {
        if (text != plat::trimBlanks(fsText(item.text))) continue;
        if (item.kind == 0) {
            plat::setGadgetText(gadget, "");
            ZustandsZeileLoeschenPr(aktuelleFahrstrasse(), row);
        } else {
            ElementZustandDialogPr(item.kind, gadget, 97, 0, "", 0);
        }
        return;
    }
}
