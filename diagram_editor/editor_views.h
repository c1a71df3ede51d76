// The editor's views and the one point where they follow their tables (common/views.h): the
// five object lists, the address overview, the detector list, the drawing and the main
// window's title.
#pragma once
#include <string>
#include <vector>

#include "common/views.h"
#include "platform/image.h"

// Registers every view of the editor (start-up).
void addEditorViews();
// The list windows and the address overview (list_windows.cpp), the detector list
// (bus_change.cpp).
void addListViews();
void addDetectorView();
// The palettes (edit_modes.cpp) and the bus change window (bus_change.cpp): their texts.
void addPaletteViews();
void addBusChangeView();
// The address overview as a view, and its window opened anew (address_list.cpp).
views::View addressOverviewView();
void addressOverviewOpened();
// The picture has just been drawn whole from the tables (editorRedraw).
void noteDiagramDrawn();
// The picture was drawn from the tables as they are now.
bool diagramPictureCurrent();
// The main window's caption as the diagram and the language give it (files.cpp).
std::string editorTitle();
// A list gadget whose rows ("\n" before each column's text) were `gezeigt` shows `soll`: only
// the rows that differ are written, rows beyond are added (their backgrounds alternating from
// `gerade`) or removed. `gezeigt` is then `soll`.
void showListRows(int gadget, std::vector<std::string>& gezeigt, const std::vector<std::string>& soll,
                  plat::Colour gerade, plat::Colour ungerade);
