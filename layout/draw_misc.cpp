// Displays, turntables, barriers, object labels, the diagram's free texts and its graphic
// symbols.
#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

#include "layout/draw_diagram.h"
#include "layout/draw_settings.h"
#include "layout/services.h"
#include "layout/tables.h"
#include "platform/fonts.h"
#include "platform/image.h"

namespace {

uint32_t colour24(int32_t c) {
    return static_cast<uint32_t>(c) & 0xFFFFFFu;
}

// Free text labels get fonts of their own, one per distinct font, in a range no other font of
// the programs uses.
constexpr int kTextFontBase = 10000;

// Colour and font of the object labels carry over between calls, as kinds that set neither
// keep what the previous call left.
thread_local uint32_t labelColour = 0;
thread_local int labelFont = 4;
thread_local uint32_t textLabelColour = 0;  // colour of the free text label drawn last

void cellRelief(int X, int Y, int W, int H) {
    const uint32_t grau = 0x808080, hell = 0xF0F0F0, dunkel = 0xA0A0A0;
    plat::lineXY(X, Y, X + W, Y, grau);
    plat::lineXY(X, Y, X, Y + H, grau);
    plat::lineXY(X, Y + H + 1, X + W, Y + H + 1, hell);
    plat::lineXY(X - 1, Y + H + 2, X + W + 1, Y + H + 2, hell);
    plat::lineXY(X + W, Y + H, X + W, Y, hell);
    plat::lineXY(X + W + 1, Y + H + 1, X + W + 1, Y - 1, hell);
    plat::lineXY(X - 1, Y - 1, X + W, Y - 1, dunkel);
    plat::lineXY(X - 1, Y - 1, X - 1, Y + H, dunkel);
}

// The longest leading part of `text` (whole UTF-8 characters) at most `maxBreite` pixels
// wide, as dropping the last character until it fits leaves it. A longer prefix is never
// narrower, so a bisection between a prefix that fits and one that does not finds it with
// few measurements. A text of about a cell's length is measured whole first and then stepped
// back from its end, where the answer usually lies; a longer one is probed from its start
// with doubling lengths, so that no measurement is much longer than the answer and a text of
// thousands of characters costs no more than one that just fits.
std::string longestFittingPrefix(const std::string& text, int font, int maxBreite) {
    // Byte ends of the prefixes of 0, 1, 2 ... characters, found only as far as needed; a
    // count beyond the text's characters stands for the whole text.
    std::vector<size_t> enden{0};
    auto ende = [&](size_t k) {
        while (enden.size() <= k && enden.back() < text.size()) {
            size_t i = enden.back() + 1;
            while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
            enden.push_back(i);
        }
        return enden[std::min(k, enden.size() - 1)];
    };
    // The empty prefix counts as fitting: dropping characters ends there.
    auto passt = [&](size_t k) {
        return k == 0 || plat::textWidth(font, text.substr(0, ende(k))) <= maxBreite;
    };
    size_t gut = 0, zuBreit = 0;  // the prefix of `gut` characters fits, that of `zuBreit` does not
    if (text.size() <= 256) {
        ende(text.size());
        const size_t n = enden.size() - 1;
        if (passt(n)) return text;
        zuBreit = n;
        for (size_t schritt = 1;; schritt *= 2) {
            gut = n > schritt ? n - schritt : 0;
            if (passt(gut)) break;
            zuBreit = gut;
        }
    } else {
        for (size_t k = 8;; k *= 2) {
            if (!passt(k)) {
                zuBreit = k;
                break;
            }
            if (ende(k) == text.size()) return text;
            gut = k;
        }
        if (ende(zuBreit) == text.size()) zuBreit = enden.size() - 1;  // the whole text
    }
    while (zuBreit - gut > 1) {
        const size_t mitte = gut + (zuBreit - gut) / 2;
        (passt(mitte) ? gut : zuBreit) = mitte;
    }
    return text.substr(0, ende(gut));
}

}  // namespace

