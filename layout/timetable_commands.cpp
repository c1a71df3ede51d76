/*
 * Fills a table of text cells, addressed by group letter, second letter and column, from built-in
 * rows of timetable commands, and answers lookups by command number. fillBuiltInCommands empties
 * and fills the table, applyCommandTextLine then overwrites single cells, and
 * buildCommandMaskTable finally copies the masks into an array indexed by number; the calls need
 * this order, because the fill discards changed cells and the array is a snapshot. The help texts
 * are composed during the fill from the row and the layout's block, turnout and signal counts. The
 * reverse step from number to letters reads the built-in rows instead of the table, so changed
 * cells cannot affect it.
 */
#include "layout/timetable_commands.h"

#include <cstdint>

#include "layout/operation_state.h"
#include "platform/text.h"
#include "platform/utf8_text.h"

// Shared by all functions below and without rows until fillBuiltInCommands has run; until then a
// lookup finds no cell and returns the empty string.
CommandTable KommandoTabelle;
// Indexed directly by command number. It is not kept in step with the table: after a number or
// mask cell changes, buildCommandMaskTable has to run again before commandMask shows the new
// value.
std::array<int32_t, kKommandoMaskeEintraege> KommandoMaskeTabelle{};

namespace {

// CommandTable::cell returns a reference, so a missing cell needs an object that outlives the
// call; returning a temporary here would leave the caller with a dangling reference.
const std::string kEmpty;

// Keeps the letters within one byte each, which key relies on. Without the check, second = 256
// would spill into the letter's bits: key(65, 256, 0) equals key(65, 0, 0), so a bad second letter
// would hit the group row of 'A'.
bool inTable(int letter, int second, int column) {
    return letter >= 0 && letter <= 255 && second >= 0 && second <= 255 && column >= 0 &&
           column < kKommandoSpalten;
}

// Packs the three coordinates into one number, column lowest, then second letter, then group
// letter. 'B', 'A', column 3 gives 0x424103. Call it only after inTable has accepted the same
// values, and keep the column count within 256, or neighbouring cells would share keys.
uint32_t key(int letter, int second, int column) {
    return (static_cast<uint32_t>(letter) << 16) | (static_cast<uint32_t>(second) << 8) |
           static_cast<uint32_t>(column);
}

// One group of commands. In the table it is stored under second letter 0, which no command row
// uses, so a group and its commands never collide.
struct GroupRow {
    char letter;
    const char* name;
    // Position, counted from 1 in characters rather than bytes, of the letter in the name that
    // stands for the group: 4 in "LEDy" points to the y, 11 in "Fahrstrasse" to the final e.
    int keyPosition;
    const char* description;
};

// One row for each letter A to Z. 'K' has a group row but no command row below, so commandLetters
// treats the comment command separately.
const GroupRow kGroups[] = {
    {'A', "SX-Adresse", 4, "Bits auf SX-Bus Adresse setzen/löschen"},
    {'B', "Block", 1, "Block anfordern/freigeben"},
    {'C', "Centrale", 1, "Zentrale (Fahrstrom) ein/ausschalten"},
    {'D', "Sound", 5, "Sound laden, ein/ausschalten"},
    {'E', "Fahrstrasse", 11, "Fahrsrstrasse anfordern/freigeben"},
    {'F', "Flagge", 1, "Flagge ein- oder ausschalten"},
    {'G', "Gehe zu", 1, "Gehe zur Aktion"},
    {'H', "Hilfe-Text", 1, "Hife-Text ausgeben"},
    {'I', "Timer", 2, "Timer absetzen und evtl. warten"},
    {'J', "Autoobjekt", 7, "Auto steuern"},
    {'K', "Kommentar", 1, "Kommentar eingeben"},
    {'L', "Lok", 1, "Lok fahren, Licht, Richtung usw."},
    {'M', "Markierung", 1, "Markierung setzen/entfernen"},
    {'N', "Nachladen", 1, "Nachladen von Fahrplänen/Sequenzen"},
    {'O', "Loknamen", 2, "Lokname für die Sequenz absetzen"},
    {'P', "Picture", 1, "Stellwerk-Bild anzeigen"},
    {'Q', "Schranke Q", 10, "Schranke bedienen"},
    {'R', "Taster", 6, "Taster ein/ausschalten"},
    {'S', "Signal", 1, "Signal stellen"},
    {'T', "Teste", 1, "Testen von Zuständen"},
    {'U', "Uhr", 1, "RX-VELON Uhr absetzen, ein/ausschalten"},
    {'V', "VAnzeige", 1, "VAnzeige absetzen"},
    {'W', "Weiche", 1, "Weiche stellen"},
    {'X', "DrehscheibeX", 12, "Drehscheibe steuern"},
    {'Y', "LEDy", 4, "LED ein/ausschalten"},
    {'Z', "Zähler", 1, "Zähler absetzen, plus/minus"},
};

// One command row: letters, number, text, key position, mask, parameter 1 (label, limits),
// parameter 2 (label, type; -1 not used, 0 a free value without type), parameter 3 (label,
// limits, optional), branches.
struct CommandRow {
    // Exactly two ASCII characters: the group letter and the command's own second character, which
    // may be a digit as in "S0". Both are read by index without a length check.
    const char* letters;
    // Identifies the command independently of its letters and indexes the mask array. It must be
    // unique: commandLetters stops at the first row with a number, while buildCommandMaskTable
    // keeps the last mask it meets. The rows are sorted by letters, not by this number.
    int number;
    const char* text;
    // Counted from 1 in characters, as in the groups. For BH, 25 points to the h of "Lokhalt"; for
    // TM, 22 points to the m of "übernehme", where the two umlauts before it count as one each. A
    // changed text therefore usually needs a new position.
    int keyPosition;
    // Taken over as it stands: nothing here derives it from the parameter fields, so a row whose
    // parameters change has to have its mask reconsidered by hand.
    int mask;
    const char* label1;
    // The limits are text because they are stored as text cells and need not be numbers: TT runs
    // from "A" to "Z". An empty string means there is no limit, and no cell is stored for it.
    const char* min1;
    const char* max1;
    const char* label2;
    // Has to match the KommandoParameterTyp constants that help2 switches on. Both -1 and 0 leave
    // the type cell empty; they differ in that 0 still gets a help text, as for VW, whose label
    // and help are the only signs of its second parameter.
    int type2;
    const char* label3;
    const char* min3;
    const char* max3;
    // Stored as "1" when true and left out otherwise; it also puts "OPTIONAL:" before the generic
    // help text of parameter 3. The special texts in help3 carry that word themselves where it
    // applies.
    bool optional3;
    bool branches;
};

// A maximum of "800" is a marker as well as a limit: for the labels Blk, Wei and Sig it is
// replaced by the layout's real count when the table is filled. A row written with another number
// there would keep that number for every layout.
const CommandRow kCommands[] = {
    {"AL", 1, "Bit löschen (1 von 8)", 5, 31, "Adr", "0", "103", "Bus", 5, "Bit", "1", "8", false, false},
    {"AS", 2, "Bit setzen (1 von 8)", 5, 31, "Adr", "0", "103", "Bus", 5, "Bit", "1", "8", false, false},
    {"AU", 3, "Bit umschalten (1 von 8)", 5, 31, "Adr", "0", "103", "Bus", 5, "Bit", "1", "8", false, false},
    {"AW", 4, "Wert setzen (alle 8 Bits)", 1, 31, "Adr", "0", "103", "Bus", 5, "Wert", "0", "255", false,
     false},
    {"BA", 5, "anfordern für Lok", 1, 111, "Blk", "1", "800", "Lok", 2, "", "", "", false, true},
    {"BF", 6, "freigeben von Lok", 1, 15, "Blk", "1", "800", "Lok", 2, "", "", "", false, false},
    {"BH", 8, "anfordern mit autom. Lokhalt + Freigabe", 25, 31, "Blk", "1", "800", "Lok", 2, "Verz", "2",
     "254", true, false},
    {"BL", 7, "anfordern mit autom. Lokhalt für Lok", 22, 31, "Blk", "1", "800", "Lok", 2, "Verz", "2", "254",
     true, false},
    {"BN", 10, "Namen setzen für Lok", 1, 15, "Blk", "1", "800", "Lok", 2, "", "", "", false, false},
    {"BR", 9, "anfordern mit Freigabe für Lok", 16, 111, "Blk", "1", "800", "Lok", 2, "", "", "", false,
     true},
    {"CA", 11, "Fahrstrom ausschalten", 11, 3, "", "", "", "", -1, "", "", "", false, false},
    {"CE", 12, "Fahrstrom einschalten", 11, 3, "", "", "", "", -1, "", "", "", false, false},
    {"DA", 13, "ausschalten", 1, 3, "", "", "", "", -1, "", "", "", false, false},
    {"DL", 14, "laden + einschalten", 1, 15, "Para", "1", "2", "Datei", 3, "", "", "", false, false},
    {"DP", 15, "Pieps", 1, 1, "", "", "", "", -1, "", "", "", false, false},
    {"DR", 139, "Reden", 1, 1, "", "", "", "", 11, "", "", "", false, false},
    {"DS", 120, "Lautstärke", 5, 23, "Links", "0", "255", "", -1, "Rechts", "0", "255", false, false},
    {"EA", 16, "anfordern für Lok", 1, 127, "FSt", "1", "999", "Lok", 2, "AFr", "0", "1", true, true},
    {"ED", 17, "direkt anfordern", 1, 23, "FSt", "1", "999", "", -1, "AFr", "0", "1", true, true},
    {"EE", 144, "Erste/alle freigeben", 1, 31, "Par", "1", "2", "Lok", 2, "", "", "", false, false},
    {"EF", 18, "freigeben von Lok", 1, 31, "FSt", "1", "999", "Lok", 2, "", "", "", false, false},
    {"EG", 142, "freigeben über Zähler", 5, 31, "Zlr", "1", "255", "Lok", 2, "", "", "", false, false},
    {"EH", 125, "anfordern mit Lokhalt warte", 18, 31, "FSt", "1", "999", "Lok", 2, "Verz", "2", "254", true,
     false},
    {"EI", 19, "direkt freigeben", 2, 7, "FSt", "1", "999", "", -1, "", "", "", false, false},
    {"EL", 20, "anfordern für Lok mit Lokhalt", 15, 31, "FSt", "1", "999", "Lok", 2, "Verz", "1", "254", true,
     false},
    {"EN", 143, "anfordern über Zähler", 2, 127, "Zlr", "1", "999", "Lok", 2, "AFr", "0", "1", true, true},
    {"EW", 124, "anfordern für Lok warte", 19, 127, "FSt", "1", "999", "Lok", 2, "AFr", "0", "1", true, true},
    {"EZ", 141, "freigeben von Lok ohne Zielblock", 24, 15, "FSt", "1", "999", "Lok", 2, "", "", "", false,
     false},
    {"FL", 22, "löschen", 1, 7, "Flg", "1", "255", "", -1, "", "", "", false, false},
    {"FS", 21, "setzen", 1, 7, "Flg", "1", "255", "", -1, "", "", "", false, false},
    {"GN", 23, "Aktion Nummer", 8, 7, "Akt", "1", "2999", "", -1, "", "", "", false, false},
    {"GU", 24, "Unterprogramm", 1, 7, "Akt", "1", "2999", "", -1, "", "", "", false, false},
    {"GZ", 25, "zurück von Unterprogramm", 1, 3, "", "", "", "", -1, "", "", "", false, false},
    {"HA", 26, "ausgeben", 1, 7, "Htn", "1", "511", "", -1, "", "", "", false, false},
    {"IA", 27, "Sekunden absetzen", 10, 23, "Tmr", "1", "255", "", -1, "Sek", "0", "3600", false, false},
    {"IK", 28, "Millisekunden absetzen und warten", 8, 23, "Tmr", "1", "255", "", -1, "MSek", "0", "9", false,
     false},
    {"IL", 29, "Sekunden Lokanpassung abwarten", 10, 31, "Tmr", "1", "255", "Lok", 2, "Sek", "0", "3600",
     false, false},
    {"IW", 30, "Sekunden absetzen und warten", 23, 23, "Tmr", "1", "255", "", -1, "Sek", "0", "3600", false,
     false},
    {"IZ", 132, "Sekunden Zufällig absetzen und warten", 10, 23, "Tmr", "1", "255", "", -1, "Sek", "2",
     "3600", false, false},
    {"JA", 109, "Blinker links aus (F1)", 15, 23, "Com", "1", "8", "", -1, "Car", "1", "64", false, false},
    {"JB", 104, "Beschleunigen", 1, 23, "Com", "1", "8", "", -1, "Car", "1", "64", false, false},
    {"JC", 105, "Blinker rechts ein (F2)", 11, 23, "Com", "1", "8", "", -1, "Car", "1", "64", false, false},
    {"JE", 106, "Funktion ein", 10, 23, "Com", "1", "8", "", -1, "Car", "1", "64", false, false},
    {"JF", 107, "Direkt fahren", 8, 23, "Com", "1", "8", "", -1, "Car", "1", "64", false, false},
    {"JH", 108, "Blinker rechts aus (F2)", 12, 23, "Com", "1", "8", "", -1, "Car", "1", "64", false, false},
    {"JI", 103, "Blinker links ein (F1)", 3, 23, "Com", "1", "8", "", -1, "Car", "1", "64", false, false},
    {"JK", 110, "Stark beschleunigen", 5, 23, "Com", "1", "8", "", -1, "Car", "1", "64", false, false},
    {"JL", 111, "Licht ein (F3)", 1, 23, "Com", "1", "8", "", -1, "Car", "1", "64", false, false},
    {"JM", 112, "Stark bremsen", 10, 23, "Com", "1", "8", "", -1, "Car", "1", "64", false, false},
    {"JN", 113, "Nothalt", 1, 23, "Com", "1", "8", "", -1, "Car", "1", "64", false, false},
    {"JP", 114, "Stopp", 4, 23, "Com", "1", "8", "", -1, "Car", "1", "64", false, false},
    {"JR", 115, "Bremsen", 2, 23, "Com", "1", "8", "", -1, "Car", "1", "64", false, false},
    {"JS", 116, "Funktion aus", 12, 23, "Com", "1", "8", "", -1, "Car", "1", "64", false, false},
    {"JT", 117, "Licht aus (F3)", 5, 23, "Com", "1", "8", "", -1, "Car", "1", "64", false, false},
    {"JU", 118, "Warnblinker aus (F1 u. F2)", 14, 23, "Com", "1", "8", "", -1, "Car", "1", "64", false,
     false},
    {"JW", 119, "Warnblinker ein (F1 u. F2)", 1, 23, "Com", "1", "8", "", -1, "Car", "1", "64", false, false},
    {"LA", 32, "Licht ausschalten", 7, 11, "", "", "", "Lok", 2, "", "", "", false, false},
    {"LB", 33, "Beschleunigung absetzen", 1, 27, "", "", "", "Lok", 2, "Verz", "1", "254", false, false},
    {"LD", 137, "direkt Autofahrt", 1, 111, "FSt", "1", "999", "Lok", 2, "", "", "", false, true},
    {"LE", 34, "Horn einschalten", 6, 11, "", "", "", "Lok", 2, "", "", "", false, false},
    {"LF", 35, "fahren auf Fahrstufe", 1, 31, "FS", "0", "127", "Lok", 2, "Verz", "1", "254", true, false},
    {"LG", 36, "fahren auf Block-Geschw.", 18, 31, "Blk", "0", "800", "Lok", 2, "Verz", "2", "254", true,
     false},
    {"LH", 37, "Nothalt", 4, 11, "", "", "", "Lok", 2, "", "", "", false, false},
    {"LK", 130, "entkuppeln", 4, 11, "", "", "", "Lok", 2, "", "", "", false, false},
    {"LL", 38, "Licht einschalten", 1, 11, "", "", "", "Lok", 2, "", "", "", false, false},
    {"LM", 39, "Fahrtrichtung umschalten", 16, 11, "", "", "", "Lok", 2, "", "", "", false, false},
    {"LN", 121, "anhalten", 2, 15, "Weg", "0", "1000", "Lok", 2, "", "", "", false, false},
    {"LO", 40, "Horn ausschalten", 2, 11, "", "", "", "Lok", 2, "", "", "", false, false},
    {"LP", 41, "Pfiff aktivieren", 1, 11, "", "", "", "Lok", 2, "", "", "", false, false},
    {"LQ", 138, "Quit: SX2 Lok abmelden", 1, 3, "", "", "", "", -1, "", "", "", false, false},
    {"LR", 42, "auf Rückwärtsfahrt", 5, 11, "", "", "", "Lok", 2, "", "", "", false, false},
    {"LS", 43, "Horn umschalten", 8, 11, "", "", "", "Lok", 2, "", "", "", false, false},
    {"LT", 123, "fahren auf Höchst-Geschw.", 17, 27, "", "", "", "Lok", 2, "Verz", "2", "254", true, false},
    {"LU", 44, "Licht umschalten", 7, 11, "", "", "", "Lok", 2, "", "", "", false, false},
    {"LV", 45, "auf Vorwärtsfahrt", 5, 11, "", "", "", "Lok", 2, "", "", "", false, false},
    {"LZ", 126, "Zusatz-Funkionen/SUSI", 1, 31, "FN", "1", "16", "Lok", 2, "Zust", "0", "1", false, false},
    {"MF", 46, "freigeben", 1, 3, "", "", "", "", -1, "", "", "", false, false},
    {"MS", 47, "setzen", 1, 3, "", "", "", "", -1, "", "", "", false, false},
    {"MZ", 48, "zurücksetzen", 1, 3, "", "", "", "", -1, "", "", "", false, false},
    {"NF", 49, "gesamten Fahrplan", 10, 11, "", "", "", "Datei", 4, "", "", "", false, false},
    {"NS", 50, "Sequenz aus Fahrplan", 1, 27, "", "", "", "Datei", 4, "Seq", "1", "99", false, false},
    {"OB", 51, "über Block absetzen", 6, 23, "Blk", "1", "800", "", -1, "Anp", "0", "1", true, false},
    {"OD", 52, "direkt absetzen", 1, 31, "", "", "", "Lok", 2, "Anp", "0", "1", true, false},
    {"OT", 53, "über Tastatur absetzen - Im Ablauf", 6, 19, "", "", "", "", -1, "Anp", "0", "1", true, false},
    {"OV", 54, "über VAnzeige absetzen", 6, 23, "VAn", "1", "127", "", -1, "Anp", "0", "1", true, false},
    {"PA", 55, "anzeigen (Gleisbild)", 1, 7, "Bld", "1", "25", "", -1, "", "", "", false, false},
    {"QA", 128, "auf", 1, 7, "Schr", "1", "25", "", -1, "", "", "", false, false},
    {"QZ", 129, "zu", 1, 7, "Schr", "1", "25", "", -1, "", "", "", false, false},
    {"RA", 56, "ausschalten (Bildschirm)", 1, 7, "Tst", "1", "9500", "", -1, "", "", "", false, false},
    {"RE", 57, "einschalten (Bildschirm)", 1, 7, "Tst", "1", "9500", "", -1, "", "", "", false, false},
    {"S0", 58, "schalten auf HP0", 16, 7, "Sig", "1", "800", "", -1, "", "", "", false, false},
    {"S1", 59, "schalten auf HP1", 16, 7, "Sig", "1", "800", "", -1, "", "", "", false, false},
    {"S2", 60, "schalten auf HP2", 16, 7, "Sig", "1", "800", "", -1, "", "", "", false, false},
    {"SA", 62, "anfordern für Lok", 1, 111, "Sig", "1", "800", "Lok", 2, "", "", "", false, true},
    {"SF", 63, "freigeben von Lok", 1, 15, "Sig", "1", "800", "Lok", 2, "", "", "", false, false},
    {"SS", 61, "schalten auf SH1", 14, 7, "Sig", "1", "800", "", -1, "", "", "", false, false},
    {"TA", 64, "Bit der SX Adresse", 12, 127, "Adr", "0", "111", "Bus", 5, "Bit", "1", "8", false, true},
    {"TB", 65, "Block", 1, 111, "Blk", "1", "800", "ob", 6, "", "", "", false, true},
    {"TC", 66, "ob Centrale eingeschaltet ist", 4, 99, "", "", "", "", -1, "", "", "", false, true},
    {"TD", 67, "ob Zähler 0 - dann absetzen", 15, 119, "Zlr", "1", "255", "", -1, "Wert", "0", "999", false,
     true},
    {"TE", 68, "ob Fahrstraße gestellt", 13, 111, "FSt", "1", "999", "Lok", 7, "", "", "", false, true},
    {"TF", 69, "ob Lokfahrstufe erreicht", 7, 111, "FS", "0", "127", "Lok", 2, "", "", "", false, true},
    {"TG", 127, "Kategorie der Lok", 5, 111, "Kat", "0", "20", "Lok", 2, "", "", "", false, true},
    {"TH", 70, "ob Lokhorn an", 7, 107, "", "", "", "Lok", 2, "", "", "", false, true},
    {"TI", 71, "ob Timerstand erreicht", 5, 119, "Tmr", "1", "255", "", -1, "Sek", "0", "3600", false, true},
    {"TJ", 146, "Lokdecoder-Format J", 19, 111, "Fmt", "1", "3", "Lok", 2, "", "", "", false, true},
    {"TK", 72, "ob Flagge aktiv", 12, 103, "Flg", "1", "255", "", -1, "", "", "", false, true},
    {"TL", 73, "ob Loklicht an", 7, 107, "", "", "", "Lok", 2, "", "", "", false, true},
    {"TM", 134, "ob Zähler 0 - übernehme Zufallswert", 22, 119, "Zlr", "1", "255", "", -1, "Wert", "2", "999",
     false, true},
    {"TN", 74, "ob Lokname auf Block steht", 7, 127, "Blk", "1", "800", "Lok", 2, "Phy", "0", "2", true,
     true},
    {"TO", 122, "ob Sound spielt", 5, 99, "", "", "", "", -1, "", "", "", false, true},
    {"TP", 145, "ob Fahrstraßen-Nr. passt", 20, 103, "FSt", "1", "999", "", -1, "", "", "", false, true},
    {"TQ", 140, "den WochentagQ", 14, 103, "WT", "1", "7", "", -1, "", "", "", false, true},
    {"TR", 75, "ob Taster gedrückt (Bld.)", 9, 103, "Tas", "1", "9500", "", -1, "", "", "", false, true},
    {"TS", 76, "Signal", 1, 111, "Sig", "1", "800", "ob", 8, "", "", "", false, true},
    {"TT", 77, "ob Taste gedrückt (Kbd.)", 4, 103, "Tas", "A", "Z", "", -1, "", "", "", false, true},
    {"TU", 78, "ob Uhrzeit erreicht", 4, 111, "Zeit", "0", "2359", "", -1, "", "", "", false, true},
    {"TV", 79, "ob Lokrichtung vorwärts", 16, 123, "", "", "", "Lok", 2, "Phy", "0", "1", true, true},
    {"TW", 80, "Weiche", 1, 111, "Wei", "1", "800", "ob", 9, "", "", "", false, true},
    {"TX", 81, "ob DrehscheibeX auf Position", 15, 119, "Dre", "1", "4", "", -1, "Pos", "0", "47", false,
     true},
    {"TY", 131, "ob LEDy an ist", 7, 103, "LED", "1", "9999", "", -1, "", "", "", false, true},
    {"TZ", 82, "ob Zählerstand erreicht", 4, 127, "Zlr", "1", "255", "Test", 10, "Wert", "0", "999", false,
     true},
    {"UA", 83, "ausschalten", 1, 3, "", "", "", "", -1, "", "", "", false, false},
    {"US", 84, "absetzen und einschalten", 3, 23, "Zeit", "0", "2359", "Tag", 12, "Fakt", "1", "20", true,
     false},
    {"VB", 85, "von Block übernehmen", 5, 23, "VAn", "1", "127", "", -1, "Blk", "1", "800", false, false},
    {"VT", 86, "von Tastatur übernehmen - Im Ablauf", 5, 7, "VAn", "1", "127", "", -1, "", "", "", false,
     false},
    {"VW", 87, "auf Wert setzen", 5, 15, "VAn", "1", "127", "Wrt", 0, "", "", "", false, false},
    {"WA", 88, "anfordern für Lok", 1, 111, "Wei", "1", "800", "Lok", 2, "", "", "", false, true},
    {"WF", 89, "freigeben von Lok", 1, 15, "Wei", "1", "800", "Lok", 2, "", "", "", false, false},
    {"WG", 90, "schalten auf gerade", 14, 31, "Wei", "1", "800", "Test", 9, "KZt", "1", "99", true, false},
    {"WR", 91, "schalten auf rund", 14, 31, "Wei", "1", "800", "Test", 9, "KZt", "1", "99", true, false},
    {"WU", 92, "umschalten", 1, 31, "Wei", "1", "800", "Test", 9, "KZt", "1", "99", true, false},
    {"XE", 93, "180 Grad rechts", 11, 7, "Dre", "1", "4", "", -1, "", "", "", false, false},
    {"XI", 94, "180 Grad links", 11, 7, "Dre", "1", "4", "", -1, "", "", "", false, false},
    {"XP", 97, "auf Position", 5, 23, "Dre", "1", "4", "", -1, "Pos", "0", "47", false, false},
    {"XY", 96, "synchronisieren", 2, 7, "Dre", "1", "4", "", -1, "", "", "", false, false},
    {"YA", 98, "ausschalten", 1, 7, "Nr", "1", "9999", "", -1, "", "", "", false, false},
    {"YE", 99, "einschalten", 1, 7, "Nr", "1", "9999", "", -1, "", "", "", false, false},
    {"ZA", 100, "auf Wert setzen", 1, 23, "Zlr", "1", "255", "", -1, "Wrt", "0", "999", false, false},
    {"ZG", 136, "minus 1 wenn größer", 14, 119, "Zlr", "1", "255", "", -1, "Wrt", "0", "999", false, true},
    {"ZK", 135, "plus 1 wenn kleiner", 13, 119, "Zlr", "1", "255", "", -1, "Wrt", "0", "999", false, true},
    {"ZM", 102, "minus 1", 1, 7, "Zlr", "1", "255", "", -1, "", "", "", false, false},
    {"ZP", 101, "plus 1", 1, 7, "Zlr", "1", "255", "", -1, "", "", "", false, false},
    {"ZZ", 133, "auf Zufallswert setzen", 5, 23, "Zlr", "1", "255", "", -1, "Wrt", "2", "999", false, false},
};

// The left side has to stay a std::string: it makes == compare the characters, whereas two char
// pointers would be compared by address.
bool isOneOf(const std::string& letters, std::initializer_list<const char*> list) {
    for (const char* l : list)
        if (letters == l) return true;
    return false;
}

// Builds the generic help line. For FL it receives "Flaggennummer", "1" and "255" and returns "
// Flaggennummer eingeben     (1 bis 255)". The limits are inserted as text, so letters work as
// well as numbers.
std::string range(const std::string& name, const std::string& min, const std::string& max) {
    return " " + name + " eingeben     (" + min + " bis " + max + ")";
}

// The noun a generic help text names for a label.
std::string nounFor(const std::string& label) {
    // Labels are matched as a whole, so "FS" and "FSt" do not get in each other's way and the
    // order of the pairs does not matter.
    static const std::pair<const char*, const char*> nouns[] = {
        {"Adr", "SX-Adresse"},
        {"Bit", "Bitnummer"},
        {"Wert", "Wert"},
        {"Tmr", "Timernummer"},
        {"Sek", "Sekunden"},
        {"Com", "Com-Nummer"},
        {"Car", "Autonummer"},
        {"Flg", "Flaggennummer"},
        {"Akt", "Aktionsnummer"},
        {"Zlr", "Zählernummer"},
        {"Wrt", "Wert"},
        {"Bld", "Bildnummer"},
        {"Schr", "Schrankennummer"},
        {"Nr", "LED-Nummer"},
        {"Kat", "Lok-Kategorie"},
        {"FN", "Funktionsnummer"},
        {"Zust", "Zustand (0 = aus, 1 = ein)"},
        {"Seq", "Sequenznummer"},
        {"Verz", "Verzögerung"},
        {"Dre", "Drehscheibennummer"},
        {"Pos", "Position"},
        {"Tas", "Taste"},
        {"FS", "Fahrstufe"},
        {"FSt", "Fahrstrassenummer"},
        {"Zeit", "Uhrzeit"},
        {"Par", "Parameter"},
    };
    for (const auto& n : nouns)
        if (label == n.first) return n.second;
    // A label without an entry serves as its own noun, so a new row still gets a usable help line
    // before a noun is added for it.
    return label;
}

// Chooses the help text for parameter 1, from special to general: first by label, where many
// commands share a text, then by command letters, and last the generic range. The first match
// returns, so a new special case has to stand before the range call at the end.
std::string help1(const CommandRow& r, int blocks, int turnouts, int signalTotal) {
    const std::string l = r.label1, c = r.letters;
    // A command without a first parameter gets no help; set turns the empty result into a missing
    // cell.
    if (l.empty()) return std::string();
    const std::string orName = ")     oder ";
    // The upper limit shown is the count passed in, not the row's "800". With 120 blocks the text
    // for BA says "1 bis 120", in agreement with the maximum that fillBuiltInCommands stores for
    // it.
    if (l == "Blk")
        return " Blocknummer eingeben     (1 bis " + std::to_string(blocks) + orName +
               "Blockbezeichnung mit =  (Gleisbild geladen?)";
    if (l == "Wei")
        return " Weichennummer eingeben     (1 bis " + std::to_string(turnouts) + orName +
               "Weichenbezeichnung mit =  (Gleisbild geladen?)";
    if (l == "Sig")
        return " Signalnummer eingeben     (1 bis " + std::to_string(signalTotal) + orName +
               "Signalbezeichnung mit =  (Gleisbild geladen?)";
    // Chosen by letters because the label would not do: RA and RE use "Tst" while TR uses "Tas", a
    // label that TT also has for a keyboard key.
    if (isOneOf(c, {"RA", "RE", "TR"}))
        return " Tasternummer eingeben     (1 bis " + std::string("9500") + orName +
               "Tasterbezeichnung mit =  (Gleisbild geladen?)";
    if (l == "VAn")
        return " VAnzeigennummer eingeben    (1 bis " + std::string("127") + orName +
               "VAnzeigebezeichnung mit =  (Gleisbild geladen?)";
    if (c == "TY")
        return " LED-Nummer eingeben     (1 bis " + std::string("9999") + orName +
               "LED-Bezeichnung mit =  (Gleisbild geladen?)";
    // Shared ending for the commands that take a route number directly. EG and EN belong to the
    // same group but take a counter number first, so they are not in the list and get the generic
    // range.
    const std::string routeEnd =
        ").      Bei geladenem Gleisbild und gedrückter Strg-Taste werden die vorhandenen Fahrstrassen "
        "angezeigt";
    if (isOneOf(c, {"EA", "ED", "EF", "EI", "EL", "EW", "EZ", "LD"}))
        return " Fahrstrassenummer eingeben     (1 bis " + std::string("999") + routeEnd;
    if (c == "EH") return " Fahstrassenummer eingeben     (1 bis " + std::string("999") + routeEnd;
    if (c == "LF") return " Fahrstufe eingeben (0 bis " + std::string("127") + ")  oder = Geschwindigkeit";
    if (c == "EE")
        return " 1 = Nur die bisher in der Sequenz zuerst angeforderte freigeben,   2 = Alle in der Sequenz "
               "bisher angeforderten freigeben";
    if (c == "DL") return " Parameter:   1 = einmal ablaufen, 2 = endlos ablaufen (stop mit DA)";
    if (c == "DS") return " Linker Kanal:  0 = aus, 255 = laut";
    if (c == "TJ") return " Format eingeben   (1 = SX1, 2 = SX2, 3 = DCC)";
    if (c == "TQ") return " Wochentag eingeben     (1 = Montag, 7 = Sonntag)";
    if (c == "TU") return " Uhrzeit eingeben     ( 0 = 00:00 bis  2359 = 23:59 )";
    if (c == "US") return " Uhrzeit eingeben     ( 0 = 00:00   bis   2359 = 23:59 )";
    if (c == "LN") return "Halteweg in cm eingeben ( 0 bis 1000 )";
    if (c == "HA")
        return " Hilfe-Textnummer eingeben      (Zeilennummer in RX_VELON.HTX   1 bis " + std::string("511") +
               ")";
    if (c == "TT") return " Taste eingeben     (A bis Z)";
    // Reached when no special text fits. TF, for example, has the label "FS" with limits 0 and 127
    // and becomes " Fahrstufe eingeben     (0 bis 127)".
    return range(nounFor(l), r.min1, r.max1);
}

// Chooses the help text for parameter 2 by its type, so commands of one type share one text; the
// letters matter only for the turnout state, which is used in two ways.
std::string help2(const CommandRow& r) {
    const std::string c = r.letters;
    switch (r.type2) {
        case -1:
            return std::string();
        case KommandoParameterTypLok:
            return "Loknamen eingeben";
        case KommandoParameterTypSounddatei:
            return " Name der Sounddatei eingeben";
        case KommandoParameterTypFahrplandatei:
            return " Name der zu ladenden Fahrplandatei eingeben (ohne .FPW)";
        case KommandoParameterTypBus:
            return range("Busnummer", "0", "8");
        // The state columns: the editor adds the words it offers (layout/timetable_states.h).
        case KommandoParameterTypBlockzustand:
            return " Ob der Block ist:";
        case KommandoParameterTypLokOptional:
            return " OPTIONAL:  Loknamen eingeben";
        case KommandoParameterTypSignalzustand:
            return " Ob das Signal zeigt:";
        case KommandoParameterTypWeichenzustand:
            // TW asks for the state as the condition to test, while WG, WR and WU use the same
            // type for an optional check after switching.
            if (c == "TW") return " Ob die Weiche steht:";
            return " OPTIONAL:  Nach dem Schalten (Zeit in Zehntelsekunden bei KZt):";
        case KommandoParameterTypVergleich:
            return " Vergleich des Zählers mit dem Wert (leer = gleich):";
        case KommandoParameterTypText:
            return " Text eingeben, der gesprochen werden soll";
        case KommandoParameterTypWochentag:
            return " OPTIONAL:  Wochentag eingeben     (1 = Montag, 7 = Sonntag)";
        // Catches type 0, the free value of VW, and any type number without a case of its own; a
        // new type would silently get this text until a case is added.
        default:
            return " Wert eingeben     (höchstens 10 Zeichen)";
    }
}

// Works like help1 for parameter 3. Only the block count is passed in, because Blk is the only
// label in this column whose limit depends on the layout.
std::string help3(const CommandRow& r, int blocks) {
    const std::string l = r.label3, c = r.letters;
    if (l.empty()) return std::string();
    // A block as parameter 3 (VB) is a number: its name with "=" is taken in parameter 1 only.
    if (l == "Blk") return " Blocknummer eingeben     (1 bis " + std::to_string(blocks) + ")";
    if (l == "AFr") return " OPTIONAL:  1 = Mit automatischer Blockfreigabe.";
    // Has to come before the generic range, since in this text the value 1 has a meaning of its
    // own, separate from the delay of 2 to 254. BL, BH and other commands with the label "Verz"
    // fall through to the generic line.
    if (isOneOf(c, {"EL", "EH"}))
        return " OPTIONAL:  Verzögerung eingeben   (2 bis " + std::string("254") +
               ")    oder 1 = mit automatischer Blockfreigabe.";
    if (l == "KZt") return " OPTIONAL:  Wartezeit in Zehntelsekunden  (1 = 0,1 Sek. bis 99 = 9,9 Sek.)";
    // TN and TV share the label "Phy" but accept different values, up to 2 and up to 1, so the
    // letters decide between the two texts.
    if (c == "TN")
        return "Leer: Es reicht die Blockanforderung, 1 = Block muss dabei auch belegt sein, 2 = Echte "
               "(physikalische) Lokdekoderrückmeldung  (in Verbindung mit intelligenten Belegtmeldern und "
               "DHL "
               "Lokdecodern)";
    if (c == "TV")
        return "1 = Echte (physikalische) Lokdekoderrückmeldung (funktioniert nur in Verbindung mit "
               "intelligenten Belegtmeldern und DHL Lokdecodern)";
    if (c == "DS") return " Rechter Kanal:  0 = aus, 255 = laut";
    if (c == "TX") return " Position eingeben     (0 bis 23 oder 47)";
    if (c == "US") return " OPTIONAL:  Uhr-Faktor eingeben  (1 bis 20 x schneller)";
    // The unit is 100 milliseconds, so the largest entry, 9, stands for 900 ms.
    if (c == "IK") return " Zeit in Millisekunden/100 eingeben     (1 bis " + std::string("9") + ")";
    if (l == "Anp") return " Geschwindigkeitsanpassung  (1 = Ja)";
    // LB and LF show both outcomes: each has the label "Verz" with limits 1 and 254, but only LF
    // is optional and gets the prefix.
    const std::string text = range(nounFor(l), r.min3, r.max3);
    return r.optional3 ? " OPTIONAL: " + text : text;
}

}  // namespace

