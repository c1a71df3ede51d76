// The action grid's owner: what each cell is and shows, where the cursor may go, and which
// entries the command table accepts.
#include "timetable_editor/action_grid.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <optional>

#include "common/views.h"
#include "layout/timetable_commands.h"
#include "layout/timetable_states.h"
#include "platform/gui.h"
#include "platform/text.h"
#include "platform/utf8_text.h"
#include "timetable_editor/editor_preferences.h"
#include "timetable_editor/editor_state.h"
#include "timetable_editor/frame.h"
#include "timetable_editor/route_names.h"
#include "timetable_editor/timetable_model.h"

int32_t AktionsGitterFehlerSpalte = 0;
int32_t AktionsGitterFehlerZeile = -1;
int32_t AktionsGitterFehlerFokus = 0;
int8_t AktionNeuKennung = 0;
int8_t PruefungUeberspringen = 0;
std::string LetzterLokname;
int32_t LetzteSxAdresse = 1;
int32_t LetzterBus = 1;
std::vector<int32_t> SprungListe;

namespace {

// The action entered on the cursor's row since the cursor came to it (made there, or replaced
// after the question): its letters need no question. -1 = none.
int enteredNowSequence = 0, enteredNowRow = -1;

}  // namespace

void noteActionEnteredNow(int row) {
    enteredNowSequence = GewaehlteSequenz;
    enteredNowRow = row;
}

bool actionEnteredNow(int row) {
    return enteredNowRow >= 0 && enteredNowRow == row && enteredNowSequence == GewaehlteSequenz;
}

namespace {

constexpr plat::Colour rgb(int r, int g, int b) {
    return plat::Colour(r | (g << 8) | (b << 16));
}

ListenVerweis actionOfRow(int row) {
    return timetableAction(GewaehlteSequenz, row + 1);
}

std::string cell(int row, int column) {
    return plat::editGridText(kActionGrid, row, column);
}
void setCell(int row, int column, const std::string& text) {
    plat::editGridSetText(kActionGrid, row, column, text);
}

const std::string& command(const FahrplanAktionDaten* a, int column) {
    static const std::string none;
    if (!a) return none;
    return KommandoTabelle.cell(a->buchstabe1, a->buchstabe2, column);
}
bool has(const FahrplanAktionDaten* a, int column) {
    return !command(a, column).empty();
}
int number(const std::string& s) {
    return editorNumber(s);
}
bool branches(const FahrplanAktionDaten* a) {
    return has(a, KommandoSpalteVerzweigung);
}
int parameterType(const FahrplanAktionDaten* a) {
    return a ? number(command(a, KommandoSpalteTyp2)) : 0;
}

// The state words of column 8 (layout/timetable_states.h), in the editor's language.
std::string editorText(int n) {
    return fahrplanText(n);
}
bool stateColumn(const FahrplanAktionDaten* a) {
    return a && hasTimetableStateWords(a->kommando);
}
// The state row that a text of column 8 names (a word shown in this language or a file word).
const TimetableStateWord* stateRow(const FahrplanAktionDaten* a, const std::string& text) {
    return stateColumn(a) ? stateWordOfText(a->kommando, text, editorText) : nullptr;
}
// What the cell of column 8 holds is stored as the word the desk reads.
std::string storedValue2(const FahrplanAktionDaten* a, const std::string& shown) {
    const TimetableStateWord* w = stateRow(a, shown);
    return w ? w->word : shown;
}

// The item list of column 8 by parameter type; none for a text cell. The sound and timetable
// folders are read as the list is asked for, so that a file saved into them since the start is
// offered; without `withItems` only whether the cell offers a list counts, and no folder is read.
std::optional<std::string> choiceList(const FahrplanAktionDaten* a, bool withItems = true) {
    switch (parameterType(a)) {
        case KommandoParameterTypLok:
        case KommandoParameterTypLokOptional:
            return AuswahlListen.locos;
        case KommandoParameterTypSounddatei:
            return withItems ? soundChoices() : std::string();
        case KommandoParameterTypFahrplandatei:
            return withItems ? timetableChoices() : std::string();
        case KommandoParameterTypBus:
            return AuswahlListen.buses;
        case KommandoParameterTypBlockzustand:
            return AuswahlListen.blocks;
        case KommandoParameterTypSignalzustand:
            return AuswahlListen.signalStates;
        case KommandoParameterTypWeichenzustand:
            return a->buchstabe1 == 'W' ? AuswahlListen.turnouts : AuswahlListen.tests;
        case KommandoParameterTypVergleich:
            return AuswahlListen.comparisons;
        case KommandoParameterTypWochentag:
            return AuswahlListen.weekdays;
        default:
            return std::nullopt;
    }
}

// A value the range checks can read: digits alone, after blanks and an optional sign. A blank
// or other text would read as 0 and pass wherever a range starts at 0, and letters after a
// digit ("1eile") would pass as that digit and be stored as typed.
bool isNumber(const std::string& text) {
    const std::string t = plat::trimBlanks(text);
    const size_t digit = !t.empty() && (t[0] == '-' || t[0] == '+') ? 1 : 0;
    return digit < t.size() && t.find_first_not_of("0123456789", digit) == std::string::npos;
}

// Value 1 as the action's command can hold it: an object by name ("=" and the name), for TT a
// key letter within its limits ("A" to "Z"), else a whole number within the limits.
bool value1Fits(const FahrplanAktionDaten* a, const std::string& text) {
    if (!text.empty() && text[0] == '=') return true;
    const std::string& lo = command(a, KommandoSpalteMinimum1);
    const std::string& hi = command(a, KommandoSpalteMaximum1);
    if (a->buchstabe1 == 'T' && a->buchstabe2 == 'T') {
        const std::string t = plat::trimBlanks(text);
        if (t.size() != 1 || lo.empty() || hi.empty()) return false;
        const char c = char(std::toupper(static_cast<unsigned char>(t[0])));
        return c >= lo[0] && c <= hi[0];
    }
    const int v = number(text);
    return isNumber(text) && v >= number(lo) && v <= number(hi);
}

bool value3Fits(const FahrplanAktionDaten* a, const std::string& text) {
    const int v = number(text);
    return isNumber(text) && v >= number(command(a, KommandoSpalteMinimum3)) &&
           v <= number(command(a, KommandoSpalteMaximum3));
}

// A text the timetable file cannot hold: its fields are separated by commas. Each comma
// becomes a blank, and the user is told (title `title`, text `text`).
bool withoutCommas(std::string& text, int title, int textNr) {
    if (text.find(',') == std::string::npos) return false;
    text = textWithoutCommas(text);
    plat::messageRequester(fahrplanText(title), fahrplanText(textNr), plat::MbOk | plat::MbIconError);
    return true;
}

std::string firstItem(const std::string& list) {
    return list.substr(0, list.find('\n'));
}

}  // namespace

