// The routes the timetable editor offers by number and name, read from the route file of
// the loaded layout.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct FahrstrassenNameDaten {
    int16_t nummer = 0;
    std::string text;  // the number in three digits, then two blanks and the name if it has one
};
extern std::vector<FahrstrassenNameDaten> FahrstrassenNamenListe;
extern int8_t FahrstrassenNamenVorhanden;  // the list has an entry

// Reads the route file beside GleisbildDateiName through the shared route reader (locos in
// state rows not looked up) and makes the name list anew: every route with an activation
// element. A layout without a route file offers no routes.
int FahrplanFahrstrassenLesenPr();