// Never fails: coordinates outside the table and cells without text both give the empty string, so
// a caller cannot tell them apart. The reference points into the map and must not be kept across a
// clear or a set that empties this cell; copy the text if it has to last.
const std::string& CommandTable::cell(int letter, int second, int column) const {
    if (!inTable(letter, second, column)) return kEmpty;
    const auto it = cells_.find(key(letter, second, column));
    return it == cells_.end() ? kEmpty : it->second;
}

// Reads a cell as a number. The parse yields 64 bits, and a value that does not fit into 32
// becomes 0 instead of being cut down to some unrelated number.
int CommandTable::number(int letter, int second, int column) const {
    const int64_t v = plat::parseIntPrefix(cell(letter, second, column));
    return v > INT32_MAX || v < INT32_MIN ? 0 : static_cast<int>(v);
}

bool CommandTable::set(int letter, int second, int column, const std::string& text) {
    if (!inTable(letter, second, column)) return false;
    // Empty text removes the cell, so the map holds no empty strings. This lets the fill pass
    // every field of a row without checking it first. The result is true even if there was nothing
    // to remove; false means only that the coordinates were outside the table.
    if (text.empty())
        cells_.erase(key(letter, second, column));
    else
        cells_[key(letter, second, column)] = text;
    return true;
}

