// The object protocol (window 66): one watched object whose operations are listed and, on
// request, written to a file.
#pragma once
#include <string>

int ObjektProtokollFensterPr();
int ObjektProtokollFensterSchliessenPr();
// The chosen object's kind and number taken over.
int ObjektProtokollAuswahlPr();
int ObjektProtokollLeerenPr();
int ObjektProtokollDateiPr();
// The kind and number texts of the object chosen last in window 66 (606 / 607).
std::string objectProtocolChosenText(int gadget);
