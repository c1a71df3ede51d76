// Small operating windows: counters, flags, timer buttons, the sequence action, occupied blocks,
// the address usage list and the display dialog; arranging the controller windows and closing
// the timetable window.
#pragma once

int AdressListeFensterPr();
int BelegtListeFensterPr();
int ZaehlerFensterPr();
int TimerTastenFensterPr();
int FlaggenFensterPr();
int AnzeigeFensterPr(int mode);
int SequenzAktionFensterPr();
int ReglerFensterAnordnenPr();
int FahrplanFensterSchliessenPr();
