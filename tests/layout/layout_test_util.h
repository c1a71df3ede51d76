// Helpers shared by the layout tests: loading the sample layout and fixtures.
#pragma once
#include <map>
#include <string>

#include "layout/address_index.h"
#include "layout/cell_grid.h"
#include "layout/diagram_reader.h"
#include "layout/operation_state.h"
#include "layout/route_reader.h"
#include "layout/services.h"
#include "layout/tables.h"
#include "platform/text.h"
#include "tests/support/language_texts.h"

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
// The desk's texts of one language file (from the source root), connected as the desk connects
// them: the layout code's words in that language.
inline void useDeskTexts(const char* file) {
    const std::map<int, std::string> texts = langtest::readLanguageFile(file);
    services.text = [texts](int n) {
        const auto it = texts.find(n);
        return it == texts.end() ? std::string() : plat::cp1252ToUtf8(it->second);
    };
}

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
