#include "desk/interlocking/interlocking_signals.h"

#include <string>

#include "common/message_log.h"
#include "common/shared_preferences.h"
#include "desk/base/desk_numbers.h"
#include "desk/base/main_window.h"
#include "desk/base/worker.h"
#include "desk/interlocking/bus_evaluation.h"
#include "desk/interlocking/diagram_clicks.h"
#include "desk/server/server_link.h"
#include "desk/timetable/timetable_switching.h"
#include "desk/windows/object_protocol.h"
#include "layout/cell_grid.h"
#include "layout/diagram_reader.h"
#include "layout/draw_diagram.h"
#include "layout/services.h"
#include "layout/tables.h"
#include "platform/text.h"

namespace {

// Partner relations of the evaluation (0: no partner).
enum PartnerRelation {
    kNoPartner = 0,
    kOneBitOtherAddress = 1,
    kOneBitSameBit = 2,
    kOneBitSameAddress = 3,
    kTwoBitOtherAddress = 4,
    kTwoBitSharedBit = 5,
    kTwoBitSameAddress = 6,
    kPartnerWithoutAddress = 7,
};

SignalDaten& sig(int s) {
    return SignalTabelle[static_cast<size_t>(s)];
}

// A signal's first bit is numbered from 1; a damaged file may still carry 0, and such a signal
// owns no bit of its address.
bool hasBits(const SignalDaten& s) {
    return s.bit >= 1 && s.bit <= 8;
}

int setBit(int value, int bit, bool on) {
    if (bit < 0 || bit > 7) return value;  // a second bit beyond bit 8 stays off the byte
    return on ? (value | (1 << bit)) : (value & ~(1 << bit));
}

// The aspect that a signal's bits in `value` give as the evaluation reads them (the inverted
// flag is not applied; the drawing applies it).
int aspectOfBits(const SignalDaten& s, int value) {
    const int first = (value >> (s.bit - 1)) & 1;
    if (SignalZweiBitPr(s.art) == 0) return first;
    const int second = s.bit >= 0 && s.bit <= 7 ? (value >> s.bit) & 1 : 0;
    if (second == 0) return first;
    return first == 0 ? 3 : (s.art == 6 ? 4 : 2);
}

// A write the evaluation makes on partner p's behalf, through the one write path: on another
// address evaluated and reported at once, on the evaluated address joining the value stored and
// reported with it. Such a joined bit is not evaluated (its echo changes nothing either), so the
// partner is given the aspect its bits now say here. Only 8 bits are kept.
void partnerWrite(int p, int value) {
    const SignalDaten& pd = sig(p);
    if (!writeBusLocally(pd.bus, pd.adresse, value & 0xFF, 0, ObjektTypSignal)) return;
    sig(p).bild = static_cast<int8_t>(aspectOfBits(pd, busValueInProgress(pd.bus, pd.adresse)));
    SignalZeichnenEinzelnPr(p, 1);
}

int partnerRelation(const SignalDaten& s, int bus, int address, int z) {
    const int p = s.ersterPartner;
    if (!signalInCapacity(p)) return kNoPartner;
    const SignalDaten& pd = sig(p);
    if (pd.adresse < 1 || pd.adresse > 111 || !hasBits(pd)) return kPartnerWithoutAddress;
    const bool same = pd.bus == bus && pd.adresse == address;
    if (SignalZweiBitPr(s.art) == 0) {
        if (!same) return kOneBitOtherAddress;
        return pd.bit == z + 1 ? kOneBitSameBit : kOneBitSameAddress;
    }
    if (!same) return kTwoBitOtherAddress;
    return (z == pd.bit - 1 || z == pd.bit) ? kTwoBitSharedBit : kTwoBitSameAddress;
}

// First and second bit of an aspect on the bus.
void aspectBits(int aspect, int& first, int& second) {
    static constexpr int kFirst[5] = {0, 1, 1, 0, 1};
    static constexpr int kSecond[5] = {0, 0, 1, 1, 1};
    first = aspect >= 0 && aspect <= 4 ? kFirst[aspect] : 0;
    second = aspect >= 0 && aspect <= 4 ? kSecond[aspect] : 0;
}

}  // namespace

