// The acceleration ramps of the controllers, the pending direction changes and the uncoupling
// runs; one step per worker cycle.
#pragma once

int ReglerBeschleunigungSetzenPr(int controller, int target);
// One step of every ramp; the worker calls it once per cycle.
int BeschleunigungAusfuehrenPr();
// Removes the ramps of the timetable (controller number 0) from BeschleunigungListe; the
// controllers' ramps stay.
void removeTimetableRamps();

int ReglerBeschleunigungAbbrechenPr(int controller);
// The target step of the controller's running ramp (nothing without a ramp).
int controllerRampTarget(int controller, int step);
