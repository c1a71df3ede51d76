// Multiple traction: up to three locos follow a lead loco's byte. The sets, their window 10 and
// their check; the following itself runs on the worker (bus values and ramps).
#pragma once
#include <string>
#include <vector>

#include "common/views.h"

int DoppeltraktionFensterPr();
// The loco combos of window 10 (four per set).
std::vector<int> multipleTractionLocoCombos();
// Window 10 is bound to the sets: each gadget shows its set's value until the user changes it,
// and the name combos offer the loco list (so a window opened without the database shows the
// sets' locos once it arrives). A gadget event of the window marks the gadget as the user's.
views::View multipleTractionView();
void multipleTractionEdited(int gadget);
// Window 10's texts, when open, in the current language (a language switch); the entries stay.
void setMultipleTractionTexts();
// Mode 1 reads the window back and validates it, 2 closes it.
int DoppeltraktionUebernehmenPr(int mode);
// The check; with `messages` 1 unsuitable coupled locos are reported in a box.
int DoppeltraktionPruefenPr(int messages);
// The lead's new byte passed on to the coupled locos. Controller 0: the lead is the loco named
// by followingLeadName, which the caller made the current element.
int DoppeltraktionFolgenPr(int controller, int sxByte);
extern thread_local std::string followingLeadName;
// Finds the sets' locos again after the loco list changed (no boxes, no slot requests): the sets
// (from the preferences, a new run) name their locos, whose places a database arrival finds
// again by name.
void resolveMultipleTractionLocos();
// The multiple-traction entry of a sequence's loco (a loco that follows in an active set whose
// lead holds a slot, with the sets' slot log-in on): the direction it takes (1 = reverse) and
// the three state bytes (state, F1-F8, F9-F16) of the lead's slot. False when it has none.
bool sequenceTractionEntry(const std::string& locoName, int& direction, int (&state)[3]);
