/*
 * Keeps the interface kinds with their baud rates and the run-time records of the serial ports.
 * SchnittstellenTabelleLesenPr flattens the constant kinds into a row table and one shared rate
 * list, and interfaceBaudRates reads a row's run back from it, so the build has to come first. The
 * probe records in ComPortTabelle which ports could be opened, while opened handles live in
 * PortTabelle and are released there by the close function.
 */
#include "common/interface_table.h"

#include "common/shared_preferences.h"

SchnittstellenTypZeile SchnittstellenTypTabelle[kInterfaceRows + 1];
std::vector<int32_t> BaudListe;
PortDaten PortTabelle[kPortCount + 1];
uint8_t SchnittstellenFlagTabelle[kPortCount + 1];

namespace {

struct InterfaceKind {
    const char* name;
    std::vector<int32_t> rates;
    int8_t typ;
};

// The position decides the row number (first entry is row 1), and settings store that row minus 1,
// so reordering entries would change the meaning of saved settings.
const InterfaceKind kInterfaceKinds[kInterfaceRows] = {
    {"VAKO Tervix III", {230400, 115200, 57600, 38400, 19200}, SchnittstellenTypSxPcSchnell},
    {"VAKO Tervix II", {57600, 38400, 19200}, SchnittstellenTypSxPc},
    {"VAKO Tervix", {19200, 9600}, SchnittstellenTypSxPc},
    {"MÜT MC2004", {38400, 19200}, SchnittstellenTypMc2004},
    {"VAKO TVX852", {57600, 38400, 19200}, SchnittstellenTypTvx852},
    {"Standard (66842, 66824, TVX825)", {57600, 38400, 19200, 9600}, SchnittstellenTypSxPc},
    {"Koralis Control Unit", {230400}, SchnittstellenTypKcu},
};

void closeHandle(PortDaten& p) {
    // The hook gets the raw handle, so it has to run before the reset destroys the port object.
    if (p.typ == SchnittstellenTypMc2004) Mc2004EndePr(p.handle.get());
    p.handle.reset();  // closes the port
}

}  // namespace

void resetPortTable() {
    for (PortDaten& p : PortTabelle) {
        p.handle.reset();
        p.zustand = 0;
        p.reserviert1 = p.pollAdresse = p.typ = p.letzteZeit = p.reserviert2 = p.behalten = 0;
    }
}

int SchnittstellenTabelleLesenPr() {
    BaudListe.clear();
    for (int row = 1; row <= kInterfaceRows; ++row) {
        const InterfaceKind& k = kInterfaceKinds[row - 1];
        SchnittstellenTypZeile& z = SchnittstellenTypTabelle[row];
        z.name = k.name;
        // The list's size before the insert is the row's start. Row 1 puts five rates and a 0 at
        // 0..5, so row 2 starts at 6 and row 3 at 10.
        z.ersteBaud = static_cast<int32_t>(BaudListe.size());
        BaudListe.insert(BaudListe.end(), k.rates.begin(), k.rates.end());
        BaudListe.push_back(0);
        z.typ = k.typ;
    }
    for (int n = 1; n <= kPortCount; ++n) SchnittstellenFlagTabelle[n] = 1;
    return 0;
}

std::vector<int32_t> interfaceBaudRates(int row) {
    std::vector<int32_t> out;
    if (row < 1 || row > kInterfaceRows) return out;
    const int32_t first = SchnittstellenTypTabelle[row].ersteBaud;
    // Still -1 while the table has not been built.
    if (first < 0) return out;
    for (size_t i = static_cast<size_t>(first); i < BaudListe.size() && BaudListe[i] != 0; ++i)
        out.push_back(BaudListe[i]);
    return out;
}

int ComPortsPruefenPr() {
    for (int n = 1; n <= kPortCount; ++n) {
        // A port in state 4 is not probed and keeps its earlier present mark.
        if (PortTabelle[n].zustand == 4) continue;
        plat::SerialPort port;
        // Every failure to open counts as not present, whatever its cause.
        const bool offen = port.open("com" + std::to_string(n) + ":9600,n,8,1") == plat::SerialStatus::Ok;
        ComPortTabelle[n].present = offen ? 1 : 0;
        port.close();
    }
    return 0;
}

int ComPortSchliessenPr(int port) {
    if (port >= 1) {
        if (port > kPortCount) return 0;
        closeHandle(PortTabelle[port]);
        PortTabelle[port].zustand = PortZustandGeschlossen;
        return 0;
    }
    // Only ports with a handle are closed here, but the second loop gives all eight state 1,
    // including those that were never open. The other fields of the records keep their values.
    for (int n = 1; n <= kPortCount; ++n)
        if (PortTabelle[n].handle) closeHandle(PortTabelle[n]);
    for (int n = 1; n <= kPortCount; ++n) PortTabelle[n].zustand = PortZustandGeschlossen;
    return 0;
}

int Mc2004EndePr(plat::SerialPort*) {
    return 0;
}

int Mc2004InitPr(int, plat::SerialPort*) {
    return 0;
}

int Tvx852InitPr(int, plat::SerialPort*) {
    return 0;
}
