// Entry points of decoder programming, SX1 programming, the test controller, the speed
// measurement and the COM-port window, and the event loop's dispatch to them.
#pragma once
#include <string>

void DecoderProgrammierenPr(int operation, int flag = 0);
void Sx1ProgrammierenPr(int operation);
void ReglerFensterPr();
void ReglerSendenPr(int item);
void ReglerSlotAnzeigenPr(int what, int slot);
int KcuSystemPasstPr(int mode);
void FunktionsFensterPr();
void Sx1ZusatzfunktionenPr(int gadget);
void ZentraleSchaltenPr(int on);
void ZentraleKommandoPr(int gadget);
void GeschwindigkeitMessenPr();
void MessFensterPr();
void MessAnzeigePr();
void ComPortFensterPr();

// The event loop's rows for these windows' gadgets, menu items and close boxes.
void programmingGadgetEvent(int gadget, int type);
void testControllerMenuEvent(int item);
void measurementWindowClosed();
void testControllerWindowClosed();
void comPortWindowClosed();

// State and helpers of those Parts that the dispatch uses.
extern int messLokAdresse;       // the measured loco's address (window 22)
extern int8_t messFensterOffen;  // window 22 open
extern int8_t comPortWindowOpen;
void ComPortUebernehmenPr(int mode);
bool kcuPortIsType5();
void comPortBusQuestion(int port);
int AdressePruefenPr(int address, int protocol);
int KcuProtokollCodePr(int decoderSystem);
// Appends a slot release (kind 2, value 0) to KcuSlotKommandoListe; the caller holds the second lock.
void kcuSlotRelease(int address, int protocol, int slot);
