/*
 * Fills the drop-down lists of the editor's dialogs and checks whether an address bit is already
 * taken. A list is chosen by its gadget number and holds a fixed range or the free or used numbers
 * of a table. The tables are read at the moment of the call, so a list does not follow later
 * changes until it is filled again. The address check works apart from the lists: it looks the bit
 * up in the address index, names the object found there from its table, and either refuses or
 * leaves the decision to the user.
 */
#include "diagram_editor/value_lists.h"

#include <string>
#include <vector>

#include "diagram_editor/editor_calls_ahead.h"
#include "layout/address_index.h"
#include "layout/services.h"
#include "layout/tables.h"
#include "platform/gui.h"
#include "platform/text.h"

namespace {

std::string t(int n) {
    return languageText(n);
}

// A number is free when its record has no drawn element.
bool blockUsed(int n) {
    return BlockTabelle[n].segmentAnzahl > 0;
}
bool turnoutUsed(int n) {
    return WeicheTabelle[n].zellenAnzahl > 0;
}
bool signalUsed(int n) {
    return SignalTabelle[n].zellenAnzahl > 0;
}
bool buttonUsed(int n) {
    return TasterTabelle[n].zellenAnzahl > 0;
}
bool ledUsed(int n) {
    return LedTabelle[n].zellenAnzahl > 0;
}
bool displayUsed(int n) {
    return VAnzeigeTabelle[n].zellenAnzahl > 0;
}

void addRange(int gadget, int from, int to) {
    plat::appendComboItems(gadget, plat::numberTexts(from, to));
}

// The current number first, then every free one; the edit field shows the first free one.
template <class Used>
void numberList(int gadget, int current, int last, int tableSize, Used used) {
    std::vector<std::string> items;
    // The object being edited occupies its own number, so the loop below would leave it out. A
    // current of 0 means there is none.
    if (current >= 1) items.push_back(std::to_string(current));
    int ersteFreie = 0;
    // Numbers start at 1, and the table's real size is a second limit beside last, so used never
    // reads past the end. Example: current 3, last 5 and 1 to 3 in use give the items 3, 4, 5 and
    // the text 4.
    for (int n = 1; n <= last && n < tableSize; ++n) {
        if (used(n)) continue;
        if (ersteFreie == 0) ersteFreie = n;
        items.push_back(std::to_string(n));
    }
    plat::appendComboItems(gadget, items);
    // With every number taken the edit field is emptied, so no used number is proposed.
    plat::setGadgetText(gadget, ersteFreie > 0 ? std::to_string(ersteFreie) : std::string());
}

// The counterpart of numberList, for fields that refer to an existing object: it offers only
// numbers in use and does not set the edit text.
template <class Used>
void inUseList(int gadget, int last, int tableSize, Used used) {
    std::vector<std::string> items;
    for (int n = 1; n <= last && n < tableSize; ++n)
        if (used(n)) items.push_back(std::to_string(n));
    plat::appendComboItems(gadget, items);
}

template <class Table>
int tableSize(const Table& tabelle) {
    return static_cast<int>(tabelle.size());
}

}  // namespace

// Empties the list first, so filling it again does not double the entries. The number lists also
// set the edit text to the first free number, so a caller that wants another text must set it
// afterwards. The parameter current matters to those lists alone.
void AuswahlListeFuellenPr(int16_t gadget, int16_t current) {
    plat::clearGadgetItems(gadget);
    switch (gadget) {
        case 655:
            numberList(gadget, current, kMaxBlocks, tableSize(BlockTabelle), blockUsed);
            break;
        case 657:
        case 697:
            addRange(gadget, 1, 103);
            break;
        case 658:
        case 698:
        case 737:
        case 785:
        case 795:
            addRange(gadget, 1, 8);
            break;
        case 659:
        case 699:
        case 738:
        case 786:
        case 796:
        case 802:
            addRange(gadget, 0, 8);
            break;
        case 694:
            numberList(gadget, current, kMaxTurnouts, tableSize(WeicheTabelle), turnoutUsed);
            break;
        case 696:
        case 736:
        case 784:
        case 794:
        case 803:
            // For gadget 803 this is the range the turntable dialog checks again on OK, as 0 to 8
            // above is for gadget 802. Change list and check together.
            addRange(gadget, 1, 111);
            break;
        case 734:
            numberList(gadget, current, kMaxSignals, tableSize(SignalTabelle), signalUsed);
            break;
        case 739:
        case 740:
            inUseList(gadget, kMaxBlocks, tableSize(BlockTabelle), blockUsed);
            break;
        case 741:
            inUseList(gadget, kMaxTurnouts, tableSize(WeicheTabelle), turnoutUsed);
            break;
        case 782:
            // Turntable control buttons and barrier switches (above 9500) are never offered.
            numberList(gadget, current, kMaxDiagramButton, tableSize(TasterTabelle), buttonUsed);
            break;
        case 790:
            // Counts in halves, so the steps are exact: 1 gives 0.5 and 19 gives 9.5.
            for (int halbe = 1; halbe <= 19; ++halbe)
                plat::addGadgetItem(gadget, -1, plat::formatShownFraction(halbe / 2.0, 2));
            break;
        case 791:
            addRange(gadget, 1, 99);
            break;
        case 792:
            numberList(gadget, current, kLedMax, tableSize(LedTabelle), ledUsed);
            break;
        case 797:
            numberList(gadget, current, kMaxDisplay, tableSize(VAnzeigeTabelle), displayUsed);
            break;
        case 804:
            // The same limits decide in the turntable dialog whether a stored count is shown or
            // replaced by 48.
            addRange(gadget, 2, 48);
            break;
        default:
            break;  // any other gadget is only emptied
    }
}

