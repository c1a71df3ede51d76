#include "desk/serial_exchange.h"

std::atomic<int32_t> busErrorBus{0};
std::atomic<int32_t> busErrorAddress{0};