// The counts are written into limits and help texts here and not looked up later, so a layout with
// other counts needs a new fill. That fill also drops all cells changed by text lines, which then
// have to be applied again, followed by a rebuild of the mask array.
void fillBuiltInCommands(int blocks, int turnouts, int signalTotal) {
    CommandTable& t = KommandoTabelle;
    t.clear();
    for (const GroupRow& g : kGroups) {
        t.set(g.letter, 0, KommandoSpalteGruppenName, g.name);
        // For a group the text column holds the key position, while for a command it holds the
        // command's text. Code reading this column has to know which of the two it has, by whether
        // the second letter is 0.
        t.set(g.letter, 0, KommandoSpalteText, std::to_string(g.keyPosition));
        t.set(g.letter, 0, KommandoSpalteHinweis1, g.description);
    }
    for (const CommandRow& r : kCommands) {
        // The cast through unsigned char keeps the index non-negative where char is signed; a
        // negative value would be refused by inTable.
        const int a = static_cast<unsigned char>(r.letters[0]), b = static_cast<unsigned char>(r.letters[1]);
        auto limit = [&](const char* label, const char* max) -> std::string {
            const std::string l = label;
            // Only the exact text "800" is replaced. With 60 signals the maximum of SA becomes
            // "60", whereas the "9500" of RA stays. The label then decides which count applies,
            // and the same rule serves parameter 3, where VB has a block.
            if (std::string(max) != "800") return max;
            if (l == "Blk") return std::to_string(blocks);
            if (l == "Wei") return std::to_string(turnouts);
            if (l == "Sig") return std::to_string(signalTotal);
            return max;
        };
        t.set(a, b, KommandoSpalteText, r.text);
        t.set(a, b, KommandoSpalteHinweis1, help1(r, blocks, turnouts, signalTotal));
        t.set(a, b, KommandoSpalteTastenPosition, std::to_string(r.keyPosition));
        t.set(a, b, KommandoSpalteBezeichnung1, r.label1);
        t.set(a, b, KommandoSpalteMinimum1, r.min1);
        t.set(a, b, KommandoSpalteMaximum1, limit(r.label1, r.max1));
        t.set(a, b, KommandoSpalteHinweis2, help2(r));
        t.set(a, b, KommandoSpalteBezeichnung2, r.label2);
        // Type 0 is left out together with -1, so a missing type cell does not by itself mean that
        // parameter 2 is unused.
        if (r.type2 > 0) t.set(a, b, KommandoSpalteTyp2, std::to_string(r.type2));
        t.set(a, b, KommandoSpalteHinweis3, help3(r, blocks));
        t.set(a, b, KommandoSpalteBezeichnung3, r.label3);
        t.set(a, b, KommandoSpalteMinimum3, r.min3);
        t.set(a, b, KommandoSpalteMaximum3, limit(r.label3, r.max3));
        // Both flags are stored only when set; since the table was cleared above, a missing cell
        // means no.
        if (r.optional3) t.set(a, b, KommandoSpalteOptional3, "1");
        if (r.branches) t.set(a, b, KommandoSpalteVerzweigung, "1");
        t.set(a, b, KommandoSpalteNummer, std::to_string(r.number));
        t.set(a, b, KommandoSpalteMaske, std::to_string(r.mask));
    }
}

