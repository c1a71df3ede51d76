// The record form of window 20: its gadgets, showing and clearing a loco, the layout per
// decoder system, picture and sound, browsing, finding and renaming, and the field checks.
#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>

#include "common/language.h"
#include "common/loco_db_file.h"
#include "common/loco_pictures.h"
#include "common/views.h"
#include "loco_db/database_views.h"
#include "loco_db/loco_db.h"
#include "loco_db/loco_db_gadgets.h"
#include "loco_db/programming.h"
#include "platform/files.h"
#include "platform/gui.h"
#include "platform/gui_fit.h"
#include "platform/image.h"
#include "platform/paths.h"
#include "platform/sound.h"
#include "platform/text.h"

int8_t SoundVorhanden = 0;
std::atomic<int> AktuellesDecoderSystem{0};
int SystemArt = 1;

namespace {

constexpr plat::Colour kLightYellow = plat::rgb(255, 255, 225);
constexpr plat::Colour kWhite = plat::rgb(255, 255, 255);
constexpr plat::Colour kLightRed = plat::rgb(255, 208, 208);
constexpr plat::Colour kLightBlue = plat::rgb(208, 208, 255);
constexpr plat::Colour kRed = plat::rgb(255, 0, 0);
constexpr plat::Colour kBlack = 0;
constexpr plat::Colour kPurple = plat::rgb(161, 0, 161);

LokDbEintragDaten* current() {
    if (LokDbAktuell < 0 || LokDbAktuell >= static_cast<int>(LokDbListe.size())) return nullptr;
    return &LokDbListe[static_cast<size_t>(LokDbAktuell)];
}

// Image `nr`: a box filled light grey with a coloured outline, the click area around a check box.
void outlinedBox(int nr, int w, int h, plat::Colour outline) {
    if (!plat::createImage(nr, w, h, plat::rgb(240, 240, 240))) return;
    plat::DrawPass pass(nr);
    if (pass) plat::boxOutline(0, 0, w, h, outline);
}

void label(int nr, int x, int y, int w, int text, int flags = plat::GfRight) {
    plat::textGadget(nr, x, y, w, 20, lokDbText(text), flags);
}

void tip(int nr, int text) {
    plat::setGadgetToolTip(nr, lokDbText(text));
}

std::string fileText(int gadget) {
    return plat::trimBlanks(plat::gadgetText(gadget));
}

bool fileOpens(const std::string& path) {
    std::string probe;
    return !path.empty() && plat::fileSize(plat::toProgramPath(path)) >= 0;
}

// A value with one decimal, as the interface language writes it; empty when not above 0.
std::string oneDecimalText(float v) {
    if (!(v > 0)) return "";
    return plat::formatShownFraction(static_cast<double>(v), 1);
}

// Decoder system 0..9 to its kind: 1 SX1, 2 SX2, 3 DCC, 4 MM.
int kindOf(int system) {
    if (system == 0) return 1;
    if (system == 1) return 2;
    if (system == 7 || system == 8) return 4;
    return 3;
}

}  // namespace

bool wholeNumber(const std::string& shown) {
    const std::string t = plat::trimBlanks(shown);
    const size_t sign = t.empty() || t[0] != '-' ? 0 : 1;
    if (sign == 1 && t.size() == 1) return false;
    return std::all_of(t.begin() + static_cast<std::ptrdiff_t>(sign), t.end(),
                       [](char c) { return c >= '0' && c <= '9'; });
}

namespace {

void refuse(int gadget, int title, const std::string& text) {
    plat::messageRequester(lokDbText(title), text, plat::MbOk | plat::MbIconWarning);
    plat::setGadgetText(gadget, "");
    plat::setActiveGadget(gadget);
}

// A field that takes a sign is no number field: a character no whole number has is refused at
// once as a value out of range is; an unfinished "-" is judged by the save.
void signedNumberTyped(int gadget, int64_t low, int64_t high, int title) {
    const std::string shown = plat::gadgetText(gadget);
    const bool numberSoFar = shown == "-" || shown.empty() || wholeNumber(shown);
    const int64_t value = plat::gadgetNumber(gadget);
    if (shown.find(' ') != std::string::npos || !numberSoFar || value > high || value < low)
        refuse(gadget, title,
               lokDbText(560) + std::to_string(low) + lokDbText(561) + std::to_string(high) + lokDbText(136));
}

void fillCategoryCombo() {
    plat::clearGadgetItems(1014);
    for (int n = 0; n <= 20; ++n)
        plat::addGadgetItem(1014, -1, plat::zeroPad(n, 2) + "  " + KategorienTabelle[n]);
}

// The SX1 extra-function boxes with the blue boxes around them: a blue box without its check
// box would take clicks that change a hidden flag.
void showFunctionBoxes(bool show) {
    for (int nr : {1034, 1035, 1036, 1037}) plat::hideGadget(nr, !show);
}

// A combo of the choices a table of the language file offers (no record's).
void comboFromTable(int gadget, const std::string* table, int count) {
    for (int i = 0; i < count; ++i)
        if (!plat::trimBlanks(table[i]).empty()) plat::addGadgetItem(gadget, -1, table[i]);
    views::showsNoTable(gadget);
}

// The names the combo was last filled from, in the list's order: the same names in the same
// order fill it the same way again.
std::vector<std::string> comboFilledFrom;

// The address field takes the system's number of digits, but never fewer than it shows: a
// shorter limit would cut the address without a word (a save says when it does not fit).
void applyAddressLimit(int system) {
    const int digits = system >= 0 && system <= 20 ? DecoderSystemTabelle.zahl[system][2] : 0;
    const int shown = static_cast<int>(plat::gadgetText(1002).size());  // digits only
    plat::setStringMaxLength(1002, digits > 0 && shown > digits ? shown : digits);
}

// Fields that hold a decimal number in the shown form of the language.
bool decimalField(int gadget) {
    return gadget == 1022 || (gadget >= 1123 && gadget <= 1153);
}

// The record's fields in the form: texts (with the speed points) and boxes.
constexpr int kRecordTexts[] = {1000, 1002, 1004, 1005, 1006, 1007, 1008, 1009, 1010, 1011,
                                1013, 1015, 1016, 1020, 1021, 1022, 1023, 1027, 1028, 1029,
                                1030, 1031, 1032, 1033, 1039, 1040, 1041, 1042, 1059, 1241};
constexpr int kRecordStates[] = {1003, 1012, 1014, 1017, 1018, 1019, 1026, 1034, 1035, 1046,
                                 1047, 1048, 1049, 1050, 1054, 1055, 1056, 1057, 1246};

// What the form showed when a loco was shown or the form cleared.
struct ShownForm {
    std::map<int, std::string> texts;
    std::map<int, int> states;
};
ShownForm shownForm;

// A field's text as it compares: decimals with a point, whatever the language shows.
std::string comparableText(int gadget) {
    const std::string text = plat::gadgetText(gadget);
    return decimalField(gadget) ? plat::withDecimalPoint(text) : text;
}

// Typed into a cleared form, a name or address is the new loco's input.
void noteClearedNameAndAddress() {
    shownForm.texts[1000].clear();
    shownForm.texts[1002].clear();
}

}  // namespace

bool keepTypedName = false;

std::string shownNumber169(const LokDbEintragDaten& e) {
    // A negative number is shown as well: an empty field would hide what the record holds.
    return plat::parseIntPrefix(e.number169) != 0 ? e.number169 : std::string();
}