void evaluateSignalBit(int s, int bus, int address, int value, int z) {
    if (!signalInCapacity(s)) return;
    SignalDaten& sd = sig(s);
    if (!hasBits(sd)) return;
    const int r = partnerRelation(sd, bus, address, z);
    const int p = sd.ersterPartner;
    std::string text;
    if (SignalZweiBitPr(sd.art) != 0) {
        const int first = (value >> (sd.bit - 1)) & 1;
        const int second = sd.bit >= 0 && sd.bit <= 7 ? (value >> sd.bit) & 1 : 0;
        int partnerFirst = -1, partnerSecond = -1, partnerAspect = -1;
        if (second == 0 && first == 0) {
            sd.bild = 0;
            text = "00 - > HP0";
            partnerFirst = partnerSecond = 0;
            partnerAspect = 0;
        } else if (second == 0 && first == 1) {
            sd.bild = 1;
            text = "01 - > HP1";
            partnerFirst = 1;
            partnerSecond = 0;
            partnerAspect = 1;
        } else if (second == 1 && first == 1) {
            sd.bild = sd.art == 6 ? 4 : 2;
            text = sd.art == 6 ? "11 - > VR2" : "11 - > HP2";
            partnerFirst = 0;
            partnerSecond = 1;
            partnerAspect = sd.art == 6 ? 2 : 4;
        } else {
            sd.bild = 3;
            text = "10 - > SH1";
        }
        if (partnerAspect >= 0 && (r == kTwoBitSameAddress || r == kTwoBitOtherAddress)) {
            const SignalDaten& pd = sig(p);
            const int v = busValueInProgress(pd.bus, pd.adresse);
            const int w = setBit(setBit(v, pd.bit - 1, partnerFirst != 0), pd.bit, partnerSecond != 0);
            if (w != v) partnerWrite(p, w);
        } else if (partnerAspect >= 0 && r == kTwoBitSharedBit) {
            sig(p).bild = static_cast<int8_t>(partnerAspect);
        }
    } else {
        const int on = (value >> z) & 1;
        sd.bild = static_cast<int8_t>(on);
        text = on ? "1 - > HP1" : "0 - > HP0";
        if (r == kOneBitOtherAddress || r == kOneBitSameAddress) {
            const SignalDaten& pd = sig(p);
            const int v = busValueInProgress(pd.bus, pd.adresse);
            if (((v >> (pd.bit - 1)) & 1) != on) partnerWrite(p, setBit(v, pd.bit - 1, on != 0));
        } else if (r == kOneBitSameBit || r == kPartnerWithoutAddress) {
            sig(p).bild = static_cast<int8_t>(on);
            if (r == kPartnerWithoutAddress) SignalZeichnenEinzelnPr(p, 1);
        }
    }
    if (objectProtocolWatches("Signal", s))
        ObjektProtokollZeilePr("Signal " + plat::zeroPad(s, 3) + "  (" + std::to_string(bus) + ":" +
                               plat::zeroPad(address, 3) + ":" + std::to_string(z + 1) +
                               "),  wurde gestellt.  Bit(s) " + text);
    SignalZeichnenEinzelnPr(s, 1);
    if (r == kOneBitSameBit || r == kTwoBitSharedBit) SignalZeichnenEinzelnPr(p, 1);
}

