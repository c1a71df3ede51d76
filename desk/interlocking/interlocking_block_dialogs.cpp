/*
 * Lets the user pick a block, send a loco for it to the server and watch its state, and checks a
 * pair of blocks before a speed measurement. The block window keeps no block of its own: its
 * number field is the link, read anew at each refresh, so whatever writes that field also moves
 * the information fields. Sending changes nothing in BlockTabelle here; the one place below that
 * writes block states is mode 3 of BlockFensterPr. Gadgets are created with empty texts and filled
 * by setBlockDialogTexts, so opening and a language switch share one path.
 */
#include "desk/interlocking/interlocking_block_dialogs.h"

#include <array>
#include <string>
#include <vector>

#include "common/geometry.h"
#include "common/message_log.h"
#include "common/shared_preferences.h"
#include "desk/base/desk_numbers.h"
#include "desk/base/main_window.h"
#include "desk/base/worker.h"
#include "desk/interlocking/diagram_clicks.h"
#include "desk/interlocking/interlocking_detectors.h"
#include "desk/server/server_link.h"
#include "desk/windows/auxiliary_windows.h"
#include "layout/cell_grid.h"
#include "layout/draw_diagram.h"
#include "layout/draw_settings.h"
#include "layout/operation_state.h"
#include "layout/services.h"
#include "layout/tables.h"
#include "platform/gui.h"
#include "platform/text.h"

// BlockPaarDialogPr fills this only after its last check has passed; unticking the switch clears
// aktiv alone and leaves the other values standing.
SpeedMeasurementBlocks speedMeasurementBlocks;

namespace {

// Gives the number a field's text begins with, without any range check: callers must test it
// before they index a table with it.
int fieldNumber(int gadget) {
    return static_cast<int>(plat::parseIntPrefix(plat::gadgetText(gadget)));
}

// The window must be open. Its position is stored first, while there is still a window to take it
// from; the toolbar button is released last so that it agrees with the closed window.
void closeBlockWindow() {
    FensterPositionMerkenPr(FensterTabelle[kBlockFenster]);
    plat::closeWindow(kBlockFenster);
    markWindowClosed(kBlockFenster);
    pressToolbarButton(kKnopfBlock, false);
}

// The capacity test stands first because it guards the table access; a number within capacity may
// still lie above blockCount, the blocks in use.
bool blockHasSegments(int b) {
    return blockInCapacity(b) && b <= blockCount && BlockTabelle[static_cast<size_t>(b)].segmentAnzahl > 0;
}

void blockMessage(const std::string& text, int focus) {
    showMessageBox(languageText(240), text);
    plat::setActiveGadget(focus);
}

// A refused block pair: the message, the focus, the switch unticked.
int pairRefused(int text, int focus) {
    showMessageBox(languageText(150), languageText(text));
    plat::setActiveGadget(focus);
    plat::setGadgetState(kMessBlockPaarSchalter, 0);
    return 0;
}

}  // namespace