void noteFormAsShown() {
    shownForm = ShownForm{};
    for (int nr : kRecordTexts) shownForm.texts[nr] = comparableText(nr);
    for (int nr = 1123; nr <= 1153; ++nr) shownForm.texts[nr] = comparableText(nr);
    for (int nr : kRecordStates) shownForm.states[nr] = plat::gadgetState(nr);
    keepTypedName = false;
}

bool fieldEdited(int gadget) {
    const auto it = shownForm.texts.find(gadget);
    return it == shownForm.texts.end() ? !plat::gadgetText(gadget).empty()
                                       : comparableText(gadget) != it->second;
}

bool stateEdited(int gadget) {
    const auto it = shownForm.states.find(gadget);
    return it != shownForm.states.end() && plat::gadgetState(gadget) != it->second;
}

bool formHasUnsavedInput(bool withName) {
    for (const auto& [nr, text] : shownForm.texts)
        if ((withName || nr != 1000) && comparableText(nr) != text) return true;
    for (const auto& [nr, state] : shownForm.states)
        if (plat::gadgetState(nr) != state) return true;
    return false;
}

std::string nameAsShown() {
    return shownForm.texts[1000];
}

std::string withHashes(const std::string& text, std::initializer_list<std::string> parts) {
    std::string out;
    auto next = parts.begin();
    for (char c : text) {
        if (c == '#' && next != parts.end())
            out += *next++;
        else
            out += c;
    }
    return out;
}

bool recordKeepsText(const std::string& text, int width) {
    const std::string trimmed = plat::trimBlanks(text);
    if (plat::cp1252ToUtf8(plat::utf8ToCp1252(trimmed)) != trimmed) return false;
    return static_cast<int>(plat::utf8ToCp1252(trimmed).size()) <= width;
}

AddressRange addressRange(int system) {
    if (system == 0) return {0, 111};
    const int digits = system > 0 && system <= 20 ? DecoderSystemTabelle.zahl[system][2] : 0;
    int largest = 1;
    for (int i = 0; i < digits && largest <= 32767; ++i) largest *= 10;
    int high = digits > 0 && largest - 1 < 32767 ? largest - 1 : 32767;
    const int protocolLimit = kcuAddressLimit(KcuProtokollCodePr(system));
    if (protocolLimit > 0) high = std::min(high, protocolLimit);
    return {1, high};
}

void fillLocoNameCombo() {
    plat::clearGadgetItems(1000);
    comboFilledFrom.clear();
    comboFilledFrom.reserve(LokDbListe.size());
    for (const LokDbEintragDaten& e : LokDbListe) {
        plat::addGadgetItem(1000, -1, e.name);
        comboFilledFrom.push_back(e.name);
    }
}

void refreshLocoNameCombo() {
    const bool same =
        plat::countGadgetItems(1000) == static_cast<int>(LokDbListe.size()) &&
        std::equal(LokDbListe.begin(), LokDbListe.end(), comboFilledFrom.begin(), comboFilledFrom.end(),
                   [](const LokDbEintragDaten& e, const std::string& n) { return e.name == n; });
    if (same) return;
    // Only the box's list follows the locos: what is typed in it stays.
    const std::string typed = plat::gadgetText(1000);
    fillLocoNameCombo();
    if (plat::gadgetText(1000) != typed) plat::setGadgetText(1000, typed);
}

std::string locoNameComboDiff() {
    // The box sorts its items itself: it shows the names of the locos, each once per loco.
    std::vector<std::string> shown, names;
    for (int i = 0; i < plat::countGadgetItems(1000); ++i) shown.push_back(plat::gadgetItemText(1000, i));
    for (const LokDbEintragDaten& e : LokDbListe) names.push_back(e.name);
    std::sort(shown.begin(), shown.end());
    std::sort(names.begin(), names.end());
    if (shown == names) return "";
    std::vector<std::string> extra, missing;
    std::set_difference(shown.begin(), shown.end(), names.begin(), names.end(), std::back_inserter(extra));
    std::set_difference(names.begin(), names.end(), shown.begin(), shown.end(), std::back_inserter(missing));
    return std::to_string(shown.size()) + " names shown, the list has " + std::to_string(names.size()) +
           (extra.empty() ? "" : " (first extra '" + extra[0] + "')") +
           (missing.empty() ? "" : " (first missing '" + missing[0] + "')");
}

// ---- creation --------------------------------------------------------------------------------

