// Window 60, in which the route editor and the timetable editor show the layout's track
// diagram: its status bar with the page text, the diagram image and the scroll area around
// it. The page text's two language texts are layout's pageTextFirst / pageTextSecond, which
// each program sets before the window is set up; paging itself is layout's SeiteWechselnPr.
#pragma once

constexpr int kGleisbildFenster = 60;
constexpr int kGleisbildStatus = 60;     // status bar of window 60
constexpr int kGleisbildScroll = 2;      // scroll area around the diagram
constexpr int kGleisbildBildGadget = 1;  // image gadget showing image 1

// Sets up window 60 after it was opened: each part only when it does not exist yet, an
// existing diagram image is cleared to the background colour. When the image cannot be
// created a message says so and the program runs on without a diagram; false then.
bool GleisbildFensterEinrichtenPr();