// Pads `text` with blanks / cuts it to the cell width as the display cells show it.
std::string drawdetail::fitCellText(const std::string& eingabe, int font, int breite) {
    const int bis = breite <= 0 ? 64 : breite - 1;
    const int maxBreite = breite <= 0 ? 65 : breite - 1;
    // Blanks are added only to a text that fits; one that does not is only cut.
    std::string text = longestFittingPrefix(eingabe, font, maxBreite);
    if (text.size() < eingabe.size()) return text;
    auto w = [&](const std::string& t) { return plat::textWidth(font, t); };
    auto zuKurz = [&](int breiteJetzt) { return breite <= 0 ? breiteJetzt <= bis : breiteJetzt < bis; };
    // Jump close to the number of blanks first (a blank adds its own width), then go on one
    // at a time; bounded, so a font that measures nothing cannot run it forever.
    const int leer = w(" ");
    const int clockMs = w(text);
    if (leer > 0 && zuKurz(clockMs)) {
        const int n = std::max(0, (bis - clockMs) / leer - 1);
        text.append(static_cast<size_t>(std::min(n, 400)), ' ');
    }
    for (int i = 0; i < 400 && zuKurz(w(text)); ++i) text += ' ';
    return longestFittingPrefix(text, font, maxBreite);
}

namespace {

// A drawing on image 1 for a drawer that has no queue entry of its own: it waits the short
// bounded time the whole pass waits for the other thread's single-object drawing.
struct PendingDrawing {
    bool ok;
    int vorher;
    PendingDrawing() : ok(drawdetail::openWholePass()), vorher(ZeichenDc) {
        if (ok) ZeichenDc = kDiagramImage;
    }
    ~PendingDrawing() {
        if (!ok) return;
        ZeichenDc = vorher;
        plat::stopDrawing();
    }
    PendingDrawing(const PendingDrawing&) = delete;
    PendingDrawing& operator=(const PendingDrawing&) = delete;
};

}  // namespace

// ---- object labels and free texts ---------------------------------------------------------

int TextZeichnenPr(int x, int y, const std::string& text, int layout, int farbArt, int hervorheben,
                   int font) {
    if (!drawdetail::isOpen()) return 0;
    switch (farbArt) {
        case 1:
            labelColour = plat::rgb(255, 0, 0), labelFont = 1;
            break;
        case 4:
            labelColour = hervorheben ? plat::rgb(180, 0, 0) : 0, labelFont = 4;
            break;
        case 7:
            labelColour = hervorheben ? plat::rgb(200, 0, 200) : 0, labelFont = 4;
            break;
        case 9:
        case 12:
            labelColour = 0, labelFont = 4;
            break;
        case 14:
            labelColour = textLabelColour;
            if (plat::fontExists(font)) labelFont = font;
            break;
        case 15:
            labelColour = colour24(TextFarbe);
            break;
        case 23:
            labelColour = 0, labelFont = 1;
            break;
        default:
            break;
    }
    switch (layout) {
        case 4:
            drawdetail::labelText(x, y, text, labelFont, labelColour);
            break;
        case 3:
        case 1: {
            int n = 0, yy = y, xx = x;
            for (size_t i = 0; i < text.size();) {
                const size_t len = drawdetail::utf8CharLength(text, i);
                if (layout == 1 && n >= 6) break;
                drawdetail::labelText(xx, yy, text.substr(i, len), labelFont, labelColour);
                if (layout == 3) {
                    yy += 9;
                } else {
                    xx += 4;
                    yy += 4;
                }
                i += len;
                ++n;
            }
            break;
        }
        default:
            break;
    }
    return 0;
}

