// The timetable editor's own preference file, its language file and the command-text file.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

constexpr const char* kFahrplanEinstellungenDatei = "RX_PREF_Cadelvin_Client_V3.pref";
// The main window's width where none is stored: wide enough for the row beside its tool bar,
// whose last check box ends at 1182 (950 would cut it off).
constexpr int32_t kDefaultEditorWidth = 1190;

// The options of the sequence import (group "Kopie").
struct SequenceImportOptions {
    int8_t nachSeq = 0;
    int16_t vonAkt = 0, nachAkt = 0, bisAkt = 0;
    int8_t timer = 0, zaehler = 0, flagge = 0, lokName = 0, bezeichnung = 0, sprungJN = 0, geheZu = 0;
};

struct TimetableEditorPreferences {
    int32_t hoehe = 700, breite = kDefaultEditorWidth, x = 10, y = 10;  // window 0
    int8_t kommentar = 0;                                               // check box 489
    int8_t fsAnzeigen = 0;                                              // check box 490
    int8_t sprungzielAnzeige = 0;                                       // menu item 25
    SequenceImportOptions kopie;
};
extern TimetableEditorPreferences editorPreferences;
// Recent timetable files, newest first.
extern std::vector<std::string> LetzteDateienListe;

// Fills SprachDateiTabelle for the editor: column 0 "Fahrplan_V4.Lang_*", column 2
// "Kommandos_V4.Lang_*" (the program entry does this once).
void setEditorLanguageFileNames();

int FahrplanEinstellungenLesenPr();
int FahrplanEinstellungenSchreibenPr();
int FahrplanSpracheLesenPr();
int FahrplanSpracheWechselnPr(int sprache);

// The built-in command table, then the command-text file of the current language over it.
int KommandoTabelleFuellenPr();

// Rebuilds the menu of window 0 (the editor's frame).
int FahrplanMenueErstellenPr();
// What the menu shows apart from a fresh one ("" when nothing): its texts, recent files, checks.
std::string editorMenuDifference();
