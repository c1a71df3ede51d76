/*
 * Follows one chosen layout object and lists its messages in a window, newest on top, with an
 * optional copy to a text file. The window thread reads the kind and number boxes, checks them and
 * stores the result as one record under choiceLock; other threads work on a copy of it. The watch
 * tests compare an object with that record, and a message line is then stamped and put into the
 * list and, while the file flag is set, into the file. On closing, the file has to be finished
 * while the window's gadgets still exist.
 */
#include "desk/windows/object_protocol.h"

#include <mutex>

#include "common/digits.h"
#include "common/geometry.h"
#include "common/language.h"
#include "common/message_log.h"
#include "common/views.h"
#include "desk/base/desk_numbers.h"
#include "desk/windows/auxiliary_windows.h"
#include "layout/operation_state.h"
#include "layout/tables.h"
#include "platform/clock.h"
#include "platform/gui.h"
#include "platform/text.h"

std::atomic<int8_t> ObjektProtokollAktiv{0};
std::atomic<int8_t> ObjektProtokollDateiAktiv{0};

namespace {

// Not recursive: code holding it must not call insertLine, lineCount or objectProtocolChoice,
// which lock it themselves.
std::mutex choiceLock;  // the choice and the line count of list 609
ObjektProtokollAuswahl auswahl;
int zeilenInListe = 0;
TraceFile protokollDatei(kObjektProtokollDateiName);

// Inserts a line at the top of list 609, keeping the newest kObjektProtokollMaxZeilen.
void insertLine(const std::string& line) {
    // The gadget change and the count share the lock, so the count keeps matching the list when
    // two threads insert at once.
    std::lock_guard<std::mutex> lock(choiceLock);
    plat::addGadgetItem(kObjektProtokollListe, 0, line);
    if (++zeilenInListe > kObjektProtokollMaxZeilen) {
        // Items count from 0, so the 5001st line pushes the oldest to index 5000, and that one
        // goes.
        plat::removeGadgetItem(kObjektProtokollListe, kObjektProtokollMaxZeilen);
        zeilenInListe = kObjektProtokollMaxZeilen;
    }
}

int lineCount() {
    std::lock_guard<std::mutex> lock(choiceLock);
    return zeilenInListe;
}

std::string protocolLine(const std::string& text) {
    // Time of day, tick count padded to nine digits, line count padded to six, then the text. The
    // count stops at 5000 and drops to 0 when the list is emptied, so it is no lasting line
    // number.
    return plat::formatDate("%hh:%ii:%ss") + "    " + plat::zeroPad(plat::systemTickCount(), 9) + "    " +
           plat::zeroPad(lineCount(), 6) + "     " + text;
}

// Head or foot of the file: language text 717 or 718 split at "#" into three pieces.
std::string headOrFoot(int textNr) {
    const std::string& t = languageFileText(textNr);
    std::string teile[3];
    size_t start = 0;
    for (int i = 0; i < 3; ++i) {
        // The third piece takes all that is left, further "#" included. "A#B" gives A, B and an
        // empty third piece, because start then stands at the end of the text.
        const size_t hash = i < 2 ? t.find('#', start) : std::string::npos;
        teile[i] = t.substr(start, hash == std::string::npos ? std::string::npos : hash - start);
        if (hash == std::string::npos) {
            start = t.size();
        } else {
            start = hash + 1;
        }
    }
    const ObjektProtokollAuswahl a = objectProtocolChoice();
    return teile[0] + " " + a.artText + teile[1] + a.nummerText + " " + teile[2];
}

void closeFileByUnticking() {
    if (!ObjektProtokollDateiAktiv) return;
    // ObjektProtokollDateiPr decides by the box, so clearing the box first makes it take its
    // closing branch.
    plat::setGadgetState(kObjektProtokollDatei, 0);
    ObjektProtokollDateiPr();
}

// The kinds of objects the list offers, by their words.
constexpr int kFirstKind = 702;
constexpr int kLastKind = 710;

// One row per kind that is chosen by number; locos are chosen by name and have no row. The member
// pointer names the field of the choice that receives the number, so one loop serves every row.
struct Kind {
    int text;          // language text of the kind
    const char* word;  // its own word, which the operating code compares
    int maximum;       // valid numbers 1..maximum
    int errNumber;     // not a number
    int errRange;      // out of range
    int width;         // the head's zero padding
    int16_t ObjektProtokollAuswahl::*watched;
};

}  // namespace