int SignalAutomatikPr(int s, int occupied) {
    if (!signalInCapacity(s)) return 0;
    SignalDaten& sd = sig(s);
    const int8_t aspect = occupied ? 0 : 1;
    if (sd.adresse >= 1 && sd.adresse <= 110 && hasBits(sd)) {
        const bool inverted = sd.invertiert != 0;
        int v = busValueInProgress(sd.bus, sd.adresse);
        v = setBit(v, sd.bit - 1, (aspect == 1) != inverted);
        if (SignalZweiBitPr(sd.art) != 0) v = setBit(v, sd.bit, inverted);
        // The signal keeps the aspect its bits give as the evaluation reads them (an inverted
        // signal's HP0 is its bit on, drawn inverted), so telling it again changes nothing.
        const int8_t bits = static_cast<int8_t>(aspectOfBits(sd, v));
        if (sd.bild == bits) return 0;
        const int8_t vorher = sd.bild;
        sd.bild = bits;
        // Through the one write path, so the server and every other client see the aspect too; a
        // write the link cannot take leaves the signal as it was.
        if (!writeBusLocally(sd.bus, sd.adresse, v & 0xFF, 123, ObjektTypSignal)) {
            sd.bild = vorher;
            return 0;
        }
        sd.bild = bits;
        SignalZeichnenEinzelnPr(s, 1);
    } else {
        // Shown through its partner: the aspect changes only when it can go out with the partner's.
        if (sd.bild == aspect || serverLinkDown()) return 0;
        sd.bild = aspect;
        SignalSchaltenPr(s, 123);
    }
    return 0;
}

void signalsFollowBlock(int block, int occupied) {
    const int count = signalCount;
    for (int s = 1; s <= count && s < static_cast<int>(SignalTabelle.size()); ++s) {
        const SignalDaten& sd = sig(s);
        const bool diverging =
            turnoutInCapacity(sd.weiche) && WeicheTabelle[static_cast<size_t>(sd.weiche)].lage == 1;
        if ((diverging ? sd.zweiterBlock : sd.ersterBlock) == block) SignalAutomatikPr(s, occupied);
    }
}

int SignalKlickPr(int s, int x, int y) {
    if (!signalInCapacity(s)) return 0;
    const SignalDaten& sd = sig(s);
    const GridCell* cell = gridCell(x / 5, y / 5);
    if (x < 0 || y < 0 || cell == nullptr) return 0;
    const int part = cell->teil;
    const bool inverted = sd.invertiert != 0;
    const bool ctrl = StrgTastePr() != 0;
    int aspect = sd.bild;
    std::string text;
    if (part == 5) {
        switch (sd.art) {
            case 1:
                aspect = aspect == 0 ? 1 : 0;
                break;
            case 2:
            case 5:
                aspect = aspect == 1 ? 0 : 1;
                break;
            case 3:
                aspect = aspect == 1 ? 2 : aspect == 2 ? 0 : aspect == 0 ? 1 : aspect;
                break;
            case 4:
                aspect = aspect == 1 ? 2 : aspect == 2 ? 3 : aspect == 3 ? 0 : aspect == 0 ? 1 : aspect;
                break;
            case 7:
                aspect = aspect == 2 ? 0 : 2;
                break;
            default:
                break;
        }
    } else if (sd.art == 1) {
        if (part == 0) {
            aspect = inverted ? 1 : 0;
            text = " -> HP0";
        } else {
            aspect = inverted ? 0 : 1;
            text = " -> HP1";
        }
    } else if (sd.art >= 2 && sd.art <= 5) {
        if (part == 0) {
            aspect = inverted ? 1 : 0;
            text = " -> HP0";
        } else if (part == 1) {
            aspect = inverted ? 0 : 1;
            text = " -> HP1";
        } else if (part == 2) {
            if (ctrl && sd.art == 4) {
                aspect = inverted ? 2 : 3;
                text = " -> Sh1";
            } else {
                aspect = inverted ? 3 : 2;
                text = " -> HP2";
            }
        }
    } else if (sd.art == 6 || sd.art == 7) {
        if (part == 1) {
            aspect = inverted ? 2 : 1;
        } else if (part == 2) {
            if (ctrl && sd.art == 6)
                aspect = inverted ? 0 : 4;
            else
                aspect = inverted ? 4 : 0;
        }
    }
    // The aspect travels with the command and is stored only when the worker carries it out,
    // so a refused change never leaves the record showing what the layout does not.
    queueCommand(AuftragSignal, s, 6, sd.bus, sd.adresse, aspect, 1, std::to_string(sd.bit), text);
    return 0;
}

