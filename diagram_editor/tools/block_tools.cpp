// The block tools: the rubber band stored as a block's segments, the block dialog (window 29) and
// the block commands (pick, move, copy, delete through window 30, remove, step through).
#include <algorithm>
#include <cctype>

#include "common/geometry.h"
#include "common/shared_preferences.h"
#include "common/tooltips.h"
#include "diagram_editor/calls_ahead.h"
#include "diagram_editor/editor.h"
#include "diagram_editor/editor_calls_ahead.h"
#include "diagram_editor/tools/index_follows.h"
#include "diagram_editor/tools/object_dialogs.h"
#include "diagram_editor/tools/tools.h"
#include "diagram_editor/value_lists.h"
#include "layout/address_index.h"
#include "layout/cell_grid.h"
#include "layout/diagram_writer.h"
#include "layout/draw_settings.h"
#include "layout/tables.h"
#include "platform/gui.h"
#include "platform/text.h"

// Turns a drawn rubber band into a block's track, and edits, renumbers, moves, copies and deletes
// blocks. The segments of the blocks share BlockSegmentListe, where one block's entries must stand
// together; BlockSegmentIndexPr derives first index, count and segment numbers from that order. A
// command therefore changes the lists first, reindexes next and rebuilds the cell grid last,
// because picking by click reads the cells. MausTreffer.BlockSegment carries the clicked segment
// from the pick to the commands that work on one segment. A copy travels through GummibandListe
// and the block dialog just as a hand-drawn chain does.
int32_t BlockDialogBlock = 0;

namespace {

constexpr int kBlockFenster = 29;
constexpr int kBlockLoeschFenster = 30;

// Handed to pickByClick by name and tested on entry to BlockAnklickenPr, so a second pick started
// while one is still waiting returns 0 at once.
int8_t blockPickWartet = 0;

// A typed number: digits only, with an optional leading minus; anything else is "not a number".
bool parseNumber(const std::string& text, long long& wert) {
    const std::string s = plat::trimBlanks(text);
    wert = 0;
    // An empty field counts as a readable 0, so optional fields may stay blank. A lone minus, by
    // contrast, is refused below as unreadable.
    if (s.empty()) return true;
    size_t i = 0;
    bool minus = false;
    if (s[0] == '-') minus = true, i = 1;
    if (i >= s.size()) return false;
    for (; i < s.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(s[i]))) return false;
        wert = wert * 10 + (s[i] - '0');
        // Capping after each digit keeps the next multiplication within range however long the
        // text is: from 100000000 one more digit gives at most 1000000009, which is capped again.
        // The result stays far above the limits the dialog checks, so an overlong entry is still
        // refused as too large.
        if (wert > 100000000) wert = 100000000;
    }
    if (minus) wert = -wert;
    return true;
}

// Unreadable text gives 0 here, just like an empty field. A caller that must tell the two apart
// has to use parseNumber itself, as readBlockDialog does for the block number.
long long numberOf(int gadget) {
    long long w = 0;
    return parseNumber(plat::gadgetText(gadget), w) ? w : 0;
}

// Numbers outside the table are ignored, so callers can pass a block number without checking it
// first.
void drawBlock(int block, int32_t farbe) {
    if (blockInCapacity(block)) BlockFarbigZeichnenPr(block, farbe, 1);
}

// The first segment of the block's run in the list, or -1.
int firstSegmentOf(int block) {
    // A plain scan of the list, so it does not depend on ersterSegment in the block's record being
    // up to date.
    for (size_t i = 0; i < BlockSegmentListe.size(); ++i)
        if (BlockSegmentListe[i].block == block) return static_cast<int>(i);
    return -1;
}

// The visible part of the diagram.
struct Sicht {
    // Scroll offset and window size, in picture pixels. The move command takes one snapshot before
    // its loop and tests against it for the whole drag.
    int sx, sy, w, h;
};
Sicht sicht() {
    return {plat::scrollX(kZeichenScrollGadget), plat::scrollY(kZeichenScrollGadget),
            plat::windowWidth(kEditorFenster), plat::windowHeight(kEditorFenster)};
}
// Both borders count as inside. The window's full width and height are used, so points hidden
// under the tool bar or the scroll bars still pass as visible.
bool sichtbar(const Sicht& s, int x, int y) {
    return x >= s.sx && x <= s.sx + s.w && y >= s.sy && y <= s.sy + s.h;
}

// Draws on the overlay and leaves the lists as they are. The move and copy loops call
// refreshDrawingArea before it, so that the chain's previous position is gone before the new one
// is drawn.
void drawSegmentsXor(const std::vector<GummibandSegment>& segmente) {
    OverlayPass pass;
    if (!pass) return;
    for (const auto& g : segmente) plat::line(g.x1, g.y1, g.x2, g.y2, 0xFFFFFF, BlockDicke);
}

}  // namespace

// ---- segments -----------------------------------------------------------------------------------

void BlockSegmentIndexPr() {
    // One pass finds the runs of equal block numbers. With the blocks 3, 3, 7 in the list, block 3
    // gets first index 0 and count 2, block 7 first index 2 and count 1, and the segments are
    // numbered 1, 2, 1. If a block's entries were split into two runs, the later run would
    // overwrite the first, so insertions must keep them together.
    int aktuell = -1, anfang = 0;
    // The loop goes one step past the end: there the block number reads as -1, which differs from
    // the last run's number and so closes that run.
    for (size_t i = 0; i <= BlockSegmentListe.size(); ++i) {
        const int b = i < BlockSegmentListe.size() ? BlockSegmentListe[i].block : -1;
        if (b == aktuell) continue;
        // A count is written just for blocks met in the list. Whoever removes a block's last
        // segment must clear the count in its record, as BlockEntfernenPr does by resetting the
        // record before it calls this.
        if (blockInCapacity(aktuell)) BlockTabelle[aktuell].segmentAnzahl = static_cast<int32_t>(i) - anfang;
        aktuell = b;
        anfang = static_cast<int>(i);
        if (blockInCapacity(b)) BlockTabelle[b].ersterSegment = anfang;
    }
    // Each segment's number within its run, as the cell grid numbers the block's cells.
    for (size_t i = 0; i < BlockSegmentListe.size(); ++i) {
        const int b = BlockSegmentListe[i].block;
        if (blockInCapacity(b))
            BlockSegmentListe[i].teil =
                static_cast<int16_t>(static_cast<int>(i) - BlockTabelle[b].ersterSegment + 1);
    }
}

namespace {

void storeBandAsNewBlock(int block) {
    BlockDaten& d = BlockTabelle[block];
    // The new run starts at the present end of the list. With 40 entries there and three fixed
    // segments in the band, the block gets first index 40, count 3 and the numbers 1 to 3. No
    // other block's run shifts, so no reindexing is needed. The block must have no segments yet,
    // or its entries would end up in two runs.
    d.ersterSegment = static_cast<int32_t>(BlockSegmentListe.size());
    int anzahl = 0;
    for (const GummibandSegment& g : GummibandListe) {
        if (!g.fest) continue;  // an open segment is no track yet
        ++anzahl;
        BlockSegmentEntry e;
        e.x1 = static_cast<int16_t>(g.x1);
        e.y1 = static_cast<int16_t>(g.y1);
        e.x2 = static_cast<int16_t>(g.x2);
        e.y2 = static_cast<int16_t>(g.y2);
        e.block = static_cast<int16_t>(block);
        // Numbered at once: the one-segment commands find the segment by it.
        e.teil = static_cast<int16_t>(anzahl);
        BlockSegmentListe.push_back(e);
    }
    d.segmentAnzahl = anzahl;
}

void appendBandToBlock(int block) {
    int pos = firstSegmentOf(block);
    // A block without an entry in the list gets its first run at the end; the loop below then has
    // nothing to skip.
    if (pos < 0) pos = static_cast<int>(BlockSegmentListe.size());
    // Past the block's run, so the new segments join it.
    while (pos < static_cast<int>(BlockSegmentListe.size()) && BlockSegmentListe[pos].block == block) ++pos;
    std::vector<BlockSegmentEntry> neu;
    for (const GummibandSegment& g : GummibandListe) {
        if (!g.fest) continue;
        BlockSegmentEntry e;
        e.x1 = static_cast<int16_t>(g.x1);
        e.y1 = static_cast<int16_t>(g.y1);
        e.x2 = static_cast<int16_t>(g.x2);
        e.y2 = static_cast<int16_t>(g.y2);
        e.block = static_cast<int16_t>(block);
        neu.push_back(e);
    }
    // Inserting in the middle moves the runs of the blocks behind it. If the block holds positions
    // 4 to 6 and two segments join at 7, a run that began at 7 now begins at 9. The reindexing
    // that follows corrects those first indexes and also gives the new entries their segment
    // numbers, which were left unset above.
    BlockSegmentListe.insert(BlockSegmentListe.begin() + pos, neu.begin(), neu.end());
    BlockSegmentIndexPr();
}

void bandStored(int block) {
    // The band must be empty on return: GummibandRechtsKlickPr resumes drawing only if segments
    // are left, and its stored segments would otherwise be offered for a second block. The cells
    // are rebuilt before the block is drawn, so clicks find the new track.
    GummibandListe.clear();
    GummibandAktiv = 0;
    GleisbildZellenAufbauenPr();
    drawBlock(block, 1);
}

}  // namespace

