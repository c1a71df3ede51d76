#include "desk/track_power.h"

// Stub: switches no track power yet.
int ZentraleEinAusPr(int) {
    return 0;
}

// Stub: sets no command-station option yet.
int ZentraleEinstellenPr() {
    return 0;
}
