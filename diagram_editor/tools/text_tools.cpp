// Free text labels of the diagram: placing new texts, moving, copying and deleting texts, their
// font and colour, and the defaults for new texts. Texts are horizontal: the diagram file, which
// the desk and the server read, has no field for a vertical text, so none is offered.
#include <cmath>

#include "common/shared_preferences.h"
#include "diagram_editor/calls_ahead.h"
#include "diagram_editor/editor.h"
#include "diagram_editor/tools/object_dialogs.h"
#include "diagram_editor/tools/tools.h"
#include "layout/diagram_writer.h"
#include "layout/draw_diagram.h"
#include "layout/draw_settings.h"
#include "layout/tables.h"
#include "platform/fonts.h"
#include "platform/gui.h"
#include "platform/text.h"

namespace {

// One font slot serves all texts, and each load replaces the one before. Load the text's font
// right before measuring or drawing with it.
constexpr int kMessFont = 95;  // a text's own font, loaded to measure or preview it
int8_t textPickWartet = 0;

bool escDown(const plat::Event& e) {
    return e.kind == plat::EventKey && e.type == plat::WmKeyDown && e.wParam == plat::VkEscape;
}

bool loadTextFont(const TextDaten& t) {
    // The size is stored as a fraction but loaded as a whole number, rounded to the nearest: 10.5
    // loads as 11.
    return plat::loadFont(kMessFont, t.schrift, static_cast<int>(std::lround(t.groesse)), t.stil);
}

// Also turns away the -1 that TextAnklickenPr returns for no pick, which is how the loops below
// end.
bool validIndex(int i) {
    return i >= 0 && i < static_cast<int>(TextListe.size());
}

void preview(int x, int y, const std::string& text, bool gespeichert, const TextDaten* t) {
    refreshDrawingArea();
    if (t) loadTextFont(*t);
    OverlayPass pass;
    if (pass) TextZeichnenPr(x, y, text, 4, gespeichert ? 14 : 15, 0, kMessFont);
}

// The "§" separates the fields of a text line in the diagram file.
bool refuseSeparator(const std::string& text) {
    // The sign takes two bytes in UTF-8, so it is searched for as a string and not as a single
    // character.
    if (text.find("\xC2\xA7") == std::string::npos) return false;
    plat::messageRequester(T(606), objtools::withTexts(176, "\xC2\xA7"), plat::MbOk | plat::MbIconInfo);
    return true;
}

}  // namespace

// Asks until the answer is free of the separator; an empty result means stop. Blanks alone count
// as empty, but other answers come back untrimmed. TextVorgabe is only offered here, and storing
// the answer is left to the caller.
std::string askNewText() {
    for (;;) {
        bool abgebrochen = false;
        // The field refuses the separator as it is typed; the check below keeps a text given
        // another way (the default) out of the file as well.
        const std::string antwort =
            plat::inputRequester(T(606), T(607), TextVorgabe, &abgebrochen, "\xC2\xA7");
        // Cancel and the close box end the text tool as an empty answer does.
        if (abgebrochen || plat::trimBlanks(antwort).empty()) return "";
        if (!refuseSeparator(antwort)) return antwort;
    }
}

// Returns the index of the picked text, or -1, and sets TextAktuell on a hit. Where texts overlap,
// the one earlier in the list wins.
int TextAnklickenPr(const std::string& prompt) {
    const int r = pickByClick(textPickWartet, prompt + ". " + T(163), [](int mx, int my) {
        for (size_t i = 0; i < TextListe.size(); ++i) {
            const TextDaten& t = TextListe[i];
            // Without its font a text's width cannot be measured, so it is passed over.
            if (!loadTextFont(t)) continue;
            const int breite = plat::textWidth(kMessFont, t.text);
            // The width follows the text's font while the height is a fixed band. A text at (100,
            // 50) that is 60 wide is hit from x 95 to 156 and y 52 to 63.
            if (mx >= t.x - 5 && mx <= t.x + breite - 4 && my >= t.y + 2 && my <= t.y + 13) {
                TextAktuell = static_cast<int32_t>(i);
                // Zero means no hit to the picker, so the index travels one higher and is lowered
                // again on return: text 0 becomes 1, then 0, and no hit becomes -1.
                return static_cast<int>(i) + 1;
            }
        }
        return 0;
    });
    return r - 1;
}

// With neu set, a text is inserted at (x, y) and then given the default font, colour and style.
// Without it, x and y are ignored and the defaults go to the current text.
void TextSchriftSetzenPr(int32_t x, int32_t y, int8_t neu) {
    if (neu) {
        TextDaten t;
        t.x = x;
        t.y = y;
        t.setVertical(false);
        t.text = TextVorgabe;
        // A new text goes right behind the current one and becomes current itself, so texts placed
        // in a row keep their order: with TextAktuell 2 they land at 3, then 4. Without a valid
        // current text it goes to the end.
        const size_t pos = validIndex(TextAktuell) ? static_cast<size_t>(TextAktuell) + 1 : TextListe.size();
        TextListe.insert(TextListe.begin() + static_cast<long>(pos), t);
        TextAktuell = static_cast<int32_t>(pos);
    }
    if (!validIndex(TextAktuell)) return;
    TextDaten& t = TextListe[TextAktuell];
    t.groesse = TextGroesse;
    t.schrift = TextFont;
    t.farbe = TextFarbe;
    t.stil = TextStyle;
}

