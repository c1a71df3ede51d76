// Changes to whole actions of the current sequence: group and command by letter, button or
// diagram, removing, inserting, cutting, pasting, undo, and keeping jump targets in step.
#include <algorithm>
#include <iterator>
#include <vector>

#include "layout/timetable_commands.h"
#include "platform/gui.h"
#include "platform/text.h"
#include "timetable_editor/action_grid.h"
#include "timetable_editor/editor_preferences.h"
#include "timetable_editor/editor_state.h"
#include "timetable_editor/frame.h"
#include "timetable_editor/timetable_model.h"

AktionUndoDaten AktionUndoPuffer;
int32_t GleisbildObjektNummer = 0;

namespace {

ListenVerweis& indexEntry(int aktion) {
    return FahrplanAktionIndex[size_t(GewaehlteSequenz * kTimetableIndexActions + aktion)];
}
ListenVerweis actionOfRow(int row) {
    return timetableAction(GewaehlteSequenz, row + 1);
}
void setCell(int row, int column, const std::string& text) {
    plat::editGridSetText(kActionGrid, row, column, text);
}
int number(const std::string& s) {
    return editorNumber(s);
}
std::string groupName(int letter) {
    return KommandoTabelle.cell(letter, 0, KommandoSpalteGruppenName);
}

void eraseFromList(const FahrplanAktionDaten* a) {
    for (auto it = FahrplanAktionListe.begin(); it != FahrplanAktionListe.end(); ++it)
        if (&*it == a) {
            if (FahrplanAktuelleAktion == a) FahrplanAktuelleAktion = nullptr;
            FahrplanAktionListe.erase(it);
            break;
        }
    if (!FahrplanAktuelleAktion && !FahrplanAktionListe.empty())
        FahrplanAktuelleAktion = &FahrplanAktionListe.front();
}

void copyFields(FahrplanAktionDaten& to, const FahrplanAktionDaten& from) {
    const int16_t s = to.sequenz, a = to.aktion;
    to = from;
    to.sequenz = s;
    to.aktion = a;
}

void clearRow(int row, int from, int to) {
    for (int c = from; c <= to; ++c) setCell(row, c, "");
}

void currentRowTop(int row) {
    setActionCell(std::min(row + 15, kActionCount - 1), 3, 0);
    setActionCell(row, 3, 0);
    AktionsGitterZeile = row;
}

// Action 2999 would be pushed out of the sequence: refused with a message.
bool lastActionTaken() {
    if (!timetableAction(GewaehlteSequenz, kActionCount)) return false;
    plat::messageRequester(fahrplanText(392), fahrplanText(390), plat::MbOk | plat::MbIconError);
    return true;
}

// Moves the index entries from action c on one place up; the caller has checked 2999.
void openGap(int c) {
    for (int a = kActionCount; a >= c + 1 && a > 1; --a) {
        indexEntry(a) = indexEntry(a - 1);
        if (indexEntry(a)) indexEntry(a)->aktion = int16_t(a);
    }
    indexEntry(c) = nullptr;
}

// Removes action c of the shown sequence, if there is one, and moves the later actions down
// one place, with the jumps to them.
void closeGap(int c) {
    if (ListenVerweis a = timetableAction(GewaehlteSequenz, c)) {
        indexEntry(c) = nullptr;
        eraseFromList(a);
    }
    for (int i = c; i <= kActionCount - 1; ++i) {
        indexEntry(i) = indexEntry(i + 1);
        if (indexEntry(i)) indexEntry(i)->aktion = int16_t(i);
    }
    indexEntry(kActionCount) = nullptr;
    AktionsGitterZeile = c - 1;
    SprungzielAnzeigenPr(-1);
}

// The fields a command gives its action, emptied.
void clearParameters(FahrplanAktionDaten& a) {
    a.bezeichnung1.clear();
    a.wert1Text.clear();
    a.bezeichnung2.clear();
    a.parameterWert2.clear();
    a.bezeichnung3.clear();
    a.wert3.clear();
    a.ja = 0;
    a.nein = 0;
}

// Gives the row's action the command `letter` of its group and shows it in `column`; the
// defaults the next column takes go into the action as they go into their cells, so that the
// row shows what is stored. With `clearOld` a previous command's fields are emptied first.
void applyCommand(ListenVerweis a, int row, int column, int letter, bool clearOld) {
    FahrplanAktionDaten x = *a;
    if (clearOld && x.buchstabe2 && x.buchstabe2 != letter) {
        for (int c = 5; c <= 12; ++c) setCell(row, c, "");
        clearParameters(x);
    }
    x.kommandoText = KommandoTabelle.cell(x.buchstabe1, letter, KommandoSpalteText);
    x.buchstabe2 = uint8_t(letter);
    x.kommando = int16_t(KommandoTabelle.number(x.buchstabe1, letter, KommandoSpalteNummer));
    setCell(row, column, x.kommandoText);
    // The next column is found from the action with its new command.
    changeAction(a, [&x](FahrplanAktionDaten& r) { r = x; });
    const int c = NaechsteSpalteErmittelnPr(x.buchstabe1, 1, letter);
    if (c == 6) {
        std::string value;
        if ((x.buchstabe1 == 'I' || x.buchstabe1 == 'Z') && plat::editGridText(kActionGrid, row, 6).empty())
            value = std::to_string(GewaehlteSequenz);
        else if (x.buchstabe1 == 'A')
            value = std::to_string(LetzteSxAdresse);
        if (!value.empty()) {
            setCell(row, 6, value);
            x.wert1Text = value;
        }
        x.bezeichnung1 = KommandoTabelle.cell(x.buchstabe1, letter, KommandoSpalteBezeichnung1);
    } else if (c == 8 && plat::editGridText(kActionGrid, row, 8).empty()) {
        const int type = KommandoTabelle.number(x.buchstabe1, letter, KommandoSpalteTyp2);
        // A loco takes the last loco name, a timetable the first file the folder holds now.
        std::string value = x.buchstabe1 == 'L'                         ? LetzterLokname
                            : type == KommandoParameterTypFahrplandatei ? timetableChoices()
                                                                        : std::string();
        value = value.substr(0, value.find('\n'));
        if (!value.empty()) {
            setCell(row, 8, value);
            x.parameterWert2 = value;
            x.bezeichnung2 = KommandoTabelle.cell(x.buchstabe1, letter, KommandoSpalteBezeichnung2);
        }
    }
    changeAction(a, [&x](FahrplanAktionDaten& r) { r = x; });
    AktionNeuKennung = 1;
    FahrplanGeaendert = 1;
    FahrplanAktuelleAktion = a;
    // The new command is taken as entered: the commit of column 4 checks nothing more.
    setActionCell(row, c, c > 5 ? 1 : 0);
    EingabeGitterEreignisDaten b;
    b.row = row;
    b.column = c;
    AktionSpalteEingebenPr(c, &b);
}

// Removes the row's action and empties its cells; the caller keeps it for undo.
void removeRowAction(int zeile) {
    PruefungUeberspringen = 1;
    if (ListenVerweis a = actionOfRow(zeile)) {
        indexEntry(zeile + 1) = nullptr;
        eraseFromList(a);
    }
    clearRow(zeile, 2, 13);
    setActionCell(zeile, 3, 0);
    PruefungUeberspringen = 0;
    AktionsGitterZeile = zeile;
}

// The sequence's actions 0..2999 as they are now, by ascending number, copied over what `out`
// held: its memory and its strings' are used again, so that a step on a long sequence does not
// take and fault in a megabyte of fresh memory for its undo each time. The first copy reserves
// its room at once: grown action by action, a long sequence was moved a dozen times over.
void copySequenceActions(int sequenz, std::vector<FahrplanAktionDaten>& out) {
    std::size_t count = 0;
    for (int n = 0; n < kTimetableIndexActions; ++n) count += timetableAction(sequenz, n) != nullptr;
    out.reserve(count);
    std::size_t k = 0;
    for (int n = 0; n < kTimetableIndexActions; ++n)
        if (const FahrplanAktionDaten* a = timetableAction(sequenz, n)) {
            if (k < out.size())
                out[k] = *a;
            else
                out.push_back(*a);
            out[k].aktion = int16_t(n);
            ++k;
        }
    out.resize(k);
}

}  // namespace

