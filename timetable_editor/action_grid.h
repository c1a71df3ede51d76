// The action grid: the editable grid 436 that shows the 2999 actions of the current
// sequence, its owner callback that checks every entry against the command table, and the
// editing operations on whole actions.
#pragma once
#include <cstdint>
#include <functional>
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

// The undo memory: the actions 0..2999 of one sequence as they stood before the last step that
// changed it, the grid row current then, and the action whose entry that step began (the
// further changes of that action belong to the same step). Undo puts the sequence back as it
// was. Every change of actions either keeps the memory or empties it, so that undo never acts
// on a timetable that has changed since.
struct AktionUndoDaten {
    int32_t sequenz = 0;   // 0 = empty
    int32_t eintrag = -1;  // the action being entered; -1 = none
    int32_t zeile = 0;
    std::vector<FahrplanAktionDaten> aktionen;  // by ascending action number
};
extern AktionUndoDaten AktionUndoPuffer;

// Keeps `sequenz` for undo before a step that changes several of its actions.
void rememberSequenceForUndo(int sequenz);
// Keeps the shown sequence for undo before its action `aktion` changes as it is entered (its
// group, command or a value), unless the change belongs to the step that began that action's
// entry; the step makes `aktion` the action being entered.
int AktionMerkenPr(int aktion);
// Changes action `a` of the shown sequence by `change`, kept for undo as by AktionMerkenPr; a
// change that changes nothing keeps nothing.
void changeAction(ListenVerweis a, const std::function<void(FahrplanAktionDaten&)>& change);
// The action of `row` was made on the cursor's row (or replaced there after the question) since
// the cursor came to it: the letters typed for it need no question.
void noteActionEnteredNow(int row);
bool actionEnteredNow(int row);
// Action `aktion` of the shown sequence is being entered: the step that began it is undo's.
bool enteringAction(int aktion);
// Empties the memory: another timetable, or all sequences cleared.
void forgetUndo();

// What column 8 shows for the action's value 2: a state word in the editor's language (the
// action holds the word the desk reads), any other value as it is.
std::string shownParameter2(const FahrplanAktionDaten& a);
// Column 8 of the current sequence's rows shows its state words in the language now chosen
// (a language switch, as it gives the grid's titles theirs).
void showStateWordsInLanguage();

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
// Views: the action list and its index (FahrplanAktionListe) show in the action grid (the shown
// sequence, SequenzAnzeigenPr) and, by their action 0, in chooser 438's list (this routine) and
// its text (showSequenceInChooser); a timetable read, imported or emptied as a whole shows anew
// through the layout services' showTimetable, which runs all three.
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
int AktionZeileSchreibenPr();
// Asks whether the action of `row` is to be replaced by the command `newCommand` of group
// `gruppe` (for a group alone, an empty command): true for Yes.
bool askReplaceAction(const FahrplanAktionDaten& a, int row, int gruppe, const std::string& newCommand);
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
// An action inserted at c (delta 1) or cut there (delta -1): the open jump-target window's lines
// name the actions by their numbers now.
void shiftJumpTargetLines(int c, int delta);
// The shown actions are other ones now (another sequence or timetable, a range copied or
// moved): the jump-target window's lines would name the wrong actions, so it goes.
void withdrawJumpTargetWindow();
extern int8_t SprungzielFensterOffen;