// Returns 1 if the address bit may be used and 0 if not. Address 0 and bit 0 mean that nothing is
// assigned, so there is nothing to check. A force other than 0 turns the question into a plain
// refusal.
int AdresseBelegtPruefenPr(uint8_t bus, int16_t address, uint8_t bit, uint8_t force) {
    if (address == 0) return 1;
    if (bit < 1) return 1;
    // Bits count from 1 for the user but from 0 in the index.
    AddressCell* zelle = addressCell(bus, address, bit - 1);
    if (!zelle || !zelle->erster || zelle->anzahl <= 0) return 1;
    // Only the first entry registered on the bit is named.
    const AdressEintragDaten& e = *zelle->erster;
    std::string art, name, titel, objekt;
    const int n = e.nummer;
    // Each case sets the kind and the window title. The name is read only if the number fits its
    // table; otherwise it stays empty and the message shows the number alone.
    switch (e.art) {
        case ObjektTypBlock:
            art = t(491), titel = t(392);
            if (blockInCapacity(n)) name = BlockTabelle[n].kuerzel;
            break;
        case ObjektTypWeiche:
        case ObjektTypWeicheRM:
            art = t(e.art == ObjektTypWeiche ? 118 : 997), titel = t(393);
            if (turnoutInCapacity(n)) name = WeicheTabelle[n].name;
            break;
        case ObjektTypSignal:
            art = t(119), titel = t(394);
            if (signalInCapacity(n)) name = SignalTabelle[n].name;
            break;
        case ObjektTypTaster:
        case ObjektTypTasterMulti:
            art = t(e.art == ObjektTypTaster ? 482 : 998), titel = t(395);
            if (buttonInCapacity(n)) name = TasterTabelle[n].name;
            break;
        case ObjektTypLed:
            art = t(487), titel = t(396);
            if (ledInCapacity(n)) name = LedTabelle[n].name;
            break;
        case ObjektTypDrehscheibe:
        case ObjektTypDrehscheibePosition:
            // The second address of a turntable is named as the turntable.
            art = t(451), titel = t(397);
            break;
        case ObjektTypBlockDrm1:
        case ObjektTypBlockDrm2: {
            // A detector's further addresses: named by the block on its first address.
            const int zurueck = e.art == ObjektTypBlockDrm1 ? 1 : 2;
            art = t(e.art == ObjektTypBlockDrm1 ? 759 : 760) + " " + t(146), titel = t(392);
            // Example: a second further address at 12 leads back to 10 on the same bit. The
            // comparison keeps the result at 1 or above; address 2 would lead to 0 and is not
            // looked up.
            AddressCell* basis = address > zurueck ? addressCell(bus, address - zurueck, bit - 1) : nullptr;
            if (basis && basis->erster) {
                const int block = basis->erster->nummer;
                objekt = art + " " + std::to_string(block);
                if (blockInCapacity(block) && !BlockTabelle[block].kuerzel.empty())
                    objekt += "/" + BlockTabelle[block].kuerzel;
            } else {
                objekt = t(e.art == ObjektTypBlockDrm1 ? 759 : 760);
            }
            break;
        }
        default:
            // A kind the editor does not draw: named by its kind number, under the program's title.
            art = "(" + std::to_string(e.art) + ")", titel = FensterTitelPr();
            break;
    }
    // The detector cases have already built their text. The others are put together here as kind
    // and number, with "/" and the name added if there is one.
    if (objekt.empty()) {
        objekt = art + " " + std::to_string(n);
        if (!name.empty()) objekt += "/" + name;
    }
    std::string vorlage = t(687);
    for (char& c : vorlage)
        if (c == '@') c = '\n';
    // The text is split at its first two "#": the address goes into the first gap and the object
    // into the second. A further "#" stays as an ordinary character, and if one is missing the
    // later parts are just empty.
    std::string teile[3];
    int k = 0;
    for (char c : vorlage) {
        if (c == '#' && k < 2)
            ++k;
        else
            teile[k] += c;
    }
    const std::string meldung = teile[0] + std::to_string(bus) + ":" + std::to_string(address) + ":" +
                                std::to_string(bit) + teile[1] + objekt + teile[2];
    // A bit held by a block is refused even without force; the other kinds can be shared if the
    // user agrees.
    if (force || e.art == ObjektTypBlock) {
        plat::messageRequester(titel, meldung, plat::MbOk | plat::MbIconError);
        return 0;
    }
    // The same message serves the refusal; as a question it needs the question itself.
    const int antwort =
        plat::messageRequester(titel, meldung + "\n\n" + t(398), plat::MbYesNo | plat::MbIconQuestion);
    // Any answer but Yes counts as a refusal.
    return antwort == plat::IdYes ? 1 : 0;
}
