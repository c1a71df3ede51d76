// Signals on the diagram: a head picture by kind and direction with its lamps, lit by the
// aspect. The pictures are drawn at start into numbered images with a transparent key colour.
#include <algorithm>
#include <mutex>
#include <vector>

#include "layout/diagram_reader.h"
#include "layout/draw_diagram.h"
#include "layout/draw_settings.h"
#include "layout/operation_state.h"
#include "layout/services.h"
#include "layout/signal_labels.h"
#include "layout/tables.h"
#include "platform/clock.h"
#include "platform/image.h"

namespace {

constexpr plat::Colour kTransparent = plat::rgb(255, 0, 255);

struct HeadRect {
    int x1, y1, x2, y2;  // inclusive
};

// Draws the rectangles of a head "foot down" into image `nr` of size n x n, turned: 0 foot
// down, 1 foot up, 2 foot right, 3 foot left.
void headPicture(int nr, int n, const std::vector<HeadRect>& teile, int drehung, plat::Colour farbe) {
    if (!plat::createImage(nr, n, n, kTransparent)) return;
    if (!plat::startDrawing(nr)) return;
    for (HeadRect r : teile) {
        auto spiegelY = [&](HeadRect q) { return HeadRect{q.x1, n - 1 - q.y2, q.x2, n - 1 - q.y1}; };
        auto tausche = [](HeadRect q) { return HeadRect{q.y1, q.x1, q.y2, q.x2}; };
        auto spiegelX = [&](HeadRect q) { return HeadRect{n - 1 - q.x2, q.y1, n - 1 - q.x1, q.y2}; };
        if (drehung == 1) r = spiegelY(r);
        if (drehung == 2) r = tausche(r);
        if (drehung == 3) r = spiegelX(tausche(r));
        plat::box(r.x1, r.y1, r.x2 - r.x1 + 1, r.y2 - r.y1 + 1, farbe);
    }
    plat::stopDrawing();
}

void lampPicture(int nr, int radius, plat::Colour farbe) {
    if (!plat::createImage(nr, 24, 24, kTransparent)) return;
    if (!plat::startDrawing(nr)) return;
    plat::circle(11, 9, radius, farbe);
    plat::stopDrawing();
}

}  // namespace

void createSignalPictures() {
    static std::mutex m;
    std::lock_guard<std::mutex> g(m);
    if (plat::imageExists(103) && plat::imageExists(48) && plat::imageExists(38)) return;
    // Two-lamp head: bar x 12..20 from y 2, a post and a base as its foot; 26 pixels in all.
    const std::vector<HeadRect> zwei = {{12, 2, 20, 21}, {15, 22, 17, 25}, {13, 26, 19, 27}};
    // Three-lamp head: a bar 9 x 35 and its foot.
    const std::vector<HeadRect> threeDigits = {{19, 8, 27, 42}, {22, 43, 24, 45}, {20, 46, 26, 47}};
    // Distant-signal head: 12 x 20 with bevelled corners, and a foot.
    const std::vector<HeadRect> vor = {{8, 0, 15, 0},   {7, 1, 16, 1},    {6, 2, 17, 17}, {7, 18, 16, 18},
                                       {8, 19, 15, 19}, {10, 20, 13, 21}, {8, 22, 15, 23}};
    const std::vector<HeadRect> quadrat = {{11, 11, 19, 19}};
    const plat::Colour grau = plat::rgb(128, 128, 128);
    // Foot down, up, right, left for 17..20 and 21..24; 25..28 are down, up, left, right.
    const int zweiDreh[4] = {0, 1, 2, 3};
    const int vorDreh[4] = {0, 1, 3, 2};
    for (int i = 0; i < 4; ++i) {
        headPicture(17 + i, 32, zwei, zweiDreh[i], 0);
        headPicture(21 + i, 48, threeDigits, zweiDreh[i], 0);
        headPicture(25 + i, 24, vor, vorDreh[i], 0);
        headPicture(91 + i, 32, zwei, zweiDreh[i], grau);
        headPicture(95 + i, 48, threeDigits, zweiDreh[i], grau);
        headPicture(99 + i, 24, vor, vorDreh[i], grau);
    }
    headPicture(8, 32, quadrat, 0, 0);
    headPicture(103, 32, quadrat, 0, grau);
    lampPicture(41, 3, plat::rgb(255, 85, 85));
    lampPicture(42, 3, plat::rgb(120, 0, 0));
    lampPicture(43, 3, plat::rgb(255, 255, 0));
    lampPicture(44, 3, plat::rgb(88, 88, 0));
    lampPicture(45, 3, plat::rgb(0, 255, 0));
    lampPicture(46, 3, plat::rgb(0, 80, 0));
    lampPicture(47, 3, plat::rgb(255, 255, 255));
    lampPicture(48, 3, plat::rgb(72, 72, 72));
    lampPicture(35, 2, plat::rgb(255, 255, 0));
    lampPicture(36, 2, plat::rgb(104, 104, 0));
    lampPicture(37, 2, plat::rgb(0, 255, 0));
    lampPicture(38, 2, plat::rgb(0, 80, 0));
}