void storeRubberBand(int32_t block, bool neuerBlock) {
    // The flag picks between the two ways of storing: a new block is appended at the end of the
    // list, an existing one gets the segments inserted behind its run. Segments that are not fixed
    // are dropped in both cases, since bandStored empties the band.
    if (!blockInCapacity(block)) return;
    if (neuerBlock)
        storeBandAsNewBlock(block);
    else
        appendBandToBlock(block);
    bandStored(block);
}

// ---- the block dialog ---------------------------------------------------------------------------

namespace {

void openBlockWindow(int block) {
    // The window is opened invisible and shown after its gadgets are created and filled, so the
    // user does not see it being built.
    plat::openWindow(kBlockFenster, 267, 225, 326, 300, "   " + T(136),
                     plat::WinSystemMenu | plat::WinTitleBar | plat::WinInvisible, kEditorFenster);
    plat::useGadgetList(kBlockFenster);
    const int64_t h = storedWindowHandle(kBlockFenster);
    struct Zeile {
        int nr;
        int x, y, w, h;
        std::string text;
        bool fett;
    };
    auto label = [](int nr, int x, int y, int w, int hh, const std::string& text, bool fett, int flags) {
        plat::textGadget(nr, x, y, w, hh, text, flags);
        plat::setGadgetFontNr(nr, fett ? 11 : 10);
    };
    label(671, 50, 13, 90, 17, T(129), true, plat::GfRight);
    plat::comboGadget(655, 150, 10, 60, 21, plat::GfEditable);
    TooltipSetzenPr(h, 655, T(100), T(101), 2);
    // The short label's field says what it holds: the name has a field of its own below.
    label(672, 10, 43, 130, 18, T(102), false, plat::GfRight);
    plat::stringGadget(656, 150, 40, 80, 20, "");
    TooltipSetzenPr(h, 656, T(102), T(103), 1);
    label(679, 38, 71, 100, 20, T(141), true, plat::GfRight);
    plat::comboGadget(659, 150, 70, 60, 21, plat::GfEditable);
    TooltipSetzenPr(h, 659, T(104), T(142), 2);
    label(673, 30, 96, 110, 20, T(131), true, plat::GfRight);
    plat::comboGadget(657, 150, 95, 60, 21, plat::GfEditable);
    TooltipSetzenPr(h, 657, T(104), T(105), 2);
    label(674, 20, 121, 120, 20, T(132), true, plat::GfRight);
    plat::comboGadget(658, 150, 120, 60, 21, plat::GfEditable);
    TooltipSetzenPr(h, 658, T(104), T(107), 2);
    label(675, 70, 153, 70, 20, T(133), false, plat::GfRight);
    // The value and the speed are numbers: a letter typed would be stored as 0 without a word.
    plat::stringGadget(660, 150, 150, 60, 20, "", plat::GfNumeric);
    TooltipSetzenPr(h, 660, T(108), T(109), 1);
    label(680, 214, 153, 60, 20, T(152), false, 0);
    label(676, 10, 177, 130, 20, T(714) + T(134), false, plat::GfRight);
    plat::stringGadget(661, 150, 174, 60, 20, "", plat::GfNumeric);
    TooltipSetzenPr(h, 661, T(108), T(111), 1);
    label(681, 214, 177, 60, 20, T(153), false, 0);
    label(678, 20, 201, 40, 20, T(135), false, plat::GfRight);
    plat::stringGadget(662, 70, 198, 190, 20, "");
    TooltipSetzenPr(h, 662, T(108), T(113), 1);
    plat::checkBoxGadget(663, 25, 232, 130, 14, T(710));
    plat::setGadgetFontNr(663, 10);
    TooltipSetzenPr(h, 663, " ", T(711), 1);
    plat::checkBoxGadget(664, 170, 232, 140, 14, T(712));
    plat::setGadgetFontNr(664, 10);
    TooltipSetzenPr(h, 664, " ", T(713), 1);
    plat::buttonGadget(668, 30, 264, 90, 24, T(121), plat::GfDefault);
    TooltipSetzenPr(h, 668, " ", T(123), 1);
    plat::buttonGadget(669, 120, 264, 90, 24, T(124));
    TooltipSetzenPr(h, 669, " ", T(125), 1);
    plat::buttonGadget(670, 210, 264, 90, 24, T(126), plat::GfToggle);
    TooltipSetzenPr(h, 670, T(127), T(128), 1);
    for (int g : {656, 660, 661, 662, 668, 669, 670}) plat::setGadgetFontNr(g, 10);
    plat::setStringMaxLength(656, 3);
    plat::setStringMaxLength(660, 6);
    plat::setStringMaxLength(661, 4);
    plat::setStringMaxLength(662, 30);
    plat::setRefusedCharacters(662, objtools::kDiagramSeparator);
    // The lists are filled before the block's own values are set further down, because those
    // values are to be what stands in the fields at the end.
    AuswahlListeFuellenPr(655, static_cast<int16_t>(block > 0 ? block : 0));
    AuswahlListeFuellenPr(659, 0);
    AuswahlListeFuellenPr(657, 0);
    AuswahlListeFuellenPr(658, 0);
    if (block <= 0 || !blockInCapacity(block)) {
        // A new block starts with the bus stored last, which storeEntries keeps in letzterBus. The
        // other fields stay as created.
        plat::setGadgetText(659, std::to_string(letzterBus.block));
    } else {
        const BlockDaten& d = BlockTabelle[block];
        plat::setGadgetText(655, std::to_string(block));
        objtools::setStoredText(656, 3, d.kuerzel);
        plat::setGadgetText(657, std::to_string(d.adresse));
        plat::setGadgetText(658, std::to_string(d.bit));
        plat::setGadgetText(659, std::to_string(d.bus));
        if (d.length() > 0) objtools::setStoredText(660, 6, std::to_string(d.length()));
        // A speed of 0 leaves the field empty, and an empty field reads back as 0, so pressing OK
        // without a change keeps the value.
        if (d.automatikGeschwindigkeit > 0)
            objtools::setStoredText(661, 4, std::to_string(d.automatikGeschwindigkeit));
        objtools::setStoredText(662, 30, d.name);
        plat::setGadgetState(663, d.drmOption != 0);
        plat::setGadgetState(664, d.pfeilOption != 0);
    }
    plat::showWindow(kBlockFenster, true);
    plat::setActiveGadget(655);
}

// Gives the word for an object's kind in the address conflict message. An unlisted kind yields
// empty text, so the message then shows the number alone.
std::string kindText(int art) {
    switch (art) {
        case ObjektTypBlock:
            return T(146);
        case ObjektTypWeiche:
            return T(206);
        case ObjektTypWeicheRM:
            return T(261);
        case ObjektTypSignal:
            return T(207);
        case ObjektTypTaster:
            return T(415);
        case ObjektTypTasterMulti:
            return T(416);
        case ObjektTypLed:
            return T(515);
        case ObjektTypDrehscheibe:
            return T(551);
        default:
            return "";
    }
}

// Shows why the entries are refused and puts the focus on the field to mend; always true.
bool refuse(int focus, const std::string& text, int flags = plat::MbOk | plat::MbIconInfo) {
    plat::messageRequester(T(136), text, flags);
    if (focus > 0) plat::setActiveGadget(focus);
    return true;
}

// The dialog's entries as read; the number, value and speed not yet checked.
struct Eingabe {
    bool nummerLesbar = false;
    long long nummer = 0, wert = 0, tempo = 0;
    std::string kuerzel, name;
    int bus = 0, adresse = 0, bit = 0;
    int8_t drm = 0, pfeil = 0;
};

// The narrowing casts rely on valuesRefused having passed: bus and bit up to 8 and an address up
// to 103 fit in int8_t, value and speed up to 32767 in int16_t. Just the dialog's own fields are
// written; state, runs and chains of the record are left alone, so a changed block keeps its
// track.
void storeEntries(BlockDaten& d, const Eingabe& e) {
    d.kuerzel = e.kuerzel;
    d.bus = static_cast<int8_t>(e.bus);
    d.adresse = static_cast<int8_t>(e.adresse);
    d.bit = static_cast<int8_t>(e.bit);
    d.blockWert = static_cast<int16_t>(e.wert);
    d.automatikGeschwindigkeit = static_cast<int16_t>(e.tempo);
    d.name = e.name;
    d.drmOption = e.drm;
    d.pfeilOption = e.pfeil;
    letzterBus.block = static_cast<int8_t>(e.bus);
}

void clearBlockRecord(int n) {
    BlockDaten& d = BlockTabelle[n];
    d = BlockDaten{};
}

// Every entry of the dialog. Bus, address and bit are held to -1..1000 so that the checks see
// a typed value beyond them as out of range, never wrapped.
Eingabe readBlockDialog() {
    Eingabe e;
    // The number is read through parseNumber so that garbled text is remembered as such. In the
    // fields read with numberOf, garbled text becomes 0, which for the address means none.
    e.nummerLesbar = parseNumber(plat::gadgetText(655), e.nummer);
    e.kuerzel = plat::gadgetText(656);
    e.adresse = static_cast<int>(std::clamp<long long>(numberOf(657), -1, 1000));
    e.bus = static_cast<int>(std::clamp<long long>(numberOf(659), -1, 1000));
    e.bit = static_cast<int>(std::clamp<long long>(numberOf(658), -1, 1000));
    e.wert = numberOf(660);
    e.tempo = numberOf(661);
    e.name = plat::gadgetText(662);
    e.drm = static_cast<int8_t>(plat::gadgetState(663) != 0);
    e.pfeil = static_cast<int8_t>(plat::gadgetState(664) != 0);
    return e;
}

bool numberRefused(const Eingabe& e) {
    // A negative or garbled number is refused like 0.
    if (!e.nummerLesbar || e.nummer <= 0) return refuse(655, T(137) + "     ");
    // After this check the number lies between 1 and kMaxBlocks, which the later steps need
    // because they use it directly as an index into BlockTabelle.
    if (e.nummer > kMaxBlocks) return refuse(655, T(741) + "     ");
    return false;
}

// Values the record cannot hold are refused, never wrapped.
bool valuesRefused(const Eingabe& e) {
    // The field takes six characters, so 40000 can be typed, while the record's int16_t ends at
    // 32767. The checks run in a fixed order and stop at the first refusal, so the user gets one
    // message and the focus lands on that field.
    if (e.wert < 0 || e.wert > 32767) return refuse(660, objtools::outOfRange(T(133), 0, 32767));
    if (e.tempo < 0 || e.tempo > 32767) return refuse(661, objtools::outOfRange(T(714) + T(134), 0, 32767));
    if (e.bus < 0 || e.bus > 8) return refuse(659, objtools::outOfRange(T(141), 0, 8));
    // The list offers the detector addresses 1 to 103 (0: none); what it does not offer is refused.
    if (e.adresse < 0 || e.adresse > 103) return refuse(657, objtools::outOfRange(T(131), 0, 103));
    if (e.bit < 0 || e.bit > 8) return refuse(658, objtools::outOfRange(T(132), 0, 8));
    // A comma would split the name's field in the diagram file.
    if (e.name.find(',') != std::string::npos) return refuse(662, objtools::noComma(T(135)));
    return false;
}

// The chosen number's block has track already: with the user's yes the band joins it, and the
// dialog's other entries are not stored.
int addBandToExistingBlock(int m) {
    if (plat::messageRequester(T(136), meldungText(785, {std::to_string(m)}) + "    ",
                               plat::MbYesNo | plat::MbIconQuestion) != plat::IdYes) {
        plat::setActiveGadget(655);
        return 0;
    }
    // The -1 tells BlockEigenschaftenPr to close the dialog without asking for a label and an
    // arrow, since the block is not a new one. The 0 returned after a no leaves the dialog open
    // with the focus on the number.
    storeRubberBand(m, false);
    return -1;
}

// A new block without address is stored only when the user agrees.
bool noAddressAgreed(int m) {
    if (plat::messageRequester(T(136), meldungText(786, {std::to_string(m)}),
                               plat::MbYesNo | plat::MbIconQuestion) == plat::IdYes)
        return true;
    plat::setActiveGadget(657);
    return false;
}

// A new block from the rubber band, under the number m.
int storeNewBlock(int m, const Eingabe& e) {
    // Track is the test for a number in use: a record with a segment count of 0 counts as free.
    // This comes before the address questions because joining an existing block stores none of the
    // dialog's entries.
    if (BlockTabelle[m].segmentAnzahl > 0) return addBandToExistingBlock(m);
    if (e.adresse == 0 && !noAddressAgreed(m)) return 0;
    if (AdresseBelegtPruefenPr(static_cast<uint8_t>(e.bus), static_cast<int16_t>(e.adresse),
                               static_cast<uint8_t>(e.bit), 1) == 0)
        return 0;
    // The entries go in before the band, because storeRubberBand ends by drawing the block and its
    // record should be complete by then. The positive return value is the new block's number,
    // which BlockEigenschaftenPr passes on to the placing of label and arrow.
    storeEntries(BlockTabelle[m], e);
    storeRubberBand(m, true);
    return m;
}

// The object registered at the dialog's address bit, shown in an error box; false when the bit
// is free.
bool addressTaken(const Eingabe& e) {
    // Bits are typed as 1 to 8 but indexed from 0, so bit 3 looks up index 2. Bit 0 has no cell,
    // and together with an address below 1 it counts as free.
    const AddressCell* zelle = e.bit >= 1 ? addressCell(e.bus, e.adresse, e.bit - 1) : nullptr;
    if (e.adresse < 1 || !zelle || !zelle->erster || zelle->anzahl <= 0) return false;
    const AdressEintragDaten& x = *zelle->erster;
    const std::string wo =
        std::to_string(e.bus) + ":" + std::to_string(e.adresse) + ":" + std::to_string(e.bit);
    plat::messageRequester(T(136), meldungText(787, {wo, kindText(x.art) + " " + std::to_string(x.nummer)}),
                           plat::MbOk | plat::MbIconError);
    return true;
}

// Block n keeps its number; a changed address must be free.
int changeBlock(int n, const Eingabe& e) {
    BlockDaten& d = BlockTabelle[n];
    // The address is tested just when bus, address or bit differs from the record. addressTaken
    // does not exclude the block itself, so an unchanged address would be reported as taken by its
    // own registration.
    if ((e.bus != d.bus || e.adresse != d.adresse || e.bit != d.bit) && addressTaken(e)) return 0;
    storeEntries(d, e);
    GleisbildGeaendert = true;
    drawBlock(n, 1);
    return -1;
}

// Everything on the diagram that names block n names m instead.
void renumberReferences(int n, int m) {
    // The segments are renamed where they stand. The run stays in one piece because the target
    // number has no track of its own, which renumberBlock checks beforehand.
    for (auto& s : BlockSegmentListe)
        if (s.block == n) s.block = static_cast<int16_t>(m);
    for (auto& l : BlockBezeichnerListe)
        if (l.block == n) l.block = static_cast<int16_t>(m);
    for (auto& p : BlockPfeilListe)
        if (p.block == n) p.block = static_cast<int16_t>(m);
    // This reads the old record to see whether the block has turnout cells, so the record of n
    // must not be cleared before this method has run. A turnout names its block twice, in its
    // cells and in its own record, and both must change together.
    if (BlockTabelle[n].ersteWeichenZelle != 0) {
        for (auto& c : WeicheZellenListe) {
            if (c.block != n) continue;
            c.block = static_cast<int16_t>(m);
            if (turnoutInCapacity(c.weiche)) WeicheTabelle[c.weiche].block = static_cast<int16_t>(m);
        }
    }
    // Signals name their blocks too; they follow the new number.
    for (int s = 1; s <= kMaxSignals && s < static_cast<int>(SignalTabelle.size()); ++s) {
        if (SignalTabelle[s].ersterBlock == n) SignalTabelle[s].ersterBlock = static_cast<int16_t>(m);
        if (SignalTabelle[s].zweiterBlock == n) SignalTabelle[s].zweiterBlock = static_cast<int16_t>(m);
    }
    for (auto* kette : {&BlockSignalListe, &BlockTasterListe, &BlockLedListe})
        for (auto& k : *kette)
            if (k.block == n) k.block = static_cast<int16_t>(m);
}

// The new number takes over the old record's state, runs and chains.
void takeOverRecord(const BlockDaten& alt, BlockDaten& neu) {
    // Covers the fields that the dialog does not show; storeEntries supplies the others
    // afterwards. A field added to BlockDaten must be handled in one of the two, otherwise
    // renumbering a block loses it.
    neu.zustand = alt.zustand;
    neu.ersterSegment = alt.ersterSegment;
    neu.segmentAnzahl = alt.segmentAnzahl;
    neu.ersterBezeichner = alt.ersterBezeichner;
    neu.bezeichnerAnzahl = alt.bezeichnerAnzahl;
    neu.ersterPfeil = alt.ersterPfeil;
    neu.pfeilAnzahl = alt.pfeilAnzahl;
    neu.ersteWeichenZelle = alt.ersteWeichenZelle;
    neu.tasterKette = alt.tasterKette;
    neu.ledKette = alt.ledKette;
    neu.signalKette = alt.signalKette;
    neu.signal = alt.signal;
    neu.freigabeFlag = alt.freigabeFlag;
    neu.haltFlag = alt.haltFlag;
    neu.anforderndeLok = alt.anforderndeLok;
    neu.angezeigteLok = alt.angezeigteLok;
    neu.sequenzLok = alt.sequenzLok;
}

// Block n gets the free number m: its track, marks and turnouts follow, n becomes free. A changed
// address must be free, as for a block that keeps its number.
int renumberBlock(int n, int m, const Eingabe& e) {
    if (BlockTabelle[m].segmentAnzahl > 0) {
        refuse(655, T(151));
        return 0;
    }
    const BlockDaten& alt = BlockTabelle[n];
    // The address is tested before anything is changed, so a refusal leaves both records and the
    // lists as they were.
    if ((e.bus != alt.bus || e.adresse != alt.adresse || e.bit != alt.bit) && addressTaken(e)) return 0;
    renumberReferences(n, m);
    BlockDaten& neu = BlockTabelle[m];
    // The order matters: the state is copied from n, the dialog's entries are laid over it, and
    // then n is reset. The reset also sets the segment count of n back, which BlockSegmentIndexPr
    // would not do, as no segment names n any more.
    takeOverRecord(BlockTabelle[n], neu);
    storeEntries(neu, e);
    clearBlockRecord(n);
    GleisbildGeaendert = true;
    BlockSegmentIndexPr();
    GleisbildZellenAufbauenPr();
    BlockMarkenZellenAufbauenPr();
    drawBlock(m, 1);
    return -1;
}

}  // namespace