std::string actionRowText(int aktion) {
    std::string num = std::to_string(aktion);
    num = std::string(num.size() < 4 ? 4 - num.size() : 0, ' ') + num;
    const FahrplanAktionDaten* a = timetableAction(GewaehlteSequenz, aktion);
    std::string out = num + "\n";
    if (!a) return out + "\n\n\n\n\n\n\n\n\n\n\n";
    const bool v1 = !a->wert1Text.empty();
    const auto target = [](int t) { return t >= 1 ? std::to_string(t) : std::string(); };
    // Appended cell by cell: a sequence shows thousands of these rows at once.
    static const std::string none;
    const std::string value2 = shownParameter2(*a), yes = target(a->ja), no = target(a->nein);
    const std::string* const cells[] = {&none,
                                        &a->gruppe,
                                        &a->kommandoText,
                                        v1 ? &a->bezeichnung1 : &none,
                                        v1 ? &a->wert1Text : &none,
                                        &a->bezeichnung2,
                                        &value2,
                                        &a->bezeichnung3,
                                        &a->wert3,
                                        &yes,
                                        &no,
                                        &a->kommentar};
    size_t length = out.size();
    for (const std::string* c : cells) length += c->size() + 1;
    out.reserve(length);
    for (size_t i = 0; i < std::size(cells); ++i) {
        if (i) out += '\n';
        out += *cells[i];
    }
    return out;
}

