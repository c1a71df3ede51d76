#include "desk/shared/interface_table.h"

// Stub: reads no interface table yet.
int SchnittstellenTabelleLesenPr() {
    return 0;
}

// Stub: probes no port yet.
int ComPortsPruefenPr() {
    return 0;
}

// Stub: closes no port yet.
int ComPortSchliessenPr(int) {
    return 0;
}

// Stub: knows no interface type yet.
std::vector<int32_t> interfaceBaudRates(int) {
    return {};
}