int GruppeSetzenPr(EingabeGitterEreignisDaten* b) {
    int letter = b->key;
    if (letter >= 'a' && letter <= 'z') letter -= 32;
    const int row = b->row;
    ListenVerweis a = actionOfRow(row);
    if (!a) {
        AktionMerkenPr(row + 1);
        a = createTimetableAction(GewaehlteSequenz, row + 1);
        if (!a) return 0;
        a->buchstabe1 = uint8_t(letter);
        noteActionEnteredNow(row);
    } else if (a->buchstabe1 != letter) {
        FahrplanAktuelleAktion = a;
        AktionMerkenPr(row + 1);
        const int first = b->column + 1;
        for (int c = first; c <= std::min(first + 8, 12); ++c) setCell(row, c, "");
        // What the row no longer shows goes from the action too: a save right now must not
        // write the new group with the old command and its values.
        a->kommandoText.clear();
        a->buchstabe2 = 0;
        a->kommando = 0;
        clearParameters(*a);
        a->buchstabe1 = uint8_t(letter);
    }
    changeAction(a, [letter](FahrplanAktionDaten& x) {
        if (letter == 'K') x.kommando = KommandoKommentar;
        x.gruppe = groupName(letter);
    });
    setCell(row, 3, a->gruppe);
    AktionNeuKennung = 1;
    FahrplanGeaendert = 1;
    return 1;
}