namespace {

void error(const std::string& title, const std::string& text) {
    plat::messageRequester(title, text, plat::MbOk | plat::MbIconError);
}

void noteReturn(int row, int column, int focus) {
    AktionsGitterFehlerZeile = row;
    AktionsGitterFehlerSpalte = column;
    AktionsGitterFehlerFokus = focus;
}

// The loco chooser 440 shows it (a view).
void setLocoName(const std::string& name) {
    LetzterLokname = name;
}

bool ctrlHeld() {
    return plat::ctrlKeyDown();
}

int validate(EingabeGitterEreignisDaten* b) {
    FahrplanGeaendert = 1;
    if (PruefungUeberspringen) {
        PruefungUeberspringen = 0;
        return 1;
    }
    ListenVerweis a = actionOfRow(b->row);
    if (a) FahrplanAktuelleAktion = a;
    const auto store = [a](const std::function<void(FahrplanAktionDaten&)>& change) {
        changeAction(a, change);
        FahrplanAktuelleAktion = a;
    };
    std::string text = b->text;
    switch (b->column) {
        case 4:
            if (a && a->buchstabe1 == 'E' && a->buchstabe2 == 'E' && cell(b->row, 6).empty()) {
                setCell(b->row, 6, "1");
                store([](FahrplanAktionDaten& x) { x.wert1Text = "1"; });
            }
            return 1;
        case 6: {
            if (!a) return 1;
            if (!value1Fits(a, text)) {
                const bool tt = a->buchstabe1 == 'T' && a->buchstabe2 == 'T';
                const auto limit = [a, tt](int column) {
                    return tt ? command(a, column) : std::to_string(number(command(a, column)));
                };
                error(fahrplanText(231), std::string(10, ' ') + fahrplanText(260) + "   " + text + "   " +
                                             fahrplanText(261) + "\n\n" + fahrplanText(232) +
                                             limit(KommandoSpalteMinimum1) + "\n" + fahrplanText(233) +
                                             limit(KommandoSpalteMaximum1));
                return 0;
            }
            // An object named after "=" may hold anything but a comma.
            if (withoutCommas(text, 260, 410)) b->text = text;
            const std::string label = cell(b->row, 5);
            store([&](FahrplanAktionDaten& x) {
                x.wert1Text = text;
                x.bezeichnung1 = label;
            });
            return 1;
        }
        case 8: {
            if (!a) return 1;
            if (parameterType(a) != KommandoParameterTypLok) {
                if (a->buchstabe1 == 'A') {
                    const int bus = number(text);
                    if (!isNumber(text) || bus < 0 || bus > 8) {
                        error(fahrplanText(234), plat::trimBlanks(fahrplanText(232)) + "  0\n" +
                                                     plat::trimBlanks(fahrplanText(233)) + "  8");
                        return 0;
                    }
                }
            }
            if (withoutCommas(text, 260, 410)) b->text = text;
            // A state word is shown in this language and stored as the desk reads it.
            if (const TimetableStateWord* w = stateRow(a, text)) {
                b->text = shownStateWord(*w, editorText);
                text = w->word;
            }
            if (parameterType(a) == KommandoParameterTypLok && !text.empty()) {
                setLocoName(text);
                if (!timetableAction(GewaehlteSequenz, 0)) {
                    AktionMerkenPr(b->row + 1);
                    ListenVerweis h = createTimetableAction(GewaehlteSequenz, 0);
                    if (h) h->gruppe = text;
                }
            }
            const std::string label = cell(b->row, 7);
            store([&](FahrplanAktionDaten& x) {
                x.parameterWert2 = text;
                x.bezeichnung2 = label;
            });
            return 1;
        }
        case 10: {
            if (!a) return 1;
            if (!(plat::trimBlanks(text).empty() && number(command(a, KommandoSpalteOptional3)) == 1) &&
                !value3Fits(a, text)) {
                error(fahrplanText(235),
                      fahrplanText(232) + std::to_string(number(command(a, KommandoSpalteMinimum3))) + "\n" +
                          fahrplanText(233) + std::to_string(number(command(a, KommandoSpalteMaximum3))));
                return 0;
            }
            const std::string label = cell(b->row, 9);
            store([&](FahrplanAktionDaten& x) {
                x.wert3 = text;
                x.bezeichnung3 = label;
            });
            return 1;
        }
        case 11:
        case 12: {
            const int v = number(text);
            if (!isNumber(text) || v < 1 || v > kActionCount) {
                error(fahrplanText(b->column == 11 ? 236 : 237),
                      fahrplanText(232) + "1\n" + fahrplanText(233) + std::to_string(kActionCount));
                return 0;
            }
            // The cell shows the number as stored ("07" as 7).
            b->text = std::to_string(v);
            if (a) store([&](FahrplanAktionDaten& x) { (b->column == 11 ? x.ja : x.nein) = int16_t(v); });
            return 1;
        }
        case 13: {
            if (withoutCommas(text, 238, 239)) {
                b->text = text;
                setCell(b->row, 13, text);
            }
            if (a) store([&](FahrplanAktionDaten& x) { x.kommentar = text; });
            return 1;
        }
        default:
            return 1;
    }
}

// Column 8 entered empty takes the default of its type, shown and stored.
void parameter2Default(int row, ListenVerweis a) {
    if (!a || !cell(row, 8).empty()) return;
    std::string value;
    switch (parameterType(a)) {
        case KommandoParameterTypBlockzustand:
        case KommandoParameterTypSignalzustand:
        case KommandoParameterTypWeichenzustand:
        case KommandoParameterTypVergleich:
        case KommandoParameterTypSounddatei:
            if (const auto list = choiceList(a)) value = firstItem(*list);
            break;
        case KommandoParameterTypBus:
            value = std::to_string(LetzterBus);
            break;
        case KommandoParameterTypLok: {
            const ListenVerweis h = timetableAction(GewaehlteSequenz, 0);
            value = plat::trimBlanks(plat::utf8Left(h ? h->gruppe : std::string(), 10));
            break;
        }
        default:
            return;
    }
    setCell(row, 8, value);
    const std::string label = command(a, KommandoSpalteBezeichnung2);
    const std::string stored = storedValue2(a, value);
    changeAction(a, [&](FahrplanAktionDaten& x) {
        x.parameterWert2 = stored;
        if (x.bezeichnung2.empty()) x.bezeichnung2 = label;
    });
}

// The first column at or after `target` that the row's command uses.
int usedColumn(int row, int target, const FahrplanAktionDaten* a) {
    // A turnout command offers its targets in its test mode, in whatever language it is shown.
    const TimetableStateWord* mode = stateRow(a, cell(row, 8));
    const bool wOffers =
        a->buchstabe1 != 'W' || branches(a) || (mode && mode->meaning == TimetableState::SwitchTest);
    if (target <= 6 && has(a, KommandoSpalteHinweis1)) return 6;
    if (target <= 8 && has(a, KommandoSpalteHinweis2)) return 8;
    if (target <= 10 && has(a, KommandoSpalteHinweis3)) return 10;
    const bool offersTargets = branches(a) || (a->buchstabe1 == 'W' && wOffers);
    if (target <= 12 && offersTargets) return std::max(target, 11);
    return 13;
}

void showJumpMenu(int row) {
    SprungListe.clear();
    if (plat::menuExists(702)) plat::freeMenu(702);
    if (!plat::createPopupMenu(702)) return;
    const int me = row + 1;
    for (int i = 1; i <= kActionCount && SprungListe.size() < 199; ++i) {
        const FahrplanAktionDaten* a = timetableAction(GewaehlteSequenz, i);
        if (!a) continue;
        int text = 0;
        if (a->ja == me)
            text = 226;
        else if (a->nein == me)
            text = 227;
        // By its command letter, not the group's text: a timetable written in another language
        // names the group in that language.
        else if (a->buchstabe1 == 'G' && number(a->wert1Text) == me)
            text = 228;
        if (!text) continue;
        plat::menuItem(703 + int(SprungListe.size()),
                       fahrplanText(170) + std::to_string(i) + fahrplanText(text));
        SprungListe.push_back(i);
    }
    plat::displayPopupMenu(702, kEditorWindow);
}

// Makes the pending return cell current and clears it.
void goBack(int targetRow) {
    plat::editGridShowCell(kActionGrid, targetRow, 3);
    const int r = AktionsGitterFehlerZeile, c = AktionsGitterFehlerSpalte, f = AktionsGitterFehlerFokus;
    AktionsGitterFehlerZeile = -1;
    setActionCell(r, c, f);
}

int moveToAllowed(EingabeGitterEreignisDaten* b) {
    if (GewaehlteSequenz >= 1 && GewaehlteSequenz <= kEditorSequences)
        SequenzZeilenTabelle[GewaehlteSequenz] = b->row;
    const int currentRow = EingabeGitterZeileHolenPr(kActionGrid);
    if (b->row != currentRow) enteredNowRow = -1;
    if (b->row != currentRow && AktionNeuKennung) {
        if (AktionZeilePruefenPr(0)) AktionNeuKennung = 0;
    }
    if (AktionsGitterFehlerZeile >= 0) {
        goBack(b->row);
        return 0;
    }
    AktionsGitterZeile = b->row;
    const int dir = b->key;
    for (int guard = 0; guard < 16; ++guard) {
        const int row = b->row;
        ListenVerweis a = actionOfRow(row);
        const std::string group = cell(row, 3);
        switch (b->column) {
            case 5:
            case 7:
            case 9:
                if (dir == EingabeGitterRichtungWeiter || dir == EingabeGitterRichtungRechts) {
                    ++b->column;
                    continue;
                }
                if (dir == EingabeGitterRichtungLinks) {
                    --b->column;
                    continue;
                }
                return 0;
            case 1:
            case 2:
                // Only a click: Ctrl is held for Ctrl+Home too, which must not pop up a menu.
                if (b->column == 1 && ctrlHeld() && dir == EingabeGitterRichtungKlick) showJumpMenu(row);
                if (dir == EingabeGitterRichtungWeiter) {
                    b->column = 3;
                    AktionSpalteEingebenPr(3, b);
                    return 1;
                }
                if (dir == EingabeGitterRichtungAnfang) {
                    b->row = 0;
                    b->column = 3;
                    AktionsGitterZeile = 0;
                    AktionSpalteEingebenPr(3, b);
                    return 1;
                }
                return 0;
            case 3:
                AktionSpalteEingebenPr(3, b);
                return 1;
            case 4:
                if (group.empty()) {
                    AktionZeileWaehlenPr(b);
                    return 0;
                }
                if (a && a->buchstabe1 == 'K') {
                    b->column = 13;
                    continue;
                }
                AktionSpalteEingebenPr(4, b);
                return 1;
            case 6:
            case 8:
            case 10:
            case 11:
            case 12: {
                if (group.empty() || !a) {
                    AktionZeileWaehlenPr(b);
                    return 0;
                }
                if (a->buchstabe1 == 'K') {
                    b->column = 13;
                    continue;
                }
                if (!AktionZeilePruefenPr(b->column - 1)) {
                    goBack(row);
                    return 0;
                }
                if (ctrlHeld()) {
                    int jump = 0;
                    if (b->column == 6 && a->buchstabe1 == 'G' && a->buchstabe2 == 'N')
                        jump = number(a->wert1Text);
                    if (b->column == 11 || b->column == 12) jump = number(cell(row, b->column));
                    if (jump >= 1 && jump <= kActionCount) {
                        b->row = jump - 1;
                        b->column = 3;
                        AktionsGitterZeile = b->row;
                        AktionSpalteEingebenPr(3, b);
                        return 1;
                    }
                }
                b->column = usedColumn(row, b->column, a);
                if (b->column == 8) parameter2Default(row, a);
                AktionSpalteEingebenPr(b->column, b);
                return 1;
            }
            case 13:
                if (group.empty()) {
                    AktionZeileWaehlenPr(b);
                    return 0;
                }
                AktionSpalteEingebenPr(13, b);
                return 1;
            default:
                return 0;
        }
    }
    return 0;
}

// A refused move leaves the grid where it stands (or where a return cell put it): the current
// row and the action number follow the grid, not the target that was asked for.
int moveTo(EingabeGitterEreignisDaten* b) {
    const int answer = moveToAllowed(b);
    const int shown = answer == 1 ? b->row : EingabeGitterZeileHolenPr(kActionGrid);
    if (shown >= 0) {
        AktionsGitterZeile = shown;
        if (GewaehlteSequenz >= 1 && GewaehlteSequenz <= kEditorSequences)
            SequenzZeilenTabelle[GewaehlteSequenz] = shown;
    }
    return answer;
}

// The kind of a cell as the grid asks for it: true for a cell the user types text into.
bool textCell(int row, int column) {
    EingabeGitterEreignisDaten k;
    k.row = row;
    k.column = column;
    AktionsGitterCallbackPr(kActionGrid, EingabeGitterEreignisArt, &k);
    return k.kind == EingabeGitterText;
}

// A typed letter that would change the group or command of an action entered before (not the
// one being entered now) asks first, naming the old command and the new one: a word typed into
// the wrong row must not replace what the row holds unseen. `second` 0: the group letter.
bool keyMayReplace(int row, int group, int second) {
    const FahrplanAktionDaten* a = actionOfRow(row);
    if (!a || actionEnteredNow(row)) return true;
    if (second == 0) {
        if (a->buchstabe1 == group) return true;
    } else if (!KommandoTabelle.commandExists(a->buchstabe1, second) || a->buchstabe2 == 0 ||
               a->buchstabe2 == second) {
        return true;
    }
    if (!askReplaceAction(*a, row, group,
                          second ? KommandoTabelle.cell(group, second, KommandoSpalteText) : ""))
        return false;
    noteActionEnteredNow(row);
    return true;
}

void typedOnList(EingabeGitterEreignisDaten* b) {
    int ch = b->key;
    // Typed on a value or comment cell after a click: the text goes into the cell's editor,
    // as if it had been typed there.
    if (b->column > 4 && ch >= 32 && ch != 127) {
        plat::editGridTypeIntoEditor(kActionGrid, ch);
        return;
    }
    // Ctrl+V on a cell that takes text pastes into it; it inserts an action only on the
    // action's own cells.
    if (ch == 22 && textCell(b->row, b->column)) {
        plat::editGridTypeIntoEditor(kActionGrid, ch);
        return;
    }
    if (b->column == 3) {
        const bool control =
            ch == 1 || ch == 3 || ch == 6 || ch == 12 || ch == 20 || ch == 22 || ch == 24 || ch == 26;
        if (!control && ch < 64 && ch != 127) return;
    }
    if (ch >= 'a' && ch <= 'z') ch -= 32;
    b->key = ch;
    switch (ch) {
        case 1:
            if (ListenVerweis h = timetableAction(GewaehlteSequenz, 0)) FahrplanAktuelleAktion = h;
            return;
        case 3:
            AktionKopierenPr();
            return;
        case 6:
            AktionSuchenPr();
            return;
        case 12:
            AktionLueckeEinfuegenPr();
            return;
        case 20:
            LoknameErsetzenPr("");
            return;
        case 22:
            AktionEinfuegenPr();
            return;
        case 24:
            AktionLoeschenPr();
            return;
        case 26:
            AktionZuruecksetzenPr();
            return;
        case 127:
            AktionLeerenPr(b, b->row);
            return;
        default:
            break;
    }
    if (ch < 48 || ch > 90) return;
    if (b->column == 3) {
        if (!KommandoTabelle.groupExists(ch) || !keyMayReplace(b->row, ch, 0)) return;
        GruppeSetzenPr(b);
        // The comment's editor takes the focus, so that the text typed next goes into it.
        const int next = ch == 'K' ? 13 : 4;
        setActionCell(b->row, next, next == 13 ? 1 : 0);
        EingabeGitterEreignisDaten p = *b;
        p.column = next;
        AktionSpalteEingebenPr(next, &p);
    } else if (b->column == 4) {
        const FahrplanAktionDaten* a = actionOfRow(b->row);
        if (a && keyMayReplace(b->row, a->buchstabe1, ch)) KommandoBuchstabePr(b);
    }
}

}  // namespace

