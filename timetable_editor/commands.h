// The commands the editor's main loop dispatches to: files, sequences and windows, the
// diagram window, printing, range copies and the sequence import.
#pragma once
#include <cstdint>
#include <string>

constexpr int kLocoCategoryWindow = 64;

int FahrplanOeffnenPr(const std::string& vorgabe);
int FahrplanWaehlenPr();
int FahrplanZuletztOeffnenPr(const std::string& eintrag);
int SequenzLoeschenPr(int modus);
int SequenzNamenSetzenPr();
int FahrplanHilfePr();
int SequenzImportDateiWaehlenPr();
int LokKategorienAnzeigenPr();

// The timetable file a sequence is imported from (chosen by SequenzImportDateiWaehlenPr).
extern std::string SequenzImportQuelle;
// `ausDatei` 0: copy a sequence within the timetable; 1: import from SequenzImportQuelle.
int SequenzImportierenPr(int ausDatei);
// `verschieben` 0 copies, 1 moves a range of actions of the current sequence.
int AktionenBereichKopierenPr(int verschieben);

int FahrplanGleisbildLadenPr();
int GleisbildFensterOeffnenPr();
int FahrplanObjektSuchenPr(int x, int y);

// `mitDialog` 1: the printer dialog follows the print dialog; 0: the current printer.
int FahrplanDruckenPr(int mitDialog);