namespace {

void placePicture(int nr, int x, int y) {
    plat::drawImageTransparent(nr, x, y, kTransparent);
}

// Lamp pictures: lit / unlit.
constexpr int kRed = 41, kRedOff = 42, kYellow = 43, kYellowOff = 44, kGreen = 45, kGreenOff = 46,
              kWhite = 47, kWhiteOff = 48;
constexpr int kSmallYellow = 35, kSmallYellowOff = 36, kSmallGreen = 37, kSmallGreenOff = 38;

struct Dot {
    int x, y;
};

// What a head shows: no lamps, or the lamps with the ones lit.
struct Lamps {
    bool zeigen = false;
    bool a = false, b = false, c = false;  // kinds 1..4: first, second, third lamp lit
    bool weiss = false;                    // kind 4: the third lamp lit white
};

Lamps largeHeadLamps(int art, int bild, bool inv) {
    Lamps l;
    auto an = [&](bool a, bool b, bool c = false, bool w = false) {
        l.zeigen = true;
        l.a = a, l.b = b, l.c = c, l.weiss = w;
    };
    if (bild == 6 && art >= 1 && art <= 4) {
        an(false, false);
        return l;
    }
    // Kinds 1, 2: a = lamp A, b = lamp B. Kinds 3, 4: a = green, b = red, c = third.
    switch (art) {
        case 1:
            if (bild == 0) inv ? an(false, true) : an(true, false);
            if (bild == 1 || bild == 3) inv ? an(true, false) : an(false, true);
            break;
        case 2:
            if (bild == 0) inv ? an(true, false) : an(false, true);
            if (bild == 1) inv ? an(false, true) : an(true, false);
            break;
        case 3:
        case 4:
            if (bild == 0) inv ? an(true, false, true) : an(false, true);
            if (bild == 1) {
                if (!inv)
                    an(true, false);
                else if (art == 3)
                    an(false, false);
                else
                    an(true, false, true, true);
            }
            if (bild == 2) inv ? an(false, true) : an(true, false, true);
            if (bild == 3) {
                if (inv)
                    an(true, false);
                else if (art == 4)
                    an(false, true, true, true);
            }
            break;
        default:
            break;
    }
    return l;
}

// Kinds 6, 7: 0 no lamps, 1 both yellow, 2 both green, 3 the mixed pair, 4 dark.
int smallHeadLamps(int art, int bild, bool inv) {
    if (bild == 6) return 4;
    if (art == 6) {
        switch (bild) {
            case 0:
                return inv ? 3 : 1;
            case 1:
                return inv ? 3 : 2;
            case 3:
                return inv ? 2 : 3;
            case 4:
                return inv ? 1 : 3;
            default:
                return 0;
        }
    }
    if (bild == 0 || bild == 2) return inv ? 2 : 1;
    if (bild == 1) return inv ? 1 : 2;
    return 0;
}

struct SmallHead {
    int bild;
    Dot kopf;
    Dot gelb1, gelb2, gruen1, gruen2;
    bool mixSecond;  // the mixed pair: gruen1 with gelb2, or (set) gruen2 with gelb1
};
const SmallHead kSmallHeads[5] = {
    {0, {}, {}, {}, {}, {}, false},
    {25, {-12, -2}, {-9, 2}, {-14, 5}, {-9, -8}, {-14, -5}, false},
    {27, {-20, -11}, {-21, -6}, {-24, -11}, {-11, -6}, {-14, -11}, false},
    {26, {-12, -19}, {-14, -18}, {-9, -21}, {-14, -8}, {-9, -11}, false},
    {28, {-3, -11}, {2, -6}, {-1, -11}, {-8, -6}, {-11, -11}, true},
};

struct LargeHead {
    int bild;
    Dot kopf;
    Dot lampe[3];
};
const LargeHead kTwoLampHeads[5] = {
    {},
    {17, {-16, -6}, {{-11, -8}, {-11, 2}}},
    {20, {-24, -15}, {{-11, -8}, {-21, -8}}},
    {18, {-16, -23}, {{-11, -8}, {-11, -18}}},
    {19, {-7, -15}, {{-11, -8}, {-1, -8}}},
};
const LargeHead kThreeLampHeads[5] = {
    {},
    {21, {-23, -16}, {{-11, -8}, {-11, 2}, {-11, 12}}},
    {24, {-30, -23}, {{-11, -8}, {-21, -8}, {-31, -8}}},
    {22, {-24, -29}, {{-11, -8}, {-11, -18}, {-11, -28}}},
    {23, {-17, -23}, {{-11, -8}, {-1, -8}, {9, -8}}},
};

// Grey heads (signals without an address of their own) lie 74 numbers above the black ones,
// the square head 8 at 103.
int headPictureNumber(int nr, bool grau) {
    if (!grau) return nr;
    return nr == 8 ? 103 : nr + 74;
}

}  // namespace

