#include "desk/windows/bit_setter.h"

#include "common/desk_preferences.h"
#include "common/digits.h"
#include "common/geometry.h"
#include "common/language.h"
#include "common/views.h"
#include "desk/base/desk_numbers.h"
#include "desk/base/main_window.h"
#include "desk/base/worker.h"
#include "desk/server/server_link.h"
#include "desk/windows/auxiliary_windows.h"
#include "layout/address_index.h"
#include "layout/tables.h"
#include "platform/gui.h"
#include "platform/text.h"

namespace {

// StellerTabelle[row]: bus, address, active.
int16_t& rowBus(int r) {
    return StellerTabelle[r][0];
}
int16_t& rowAddress(int r) {
    return StellerTabelle[r][1];
}
int16_t& rowActive(int r) {
    return StellerTabelle[r][2];
}

int busList(int r) {
    return kStellerZeileErster + r - 1;
}
int addressList(int r) {
    return kStellerZeileErster + 3 + r;
}
int onSwitch(int r) {
    return kStellerAktivErster + r - 1;
}
int bitButton(int r, int k) {
    return kStellerBitErster + 8 * (r - 1) + k;
}

// A list's text as a number; text that is not a number reads as 0.
int listValue(int gadget) {
    const std::string t = plat::gadgetText(gadget);
    return NichtZiffernZaehlenPr(t) > 0 ? 0 : static_cast<int>(plat::parseIntPrefix(t));
}

bool validRow(int bus, int address) {
    return bus >= 0 && bus <= 8 && address >= 0 && address <= 111;
}

void registerBits(int r, int bus, int address) {
    for (int bit = 0; bit < 8; ++bit) AdressEintragHinzufuegenPr(ObjektTypSteller, r, bus, address, bit);
}

void removeBits(int r, int bus, int address) {
    for (int bit = 0; bit < 8; ++bit) AdressEintragEntfernenPr(ObjektTypSteller, r, bus, address, bit);
}

}  // namespace

int StellerBitsAnzeigenPr(int row, int bus, int address) {
    if (row < 1 || row > 4 || !plat::gadgetExists(bitButton(row, 0)) || !busAddressValid(bus, address))
        return 0;
    const int wert = busByte(bus, address);
    for (int k = 0; k < 8; ++k) plat::setGadgetState(bitButton(row, k), (wert >> k) & 1);
    return 0;
}

namespace {

// The bus and address row `r`'s lists name (those it is switched on at, while it is on).
bool listedAddress(int r, int& bus, int& address) {
    bus = listValue(busList(r));
    address = listValue(addressList(r));
    return validRow(bus, address) && plat::gadgetExists(bitButton(r, 0));
}

// The first box that does not show the bus image ("" none); with `fix` every such box is set.
std::string boxesApartFromImage(bool fix) {
    std::string first;
    for (int r = 1; r <= 4; ++r) {
        int bus = 0, address = 0;
        if (!listedAddress(r, bus, address)) continue;
        // A bit the user pressed shows his press until the worker has written it into the bus
        // image; the image before it would take the press back for as long as the worker lags.
        if (commandWaits([r](const AuftragDaten& a) { return a.code == AuftragStellerBit && a.a2 == r; }))
            continue;
        const int wert = busByte(bus, address);
        for (int k = 0; k < 8; ++k) {
            const int bit = (wert >> k) & 1;
            if (plat::gadgetState(bitButton(r, k)) == bit) continue;
            if (first.empty())
                first = "row " + std::to_string(r) + "'s bit " + std::to_string(k + 1) + " shows " +
                        std::to_string(1 - bit) + ", bus " + std::to_string(bus) + " address " +
                        std::to_string(address) + " holds " + std::to_string(wert);
            if (fix) plat::setGadgetState(bitButton(r, k), bit);
        }
    }
    return first;
}

}  // namespace

views::View bitSetterView() {
    views::View v;
    v.name = "bit setter";
    v.window = kStellerFenster;
    for (int r = 1; r <= 4; ++r)
        for (int k = 0; k < 8; ++k) v.gadgets.push_back(bitButton(r, k));
    v.isOpen = [] { return plat::windowExists(kStellerFenster); };
    v.refresh = [] { boxesApartFromImage(true); };
    v.diff = [] { return boxesApartFromImage(false); };
    return v;
}