// Mode 3 is handled before any window code, so it works with the window open or closed and never
// toggles it. For the other modes the same call opens and closes.
int BlockFensterPr(int mode) {
    if (mode == 3) {
        for (int b = 1; b <= blockCount && b < static_cast<int>(BlockTabelle.size()); ++b) {
            BlockDaten& blk = BlockTabelle[static_cast<size_t>(b)];
            // A request without occupation falls back to free, while an occupied block stays
            // occupied and only loses its request. Other states are left as they are.
            if (blk.zustand == BlockZustandAngefordert) {
                blk.zustand = BlockZustandFrei;
                blk.anforderndeLok.clear();
                BlockZeichnenPr(b, FarbTabelle[ColBlockFree], 1);
            } else if (blk.zustand == BlockZustandAngefBelegt) {
                blk.zustand = BlockZustandBelegt;
                // The requesting loco becomes the one shown, since the block is still occupied; it
                // has to be copied before the next line clears it.
                blk.angezeigteLok = blk.anforderndeLok;
                blk.anforderndeLok.clear();
                BlockZeichnenPr(b, FarbTabelle[ColBlockOccupied], 1);
            }
        }
        return 0;
    }
    if (plat::windowExists(kBlockFenster)) {
        closeBlockWindow();
        return 0;
    }
    if (!openAtStoredPlace(kBlockFenster, "", plat::WinSystemMenu | plat::WinTitleBar, kHauptFenster))
        return 0;
    plat::resizeWindow(kBlockFenster, 190, 240);
    plat::useGadgetList(kBlockFenster);
    plat::textGadget(labelGadget(kBlockFenster, 0), 5, 10, 80, 20, "", plat::GfRight);
    plat::stringGadget(kBlockNummerFeld, 90, 8, 40, 20, "", plat::GfNumeric);
    // Three digits at most, so 999 is the highest number that can be typed.
    plat::setStringMaxLength(kBlockNummerFeld, 3);
    plat::stringGadget(kBlockAdresseFeld, 135, 8, 50, 20, "", plat::GfReadOnly);
    plat::textGadget(labelGadget(kBlockFenster, 1), 5, 36, 80, 20, "", plat::GfRight);
    plat::stringGadget(kBlockKuerzelFeld, 90, 34, 40, 20, "");
    plat::setStringMaxLength(kBlockKuerzelFeld, 3);
    plat::textGadget(labelGadget(kBlockFenster, 2), 5, 62, 80, 20, "", plat::GfRight);
    // Editable, so a name that is not in LokListe can be typed and sent too.
    plat::comboGadget(kBlockLokCombo, 90, 60, 95, 21, plat::GfEditable);
    std::vector<std::string> names;
    for (const LokDaten& lok : LokListe) names.push_back(lok.name);
    plat::appendComboItems(kBlockLokCombo, names);
    plat::buttonGadget(kBlockLokKnopfErster, 5, 110, 58, 24, "");
    plat::buttonGadget(kBlockLokKnopfErster + 1, 66, 110, 58, 24, "");
    plat::buttonGadget(kBlockLokKnopfLetzter, 127, 110, 58, 24, "");
    plat::checkBoxGadget(kBlockLokSchalter, 5, 86, 180, 20, "");
    plat::textGadget(labelGadget(kBlockFenster, 3), 5, 145, 80, 20, "", plat::GfRight);
    plat::textGadget(kBlockZustandFeld, 90, 145, 95, 20, "", plat::GfBorder);
    plat::textGadget(labelGadget(kBlockFenster, 4), 5, 170, 80, 20, "", plat::GfRight);
    plat::textGadget(kBlockAnfordererFeld, 90, 170, 95, 20, "", plat::GfBorder);
    plat::textGadget(labelGadget(kBlockFenster, 5), 5, 195, 80, 20, "", plat::GfRight);
    plat::textGadget(kBlockFahrstrasseFeld, 90, 195, 95, 20, "", plat::GfBorder);
    // Needs the gadgets above to exist, and runs before the window is shown so that it does not
    // appear with empty captions.
    setBlockDialogTexts();
    plat::showWindow(kBlockFenster, true);
    // With a picked block the next thing to enter is the loco, so the focus goes there. In mode 1,
    // or when GefundenerBlock is no usable number, the user starts at the number field. The
    // information fields are not set here; they follow at the next refresh.
    if (mode == 0 && blockInCapacity(GefundenerBlock)) {
        plat::setGadgetText(kBlockNummerFeld, std::to_string(GefundenerBlock));
        plat::setGadgetText(kBlockKuerzelFeld, BlockTabelle[static_cast<size_t>(GefundenerBlock)].kuerzel);
        plat::setActiveGadget(kBlockLokCombo);
    } else {
        plat::setActiveGadget(kBlockNummerFeld);
    }
    return 0;
}

