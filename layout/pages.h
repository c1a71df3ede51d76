// Page layouts of the diagram: the image is a grid of screen-sized pages; seven layouts
// from 2 x 2 to 5 x 5 pages. Scrolling moves the view through the program's services
// (layout/services.h), so no widget code is linked here.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct PageLayout {
    int32_t spalten = 0;
    int32_t zeilen = 0;
    int32_t breite = 0;  // pixels
    int32_t hoehe = 0;
};

struct PageOrigin {
    int32_t x = 0;
    int32_t y = 0;
};

extern PageLayout SeitenLayoutTabelle[8];  // layouts 1..7
extern int16_t SeitenLayout;               // current layout (the desk uses 7)
extern int16_t SeitenAnzahl;
extern std::vector<PageOrigin> SeitenListe;
extern int32_t GleisbildScrollX;
extern int32_t GleisbildScrollY;
extern int32_t GleisbildScrollMaxX;
extern int32_t GleisbildScrollMaxY;

// Screen size used for a page: the primary screen capped at 1280 x 1024.
extern int32_t pageScreenWidth;
extern int32_t pageScreenHeight;

// Language texts around the page number in the page text (the route editor uses 47 and 48).
extern int pageTextFirst;
extern int pageTextSecond;

// The page shown last (1 until a page is chosen).
extern int shownPage;
// The page text of the status bar for the page shown, in the current language.
std::string pageStatusText();

int SeitenLayoutBerechnenPr();
void SeiteWechselnPr(int seite);
void GleisbildScrollenPr(int taste, int schritt);
