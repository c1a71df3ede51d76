// The keypad's input: the fuzz bytes as one raw report (its command looked up) and as a HID
// report descriptor (the test for numbered reports).
#include <vector>

#include "desk/locos/keypad.h"
#include "platform/hid.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> bytes(data, data + size);
    const int command = keypadCommandOfReport(bytes);
    if (command < 0 || command > 127) __builtin_trap();
    plat::descriptorUsesReportIds(bytes);
    return 0;
}
