// Reading a layout's track-diagram file (".bws") and its detector file (".drm") into the
// tables of layout/tables.h, then building the address index.
#pragma once
#include <cstdint>
#include <string>

// Reads the file named by GleisbildDateiName. A file that opens replaces the current
// layout (tables, drawing lists, index, routes and detector flags start empty); a file
// that does not open changes nothing and gives false.
bool GleisbildDateiLesenPr();
// The bus of the last turnout the reader took; 1 until a layout with turnouts has been read.
extern int GleisbildBus;
// Reads the detector file of GleisbildDateiName; false (tables unchanged) when missing.
bool DrmDateiLesenPr();

// Field cutters (FeldPosition is the separator's position the next field starts after): the text from `start`
// (1-based) up to the next separator; FeldPosition becomes the separator's 1-based position, or 0 (and the
// text empty) when none follows.
std::string FeldSchneidenKommaPr(const std::string& zeile, int start);
std::string FeldSchneidenSemikolonPr(const std::string& zeile, int start);
std::string FeldSchneidenTextPr(const std::string& zeile, int start);

// Sub-line parsers: (line, object number, page). Page 0 reads a file of the current version;
// a page from 1 on (the import of the older version) moves the positions onto that page of
// the current page layout and adds to the object's run line by line ("import counting").
void BlockBezeichnerLesenPr(const std::string& zeile, int block, int seite = 0);
void BlockPfeileLesenPr(const std::string& zeile, int block, int seite = 0);
void BlockSegmenteLesenPr(const std::string& zeile, int block, int seite = 0);
void WeicheZellenLesenPr(const std::string& zeile, int weiche, int seite = 0);
void SignalZellenLesenPr(const std::string& zeile, int signal, int seite = 0);
void TasterZellenLesenPr(const std::string& zeile, int taster, int seite = 0);
void LedZellenLesenPr(const std::string& zeile, int led, int seite = 0);
void VAnzeigeZellenLesenPr(const std::string& zeile, int anzeige, int seite = 0);
void SchrankeZellenLesenPr(const std::string& zeile, int schranke);

// Offset of the page being imported, in grid units (5 pixels); 0, 0 for page 0.
struct SeitenVersatzDaten {
    int32_t x = 0;
    int32_t y = 0;
};
extern SeitenVersatzDaten SeitenVersatz;
// Page size of the older version in grid units (188 x 104 at start; the import dialog sets it).
extern int32_t V2SeitenBreite;
extern int32_t V2SeitenHoehe;
// SeitenVersatz := the offset of page n in the current page layout (unchanged for a layout
// outside 1..7); a page beyond the layout's pages goes on to the right in its last row.
// Answers false, and leaves the offset unchanged, for a page whose offset lies beyond the
// cell grid: nothing of it could be placed on the diagram.
bool SeitenVersatzPr(long long seite);
// True when page n of the current page layout can be placed: n >= 1 and its offset inside
// the cell grid (always true for a layout outside 1..7, which adds no offset).
bool pagePlaceable(long long seite);

// Removes, in every block's run, a segment equal to an earlier one of the same run (a reversed
// one is no repeat); every run that starts after a removed segment moves down, whatever the
// order of the runs in the list.
void removeRepeatedBlockSegments();

// 1 when the signal kind uses a second bit (kinds 3, 4 and 6).
int SignalZweiBitPr(int art);

// File-name helpers: `text` with every `from` replaced by `to`, ignoring case.
std::string replaceIgnoringCase(const std::string& text, const std::string& from, const std::string& to);
// Decimal number as the files write it: blanks and tabs, optional sign, digits.
long long layoutNumber(const std::string& s);
