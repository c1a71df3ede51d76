#include "desk/speed_measurement.h"

// Stub: opens no window yet.
int GeschwindigkeitMessenFensterPr() {
    return 0;
}