// Runs in one of two ways. With TextModusAktiv 21 it places new texts one after another and
// ignores the argument; otherwise it moves the given text once, or with kTextPick lets the user
// pick and move texts until a pick fails. All ways out pass through the cleanup at the end.
void TextPlatzierenPr(int32_t text) {
    const int werkzeug = shownTool();
    const std::string vorher = AktuelleMeldung;
    // A new text is not turned: the right click ends its placing as Esc does.
    StatusMeldungPr(TextModusAktiv == 21 ? T(601) + ". " + T(1006) : T(600) + " " + T(161) + ". " + T(608));
    bool ende = false;
    // The default may come from elsewhere and hold the separator, so it is replaced before the
    // first click can store it. An empty answer skips the loop but not the cleanup.
    if (TextModusAktiv == 21 && refuseSeparator(TextVorgabe)) {
        const std::string antwort = askNewText();
        if (antwort.empty())
            ende = true;
        else
            TextVorgabe = antwort;
    }
    while (!ende) {
        const bool neuModus = TextModusAktiv == 21;
        int index = -1;
        std::string zeigen = TextVorgabe;
        if (!neuModus) {
            index = text != kTextPick ? text : TextAnklickenPr(T(603));
            if (!validIndex(index)) break;
            TextAktuell = index;
            zeigen = TextListe[index].text;
        }
        hidePointer(true);
        confinePointer(true);
        // A moved text's placing ends with Esc only (a right click is not taken: there is no
        // vertical text to turn it to). A new text's placing ends with either.
        const WaitHint hinweis(neuModus ? kToolWaitHint : kEscWaitHint);
        // A moved text starts from its own position, so a click without a mouse move leaves it in
        // place.
        int mx = neuModus ? toolMouseX() : TextListe[index].x;
        int my = neuModus ? toolMouseY() : TextListe[index].y;
        bool passEnde = false;
        while (!passEnde) {
            if (!toolWaitEvent()) {
                ende = passEnde = true;
                break;
            }
            const plat::Event e = plat::currentEvent();
            if (drawingAreaEvent(e, plat::EtMouseMove)) {
                mx = toolMouseX();
                my = toolMouseY();
                preview(mx, my, zeigen, !neuModus, neuModus ? nullptr : &TextListe[index]);
            } else if (drawingAreaEvent(e, plat::EtLeftClick)) {
                if (!neuModus) {
                    TextListe[index].x = mx;
                    TextListe[index].y = my;
                    GleisbildGeaendert = true;
                    editorRedraw();
                    passEnde = true;
                } else {
                    // The click stores the text shown so far; the question that follows is for the
                    // next one. An empty answer therefore ends the tool but keeps the text just
                    // placed.
                    TextSchriftSetzenPr(toolMouseX(), toolMouseY(), 1);
                    GleisbildGeaendert = true;
                    editorRedraw();
                    hidePointer(false);
                    const std::string antwort = askNewText();
                    hidePointer(true);
                    if (antwort.empty()) {
                        ende = passEnde = true;
                    } else {
                        // Both must change together: TextVorgabe is what the next click stores,
                        // zeigen is what the preview shows.
                        TextVorgabe = antwort;
                        zeigen = antwort;
                    }
                }
            } else if (neuModus && drawingAreaEvent(e, plat::EtRightClick)) {
                editorRedraw();
                ende = passEnde = true;
            } else if (escDown(e)) {
                editorRedraw();
                passEnde = true;
                // Esc during a move gives up only this text, so with kTextPick the user can pick
                // another.
                if (neuModus) ende = true;
            }
        }
        hidePointer(false);
        if (text != kTextPick || neuModus || editorEnded) break;
    }
    TextModusAktiv = 0;
    pressToolAfterMove(21, werkzeug);
    StatusMeldungPr(vorher);
    confinePointer(false);
}

void TextLoeschenPr(int32_t text) {
    const ConfinementEnd freigabe;
    const std::string vorher = AktuelleMeldung;
    StatusMeldungPr(T(600) + " " + T(147));
    for (;;) {
        const int index = text != kTextPick ? text : TextAnklickenPr(T(603));
        if (!validIndex(index)) break;
        if (plat::messageRequester(T(604), meldungText(612, {TextListe[index].text}),
                                   plat::MbYesNo | plat::MbIconQuestion) == plat::IdYes) {
            TextListe.erase(TextListe.begin() + index);
            // The index is reset only when it falls past the end: with four texts and TextAktuell
            // 3, one deletion leaves three and sets it to 0.
            if (TextAktuell >= static_cast<int>(TextListe.size())) TextAktuell = 0;
            GleisbildGeaendert = true;
            editorRedraw();
        }
        if (text != kTextPick || editorEnded) break;
    }
    StatusMeldungPr(vorher);
}