int GruppeWaehlenPr(int buchstabe) {
    EingabeGitterEreignisDaten b;
    b.row = AktionsGitterZeile;
    b.column = 3;
    b.key = buchstabe;
    GruppeSetzenPr(&b);
    const int c = NaechsteSpalteErmittelnPr(buchstabe, 0, 0);
    setActionCell(AktionsGitterZeile, c, 0);
    AktionNeuKennung = 1;
    FahrplanGeaendert = 1;
    b.column = c;
    AktionSpalteEingebenPr(4, &b);
    return 0;
}

int KommandoBuchstabePr(EingabeGitterEreignisDaten* b) {
    int letter = b->key;
    if (letter >= 'a' && letter <= 'z') letter -= 32;
    if (letter < 48 || letter > 90) return 0;
    ListenVerweis a = actionOfRow(b->row);
    if (!a || !KommandoTabelle.commandExists(a->buchstabe1, letter)) return 0;
    applyCommand(a, b->row, b->column, letter, true);
    return 0;
}

int KommandoMenuePr(int knopf) {
    const int row = AktionsGitterZeile;
    ListenVerweis a = actionOfRow(row);
    if (!a) return 0;
    int n = knopf - 675;
    for (int letter = 48; letter <= 90; ++letter) {
        if (!KommandoTabelle.commandExists(a->buchstabe1, letter)) continue;
        if (--n == 0) {
            const int column = std::max(EingabeGitterSpalteHolenPr(kActionGrid), 1);
            applyCommand(a, row, column, letter, false);
            return 0;
        }
    }
    return 0;
}

bool askReplaceAction(const FahrplanAktionDaten& a, int row, int gruppe, const std::string& newCommand) {
    const std::string text = fahrplanText(250) + "\r\r   " + a.gruppe + " " + a.kommandoText + "      \r\r" +
                             fahrplanText(251) + std::to_string(row + 1) + fahrplanText(252) + "\r\r" +
                             groupName(gruppe) + " " + newCommand + "     \r\r" + fahrplanText(253);
    return plat::messageRequester(fahrplanText(249), text, plat::MbYesNo | plat::MbIconQuestion) ==
           plat::IdYes;
}