void setBlockDialogTexts() {
    if (!plat::windowExists(kBlockFenster)) return;
    plat::setWindowTitle(kBlockFenster, "   " + languageText(230));
    // The position in this array is the index given to labelGadget when the window was built:
    // number, short label, loco, state, requesting loco, route. A new caption needs its place in
    // both.
    static const int captions[6] = {231, 232, 233, 690, 691, 692};
    for (int i = 0; i < 6; ++i) plat::setGadgetText(labelGadget(kBlockFenster, i), languageText(captions[i]));
    plat::setGadgetText(kBlockLokKnopfErster, languageText(234));
    plat::setGadgetText(kBlockLokKnopfErster + 1, languageText(235));
    plat::setGadgetText(kBlockLokKnopfLetzter, languageText(236));
    plat::setGadgetText(kBlockLokSchalter, languageText(237));
}

// Modes 1 and 2 first settle which block is meant and leave the window open after sending; mode 3
// skips those checks and closes it.
int BlockLokTextSendenPr(int mode) {
    if (!plat::windowExists(kBlockFenster)) return 0;
    if (mode != 3) {
        int b = fieldNumber(kBlockNummerFeld);
        const std::string label = plat::gadgetText(kBlockKuerzelFeld);
        // A number in range wins over the short label. Any other number is ignored if a label is
        // given: with blockCount 40, number 57 and label "A1", the block labelled A1 is used.
        if (b >= 1 && b <= blockCount) {
            if (!blockHasSegments(b)) {
                blockMessage(languageText(202) + " " + std::to_string(b) + "  " + languageText(241),
                             kBlockNummerFeld);
                return 0;
            }
        } else if (!label.empty()) {
            b = BlockNummerSuchenPr(label);
            if (b == 0) {
                blockMessage(languageText(202) + " " + label + "  " + languageText(241), kBlockKuerzelFeld);
                return 0;
            }
        } else {
            blockMessage(languageText(242), kBlockNummerFeld);
            return 0;
        }
        // Both go to the server alone: without the link they are refused with the word a click
        // on the block gets, not dropped unsaid.
        if ((mode == 1 || mode == 2) && switchingNeedsServer(202, b)) return 0;
        // The loco name goes out as it stands in the combo, together with the tick of the switch;
        // clearing sends a single blank and 0 instead.
        if (mode == 1)
            ServerBlockMeldenPr(b, 6, plat::gadgetText(kBlockLokCombo), plat::gadgetState(kBlockLokSchalter));
        else if (mode == 2)
            ServerBlockMeldenPr(b, 7, " ", 0);
        return 0;
    }
    closeBlockWindow();
    return 0;
}

namespace {

// The block dialog's fields that show the block of its number field: state, requesting loco,
// route and address, each with its text (empty ones for a number that names no block). They
// follow at the main loop's refresh (the block picked, its state changed, another language).
std::array<std::pair<int, std::string>, 4> blockInfo() {
    // Starts with empty texts, so the early return below blanks the fields when the number names
    // no block. The order is fixed: the assignments below address the entries by index.
    std::array<std::pair<int, std::string>, 4> info = {{{kBlockZustandFeld, ""},
                                                        {kBlockAnfordererFeld, ""},
                                                        {kBlockFahrstrasseFeld, ""},
                                                        {kBlockAdresseFeld, ""}}};
    const int b = fieldNumber(kBlockNummerFeld);
    if (!blockInCapacity(b)) return info;
    const BlockDaten& blk = BlockTabelle[static_cast<size_t>(b)];
    // Indexed by zustand, and the texts do not run in step with it: state 0 takes 395 and state 1
    // takes 394. The range test in the next line keeps an unknown state from reading past the end.
    static constexpr int kStateTexts[6] = {395, 394, 396, 397, 398, 399};
    info[0].second = blk.zustand >= 0 && blk.zustand <= 5 ? languageText(kStateTexts[blk.zustand]) : "";
    info[1].second = blk.anforderndeLok;
    info[2].second = blk.anfordernFahrstrasse > 0 ? std::to_string(blk.anfordernFahrstrasse) : "";
    // Written without leading zeros: bus 0, address 20, bit 3 gives "0:20:3".
    info[3].second =
        std::to_string(blk.bus) + ":" + std::to_string(blk.adresse) + ":" + std::to_string(blk.bit);
    return info;
}

}  // namespace