namespace {

// The font number of each free text (0: its font did not load) and the (font, text) pairs to
// render.
struct FreeTextFonts {
    std::vector<int> nummer;
    std::vector<std::pair<int, std::string>> labels;
};

FreeTextFonts freeTextFonts() {
    // One font number per distinct face, size and style, shared by every label in it: a font
    // is set up once however many labels use it, and equal texts in it are rendered once.
    // A number keeps its font for good, so no rendering made with it goes stale.
    struct FontKey {
        std::string schrift;
        int groesse;
        int stil;
        bool operator<(const FontKey& o) const {
            return std::tie(groesse, stil, schrift) < std::tie(o.groesse, o.stil, o.schrift);
        }
    };
    struct LoadedFont {
        int nr;
        bool ok;
    };
    static std::map<FontKey, LoadedFont> geladen;
    static std::mutex m;
    constexpr size_t kMaxFonts = 4096;  // bounds what a long session of changing texts leaves
    FreeTextFonts out;
    out.nummer.assign(TextListe.size(), 0);
    out.labels.reserve(TextListe.size());
    {
        std::lock_guard<std::mutex> g(m);
        if (geladen.size() + TextListe.size() > kMaxFonts) {
            std::vector<int> alte;
            for (const auto& [key, f] : geladen) alte.push_back(f.nr), plat::freeFont(f.nr);
            drawdetail::labelCacheClear(alte);
            geladen.clear();
        }
        for (size_t i = 0; i < TextListe.size(); ++i) {
            const TextDaten& t = TextListe[i];
            FontKey key{t.schrift, static_cast<int>(std::lround(std::clamp(t.groesse, -1000.0f, 1000.0f))),
                        t.stil};
            auto it = geladen.find(key);
            if (it == geladen.end() || !plat::fontExists(it->second.nr)) {
                const int nr =
                    it != geladen.end() ? it->second.nr : kTextFontBase + static_cast<int>(geladen.size());
                const bool ok = plat::loadFont(nr, key.schrift, key.groesse, key.stil);
                it = geladen.insert_or_assign(std::move(key), LoadedFont{nr, ok}).first;
            }
            if (!it->second.ok) continue;
            out.nummer[i] = it->second.nr;
            out.labels.emplace_back(it->second.nr, t.text);
        }
    }
    return out;
}

}  // namespace

void prepareFreeTextLabels() {
    if (!TextListe.empty()) drawdetail::prepareLabels(freeTextFonts().labels);
}

int TexteZeichnenPr() {
    if (TextListe.empty()) return 0;
    const FreeTextFonts fonts = freeTextFonts();
    // The texts not rendered yet are rendered together, the font engine set up once per batch.
    drawdetail::prepareLabels(fonts.labels);
    // Part of the whole pass: when the worker holds the image for one object, wait for it
    // as the pass's other steps do; still busy, the whole pass is queued, so no label is lost.
    PendingDrawing zeichnung;
    if (!zeichnung.ok) {
        if (plat::imageExists(kDiagramImage)) queueDrawing(0, 0);
        return 0;
    }
    for (size_t i = 0; i < TextListe.size(); ++i) {
        if (fonts.nummer[i] == 0) continue;
        const TextDaten& t = TextListe[i];
        textLabelColour = colour24(t.farbe);
        drawdetail::labelText(t.x, t.y, t.text, fonts.nummer[i], textLabelColour);
    }
    return 0;
}

// ---- graphic symbols ------------------------------------------------------------------------

