// Reading the route file (".fs") of the current layout into FahrstrasseTabelle and the
// route lists.
#pragma once
#include <string>
#include <vector>

// Reads FahrstrassenDateiName (derived from GleisbildDateiName when empty). The route
// table is always created anew: a layout without a route file has no routes. Result 0.
int FahrstrassenDateiLesenPr();

// The reader itself, for every program: fills the route table and lists as above and
// returns the items "nnn  name" of the defined routes (the desk's combo shows them). With
// `lookUpLocos` a loco state row of an activation takes the loco's address from LokListe.
std::vector<std::string> readRouteFile(bool lookUpLocos);
// The route editor's form of the reader: the delay is kept in tenths of a second (value
// times 10, rounded) and loco rows get no loco number. Off: the desk's form (milliseconds).
extern bool routeReaderEditorForm;
