#include "desk/interlocking/interlocking_detectors.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <map>
#include <set>
#include <vector>

#include "common/message_log.h"
#include "desk/base/desk_numbers.h"
#include "desk/base/globals.h"
#include "desk/base/worker.h"
#include "layout/address_index.h"
#include "layout/draw_diagram.h"
#include "layout/draw_settings.h"
#include "layout/operation_state.h"
#include "layout/tables.h"
#include "platform/clock.h"
#include "platform/gui.h"
#include "platform/text.h"

namespace {

std::atomic<uint64_t> stopwatchStart{0};  // a moment on the counter's line

std::string stopwatchText() {
    return plat::zeroPad(detectorStopwatchRead(), 6);
}

void trace(const std::string& text) {
    detectorTrace.writeLine(plat::formatDate("%hh:%ii:%ss") + text);
}

bool locoKnown(int address) {
    return std::any_of(LokListe.begin(), LokListe.end(),
                       [address](const LokDaten& l) { return l.adresse == address; });
}

// The block registered first on bit `bit` of (bus, address), 0 when that entry is no block.
int firstBlockOn(int bus, int address, int bit) {
    const AddressCell* c = addressCell(bus, address, bit);
    if (c == nullptr || !c->erster || c->anzahl <= 0) return -1;
    return c->erster->art == ObjektTypBlock && blockInCapacity(c->erster->nummer) ? c->erster->nummer : 0;
}

bool sequenceFollows(int seq, int prev) {
    switch (seq) {
        case 0:
            return prev == 3 || prev == 0;
        case 1:
            return prev == 0;
        case 2:
            return prev == 1;
        default:
            return prev == 2;
    }
}

// The block's number in the first four characters of a line's column 0.
int lineBlock(int row) {
    return static_cast<int>(plat::parseIntPrefix(plat::gadgetItemText(kBelegtListe, row, 0).substr(0, 4)));
}

}  // namespace

uint32_t detectorStopwatchRead() {
    const uint64_t now = plat::msLineRead();
    const uint64_t ms = plat::MsStamp::at(stopwatchStart.exchange(now)).ageAt(now);
    return static_cast<uint32_t>(std::min<uint64_t>(ms, UINT32_MAX));
}

void detectorStopwatchRestart() {
    stopwatchStart = plat::msLineRead();
}

bool evaluateDetectorStatus(int bus, int s, int v, int old) {
    if (bus < 0 || bus >= kBusCount || s < 1 || s >= kDetectorAddresses) return false;
    v &= 0xFF;
    const int sub = v & 7;
    const int seq = (v >> 5) & 3;
    uint8_t* drm = Drm1Tabelle[bus][s];
    if (startTime.age() > 3000) {
        const int prev = drm[2];
        if ((v & 0x80) == 0 && !sequenceFollows(seq, prev))
            trace(",  Fehler.     Seq. erhalten: " + std::to_string(seq) +
                  ", vorige Seq: " + std::to_string(prev) + ", " + std::to_string(s));
    }
    drm[2] = static_cast<uint8_t>(seq);
    const int b = firstBlockOn(bus, s - 1, sub);
    if (b <= 0) return false;
    trace(",  DRM-1: " + stopwatchText() + ", Adr: " + std::to_string(s) +
          ", Val: " + plat::binary8(unsigned(v)) + ", Alt: " + plat::binary8(unsigned(old & 0xFF)) +
          ", bit: " + std::to_string(sub) + ",   " + ((v & 8) ? "1 = ein" : "0 = aus") + ", Dir: " +
          ((v & 16) ? "1" : "0") + ", Block: " + std::to_string(b) + ", Seq: " + std::to_string(seq));
    if (drm[1] == 0) {
        // The detector's first status since start is only acknowledged: the answer is written on
        // the status address while it is evaluated, so it is stored and reported with it. One the
        // link refuses is not given, so the next status is acknowledged instead.
        if (writeBusLocally(bus, s, 128, 0)) drm[1] = 1;
        return true;
    }
    BlockDaten& blk = BlockTabelle[static_cast<size_t>(b)];
    if (blk.drmOption != 0) {
        setBusByte(bus, s + 1, -1);  // the next loco byte always differs
        blk.drmTeilZustand = (v & 8) ? 1 : 3;
        if (v & 8) blk.richtungsByte = static_cast<int8_t>((v >> 4) & 1);  // an exit keeps the entry's
        blk.drmZeit = plat::MsStamp::now();
    }
    return false;
}

