/*
 * Builds the editor's list of routes: the shared reader loads the route file into
 * FahrstrasseTabelle, and qualifying routes are copied out in ascending order.
 */
#include "timetable_editor/route_names.h"

#include <algorithm>

#include "layout/diagram_reader.h"
#include "layout/file_names.h"
#include "layout/route_reader.h"
#include "layout/tables.h"
#include "platform/text.h"

std::vector<FahrstrassenNameDaten> FahrstrassenNamenListe;
int8_t FahrstrassenNamenVorhanden = 0;

int FahrplanFahrstrassenLesenPr() {
    FahrstrassenDateiName = routeFileNameFor(GleisbildDateiName);
    readRouteFile(false);
    FahrstrassenNamenListe.clear();
    FahrstrassenNamenVorhanden = 0;
    // For an empty table last is -1 and the loop never runs.
    const int last = std::min<int>(kMaxRoute, static_cast<int>(FahrstrasseTabelle.size()) - 1);
    for (int r = 1; r <= last; ++r) {
        const FahrstrasseDaten& fs = FahrstrasseTabelle[static_cast<size_t>(r)];
        // The activation element must carry this route's own number, otherwise the route is left
        // out.
        if (!fs.ersteAktivierung || fs.ersteAktivierung->fahrstrasse != r) continue;
        FahrstrassenNameDaten e;
        e.nummer = static_cast<int16_t>(r);
        e.text = plat::zeroPad(r, 3);
        if (!fs.name.empty()) e.text += "  " + fs.name;
        FahrstrassenNamenListe.push_back(e);
        FahrstrassenNamenVorhanden = 1;
    }
    return 0;
}
