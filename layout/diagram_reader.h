// Reading a layout's track-diagram file (".bws") and its detector file (".drm") into the
// tables of layout/tables.h, then building the address index.
#pragma once
#include <string>

// Reads the file named by GleisbildDateiName. A file that opens replaces the current
// layout (tables, drawing lists, index, routes and detector flags start empty); a file
// that does not open changes nothing and gives false.
bool GleisbildDateiLesenPr();
// The bus of the last turnout the reader took; 1 until a layout with turnouts has been read.
extern int GleisbildBus;
// Reads the detector file of GleisbildDateiName; false (tables unchanged) when missing.
bool DrmDateiLesenPr();

// Field cutters: the text from `start` (1-based) up to the next separator; FeldPosition
// becomes the separator's 1-based position, or 0 (and the text empty) when none follows.
std::string FeldSchneidenKommaPr(const std::string& zeile, int start);
std::string FeldSchneidenSemikolonPr(const std::string& zeile, int start);
std::string FeldSchneidenTextPr(const std::string& zeile, int start);

// Sub-line parsers: (line, object number).
void BlockBezeichnerLesenPr(const std::string& zeile, int block);
void BlockPfeileLesenPr(const std::string& zeile, int block);
void BlockSegmenteLesenPr(const std::string& zeile, int block);
void WeicheZellenLesenPr(const std::string& zeile, int weiche);
void SignalZellenLesenPr(const std::string& zeile, int signal);
void TasterZellenLesenPr(const std::string& zeile, int taster);
void LedZellenLesenPr(const std::string& zeile, int led);
void VAnzeigeZellenLesenPr(const std::string& zeile, int anzeige);
void SchrankeZellenLesenPr(const std::string& zeile, int schranke);

// 1 when the signal kind uses a second bit (kinds 3, 4 and 6).
int SignalZweiBitPr(int art);

// File-name helpers: `text` with every `from` replaced by `to`, ignoring case.
std::string replaceIgnoringCase(const std::string& text, const std::string& from, const std::string& to);
// Decimal number as the files write it: blanks and tabs, optional sign, digits.
long long layoutNumber(const std::string& s);
// "STELLWERK\X.DRM" / "STELLWERK\X.FS" derived from a layout name.
std::string drmFileNameFor(const std::string& layoutName);
std::string routeFileNameFor(const std::string& layoutName);