void evaluateDetectorLoco(int bus, int dAddr, int d) {
    if (d >= 126 || d < 0 || bus < 0 || bus >= kBusCount || dAddr < 2) return;
    const int sub = busByte(bus, dAddr - 1) & 7;
    const int b = firstBlockOn(bus, dAddr - 2, sub);
    if (b <= 0) return;  // no entry, or an entry that is no block
    BlockDaten& blk = BlockTabelle[static_cast<size_t>(b)];
    const std::string head =
        ",  DRM-2: " + stopwatchText() + ", Adr: " + std::to_string(dAddr) + ", Block " + plat::zeroPad(b, 3);
    const std::string name = locoNameForAddress(d);
    const bool known = locoKnown(d);
    if (blk.drmTeilZustand == 1) {
        trace(head + " Einfahrt.  Lokdecoder " + plat::zeroPad(d, 3) +
              (known ? "  gefunden!   " + name : "  gibts nicht!   <<-----------------------"));
        blk.drmLokNummer = static_cast<int16_t>(d);
        blk.angezeigteLok = name;
        blk.drmTeilZustand = 2;
        blk.drmZaehler2 = static_cast<int16_t>(d);
        BlockZeichnenPr(b, FarbTabelle[ColBlockOccupied], 1);
        const bool listed = std::any_of(DrmLokListe.begin(), DrmLokListe.end(),
                                        [&](const DetectorLoco& e) { return e.lok == d && e.block == b; });
        if (!listed) {
            DrmLokListe.push_back(
                {static_cast<int16_t>(d), static_cast<int16_t>(b), blk.richtungsByte, name});
            ++blk.drmZaehler1;
        }
    } else if (blk.drmTeilZustand == 3) {
        const std::string exit = head + " Ausfahrt.  Lokdecoder " + plat::zeroPad(d, 3);
        if (name == blk.angezeigteLok) {
            blk.angezeigteLok.clear();
            blk.drmTeilZustand = 0;
            trace(exit + "  gefunden!   " + name);
        } else if (known) {
            if ((busByte(bus, dAddr - 1) & 0x80) == 0)
                trace(exit + "  gefunden, steht aber nicht auf Block!   " + name);
        } else {
            trace(exit + "  Lok steht nicht auf Block!   <<-----------------------");
        }
        int colour = ColBlockFree;
        if (((busByte(bus, dAddr - 2) >> sub) & 1) != 0)
            colour = ColBlockOccupied;
        else if (blk.zustand == BlockZustandAngefordert)
            colour = ColBlockRequested;
        BlockZeichnenPr(b, FarbTabelle[static_cast<size_t>(colour)], 1);
        for (auto it = DrmLokListe.begin(); it != DrmLokListe.end();) {
            if (it->lok == d && it->block == b) {
                it = DrmLokListe.erase(it);
                if (blk.drmZaehler1 > 0) --blk.drmZaehler1;
            } else {
                ++it;
            }
        }
        if (blk.drmZaehler1 > 0) {
            for (const DetectorLoco& e : DrmLokListe) {
                if (e.block != b) continue;
                blk.drmLokNummer = blk.drmZaehler2 = e.lok;
                blk.angezeigteLok = locoNameForAddress(e.lok);
                blk.drmTeilZustand = 2;
                blk.richtungsByte = e.richtung;
                BlockZeichnenPr(b, FarbTabelle[ColBlockOccupied], 1);
            }
        }
        // Another loco's exit, or one of several, leaves a loco in the block: the row stays,
        // naming it.
    }
}