// The dialog's OK: a new block from the rubber band (block 0), an existing block changed, or an
// existing block renumbered. 0 keeps the dialog open.
int BlockUebernehmenPr(int32_t block) {
    const IndexFollows index("block-dialog", {ObjektTypBlock});
    const Eingabe e = readBlockDialog();
    if (numberRefused(e) || valuesRefused(e)) return 0;
    const int m = static_cast<int>(e.nummer);
    // The result steers BlockEigenschaftenPr: 0 keeps the dialog open, a positive number is a
    // newly made block that still needs its label and arrow, and -1 means an existing block was
    // changed or extended.
    if (block <= 0) return storeNewBlock(m, e);
    if (m == block) return changeBlock(block, e);
    return renumberBlock(block, m, e);
}

int BlockEigenschaftenPr(int32_t block) {
    openBlockWindow(block);
    // The label and arrow placing after OK show their own prompts: what stood before the dialog
    // comes back from here, not from the previous message.
    const std::string vorher = AktuelleMeldung;
    // "Enter the new block's properties" only for a chain that becomes a new block.
    if (block <= 0) StatusMeldungPr(T(174));
    const WaitHint hinweis(kWindowWaitHint);
    int ergebnis = 0;
    for (;;) {
        if (!toolWaitEvent()) {
            ergebnis = 0;
            break;
        }
        const plat::Event e = plat::currentEvent();
        // While the dialog waits, events of other windows go to inputRefused and are not acted on
        // here, so the diagram cannot be edited underneath it.
        if (e.window != kBlockFenster) {
            inputRefused(e);
            continue;
        }
        if (e.kind == plat::EventCloseWindow) {
            ergebnis = 0;
            break;
        }
        if (e.kind == plat::EventGadget && (e.gadget == 657 || e.gadget == 658 || e.gadget == 659) &&
            e.type == plat::EtChange) {
            plat::comboAutoComplete(e.gadget);
            continue;
        }
        const bool esc = e.kind == plat::EventKey && e.type == plat::WmKeyDown && e.wParam == plat::VkEscape;
        if ((e.kind == plat::EventGadget && e.gadget == 669) || esc) {
            plat::closeWindow(kBlockFenster);
            drawBlock(BlockDialogBlock, 1);
            StatusMeldungPr(vorher);
            return 0;
        }
        if (e.kind == plat::EventGadget && e.gadget == 670) {
            // The bus is held to 0 to 8 because it indexes BusZuordnungTabelle right below. A
            // typed 12 therefore shows bus 8 here, whereas OK reads the 12 as typed and refuses
            // it.
            const int bus = static_cast<int>(std::clamp<long long>(numberOf(659), 0, 8));
            plat::messageRequester(
                T(390),
                meldungText(391, {std::to_string(bus), std::to_string(BusZuordnungTabelle[bus].port)}),
                plat::MbOk);
            // The button is a toggle and would stay pressed after the message box, so it is
            // released by hand.
            plat::setGadgetState(670, 0);
            continue;
        }
        const bool ok = (e.kind == plat::EventGadget && e.gadget == 668) ||
                        (e.kind == plat::EventKey && e.type == plat::WmKeyDown &&
                         e.wParam == plat::VkReturn && e.window == kBlockFenster);
        if (!ok) continue;
        ergebnis = BlockUebernehmenPr(block);
        // A refusal has already shown its message and set the focus. The loop goes on with the
        // same window, and the user's other entries are kept.
        if (ergebnis == 0) continue;
        plat::closeWindow(kBlockFenster);
        // Label and arrow are placed by mouse on the diagram, so the window is closed first. Of
        // the three results only a new block's number is positive, so changed blocks skip this
        // step.
        if (ergebnis > 0) {
            BlockBezeichnerPlatzierenPr(1, 1, ergebnis);
            BlockPfeilPlatzierenPr(2, 1, ergebnis);
        }
        drawBlock(BlockDialogBlock, 1);
        StatusMeldungPr(vorher);
        return ergebnis;
    }
    if (plat::windowExists(kBlockFenster)) plat::closeWindow(kBlockFenster);
    drawBlock(BlockDialogBlock, 1);
    StatusMeldungPr(vorher);
    return ergebnis;
}

