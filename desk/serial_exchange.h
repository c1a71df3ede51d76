// The exchange with the interfaces on the serial ports.
#pragma once
#include <atomic>
#include <cstdint>

// The last failing bus write of the exchange: bus and address.
extern std::atomic<int32_t> busErrorBus;
extern std::atomic<int32_t> busErrorAddress;
// One exchange with each interface port (the worker, once per cycle).
int SchnittstellenAustauschPr();
