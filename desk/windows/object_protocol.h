// The object protocol (window 66): one watched object whose operations are listed and, on
// request, written to a file.
#pragma once
#include <atomic>
#include <cstdint>
#include <string>

int ObjektProtokollFensterPr();
// Window 66's texts, when open, in the current language (a language switch); the object being
// watched stays watched.
void setObjectProtocolTexts();
int ObjektProtokollFensterSchliessenPr();
// The chosen object's kind and number taken over.
int ObjektProtokollAuswahlPr();
int ObjektProtokollLeerenPr();
int ObjektProtokollDateiPr();
// One time-stamped line; from the window thread and the worker alike.
int ObjektProtokollZeilePr(const std::string& text);
// The kind and number texts of the object chosen last in window 66 (606 / 607).
std::string objectProtocolChosenText(int gadget);

// The choice, read by the operating code: check ObjektProtokollAktiv, then compare the kind text
// with the own word and the watched value with the own object number.
// Life: a new run; the object-protocol window switches them.
extern std::atomic<int8_t> ObjektProtokollAktiv;
extern std::atomic<int8_t> ObjektProtokollDateiAktiv;
struct ObjektProtokollAuswahl {
    std::string artText;  // combo 606 at the choice
    // The kind's own word ("Fahrstrasse", "Block", "Weiche", ...) whatever the language of the
    // kind text: what the operating code compares.
    std::string artWort;
    std::string nummerText;  // field 607 at the choice
    int16_t block = 0, drehscheibe = 0, fahrstrasse = 0, led = 0, schranke = 0, signal = 0, taster = 0,
            weiche = 0;
    std::string lokName;
};
// A copy of the current choice (the worker reads it while the window thread may change it).
ObjektProtokollAuswahl objectProtocolChoice();
// True while the protocol watches the object of `kindWord` ("Block", "Weiche", "Signal": the
// kind's own word, in every language) whose number text has the value
// `number`; `numberText` gets that text.
bool objectProtocolWatches(const std::string& kindWord, int number, std::string& numberText);

constexpr const char* kObjektProtokollDateiName = "RX_VELON_Objekt_Protokoll.txt";
constexpr int kObjektProtokollListe = 609;
// Lines kept in list 609; the oldest go beyond this.
constexpr int kObjektProtokollMaxZeilen = 5000;

// True while the protocol is on and watches the object of this kind word ("Block", "Weiche",
// "Signal", "Taster", "LED", "Fahrstrasse", "Drehscheibe", "Schranke") and number.
bool objectProtocolWatches(const std::string& kind, int number);
// True while the protocol is on and watches the loco of that name.
bool objectProtocolWatchesLoco(const std::string& name);