// ---- pick, info -----------------------------------------------------------------------------------

int BlockAnklickenPr() {
    if (blockPickWartet) return 0;
    const std::string vorher = AktuelleMeldung;
    const int b = pickByClick(blockPickWartet, T(191) + ". " + T(163), [](int x, int y) {
        const int cx = x / 5, cy = y / 5;
        // The division by 5 rounds down, so a click slightly left of or above a line falls into
        // the neighbouring cell. The clicked cell is tried first, then the ones to the right,
        // below and diagonally below. For a line at x = 125, which is column 25, a click at x =
        // 123 gives column 24, and the second try finds it.
        for (auto [dx, dy] : {std::pair{0, 0}, {1, 0}, {0, 1}, {1, 1}}) {
            const GridCell* c = gridCell(cx + dx, cy + dy);
            if (c && c->art == ObjektTypBlock && c->nummer >= 1) {
                // Besides returning the block, the pick leaves the segment's number within its
                // block here. BlockVerschiebenPr, BlockKopierenPr and BlockLoeschenPr read it when
                // they work on one segment.
                MausTreffer.BlockSegment = c->index;
                return static_cast<int>(c->nummer);
            }
        }
        return 0;
    });
    StatusMeldungPr(vorher);
    // The pointer is released whether a block was found or the pick was ended, since a dialog may
    // be what comes next.
    confinePointer(false);
    return b;
}