void StellerBitFolgenPr(int row, int bit, int on) {
    if (row < 1 || row > 4 || bit < 0 || bit > 7) return;
    if (plat::gadgetExists(bitButton(row, bit))) plat::setGadgetState(bitButton(row, bit), on ? 1 : 0);
}

int StellerFensterPr() {
    if (plat::windowExists(kStellerFenster)) return StellerFensterSchliessenPr(1);
    const WindowPlace g = storedOpeningPlace(kStellerFenster);
    if (!plat::openWindow(kStellerFenster, g.x, g.y, 350, 106, "",
                          plat::WinSystemMenu | plat::WinTitleBar | plat::WinInvisible, kHauptFenster))
        return 0;
    markWindowOpen(kStellerFenster);
    StMask = 1;
    plat::useGadgetList(kStellerFenster);
    for (int r = 1; r <= 4; ++r) {
        const int y = 27 * (r - 1);
        plat::textGadget(labelGadget(kStellerFenster, 2 * r), 2, y + 5, 28, 16, "");
        plat::comboGadget(busList(r), 30, y + 2, 38, 21);
        views::showsNoTable(busList(r));  // the buses 0 to 8
        plat::appendComboItems(busList(r), plat::numberTexts(0, 8));
        // "Addr." needs 27 pixels: the address and the switch stand a little further right.
        plat::textGadget(labelGadget(kStellerFenster, 2 * r + 1), 71, y + 5, 29, 16, "");
        plat::comboGadget(addressList(r), 101, y + 2, 45, 21);
        views::showsNoTable(addressList(r));  // the addresses 0 to 111
        plat::appendComboItems(addressList(r), plat::numberTexts(0, 111));
        plat::buttonGadget(onSwitch(r), 148, y + 3, 38, 20, "", plat::GfToggle);
        for (int k = 0; k < 8; ++k)
            plat::buttonGadget(bitButton(r, k), 328 - 20 * k, y + 3, 20, 20, std::to_string(k + 1),
                               plat::GfToggle);
        if (rowBus(r) >= 0 && rowBus(r) <= 8) plat::setGadgetState(busList(r), rowBus(r));
        if (rowAddress(r) >= 0 && rowAddress(r) <= 111) plat::setGadgetState(addressList(r), rowAddress(r));
    }
    setBitSetterTexts();
    plat::showWindow(kStellerFenster, true);
    for (int r = 1; r <= 4; ++r) {
        if (!validRow(rowBus(r), rowAddress(r))) continue;
        StellerBitsAnzeigenPr(r, rowBus(r), rowAddress(r));
        if (rowActive(r) == 0) continue;
        for (int bit = 0; bit < 8; ++bit)
            queueCommand(AuftragAdressEintragHinzufuegen, ObjektTypSteller, r, rowBus(r), rowAddress(r), bit);
        plat::setGadgetState(onSwitch(r), 1);
    }
    return 0;
}

void registerShownBitSetterRows() {
    if (!plat::windowExists(kStellerFenster)) return;
    for (int r = 1; r <= 4; ++r)
        if (rowActive(r) != 0 && validRow(rowBus(r), rowAddress(r)))
            registerBits(r, rowBus(r), rowAddress(r));
}

void showBitSetterRowsFromBusImage() {
    if (!plat::windowExists(kStellerFenster)) return;
    for (int r = 1; r <= 4; ++r)
        if (rowActive(r) != 0 && validRow(rowBus(r), rowAddress(r)))
            StellerBitsAnzeigenPr(r, rowBus(r), rowAddress(r));
}

void setBitSetterTexts() {
    if (!plat::windowExists(kStellerFenster)) return;
    plat::setWindowTitle(kStellerFenster, languageFileText(280));
    for (int r = 1; r <= 4; ++r) {
        plat::setGadgetText(labelGadget(kStellerFenster, 2 * r), languageFileText(210));
        plat::setGadgetText(labelGadget(kStellerFenster, 2 * r + 1), languageFileText(211));
        plat::setGadgetText(onSwitch(r), languageFileText(281));
    }
}

int StellerFensterSchliessenPr(int mode) {
    if (!plat::windowExists(kStellerFenster)) return 0;
    FensterPositionMerkenPr(FensterTabelle[kStellerFenster]);
    plat::closeWindow(kStellerFenster);
    if (mode == 1) {
        markWindowClosed(kStellerFenster);
        StMask = 0;
        pressToolbarButton(kKnopfSteller, false);
    }
    for (int r = 1; r <= 4; ++r) {
        if (rowActive(r) == 0 || !validRow(rowBus(r), rowAddress(r))) continue;
        for (int bit = 0; bit < 8; ++bit)
            queueCommand(AuftragAdressEintragEntfernen, ObjektTypSteller, r, rowBus(r), rowAddress(r), bit);
    }
    return 0;
}

