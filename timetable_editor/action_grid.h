// The action grid: the editable grid 436 that shows the 2999 actions of the current
// sequence, its owner callback that checks every entry against the command table, and the
// editing operations on whole actions.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "layout/operation_state.h"
#include "timetable_editor/edit_grid.h"

constexpr int kActionCount = 2999;  // actions 1..2999 of a sequence
constexpr int kGridFont = 16;

// The return cell after a failed row check; row -1 = none pending.
extern int32_t AktionsGitterFehlerSpalte;
extern int32_t AktionsGitterFehlerZeile;
extern int32_t AktionsGitterFehlerFokus;
extern int8_t AktionNeuKennung;       // the row's action was entered anew
extern int8_t PruefungUeberspringen;  // the next commit is taken unchecked
extern std::string LetzterLokname;
extern int32_t LetzteSxAdresse;
extern int32_t LetzterBus;
// The action number of each entry of the jump menu (items 703 onwards).
extern std::vector<int32_t> SprungListe;

// One copy of an action and the list position it had when it was removed (0 = not removed).
struct AktionUndoDaten {
    FahrplanAktionDaten aktion;
    int32_t position = 0;
    int8_t verschoben = 0;  // the removal moved the later actions down
    int8_t eingefuegt = 0;  // a row was inserted at aktion.aktion: undo removes it again
    // A range copy or move overwrote actions bereichVon on: undo puts each back as it was
    // (an empty entry: the action did not exist). One copy of an action alone would lose the
    // rest of the range.
    int32_t bereichVon = 0;
    std::vector<std::optional<FahrplanAktionDaten>> bereich;
};
extern AktionUndoDaten AktionUndoPuffer;

// Builds grid 436 with its columns in the current gadget list.
void createActionGrid(int x, int y, int w, int h);
// The column titles of the action grid in the current language.
void labelActionGrid();

// `voll`: empty the grid and add the 2999 rows anew; else only set their texts.
int SequenzAnzeigenPr(uint8_t voll = 0);
// Set while the sequence typed into chooser 438 is shown: the chooser keeps what is typed (and
// its caret), so that a second digit follows the first.
extern bool sequenceChooserTyping;
int AktionsGitterCallbackPr(int gadget, int ereignis, EingabeGitterEreignisDaten* block);
bool AktionZeilePruefenPr(int spalte);
int AktionSpalteEingebenPr(int spalte, EingabeGitterEreignisDaten* block);
int NaechsteSpalteErmittelnPr(int gruppe, int schritt, int kommando);
int AktionZeileWaehlenPr(EingabeGitterEreignisDaten* block);
int SequenzAuswahlFuellenPr();
// Chooser 438 shows the current sequence: its number in two digits, two blanks and its name
// (the number alone without action 0).
void showSequenceInChooser();
// Makes (row, column) of the action grid current and moves AktionsGitterZeile and the action
// number shown in gadget 439 with it, so that the operations act on the row the user sees.
// Returns what EingabeGitterZelleSetzenPr returns.
int setActionCell(int row, int column, int focus);

// Editing operations on whole actions.
int GruppeSetzenPr(EingabeGitterEreignisDaten* block);
int GruppeWaehlenPr(int buchstabe);
int KommandoBuchstabePr(EingabeGitterEreignisDaten* block);
int KommandoMenuePr(int knopf);
int KommandoAusGleisbildSetzenPr(int gruppe, int kommando);
int AktionLeerenPr(EingabeGitterEreignisDaten* block, int zeile);
int AktionLueckeEinfuegenPr();
int AktionLoeschenPr();
int AktionEinfuegenPr();
int AktionZuruecksetzenPr();
int AktionMerkenPr(int position);
int AktionZeileSchreibenPr();
int SprungzielAnzeigenPr(int delta);

// The number of the object clicked in the diagram window, which a command from the diagram
// takes as its value 1.
extern int32_t GleisbildObjektNummer;

// Calls of the windows of the search, the loco-name replacement and the jump targets.
int AktionSuchenPr();
int LoknameErsetzenPr(const std::string& vorgabe);
int HilfeZeilenLeerenPr();
int SprungzielFensterOeffnenPr();
// Lists a jump the gap moves in the open jump-target window: its action and the text naming it.
void addJumpTargetLine(int action, int text);
extern int8_t SprungzielFensterOffen;
