/*
 * Gives the layout code texts, message boxes and bus access through hooks that the surrounding
 * program fills in. Each wrapper looks at its hook at the moment of the call, so a hook connected
 * later takes effect at once, and an empty one leads to a default instead of a call on an empty
 * std::function, which would throw.
 */
#include "layout/calls_ahead.h"

#include "platform/log.h"

LayoutHooks layoutHooks;
std::vector<std::string> FahrstrassenComboEintraege;
std::vector<std::string> AdressListeZeilen;

namespace {
// German words for the texts the layout code shows when no language file is connected.
const char* fallbackText(int n) {
    switch (n) {
        case 29:
            return "Seite";
        case 30:
            return "von";
        case 201:
            return "Lok";
        case 202:
            return "Block";
        case 203:
            return "Weiche";
        case 204:
            return "Weiche-RM";
        case 205:
            return "Signal";
        case 206:
            return "Taster";
        case 207:
            return "Taster-Multi";
        case 208:
            return "LED";
        case 209:
            return "Drehscheibe";
        default:
            return "";
    }
}
}  // namespace

std::string layoutText(int n) {
    if (layoutHooks.text) return layoutHooks.text(n);
    return fallbackText(n);
}

void layoutMessageBox(const std::string& caption, const std::string& text) {
    if (layoutHooks.messageBox)
        layoutHooks.messageBox(caption, text);
    else
        plat::logMessage(caption + ": " + text);
}

bool layoutAskYesNo(const std::string& caption, const std::string& text) {
    if (layoutHooks.askYesNo) return layoutHooks.askYesNo(caption, text);
    return false;
}

// Without a hook the write is dropped, and the caller gets no sign of it.
void layoutQueueBusWrite(int bus, int address, int value, int source) {
    if (layoutHooks.queueBusWrite) layoutHooks.queueBusWrite(bus, address, value, source);
}

int layoutBusValue(int bus, int address) {
    // The range is tested before the hook, so a connected bus image is asked only for bus 0..8 and
    // address 0..128, ends included.
    if (bus < 0 || bus > 8 || address < 0 || address > 128 || !layoutHooks.busValue) return 0;
    return layoutHooks.busValue(bus, address);
}
