// Repeated track segments of a block: an editor that drew a segment twice leaves both in the
// file; they are dropped after reading.
#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "layout/diagram_reader.h"
#include "layout/tables.h"

void removeRepeatedBlockSegments() {
    const size_t size = BlockSegmentListe.size();
    std::vector<bool> weg(size, false);
    std::vector<std::pair<uint64_t, int32_t>> sortiert;  // (end points, list position)
    auto endpunkte = [](const BlockSegmentEntry& s) {
        auto u = [](int16_t v) { return static_cast<uint64_t>(static_cast<uint16_t>(v)); };
        return u(s.x1) << 48 | u(s.y1) << 32 | u(s.x2) << 16 | u(s.y2);
    };
    // Sorted by end points and then position, each copy stands right behind the first of its
    // kind: n log n per block instead of a comparison of every pair.
    int32_t entfernt = 0;
    for (size_t b = 1; b < BlockTabelle.size(); ++b) {
        BlockDaten& block = BlockTabelle[b];
        const int32_t first = block.ersterSegment, count = block.segmentAnzahl;
        if (count <= 1 || first < 0 || static_cast<size_t>(first) + count > size) continue;
        sortiert.clear();
        for (int32_t i = first; i < first + count; ++i)
            if (!weg[i]) sortiert.emplace_back(endpunkte(BlockSegmentListe[i]), i);
        std::sort(sortiert.begin(), sortiert.end());
        for (size_t k = 1; k < sortiert.size(); ++k) {
            if (sortiert[k].first != sortiert[k - 1].first) continue;
            weg[sortiert[k].second] = true;
            --block.segmentAnzahl;
            ++entfernt;
        }
    }
    if (entfernt == 0) return;
    // removedBefore[i]: removed positions below i; a run moves down by those before its start.
    std::vector<int32_t> removedBefore(size + 1, 0);
    for (size_t i = 0; i < size; ++i) removedBefore[i + 1] = removedBefore[i] + (weg[i] ? 1 : 0);
    for (size_t b = 1; b < BlockTabelle.size(); ++b) {
        BlockDaten& block = BlockTabelle[b];
        if (block.segmentAnzahl <= 0 || block.ersterSegment < 0 ||
            static_cast<size_t>(block.ersterSegment) > size)
            continue;
        block.ersterSegment -= removedBefore[block.ersterSegment];
    }
    std::vector<BlockSegmentEntry> rest;
    rest.reserve(size - entfernt);
    for (size_t i = 0; i < size; ++i)
        if (!weg[i]) rest.push_back(BlockSegmentListe[i]);
    BlockSegmentListe.swap(rest);
    // The segments keep their number within the run.
    for (size_t b = 1; b < BlockTabelle.size(); ++b) {
        const BlockDaten& block = BlockTabelle[b];
        if (block.segmentAnzahl <= 0 || block.ersterSegment < 0 ||
            static_cast<size_t>(block.ersterSegment) + block.segmentAnzahl > BlockSegmentListe.size())
            continue;
        for (int32_t i = 0; i < block.segmentAnzahl; ++i)
            BlockSegmentListe[block.ersterSegment + i].teil = static_cast<int16_t>(i + 1);
    }
}
