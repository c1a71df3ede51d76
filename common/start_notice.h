// The start notice every program shows while it starts, window 68, and what sets one program's
// apart from another's.
#pragma once
#include <string>

struct StartNoticeStyle {
    std::string title;
    bool centrePointer = false;  // the mouse pointer moves to the centre of the screen
    bool waitCursor = false;
    bool discardPendingEvents = false;  // every pending window event is taken and dropped
};
// Opens window 68, 300 by 40 and centred on the screen, with one centred line of text; false
// when the window cannot be opened. The caller closes it.
bool showStartNotice(const std::string& text, const StartNoticeStyle& how);
// The title of the desk's, the diagram editor's and the database's start notice.
std::string clientStartNoticeTitle();