bool putOutSignal(int s, int address, int source);

int SignalSchaltenPr(int s, int source) {
    if (!signalInCapacity(s)) return 0;
    // Without the server no aspect is put out, drawn or logged as set.
    if (switchingNeedsServer(205, s)) return 0;
    const SignalDaten& sd = sig(s);
    if (sd.adresse >= 1 && sd.adresse <= 111) {
        // Logged once its byte went out: an aspect the server never heard of is not set.
        if (putOutSignal(s, sd.adresse, source)) SignalProtokollPr(s);
        return 0;
    }
    SignalProtokollPr(s);
    SignalZeichnenEinzelnPr(s, 1);
    const int p = sd.ersterPartner;
    if (!signalInCapacity(p)) return 0;
    SignalDaten& pd = sig(p);
    if (pd.adresse >= 1 && pd.adresse <= 111) {
        pd.bild = sd.bild;
        SignalAusgebenPr(p, pd.adresse, source);
        return 0;
    }
    int aspect = sd.bild;
    if (sd.art == 6 && aspect == 4) aspect = 2;
    if ((sd.art == 3 || sd.art == 4) && aspect == 2) aspect = 4;
    pd.bild = static_cast<int8_t>(aspect);
    SignalZeichnenEinzelnPr(p, 1);
    return 0;
}

// False only when the aspect's byte could not go out (refused, or the link lost on the way).
bool putOutSignal(int s, int address, int source) {
    if (!signalInCapacity(s)) return true;
    const SignalDaten& sd = sig(s);
    if (!busAddressValid(sd.bus, address) || !hasBits(sd)) return true;
    int value = busValueInProgress(sd.bus, address);
    const int n = sd.bit - 1;
    int first = 0, second = 0;
    aspectBits(sd.bild, first, second);
    value = setBit(value, n, first != 0);
    if (SignalZweiBitPr(sd.art) != 0) value = setBit(value, n + 1, second != 0);
    value &= 0xFF;
    removeBusWrites(sd.bus, address);
    return writeBusLocally(sd.bus, address, value, source, ObjektTypSignal, AktuelleSequenz.load(),
                           AktuelleAktion.load());
}

int SignalAusgebenPr(int s, int address, int source) {
    putOutSignal(s, address, source);
    return 0;
}

int SignalProtokollPr(int s) {
    if (!signalInCapacity(s)) return 0;
    const SignalDaten& sd = sig(s);
    MessageText line = messageText(380) + plat::zeroPad(s, 3);
    if (!plat::trimBlanks(sd.name).empty()) line += "/" + sd.name;
    line += ", " + messageText(219) + " " + std::to_string(sd.bus) + " (Com " +
            std::to_string(portOfBus(sd.bus)) + "), " + messageText(211) + " " +
            plat::zeroPad(sd.adresse, 3) + ", " + messageText(212) + " " + std::to_string(sd.bit);
    const bool inverted = sd.invertiert != 0;
    switch (sd.bild) {
        case 0:
            line += " -> " + messageText(inverted ? 339 : 338);
            break;
        case 1:
            line += " -> " + messageText(inverted ? 338 : 339);
            break;
        case 2:
            line += " -> " + messageText(340);
            break;
        case 3:
            line += " -> " + messageText(381);
            break;
        default:
            break;
    }
    if (!sd.anforderndeLok.empty()) line += "  (" + sd.anforderndeLok + ")";
    ProtokollMeldungPr(line);
    return 0;
}
