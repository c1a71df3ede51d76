// Helpers the property dialogs and commands of the object tools share: message texts with
// number slots, the boxes they show, the fields they read and the learn toggle.
#pragma once
#include <cstdint>
#include <string>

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
// Puts a stored name into a name field whose typing stops at `limit` characters: a longer name
// from the file widens the limit so that it is shown, and kept on OK, whole.
void setNameField(int gadget, int limit, const std::string& name);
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
// Discards up to n pending window events.
void discardEvents(int n);
// The language text.
const std::string& t(int n);

}  // namespace objtools
