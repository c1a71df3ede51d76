#include "desk/serial_exchange.h"

std::atomic<int32_t> BusFehlerBus{0};
std::atomic<int32_t> BusFehlerAdresse{0};