void FormularGadgetsErstellenPr() {
    outlinedBox(1038, 28, 24, kRed);
    outlinedBox(1036, 58, 20, plat::rgb(0, 0, 255));
    outlinedBox(1037, 58, 20, plat::rgb(0, 0, 255));

    // Left block: name, system, addresses, running times and free texts.
    // The new-loco box stands right of the name, inside the loco data's frame.
    plat::imageGadget(1038, 252, 8, 28, 24, 1038);
    tip(1038, 440);
    plat::checkBoxGadget(1001, 259, 12, 16, 16, "");
    plat::comboGadget(1000, 125, 10, 123, 22, plat::GfEditable | plat::GfSorted);
    // The name takes no more than the record keeps, so that what is typed is what is saved.
    plat::setStringMaxLength(1000, locodb::kNameWidth);
    tip(1000, 14);
    plat::comboGadget(1003, 125, 36, 155, 22);
    tip(1003, 131);
    plat::stringGadget(1002, 125, 62, 60, 20, "", plat::GfNumeric);
    plat::setStringMaxLength(1002, 3);
    plat::setGadgetBackColour(1002, kLightYellow);
    tip(1002, 15);
    plat::stringGadget(1004, 125, 86, 60, 20, "", plat::GfNumeric);
    plat::setStringMaxLength(1004, 3);
    tip(1004, 16);
    plat::comboGadget(1005, 125, 108, 155, 22, plat::GfEditable);
    comboFromTable(1005, AuswahlTabelle1005, 101);
    plat::setComboListWidth(1005, 180);
    tip(1005, 17);
    label(kLabel1012, 190, 134, 60, 132);
    plat::checkBoxGadget(1012, 255, 134, 20, 20, "");
    tip(1012, 133);
    plat::stringGadget(1006, 125, 134, 60, 20, "", plat::GfNumeric);
    plat::setStringMaxLength(1006, 5);
    tip(1006, 18);
    plat::stringGadget(1007, 125, 158, 60, 20, "", plat::GfNumeric);
    plat::setStringMaxLength(1007, 6);
    tip(1007, 19);
    plat::stringGadget(1241, 190, 158, 60, 20, "0", plat::GfReadOnly);
    tip(1241, 284);
    plat::stringGadget(1008, 125, 182, 155, 20, "");
    plat::setStringMaxLength(1008, 17);
    tip(1008, 20);
    plat::comboGadget(1009, 125, 204, 155, 22, plat::GfEditable);
    comboFromTable(1009, AuswahlTabelle1009, 51);
    tip(1009, 21);
    plat::stringGadget(1010, 125, 230, 155, 20, "");
    tip(1010, 22);
    plat::comboGadget(1011, 125, 252, 155, 22, plat::GfEditable);
    comboFromTable(1011, AuswahlTabelle1011, 51);
    tip(1011, 23);
    // The number of field 169 takes a sign: no digits-only field (the check below judges it).
    plat::stringGadget(1013, 125, 278, 60, 20, "");
    tip(1013, 24);
    plat::comboGadget(1014, 125, 300, 155, 22);
    fillCategoryCombo();
    plat::stringGadget(1015, 125, 326, 60, 20, "", plat::GfNumeric);
    tip(1015, 25);
    plat::stringGadget(1016, 125, 350, 60, 20, "");
    tip(1016, 26);
    plat::stringGadget(1020, 125, 374, 155, 20, "");
    tip(1020, 29);
    plat::stringGadget(1021, 125, 398, 155, 20, "");
    tip(1021, 30);

    // Middle block.
    plat::imageGadget(1036, 290, 300, 58, 20, 1036);
    plat::checkBoxGadget(1034, 292, 302, 55, 16, "F01-08");
    plat::imageGadget(1037, 352, 300, 58, 20, 1037);
    plat::checkBoxGadget(1035, 354, 302, 55, 16, "F09-16", plat::GfDisabled);
    // The middle block ends at x 524, inside the frame of the further data.
    plat::checkBoxGadget(1017, 290, 254, 128, 20, lokDbText(27));
    tip(1017, 28);
    plat::checkBoxGadget(1018, 420, 254, 104, 20, lokDbText(215));
    tip(1018, 216);
    plat::checkBoxGadget(1019, 399, 278, 125, 20, lokDbText(276));
    tip(1019, 277);
    plat::stringGadget(1022, 399, 10, 70, 20, "");
    plat::setStringMaxLength(1022, 11);
    tip(1022, 31);
    plat::comboGadget(1246, 472, 10, 52, 22);
    // All six units, an empty one too: the item's index is the unit stored with the loco.
    for (int i = 0; i <= 5; ++i) plat::addGadgetItem(1246, -1, AuswahlTabelle1246[i]);
    plat::setGadgetState(1246, 0);
    views::showsNoTable(1246);
    plat::stringGadget(1023, 399, 36, 125, 20, "");
    tip(1023, 32);
    plat::buttonGadget(1024, 399, 60, 60, 20, lokDbText(33));
    tip(1024, 34);
    plat::buttonGadget(1025, 464, 60, 60, 20, lokDbText(35), SoundVorhanden ? 0 : plat::GfDisabled);
    tip(1025, 36);
    plat::checkBoxGadget(1026, 290, 60, 40, 20, "S");
    tip(1026, 269);
    const int texts[] = {1027, 1028, 1029, 1030, 1031, 1032};
    for (int i = 0; i < 6; ++i) {
        plat::stringGadget(texts[i], 399, 84 + 24 * i, 125, 20, "");
        plat::setStringMaxLength(texts[i], 14);
        tip(texts[i], 37 + i);
    }
    plat::stringGadget(1033, 290, 228, 234, 20, "");
    plat::setStringMaxLength(1033, 44);

    // Picture, inside its frame (the picture's scroll area is at 534..777).
    plat::stringGadget(1059, 536, 244, 240, 20, "");
    plat::textGadget(1061, 536, 292, 240, 20, "", plat::GfCenter);
    plat::buttonGadget(1058, 536, 268, 117, 22, lokDbText(74));
    tip(1058, 75);
    plat::buttonGadget(1060, 659, 268, 117, 22, lokDbText(76));
    tip(1060, 77);
    plat::imageGadget(1067, 640, 112, 32, 32, 0);

    // Decoder parameters of the systems other than SX1.
    plat::frameGadget(1247, 10, 520, 770, 74, "");
    label(1257, 20, 534, 100, 315, plat::GfCenter);
    plat::stringGadget(1249, 20, 558, 40, 20, "", plat::GfNumeric);
    plat::setStringMaxLength(1249, 4);
    plat::setGadgetBackColour(1249, kLightYellow);
    // Read and write as wide as "Schreiben" needs; the captions above them end higher.
    plat::buttonGadget(1250, 63, 556, 52, 22, lokDbText(316));
    tip(1250, 321);
    plat::buttonGadget(1251, 117, 556, 60, 22, lokDbText(317));
    tip(1251, 322);
    label(1258, 160, 534, 75, 310);
    plat::comboGadget(1248, 240, 532, 200, 22);
    plat::setComboListWidth(1248, 300);
    tip(1248, 326);
    label(1259, 160, 560, 75, 318);
    plat::stringGadget(1254, 240, 560, 40, 20, "", plat::GfNumeric);
    plat::setStringMaxLength(1254, 3);
    tip(1254, 327);
    label(1260, 285, 560, 60, 319);
    plat::textGadget(1262, 350, 560, 40, 20, "", plat::GfBorder | plat::GfCenter);
    plat::textGadget(1263, 395, 560, 40, 20, "", plat::GfBorder | plat::GfCenter);
    plat::buttonGadget(1252, 443, 532, 52, 22, lokDbText(316));
    tip(1252, 323);
    plat::buttonGadget(1253, 497, 532, 58, 22, lokDbText(317));
    tip(1253, 324);
    plat::buttonGadget(1255, 560, 532, 95, 46, lokDbText(320));
    tip(1255, 325);
    plat::buttonGadget(1256, 660, 532, 110, 46, lokDbText(368));
    tip(1256, 369);

    // SX1 programming, in the same place.
    plat::frameGadget(1083, 10, 520, 260, 74, lokDbText(94));
    // Each value field is wide enough to show its digit inside the field's frame and margins;
    // its caption has room for "Value 4" and keeps clear of the frame's edge and of the field.
    for (int i = 0; i < 4; ++i) {
        label(1117 + i, 13 + 62 * i, 536, 42, 127 + i);
        plat::stringGadget(1039 + i, 57 + 62 * i, 536, 18, 20, "", plat::GfNumeric);
        plat::setStringMaxLength(1039 + i, 1);
        plat::setGadgetBackColour(1039 + i, kLightYellow);
        tip(1039 + i, 43 + i);
    }
    plat::textGadget(1122, 240, 536, 18, 20, "");
    plat::buttonGadget(1043, 16, 564, 60, 24, lokDbText(47));
    tip(1043, 48);
    plat::buttonGadget(1044, 80, 564, 60, 24, lokDbText(49));
    tip(1044, 50);
    plat::buttonGadget(1045, 144, 564, 110, 24, lokDbText(368));
    tip(1045, 369);
    plat::frameGadget(1084, 275, 520, 505, 74, lokDbText(95));
    for (int i = 0; i < 5; ++i) {
        plat::checkBoxGadget(1046 + i, 282 + 99 * i, 534, 96, 18, lokDbText(51 + 2 * i));
        tip(1046 + i, 52 + 2 * i);
    }
    plat::frameGadget(1053, 282, 552, 334, 40, lokDbText(65));
    const int options[] = {1054, 1055, 1056, 1057};
    for (int i = 0; i < 4; ++i) {
        plat::optionGadget(options[i], 288 + 82 * i, 568, 78, 18, lokDbText(66 + 2 * i));
        tip(options[i], 67 + 2 * i);
    }
    plat::buttonGadget(1051, 620, 562, 75, 24, lokDbText(47));
    tip(1051, 62);
    plat::buttonGadget(1052, 700, 562, 75, 24, lokDbText(49));
    tip(1052, 64);

    // Speed table.
    for (int k = 0; k < 31; ++k) {
        const int x = 20 + 47 * (k < 16 ? k : k - 16);
        const int y = k < 16 ? 454 : 496;
        plat::textGadget(1154 + k, x, y - 14, 40, 14, "", plat::GfCenter);
        plat::stringGadget(1123 + k, x, y, 40, 20, "");
    }
    plat::buttonGadget(1185, 722, 496, 55, 20, lokDbText(138));
    tip(1185, 139);

    // Group frames and field captions.
    // The three upper frames side by side, each ending before the next begins.
    plat::frameGadget(1078, 2, 0, 280, 424, lokDbText(92));
    plat::frameGadget(1082, 284, 0, 244, 424, lokDbText(93));
    plat::frameGadget(1085, 10, 426, 770, 92, lokDbText(96));
    plat::frameGadget(1086, 530, 0, 250, 316, lokDbText(97));
    // The groups without caption frame nothing: made, but out of sight.
    for (int nr : {1079, 1080, 1081, 1087}) {
        plat::frameGadget(nr, 282, 0, 2, 2, "");
        plat::hideGadget(nr, true);
    }
    label(1088, 5, 134, 115, 98);
    label(1089, 5, 10, 115, 99);
    label(1090, 5, 62, 115, 100);
    label(1091, 5, 86, 115, 101);
    label(1092, 5, 110, 115, 102);
    label(1093, 5, 36, 115, 290);
    label(1094, 5, 158, 115, 104);
    const int leftRows[][2] = {{1096, 182}, {1097, 206}, {1100, 254}, {1101, 278},
                               {1102, 326}, {1105, 350}, {1107, 374}, {1108, 398}};
    for (const auto& r : leftRows) label(r[0], 5, r[1], 115, r[0] - 990);
    // The era's caption is one line of two labels ("Bahn-" "Epoche"): the first ends where the
    // second begins, the second ends about where the other captions end (a few pixels of room
    // keep its font from being shrunk). The second halves of the top speed and the timer
    // correction stand right of their fields, where the unit goes.
    const int eraWidth = std::min(115, plat::captionWidth(lokDbText(109)) + 4);
    plat::textGadget(1098, 5, 230, 115 - eraWidth, 20, lokDbText(108), plat::GfRight);
    plat::textGadget(1099, 5 + 115 - eraWidth, 230, eraWidth, 20, lokDbText(109), plat::GfRight);
    label(1104, 190, 326, 34, 114, 0);
    // Right-aligned as every caption, each as wide as its text, so it stands beside the unit.
    label(1103, 224, 326, std::min(58, plat::captionWidth(lokDbText(113)) + 4), 113);
    label(1106, 190, 350, std::min(90, plat::captionWidth(lokDbText(116)) + 4), 116);
    label(1109, 290, 10, 105, 119);
    label(1110, 290, 36, 105, 120);
    const int middle[] = {1111, 1113, 1115, 1112, 1114, 1116};  // beside 1027..1032
    for (int i = 0; i < 6; ++i) label(middle[i], 290, 84 + 24 * i, 105, middle[i] - 990);
    label(1121, 5, 302, 115, 271);
    for (int nr : {1089, 1090, 1091, 1093}) plat::setGadgetFrontColour(nr, kRed);
    for (int nr : {1121, 1102, 1103, 1105, 1106}) plat::setGadgetFrontColour(nr, kPurple);
    // Two-line captions move up to make room for their second line.
    if (!lokDbText(61).empty()) {
        plat::resizeGadget(1088, -1, 134 - 9, -1, 34);
        plat::setGadgetText(1088, lokDbText(98) + "\n" + lokDbText(61));
    }
    if (!lokDbText(63).empty()) {
        plat::resizeGadget(1094, -1, 158 - 7, -1, 34);
        plat::setGadgetText(1094, lokDbText(104) + "\n" + lokDbText(63));
    }
    if (Sprache == 3) {
        const std::string t = lokDbText(130);
        const size_t b1 = t.find(' ');
        plat::setGadgetText(1122, t.substr(0, b1));
        plat::setGadgetText(1120, b1 == std::string::npos ? "" : plat::trimBlanks(t.substr(b1 + 1)));
    }
    // Each text field takes what its part of the record holds; the numbers as many digits as
    // their part of the record takes (the checks below refuse what it cannot hold).
    for (const RecordTextField& f : kRecordTextFields) plat::setStringMaxLength(f.gadget, f.width);
    plat::setStringMaxLength(1013, 4);
    plat::setStringMaxLength(1015, 5);
    plat::setStringMaxLength(1016, 6);
    fillLocoNameCombo();
}

