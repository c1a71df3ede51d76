// What the parts of the route engine share: numbers, rows and trace lines.
#pragma once
#include <string>
#include <vector>

#include "layout/tables.h"

namespace routeengine {

// Columns joined by line feeds.
std::string columns(const std::vector<std::string>& cols);
// Line feeds removed.
std::string flat(const std::string& text);
// Time "%hh:%ii:%ss" for the first column.
std::string now();
// A line of "RX_TRACE.TXT" (while the trace switch is on).
void rxTraceLine(const std::string& text);
// True when the object protocol watches this route.
bool watchesRoute(int route);
// The route's activation or deactivation element, carried out one at a time.
struct ElementResult {
    std::string trace;     // the columns after the step header; empty: no row
    std::string object;    // the object-protocol text, made for every element
    bool watched = false;  // the protocol's choice is this route or this element's object
    std::string rxNote;    // what "RX_TRACE.TXT" adds to the trace text (blocks)
};
ElementResult carryOutElement(int route, const FahrstrassenElementDaten& e, const std::string& loco,
                              bool deactivating);

}  // namespace routeengine
