// The windows of the timetable's sequences: changing an action, the runnable sequences with
// their start switch and the sequences' loco names.
#pragma once

int SequenzAktionAendernPr(int flag);
int SequenzenAktivFensterPr();
int SequenzLoknameFensterPr();
// OK of window 11: the chosen loco becomes the waiting sequence's loco name.
int SequenzLoknameUebernehmenPr();
int SequenzStartSchalterPr(int on);
