// Linked with the whole desk library, as the program is. Built with RXV_SECOND_DEFINITION it
// brings a second FahrplanSprungPr beside the one in desk/timetable/timetable_switching.cpp, and the link
// must fail; without it the desk's own definition (the stub's 0) is the one that runs.
#include "desk/timetable/timetable_switching.h"

#ifdef RXV_SECOND_DEFINITION
int FahrplanSprungPr() {
    return 1;
}
#endif

int main() {
    return FahrplanSprungPr() == 0 ? 0 : 1;
}
