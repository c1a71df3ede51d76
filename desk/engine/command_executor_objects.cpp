// The commands that set layout objects and the sound output directly: SX addresses (A), track
// power (C), sounds and speech (D), the diagram page (P), push buttons (R), LEDs (Y),
// turntables (X), barriers (Q) and displays (V).
#include <algorithm>
#include <cctype>

#include "common/language.h"
#include "common/message_log.h"
#include "desk/base/desk_numbers.h"
#include "desk/base/worker.h"
#include "desk/engine/command_engine.h"
#include "desk/interlocking/interlocking_buttons.h"
#include "desk/locos/speech.h"
#include "desk/timetable/timetable_switching.h"
#include "desk/windows/auxiliary_windows.h"
#include "desk/windows/object_protocol.h"
#include "layout/draw_diagram.h"
#include "layout/pages.h"
#include "layout/tables.h"
#include "layout/timetable_commands.h"
#include "platform/files.h"
#include "platform/gui.h"
#include "platform/paths.h"
#include "platform/sound.h"
#include "platform/text.h"

// The display input of command 86: the window thread marks it done when window 9 closes; the
// sequence that started it takes the mark. Life: as VAnzeigeEingabeLaeuft (command_engine.h).
std::atomic<uint8_t> VAnzeigeEingabeFertig{0};
// Number of the sequence whose command 86 opened window 9, 0 when no input is running. It is
// touched by KommandoVAnzeigePr alone, so it is a plain integer, while the two marks shared with
// the window thread are atomic.
static int16_t displayInputSequence = 0;
// Window 9 was opened for command 86 and has not closed yet (window thread).
static std::atomic<bool> displayInputWindow{false};