void BlockInfoZeigenPr(int32_t block) {
    if (!blockInCapacity(block)) return;
    const BlockDaten& d = BlockTabelle[block];
    std::string s = T(146) + "  " + plat::threeDigits(block);
    // Short name, length and speed are left out when empty or 0, so the status line has no blank
    // entries. Bus, address and bit are shown even when they are 0.
    if (!d.kuerzel.empty()) s += "/" + d.kuerzel;
    s += ",  " + T(188) + std::to_string(d.bus) + ",  " + T(186) + plat::threeDigits(d.adresse) + ",  " +
         T(187) + std::to_string(d.bit);
    if (d.length() > 0) s += ",  " + T(189) + std::to_string(d.length());
    if (d.automatikGeschwindigkeit > 0) s += ",  " + T(190) + std::to_string(d.automatikGeschwindigkeit);
    s += ".  " + T(724) + ". " + T(163);
    StatusMeldungPr(s);
}

void BlockDurchgehenPr() {
    const std::string vorher = AktuelleMeldung;
    StatusMeldungPr(T(723));
    bool stopp = false;
    for (int b = 1; b <= kMaxBlocks && !stopp; ++b) {
        // Numbers without track are skipped, since there is nothing to highlight.
        if (BlockTabelle[b].segmentAnzahl <= 0) continue;
        GleisbildBlockZeichnenPr(b, 0x00FF00, 1);
        BlockInfoZeigenPr(b);
        for (;;) {
            if (!toolWaitEvent()) {
                stopp = true;
                break;
            }
            const plat::Event e = plat::currentEvent();
            const bool links =
                e.kind == plat::EventGadget && e.gadget == kZeichenBildGadget && e.type == plat::EtLeftClick;
            const bool rechts =
                e.kind == plat::EventGadget && e.gadget == kZeichenBildGadget && e.type == plat::EtRightClick;
            // Keys are taken on release. A held key repeats its key-down message, which would run
            // through many blocks, while its release comes once and moves on by one.
            const bool taste = e.kind == plat::EventKey && e.type == plat::WmKeyUp;
            if (links || (taste && e.wParam == plat::VkReturn)) break;
            if (rechts || (taste && (e.wParam == plat::VkEscape || e.wParam == 'A'))) {
                stopp = true;
                break;
            }
        }
        // Reached both when stepping on and when stopping, so the highlighted block is drawn
        // normally again in either case.
        drawBlock(b, 1);
    }
    StatusMeldungPr(vorher);
}

// ---- moving and copying -------------------------------------------------------------------------

void BlockMarkenVerschiebenPr(int32_t block, int32_t dx, int32_t dy, int8_t skip) {
    if (skip) return;
    // Marks and turnout cells outside the visible part stay where they are, in line with
    // BlockVerschiebenPr, which moves just the segments that have both ends in view.
    const Sicht s = sicht();
    for (auto& l : BlockBezeichnerListe)
        if (l.block == block && sichtbar(s, l.x, l.y))
            l.x = static_cast<int16_t>(l.x + dx), l.y = static_cast<int16_t>(l.y + dy);
    for (auto& p : BlockPfeilListe)
        if (p.block == block && sichtbar(s, p.x, p.y))
            p.x = static_cast<int16_t>(p.x + dx), p.y = static_cast<int16_t>(p.y + dy);
    for (auto& c : WeicheZellenListe) {
        if (c.block != block || !sichtbar(s, c.x, c.y)) continue;
        c.x = static_cast<int16_t>(c.x + dx);
        c.y = static_cast<int16_t>(c.y + dy);
        // A label position of 0, 0 is left untouched. Shifting it would turn it into a real
        // position near the picture's corner.
        if (c.labelX != 0 || c.labelY != 0) {
            c.labelX = static_cast<int16_t>(c.labelX + dx);
            c.labelY = static_cast<int16_t>(c.labelY + dy);
        }
    }
}