namespace {

// The three columns of block b's row showing `loco` with decoder number `decoder`.
std::array<std::string, 3> occupiedRow(int b, const std::string& loco, int decoder) {
    const BlockDaten& blk = BlockTabelle[static_cast<size_t>(b)];
    std::string c0 = " " + plat::zeroPad(b, 3);
    if (!blk.kuerzel.empty()) c0 += "\\" + blk.kuerzel;
    std::string c2 = (blk.richtungsByte != 0 ? "  >     " : "  <     ") + loco;
    if (decoder > 0) c2 = " " + plat::zeroPad(decoder, 2) + "   " + c2;
    return {
        c0,
        "   " + std::to_string(blk.bus) + ":" + plat::zeroPad(blk.adresse, 3) + ":" + std::to_string(blk.bit),
        c2};
}

}  // namespace

namespace {

std::string joined(const std::array<std::string, 3>& row) {
    return row[0] + "\n" + row[1] + "\n" + row[2];
}

// The rows of the blocks that hold a known loco, in block order.
std::vector<std::pair<int, std::string>> holdingBlockRows() {
    std::vector<std::pair<int, std::string>> rows;
    for (int b = 1; b <= blockCount && b < static_cast<int>(BlockTabelle.size()); ++b) {
        const BlockDaten& blk = BlockTabelle[static_cast<size_t>(b)];
        if (blk.drmTeilZustand == 2)
            rows.push_back({b, joined(occupiedRow(b, blk.angezeigteLok, blk.drmLokNummer))});
    }
    return rows;
}

// What list 628 shows as its rows are written (a block keeps the row it has, a new one takes the
// first empty row): each row of a block that still holds a loco shows it now, the other rows are
// emptied, and a block without a row takes the first empty one. Opened anew, the list shows the
// same blocks in block order.
views::Rows occupiedRows() {
    views::Rows shown = views::shownRows(kBelegtListe);
    std::vector<std::string> want(shown.rows.size(), "\n\n");
    std::map<int, std::string> holding;
    for (auto& [b, row] : holdingBlockRows()) holding.emplace(b, std::move(row));
    std::set<int> placed;
    for (size_t r = 0; r < shown.rows.size(); ++r) {
        const int b = static_cast<int>(
            plat::parseIntPrefix(shown.rows[r].substr(0, std::min<size_t>(4, shown.rows[r].find('\n')))));
        const auto it = holding.find(b);
        if (it == holding.end() || placed.count(b)) continue;
        want[r] = it->second;
        placed.insert(b);
    }
    size_t empty = 0;
    for (const auto& [b, row] : holding) {
        if (placed.count(b)) continue;
        while (empty < want.size() && want[empty] != "\n\n") ++empty;
        if (empty == want.size()) break;
        want[empty] = row;
    }
    return views::Rows{want, views::keptChoice(shown, want)};
}

}  // namespace

views::View occupiedBlocksView() {
    return views::listView("occupied blocks", kBelegtListeFenster, kBelegtListe, occupiedRows);
}

void BelegtListeZeilePr(int b, const std::string& loco, int mode, int decoder) {
    if (!plat::windowExists(kBelegtListeFenster) || !plat::gadgetExists(kBelegtListe) || !blockInCapacity(b))
        return;
    const int rows = plat::countGadgetItems(kBelegtListe);
    int own = -1, empty = -1;
    for (int r = 0; r < rows && (own < 0 || empty < 0); ++r) {
        const int n = lineBlock(r);
        if (n == b && own < 0) own = r;
        if (n == 0 && empty < 0) empty = r;
    }
    if (mode == 1) {
        if (own >= 0 || empty < 0) return;
        const std::array<std::string, 3> row = occupiedRow(b, loco, decoder);
        for (int c = 0; c < 3; ++c)
            plat::setGadgetItemText(kBelegtListe, empty, row[static_cast<size_t>(c)], c);
    } else if (mode == 2 && own >= 0) {
        for (int c = 0; c < 3; ++c) plat::setGadgetItemText(kBelegtListe, own, "", c);
    }
}