// Applies one line of the form letter§second§column§text, where the first three fields are decimal
// codes: "66§65§2§..." addresses column 2 of the command BA. Returns false for a line that names
// no cell the table accepts, and leaves the table as it was.
bool applyCommandTextLine(const std::string& line) {
    // Two bytes in UTF-8, which is why the loop moves on by the separator's size and not by one.
    static const std::string kParagraph = "\xC2\xA7";  // "§" (cp1252 0xA7) as read
    std::string fields[4];
    size_t start = 0;
    // Reads at most four fields. Missing ones stay empty, and text after a fourth separator is
    // dropped, so the text itself cannot contain the sign.
    for (int f = 0; f < 4; ++f) {
        if (start > line.size()) break;
        const size_t end = line.find(kParagraph, start);
        const size_t stop = end == std::string::npos ? line.size() : end;
        fields[f] = line.substr(start, stop - start);
        // When no separator is left, start is set one past the end of the line, which makes the
        // next round stop. A start equal to the length is still allowed: it is the empty field
        // after a trailing separator, and find and substr accept it.
        start = end == std::string::npos ? line.size() + 1 : end + kParagraph.size();
    }
    const int64_t a = plat::parseIntPrefix(fields[0]);
    if (a < 1) return false;
    const int64_t b = plat::parseIntPrefix(fields[1]), c = plat::parseIntPrefix(fields[2]);
    // Cells the table never has: a line naming one is passed over instead of growing the table.
    if (a < 65 || a > 90 || !(b == 0 || (b >= 48 && b <= 90)) || c < 0 || c >= kKommandoSpalten) return false;
    // If the text comes out empty, set removes the cell, so a line can also delete a built-in
    // text. That still counts as applied and returns true.
    return KommandoTabelle.set(static_cast<int>(a), static_cast<int>(b), static_cast<int>(c),
                               plat::utf8Mid(fields[3], 1, 360));
}

