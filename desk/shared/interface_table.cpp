#include "desk/shared/interface_table.h"

// Stub: reads no interface table yet.
int SchnittstellenTabelleLesenPr() {
    return 0;
}