// ---- showing and clearing -------------------------------------------------------------------

void LaufzeitFarbePr(int64_t limit, int64_t minutes) {
    const plat::Colour c = limit > 0 && minutes >= limit ? kRed : kBlack;
    plat::setGadgetFrontColour(1006, c);
    plat::setGadgetFrontColour(1007, c);
}

void LokSoundPruefenPr() {
    const std::string f = fileText(1023);
    const bool opens = fileOpens(f);
    plat::setGadgetBackColour(1023, f.empty() || opens ? kWhite : kLightRed);
    plat::disableGadget(1025, !opens);
}

void LokBildPruefenPr() {
    const std::string f = fileText(1059);
    plat::setGadgetBackColour(1059, f.empty() || fileOpens(f) ? kWhite : kLightRed);
}

namespace {

void noPicture() {
    plat::setGadgetText(1061, "");
    if (plat::gadgetExists(1186)) plat::hideGadget(1186, true);
    plat::hideGadget(1067, false);
}

// JPEG, PNG and TIFF through the suite's decoders, BMP through the toolkit's own reader.
bool loadPicture(int imageNr, const std::string& path) {
    if (pictureKindForName(path) != PictureKind::None) return loadLocoPicture(imageNr, path);
    return plat::loadImageFile(imageNr, path);
}

}  // namespace

void LokBildZeigenPr() {
    const std::string f = fileText(1059);
    if (f.empty() || !fileOpens(f)) {
        noPicture();
        LokBildPruefenPr();
        return;
    }
    if (!loadPicture(1, plat::toProgramPath(f))) {
        plat::setGadgetBackColour(1059, kLightBlue);
        noPicture();
        return;
    }
    plat::hideGadget(1067, true);
    const int w = plat::imageWidth(1), h = plat::imageHeight(1);
    plat::setGadgetText(1061, lokDbText(134) + "  " + std::to_string(w) + " x " + std::to_string(h));
    plat::useGadgetList(20);
    plat::scrollAreaGadget(1186, 534, 20, 244, 216, w, h, 20);
    plat::imageGadget(1187, 0, 0, w, h, 1);
    plat::closeGadgetList();
}

void DecoderParameterZeigenPr() {
    const LokDbEintragDaten* e = current();
    if (!e) return;
    for (int n = 0; n <= 103; ++n) ParTextTabelle[n][3] = std::to_string(e->params0[static_cast<size_t>(n)]);
    // The parameters a take-over stores beyond 103 as well, so that the parameter list shows the
    // loco's own and never those of the loco shown before.
    for (int n = 311; n <= 377; ++n)
        ParTextTabelle[n][3] = std::to_string(e->params311[static_cast<size_t>(n - 311)]);
    for (int n = 900; n <= 965; ++n)
        ParTextTabelle[n][3] = std::to_string(e->params900[static_cast<size_t>(n - 900)]);
}

void FahrstufenBeschriftenPr(int system) {
    int n = static_cast<uint8_t>(DecoderSystemTabelle.zahl[system][1] & 0xFF);
    if (n == 0) n = 31;
    for (int k = 0; k < 31; ++k) {
        plat::setGadgetText(1154 + k, k < n ? std::to_string(SystemFahrstufenTabelle[system][k + 1]) : "");
        if (1123 + k >= 1136) plat::hideGadget(1123 + k, k >= n);
    }
}

