// The windows of the timetable's sequences: changing an action, the runnable sequences with
// their start switch and the sequences' loco names.
#pragma once

int SequenzAktionAendernPr(int flag);
int SequenzenAktivFensterPr();
int SequenzLoknameFensterPr();
int SequenzStartSchalterPr(int on);
