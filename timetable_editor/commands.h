// The commands the editor's main loop dispatches to: files, sequences and windows, the
// diagram window, printing, range copies and the sequence import.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

constexpr int kLocoCategoryWindow = 64;
// Written by the loco database program: a category number, a comma and its name per line.
constexpr const char* kLocoCategoryFile = "LokKategorien.dat";

int FahrplanOeffnenPr(const std::string& vorgabe);
int FahrplanWaehlenPr();
int FahrplanZuletztOeffnenPr(const std::string& eintrag);
int SequenzLoeschenPr(int modus);
int SequenzNamenSetzenPr();
int FahrplanHilfePr();
int SequenzImportDateiWaehlenPr();
int LokKategorienAnzeigenPr();
// The rows of window 64's list as the category file holds them now (none without the file).
std::vector<std::string> locoCategoryRows();

// The timetable file a sequence is imported from (chosen by SequenzImportDateiWaehlenPr).
extern std::string SequenzImportQuelle;
// `ausDatei` 0: copy a sequence within the timetable; 1: import from SequenzImportQuelle.
int SequenzImportierenPr(int ausDatei);
// `verschieben` 0 copies, 1 moves a range of actions of the current sequence.
int AktionenBereichKopierenPr(int verschieben);

int FahrplanGleisbildLadenPr();
int GleisbildFensterOeffnenPr();
// The hit test at diagram pixel (x, y): the kind found (0 none); the third argument is not
// read, the mode is always 0 here.
int FahrplanObjektSuchenPr(int x, int y, int = 0, int modus = 0);

// `mitDialog` 1: the printer dialog follows the print dialog; 0: the current printer.
int FahrplanDruckenPr(int mitDialog);
// The head of a printed page for sequence `s`.
int FahrplanSeitenkopfPr(int s);

// The layout was loaded for window 60.
extern int8_t FahrplanGleisbildGeladen;
// Window 60's close box: the window goes with its parts and the diagram image.
void closeDiagramWindow();
// Window 60 is a view of the layout loaded: what it shows apart from it ("" when nothing), and
// the window following it (its title, its picture and the cells its clicks hit).
std::string diagramWindowDifference();
void diagramWindowFollows();
// A left click at (x, y) of the diagram: the hit test and the command menu of the object's
// kind. Returns the hit-test kind.
int diagramClick(int x, int y);