void Sx1GadgetsZeigenPr(bool hide) {
    for (int nr = 1039; nr <= 1052; ++nr) plat::hideGadget(nr, hide);
    for (int nr = 1054; nr <= 1057; ++nr) plat::hideGadget(nr, hide);
    for (int nr : {1117, 1118, 1119, 1120, 1122, 1083, 1053, 1084}) plat::hideGadget(nr, hide);
}

void ParameterGadgetsZeigenPr(bool hide, int system) {
    for (int nr = 1247; nr <= 1260; ++nr) plat::hideGadget(nr, hide);
    plat::hideGadget(1262, hide);
    plat::hideGadget(1263, hide);
    if (hide) return;
    if (system == 1) {
        plat::setGadgetText(1258, lokDbText(420));
    } else if (system >= 2 && system <= 4) {
        for (int nr : {1249, 1250, 1251, 1257}) plat::hideGadget(nr, true);
        plat::setGadgetText(1258, lokDbText(421));
    } else if (system == 5 || system == 6 || system == 9) {
        plat::setGadgetText(1258, lokDbText(421));
    } else if (system == 7 || system == 8) {
        for (int nr : {1248, 1252, 1253, 1254, 1255, 1258, 1259, 1260, 1262, 1263})
            plat::hideGadget(nr, true);
    }
}

std::vector<std::string> parameterChoices(int system) {
    std::vector<std::string> items;
    if (system == 1) {
        for (int n = 1; n <= 106; ++n)
            items.push_back("Par " + plat::zeroPad(n, 3) + ":  " + ParTextTabelle[n][0]);
        for (int n = 311; n <= 373; ++n)
            items.push_back("Par " + plat::zeroPad(n, 3) + ":  " + ParTextTabelle3[n][2]);
        for (int n = 900; n <= 965; ++n)
            if (!plat::trimBlanks(ParTextTabelle9[n][0]).empty())
                items.push_back("Par " + plat::zeroPad(n, 3) + ":  " + ParTextTabelle9[n][0]);
    } else if ((system >= 2 && system <= 6) || system == 9) {
        for (int n = 1; n <= 999; ++n) {
            std::string item = "CV " + plat::zeroPad(n, 3) + ":  ";
            if (n < 60 && !plat::trimBlanks(CvTextTabelle[n][0]).empty()) item += CvTextTabelle[n][0];
            items.push_back(item);
        }
    }
    return items;
}

void SystemFormularPr(int system) {
    plat::clearGadgetItems(1248);
    for (const std::string& item : parameterChoices(system)) plat::addGadgetItem(1248, -1, item);
    if (system == 0) {
        Sx1GadgetsZeigenPr(false);
        ParameterGadgetsZeigenPr(true, system);
        FahrstufenBeschriftenPr(system);
    } else if (system == 1) {
        plat::setGadgetText(1247, lokDbText(314));
        Sx1GadgetsZeigenPr(true);
        ParameterGadgetsZeigenPr(false, system);
        FahrstufenBeschriftenPr(system);
        tip(1248, 326);
    } else if ((system >= 2 && system <= 6) || system == 9) {
        plat::setGadgetText(1247, lokDbText(348));
        Sx1GadgetsZeigenPr(true);
        ParameterGadgetsZeigenPr(false, system);
        FahrstufenBeschriftenPr(system);
        tip(1248, 360);
    } else if (system == 7 || system == 8) {
        plat::setGadgetText(1247, lokDbText(349));
        Sx1GadgetsZeigenPr(true);
        ParameterGadgetsZeigenPr(false, system);
        FahrstufenBeschriftenPr(system);
    } else {
        Sx1GadgetsZeigenPr(true);
        ParameterGadgetsZeigenPr(true, system);
    }
    plat::setGadgetState(1248, 0);
}

void LokZeigenPr(int setName) {
    LokDbEintragDaten* e = current();
    if (!e || LokDbListe.empty()) return;
    if (setName == 1) plat::setGadgetText(1000, e->name);
    // The address field takes the loco's number of digits before its address: a field still
    // limited to the previous loco's three digits would cut a four-digit address.
    AktuellesDecoderSystem = e->decoderSystem <= 9 ? e->decoderSystem : 0;
    SystemArt = kindOf(AktuellesDecoderSystem);
    const std::string address = std::to_string(e->addressAt97 ? e->secondAddress : e->sxAddress);
    plat::setGadgetText(1002, "");
    const int digits = DecoderSystemTabelle.zahl[AktuellesDecoderSystem][2];
    plat::setStringMaxLength(1002, digits > 0 && static_cast<int>(address.size()) > digits
                                       ? static_cast<int>(address.size())
                                       : digits);
    plat::setGadgetText(1002, address);
    // A loco of the list is shown: the box for a new loco is cleared.
    plat::setGadgetState(1001, 0);
    plat::setGadgetText(1281, std::to_string(LokDbAktuell + 1));
    plat::setGadgetText(1005, e->text14);
    plat::setGadgetState(1003, AktuellesDecoderSystem);
    SystemFormularPr(AktuellesDecoderSystem);
    plat::setGadgetState(1018, e->flag1018);
    plat::disableGadget(1019, !e->flag1018);
    plat::setGadgetState(1019, e->flag1018 ? e->flag1019 : 0);
    plat::setGadgetText(1004, std::to_string(e->delay));
    plat::setGadgetState(1012, e->flag1012);
    plat::setGadgetText(1006, std::to_string(e->runningTimeLimit));
    plat::setGadgetText(1007, std::to_string(e->runningTime / 60));
    plat::setGadgetText(1241, std::to_string(e->totalRunningTime / 60));
    LaufzeitFarbePr(e->runningTimeLimit, e->runningTime / 60);
    plat::setGadgetText(1008, e->text32);
    plat::setGadgetText(1009, e->text49);
    plat::setGadgetText(1010, e->text99);
    plat::setGadgetText(1011, e->text119);
    plat::setGadgetText(1013, shownNumber169(*e));
    plat::setGadgetText(1014, e->category >= 1 && e->category <= 20
                                  ? plat::zeroPad(e->category, 2) + "  " + KategorienTabelle[e->category]
                                  : lokDbText(288));
    plat::setGadgetText(1015, e->maxSpeed > 0 ? std::to_string(e->maxSpeed) : "");
    plat::setGadgetText(1016, e->timerCorrection != 0 ? std::to_string(e->timerCorrection) : "");
    if (AktuellesDecoderSystem == 0) {
        plat::setGadgetState(1034, e->functions1);
        plat::setGadgetState(1035, e->functions2);
        showFunctionBoxes(true);
        plat::disableGadget(1035, !e->functions1);
    } else {
        showFunctionBoxes(false);
    }
    plat::setGadgetState(1017, e->flag1017);
    plat::setGadgetText(1020, e->text172);
    plat::setGadgetText(1021, e->text192);
    if (e->number204 > 0) {
        plat::setGadgetText(1022, plat::formatShownFraction(static_cast<double>(e->number204) / 10000.0, 2));
        plat::setGadgetText(1246, AuswahlTabelle1246[e->combo1246 <= 20 ? e->combo1246 : 0]);
        plat::setGadgetState(1246, e->combo1246 <= 5 ? e->combo1246 : 0);
    } else {
        plat::setGadgetText(1022, "");
        plat::setGadgetState(1246, 0);
    }
    plat::setGadgetText(1023, e->soundFile);
    LokSoundPruefenPr();
    plat::setGadgetState(1026, e->flag1026);
    plat::setGadgetText(1027, e->text380);
    plat::setGadgetText(1028, e->text394);
    plat::setGadgetText(1029, e->text408);
    plat::setGadgetText(1030, e->text436);
    plat::setGadgetText(1031, e->text422);
    plat::setGadgetText(1032, e->text450);
    plat::setGadgetText(1033, e->text841);
    plat::setGadgetText(1059, e->pictureFile);
    LokBildPruefenPr();
    bool allZero = true;
    for (const std::string& v : e->sx1Values) allZero = allZero && plat::parseIntPrefix(v) == 0;
    for (int i = 0; i < 4; ++i)
        plat::setGadgetText(1039 + i, allZero ? "" : e->sx1Values[static_cast<size_t>(i)]);
    for (int i = 0; i < 5; ++i) plat::setGadgetState(1046 + i, (e->checkBits466 >> i) & 1);
    plat::setGadgetState(1054, (e->checkBits466 >> 5) & 1);
    plat::setGadgetState(1056, (e->checkBits466 >> 6) & 1);
    plat::setGadgetState(1055, (e->checkBits466 >> 7) & 1);
    plat::setGadgetState(1057, (e->checkBits466 >> 8) & 1);
    const size_t row = static_cast<size_t>(e->recordNumber);
    for (int k = 1; k <= 31; ++k)
        plat::setGadgetText(1122 + k,
                            row < GeschwindigkeitTabelle.size()
                                ? oneDecimalText(GeschwindigkeitTabelle[row][static_cast<size_t>(k)])
                                : "");
    // Step 15's count follows the list at the refresh point.
    LokBildZeigenPr();
    updateCurrentLocoSnapshot();
    noteFormAsShown();
    testControllerFollowsForm(e->name, true);
}