std::string shownParameter2(const FahrplanAktionDaten& a) {
    const TimetableStateWord* w = stateRow(&a, a.parameterWert2);
    return w ? shownStateWord(*w, editorText) : a.parameterWert2;
}

std::string storedParameter2(const FahrplanAktionDaten& a) {
    return storedValue2(&a, a.parameterWert2);
}

void showStateWordsInLanguage() {
    for (int aktion = 1; aktion <= kActionCount; ++aktion) {
        const FahrplanAktionDaten* a = timetableAction(GewaehlteSequenz, aktion);
        if (!stateColumn(a)) continue;
        const std::string shown = shownParameter2(*a);
        if (cell(aktion - 1, 8) != shown) setCell(aktion - 1, 8, shown);
    }
}

void createActionGrid(int x, int y, int w, int h) {
    EingabeGitterErstellenPr(kActionGrid, x, y, w, h, 18, 0x10000, 0);
    const int widths[] = {48, 30, 110, 300, 45, 70, 45, 130, 45, 45, 60, 60, 460};
    for (int c = 0; c < 13; ++c) plat::editGridAddColumn(kActionGrid, "", widths[c]);
    labelActionGrid();
    EingabeGitterCallbackSetzenPr(kActionGrid, AktionsGitterCallbackPr);
}