// Run it after the last text line has been applied. It walks all letter pairs instead of the
// built-in rows, so a command whose number or mask was changed, or which exists only through text
// lines, is included.
void buildCommandMaskTable() {
    // Clears the old entries first; otherwise a number that no command uses any more would keep
    // its former mask.
    KommandoMaskeTabelle.fill(0);
    for (int a = 'A'; a <= 'Z'; ++a) {
        // Starts at '0' because of S0, S1 and S2. The group rows under second letter 0 lie outside
        // the span and are not read as commands.
        for (int b = '0'; b <= 'Z'; ++b) {
            const int n = KommandoTabelle.number(a, b, KommandoSpalteNummer);
            // A number a language file moved outside the command numbers gets no mask entry.
            if (n >= 1 && n <= kKommandoNummerHoechste)
                KommandoMaskeTabelle[static_cast<size_t>(n)] =
                    KommandoTabelle.number(a, b, KommandoSpalteMaske);
        }
    }
}

// Gives 0 both for a number outside the array and for one that no command uses, so callers may
// pass an unchecked number but cannot tell these cases apart.
int commandMask(int nummer) {
    if (nummer < 0 || nummer >= kKommandoMaskeEintraege) return 0;
    return KommandoMaskeTabelle[static_cast<size_t>(nummer)];
}

