// Switching the timetable on and off, the timetable window with its running protocol, and the
// jump to an action.
#pragma once
#include <atomic>
#include <cstdint>

// act 1 switches to the state toolbar button 7 shows, 0 starts anew; `tell` reports it to the server.
int FahrplanSchaltenPr(int act, int tell);
// Opens the timetable window, or closes it when it is open.
int FahrplanFensterOeffnenPr();
int TimerRuecksetzenPr();
// Thread: switches the loaded timetable on after `delayMs` (start-up, "AutoLoadDo").
int FahrplanAutostartPr(int delayMs);
int FlaggenLoeschenPr();
// The jump to the action typed in combo 603.
int FahrplanSprungPr();
// The sequence the timetable protocol shows and the last action shown (0 = show the next again).
extern std::atomic<int16_t> timetableProtocolSequence;
extern std::atomic<int16_t> timetableProtocolLastAction;