void labelActionGrid() {
    const int titles[] = {101, 0, 102, 103, 0, 104, 0, 105, 0, 106, 107, 108, 109};
    for (int c = 0; c < 13; ++c)
        plat::editGridSetColumnTitle(kActionGrid, c + 1, titles[c] ? fahrplanText(titles[c]) : "");
}

int SequenzAnzeigenPr(uint8_t voll) {
    // The rows show other actions now, or the same ones moved.
    enteredNowRow = -1;
    // The full mode builds the rows anew for another sequence; otherwise the rows, the chooser,
    // the loco chooser and the title follow the timetable as views (editor_views.h).
    if (voll) {
        std::vector<std::string> rows;
        rows.reserve(kActionCount);
        for (int i = 1; i <= kActionCount; ++i) rows.push_back(actionRowText(i));
        plat::hideGadget(kActionGrid, true);
        plat::editGridClear(kActionGrid);
        plat::editGridSetRows(kActionGrid, rows);
        plat::hideGadget(kActionGrid, false);
    }
    if (AktionsGitterZeile != 0 || EingabeGitterZeileHolenPr(kActionGrid) != 0) setActionCell(0, 3, 0);
    const ListenVerweis head = timetableAction(GewaehlteSequenz, 0);
    setLocoName(head ? head->gruppe : std::string());
    return 0;
}

std::string sequenceChooserText() {
    const ListenVerweis head = timetableAction(GewaehlteSequenz, 0);
    const std::string nr = plat::zeroPad(GewaehlteSequenz, 2);
    return head ? nr + "  " + head->kommandoText : nr;
}

std::string sequenceChooserItem(int s) {
    const ListenVerweis head = timetableAction(s, 0);
    return plat::zeroPad(s, 2) + "  " + (head ? head->kommandoText : std::string());
}

int SequenzAuswahlFuellenPr() {
    std::vector<std::string> items;
    for (int s = 1; s <= kEditorSequences; ++s) items.push_back(sequenceChooserItem(s));
    views::showItems(kSequenceChooser, items);
    return 0;
}

namespace {

// What the grid's owner does happens inside the grid's own handling of a key or click, which
// brings the main loop no event: one is posted, so that the loop's views follow it.
void wakeMainLoop() {
    plat::postEvent(plat::Event{plat::EventGadget, kEditorWindow, kActionGrid, kGridHandled, 0, 0});
}

}  // namespace