void FormularLeerenPr(int mode) {
    LokAngezeigt = 0;
    if (mode != 1) plat::setGadgetText(1000, "");
    if (mode != 2) plat::setGadgetText(1002, "");
    plat::setGadgetState(1003, 0);
    AktuellesDecoderSystem = 0;
    SystemArt = 1;
    for (int nr : {1018, 1019, 1012, 1017, 1026, 1046, 1047, 1048, 1049, 1050, 1054, 1055, 1056, 1057})
        plat::setGadgetState(nr, 0);
    for (int nr : {1004, 1005, 1006, 1007, 1008, 1009, 1010, 1011, 1013, 1015, 1016, 1020, 1021, 1022,
                   1023, 1027, 1028, 1029, 1030, 1031, 1032, 1033, 1039, 1040, 1041, 1042, 1059, 1061})
        plat::setGadgetText(nr, "");
    plat::setGadgetText(1241, "0");
    plat::setGadgetText(1014, "00");
    plat::setGadgetState(1014, 0);
    plat::setGadgetState(1246, 0);
    LokBildZeigenPr();
    for (int k = 0; k < 31; ++k) plat::setGadgetText(1123 + k, "");
    plat::setStatusBarText(kLokDbStatusBar, 0, "");
    plat::setGadgetText(1069, shownDatabasePath());
    SystemFormularPr(0);
    applyAddressLimit(0);
    LokDbAktuell = LokDbListe.empty() ? -1 : 0;
    updateCurrentLocoSnapshot();
    plat::setActiveGadget(1000);
    noteFormAsShown();
    // A name or address the clear keeps is input for the new loco.
    noteClearedNameAndAddress();
    testControllerFollowsForm(plat::trimBlanks(plat::gadgetText(1000)), false);
}

// ---- browsing, finding, renaming -------------------------------------------------------------

namespace {

// Where a browse in `direction` goes from the current loco; -1 with the status text's number in
// `failText` when there is no such loco.
int browseTarget(int direction, int& failText) {
    const int last = static_cast<int>(LokDbListe.size()) - 1;
    failText = 0;
    switch (direction) {
        case 1:
            if (LokDbAktuell <= 0) failText = 227;
            return LokDbAktuell <= 0 ? -1 : LokDbAktuell - 1;
        case 2:
            if (LokDbAktuell < 0) return 0;
            if (LokDbAktuell >= last) failText = 228;
            return LokDbAktuell >= last ? -1 : LokDbAktuell + 1;
        case 3:
            return 0;
        case 4:
            return last;
        default:
            return -1;
    }
}

}  // namespace

namespace {

// The loco the form's input is for, as the question names it.
std::string inputIsFor() {
    const LokDbEintragDaten* e = LokAngezeigt && !plat::gadgetState(1001) ? current() : nullptr;
    return e ? lokDbText(484) + e->name : lokDbText(485);
}

}  // namespace

int locoNamed(const std::string& name) {
    for (size_t i = 0; i < LokDbListe.size(); ++i)
        if (LokDbListe[i].name == name) return static_cast<int>(i);
    return -1;
}

bool formMayBeLeft() {
    if (!formHasUnsavedInput()) return true;
    const int answer = plat::messageRequester(
        lokDbText(480), withHashes(lokDbText(481), {inputIsFor()}) + "\n\n" + lokDbText(482),
        plat::MbYesNoCancel | plat::MbIconQuestion);
    if (answer == plat::IdNo) return true;
    if (answer != plat::IdYes) return false;
    // Saved, the form shows the loco as the file holds it; a refused save keeps the input.
    LokDbSpeichernPr(1);
    return !formHasUnsavedInput();
}

int askAtEnd(const std::string& title, const std::string& text, int question) {
    const int answer = plat::messageRequester(title, text + "\n\n" + lokDbText(question),
                                              plat::MbYesNoCancel | plat::MbIconQuestion);
    return answer == plat::IdYes || answer == plat::IdNo ? answer : plat::IdCancel;
}

bool formMayEnd() {
    const bool input = formHasUnsavedInput();
    std::string values;
    for (const std::string& loco : locosNotSaved()) values += (values.empty() ? "" : ", ") + loco;
    if (!input && values.empty()) return true;
    std::string text = input ? withHashes(lokDbText(481), {inputIsFor()}) : std::string();
    if (!values.empty()) text += (text.empty() ? "" : "\n") + withHashes(lokDbText(578), {values});
    const int answer = askAtEnd(lokDbText(480), text, 482);
    if (answer != plat::IdYes) return answer == plat::IdNo;
    // The form's save writes every loco of the list as it stands too; a refused one keeps both.
    if (input)
        LokDbSpeichernPr(1);
    else
        saveListAsItIs();
    return !formHasUnsavedInput() && locosNotSaved().empty();
}

bool formMayBeDropped() {
    if (!formHasUnsavedInput(false)) return true;
    return plat::messageRequester(lokDbText(480),
                                  withHashes(lokDbText(481), {inputIsFor()}) + "\n\n" + lokDbText(483),
                                  plat::MbYesNo | plat::MbIconQuestion) == plat::IdYes;
}

void LokBlaetternPr(int direction) {
    if (LokDbListe.empty()) return;
    int failText = 0;
    // The question comes only for a move that is made; a save it offers may move the list.
    if (browseTarget(direction, failText) >= 0 && !formMayBeLeft()) return;
    if (LokDbListe.empty()) return;
    const int target = browseTarget(direction, failText);
    if (failText) {
        // An unsuccessful move keeps what the form shows, and so keeps LokAngezeigt as well.
        plat::setStatusBarText(kLokDbStatusBar, 0, lokDbText(failText));
        return;
    }
    if (target < 0) return;
    LokDbAktuell = target;
    LokZeigenPr(1);
    plat::setStatusBarText(kLokDbStatusBar, 0, lokDbText(226));
    LokAngezeigt = 1;
    DecoderParameterZeigenPr();
}

