#include "desk/track_power.h"

// Stub: switches no track power yet.
int ZentraleEinAusPr(int) {
    return 0;
}