int KommandoAusGleisbildSetzenPr(int gruppe, int kommando) {
    const int row = AktionsGitterZeile;
    ListenVerweis a = actionOfRow(row);
    const std::string newText = KommandoTabelle.cell(gruppe, kommando, KommandoSpalteText);
    const bool replaces = a && !plat::trimBlanks(a->kommandoText).empty();
    if (replaces && !askReplaceAction(*a, row, gruppe, newText)) return 0;
    // The old action and the new one are one step for undo.
    rememberSequenceForUndo(GewaehlteSequenz);
    AktionUndoPuffer.eintrag = row + 1;
    if (replaces) {
        removeRowAction(row);
        AktionNeuKennung = 0;
        a = nullptr;
    }
    if (!a) a = createTimetableAction(GewaehlteSequenz, row + 1);
    if (!a) return 0;
    noteActionEnteredNow(row);
    a->sequenz = int16_t(GewaehlteSequenz);
    a->aktion = int16_t(row + 1);
    a->buchstabe1 = uint8_t(gruppe);
    a->buchstabe2 = uint8_t(kommando);
    a->gruppe = groupName(gruppe);
    a->kommandoText = newText;
    a->bezeichnung1 = KommandoTabelle.cell(gruppe, kommando, KommandoSpalteBezeichnung1);
    a->wert1Text = std::to_string(GleisbildObjektNummer);
    a->kommando = int16_t(KommandoTabelle.number(gruppe, kommando, KommandoSpalteNummer));
    setCell(row, 3, a->gruppe);
    setCell(row, 4, a->kommandoText);
    setCell(row, 5, a->bezeichnung1);
    setCell(row, 6, a->wert1Text);
    AktionNeuKennung = 1;
    FahrplanGeaendert = 1;
    // The cells were written by the program: their commits check nothing.
    PruefungUeberspringen = 1;
    setActionCell(row, gruppe == 'B' ? 8 : 3, 0);
    PruefungUeberspringen = 0;
    return 0;
}

int AktionLeerenPr(EingabeGitterEreignisDaten* b, int zeile) {
    if (actionOfRow(zeile)) rememberSequenceForUndo(GewaehlteSequenz);
    removeRowAction(zeile);
    if (b) {
        EingabeGitterEreignisDaten p = *b;
        p.row = zeile;
        p.column = 3;
        AktionSpalteEingebenPr(3, &p);
    }
    AktionNeuKennung = 0;
    FahrplanGeaendert = 1;
    return 0;
}

int AktionLueckeEinfuegenPr() {
    const int row = AktionsGitterZeile;
    if (lastActionTaken()) return 0;
    rememberSequenceForUndo(GewaehlteSequenz);
    openGap(row + 1);
    SprungzielAnzeigenPr(1);
    SequenzAnzeigenPr();
    currentRowTop(row);
    FahrplanGeaendert = 1;
    return 0;
}

int AktionLoeschenPr() {
    const int row = AktionsGitterZeile, c = row + 1;
    AktionKopierenPr();
    // Also a row without action: the later actions move up, which undo moves back.
    rememberSequenceForUndo(GewaehlteSequenz);
    closeGap(c);
    SequenzAnzeigenPr();
    currentRowTop(row);
    FahrplanGeaendert = 1;
    return 0;
}

int AktionEinfuegenPr() {
    const int row = AktionsGitterZeile;
    if (lastActionTaken()) return 0;
    rememberSequenceForUndo(GewaehlteSequenz);
    openGap(row + 1);
    SprungzielAnzeigenPr(1);
    ListenVerweis a = createTimetableAction(GewaehlteSequenz, row + 1);
    if (a) copyFields(*a, AktionZwischenablage);
    // The row with the pasted action shows it as the grid follows the sequence (a view).
    SequenzAnzeigenPr();
    currentRowTop(row);
    FahrplanGeaendert = 1;
    return 0;
}

