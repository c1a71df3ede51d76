// Helpers shared by the layout tests: loading the sample layout and fixtures.
#pragma once
#include <string>

#include "layout/address_index.h"
#include "layout/cell_grid.h"
#include "layout/diagram_reader.h"
#include "layout/operation_state.h"
#include "layout/route_reader.h"
#include "layout/services.h"
#include "layout/tables.h"

// A loco of the list with only its name and SX address.
inline LokDaten namedLoco(const std::string& name, int16_t address) {
    LokDaten l;
    l.name = name;
    l.adresse = address;
    return l;
}

inline std::string samplePath() {
    return std::string(RXV_SOURCE_DIR) + "/data/Stellwerk/Bahnhof.bws";
}
inline std::string fixturePath(const std::string& name) {
    return std::string(RXV_FIXTURES_DIR) + "/" + name;
}

inline void resetLayout() {
    services = ProgramServices{};
    createLayoutTables();
    ListenAnlegenPr();
    createOperationStateTables();
    LokListe.clear();
    GleisbildDateiName.clear();
    FahrstrassenDateiName.clear();
    routeComboEntries.clear();
    addressListLines.clear();
    buttonSize = 10;
}

// Reads a track-diagram file with its detector and route files and builds the grid.
inline bool loadLayout(const std::string& path) {
    GleisbildDateiName = path;
    FahrstrassenDateiName.clear();
    const bool ok = GleisbildDateiLesenPr();
    FahrstrassenDateiLesenPr();
    GleisbildZellenAufbauenPr();
    return ok;
}

inline int entryCount(int bus, int adr, int bit) {
    AddressCell* z = addressCell(bus, adr, bit);
    return z ? z->anzahl : -1;
}

inline bool hasEntry(int bus, int adr, int bit, int art, int nummer) {
    bool found = false;
    forEachAddressEntry(bus, adr, bit, [&](const AdressEintragDaten& e) {
        if (e.art == art && e.nummer == nummer) found = true;
    });
    return found;
}