// Turns a command number back into its two letters, the opposite direction to the table. It works
// without a filled table and returns false for an unknown number.
bool commandLetters(int nummer, uint8_t& first, uint8_t& second) {
    // Clearing first means that a failed search leaves 0 in both letters and not what the caller
    // had there before.
    first = second = 0;
    // The comment command has a group letter only, so the second stays 0 and the result is still
    // true. Neither it nor XS below has a row in kCommands, so the search would not find them.
    if (nummer == KommandoKommentar) {
        first = 'K';
        return true;
    }
    if (nummer == KommandoDrehscheibeStopp) {
        first = 'X';
        second = 'S';
        return true;
    }
    // The built-in rows are the fixed source: the table's cells may be changed by a language file.
    for (const CommandRow& r : kCommands) {
        if (r.number == nummer) {
            first = static_cast<uint8_t>(r.letters[0]);
            second = static_cast<uint8_t>(r.letters[1]);
            return true;
        }
    }
    return false;
}

// Refreshes the letters stored in an action from its command number. A selector other than 0 picks
// the current timetable action, 0 the one of the sequence import; if that pointer is null, nothing
// happens. An unknown number sets both letters to 0, and as the return value is 0 in every case,
// the caller has to look at the letters to notice it.
int KommandoBuchstabenSetzenPr(uint8_t selector) {
    FahrplanAktionDaten* a = selector ? FahrplanAktuelleAktion : SequenzImportAktuell;
    if (a) commandLetters(a->kommando, a->buchstabe1, a->buchstabe2);
    return 0;
}