int AktionZuruecksetzenPr() {
    AktionUndoDaten& u = AktionUndoPuffer;
    if (u.sequenz == 0 || u.sequenz != GewaehlteSequenz) return 0;
    const int s = u.sequenz;
    std::vector<const FahrplanAktionDaten*> before(kTimetableIndexActions, nullptr);
    for (const FahrplanAktionDaten& a : u.aktionen) before[size_t(a.aktion)] = &a;
    for (int n = 0; n < kTimetableIndexActions; ++n) {
        ListenVerweis now = timetableAction(s, n);
        if (!before[size_t(n)]) {
            if (now) deleteTimetableAction(s, n);
            continue;
        }
        if (!now) now = createTimetableAction(s, n);
        if (now && !sameAction(*now, *before[size_t(n)])) copyFields(*now, *before[size_t(n)]);
    }
    const int row = std::clamp(u.zeile, 0, kActionCount - 1);
    forgetUndo();
    AktionNeuKennung = 0;
    FahrplanGeaendert = 1;
    SequenzAnzeigenPr();
    AktionsGitterZeile = row;
    setActionCell(row, 3, 0);
    return 0;
}

void rememberSequenceForUndo(int sequenz) {
    AktionUndoDaten& u = AktionUndoPuffer;
    u.sequenz = sequenz;
    u.eintrag = -1;
    u.zeile = AktionsGitterZeile;
    copySequenceActions(sequenz, u.aktionen);
}

int AktionMerkenPr(int aktion) {
    if (enteringAction(aktion)) return 0;
    rememberSequenceForUndo(GewaehlteSequenz);
    AktionUndoPuffer.eintrag = aktion;
    if (aktion >= 1) AktionUndoPuffer.zeile = aktion - 1;
    return 0;
}

bool enteringAction(int aktion) {
    return AktionUndoPuffer.sequenz == GewaehlteSequenz && AktionUndoPuffer.eintrag == aktion;
}

void changeAction(ListenVerweis a, const std::function<void(FahrplanAktionDaten&)>& change) {
    if (!a) return;
    FahrplanAktionDaten x = *a;
    change(x);
    if (sameAction(x, *a)) return;
    // Action 0 of a sequence named before it had one carries sequence 0 in its record.
    AktionMerkenPr(a == timetableAction(GewaehlteSequenz, 0) ? 0 : a->aktion);
    *a = x;
}

void forgetUndo() {
    // The actions' memory stays for the next step's copy (see copySequenceActions).
    std::vector<FahrplanAktionDaten> kept = std::move(AktionUndoPuffer.aktionen);
    kept.clear();
    AktionUndoPuffer = AktionUndoDaten{};
    AktionUndoPuffer.aktionen = std::move(kept);
}

int SprungzielAnzeigenPr(int delta) {
    const int c = AktionsGitterZeile + 1;
    const std::string gotoGroup = groupName('G');
    shiftJumpTargetLines(c, delta);
    if (editorPreferences.sprungzielAnzeige) {
        if (!SprungzielFensterOffen || !plat::windowExists(kJumpTargetWindow)) SprungzielFensterOeffnenPr();
        for (int i = 1; i <= kActionCount; ++i) {
            const FahrplanAktionDaten* a = timetableAction(GewaehlteSequenz, i);
            if (!a) continue;
            // Each line with the action the jump names after the adaptation below.
            if (a->ja == c)
                addJumpTargetLine(i, 145, c + delta);
            else if (a->nein == c)
                addJumpTargetLine(i, 146, c + delta);
            else if (a->buchstabe1 == 'G' && i > c && number(a->wert1Text) >= c)
                addJumpTargetLine(i, 147, number(a->wert1Text) + delta);
        }
    }
    for (int i = 0; i <= kActionCount; ++i) {
        FahrplanAktionDaten* a = timetableAction(GewaehlteSequenz, i);
        if (!a) continue;
        if (a->ja >= c) a->ja = int16_t(a->ja + delta);
        if (a->nein >= c) a->nein = int16_t(a->nein + delta);
        // A value beyond every action (a damaged file) names none and stays as written.
        const int g = number(a->wert1Text);
        if (a->buchstabe1 == 'G' && !a->wert1Text.empty() && g >= c && g < kEditorNumberBound)
            a->wert1Text = std::to_string(g + delta);
    }
    return 0;
}