int SymbolZeichnenPr(int x, int y, int breite, int hoehe, int dicke, int32_t farbe, int form, int) {
    if (!drawdetail::isOpen()) return 0;
    const int w = breite, h = hoehe;
    const uint32_t c = colour24(farbe);
    auto L = [&](int x1, int y1, int x2, int y2) { BildLinieZeichnenPr(x1, y1, x2, y2, dicke, c); };
    // Shapes 30..37 (and their first three lines as 50..57).
    auto winkel = [&](int f, int anzahl) {
        struct S {
            int a[5][4];
        };
        const S s[8] = {
            {{{x, y, x + w, y},
              {x, y, x - 5, y + 5},
              {x + w, y, x + w + 5, y + 5},
              {x - 5, y + 5, x - 5, y + h + 10},
              {x + w + 5, y + 5, x + w + 5, y + h + 10}}},
            {{{x, y, x + w, y - w},
              {x, y, x, y + 8},
              {x + w, y - w, x + w + 8, y - w},
              {x, y + 8, x + h + 10, y + h + 18},
              {x + w + 8, y - w, x + w + h + 18, y - w + h + 10}}},
            {{{x, y, x, y - h - 5},
              {x, y, x + 5, y + 5},
              {x, y - h - 5, x + 5, y - h - 10},
              {x + 5, y + 5, x + w + 10, y + 5},
              {x + 5, y - h - 10, x + w + 10, y - h - 10}}},
            {{{x, y, x - w, y - w},
              {x, y, x + 8, y},
              {x - w, y - w, x - w, y - w - 8},
              {x + 8, y, x + h + 18, y - h - 10},
              {x - w, y - w - 8, x - w + h + 10, y - w - h - 18}}},
            {{{x, y, x + w, y},
              {x, y, x - 5, y - 5},
              {x + w, y, x + w + 5, y - 5},
              {x - 5, y - 5, x - 5, y - h - 10},
              {x + w + 5, y - 5, x + w + 5, y - h - 10}}},
            {{{x, y, x - w, y + w},
              {x, y, x, y - 8},
              {x - w, y + w, x - w - 8, y + w},
              {x, y - 8, x - h - 10, y - h - 18},
              {x - w - 8, y + w, x - w - h - 18, y + w - h - 10}}},
            {{{x, y, x, y - h - 5},
              {x, y, x - 5, y + 5},
              {x, y - h - 5, x - 5, y - h - 10},
              {x - 5, y + 5, x - w - 5, y + 5},
              {x - 5, y - h - 10, x - w - 5, y - h - 10}}},
            {{{x, y, x + w, y + w},
              {x, y, x - 8, y},
              {x + w, y + w, x + w, y + w + 8},
              {x - 8, y, x - h - 18, y + h + 10},
              {x + w, y + w + 8, x + w - h - 10, y + w + h + 18}}},
        };
        for (int i = 0; i < anzahl; ++i) L(s[f].a[i][0], s[f].a[i][1], s[f].a[i][2], s[f].a[i][3]);
    };
    const int t = std::clamp(dicke, 0, 100);
    switch (form) {
        case 0:
            L(x, y, x + w, y + h);
            break;
        case 1:
            for (int i = 0; i <= t; ++i) plat::boxOutline(x + i, y + i, w - 2 * i, h - 2 * i, c);
            break;
        case 2:
            for (int i = 0; i <= t; ++i) plat::circleOutline(x, y, w - i, c);
            break;
        case 10:
            plat::box(x, y, w, h, c);
            break;
        case 20:
            plat::circle(x, y, w, c);
            break;
        default:
            if (form >= 30 && form <= 37) winkel(form - 30, 5);
            if (form >= 50 && form <= 57) winkel(form - 50, 3);
            break;
    }
    return 0;
}

int SymboleZeichnenPr() {
    for (const SymbolDaten& s : SymbolListe)
        SymbolZeichnenPr(s.x, s.y, s.width(), s.height(), s.lineThickness(), s.farbe, s.form, 0);
    return 0;
}

// ---- displays -------------------------------------------------------------------------------

int ZellenTextZeichnenPr(int ownDrawing, int x, int y, const std::string& text, int32_t textFarbe,
                         int32_t hinterFarbe, int breite, int hoehe) {
    if (text.empty()) return 0;
    if (ownDrawing) {
        // No queue entry carries a bare cell text, so it waits briefly rather than be lost.
        PendingDrawing zeichnung;
        return zeichnung.ok ? ZellenTextZeichnenPr(0, x, y, text, textFarbe, hinterFarbe, breite, hoehe) : 0;
    }
    if (!drawdetail::isOpen()) return 0;
    int font = 4;
    if (hoehe > 15) {
        x += 1;
        if (hoehe >= 20)
            font = 5, y += 2;
        else
            font = 2, y += 1;
    }
    const std::string t = drawdetail::fitCellText(text, font, breite);
    plat::text(x + 1, y + 1, t, font, colour24(textFarbe), colour24(hinterFarbe), false);
    return 0;
}

int VAnzeigeZelleZeichnenPr(int anzeige, int sichtbar, int zelle) {
    if (!drawdetail::isOpen() || zelle < 0 || static_cast<size_t>(zelle) >= VAnzeigeZellenListe.size())
        return 0;
    const DisplayCell& c = VAnzeigeZellenListe[zelle];
    if (!sichtbar) {
        plat::box(c.x, c.y, c.breite, c.hoehe, 0);
        return 0;
    }
    plat::box(c.x, c.y, c.breite, c.hoehe, colour24(c.farbe1));
    cellRelief(c.x, c.y, c.breite, c.hoehe);
    const std::string text =
        displayInCapacity(anzeige) ? VAnzeigeTabelle[anzeige].zweiterText : std::string();
    ZellenTextZeichnenPr(0, c.x, c.y, text, c.farbe3, c.farbe1, c.breite, c.hoehe);
    if (c.labelX >= 1 && c.labelY >= 1) {
        std::string name = displayInCapacity(anzeige) ? VAnzeigeTabelle[anzeige].name : std::string();
        if (name.empty()) name = std::to_string(anzeige);
        drawdetail::labelText(c.labelX + 1, c.labelY + 1, name, 4, colour24(c.farbe2));
    }
    return 0;
}