void queueBitSetterRowChange(int gadget) {
    const bool busListe = gadget <= kStellerZeileErster + 3;
    const int r = busListe ? gadget - kStellerZeileErster + 1 : gadget - kStellerZeileErster - 3;
    if (r < 1 || r > 4) return;
    const int bus = listValue(busList(r)), address = listValue(addressList(r));
    // The row shows at once what the edit makes of it: switched off, with the bits of the address
    // it names now; the user's next press of its switch switches it on there.
    bool changed = false;
    readWorkerTables([&] { changed = (busListe ? bus : address) != (busListe ? rowBus(r) : rowAddress(r)); });
    if (changed) {
        plat::setGadgetState(onSwitch(r), 0);
        if (validRow(bus, address)) StellerBitsAnzeigenPr(r, bus, address);
    }
    queueCommand(AuftragStellerZeile, gadget, bus, address);
}

void queueBitSetterSwitch(int gadget) {
    const int r = gadget - 442;
    if (r < 1 || r > 4) return;
    queueCommand(AuftragStellerAktiv, gadget, plat::gadgetState(gadget) != 0 ? 1 : 0, listValue(busList(r)),
                 listValue(addressList(r)));
}

void queueBitSetterBit(int gadget, int row) {
    queueCommand(AuftragStellerBit, gadget, row, plat::gadgetState(gadget) != 0 ? 1 : 0);
}

int StellerAktivPr(int gadget, int on, int bus, int address) {
    const int r = gadget - 442;
    if (r < 1 || r > 4) return 0;
    if (on != 0) {
        if (!validRow(bus, address)) {
            plat::setGadgetState(gadget, 0);
            return 0;
        }
        if (rowActive(r) == 0) registerBits(r, bus, address);
        rowBus(r) = static_cast<int16_t>(bus);
        rowAddress(r) = static_cast<int16_t>(address);
        rowActive(r) = 1;
        plat::setGadgetState(gadget, 1);
        StellerBitsAnzeigenPr(r, bus, address);
        return 0;
    }
    // The row's registrations are those of its stored address (an edit switched it off before).
    if (rowActive(r) != 0 && validRow(rowBus(r), rowAddress(r))) removeBits(r, rowBus(r), rowAddress(r));
    rowActive(r) = 0;
    return 0;
}

int StellerZeileLoeschenPr(int gadget, int bus, int address) {
    if (gadget < kStellerZeileErster || gadget > kStellerZeileLetzter) return 0;
    const bool busListe = gadget <= kStellerZeileErster + 3;
    const int r = busListe ? gadget - kStellerZeileErster + 1 : gadget - kStellerZeileErster - 3;
    const int neu = busListe ? bus : address;
    if (neu == (busListe ? rowBus(r) : rowAddress(r))) return 0;
    // A row that is off keeps its switch as the user left it: a press since the edit (its own
    // command, behind this one) must not be taken back.
    if (rowActive(r) == 0) return 0;
    // The old registrations go with the edit, or the old address would keep moving the buttons.
    if (validRow(rowBus(r), rowAddress(r))) removeBits(r, rowBus(r), rowAddress(r));
    rowActive(r) = 0;
    // A press of the switch since the edit is its own command, behind this one: it puts the switch
    // down again and the row on at the new address.
    plat::setGadgetState(onSwitch(r), 0);
    // The buttons show the bits of the address the row names now, not those of the old one.
    if (validRow(bus, address)) StellerBitsAnzeigenPr(r, bus, address);
    return 0;
}

bool bitSetterRowOn(int row) {
    return rowActive(row) != 0;
}

int StellerBitSendenPr(int gadget, int row, int on) {
    if (row < 1 || row > 4) return 0;
    const int bit = gadget - kStellerBitErster - 8 * (row - 1);
    const int bus = rowBus(row), address = rowAddress(row);
    if (bit < 0 || bit > 7 || !validRow(bus, address)) return 0;
    int value = busByte(bus, address);
    if (on != 0)
        value |= 1 << bit;
    else
        value &= ~(1 << bit);
    writeBusLocally(bus, address, value & 0xFF, 0);
    return 0;
}