void BlockVerschiebenPr(int8_t pick, int8_t ganz) {
    const ConfinementEnd freigabe;
    for (;;) {
        // A rubber band takes precedence: while one exists it is what gets moved, and no block is
        // asked for. Otherwise the block comes from a click or from the last hit, depending on
        // pick.
        const bool band = !GummibandListe.empty();
        int block = 0;
        if (!band) {
            block = pick ? BlockAnklickenPr() : MausTreffer.Block;
            if (!blockInCapacity(block)) return;
        }
        // The segments to move with the list index each came from.
        std::vector<GummibandSegment> segmente;
        // Runs parallel to segmente: entry i names the position in GummibandListe or
        // BlockSegmentListe that segment i is written back to. Neither list may gain or lose
        // entries during the drag.
        std::vector<int> herkunft;
        const Sicht s = sicht();
        if (band) {
            for (size_t i = 0; i < GummibandListe.size(); ++i)
                segmente.push_back(GummibandListe[i]), herkunft.push_back(static_cast<int>(i));
        } else {
            for (size_t i = 0; i < BlockSegmentListe.size(); ++i) {
                const BlockSegmentEntry& e = BlockSegmentListe[i];
                if (e.block != block || !sichtbar(s, e.x1, e.y1) || !sichtbar(s, e.x2, e.y2)) continue;
                if (!ganz && e.teil != MausTreffer.BlockSegment) continue;
                segmente.push_back({e.x1, e.y1, e.x2, e.y2});
                herkunft.push_back(static_cast<int>(i));
            }
        }
        // The shift is measured from the first segment's start, so the pointer is put there.
        // Without this the segments would jump to the pointer at the first mouse move.
        if (!segmente.empty()) MausSetzenPr(segmente[0].x1, segmente[0].y1);
        const std::string vorher = AktuelleMeldung;
        StatusMeldungPr(T(146) + " " + T(161));
        int gesamtX = 0, gesamtY = 0;
        bool fertig = false, uebernehmen = false;
        while (!fertig) {
            if (!toolWaitEvent()) break;
            const plat::Event e = plat::currentEvent();
            if (e.kind == plat::EventKey && e.type == plat::WmKeyDown && e.wParam >= plat::VkLeft &&
                e.wParam <= plat::VkDown) {
                const int k = static_cast<int>(e.wParam);
                // An arrow key moves just the pointer by one grid step. The mouse move this causes
                // goes through the branch below, so keys and mouse share the same grid rounding
                // and margin check.
                plat::setMousePosition(plat::mouseScreenX() + (k == plat::VkLeft    ? -5
                                                               : k == plat::VkRight ? 5
                                                                                    : 0),
                                       plat::mouseScreenY() + (k == plat::VkUp     ? -5
                                                               : k == plat::VkDown ? 5
                                                                                   : 0));
            } else if ((e.kind == plat::EventKey && e.type == plat::WmKeyDown &&
                        e.wParam == plat::VkEscape) ||
                       (e.kind == plat::EventGadget && e.gadget == kZeichenBildGadget &&
                        e.type == plat::EtRightClick)) {
                fertig = true;
            } else if (e.kind == plat::EventGadget && e.gadget == kZeichenBildGadget &&
                       e.type == plat::EtMouseMove) {
                // This happens when no segment of the block qualifies, for example when each of
                // them has an end outside the visible part.
                if (segmente.empty()) {
                    plat::messageRequester(T(146), T(743), plat::MbOk);
                    fertig = true;
                    break;
                }
                const int px = toolMouseX() / 5 * 5, py = toolMouseY() / 5 * 5;
                // The shift runs from the first segment's present start to the pointer's grid
                // point. With the start at 200, 100 and the pointer at 243, 118 the grid point is
                // 240, 115 and the shift 40, 15. After it is applied the start is 240, 115, so
                // further moves within that grid square give 0, 0 and are skipped.
                const int dx = px - segmente[0].x1, dy = py - segmente[0].y1;
                const int T0 = WerkzeugLeisteHoehe, S = plat::scrollBarWidth();
                bool passt = true;
                for (const auto& g : segmente) {
                    const int x1 = g.x1 + dx, y1 = g.y1 + dy, x2 = g.x2 + dx, y2 = g.y2 + dy;
                    if (x1 < s.sx + 4 || x1 > s.sx + s.w || y1 < s.sy + 5 || y1 > s.sy + s.h - T0 - S - 55 ||
                        x2 < s.sx || x2 > s.sx + s.w - 20 || y2 < s.sy + 5 || y2 > s.sy + s.h - T0 - S - 45)
                        passt = false;
                }
                // One segment beyond the margins stops the step for the whole group, so the
                // segments keep their positions relative to each other. A later pointer position
                // that fits is applied in full.
                if (!passt || (dx == 0 && dy == 0)) continue;
                for (auto& g : segmente) g.x1 += dx, g.y1 += dy, g.x2 += dx, g.y2 += dy;
                // The sum of the steps is needed at the end, because the marks are moved once
                // after the click and not during the drag.
                gesamtX += dx;
                gesamtY += dy;
                refreshDrawingArea();
                drawSegmentsXor(segmente);
            } else if (e.kind == plat::EventGadget && e.gadget == kZeichenBildGadget &&
                       e.type == plat::EtLeftClick) {
                uebernehmen = true;
                fertig = true;
            }
        }
        // Up to here just the working copies have moved. Escape, a right click or the end of the
        // event loop leaves the stored lists as they were, and the redraw below removes the
        // preview.
        if (uebernehmen) {
            for (size_t i = 0; i < segmente.size(); ++i) {
                const auto& g = segmente[i];
                if (band) {
                    GummibandListe[herkunft[i]] = g;
                } else {
                    BlockSegmentEntry& z = BlockSegmentListe[herkunft[i]];
                    z.x1 = static_cast<int16_t>(g.x1), z.y1 = static_cast<int16_t>(g.y1);
                    z.x2 = static_cast<int16_t>(g.x2), z.y2 = static_cast<int16_t>(g.y2);
                }
            }
            if (!band) {
                // Labels, arrows and turnout cells go along when the whole block is moved. With a
                // single segment they stay, as they belong to the block and not to the segment.
                if (ganz) BlockMarkenVerschiebenPr(block, gesamtX, gesamtY, 0);
                GleisbildZellenAufbauenPr();
                BlockMarkenZellenAufbauenPr();
            }
            GleisbildGeaendert = true;
        }
        editorRedraw();
        StatusMeldungPr(vorher);
        // A command that picks its block starts over with the next pick and ends when
        // BlockAnklickenPr yields no usable block. A moved rubber band ends it after one round.
        if (!pick || band || editorEnded) return;
    }
}

void BlockKopierenPr(int8_t pick, int8_t ganz) {
    const ConfinementEnd freigabe;
    for (;;) {
        const int block = pick ? BlockAnklickenPr() : MausTreffer.Block;
        if (!blockInCapacity(block)) return;
        // The copy uses the rubber band as its carrier, so a chain drawn before is discarded here.
        GummibandListe.clear();
        for (const BlockSegmentEntry& e : BlockSegmentListe) {
            if (e.block != block || (!ganz && e.teil != MausTreffer.BlockSegment)) continue;
            // The copy starts one grid step to the right and below, so 100, 50 becomes 105, 55 and
            // does not cover the original. The last value marks the segment as fixed; without it
            // storeBandAsNewBlock and appendBandToBlock would skip the segment.
            GummibandListe.push_back({e.x1 + 5, e.y1 + 5, e.x2 + 5, e.y2 + 5, 1});
        }
        refreshDrawingArea();
        drawSegmentsXor(GummibandListe);
        const std::string vorher = AktuelleMeldung;
        StatusMeldungPr(T(146) + " " + T(160) + ". " + T(163));
        int altX = -1, altY = -1;
        bool fertig = false;
        while (!fertig) {
            if (!toolWaitEvent()) break;
            const plat::Event e = plat::currentEvent();
            if (e.kind == plat::EventGadget && e.gadget == kZeichenBildGadget &&
                e.type == plat::EtMouseMove) {
                const int x = toolMouseX(), y = toolMouseY();
                if (altX >= 0) {
                    // Whole grid steps are taken, and the reference point advances by the step,
                    // not to the pointer. From 100 to 107 the copy moves 5 and the reference
                    // becomes 105, so the remaining 2 pixels count towards the next step and slow
                    // movement is not lost.
                    const int dx = (x - altX) / 5 * 5, dy = (y - altY) / 5 * 5;
                    if (dx == 0 && dy == 0) continue;
                    for (auto& g : GummibandListe) g.x1 += dx, g.y1 += dy, g.x2 += dx, g.y2 += dy;
                    altX += dx;
                    altY += dy;
                    refreshDrawingArea();
                    drawSegmentsXor(GummibandListe);
                } else {
                    // The first mouse move just records where the pointer is; there is no earlier
                    // position to measure a shift from.
                    altX = x, altY = y;
                }
            } else if (e.kind == plat::EventGadget && e.gadget == kZeichenBildGadget &&
                       e.type == plat::EtLeftClick) {
                // An empty band has nothing to store: the dialog would make a block without track.
                if (GummibandListe.empty()) {
                    fertig = true;
                    continue;
                }
                confinePointer(false);
                const int neu = BlockEigenschaftenPr(0);
                // A 0 means the dialog was cancelled. The band is then still there, so the user
                // can go on moving the copy and click again.
                if (neu != 0) {
                    // A new block, or the copy added to an existing one: the band is used up.
                    GleisbildZellenAufbauenPr();
                    GleisbildGeaendert = true;
                    fertig = true;
                }
            } else if ((e.kind == plat::EventGadget && e.gadget == kZeichenBildGadget &&
                        e.type == plat::EtRightClick) ||
                       (e.kind == plat::EventKey && e.type == plat::WmKeyDown &&
                        e.wParam == plat::VkEscape)) {
                GummibandListe.clear();
                fertig = true;
            }
        }
        editorRedraw();
        StatusMeldungPr(vorher);
        if (!pick || editorEnded) return;
    }
}

