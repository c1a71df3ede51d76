// The desk's view of the loco database: the loco list loaded from "LokDB_V4.dat" and the loco
// list window.
#pragma once
#include <string>

// Loads the loco database, showing the status text while it runs.
int LokDbLadenPr(const std::string& statusText);
int clearLocoList();
int LokListeFensterPr(int open);