namespace {

// Life: a new run (one note about the missing sound system per run).
bool noteLoggedOnce = false;

// Group D needs the sound system; without it one message for the whole run.
bool soundReady() {
    if (plat::soundAvailable()) return true;
    if (!noteLoggedOnce) {
        noteLoggedOnce = true;
        ProtokollMeldungPr(languageFileText(495));
    }
    return false;
}

// Drops empty texts and unwatched objects itself, so the callers build their text without asking
// first. The kind is both the key of the watch test and the first word of the line: kind "LED" and
// number 7 begin with "LED 007".
void objectLine(const char* kind, int number, const std::string& text) {
    if (text.empty() || !objectProtocolWatches(kind, number)) return;
    ObjektProtokollZeilePr(std::string(kind) + " " + plat::zeroPad(number, 3) +
                           ",  Fahrplan  S: " + cmd::actionRef() + ")   " + text);
}

// The cast to unsigned char is needed because toupper is undefined for negative values, which a
// plain char can hold for umlauts.
std::string upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// The length test must come first: with a name shorter than the tail the unsigned subtraction
// would wrap round to a huge start position and compare would throw.
bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

// Accepts a bare file name and nothing that could lead to another folder: "BELL.WAV" passes, while
// "..\X", "A/B" and "C:X" are refused. A double dot is refused anywhere, so "A..B" fails too, and
// so does an empty name.
bool cmd::plainFileName(const std::string& name) {
    if (name.empty() || name == "." || name.find("..") != std::string::npos) return false;
    return name.find_first_of("\\/:") == std::string::npos;
}

// Draws the whole text once for each cell of display d and stores nothing; KommandoVAnzeigePr
// keeps the text itself. The cells of a display are one run in the shared VAnzeigeZellenListe:
// with ersteZelle 10 and zellenAnzahl 3 they are the entries 10, 11 and 12.
void cmd::displayText(int d, const std::string& text) {
    if (!displayInCapacity(d)) return;
    VAnzeigeDaten& a = VAnzeigeTabelle[d];
    for (int32_t k = 0; k < a.zellenAnzahl; ++k) {
        const int z = a.ersteZelle + k;
        // A run that leaves the list ends the drawing here, so a wrong first cell or count in the
        // table cannot index outside the list.
        if (z < 0 || static_cast<size_t>(z) >= VAnzeigeZellenListe.size()) break;
        const DisplayCell& c = VAnzeigeZellenListe[static_cast<size_t>(z)];
        VAnzeigeTextZeichnenPr(d, 1, c.x, c.y, text, c.breite, c.hoehe, 3, z);
    }
}

// Sets a whole byte or changes one bit of it. The bit commands read the present byte, change it
// and write all eight bits back, so the other seven keep the value just read. The bus comes as
// text in the second parameter, the address as a number in the first. Values out of range end the
// command without a write.
int KommandoSxAdressePr(int kommando) {
    const int64_t address = cmd::num1(), bus = cmd::number(cmd::p2()), n = cmd::num3();
    if (bus < 0 || bus > 8 || address < 0 || address > 111) return 0;
    const int old = busByte(static_cast<int>(bus), static_cast<int>(address)) & 0xFF;
    int value = old;
    if (kommando == KommandoSxWertSetzen) {
        if (n < 0 || n > 255) return 0;
        value = static_cast<int>(n);
    } else {
        if (n < 1 || n > 8) return 0;
        // Bits are counted from 1, so n = 3 gives the mask 4. With an old value of 5 (binary 101),
        // clearing gives 1, setting leaves 5 and toggling gives 1.
        const int bit = 1 << (n - 1);
        if (kommando == KommandoSxBitLoeschen) value = old & ~bit;
        if (kommando == KommandoSxBitSetzen) value = old | bit;
        if (kommando == KommandoSxBitUmschalten) value = old ^ bit;
    }
    cmd::commandWrite(static_cast<int>(bus), static_cast<int>(address), value, true);
    return 0;
}

// Writes to address 127 of bus 0, which KommandoSxAdressePr cannot reach because it stops at 111.
// Every command other than KommandoFahrstromAus writes 128.
int KommandoZentralePr(int kommando) {
    cmd::commandWrite(0, 127, kommando == KommandoFahrstromAus ? 0 : 128, false);
    return 0;
}

// The test for the sound system stands before the switch, so it also holds back speech: without
// sound the announcement text is not even stored.
int KommandoSoundPr(int kommando) {
    if (!soundReady()) return 0;
    switch (kommando) {
        case KommandoSoundAus:
            plat::stopWav();
            break;
        case KommandoSoundLaden: {
            // The name is made upper case and gets its ending when it has none: "bell" and
            // "Bell.wav" both become "Sound\BELL.WAV" or its like.
            std::string name = upper(cmd::p2());
            if (!endsWith(name, ".WAV")) name += ".WAV";
            const std::string file = "Sound\\" + name;
            // The check takes the parameter as entered and not the finished path, which has a
            // backslash of its own. An empty parameter must be caught here as well, since it has
            // already become ".WAV". Text 493 reports a bad name or unreadable file, text 494
            // further down a file that would not play.
            if (!cmd::plainFileName(cmd::p2()) || !plat::fileReadable(file)) {
                ProtokollMeldungPr("Sound-File: " + file + languageFileText(493));
                break;
            }
            if (!plat::playWav(plat::resolvePath(file), cmd::num1() == 2))
                ProtokollMeldungPr("Sound-File: " + file + languageFileText(494));
            break;
        }
        case KommandoPieps:
            plat::beep(1000, 100);
            break;
        case KommandoLautstaerke: {
            // One volume for both sides: the mean of left and right (the output has no balance).
            const int64_t left = std::clamp<int64_t>(cmd::num1(), 0, 255);
            const int64_t right = std::clamp<int64_t>(cmd::num3(), 0, 255);
            // Both sides are limited to 0 to 255 first, so the result stays within 0 to 100: 255
            // and 255 give 100, 255 and 0 give 50. Multiplying before dividing keeps the integer
            // division from losing the fraction.
            plat::setWavVolume(static_cast<int>((left + right) * 100 / 510));
            break;
        }
        case KommandoReden: {
            const std::string text = cmd::p2();
            setAnsageText(text);
            // A text of one character or none replaces the stored announcement but asks for no
            // speech. For longer texts the text and the kind are in place before the request is
            // raised.
            if (text.size() > 1) {
                AnsageArt = 7;
                AnsageAnfrage = 1;
            }
            break;
        }
        default:
            break;
    }
    return 0;
}

int KommandoPicturePr(int) {
    const int64_t page = cmd::num1();
    // The page is compared at its full 64-bit width and narrowed afterwards, so a large number
    // cannot turn into a valid page. A page that does not exist leaves the current one showing.
    if (page >= 1 && page <= SeitenAnzahl) SeiteWechselnPr(static_cast<int>(page));
    return 0;
}

int KommandoTasterPr(int kommando) {
    const int64_t button = cmd::num1();
    // The limit of 9500 keeps this command away from the buttons 9523 to 9554, which
    // KommandoSchrankePr switches by its train counter.
    if (button < 1 || button > 9500 || !buttonInCapacity(static_cast<int>(button))) return 0;
    const bool on = kommando == KommandoTasterEin;
    TasterSetzenPr(static_cast<int>(button), on ? 1 : 2, 2, 1);
    objectLine("Taster", static_cast<int>(button), on ? "ein" : "aus");
    return 0;
}

int KommandoLedPr(int kommando) {
    const int64_t led = cmd::num1();
    if (led < 1 || led > 9999 || !ledInCapacity(static_cast<int>(led))) return 0;
    const bool on = kommando == KommandoLedEin;
    LedTabelle[static_cast<size_t>(led)].zustand = on ? 1 : 0;
    LedSchaltenPr(static_cast<int>(led), kommando, 2);
    LedZeichnenPr(static_cast<int>(led), 1, 1);
    objectLine("LED", static_cast<int>(led), on ? "-> ein" : "-> aus");
    return 0;
}

// Builds one byte for the turntable and writes it to the bus address from its table entry. The
// position must lie within 0 to 47 for all commands, including those that do not use it.
int KommandoDrehscheibePr(int kommando) {
    const int64_t turntable = cmd::num1(), position = cmd::num3();
    if (turntable < 1 || turntable > 4 || !turntableInCapacity(static_cast<int>(turntable)) || position < 0 ||
        position > 47)
        return 0;
    const DrehscheibeDaten& d = DrehscheibeTabelle[static_cast<size_t>(turntable)];
    const int v = busByte(d.bus, d.adresse);
    // Bit 0x80 of the byte now on the bus means that the turntable is active. Then nothing is
    // written and a message tells why.
    if (v & 0x80) {
        ProtokollMeldungPr("Drehscheibe " + std::to_string(turntable) +
                           " ist aktiv, kann darum nicht gestellt werden!");
        return 0;
    }
    int value = 0;
    std::string text;
    switch (kommando) {
        case KommandoDrehscheibe180Rechts:
            value = 4;
            text = " -> 180 Grad drehen";
            break;
        case KommandoDrehscheibe180Links:
            value = 8;
            text = " -> 180 Grad drehen";
            break;
        case KommandoDrehscheibeStopp:
            value = 0;
            text = " -> stopp";
            break;
        case KommandoDrehscheibeSynchronisieren:
            value = 191;
            text = " -> sync.";
            break;
        default:
            // A position needs at most six bits (47 is binary 101111), so it never overlaps the
            // two top bits set here: position 0 gives 192, position 5 gives 197 and position 47
            // gives 239. All of them lie above the 191 of the synchronising command.
            value = static_cast<int>(position) | 0xC0;
            text = " -> auf Position " + std::to_string(position);
            break;
    }
    cmd::commandWrite(d.bus, d.adresse, value, true);
    objectLine("Drehscheibe", static_cast<int>(turntable), text);
    return 0;
}

// Counts the trains inside the barrier and moves it only when the first one comes or the last one
// has gone. Two closing commands give the counts 1 (closes) and 2 (already closed); the opening
// commands after them give 1 (stays closed) and 0 (opens). A barrier without elements is ignored
// and not counted.
int KommandoSchrankePr(int kommando) {
    const int64_t n = cmd::num1();
    if (n < 1 || n > 32 || static_cast<size_t>(n) >= SchrankeTabelle.size()) return 0;
    SchrankeDaten& s = SchrankeTabelle[static_cast<size_t>(n)];
    if (s.elementAnzahl == 0) return 0;
    // Barrier n is worked through button 9522 + n, so barrier 1 has button 9523 and barrier 32 has
    // 9554. State 1 closes it, state 2 opens it.
    const int schalter = 9522 + static_cast<int>(n);
    std::string text;
    if (kommando == KommandoSchrankeAuf) {
        // The counter stops at 0, so a surplus opening command does not upset the next closing
        // one; it merely switches the barrier to open again.
        if (s.zuegeInnen > 0) --s.zuegeInnen;
        text = "auf.  Zähler = " + std::to_string(s.zuegeInnen);
        if (s.zuegeInnen == 0) {
            text += " -> auf";
            TasterSetzenPr(schalter, 2, 2, 1);
        } else {
            text += " -> bleibt zu";
        }
    } else {
        ++s.zuegeInnen;
        text = "zu. Zähler = " + std::to_string(s.zuegeInnen);
        if (s.zuegeInnen == 1) {
            text += " -> zu ";
            TasterSetzenPr(schalter, 1, 2, 1);
        } else {
            text += " -> ist schon zu";
        }
    }
    objectLine("Schranke", static_cast<int>(n), text);
    return 0;
}

// Command 86 needs several turns. The first opens window 9 and leaves AktionErledigt at 0, so that
// the action is called again; later turns end up in the waiting branch until the window has
// closed. The other display commands finish in one turn by drawing the text and storing it.
int KommandoVAnzeigePr(int kommando) {
    // While window 9 waits for the input every display command waits; when it has closed, the
    // sequence that opened it goes on first.
    if (VAnzeigeEingabeLaeuft == 1) {
        if (VAnzeigeEingabeFertig.load() == 0) {
            AktionErledigt = 0;
            return 0;
        }
        // A different sequence must not take the mark. If it did, the state would be reset and the
        // sequence that opened the window would open it a second time on its next turn.
        if (cmd::sequenz() != displayInputSequence) {
            AktionErledigt = 0;
            return 0;
        }
        VAnzeigeEingabeFertig = 0;
        VAnzeigeEingabeLaeuft = 0;
        displayInputSequence = 0;
        AktionErledigt = 1;
        return 0;
    }
    const int64_t d = cmd::num1();
    if (d < 1 || d > 127 || !displayInCapacity(static_cast<int>(d))) return 0;
    std::string text;
    if (kommando == KommandoVAnzeigeVonBlock) {
        const int64_t block = cmd::num3();
        if (block < 1 || block > kMaxBlocks || !blockInCapacity(static_cast<int>(block))) return 0;
        const BlockDaten& b = BlockTabelle[static_cast<size_t>(block)];
        // The loco displayed in the block comes first, then the one that has requested it. With
        // neither the text is empty.
        text = b.angezeigteLok.empty() ? b.anforderndeLok : b.angezeigteLok;
    } else if (kommando == KommandoVAnzeigeVonTastatur) {
        VAnzeigeEingabeLaeuft = 1;
        // The mark is cleared before the window is asked for. One left standing from earlier would
        // end the new input on the next turn, before anything was typed.
        VAnzeigeEingabeFertig = 0;
        displayInputSequence = static_cast<int16_t>(cmd::sequenz());
        plat::runOnGuiThread([] {
            // Runs on the window thread. The flag is raised before the window opens, so
            // displayInputClosed recognises even a window that closes at once.
            displayInputWindow = true;
            AnzeigeFensterPr(1);
        });
        AktionErledigt = 0;
        return 0;
    } else {
        text = cmd::p2();
    }
    cmd::displayText(static_cast<int>(d), text);
    // displayText only draws, so the text has to be stored in the table here.
    VAnzeigeTabelle[static_cast<size_t>(d)].zweiterText = text;
    return 0;
}

bool displayInputOpen() {
    return displayInputWindow.load();
}

// The exchange tests and clears the flag in one step, so one opening gives at most one mark. If
// window 9 closes without having been opened for command 86, the flag is down and no mark is set.
void displayInputClosed() {
    if (displayInputWindow.exchange(false)) VAnzeigeEingabeFertig = 1;
}
