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
// The event type of the gadget event the action grid posts when its owner has handled a key, a
// character, a move or a commit: the main loop's views then follow what it did.
constexpr int kGridHandled = 9001;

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
// The value 2 the action is to hold: a state word that the editor shows or the desk reads
// becomes the desk's word of its state; any other value stays as it is.
std::string storedParameter2(const FahrplanAktionDaten& a);
// Column 8 of the current sequence's rows shows its state words in the language now chosen
// (a language switch, as it gives the grid's titles theirs).
void showStateWordsInLanguage();

// Builds grid 436 with its columns in the current gadget list.
void createActionGrid(int x, int y, int w, int h);
// The column titles of the action grid in the current language.
void labelActionGrid();

// Shows the current sequence from its first row: `voll` empties the grid and adds the 2999 rows
// anew (another sequence); otherwise the rows follow as a view. Row 0 becomes current and the
// sequence's loco its last loco name.
int SequenzAnzeigenPr(uint8_t voll = 0);
int AktionsGitterCallbackPr(int gadget, int ereignis, EingabeGitterEreignisDaten* block);
bool AktionZeilePruefenPr(int spalte);
int AktionSpalteEingebenPr(int spalte, EingabeGitterEreignisDaten* block);
int NaechsteSpalteErmittelnPr(int gruppe, int schritt, int kommando);
int AktionZeileWaehlenPr(EingabeGitterEreignisDaten* block);
// Chooser 438's list: one item per sequence, its number and name (the command text of its
// action 0). The sequence list view's fill (editor_views.h).
int SequenzAuswahlFuellenPr();
std::string sequenceChooserItem(int sequenz);
// What chooser 438 shows for the current sequence: its number in two digits, two blanks and its
// name (the number alone without action 0).
std::string sequenceChooserText();
// The texts of grid row `aktion` - 1 as a fresh showing of the current sequence gives them,
// columns 1 to 13 separated by line feeds.
std::string actionRowText(int aktion);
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
// Asks whether the action of `row` is to be replaced by the command `newCommand` of group
// `gruppe` (for a group alone, an empty command): true for Yes.
bool askReplaceAction(const FahrplanAktionDaten& a, int row, int gruppe, const std::string& newCommand);
int SprungzielAnzeigenPr(int delta);

// The number of the object clicked in the diagram window, which a command from the diagram
// takes as its value 1.
extern int32_t GleisbildObjektNummer;

// Calls of the windows of the search, the loco-name replacement and the jump targets.
int AktionSuchenPr();
// The open search window is a view of the language's texts and group names: what it shows
// apart from them ("" when nothing), and the window following them.
std::string searchWindowDifference();
void searchWindowFollows();
int LoknameErsetzenPr(const std::string& vorgabe);
// The names the loco-name replacement (window 54) offers in its two lists: the loco list's.
std::vector<std::string> locoNames();
int HilfeZeilenLeerenPr();
// The hint line of the help panel: `source` makes its text (in the language of the moment),
// hintText() what it shows now; forgetHint() leaves it empty.
constexpr int kHintLine = 447;
void showHint(std::function<std::string()> source);
void forgetHint();
std::string hintText();
int SprungzielFensterOeffnenPr();
// Lists a jump the gap moves in the open jump-target window: its action, the text naming it and
// the action it jumps to once adapted.
void addJumpTargetLine(int action, int text, int target);
// An action inserted at c (delta 1) or cut there (delta -1): the open jump-target window's lines
// name the actions by their numbers now.
void shiftJumpTargetLines(int c, int delta);
// Closes the jump-target window (its close box, button 488, or the editor withdrawing it when
// its lines would name the wrong actions, and at the end). "Do not show again" ticked is taken.
void withdrawJumpTargetWindow();
// What the open jump-target window shows apart from the sequence and timetable shown now: it
// belongs to the sequence it was opened for, and each of its lines to an action that jumps.
std::string jumpTargetWindowDifference();
extern int8_t SprungzielFensterOffen;
