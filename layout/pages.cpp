/*
 * Computes the grid of diagram pages from the screen size and moves the view over it.
 * SeitenLayoutBerechnenPr fills the page origins and scroll limits, which page changes and
 * scrolling then read, so it has to run before a page can be chosen and again when SeitenLayout
 * changes. Both ways of moving store the new position first and then hand it to the diagram view.
 */
#include "layout/pages.h"

#include <algorithm>
#include <string>

#include "layout/services.h"

namespace {
constexpr int32_t kMaxScreenWidth = 1280;
constexpr int32_t kMaxScreenHeight = 1024;
// Indexed by layout number; entry 0 is a filler, since layouts count from 1.
constexpr int kColumns[8] = {0, 2, 3, 3, 4, 4, 5, 5};
constexpr int kRows[8] = {0, 2, 2, 3, 3, 4, 4, 5};
}  // namespace

// Until the program computes them, the layouts carry the sizes of a 1280 x 1024 screen.
PageLayout SeitenLayoutTabelle[8] = {
    {0, 0, 0, 0},       {2, 2, 2560, 2048}, {3, 2, 3840, 2048}, {3, 3, 3840, 3072},
    {4, 3, 5120, 3072}, {4, 4, 5120, 4096}, {5, 4, 6400, 4096}, {5, 5, 6400, 5120},
};
int16_t SeitenLayout = 7;
int16_t SeitenAnzahl = 25;
std::vector<PageOrigin> SeitenListe;
int32_t GleisbildScrollX = 0;
int32_t GleisbildScrollY = 0;
int32_t GleisbildScrollMaxX = 4 * kMaxScreenWidth;
int32_t GleisbildScrollMaxY = 4 * kMaxScreenHeight;
int32_t pageScreenWidth = kMaxScreenWidth;
int32_t pageScreenHeight = kMaxScreenHeight;
int pageTextFirst = 29;
int pageTextSecond = 30;
int shownPage = 1;

int SeitenLayoutBerechnenPr() {
    int w = kMaxScreenWidth, h = kMaxScreenHeight;
    if (services.screen) {
        const ScreenMetrics screen = screenMetrics();
        w = screen.width;
        h = screen.height;
    }
    // At least one pixel, so page sizes never become zero or negative; at most 1280 x 1024, so a
    // larger screen still gets pages of that size.
    pageScreenWidth = std::max(1, std::min(w, kMaxScreenWidth));
    pageScreenHeight = std::max(1, std::min(h, kMaxScreenHeight));
    for (int l = 1; l <= 7; ++l) {
        SeitenLayoutTabelle[l] = {kColumns[l], kRows[l], kColumns[l] * pageScreenWidth,
                                  kRows[l] * pageScreenHeight};
    }
    SeitenListe.clear();
    // The two pages stand side by side; GleisbildScrollMaxX and GleisbildScrollMaxY are not
    // recomputed on this path.
    if (SeitenLayout < 1 || SeitenLayout > 7) {
        // An unknown layout keeps two pages and the old limits.
        SeitenAnzahl = 2;
        SeitenListe.push_back({0, 0});
        SeitenListe.push_back({pageScreenWidth, 0});
        return 0;
    }
    const PageLayout& lay = SeitenLayoutTabelle[SeitenLayout];
    SeitenAnzahl = static_cast<int16_t>(lay.spalten * lay.zeilen);
    // Pages are numbered row by row from 1. With 5 columns of 1280 x 1024, page 7 has k - 1 = 6,
    // so column 1 and row 1: origin 1280, 1024.
    for (int k = 1; k <= SeitenAnzahl; ++k)
        SeitenListe.push_back(
            {((k - 1) % lay.spalten) * pageScreenWidth, ((k - 1) / lay.spalten) * pageScreenHeight});
    // The limit is the origin of the last column, not the image width: 5 columns of 1280 give
    // 5120, where the last page just fills the view.
    GleisbildScrollMaxX = (lay.spalten - 1) * pageScreenWidth;
    GleisbildScrollMaxY = (lay.zeilen - 1) * pageScreenHeight;
    return 0;
}

std::string pageStatusText() {
    return languageText(pageTextFirst) + " " + std::to_string(shownPage) + " " +
           languageText(pageTextSecond) + " " + std::to_string(SeitenAnzahl);
}

void SeiteWechselnPr(int seite) {
    // SeitenAnzahl starts at 25 while SeitenListe is still empty, so the list's own size is
    // checked as well.
    if (seite < 1 || seite > SeitenAnzahl || seite > static_cast<int>(SeitenListe.size())) return;
    GleisbildScrollX = SeitenListe[seite - 1].x;
    GleisbildScrollY = SeitenListe[seite - 1].y;
    setDiagramScrollPosition(GleisbildScrollX, GleisbildScrollY);
    shownPage = seite;
    showPageStatus(pageStatusText());
}

// Codes 37 and 39 move left and right, 38 and 40 up and down, held between 0 and the limits. The
// shown page number and its status text do not follow this scrolling.
void GleisbildScrollenPr(int taste, int schritt) {
    if (!mainWindowActive()) return;
    switch (taste) {
        case 37:
            GleisbildScrollX = std::max(0, GleisbildScrollX - schritt);
            break;
        case 38:
            GleisbildScrollY = std::max(0, GleisbildScrollY - schritt);
            break;
        case 39:
            GleisbildScrollX = std::min(GleisbildScrollMaxX, GleisbildScrollX + schritt);
            break;
        case 40:
            GleisbildScrollY = std::min(GleisbildScrollMaxY, GleisbildScrollY + schritt);
            break;
        default:
            return;
    }
    setDiagramScrollPosition(GleisbildScrollX, GleisbildScrollY);
}