int SignalSymbolZeichnenPr(int art, int bildWert, int x, int y, int richtung, int, int adresse,
                           int invertiert) {
    if (!drawdetail::isOpen()) return 0;
    if (art < 1 || art == 5 || art > 7 || richtung < 1 || richtung > 5) return 0;
    if (art == 6 && richtung == 5) return 0;
    const bool grau = adresse < 1;
    const bool inv = invertiert != 0;
    if (richtung == 5) {
        placePicture(headPictureNumber(8, grau), x - 15, y - 14);
        int lampe = 0;
        const int b = (bildWert == 0 || bildWert == 1) && inv && art != 3 ? 1 - bildWert : bildWert;
        switch (art) {
            case 1:
                lampe = b == 0 ? kRed : b == 1 ? kWhite : 0;
                break;
            case 2:
                lampe = b == 0 ? kRed : b == 1 ? kGreen : 0;
                break;
            case 3:
                lampe = bildWert == 0 ? kRed : bildWert == 1 ? kGreen : bildWert == 2 ? kYellow : 0;
                break;
            case 7:
                lampe = b == 0 ? kRed : b == 1 ? kSmallYellow : 0;
                break;
            default:
                break;
        }
        if (lampe) placePicture(lampe, x - 11, y - 8);
        return 0;
    }
    if (art == 6 || art == 7) {
        const SmallHead& k = kSmallHeads[richtung];
        placePicture(headPictureNumber(k.bild, grau), x + k.kopf.x, y + k.kopf.y);
        const int zustand = smallHeadLamps(art, bildWert, inv);
        if (zustand == 0) return 0;
        const bool gelbAn = zustand == 1, gruenAn = zustand == 2, gemischt = zustand == 3;
        const bool m1 = gemischt && !k.mixSecond, m2 = gemischt && k.mixSecond;
        placePicture(gelbAn || m2 ? kSmallYellow : kSmallYellowOff, x + k.gelb1.x, y + k.gelb1.y);
        placePicture(gelbAn || m1 ? kSmallYellow : kSmallYellowOff, x + k.gelb2.x, y + k.gelb2.y);
        placePicture(gruenAn || m1 ? kSmallGreen : kSmallGreenOff, x + k.gruen1.x, y + k.gruen1.y);
        placePicture(gruenAn || m2 ? kSmallGreen : kSmallGreenOff, x + k.gruen2.x, y + k.gruen2.y);
        return 0;
    }
    const bool dreiLampen = art >= 3;
    const LargeHead& k = dreiLampen ? kThreeLampHeads[richtung] : kTwoLampHeads[richtung];
    placePicture(headPictureNumber(k.bild, grau), x + k.kopf.x, y + k.kopf.y);
    const Lamps l = largeHeadLamps(art, bildWert, inv);
    if (!l.zeigen) return 0;
    int erste, zweite;
    if (art == 1) {
        erste = l.a ? kRed : kRedOff;
        zweite = l.b ? kWhite : kWhiteOff;
    } else if (art == 2) {
        erste = l.a ? kGreen : kGreenOff;
        zweite = l.b ? kRed : kRedOff;
    } else {
        erste = l.a ? kGreen : kGreenOff;
        zweite = l.b ? kRed : kRedOff;
    }
    placePicture(erste, x + k.lampe[0].x, y + k.lampe[0].y);
    placePicture(zweite, x + k.lampe[1].x, y + k.lampe[1].y);
    if (dreiLampen)
        placePicture(l.c ? (l.weiss ? kWhite : kYellow) : kYellowOff, x + k.lampe[2].x, y + k.lampe[2].y);
    return 0;
}

