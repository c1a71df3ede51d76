// Procedures of the editor's frame, view and object tools that the file commands call. Each is
// defined in the file of its own unit; until that unit is built, a stub stands there.
#pragma once
#include <cstdint>
#include <list>
#include <string>

constexpr int kEditorHauptFenster = 0;     // the editor's main window
constexpr int kBlockListeFensterNr = 36;   // the block list window
constexpr int kWeicheListeFensterNr = 41;  // the turnout list window

// The window title's program part (editors/window_title.cpp).
std::string FensterTitelPr();
// The recently used diagrams, newest first, and the menu bar built with them (furniture.cpp).
extern std::list<std::string> LetzteDateienListe;
void GleisbildMenueErstellenPr();
// The block and turnout list windows filled again (list_windows.cpp).
void BlockListeFensterPr(int8_t neu);
void WeicheListeFensterPr(int8_t neu);
// The next filling of the detector list takes every mark from its table: the diagram was replaced
// (read, New, import), so the marks shown belong to the old one (bus_change.cpp).
void detectorListMarksFromTable();
// The object tools' cell helpers (editor_tools.cpp).
void BlockMarkenZellenAufbauenPr();
void TasterZellenSortierenPr();
void LedZellenSortierenPr();
