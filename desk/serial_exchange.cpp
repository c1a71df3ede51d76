#include "desk/serial_exchange.h"

std::atomic<int32_t> busErrorBus{0};
std::atomic<int32_t> busErrorAddress{0};

// Stub: no port is open in the desk, so there is nothing to exchange yet.
int SchnittstellenAustauschPr() {
    return 0;
}
