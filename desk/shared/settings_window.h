// The settings window (window 13): opening it with the interface set-up, and what it does with
// the user's input (limits, colours, taking the settings over).
#pragma once

int SchnittstellenFensterPr(int owner);
int EinstellungenUebernehmenPr(int mode);
int FarbeWaehlenPr(int gadget);
int EinstellungenSpinGrenzenPr(int gadget);
int KcuBusUmstellenPr(int gadget);