// ---- deleting -------------------------------------------------------------------------------------

void BlockZelleLoeschenPr(int32_t spalte, int32_t zeile, int32_t block, int32_t teil) {
    if (spalte > ZellenSpalten || zeile >= ZellenZeilen) return;
    GridCell* c = gridCell(spalte, zeile);
    if (!c) return;
    // A cell may name the block in nummer or in teil, which is compared with a block number here
    // and not with the parameter teil. One of them is set to 0 and art stays, so code that reads
    // cells must also test the number, as BlockAnklickenPr does.
    if (c->art == ObjektTypBlock && c->nummer == block && c->index == teil)
        c->nummer = 0;
    else if (c->art == ObjektTypBlock && c->teil == block && c->index == teil)
        c->teil = 0;
}

namespace {

void clearSegmentCells(const BlockSegmentEntry& s) {
    const int c1 = s.x1 / 5, r1 = s.y1 / 5, c2 = s.x2 / 5, r2 = s.y2 / 5;
    if (c1 == c2) {
        for (int r = std::min(r1, r2); r <= std::max(r1, r2); ++r)
            BlockZelleLoeschenPr(c1, r, s.block, s.teil);
    } else if (r1 == r2) {
        for (int c = std::min(c1, c2); c <= std::max(c1, c2); ++c)
            BlockZelleLoeschenPr(c, r1, s.block, s.teil);
    } else {
        // One cell per row, the column stepping towards the other end.
        const int schritt = r2 > r1 ? 1 : -1, spalte = c2 > c1 ? 1 : -1;
        // Walks a 45 degree segment: from cell 10, 20 to 13, 17 it clears 10, 20, then 11, 19,
        // then 12, 18, then 13, 17. The loop ends by the row alone, so it relies on both ends
        // being equally far apart in columns and rows.
        for (int r = r1, c = c1;; r += schritt, c += spalte) {
            BlockZelleLoeschenPr(c, r, s.block, s.teil);
            if (r == r2) break;
        }
    }
}

// Whether segment s runs through grid cell (cx, cy), cell by cell as its cells are cleared.
bool segmentCovers(const BlockSegmentEntry& s, int cx, int cy) {
    const int c1 = s.x1 / 5, r1 = s.y1 / 5, c2 = s.x2 / 5, r2 = s.y2 / 5;
    if (c1 == c2) return cx == c1 && cy >= std::min(r1, r2) && cy <= std::max(r1, r2);
    if (r1 == r2) return cy == r1 && cx >= std::min(c1, c2) && cx <= std::max(c1, c2);
    if (cy < std::min(r1, r2) || cy > std::max(r1, r2)) return false;
    const int spalte = c2 > c1 ? 1 : -1, schritt = r2 > r1 ? 1 : -1;
    // Gives the column the diagonal has in row cy. From cell 10, 20 to 13, 17 the column step is 1
    // and the row step -1; for row 18 that is 10 + 1 * (-2) * (-1) = 12, the same cell
    // clearSegmentCells visits.
    return cx == c1 + spalte * (cy - r1) * schritt;
}

// A segment deleted alone takes the turnouts that stood on it along, as the block's deletion
// takes its turnouts: a turnout cell stands on its block's track, and a turnout whose cells are
// all gone is deleted whole (its coupling and record cleared).
void turnoutsOffTheTrackRemoved(int block) {
    // Asks whether some remaining segment of the block still runs through the turnout's cell. The
    // deleted segment must therefore be out of BlockSegmentListe before this method is called.
    const auto aufGleis = [block](const TurnoutCell& c) {
        for (const BlockSegmentEntry& s : BlockSegmentListe)
            if (s.block == block && segmentCovers(s, c.x / 5, c.y / 5)) return true;
        return false;
    };
    // The turnout numbers are collected before the cells are erased, because the cells are where
    // they are read from. A turnout with two such cells appears twice.
    std::vector<int> betroffen;
    for (const TurnoutCell& c : WeicheZellenListe)
        if (c.block == block && !aufGleis(c)) betroffen.push_back(c.weiche);
    if (betroffen.empty()) return;
    WeicheZellenListe.erase(
        std::remove_if(WeicheZellenListe.begin(), WeicheZellenListe.end(),
                       [&](const TurnoutCell& c) { return c.block == block && !aufGleis(c); }),
        WeicheZellenListe.end());
    for (int w : betroffen) {
        if (!turnoutInCapacity(w)) continue;
        // A turnout that still has a cell elsewhere keeps its record and loses just the cells that
        // stood on the deleted track.
        const bool nochDa = std::any_of(WeicheZellenListe.begin(), WeicheZellenListe.end(),
                                        [w](const TurnoutCell& c) { return c.weiche == w; });
        if (nochDa) continue;
        turnoutRecordCleared(w);
    }
    WeicheZellenSortierenPr();
}

}  // namespace

void BlockLoeschenPr(int8_t pick) {
    const ConfinementEnd freigabe;
    for (;;) {
        const int block = pick ? BlockAnklickenPr() : MausTreffer.Block;
        // A block without track is not offered for deletion. With pick set, this is also where the
        // repeating command ends once no block is picked.
        if (!blockInCapacity(block) || BlockTabelle[block].segmentAnzahl <= 0) return;
        const BlockDaten& d = BlockTabelle[block];
        {
            plat::DrawPass pass(kDiagrammBild);
            if (pass) {
                for (const auto& s : BlockSegmentListe)
                    if (s.block == block) plat::line(s.x1, s.y1, s.x2, s.y2, 255, BlockDicke - 2);
                for (const auto& s : BlockSegmentListe)
                    if (s.block == block && s.teil == MausTreffer.BlockSegment)
                        plat::line(s.x1, s.y1, s.x2, s.y2, 0xFFFF, BlockDicke - 2);
            }
        }
        plat::openWindow(kBlockLoeschFenster, 267, 225, 326, 120, "   " + T(146) + " " + T(147),
                         plat::WinSystemMenu | plat::WinTitleBar, kEditorFenster);
        plat::useGadgetList(kBlockLoeschFenster);
        std::string zeile = T(146) + "  " + std::to_string(block);
        if (!d.kuerzel.empty()) zeile += " (" + d.kuerzel + ")";
        zeile += " " + T(147);  // the language files give the word without its blank
        // Labels without numbers of their own: number 1 is the diagram's drawing gadget, which a
        // label of that number would replace (and take along when the window closes).
        plat::textGadget(-1, 30, 13, 230, 20, zeile);
        // A block with a single segment gets no button for deleting one segment. Taking its last
        // segment would leave a record whose count BlockSegmentIndexPr does not reset, so such a
        // block is deleted whole.
        if (d.segmentAnzahl < 2) {
            plat::textGadget(-1, 30, 33, 230, 40, T(150));
            plat::buttonGadget(436, 70, 74, 90, 24, T(146));
            plat::buttonGadget(437, 170, 74, 90, 24, T(124));
        } else {
            plat::textGadget(-1, 30, 33, 230, 40, T(148));
            plat::buttonGadget(436, 20, 74, 90, 24, T(146));
            plat::buttonGadget(438, 120, 74, 90, 24, T(149));
            plat::buttonGadget(437, 220, 74, 90, 24, T(124));
        }
        const std::string vorher = AktuelleMeldung;
        StatusMeldungPr(T(146) + " " + T(147));
        const WaitHint hinweis(kWindowWaitHint);
        int knopf = 0;
        while (knopf == 0) {
            // If the event loop ends here, knopf stays 0 and neither branch below runs, so nothing
            // is deleted.
            if (!toolWaitEvent()) break;
            const plat::Event e = plat::currentEvent();
            if (e.window != kBlockLoeschFenster) {
                inputRefused(e);
                continue;
            }
            if (e.kind == plat::EventCloseWindow ||
                (e.kind == plat::EventKey && e.type == plat::WmKeyDown && e.wParam == plat::VkEscape))
                knopf = 437;
            if (e.kind == plat::EventGadget && e.window == kBlockLoeschFenster &&
                (e.gadget == 436 || e.gadget == 437 || e.gadget == 438))
                knopf = e.gadget;
        }
        if (knopf == 436) {
            // Deletes the segments, rebuilds the cells and takes the turnouts along. The three
            // zeros leave signals, buttons and LEDs on the diagram.
            BlockEntfernenPr(block, 1, 1, 1, 0, 0, 0);
            GleisbildGeaendert = true;
            editorRedraw();
        } else if (knopf == 438 && BlockTabelle[block].segmentAnzahl >= 2) {
            const IndexFollows index("segment-delete", {ObjektTypBlock, ObjektTypWeiche});
            for (size_t i = 0; i < BlockSegmentListe.size(); ++i) {
                if (BlockSegmentListe[i].block != block ||
                    BlockSegmentListe[i].teil != MausTreffer.BlockSegment)
                    continue;
                // The cells are cleared while the segment's coordinates and number can still be
                // read from the list. The loop then stops after the one erased entry, whose
                // removal has shifted the indexes behind it.
                clearSegmentCells(BlockSegmentListe[i]);
                BlockSegmentListe.erase(BlockSegmentListe.begin() + static_cast<long>(i));
                break;
            }
            // Closes the gap in the numbering: after segment 2 of 3 is deleted, the former third
            // is number 2. The cell rebuild further down has to come after this, as the cells
            // carry these numbers.
            BlockSegmentIndexPr();
            turnoutsOffTheTrackRemoved(block);
            GleisbildZellenAufbauenPr();
            GleisbildGeaendert = true;
            editorRedraw();
        }
        StatusMeldungPr(vorher);
        if (plat::windowExists(kBlockLoeschFenster)) plat::closeWindow(kBlockLoeschFenster);
        drawBlock(block, 1);
        if (!pick || editorEnded) return;
    }
}