// Only a field whose text differs is written, so frequent refreshes do not keep setting unchanged
// gadgets.
int BlockInfoAnzeigenPr() {
    if (!plat::windowExists(kBlockFenster)) return 0;
    for (const auto& [gadget, text] : blockInfo())
        if (plat::gadgetText(gadget) != text) plat::setGadgetText(gadget, text);
    return 0;
}

// Refresh and diff both take their expected texts from blockInfo, so a field added there is
// updated and checked alike; it also has to be added to v.gadgets.
views::View blockDialogView() {
    views::View v;
    v.name = "block dialog";
    v.window = kBlockFenster;
    v.gadgets = {kBlockZustandFeld, kBlockAnfordererFeld, kBlockFahrstrasseFeld, kBlockAdresseFeld};
    // The number field is tested as well because blockInfo reads it, and the window exists for a
    // moment before its gadgets do.
    v.isOpen = [] { return plat::windowExists(kBlockFenster) && plat::gadgetExists(kBlockNummerFeld); };
    v.refresh = [] { BlockInfoAnzeigenPr(); };
    // Reports the first field that deviates; an empty string means that the fields agree with the
    // block.
    v.diff = []() -> std::string {
        for (const auto& [gadget, text] : blockInfo())
            if (plat::gadgetText(gadget) != text)
                return "field " + std::to_string(gadget) + " shows \"" + plat::gadgetText(gadget) +
                       "\", block " + plat::gadgetText(kBlockNummerFeld) + " \"" + text + "\"";
        return "";
    };
    return v;
}

// The comparison is exact, including upper and lower case. An empty label would find the first
// block without one, so BlockLokTextSendenPr calls this only with a label that is not empty.
int BlockNummerSuchenPr(const std::string& label) {
    for (int b = 1; b <= blockCount && b < static_cast<int>(BlockTabelle.size()); ++b)
        if (BlockTabelle[static_cast<size_t>(b)].kuerzel == label) return b;
    return 0;
}

// Checks run from the first block over the length to the second block and stop at the first
// failure, with the focus on the field at fault. Nothing is taken over until the whole pair has
// passed.
int BlockPaarDialogPr() {
    if (!plat::windowExists(kGeschwindigkeitMessenFenster)) return 0;
    if (plat::gadgetState(kMessBlockPaarSchalter) == 0) {
        speedMeasurementBlocks.aktiv = 0;
        return 0;
    }
    const int first = fieldNumber(kMessBlockFeld);
    int length = fieldNumber(kMessLaengeFeld);
    const int second = fieldNumber(kMessStoppBlockFeld);
    // The range is tested apart from the segments, although blockHasSegments covers it too, so
    // that the user gets a different message for each case.
    if (first < 1 || first > blockCount) return pairRefused(165, kMessBlockFeld);
    if (!blockHasSegments(first)) return pairRefused(164, kMessBlockFeld);
    const BlockDaten& a = BlockTabelle[static_cast<size_t>(first)];
    // A length stored with the first block overrides the typed one and is written back to the
    // field: typed 50 with blockWert 120 measures with 120. The typed length counts only when the
    // block has none, and then 0 is refused.
    if (a.blockWert > 0) {
        length = a.blockWert;
        plat::setGadgetText(kMessLaengeFeld, std::to_string(length));
    } else if (length == 0) {
        return pairRefused(160, kMessLaengeFeld);
    }
    if (second < 1 || second > blockCount) return pairRefused(163, kMessStoppBlockFeld);
    if (!blockHasSegments(second)) return pairRefused(162, kMessStoppBlockFeld);
    if (second == first) return pairRefused(161, kMessStoppBlockFeld);
    const auto occupied = [](int b) {
        const int z = BlockTabelle[static_cast<size_t>(b)].zustand;
        return z == BlockZustandBelegt || z == BlockZustandAngefBelegt;
    };
    // An occupied block is only marked by colour; it does not refuse the pair.
    if (occupied(first)) plat::setGadgetFrontColour(kMessBlockFeld, 0x0000FF);
    if (occupied(second)) plat::setGadgetFrontColour(kMessStoppBlockFeld, 0x0000FF);
    bool neighbours = false;
    // The list may hold the pair in either direction: an entry 3 to 7 also allows measuring from 7
    // to 3.
    for (const BlockNeighbour& n : BlockNachbarListe)
        if ((n.block == first && n.nachbar == second) || (n.block == second && n.nachbar == first))
            neighbours = true;
    if (!neighbours) return pairRefused(166, kMessStoppBlockFeld);
    speedMeasurementBlocks.aktiv = 1;
    speedMeasurementBlocks.ersterBlock = static_cast<int16_t>(first);
    speedMeasurementBlocks.laenge = length;
    speedMeasurementBlocks.zweiterBlock = static_cast<int16_t>(second);
    speedMeasurementBlocks.halten = static_cast<int8_t>(plat::gadgetState(kMessHaltenSchalter) != 0);
    // Each accepted pair starts counting from zero again.
    speedMeasurementBlocks.zaehler = 0;
    return 0;
}

