/*
 * Fills language texts with values, reads and checks dialog fields, lays out field rows and runs
 * the event loop of a dialog for an object with an address. The message helpers build a string
 * from a text number and its values, and the boxes show it; the field checks use both to refuse a
 * value and put the focus back into the field. runAddressDialog takes its events from
 * nextDialogStep and leaves the object itself to the callbacks, so it needs to know only the
 * window, the gadgets and the order in which storing, unmarking and redrawing happen.
 */
#include "diagram_editor/tools/object_dialogs.h"

#include <algorithm>

#include "common/interface_table.h"
#include "common/shared_preferences.h"
#include "diagram_editor/editor.h"
#include "diagram_editor/tools/tools.h"
#include "layout/draw_diagram.h"
#include "platform/gui.h"
#include "platform/text.h"
#include "platform/utf8_text.h"

namespace objtools {

// The previous target is remembered before ZeichenDc changes. When the pass cannot start, neither
// the pen mode nor ZeichenDc is touched, and the destructor tests the same pass_ so that it undoes
// nothing.
ToolDrawing::ToolDrawing(int image, bool exclusiveOr) : pass_(image), vorher_(ZeichenDc), xor_(exclusiveOr) {
    if (!pass_) return;
    if (xor_) plat::setXorMode(true);
    ZeichenDc = image;
}

// This body runs before the member pass_ is destroyed, so exclusive-or mode is switched off while
// the drawing pass is still open.
ToolDrawing::~ToolDrawing() {
    if (!pass_) return;
    if (xor_) plat::setXorMode(false);
    ZeichenDc = vorher_;
}

const std::string& t(int n) {
    return T(n);
}

namespace {
std::string fill(int textNr, const long* values, int count) {
    std::string s = T(textNr);
    for (char& c : s)
        if (c == '@') c = '\n';
    std::string out;
    int used = 0;
    for (char c : s) {
        // Each slot takes the next value; a slot without a value left vanishes. "Bus #, port #"
        // with the single value 3 gives "Bus 3, port ".
        if (c == '#' && used < count) {
            out += std::to_string(values[used++]);
        } else if (c != '#') {
            out += c;
        }
    }
    return out;
}
}  // namespace

std::string withNumbers(int textNr, long a) {
    const long v[1] = {a};
    return fill(textNr, v, 1);
}

std::string withNumbers(int textNr, long a, long b) {
    const long v[2] = {a, b};
    return fill(textNr, v, 2);
}

std::string withTexts(int textNr, const std::string& a, const std::string& b) {
    std::string out;
    int used = 0;
    // Only the template is scanned, so a "#" or "@" inside an inserted name is copied as it
    // stands.
    for (char c : T(textNr)) {
        if (c == '@') {
            out += '\n';
        } else if (c == '#') {
            out += used == 0 ? a : used == 1 ? b : std::string();
            ++used;
        } else {
            out += c;
        }
    }
    return out;
}

std::string numberAndName(int number, const std::string& name) {
    return name.empty() ? std::to_string(number) : std::to_string(number) + " (" + name + ")";
}

void infoBox(int titleNr, const std::string& text) {
    plat::messageRequester(T(titleNr), text, plat::MbOk | plat::MbIconInfo);
}

void errorBox(int titleNr, const std::string& text) {
    plat::messageRequester(T(titleNr), text, plat::MbOk | plat::MbIconError);
}

bool askYesNo(int titleNr, const std::string& text) {
    return plat::messageRequester(T(titleNr), text, plat::MbYesNo | plat::MbIconQuestion) == plat::IdYes;
}

int fieldNumber(int gadget) {
    const int64_t v = plat::parseIntPrefix(plat::gadgetText(gadget));
    // The clamp to one million either way makes the narrowing to int lossless; a field with
    // 5000000 reads as 1000000.
    return v > 1000000 ? 1000000 : v < -1000000 ? -1000000 : static_cast<int>(v);
}

int strictFieldNumber(int gadget) {
    const std::string s = plat::gadgetText(gadget);
    long v = 0;
    for (char c : s) {
        // Blanks are skipped wherever they stand, so "1 2" reads as 12.
        if (c == ' ') continue;
        if (c < '0' || c > '9') return -1;
        v = v * 10 + (c - '0');
        // Tested after each digit, so v cannot overflow however long the text is; 1000001 and
        // above count as invalid.
        if (v > 1000000) return -1;
    }
    return static_cast<int>(v);
}

void setStoredText(int gadget, int limit, const std::string& text) {
    // The larger of the two lengths wins: limit 8 with a stored text of 12 characters allows 12.
    // It is set before the text goes in.
    plat::setStringMaxLength(gadget, std::max(limit, static_cast<int>(plat::utf8Length(text))));
    plat::setGadgetText(gadget, text);
}

bool nameAcceptable(int titleNr, int gadget) {
    if (plat::gadgetText(gadget).find(',') == std::string::npos) return true;
    // The same refusal the block dialog gives for a comma in a name.
    infoBox(titleNr, noComma(T(728)));
    plat::setActiveGadget(gadget);
    return false;
}

std::string outOfRange(const std::string& label, long lo, long hi) {
    return outOfRange(label, std::to_string(lo), std::to_string(hi));
}

std::string outOfRange(const std::string& label, const std::string& lo, const std::string& hi) {
    return meldungText(400, {plat::trimBlanks(label), lo, hi});
}

std::string noComma(const std::string& label) {
    return withTexts(976, plat::trimBlanks(label));
}

bool fieldWithin(int titleNr, int gadget, int labelNr, int lo, int hi) {
    const int v = fieldNumber(gadget);
    // A field without a number reads as 0 and so passes whenever lo..hi contains 0.
    if (v >= lo && v <= hi) return true;
    infoBox(titleNr, outOfRange(T(labelNr), lo, hi));
    plat::setActiveGadget(gadget);
    return false;
}

void learnToggle(int toggleGadget, int busGadget) {
    // The mask brings the bus into 0..255; a typed 256 becomes 0.
    const int bus = fieldNumber(busGadget) & 0xFF;
    const int port = portOfBus(bus);
    plat::messageRequester(T(390), withNumbers(391, bus, port), plat::MbOk | plat::MbIconInfo);
    plat::setGadgetState(toggleGadget, 0);
}

void tip(int gadget, int titleNr, int textNr, int icon) {
    plat::setGadgetBalloonToolTip(gadget, T(titleNr), textNr < 0 ? std::string(" ") : T(textNr), icon);
}

void fieldRows(const std::vector<FieldRow>& rows) {
    for (const FieldRow& r : rows) {
        plat::textGadget(r.caption, 10, r.captionY, 130, r.captionH, T(r.captionText), plat::GfRight);
        if (r.combo)
            plat::comboGadget(r.gadget, 150, r.y, r.w, 21, plat::GfEditable);
        else
            plat::stringGadget(r.gadget, 150, r.y, r.w, 20, "");
        tip(r.gadget, r.tipTitle, r.tipText);
    }
}

DialogEnd runAddressDialog(const AddressDialog& d, int nummer, int markiert,
                           const std::function<int()>& adresseVorher, const std::function<int()>& uebernehmen,
                           const std::function<void()>& markenWeg, const std::string& vorher, int& ergebnis) {
    // Stays 0 on every way out except Taken.
    ergebnis = 0;
    for (;;) {
        const DialogStep step = nextDialogStep(d.fenster, d.ok, d.abbrechen);
        const plat::Event& e = step.event;
        if (step.closed) {
            // nextDialogStep has already closed the window here and in the cancel branch; what is
            // left is to drop stale events and restore the display.
            dropLeftoverEvents(21);
            StatusMeldungPr(vorher);
            markenWeg();
            editorRedraw();
            return DialogEnd::Closed;
        }
        if (step.cancelled) {
            dropLeftoverEvents(21);
            if (markiert == 0 && d.abbrechenZeichnetNeu)
                editorRedraw();
            else
                markenWeg();
            return DialogEnd::Cancelled;
        }
        if (e.kind == plat::EventGadget) {
            if (e.type == plat::EtChange &&
                std::find(d.ergaenzen.begin(), d.ergaenzen.end(), e.gadget) != d.ergaenzen.end())
                plat::comboAutoComplete(e.gadget);
            if (e.gadget == d.lernen && plat::gadgetState(d.lernen)) learnToggle(d.lernen, d.bus);
        }
        if (!step.ok) continue;
        // An object that gets its first address is drawn anew with it, as is one the dialog did
        // not mark; otherwise the rings come off and the picture is as it was.
        const bool ersteAdresse = nummer > 0 && adresseVorher() == 0 && fieldNumber(d.adresse) != 0;
        const int n = uebernehmen();
        if (nummer > 0) {
            markenWeg();
            if (ersteAdresse || markiert == 0) editorRedraw();
        }
        // On OK the window is still open, since nextDialogStep closes it for cancel and close
        // alone. With 0 the loop goes on and the user can correct the fields.
        if (n != 0) {
            plat::closeWindow(d.fenster);
            ergebnis = n;
            return DialogEnd::Taken;
        }
    }
}

}  // namespace objtools