int AktionsGitterCallbackPr(int, int ereignis, EingabeGitterEreignisDaten* b) {
    if (!b) return 0;
    if (ereignis != EingabeGitterEreignisArt && ereignis != EingabeGitterEreignisStil) wakeMainLoop();
    switch (ereignis) {
        case EingabeGitterEreignisZeichen:
            if (b->key == 127) {
                AktionLeerenPr(b, b->row);
                return 0;
            }
            // A letter the timetable file cannot hold stays out of the cell, with a word.
            if (b->key >= 128) {
                const unsigned k = unsigned(b->key);  // one UTF-16 unit: at most three UTF-8 bytes
                std::string letter;
                if (k < 0x800) {
                    letter = {char(0xC0 | (k >> 6)), char(0x80 | (k & 0x3F))};
                } else {
                    letter = {char(0xE0 | (k >> 12)), char(0x80 | ((k >> 6) & 0x3F)),
                              char(0x80 | (k & 0x3F))};
                }
                if (!plat::cp1252Holds(letter)) {
                    plat::messageRequester(fahrplanText(189), fahrplanText(411) + " " + letter,
                                           plat::MbOk | plat::MbIconInfo);
                    return 0;
                }
            }
            return 1;
        case EingabeGitterEreignisTaste:
            typedOnList(b);
            return 0;
        case EingabeGitterEreignisArt: {
            const FahrplanAktionDaten* a = actionOfRow(b->row);
            switch (b->column) {
                case 2:
                    b->kind = EingabeGitterBild;
                    b->key = a && a->buchstabe1 ? a->buchstabe1 : 95;
                    break;
                case 6:
                case 10:
                case 11:
                case 12:
                case 13:
                    b->kind = EingabeGitterText;
                    break;
                case 8: {
                    // The grid asks every cell it paints: only the cell being entered opens its list.
                    const bool entered = b->row == EingabeGitterZeileHolenPr(kActionGrid) &&
                                         EingabeGitterSpalteHolenPr(kActionGrid) == 8;
                    const auto list = a ? choiceList(a, entered) : std::nullopt;
                    b->kind = list ? EingabeGitterAuswahl : EingabeGitterText;
                    if (list) b->text = *list;
                    break;
                }
                case 9:
                    b->kind = EingabeGitterNurLesen;
                    // Only the cell being entered gives its text to its action: the grid asks
                    // every cell it paints for its kind, also while its rows still show the
                    // actions from before an insert, a removal or a load.
                    if (b->row == EingabeGitterZeileHolenPr(kActionGrid) &&
                        EingabeGitterSpalteHolenPr(kActionGrid) == 9) {
                        const std::string label = cell(b->row, 9);
                        changeAction(actionOfRow(b->row),
                                     [&label](FahrplanAktionDaten& x) { x.bezeichnung3 = label; });
                    }
                    break;
                default:
                    b->kind = EingabeGitterNurLesen;
                    break;
            }
            return 0;
        }
        case EingabeGitterEreignisStil: {
            b->font = kGridFont;
            b->alignment = 0;
            b->background = (b->row & 1) ? rgb(250, 250, 200) : rgb(255, 255, 255);
            switch (b->column) {
                case 1:
                    b->textColour = rgb(40, 40, 255);
                    break;
                case 5:
                case 7:
                case 9:
                    b->textColour = rgb(80, 80, 10);
                    break;
                case 11:
                case 12: {
                    const int t = number(cell(b->row, b->column)), r = b->row;
                    b->textColour = t <= 0          ? 0
                                    : t == r + 1    ? rgb(255, 0, 0)
                                    : t == r + 2    ? rgb(0, 200, 0)
                                    : r + 1 < t - 1 ? rgb(0, 0, 250)
                                                    : 0;
                    break;
                }
                case 2: {
                    const FahrplanAktionDaten* a = actionOfRow(b->row);
                    b->key = a && a->buchstabe1 ? a->buchstabe1 : 95;
                    break;
                }
                default:
                    b->textColour = 0;
                    break;
            }
            return 0;
        }
        case EingabeGitterEreignisLoeschen:
        case EingabeGitterEreignisSpaltenbreite:
            return 1;
        case EingabeGitterEreignisPruefen:
            return validate(b);
        case EingabeGitterEreignisWechsel:
            return moveTo(b);
        default:
            return 0;
    }
}

