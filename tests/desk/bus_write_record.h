// The writes the desk put on its buses through its one write path, for the tests that check
// what was written (the desk keeps no list of its own writes).
#pragma once
#include <algorithm>
#include <vector>

#include "desk/base/worker.h"

namespace desktest {

// The writes the desk put on its buses through its one write path, in order, while it lives.
class BusWriteRecord {
  public:
    BusWriteRecord() {
        watchBusWrites([this](const BusSchreibDaten& d) { writes_.push_back(d); });
    }
    ~BusWriteRecord() { watchBusWrites(nullptr); }
    BusWriteRecord(const BusWriteRecord&) = delete;
    BusWriteRecord& operator=(const BusWriteRecord&) = delete;
    const std::vector<BusSchreibDaten>& writes() const { return writes_; }
    void clear() { writes_.clear(); }
    // How many writes went to (bus, address), and the value of the last one (-1: none).
    int count(int bus, int address) const {
        return static_cast<int>(std::count_if(writes_.begin(), writes_.end(), [&](const BusSchreibDaten& d) {
            return d.bus == bus && d.adresse == address;
        }));
    }
    int last(int bus, int address) const {
        int v = -1;
        for (const BusSchreibDaten& d : writes_)
            if (d.bus == bus && d.adresse == address) v = d.wert;
        return v;
    }

  private:
    std::vector<BusSchreibDaten> writes_;
};

}  // namespace desktest