int VAnzeigenZeichnenPr() {
    for (size_t i = 0; i < VAnzeigeZellenListe.size(); ++i)
        VAnzeigeZelleZeichnenPr(VAnzeigeZellenListe[i].anzeige, 1, static_cast<int>(i));
    return 0;
}

int VAnzeigeTextZeichnenPr(int anzeige, int ownDrawing, int x, int y, const std::string& text, int breite,
                           int hoehe, int, int zelle) {
    if (!displayInCapacity(anzeige) || zelle < 0 || static_cast<size_t>(zelle) >= VAnzeigeZellenListe.size())
        return 0;
    VAnzeigeDaten& a = VAnzeigeTabelle[anzeige];
    {
        drawdetail::OwnDrawing zeichnung(ownDrawing != 0);
        if (!zeichnung.ok()) {
            // The worker writes the text later; the text waits in the display's third working text.
            a.arbeitsTexte[2] = text;
            queueDrawing(ObjektTypVAnzeige, anzeige, zelle);
            return 0;
        }
        ZellenTextZeichnenPr(0, x, y, text, VAnzeigeZellenListe[zelle].farbe3, FarbTabelle[ColBackground],
                             breite, hoehe);
    }
    if (text != a.arbeitsTexte[0]) {
        // The last sent text is the one the server took: a text that could not go out is sent
        // after the next log-in.
        if (reportDisplayText(anzeige, text)) a.arbeitsTexte[1] = text;
        a.arbeitsTexte[0] = text;
    }
    return 0;
}

int VAnzeigeTextEingebenPr(const std::string& nummer, const std::string& name, const std::string& text) {
    long long n = 0;
    size_t i = 0;
    while (i < nummer.size() && nummer[i] == ' ') ++i;
    for (; i < nummer.size() && nummer[i] >= '0' && nummer[i] <= '9' && n < 100000; ++i)
        n = n * 10 + (nummer[i] - '0');
    int gefunden = 0;
    if (n >= 1 && n <= kMaxDisplay && VAnzeigeTabelle[n].zellenAnzahl > 0 &&
        VAnzeigeTabelle[n].ersteZelle >= 0)
        gefunden = static_cast<int>(n);
    else if (!name.empty())
        for (int k = 1; k <= kMaxDisplay && !gefunden; ++k)
            if (VAnzeigeTabelle[k].name == name) gefunden = k;
    if (!gefunden) return 0;
    VAnzeigeDaten& a = VAnzeigeTabelle[gefunden];
    a.zweiterText = text;
    for (int32_t k = 0; k < a.zellenAnzahl; ++k) {
        const int z = a.ersteZelle + k;
        if (z < 0 || static_cast<size_t>(z) >= VAnzeigeZellenListe.size()) break;
        const DisplayCell& c = VAnzeigeZellenListe[z];
        VAnzeigeTextZeichnenPr(gefunden, 1, c.x, c.y, text, c.breite, c.hoehe, 10, z);
    }
    return 0;
}

// ---- turntables -------------------------------------------------------------------------------

int DrehscheibeAnzeigeZeichnenPr(int drehscheibe, int code, int ownDrawing, int32_t textFarbe) {
    if (drehscheibe < 1 || drehscheibe > kMaxTurntable) return 0;
    if (ownDrawing && !plat::imageExists(kDiagramImage)) return 0;
    const DrehscheibeDaten& d = DrehscheibeTabelle[drehscheibe];
    drawdetail::OwnDrawing zeichnung(ownDrawing != 0);
    if (!zeichnung.ok()) {
        queueDrawing(ObjektTypDrehscheibe, drehscheibe, code, textFarbe);
        return 0;
    }
    if (!drawdetail::isOpen()) return 0;
    const int x = d.mitteX, y = d.mitteY;
    plat::box(x - 28, y - 20, 40, 18, 0xD0D0D0);
    auto zwei = [](int v) {
        std::string s = std::to_string(v);
        return s.size() < 2 ? "0" + s : s;
    };
    std::string text;
    int tx;
    if (code == 100)
        text = "man", tx = x - 19;
    else if (code == 101)
        text = "m180", tx = x - 23;
    else if (code > 48)
        text = std::to_string(d.bus) + ":" + zwei(d.adresse), tx = x - 24;
    else
        text = zwei(code), tx = x - 15;
    drawdetail::labelText(tx, y - 19, text, 7, colour24(textFarbe));
    return 0;
}

