// The database's views: each registered once at the start, each brought up to date at the one
// refresh point after every event (loco_db.h says how). The record windows' own parts live with
// their windows.
#pragma once
#include <string>

#include "common/views.h"

// Registers every view of the database (a second call replaces them).
void registerDatabaseViews();

// The record the form shows: its record number, -1 when it shows none (cleared, or a name not
// found).
int shownRecord();

// The loco the form shows as a window bound to it knows it: by name, since a save reads every
// record anew under other numbers; a save that renames it carries its windows over
// (`boundLocoRenamed`). None while the form shows no loco.
struct BoundLoco {
    bool shown = false;
    std::string name;
    bool operator==(const BoundLoco& o) const { return shown == o.shown && name == o.name; }
    bool operator!=(const BoundLoco& o) const { return !(*this == o); }
    // As questions name it ("the loco Alpha", "the new loco").
    std::string described() const;
};
BoundLoco formLoco();
void boundLocoRenamed(const std::string& from, const std::string& to);

// The loco list (window 21): its rows as a fresh fill makes them, the shown loco's row chosen;
// and the list brought to them, changing only the rows that differ.
views::Rows locoListRows();
void refreshLocoList();

// The category window (25): the table's names with those taken in the window and not yet applied.
views::Rows categoryWindowRows();

// The duplicate window (30): the two locos of one name, row by row.
views::Rows duplicatePairRows();

// The test controller (24): its title, which names the system format it drives its loco in.
std::string testControllerTitle();

// The function mapping (27): its title by where its values came from, and its rows' labels.
bool functionMappingOpen();
void functionMappingFollows();
std::string functionMappingDiff();

// The name box 1000: its items follow the names of the locos; what is typed in it stays.
void refreshLocoNameCombo();
std::string locoNameComboDiff();

// The parameter list (26) with its function mapping (27): bound to the loco the form shows; the
// CV list (29): to a decoder of the DCC systems (parameter_windows.cpp).
void parameterListFollows();
std::string parameterListDiff();
void parameterListRenamed(const std::string& from, const std::string& to);
void cvListFollows();
std::string cvListDiff();

// The measurement window (22): the loco the form shows (measurement.cpp).
bool measurementWindowOpen();
void measurementWindowFollows();
std::string measurementWindowDiff();
void measurementLocoRenamed(const std::string& from, const std::string& to);
