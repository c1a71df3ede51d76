// Reading the route file (".fs") of the current layout into FahrstrasseTabelle and the
// route lists.
#pragma once

// Reads FahrstrassenDateiName (derived from GleisbildDateiName when empty). The route
// table is always created anew: a layout without a route file has no routes. Result 0.
int FahrstrassenDateiLesenPr();
