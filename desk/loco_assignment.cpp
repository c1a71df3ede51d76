#include "desk/loco_assignment.h"

// Stub: assigns no loco yet.
int ReglerLokZuweisenPr(int) {
    return 0;
}