ObjektProtokollAuswahl objectProtocolChoice() {
    // The copy keeps kind, number and name of one choice together; a reference would let the
    // strings change while they are read.
    std::lock_guard<std::mutex> lock(choiceLock);
    return auswahl;
}

bool objectProtocolWatches(const std::string& kindWord, int number, std::string& numberText) {
    if (!ObjektProtokollAktiv) return false;
    const ObjektProtokollAuswahl a = objectProtocolChoice();
    // The number is compared by its parsed value, not as text. On false the output text stays as
    // it was.
    if (a.artWort != kindWord || plat::parseIntPrefix(a.nummerText) != number) return false;
    numberText = a.nummerText;
    return true;
}

// Gives the stored choice, not what the box holds now: an edit that ObjektProtokollAuswahlPr has
// not yet taken over does not show. Other gadget numbers give an empty text.
std::string objectProtocolChosenText(int gadget) {
    std::lock_guard<std::mutex> lock(choiceLock);
    if (gadget == kObjektArtCombo) return auswahl.artText;
    if (gadget == kObjektNummerFeld) return auswahl.nummerText;
    return std::string();
}

int ObjektProtokollFensterPr() {
    if (plat::windowExists(kObjektProtokollFenster)) return 0;
    if (!plat::openWindow(kObjektProtokollFenster, 0, 0, 820, 400, "",
                          plat::WinTitleBar | plat::WinSystemMenu | plat::WinWindowCentered, kHauptFenster))
        return 0;
    markWindowOpen(kObjektProtokollFenster);
    plat::useGadgetList(kObjektProtokollFenster);
    plat::textGadget(labelGadget(kObjektProtokollFenster, 0), 10, 10, 120, 20, "", plat::GfRight);
    plat::comboGadget(kObjektArtCombo, 140, 8, 120, 21, plat::GfEditable);
    views::showsNoTable(kObjektArtCombo);  // the object kinds, language texts
    // Item 0 is text 702 and item 8 is text 710; setObjectProtocolTexts relies on this order to
    // find the items again.
    for (int t = kFirstKind; t <= kLastKind; ++t)
        plat::addGadgetItem(kObjektArtCombo, -1, languageFileText(t));
    plat::textGadget(labelGadget(kObjektProtokollFenster, 1), 10, 40, 120, 20, "", plat::GfRight);
    plat::stringGadget(kObjektNummerFeld, 140, 38, 60, 20, "");
    plat::buttonGadget(kObjektProtokollSchalter, 290, 20, 60, 28, "", plat::GfToggle);
    plat::buttonGadget(kObjektProtokollLeeren, 352, 20, 60, 28, "");
    plat::checkBoxGadget(kObjektProtokollDatei, 430, 22, 90, 20, "");
    // Labels and buttons were made with empty texts and get them here, by the function a language
    // switch uses too. It does nothing without the window, so it has to come after openWindow.
    setObjectProtocolTexts();
    plat::listViewGadget(kObjektProtokollListe, 5, 70, 810, 325, "", 790,
                         plat::GfNoHeader | plat::GfFullRowSelect);
    views::showsNoTable(kObjektProtokollListe);  // a log of the chosen object's messages
    {
        std::lock_guard<std::mutex> lock(choiceLock);
        // The new list is empty; a count left from an earlier window would make insertLine trim at
        // the wrong time.
        zeilenInListe = 0;
    }
    plat::setActiveGadget(kObjektArtCombo);
    return 0;
}

void setObjectProtocolTexts() {
    if (!plat::windowExists(kObjektProtokollFenster)) return;
    plat::setWindowTitle(kObjektProtokollFenster, languageFileText(700));
    plat::setGadgetText(labelGadget(kObjektProtokollFenster, 0), languageFileText(701));
    plat::setGadgetText(labelGadget(kObjektProtokollFenster, 1), languageFileText(711));
    plat::setGadgetText(kObjektProtokollSchalter, languageFileText(712));
    plat::setGadgetText(kObjektProtokollLeeren, languageFileText(713));
    plat::setGadgetText(kObjektProtokollDatei, languageFileText(714));
    // The kinds to choose from, and the kind shown in the box, in the new language; the object
    // being watched stays watched as it was chosen.
    const std::string typed = plat::gadgetText(kObjektArtCombo);
    for (int t = kFirstKind; t <= kLastKind; ++t) {
        const int item = t - kFirstKind;
        // The old item text is read before it is replaced: if it equals what the box held, that
        // kind was selected and the box gets the new wording. A typed text that matches no kind
        // stays.
        const std::string before = plat::gadgetItemText(kObjektArtCombo, item);
        plat::setGadgetItemText(kObjektArtCombo, item, languageFileText(t));
        if (!before.empty() && before == typed) plat::setGadgetText(kObjektArtCombo, languageFileText(t));
    }
}