int DrehscheibenZeichnenPr() {
    if (!drawdetail::isOpen()) return 0;
    for (int n = 1; n <= kMaxTurntable; ++n) {
        const DrehscheibeDaten& d = DrehscheibeTabelle[n];
        if (d.mitteX < 1) continue;
        const int x = d.mitteX, y = d.mitteY;
        const int r = std::clamp<int>(d.radius(), 0, 2000);
        plat::circle(x, y, r, colour24(d.colour()));
        plat::circleOutline(x, y, r, 0);
        drawdetail::labelText(x - 28, y + 20, "?", 1, 0xFFFFFF);
        drawdetail::labelText(x - 10, y + 17, "go", 1, 0xFFFFFF);
        drawdetail::labelText(x + 28, y - 28, "+", 1, 0xFFFFFF);
        drawdetail::labelText(x + 28, y - 13, "-", 1, 0xFFFFFF);
        if (d.labelX() >= 1) drawdetail::labelText(d.labelX(), d.labelY(), "DS " + std::to_string(n), 1, 0);
        plat::box(x - 28, y - 20, 40, 18, 0xD0D0D0);
        cellRelief(x - 28, y - 21, 40, 16);
        for (int j = 0; j <= 22; ++j) {
            const double a = j / 7.0;
            plat::plot(x + 21 + static_cast<int>(std::lround(7 * std::cos(a))),
                       y + 23 + static_cast<int>(std::lround(7 * std::sin(a))), 0xFFFFFF);
        }
        plat::lineXY(x + 29, y + 23, x + 29, y + 29, 0xFFFFFF);
        plat::lineXY(x + 24, y + 25, x + 29, y + 23, 0xFFFFFF);
        DrehscheibeAnzeigeZeichnenPr(n, 48, 0, 0x0000FF);
    }
    return 0;
}

// ---- barriers ---------------------------------------------------------------------------------

int SchrankenBalkenZeichnenPr(int x, int y, int laenge, int abstand, int ausrichtung, int dicke, int weiss) {
    if (!drawdetail::isOpen() || ausrichtung < 1 || ausrichtung > 4) return 0;
    const int g = laenge / 5;
    const uint32_t K = weiss ? 0xFFFFFF : 0x0000FF;
    const uint32_t stuecke[5] = {K, 0xFFFFFF, K, 0xFFFFFF, K};
    const int k = g <= 3 ? g : g - 2;
    const int n = std::clamp(dicke, 0, 200);
    for (int baum = 0; baum < 2; ++baum) {
        for (int i = 0; i < n; ++i) {
            for (int p = 0; p < 5; ++p) {
                const uint32_t c = stuecke[p];
                switch (ausrichtung) {
                    case 1: {
                        const int yy = y + i + baum * abstand;
                        plat::line(x + p * g, yy, x + (p + 1) * g, yy, c);
                        break;
                    }
                    case 3: {
                        const int xx = x + i + baum * abstand;
                        plat::line(xx, y + p * g, xx, y + (p + 1) * g, c);
                        break;
                    }
                    default: {
                        const int s = ausrichtung == 2 ? -1 : 1;
                        const int xx = x + i + baum * abstand;
                        plat::line(xx + p * k, y + s * p * k, xx + (p + 1) * k, y + s * (p + 1) * k, c);
                        break;
                    }
                }
            }
        }
    }
    return 0;
}

int SchrankenZeichnenPr() {
    for (int n = 1; n <= kMaxBarrier && n < static_cast<int>(SchrankeTabelle.size()); ++n) {
        const SchrankeDaten& s = SchrankeTabelle[n];
        for (int32_t i = 0; i < s.elementAnzahl; ++i) {
            const size_t pos = static_cast<size_t>(s.erstesElement) + i;
            if (s.erstesElement < 0 || pos >= SchrankeZellenListe.size()) break;
            const BarrierCell& e = SchrankeZellenListe[pos];
            SchrankenBalkenZeichnenPr(e.x, e.y, e.length(), e.spacing(), e.orientation(), e.thickness(), 0);
        }
    }
    return 0;
}