int LokDbSuchenPr() {
    const std::string name = plat::trimBlanks(plat::gadgetText(1000));
    for (size_t i = 0; i < LokDbListe.size(); ++i) {
        if (LokDbListe[i].name == name) {
            LokDbAktuell = static_cast<int>(i);
            LokAngezeigt = 1;
            DecoderParameterZeigenPr();
            updateCurrentLocoSnapshot();
            return 1;
        }
    }
    LokDbAktuell = static_cast<int>(LokDbListe.size()) - 1;
    return 0;
}

void LokNameEingebenPr() {
    if (plat::gadgetText(1000).empty()) return;
    const std::string answer = plat::inputRequester(lokDbText(281), lokDbText(282), "");
    if (answer.empty()) return;
    // The name box takes what the record keeps: a longer name would be cut without a word.
    if (plat::cp1252ToUtf8(plat::utf8ToCp1252(answer)).size() != answer.size() ||
        plat::utf8ToCp1252(answer).size() > static_cast<size_t>(locodb::kNameWidth)) {
        plat::messageRequester(
            lokDbText(281),
            withHashes(lokDbText(489), {std::to_string(locodb::kNameWidth)}) + "\n\n" + answer,
            plat::MbOk | plat::MbIconWarning);
        return;
    }
    // Another loco's name is refused now, while the form still holds this loco's edits.
    const std::string name = plat::trimBlanks(answer);
    const LokDbEintragDaten* shown = LokAngezeigt && !plat::gadgetState(1001) ? current() : nullptr;
    for (size_t i = 0; i < LokDbListe.size() && !(shown && shown->name == name); ++i)
        if (LokDbListe[i].name == name) {
            plat::messageRequester(lokDbText(453), lokDbText(454) + name + "\n\n" + lokDbText(455),
                                   plat::MbOk | plat::MbIconWarning);
            return;
        }
    // The new name is the form's loco's, not a name to search.
    keepTypedName = true;
    plat::setGadgetText(1000, answer);
}

void LokBildWaehlenPr(bool picture) {
    const int field = picture ? 1059 : 1023;
    std::string start = fileText(field);
    if (start.empty()) {
        const LokDbEintragDaten* e = current();
        if (e) start = picture ? e->pictureFile : e->soundFile;
    }
    if (start.empty()) start = plat::currentFolder();
    const std::string chosen =
        plat::openFileRequester(lokDbText(picture ? 147 : 145), start, lokDbText(picture ? 148 : 146));
    if (!chosen.empty()) {
        // A file in the installation folder is named relative to it, as every program of the
        // suite reads it; a file elsewhere keeps its full path.
        std::string stored = plat::toProgramPath(chosen);
        if (stored.empty() || stored[0] == '\\') stored = chosen;
        if (!recordKeepsText(stored, locodb::kPictureFileWidth)) {
            plat::messageRequester(
                lokDbText(picture ? 97 : 120),
                withHashes(lokDbText(488), {std::to_string(locodb::kPictureFileWidth)}) + "\n\n" + stored,
                plat::MbOk | plat::MbIconWarning);
        } else {
            plat::setGadgetText(field, stored);
            if (picture) LokBildZeigenPr();
        }
    }
    if (!picture) LokSoundPruefenPr();
}

// ---- handlers of the form's gadgets ----------------------------------------------------------

namespace {

// The SX1 extra-function boxes 1036/1037: `second` for F9-F16 (address + 2).
void extraFunctionClick(bool second) {
    const int box = second ? 1035 : 1034;
    plat::setGadgetState(box, plat::gadgetState(box) ? 0 : 1);
    // The boxes' states reach the loco with the rest of the form when it is saved, so that an
    // input dropped on the question before another loco is shown leaves the loco as it was.
    const LokDbEintragDaten* e = LokAngezeigt ? current() : nullptr;
    if (!e) {
        if (!second) {
            plat::disableGadget(1035, true);
            plat::setGadgetState(1035, 0);
        }
        return;
    }
    if (plat::gadgetState(box)) {
        const int offset = second ? 2 : 1;
        for (const LokDbEintragDaten& o : LokDbListe) {
            if (&o == e || o.decoderSystem != 0 || o.sxAddress != e->sxAddress + offset) continue;
            const std::string question =
                withHashes(lokDbText(second ? 444 : 443),
                           {e->name, std::to_string(e->sxAddress), std::to_string(e->sxAddress + offset)}) +
                "\n" + withHashes(lokDbText(445), {o.name}) + "\n\n" + withHashes(lokDbText(446), {o.name});
            if (plat::messageRequester(lokDbText(second ? 442 : 441), question,
                                       plat::MbYesNo | plat::MbIconQuestion) != plat::IdYes)
                plat::setGadgetState(box, 0);
            break;
        }
    }
    if (second) {
        plat::setGadgetState(1034, 1);
    } else if (plat::gadgetState(1034)) {
        plat::disableGadget(1035, false);
    } else {
        plat::disableGadget(1035, true);
        plat::setGadgetState(1035, 0);
    }
}

// A name typed or chosen in the name box shows that loco; a name of no loco typed over a shown
// loco starts a new one with that name. Either asks first while the form holds input not saved;
// kept, the input stays and the name typed is the form's loco's.
void nameTyped() {
    if (plat::trimBlanks(plat::gadgetText(1000)).empty() || plat::gadgetState(1001) || keepTypedName) return;
    plat::comboAutoComplete(1000);
    const int found = locoNamed(plat::trimBlanks(plat::gadgetText(1000)));
    // The loco already shown is not shown again: that would drop unsaved edits.
    if (found >= 0 && LokAngezeigt && found == LokDbAktuell) return;
    if ((found >= 0 || LokAngezeigt == 1) && !formMayBeDropped()) {
        keepTypedName = true;
        return;
    }
    if (LokDbSuchenPr()) {
        LokZeigenPr(0);
    } else if (LokAngezeigt == 1) {
        FormularLeerenPr(1);
        LokBildZeigenPr();
    }
}

// The form's layout for the decoder system chosen in box 1003.
void systemLayout(int system) {
    showFunctionBoxes(false);
    SystemArt = kindOf(system);
    if (system == 0) {
        showFunctionBoxes(true);
        plat::disableGadget(1035, !plat::gadgetState(1034));
    } else if (system == 1) {
        plat::disableGadget(1250, false);
        tip(1250, 321);
    } else if (system == 7 || system == 8) {
        tip(1251, 353);
        tip(1250, 354);
    }
    AktuellesDecoderSystem = system;
    SystemFormularPr(system);
    applyAddressLimit(system);
}

void decoderSystemChosen() {
    const int system = plat::gadgetState(1003);
    if (system < 0 || system > 9) {
        showFunctionBoxes(false);
        plat::messageRequester(lokDbText(447), lokDbText(448));
        plat::setGadgetState(1003, 0);
        return;
    }
    systemLayout(system);
    if (plat::gadgetNumber(1002) > DecoderSystemTabelle.zahl[system][1]) plat::setActiveGadget(1002);
    // The open controller drives the loco by the path of its new system; one the command station
    // cannot drive keeps it waiting, as the list is stepped through on the way to another.
    testControllerFollowsForm(plat::trimBlanks(plat::gadgetText(1000)), LokAngezeigt != 0, true);
}

void parameterChosen() {
    const std::string item = plat::gadgetText(1248);
    const size_t at = item.find(' ');
    if (at == std::string::npos) return;
    const int64_t n = plat::parseIntPrefix(item.substr(at + 1, 3));
    if (n < 0 || n > 1024) return;
    if (SystemArt == 2) {
        plat::setGadgetText(1262, ParTextTabelle[n][1]);
        plat::setGadgetText(1263, ParTextTabelle[n][2]);
    } else if (SystemArt == 3) {
        plat::setGadgetText(1263, CvTextTabelle[n][1]);
        plat::setGadgetText(1262, CvTextTabelle[n][2]);
    }
    plat::setGadgetText(1254, "");
}

// The form's fields a user fills in, and those that show what follows from them.
constexpr int kFormTexts[] = {1000, 1002, 1004, 1005, 1006, 1007, 1008, 1009, 1010, 1011, 1013, 1015,
                              1016, 1020, 1021, 1022, 1023, 1027, 1028, 1029, 1030, 1031, 1032, 1033,
                              1039, 1040, 1041, 1042, 1059, 1241, 1249, 1254, 1262, 1263, 1281};
constexpr int kFormStates[] = {1001, 1012, 1014, 1017, 1018, 1019, 1026, 1034, 1035, 1046,
                               1047, 1048, 1049, 1050, 1054, 1055, 1056, 1057, 1246};
}  // namespace