void BlockEntfernenPr(int32_t block, int8_t segmente, int8_t gitter, int8_t weichen, int8_t signale,
                      int8_t taster, int8_t leds) {
    if (!blockInCapacity(block)) return;
    const IndexFollows index(
        "block-delete", {ObjektTypBlock, ObjektTypWeiche, ObjektTypSignal, ObjektTypTaster, ObjektTypLed});
    BlockDaten& d = BlockTabelle[block];
    GleisbildGeaendert = true;
    // The flags for turnouts, signals, buttons and LEDs have an effect just when the segments are
    // deleted too. Labels, arrows and the signals' references to the block are removed in any
    // case.
    if (segmente) {
        BlockSegmentListe.erase(std::remove_if(BlockSegmentListe.begin(), BlockSegmentListe.end(),
                                               [&](const BlockSegmentEntry& s) { return s.block == block; }),
                                BlockSegmentListe.end());
        if (weichen && d.ersteWeichenZelle != 0) {
            std::vector<int> betroffen;
            // The numbers are gathered before the block's turnout cells are erased, since
            // afterwards nothing would tell which turnout records to clear.
            for (const auto& c : WeicheZellenListe)
                if (c.block == block && turnoutInCapacity(c.weiche)) betroffen.push_back(c.weiche);
            WeicheZellenListe.erase(std::remove_if(WeicheZellenListe.begin(), WeicheZellenListe.end(),
                                                   [&](const TurnoutCell& c) { return c.block == block; }),
                                    WeicheZellenListe.end());
            // The address index loses the turnouts too, so no phantom conflict stays behind.
            for (int w : betroffen) turnoutRecordCleared(w);
        }
        if (signale && d.signalKette != 0) {
            std::vector<int> betroffen;
            for (const auto& k : BlockSignalListe)
                if (k.block == block && signalInCapacity(k.objekt)) betroffen.push_back(k.objekt);
            for (int s : betroffen) {
                SignalDaten& sd = SignalTabelle[s];
                // The partners' links are cut while sd still holds their numbers. Resetting sd
                // first would leave the partners naming a signal that no longer exists.
                if (signalInCapacity(sd.ersterPartner)) SignalTabelle[sd.ersterPartner].ersterPartner = 0;
                if (signalInCapacity(sd.zweiterPartner)) SignalTabelle[sd.zweiterPartner].zweiterPartner = 0;
                sd = SignalDaten{};
                SignalZellenListe.erase(std::remove_if(SignalZellenListe.begin(), SignalZellenListe.end(),
                                                       [&](const SignalCell& c) { return c.signal == s; }),
                                        SignalZellenListe.end());
            }
        }
        if (taster && d.tasterKette != 0) {
            std::vector<int> betroffen;
            // The range check matters because the collected numbers index TasterTabelle. Links
            // with a number above kMaxDiagramButton are neither collected nor erased from the
            // chain below.
            for (const auto& k : BlockTasterListe)
                if (k.block == block && k.objekt >= 1 && k.objekt <= kMaxDiagramButton)
                    betroffen.push_back(k.objekt);
            BlockTasterListe.erase(std::remove_if(BlockTasterListe.begin(), BlockTasterListe.end(),
                                                  [&](const BlockChainLink& k) {
                                                      return k.block == block &&
                                                             k.objekt <= kMaxDiagramButton;
                                                  }),
                                   BlockTasterListe.end());
            for (int t : betroffen) {
                TasterDaten& td = TasterTabelle[t];
                TasterZellenListe.erase(std::remove_if(TasterZellenListe.begin(), TasterZellenListe.end(),
                                                       [&](const ButtonCell& c) { return c.taster == t; }),
                                        TasterZellenListe.end());
                td = TasterDaten{};
            }
        }
        if (leds && d.ledKette != 0) {
            std::vector<int> betroffen;
            for (const auto& k : BlockLedListe)
                if (k.block == block && ledInCapacity(k.objekt)) betroffen.push_back(k.objekt);
            for (int l : betroffen) {
                LedDaten& ld = LedTabelle[l];
                LedZellenListe.erase(std::remove_if(LedZellenListe.begin(), LedZellenListe.end(),
                                                    [&](const LedCell& c) { return c.led == l; }),
                                     LedZellenListe.end());
                ld = LedDaten{};
            }
        }
    }
    BlockBezeichnerListe.erase(std::remove_if(BlockBezeichnerListe.begin(), BlockBezeichnerListe.end(),
                                              [&](const BlockLabel& l) { return l.block == block; }),
                               BlockBezeichnerListe.end());
    BlockBezeichnerIndexPr();
    BlockPfeilListe.erase(std::remove_if(BlockPfeilListe.begin(), BlockPfeilListe.end(),
                                         [&](const BlockArrow& p) { return p.block == block; }),
                          BlockPfeilListe.end());
    BlockPfeilIndexPr(block);
    // The signals that stay no longer guard the deleted block: a new block of its number would
    // be guarded unasked.
    for (SignalDaten& s : SignalTabelle) {
        if (s.ersterBlock == block) s.ersterBlock = 0;
        if (s.zweiterBlock == block) s.zweiterBlock = 0;
    }
    // The record is reset after its chain fields have been read above and before the reindexing
    // below. The reindexing does not visit a block without segments, so the count of 0 comes from
    // here. If the segments were kept, it enters their first index and count again.
    d = BlockDaten{};
    BlockMarkenZellenAufbauenPr();
    BlockSegmentIndexPr();
    WeicheZellenSortierenPr();
    // With gitter 0 the cell grid is not rebuilt here, so a caller that passes it must see to the
    // cells itself. Signal, button and LED cells are then sorted according to the states of the
    // three gadgets.
    if (gitter) {
        GleisbildZellenAufbauenPr();
    } else {
        if (plat::gadgetState(871)) SignalZellenSortierenPr();
        if (plat::gadgetState(872)) TasterZellenSortierenPr();
        if (plat::gadgetState(873)) LedZellenSortierenPr();
    }
}