bool AktionZeilePruefenPr(int c) {
    const int row = AktionsGitterZeile;
    ListenVerweis a = actionOfRow(row);
    if (!a) return false;
    // A comment has no command to check; its group cell holds the German name or, entered under
    // another language's command texts, that language's name of the group.
    const std::string group = cell(row, 3);
    if (group == "Kommentar" || group == KommandoTabelle.cell('K', 0, KommandoSpalteGruppenName)) return true;
    const auto checks = [c](int column) { return c == 0 || c >= column; };
    int text = 0, back = 0, focus = 1;
    bool failed = false;
    if (checks(4) && cell(row, 4).empty()) {
        text = 191;
        back = 4;
        focus = 0;
        failed = true;
    }
    if (!failed && checks(6) && cell(row, 3) != "Centrale" && has(a, KommandoSpalteMaximum1)) {
        const std::string v = cell(row, 6);
        if (plat::trimBlanks(v).empty()) {
            text = 192;
            back = 6;
            failed = true;
        } else if (!value1Fits(a, v)) {
            back = 6;
            failed = true;
        } else if (v[0] != '=' && a->buchstabe1 == 'A') {
            LetzteSxAdresse = number(v);
        }
    }
    if (!failed && checks(8) && has(a, KommandoSpalteHinweis2)) {
        const std::string v = cell(row, 8);
        // A state word shown in this language or held as the desk reads it (a row read from a
        // file); a cell shown before a language switch names its action's word in the language
        // of then, which the action holds as the desk reads it.
        const bool stateWord = stateRow(a, v) || stateRow(a, a->parameterWert2);
        switch (parameterType(a)) {
            case KommandoParameterTypLokOptional:
                if (v.empty()) {
                    setCell(row, 7, "");
                    changeAction(a, [](FahrplanAktionDaten& x) { x.bezeichnung2.clear(); });
                }
                break;
            case KommandoParameterTypBlockzustand:
                if (!stateWord) text = 197;
                break;
            case KommandoParameterTypBus:
                if (v.empty() || number(v) < 0 || number(v) > 8)
                    text = 198;
                else
                    LetzterBus = number(v);
                break;
            case KommandoParameterTypSignalzustand:
                if (!stateWord) text = 204;
                break;
            case KommandoParameterTypWeichenzustand:
                if (a->buchstabe1 == 'W') {
                    if (v.empty()) {
                        setCell(row, 7, "");
                        changeAction(a, [](FahrplanAktionDaten& x) { x.bezeichnung2.clear(); });
                    } else if (!stateWord) {
                        text = 207;
                    }
                } else if (!stateWord) {
                    text = 211;
                }
                break;
            case KommandoParameterTypVergleich:
                if (v.empty()) {
                    const std::string first = firstItem(AuswahlListen.comparisons);
                    setCell(row, 8, first);
                    const std::string stored = storedValue2(a, first);
                    changeAction(a, [&stored](FahrplanAktionDaten& x) { x.parameterWert2 = stored; });
                } else if (!stateWord) {
                    text = 214;
                }
                break;
            case KommandoParameterTypWochentag:
                break;
            default:
                if (v.empty()) text = 215;
                break;
        }
        if (text) {
            back = 8;
            failed = true;
        } else if (cell(row, 8).empty() && number(command(a, KommandoSpalteOptional3)) == 1) {
            changeAction(a, [](FahrplanAktionDaten& x) { x.bezeichnung3.clear(); });
            setCell(row, 9, "");
        }
    }
    if (!failed && checks(10) && has(a, KommandoSpalteMaximum3)) {
        std::string v = cell(row, 10);
        if (plat::trimBlanks(v).empty()) v.clear();
        if (a->buchstabe1 == 'U' && a->buchstabe2 == 'S' && v.empty()) {
            setCell(row, 10, "1");
            changeAction(a, [](FahrplanAktionDaten& x) { x.wert3 = "1"; });
            v = "1";
        }
        if (a->buchstabe1 == 'W') {
            // WG, WR and WU wait or test for the time of value 3.
            const TimetableState mode =
                stateColumn(a) ? timetableStateOf(a->kommando, a->parameterWert2) : TimetableState::None;
            const bool needs = mode == TimetableState::SwitchWait || mode == TimetableState::SwitchTest;
            if (needs && v.empty()) {
                text = 216;
                back = 10;
                failed = true;
            }
        } else if (v.empty()) {
            if (number(command(a, KommandoSpalteOptional3)) == 1) {
                changeAction(a, [](FahrplanAktionDaten& x) { x.bezeichnung3.clear(); });
                setCell(row, 9, "");
            } else {
                text = 217;
                back = 10;
                failed = true;
            }
        } else if (!value3Fits(a, v)) {
            back = 10;
            failed = true;
        }
    }
    // A turnout command testing its position goes on at JA or NEIN as a branching command does.
    const bool testsPosition = a->buchstabe1 == 'W' && stateColumn(a) &&
                               timetableStateOf(a->kommando, a->parameterWert2) == TimetableState::SwitchTest;
    if (!failed && (branches(a) || testsPosition)) {
        for (int col : {11, 12}) {
            if (!checks(col)) continue;
            const int n = number(cell(row, col));
            if (n < 1 || n > kActionCount) {
                text = col == 11 ? 218 : 219;
                back = col;
                failed = true;
                break;
            }
        }
    }
    if (!failed) return true;
    noteReturn(row, back, focus);
    if (text)
        plat::messageRequester(fahrplanText(221),
                               fahrplanText(text) + "!\n" + fahrplanText(220) + std::to_string(row + 1),
                               plat::MbOk | plat::MbIconError);
    return false;
}

namespace {

// Label 2 and value 2 of the row's action from its cells.
void storeParameter2(int row, ListenVerweis a) {
    const std::string label = cell(row, 7), value = storedValue2(a, cell(row, 8));
    changeAction(a, [&](FahrplanAktionDaten& x) {
        x.bezeichnung2 = label;
        x.parameterWert2 = value;
    });
}

}  // namespace

namespace {
// What the hint line shows, made anew from the timetable and the language's texts; empty: none.
std::function<std::string()> hintSource;
}  // namespace

void showHint(std::function<std::string()> source) {
    hintSource = std::move(source);
    plat::setGadgetText(kHintLine, hintText());
}

void forgetHint() {
    hintSource = nullptr;
}

std::string hintText() {
    return hintSource ? "   " + hintSource() : std::string();
}

