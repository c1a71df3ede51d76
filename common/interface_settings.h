// The interface settings of window 13 as the locomotive database and the launcher keep them:
// the port gadgets by port presence, the line of ports found, the baud list of an interface
// row, taking the window's gadgets into the port and bus tables, and the KCU bus question.
#pragma once
#include <string>

namespace lokdb {

// enable != 0: the use box (165 + n), interface combo (194 + n) and baud combo (202 + n) of each
// port that is present or whose state is above 1 are enabled, the others cleared and disabled;
// 0 disables all 24. Returns 0.
int ComPortGadgetsFreigebenPr(int enable);
// "Com 1, Com 3": every port present or with a state above 1.
std::string comPortLineText();
// Refills baud combo `baudGadget` with the rates of interface row `row` (1..7) and selects the
// first.
void fillBaudCombo(int baudGadget, int row);
// The bus question of use box `gadget` (166..173): only with a KCU present and the port's
// interface "KORALIS CONTROL UNIT". Returns 0.
int KcuBusUmstellenPr(int gadget, bool kcuPresent);

}  // namespace lokdb

// apply != 0: the window's gadgets into the port settings and the bus assignment.
void ComPortUebernehmenPr(int apply);