// Builds the new choice aside, with three outcomes: Keine when the text matches no kind, Fehler
// when the number or loco does not pass, Gewaehlt when it does. Flag, button and file then follow
// from the outcome and the button's state.
int ObjektProtokollAuswahlPr() {
    if (!plat::windowExists(kObjektProtokollFenster)) return 0;
    ObjektProtokollAuswahl neu;
    neu.nummerText = plat::gadgetText(kObjektNummerFeld);
    neu.artText = plat::gadgetText(kObjektArtCombo);
    const bool an = plat::gadgetState(kObjektProtokollSchalter) != 0;
    std::string kopf = neu.artText;
    const int64_t nummer = plat::parseIntPrefix(neu.nummerText);
    enum { Keine, Gewaehlt, Fehler } ergebnis = Keine;

    static const Kind arten[] = {
        {704, "Fahrstrasse", kMaxRoute, 729, 730, 4, &ObjektProtokollAuswahl::fahrstrasse},
        {702, "Block", kMaxBlocks, 731, 732, 3, &ObjektProtokollAuswahl::block},
        {710, "Weiche", kMaxTurnouts, 733, 734, 3, &ObjektProtokollAuswahl::weiche},
        {708, "Signal", kMaxSignals, 735, 736, 3, &ObjektProtokollAuswahl::signal},
        {709, "Taster", 9500, 737, 738, 3, &ObjektProtokollAuswahl::taster},
        {705, "LED", 9999, 739, 740, 3, &ObjektProtokollAuswahl::led},
        {703, "Drehscheibe", 4, 741, 742, 3, &ObjektProtokollAuswahl::drehscheibe},
        {707, "Schranke", 32, 743, 744, 3, &ObjektProtokollAuswahl::schranke},
    };
    if (neu.artText == languageFileText(706)) {
        // For a loco the number field holds its name. A failed search leaves the kind word empty.
        if (LokSuchenPr(neu.nummerText, 0) == 1) {
            kopf = neu.artText + " " + neu.nummerText;
            neu.artWort = "Lok";
            neu.lokName = neu.nummerText;
            ergebnis = Gewaehlt;
        } else {
            kopf = languageFileText(728);
            ergebnis = Fehler;
        }
    } else {
        for (const Kind& k : arten) {
            if (neu.artText != languageFileText(k.text)) continue;
            neu.artWort = k.word;
            if (NichtZiffernZaehlenPr(neu.nummerText) > 0) {
                kopf = languageFileText(k.errNumber);
                ergebnis = Fehler;
            } else if (nummer >= 1 && nummer <= k.maximum) {
                // Drehscheibe with "3" is within the maximum of 4, so the head ends in 003 and
                // drehscheibe becomes 3; "5" or "0" gets text 742 and sets no number.
                kopf = neu.artText + languageFileText(745) + plat::zeroPad(static_cast<int>(nummer), k.width);
                neu.*(k.watched) = static_cast<int16_t>(nummer);
                ergebnis = Gewaehlt;
            } else {
                kopf = languageFileText(k.errRange);
                ergebnis = Fehler;
            }
            break;
        }
    }
    if (ergebnis != Gewaehlt) {  // the watched values stay 0
        // The entered texts are carried over, so objectProtocolChosenText still returns them after
        // an error.
        ObjektProtokollAuswahl leer;
        leer.artText = neu.artText;
        leer.artWort = neu.artWort;
        leer.nummerText = neu.nummerText;
        neu = leer;
    }
    {
        std::lock_guard<std::mutex> lock(choiceLock);
        // Stored before the flag is raised below, so a thread that sees the protocol switched on
        // here finds the new choice.
        auswahl = neu;
    }
    if (ergebnis == Gewaehlt && an) {
        kopf = languageFileText(727) + kopf;
        ObjektProtokollAktiv = 1;
    } else if (ergebnis == Keine) {
        // Without a kind there is nothing to watch, so the button is released even if it was
        // pressed. The file stays open here and in the error branch; the plain switch-off below
        // closes it.
        kopf = languageFileText(725);
        plat::setGadgetState(kObjektProtokollSchalter, 0);
        ObjektProtokollAktiv = 0;
    } else if (an) {  // an error with the protocol on: the error text stays the head
        plat::setGadgetState(kObjektProtokollSchalter, 0);
        ObjektProtokollAktiv = 0;
    } else {
        kopf = languageFileText(726);
        ObjektProtokollAktiv = 0;
        closeFileByUnticking();
    }
    // The list grows upwards, so the empty line lands above the head and parts it from the
    // messages that follow.
    insertLine(kopf);
    insertLine("");
    return 0;
}

