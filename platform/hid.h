// Raw HID input through hidapi (hidraw): the collections that are neither keyboards nor mice,
// read on a thread of their own. A device the user may not open gives no collection to read
// (a udev rule grants access, see README).
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace plat {

struct HidCollection {
    std::string path;  // "/dev/hidrawN"
    uint16_t usagePage = 0;
    uint16_t usage = 0;
    uint16_t vendor = 0;
    uint16_t product = 0;
    std::string name;
};

// Every HID collection except keyboards and mice (generic desktop usages 6 and 2).
std::vector<HidCollection> listHidCollections();
// One input report: byte 0 the report id (0 for a device without numbered reports), then the
// report's data.
using HidReportSink = std::function<void(const std::vector<uint8_t>& report)>;
// Opens the collections and reads them on one thread, handing every report to `sink` (on that
// thread). Collections that cannot be opened are skipped. Returns how many were opened.
int startHidReading(const std::vector<HidCollection>& collections, HidReportSink sink);
// Stops the thread and closes the devices.
void stopHidReading();
// True when a report descriptor declares numbered reports (a Report ID item).
bool descriptorUsesReportIds(const std::vector<uint8_t>& descriptor);

}  // namespace plat