// TextModusAktiv must not be 21 here, or TextPlatzierenPr would place new texts instead of moving
// the copy.
void TextKopierenPr(int32_t text) {
    const ConfinementEnd freigabe;
    for (;;) {
        const int index = text != kTextPick ? text : TextAnklickenPr(T(603));
        if (!validIndex(index)) break;
        const TextDaten kopie = TextListe[index];
        TextListe.insert(TextListe.begin() + index + 1, kopie);
        TextAktuell = index + 1;
        GleisbildGeaendert = true;
        // Passing an index rather than kTextPick limits this to one move. If it is cancelled, the
        // copy stays in the list on top of its original.
        TextPlatzierenPr(index + 1);
        if (text != kTextPick || editorEnded) break;
    }
    StatusMeldungPr(T(31));
}

// Chooses the font (was 1) or the colour (was 2). The choice becomes the default for new texts
// and, with anwenden set, also goes to the current text. With text -1 as well, it repeats for one
// picked text after another.
void TextSchriftWaehlenPr(int32_t was, int32_t anwenden, int32_t text) {
    const ConfinementEnd freigabe;
    const std::string vorher = AktuelleMeldung;
    StatusMeldungPr(T(600));
    for (;;) {
        if (anwenden && text == -1) {
            // The index is only checked here, because the pick has already set TextAktuell.
            const int index = TextAnklickenPr(T(603));
            if (!validIndex(index)) break;
        } else if (anwenden && validIndex(text)) {
            TextAktuell = text;
        }
        // The defaults are first loaded from the current text, even when nothing will be applied,
        // so the requester opens with that text's settings.
        if (!TextListe.empty() && validIndex(TextAktuell)) {
            const TextDaten& t = TextListe[TextAktuell];
            TextGroesse = t.groesse;
            TextFont = t.schrift;
            TextStyle = t.stil;
            TextFarbe = t.farbe;
        }
        // The weight is derived from the bold flag each time, as a text stores only its style.
        TextWeight = (TextStyle & kTextBold) ? 700.0f : 400.0f;
        const bool mitText = anwenden && validIndex(TextAktuell) && !TextListe.empty();
        if (was == 1) {
            StatusMeldungPr(T(609));
            plat::FontChoice wahl;
            wahl.face = TextFont;
            wahl.pointSize = static_cast<int>(std::lround(TextGroesse));
            wahl.bold = TextWeight >= 700;
            wahl.italic = (TextStyle & kTextItalic) != 0;
            wahl.underline = (TextStyle & kTextUnderline) != 0;
            wahl.strikeOut = (TextStyle & kTextStrikeOut) != 0;
            wahl.colour = static_cast<plat::Colour>(TextFarbe);
            if (plat::fontRequester(wahl, 4, 40)) {
                TextFont = wahl.face;
                TextGroesse = static_cast<float>(wahl.pointSize);
                TextWeight = wahl.bold ? 700.0f : 400.0f;
                TextFarbe = static_cast<int32_t>(wahl.colour);
                // The style is rebuilt from the four answers and not merged with the old value, so
                // a flag switched off in the requester really goes away.
                TextStyle = (wahl.underline ? kTextUnderline : 0) | (wahl.strikeOut ? kTextStrikeOut : 0) |
                            (wahl.italic ? kTextItalic : 0) | (TextWeight >= 700 ? kTextBold : 0);
                if (mitText) {
                    TextSchriftSetzenPr(0, 0, 0);
                    GleisbildGeaendert = true;
                    editorRedraw();
                }
            }
        } else if (was == 2) {
            StatusMeldungPr(T(610));
            const int64_t farbe = plat::colourRequester(static_cast<plat::Colour>(TextFarbe), kEditorFenster);
            if (farbe >= 0) {
                TextFarbe = static_cast<int32_t>(farbe);
                if (mitText) {
                    // Only the colour is written, so font, size and style of the text stay
                    // untouched.
                    TextListe[TextAktuell].farbe = TextFarbe;
                    GleisbildGeaendert = true;
                    editorRedraw();
                }
            }
        }
        // Input left over from the requester is dropped before the next pick could take it for a
        // click.
        dropLeftoverEvents(1000);
        if (!(anwenden && text == -1) || editorEnded) break;
    }
    StatusMeldungPr(vorher);
}

// Takes over both the look and the wording of a picked text as defaults. TextWeight is left alone,
// since TextSchriftWaehlenPr derives it from the style.
void TextVorlageUebernehmenPr() {
    const std::string vorher = AktuelleMeldung;
    const int index = TextAnklickenPr(T(611));
    if (validIndex(index)) {
        const TextDaten& t = TextListe[index];
        TextGroesse = t.groesse;
        TextFont = t.schrift;
        TextFarbe = t.farbe;
        TextStyle = t.stil;
        TextVorgabe = t.text;
    }
    confinePointer(false);
    StatusMeldungPr(vorher);
    // Comes last so that the new mode starts with the defaults set above. It is also entered when
    // nothing was picked, then with the old defaults.
    ModusWechselnPr(21, 1);
}