int ObjektProtokollDateiPr() {
    // The box shows the wanted state, the flag whether the file is in use. When both agree nothing
    // happens, so a repeated call writes no second head or foot.
    if (plat::gadgetState(kObjektProtokollDatei) != 0) {
        if (ObjektProtokollDateiAktiv) return 0;
        if (!protokollDatei.reopen()) {
            // A file that cannot be created is reported, and the switch does not claim it open.
            ProtokollMeldungPr(messageText(714) + ": " + kObjektProtokollDateiName + " ?");
            plat::setGadgetState(kObjektProtokollDatei, 0);
            return 0;
        }
        insertLine(languageFileText(715));
        protokollDatei.writeLine(headOrFoot(717));
        protokollDatei.writeLine("");
        // Raised after the head is written, so message lines from other threads come below it.
        ObjektProtokollDateiAktiv = 1;
        return 0;
    }
    if (!ObjektProtokollDateiAktiv) return 0;
    protokollDatei.writeLine("");
    protokollDatei.writeLine(headOrFoot(718));
    ObjektProtokollDateiAktiv = 0;
    plat::sleepMs(200);  // a line the worker is writing ends first
    protokollDatei.close();
    insertLine(languageFileText(716));
    return 0;
}

int ObjektProtokollZeilePr(const std::string& text) {
    // protocolLine reads the line count under choiceLock and releases it before insertLine locks
    // again; formatting inside that lock would block for good.
    insertLine(protocolLine(text));
    if (ObjektProtokollDateiAktiv) protokollDatei.writeLine(protocolLine(text));
    return 0;
}

int ObjektProtokollLeerenPr() {
    // One lock around both steps keeps a line from another thread from falling between clearing
    // and counting.
    std::lock_guard<std::mutex> lock(choiceLock);
    plat::clearGadgetItems(kObjektProtokollListe);
    zeilenInListe = 0;
    return 0;
}

int ObjektProtokollFensterSchliessenPr() {
    if (!plat::windowExists(kObjektProtokollFenster)) return 0;
    // The order matters: the flag goes down first, the pause gives a message under way time to
    // reach the list, the file is closed while box and list still exist, and the window goes last.
    ObjektProtokollAktiv = 0;
    plat::sleepMs(100);
    closeFileByUnticking();
    plat::closeWindow(kObjektProtokollFenster);
    markWindowClosed(kObjektProtokollFenster);
    return 0;
}

// Compares the checked number stored for the kind, where the overload above parses the field text.
// An unknown kind word gives false.
bool objectProtocolWatches(const std::string& kind, int number) {
    if (ObjektProtokollAktiv.load() == 0) return false;
    const ObjektProtokollAuswahl a = objectProtocolChoice();
    if (a.artWort != kind) return false;
    if (kind == "Block") return a.block == number;
    if (kind == "Weiche") return a.weiche == number;
    if (kind == "Signal") return a.signal == number;
    if (kind == "Taster") return a.taster == number;
    if (kind == "LED") return a.led == number;
    if (kind == "Fahrstrasse") return a.fahrstrasse == number;
    if (kind == "Drehscheibe") return a.drehscheibe == number;
    if (kind == "Schranke") return a.schranke == number;
    return false;
}

bool objectProtocolWatchesLoco(const std::string& name) {
    if (ObjektProtokollAktiv.load() == 0) return false;
    const ObjektProtokollAuswahl a = objectProtocolChoice();
    // lokName is empty while another kind is watched; without the first test an empty name would
    // count as watched.
    return !a.lokName.empty() && a.lokName == name;
}