int AktionSpalteEingebenPr(int spalte, EingabeGitterEreignisDaten* b) {
    const int row = b ? b->row : AktionsGitterZeile;
    ListenVerweis a = actionOfRow(row);
    const auto show = [](int panel) {
        for (int p : {kGroupPanel, kCommandPanel, kHelpPanel}) plat::hideGadget(p, p != panel);
    };
    if (spalte == 3) {
        show(kGroupPanel);
        return 0;
    }
    if (spalte == 4) {
        show(kCommandPanel);
        showCommandBar(a ? a->buchstabe1 : 0);
        return 0;
    }
    if (spalte < 6 || spalte > 13) return 0;
    show(kHelpPanel);
    HilfeZeilenLeerenPr();
    // The hint names its text by the action's command and the texts of the language, so that a
    // language switch shows it anew in the new language. It is the hint of the action prepared
    // here: an action that moves into the row later (a cut, an insertion) does not change it.
    std::optional<FahrplanAktionDaten> prepared;
    if (a) {
        prepared.emplace();
        prepared->buchstabe1 = a->buchstabe1;
        prepared->buchstabe2 = a->buchstabe2;
        prepared->kommando = a->kommando;
    }
    const auto actionHint = [prepared](int column) {
        return [prepared, column] { return command(prepared ? &*prepared : nullptr, column); };
    };
    switch (spalte) {
        case 6:
            showHint(actionHint(KommandoSpalteHinweis1));
            setCell(row, 5, command(a, KommandoSpalteBezeichnung1));
            if (a && (a->buchstabe1 == 'E' || (a->buchstabe1 == 'L' && a->buchstabe2 == 'D')) &&
                FahrstrassenNamenVorhanden && plat::gadgetState(kRoutesCheck) &&
                (cell(row, 6).empty() || ctrlHeld())) {
                if (plat::menuExists(38)) plat::freeMenu(38);
                if (plat::createPopupMenu(38)) {
                    for (const FahrstrassenNameDaten& f : FahrstrassenNamenListe)
                        plat::menuItem(4000 + f.nummer, f.text);
                    plat::displayPopupMenu(38, kEditorWindow);
                }
            }
            break;
        case 8:
            showHint([prepared] {
                const FahrplanAktionDaten* x = prepared ? &*prepared : nullptr;
                return stateColumn(x)
                           ? stateHelpLine(x->kommando, command(x, KommandoSpalteHinweis2), editorText)
                           : command(x, KommandoSpalteHinweis2);
            });
            if (a && cell(row, 8).empty() && parameterType(a) == KommandoParameterTypLok) {
                // The loco shown is the action's: stored as it is shown.
                setCell(row, 8, LetzterLokname);
                const std::string loco = LetzterLokname;
                changeAction(a, [&loco](FahrplanAktionDaten& x) {
                    x.bezeichnung2 = "Lok";
                    x.parameterWert2 = loco;
                });
            }
            setCell(row, 7, command(a, KommandoSpalteBezeichnung2));
            break;
        case 10:
            showHint(actionHint(KommandoSpalteHinweis3));
            storeParameter2(row, a);
            setCell(row, 9, command(a, KommandoSpalteBezeichnung3));
            break;
        case 11:
            if (a && a->ja == 0) {
                changeAction(a, [row](FahrplanAktionDaten& x) { x.ja = int16_t(row + 2); });
                setCell(row, 11, std::to_string(row + 2));
            }
            showHint([] { return fahrplanText(222) + std::to_string(kActionCount) + ")"; });
            break;
        case 12:
            if (a && a->nein == 0) {
                changeAction(a, [row](FahrplanAktionDaten& x) { x.nein = int16_t(row + 1); });
                setCell(row, 12, std::to_string(row + 1));
            }
            showHint([] { return fahrplanText(223) + std::to_string(kActionCount) + ")"; });
            break;
        case 13:
            storeParameter2(row, a);
            if (plat::gadgetState(kCommentCheck)) plat::editGridQueueNext(kActionGrid);
            showHint([row] { return fahrplanText(224) + std::to_string(row + 1) + fahrplanText(225); });
            break;
        default:
            break;
    }
    return 0;
}

int NaechsteSpalteErmittelnPr(int gruppe, int schritt, int kommando) {
    const auto uses = [&](int column) { return !KommandoTabelle.cell(gruppe, kommando, column).empty(); };
    switch (schritt) {
        case 0:
            for (int b = 'A'; b <= 'Z'; ++b)
                if (KommandoTabelle.commandExists(gruppe, b)) return 4;
            return 13;
        case 1: {
            if (kommando < 1) return 13;
            const ListenVerweis a = actionOfRow(AktionsGitterZeile);
            if (gruppe == 'D' && a && (a->buchstabe2 == 'A' || a->buchstabe2 == 'P')) return 13;
            if (uses(KommandoSpalteHinweis1)) return 6;
            if (uses(KommandoSpalteHinweis2)) return 8;
            if (uses(KommandoSpalteHinweis3)) return 10;
            if (uses(KommandoSpalteVerzweigung)) return 11;
            return 13;
        }
        case 2:
            if (uses(KommandoSpalteHinweis2)) return 8;
            if (uses(KommandoSpalteHinweis3)) return 10;
            if (uses(KommandoSpalteVerzweigung)) return 11;
            return 13;
        case 8:
            if (uses(KommandoSpalteHinweis3)) return 10;
            if (uses(KommandoSpalteVerzweigung)) return 11;
            return 13;
        case 11:
            return uses(KommandoSpalteVerzweigung) ? 11 : 13;
        default:
            return 13;
    }
}

int setActionCell(int row, int column, int focus) {
    const int result = EingabeGitterZelleSetzenPr(kActionGrid, row, column, focus);
    if (result == 0) AktionsGitterZeile = row;
    return result;
}

int AktionZeileWaehlenPr(EingabeGitterEreignisDaten* b) {
    const int row = b ? b->row : AktionsGitterZeile;
    AktionsGitterZeile = row;
    setActionCell(row, 3, 0);
    EingabeGitterEreignisDaten p;
    p.row = row;
    p.column = 3;
    AktionSpalteEingebenPr(3, &p);
    return 0;
}
