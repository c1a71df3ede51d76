/*
 * Moves interface settings between a window's gadgets and the shared port and bus tables. Gadgets
 * are addressed as a base plus the port or bus number, so 165 + n, 194 + n and 202 + n belong to
 * the same port n. What may be edited follows from ComPortTabelle and PortTabelle, and the baud
 * lists come from the interface table. Choices reach the settings only through
 * ComPortUebernehmenPr, whereas unticking a KCU port clears its keep flag at once.
 */
#include "common/interface_settings.h"

#include "common/interface_table.h"
#include "common/language.h"
#include "common/shared_preferences.h"
#include "platform/gui.h"
#include "platform/text.h"

namespace lokdb {

int ComPortGadgetsFreigebenPr(int enable) {
    for (int n = 1; n <= kPortCount; ++n) {
        const bool found = ComPortTabelle[n].present != 0 || PortTabelle[n].zustand > 1;
        const bool on = enable != 0 && found;
        // Only the use box loses its tick; both combos keep their selection. With enable 0 the
        // ticks stay too, and the gadgets are merely disabled.
        if (enable != 0 && !found) plat::setGadgetState(165 + n, 0);
        for (int g : {165 + n, 194 + n, 202 + n}) plat::disableGadget(g, !on);
    }
    return 0;
}

std::string comPortLineText() {
    std::string line;
    for (int n = 1; n <= kPortCount; ++n) {
        if (ComPortTabelle[n].present == 0 && PortTabelle[n].zustand <= 1) continue;
        line += (line.empty() ? "Com " : ", Com ") + std::to_string(n);
    }
    return line;
}

void fillBaudCombo(int baudGadget, int row) {
    plat::clearGadgetItems(baudGadget);
    // An unknown row gives no rates and leaves the combo empty, as does any row before
    // SchnittstellenTabelleLesenPr has filled the table.
    for (int32_t baud : interfaceBaudRates(row)) plat::addGadgetItem(baudGadget, -1, std::to_string(baud));
    plat::setGadgetState(baudGadget, 0);
}

int KcuBusUmstellenPr(int gadget, bool kcuPresent) {
    if (!kcuPresent || gadget < 166 || gadget > 173) return 0;
    const int port = gadget - 165;
    // The interface combo lies 29 above the use box: 166 + 29 = 195 for port 1.
    std::string type = plat::trimBlanks(plat::gadgetText(gadget + 29));
    for (char& c : type) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (type != "KORALIS CONTROL UNIT") return 0;
    if (plat::gadgetState(gadget)) {
        const int answer = plat::messageRequester(
            SetupTextTabelle[1],
            SetupTextTabelle[188] + std::to_string(port) + SetupTextTabelle[189] + "        ", plat::MbYesNo);
        if (answer != plat::IdYes) return 0;
        // Combo entries count from 0, so port 3 is entry 2. Of buses 1..8 only the ticked ones
        // move to the port.
        plat::setGadgetState(227, port - 1);
        for (int n = 1; n <= 8; ++n)
            if (plat::gadgetState(218 + n)) plat::setGadgetState(210 + n, port - 1);
    } else {
        PortTabelle[port].behalten = 0;
    }
    return 0;
}

}  // namespace lokdb

void ComPortUebernehmenPr(int apply) {
    if (apply == 0) return;
    for (int n = 1; n <= kPortCount; ++n) {
        ComPortTabelle[n].used = static_cast<int8_t>(plat::gadgetState(165 + n) ? 1 : 0);
        // Type and baud are stored as the combo's 0-based position, so baud holds an index into
        // the rate list and not the rate itself.
        ComPortTabelle[n].typ = static_cast<int8_t>(plat::gadgetState(194 + n));
        ComPortTabelle[n].baud = plat::gadgetState(202 + n);
    }
    auto portOf = [](int gadget) { return static_cast<int8_t>(plat::gadgetNumber(gadget)); };
    for (int n = 1; n <= 8; ++n) {
        BusZuordnungTabelle[n].port = portOf(210 + n);
        BusZuordnungTabelle[n].aktiv = static_cast<int8_t>(plat::gadgetState(218 + n) ? 1 : 0);
        BusZuordnungTabelle[n].sx1 = static_cast<int8_t>(plat::gadgetState(246 + n) ? 1 : 0);
    }
    BusZuordnungTabelle[0].port = portOf(227);
    BusZuordnungTabelle[0].aktiv = static_cast<int8_t>(plat::gadgetState(228) ? 1 : 0);
}
