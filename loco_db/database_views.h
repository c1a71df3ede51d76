// The database's views: each registered once at the start, each brought up to date at the one
// refresh point after every event (loco_db.h says how). The record windows' own parts live with
// their windows.
#pragma once
#include <string>

#include "common/views.h"

// Registers every view of the database (a second call replaces them).
void registerDatabaseViews();

// The record the form shows: its record number, -1 when it shows none (cleared, or a name not
// found). A window bound to a loco is bound to this.
int shownRecord();

// The loco list (window 21): its rows as a fresh fill makes them, the shown loco's row chosen;
// and the list brought to them, changing only the rows that differ.
views::Rows locoListRows();
void refreshLocoList();

// The category window (25): the table's names with those taken in the window and not yet applied.
views::Rows categoryWindowRows();

// The name box 1000: its items follow the names of the locos; what is typed in it stays.
void refreshLocoNameCombo();
std::string locoNameComboDiff();

// The parameter list (26) with its function mapping (27), and the CV list (29): bound to the loco
// the form shows (parameter_windows.cpp).
bool programmingListsOpen();
void programmingListsFollow();
std::string programmingListsDiff();

// The measurement window (22): the loco the form shows (measurement.cpp).
void measurementWindowFollows();
std::string measurementWindowDiff();
