/*
 * Finds HID collections through hidapi and polls the chosen ones from a single background thread.
 * Starting first ends any earlier run, then opens each path and notes from its sysfs report
 * descriptor whether its reports carry an id. The thread takes over the opened handles and closes
 * them when it ends. The sink runs on that thread, so it must not start or stop reading: the join
 * would wait for itself.
 */
#include "platform/hid.h"

#include <hidapi/hidapi.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <iterator>
#include <mutex>
#include <thread>

namespace plat {

namespace {

struct OpenDevice {
    hid_device* device = nullptr;
    bool numbered = false;
};

std::mutex readerLock;
std::thread reader;
std::atomic<bool> readerStop{false};

std::string narrow(const wchar_t* w) {
    std::string out;
    for (; w && *w; ++w) out.push_back(*w < 128 ? static_cast<char>(*w) : '?');
    return out;
}

// The report descriptor of "/dev/hidrawN" as sysfs shows it.
std::vector<uint8_t> reportDescriptor(const std::string& path) {
    const size_t slash = path.rfind('/');
    const std::string node = slash == std::string::npos ? path : path.substr(slash + 1);
    std::ifstream f("/sys/class/hidraw/" + node + "/device/report_descriptor", std::ios::binary);
    // An unreadable file gives an empty descriptor, which counts as having no report ids.
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

}  // namespace

bool descriptorUsesReportIds(const std::vector<uint8_t>& d) {
    size_t i = 0;
    while (i < d.size()) {
        const uint8_t prefix = d[i];
        if (prefix == 0xFE) {  // long item: size in the next byte
            if (i + 1 >= d.size()) return false;
            // Prefix, size and tag bytes come before the data, so a size byte of 2 skips 5 bytes.
            i += 3 + d[i + 1];
            continue;
        }
        const size_t size = (prefix & 3) == 3 ? 4 : (prefix & 3);
        // The mask drops the two size bits: in 05 01 85 01 the first item skips 2 bytes, then 0x85
        // becomes 0x84 and matches.
        if ((prefix & 0xFC) == 0x84) return true;
        i += 1 + size;
    }
    return false;
}

std::vector<HidCollection> listHidCollections() {
    std::vector<HidCollection> out;
    if (hid_init() != 0) return out;
    hid_device_info* all = hid_enumerate(0, 0);
    for (hid_device_info* d = all; d; d = d->next) {
        if (d->usage_page == 1 && (d->usage == 6 || d->usage == 2)) continue;
        HidCollection c;
        // Constructing a std::string from a null pointer is undefined.
        c.path = d->path ? d->path : "";
        c.usagePage = d->usage_page;
        c.usage = d->usage;
        c.vendor = d->vendor_id;
        c.product = d->product_id;
        c.name = narrow(d->product_string);
        out.push_back(c);
    }
    hid_free_enumeration(all);
    return out;
}

int startHidReading(const std::vector<HidCollection>& collections, HidReportSink sink) {
    stopHidReading();
    std::vector<OpenDevice> devices;
    for (const HidCollection& c : collections) {
        hid_device* h = hid_open_path(c.path.c_str());
        if (!h) continue;
        devices.push_back({h, descriptorUsesReportIds(reportDescriptor(c.path))});
    }
    if (devices.empty()) return 0;
    const int opened = static_cast<int>(devices.size());
    std::lock_guard<std::mutex> lock(readerLock);
    readerStop = false;
    reader = std::thread([devices, sink] {
        uint8_t buffer[65];
        while (!readerStop) {
            for (const OpenDevice& d : devices) {
                // Each idle device can wait 20 ms and the stop flag is checked once per round, so
                // three idle devices delay a stop by about 60 ms.
                const int n = hid_read_timeout(d.device, buffer, sizeof buffer, 20);
                if (n <= 0) continue;
                std::vector<uint8_t> report(buffer, buffer + std::min<int>(n, sizeof buffer));
                // An unnumbered report 05 7F reaches the sink as 00 05 7F.
                if (!d.numbered) report.insert(report.begin(), 0);
                sink(report);
            }
        }
        for (const OpenDevice& d : devices) hid_close(d.device);
    });
    return opened;
}

void stopHidReading() {
    std::lock_guard<std::mutex> lock(readerLock);
    if (!reader.joinable()) return;
    readerStop = true;
    reader.join();
}

}  // namespace plat