// Builds the log line piece by piece, leaving out what the block lacks: block 7 labelled "A1"
// appears as "007/A1", without a label as "007", and the route is added only when its number is
// above 0.
int BlockStatusMeldenPr(int b) {
    if (!blockInCapacity(b)) return 0;
    const BlockDaten& blk = BlockTabelle[static_cast<size_t>(b)];
    const int port = portOfBus(blk.bus);
    MessageText line = " " + messageText(202) + " " + plat::zeroPad(b, 3);
    if (!blk.kuerzel.empty()) line += "/" + blk.kuerzel;
    line += ", " + messageText(219) + " " + std::to_string(blk.bus) + " (" + messageText(451) + " " +
            std::to_string(port) + "), " + messageText(211) + ": " + plat::zeroPad(blk.adresse, 3) + ", " +
            messageText(212) + " " + std::to_string(blk.bit);
    if (blk.anfordernFahrstrasse > 0)
        line += "," + messageText(597) + std::to_string(blk.anfordernFahrstrasse);
    // Here the texts do follow the state, 591 to 596 for 0 to 5, unlike the table in blockInfo.
    // 597 is already the route's word, so a further state cannot simply extend the range.
    MessageText state = blk.zustand >= 0 && blk.zustand <= 5 ? messageText(591 + blk.zustand) : MessageText();
    if (blk.zustand > 1) state += ": " + blk.anforderndeLok;
    line += ",  " + state;
    MeldungEinreihenPr(line);
    // An open block window switches to the reported block; its information fields follow at the
    // next refresh through the number field.
    if (plat::windowExists(kBlockFenster)) {
        plat::setGadgetText(kBlockNummerFeld, std::to_string(b));
        plat::setGadgetText(kBlockKuerzelFeld, blk.kuerzel);
    }
    return 0;
}

// Passes on the blocks whose drmTeilZustand is 2, in ascending order, with the loco shown on the
// block and not the requesting one. The list is not emptied here first.
int BelegtListeFuellenPr() {
    for (int b = 1; b <= blockCount && b < static_cast<int>(BlockTabelle.size()); ++b) {
        const BlockDaten& blk = BlockTabelle[static_cast<size_t>(b)];
        if (blk.drmTeilZustand == 2) BelegtListeZeilePr(b, blk.angezeigteLok, 1, blk.drmLokNummer);
    }
    return 0;
}
