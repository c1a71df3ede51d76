#pragma once

#include "platform/clock.h"

namespace testclock {

// Holds the millisecond counter still while a step runs, so that a due time the step sets is
// measured from the moment the step began, however long the step takes on a busy machine.
class HeldClock {
  public:
    HeldClock() { plat::setManualClock(true, plat::msLineRead(), plat::localNow()); }
    ~HeldClock() { plat::setManualClock(false); }
    HeldClock(const HeldClock&) = delete;
    HeldClock& operator=(const HeldClock&) = delete;
};

}  // namespace testclock