FormContents takeFormContents() {
    FormContents c;
    c.separator = plat::shownDecimalSeparator();
    c.system = plat::gadgetState(1003);
    c.parameter = plat::gadgetState(1248);
    for (int nr : kFormTexts) c.texts.emplace_back(nr, plat::gadgetText(nr));
    for (int nr = 1123; nr <= 1153; ++nr) c.texts.emplace_back(nr, plat::gadgetText(nr));
    for (int nr : kFormStates) c.states.emplace_back(nr, plat::gadgetState(nr));
    c.enabled1019 = plat::gadgetEnabled(1019);
    c.enabled1035 = plat::gadgetEnabled(1035);
    return c;
}

void restoreFormContents(const FormContents& c) {
    if (c.system >= 0 && c.system <= 9) {
        plat::setGadgetState(1003, c.system);
        systemLayout(c.system);
    }
    if (c.parameter >= 0) plat::setGadgetState(1248, c.parameter);
    for (const auto& [nr, state] : c.states)
        if (state >= 0) plat::setGadgetState(nr, state);
    // The address goes back whole: the limit set for the loco shown again (or the cleared form)
    // may be shorter than what was typed; it follows the address once it stands.
    plat::setStringMaxLength(1002, 0);
    const char separator = plat::shownDecimalSeparator();
    for (auto [nr, text] : c.texts) {
        if (decimalField(nr))
            for (char& ch : text)
                if (ch == c.separator) ch = separator;
        plat::setGadgetText(nr, text);
    }
    applyAddressLimit(AktuellesDecoderSystem);
    plat::disableGadget(1019, !c.enabled1019);
    plat::disableGadget(1035, !c.enabled1035);
    LaufzeitFarbePr(plat::gadgetNumber(1006), plat::gadgetNumber(1007));
    LokSoundPruefenPr();
    LokBildZeigenPr();
}

bool FormularEreignisPr(int gadget, int type) {
    switch (gadget) {
        case 1000:
            // Focus changes are no edits: re-showing the loco then would drop the form's changes.
            if (type != plat::EtFocus && type != plat::EtLostFocus) nameTyped();
            return true;
        case 1009:
        case 1011:
            plat::comboAutoComplete(gadget);
            return true;
        case 1038:
            plat::setGadgetState(1001, plat::gadgetState(1001) ? 0 : 1);
            return true;
        case 1002:
            // Typed digits are checked; a focus change is no edit (the save checks the address
            // against a system chosen after it).
            if (type == plat::EtLostFocus) testControllerAddressConfirmed();
            if (type == plat::EtFocus || type == plat::EtLostFocus) return true;
            if (AktuellesDecoderSystem == 0 && plat::gadgetNumber(1002) > 111)
                refuse(1002, 100, lokDbText(135) + "111" + lokDbText(136));
            // A limit widened to show a longer address narrows again as digits are taken away.
            applyAddressLimit(AktuellesDecoderSystem);
            testControllerAddressTyped();
            return true;
        case 1003:
            if (type == plat::EtComboSelect || type == plat::EtChange) decoderSystemChosen();
            return true;
        case 1004:
            if (plat::gadgetNumber(1004) > 254) refuse(1004, 101, lokDbText(137) + "254" + lokDbText(136));
            return true;
        case 1005:
            plat::setGadgetState(1248, 0);
            return true;
        case 1006:
            if (plat::gadgetNumber(1006) > 32767)
                refuse(1006, 98, lokDbText(144) + " 32767 Min. " + lokDbText(136));
            LaufzeitFarbePr(plat::gadgetNumber(1006), plat::gadgetNumber(1007));
            return true;
        case 1007:
            // The record keeps the running time as 24 bits of seconds.
            if (plat::gadgetNumber(1007) > kLongestRunningTime)
                refuse(1007, 104,
                       lokDbText(560) + "0" + lokDbText(561) + std::to_string(kLongestRunningTime) +
                           lokDbText(136));
            LaufzeitFarbePr(plat::gadgetNumber(1006), plat::gadgetNumber(1007));
            return true;
        case 1013:
            // The record holds one signed byte: a larger number would read back wrapped.
            signedNumberTyped(1013, -128, 127, 111);
            return true;
        case 1015:
            // The record keeps the top speed in 16 bits.
            if (plat::gadgetNumber(1015) > 32767)
                refuse(1015, 112, lokDbText(560) + "0" + lokDbText(561) + "32767" + lokDbText(136));
            return true;
        case 1016:
            // The record's 15 bits read a correction above 1000 back as a negative one.
            signedNumberTyped(1016, -16383, 1000, 159);
            return true;
        case 1018:
            plat::disableGadget(1019, !plat::gadgetState(1018));
            if (!plat::gadgetState(1018)) plat::setGadgetState(1019, 0);
            return true;
        case 1024:
            LokBildWaehlenPr(false);
            return true;
        case 1025:
            if (SoundVorhanden && !fileText(1023).empty()) plat::playWav(plat::toProgramPath(fileText(1023)));
            return true;
        case 1034:
        case 1035:
            return true;
        case 1036:
        case 1037:
            if (type == plat::EtLeftClick) extraFunctionClick(gadget == 1037);
            return true;
        case 1058:
            LokBildWaehlenPr(true);
            return true;
        case 1059:
            if (type == plat::EtLostFocus) LokBildPruefenPr();
            return true;
        case 1060:
            plat::setGadgetText(1059, "");
            LokBildZeigenPr();
            return true;
        case 1241:
            if (type == plat::EtFocus && plat::ctrlKeyDown() && plat::gadgetNumber(1241) > 0 &&
                plat::messageRequester(lokDbText(283), lokDbText(285), plat::MbYesNo) == plat::IdYes)
                plat::setGadgetText(1241, "0");
            return true;
        case 1248:
            if (type == plat::EtComboSelect || type == plat::EtChange) parameterChosen();
            return true;
        default:
            return false;
    }
}
