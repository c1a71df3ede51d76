#include "desk/speed_steps.h"

// Stub: computes no speedometer scale yet.
int TachoSkalaBerechnenPr() {
    return 0;
}
