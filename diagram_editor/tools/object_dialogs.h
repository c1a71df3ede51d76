// Helpers the property dialogs and commands of the object tools share: message texts with
// number slots, the boxes they show, the fields they read and the learn toggle.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/image.h"

namespace objtools {

// A drawing pass on the diagram picture or on the preview layer over it (exclusive-or), with the
// layout's drawers pointed at it; the previous target comes back at the end.
class ToolDrawing {
  public:
    explicit ToolDrawing(int image, bool exclusiveOr = false);
    ~ToolDrawing();
    ToolDrawing(const ToolDrawing&) = delete;
    ToolDrawing& operator=(const ToolDrawing&) = delete;
    explicit operator bool() const { return static_cast<bool>(pass_); }

  private:
    plat::DrawPass pass_;
    int vorher_;
    bool xor_;
};

// A language text with "@" turned into line feeds and each "#" filled with the next value.
std::string withNumbers(int textNr, long a);
std::string withNumbers(int textNr, long a, long b);
// The same with the slots filled with texts (a name with its number, a count); slots beyond the
// second stay empty.
std::string withTexts(int textNr, const std::string& a, const std::string& b = std::string());
// "12 (name)", or "12" for an object without a name: how questions and messages name an object.
std::string numberAndName(int number, const std::string& name);
// Boxes with a language-text title.
void infoBox(int titleNr, const std::string& text);
void errorBox(int titleNr, const std::string& text);
bool askYesNo(int titleNr, const std::string& text);
// The decimal value a field starts with (0 for none).
int fieldNumber(int gadget);
// The decimal value, or -1 when the field holds anything else than digits (blank is 0).
int strictFieldNumber(int gadget);
// Puts a stored text into a field whose typing stops at `limit` characters: a longer text the
// program holds (from a file, or a number wider than the field) widens the limit so that it is
// shown, and kept on OK, whole.
void setStoredText(int gadget, int limit, const std::string& name);
// The separator of the diagram file's records: the name and text fields refuse it as it is typed.
inline constexpr const char* kDiagramSeparator = ",";
// Refuses a name with a comma (the files separate fields with it); true when the name is fine.
bool nameAcceptable(int titleNr, int gadget);
// The refusal of a value outside lo..hi, naming the field by its label.
std::string outOfRange(const std::string& label, long lo, long hi);
std::string outOfRange(const std::string& label, const std::string& lo, const std::string& hi);
// The refusal of a comma in a field, naming the field by its label.
std::string noComma(const std::string& label);
// A field whose value lies outside lo..hi is refused in a box titled titleNr, naming it by the
// label text labelNr, and gets the focus; true when the value lies inside.
bool fieldWithin(int titleNr, int gadget, int labelNr, int lo, int hi);
// The learn toggle: the editor runs no interface, so it explains that and goes up again.
void learnToggle(int toggleGadget, int busGadget);
// Balloon tooltip from language texts.
void tip(int gadget, int titleNr, int textNr, int icon = 1);
// A caption on the left (text, right-aligned, x 10, 130 wide) and its field beside it at x 150,
// with a balloon tooltip: one row of the turnout and signal dialogs.
struct FieldRow {
    int caption, captionY, captionH, captionText;
    int gadget, y, w;
    bool combo;  // an editable combo, else a string field
    int tipTitle, tipText;
};
void fieldRows(const std::vector<FieldRow>& rows);

// The dialog of an object with an address (turnout, signal): its window and gadgets.
struct AddressDialog {
    int fenster, ok, abbrechen, lernen;
    int bus, adresse;
    std::vector<int> ergaenzen;  // the combos that complete typed text from their lists
    // Cancel draws the diagram anew when the dialog marked nothing (else it removes the rings).
    bool abbrechenZeichnetNeu;
};
enum class DialogEnd { Taken, Cancelled, Closed };
// Runs the dialog's loop for object `nummer` (0: a new one), `markiert` being the object the
// dialog marked (0 none): `adresseVorher` gives the stored address before OK, `uebernehmen`
// takes the fields (the number, 0 keeps the dialog open) and `markenWeg` removes the rings.
// The closed window puts `vorher` back into the status line. `ergebnis` receives the number
// taken.
DialogEnd runAddressDialog(const AddressDialog& d, int nummer, int markiert,
                           const std::function<int()>& adresseVorher, const std::function<int()>& uebernehmen,
                           const std::function<void()>& markenWeg, const std::string& vorher, int& ergebnis);

// The language text.
const std::string& t(int n);

}  // namespace objtools