namespace {

// The aspect from the bus image for a signal, or -1 when it has no aspect source.
int aspectFromBus(int s) {
    const SignalDaten& sd = SignalTabelle[s];
    const SignalDaten* quelle = nullptr;
    if (sd.adresse >= 1)
        quelle = &sd;
    else if (signalInUse(sd.ersterPartner) && SignalTabelle[sd.ersterPartner].adresse >= 1)
        quelle = &SignalTabelle[sd.ersterPartner];
    if (!quelle) return -1;
    const int wert = drawdetail::busByte(quelle->bus, quelle->adresse);
    const int bit = quelle->bit;
    if (bit < 1 || bit > 8) return 0;
    const int b0 = (wert >> (bit - 1)) & 1;
    if (!SignalZweiBitPr(quelle->art)) return b0;
    const int b1 = bit < 8 ? (wert >> bit) & 1 : 0;
    if (b0 == 0) return b1 ? 3 : 0;
    return b1 ? 2 : 1;
}

}  // namespace

bool signalLabelsByOrientation = false;

int SignaleZeichnenPr() {
    for (const SignalCell& c : SignalZellenListe) {
        const int s = c.signal;
        if (!signalInUse(s)) continue;
        SignalDaten& sd = SignalTabelle[s];
        // Always drawn: a label beyond an edge of the image shows the part that fits.
        const int lage = signalLabelsByOrientation && signalLabelVertical(c) ? 3 : 4;
        TextZeichnenPr(c.labelX, c.labelY - 6, sd.name.empty() ? std::to_string(s) : sd.name, lage, 7, 1, 0);
        const int b = aspectFromBus(s);
        sd.bild = static_cast<int8_t>(b < 0 ? 0 : b);
        SignalSymbolZeichnenPr(sd.art, sd.bild, c.x, c.y - 1, c.richtung, c.longBody(), sd.adresse,
                               sd.invertiert);
    }
    return 0;
}

int SignalZeichnenEinzelnPr(int signal, int ownDrawing) {
    if (!signalInUse(signal)) return 0;
    const SignalDaten& sd = SignalTabelle[signal];
    if (sd.ersteZelle < 1 || static_cast<size_t>(sd.ersteZelle) > SignalZellenListe.size()) return 0;
    {
        drawdetail::OwnDrawing zeichnung(ownDrawing != 0);
        if (!zeichnung.ok()) {
            queueDrawing(ObjektTypSignal, signal);
            return 0;
        }
        for (int32_t i = 0; i < sd.zellenAnzahl; ++i) {
            const size_t pos = static_cast<size_t>(sd.ersteZelle) - 1 + i;
            if (pos >= SignalZellenListe.size()) break;
            const SignalCell& c = SignalZellenListe[pos];
            SignalSymbolZeichnenPr(sd.art, sd.bild, c.x, c.y - 1, c.richtung, c.longBody(), sd.adresse,
                                   sd.invertiert);
        }
    }
    queueHandheldNotification(kHandheldSignal, signal, sd.bild);
    // A signal without an address of its own tells the server its aspect, unless the aspect
    // has just come from there.
    if (sd.adresse == 0 && !sd.bildMeldeZeit.pending()) reportSignal(signal, sd.bild);
    return 0;
}
