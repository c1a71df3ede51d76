#include "support/max_layout.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "layout/diagram_reader.h"
#include "layout/diagram_writer.h"
#include "layout/services.h"
#include "layout/tables.h"

namespace {

// One text file: lines joined with CRLF, written in one go (all text here is ASCII except
// the text record's separator, written as its cp1252 byte).
class Out {
  public:
    explicit Out(const std::string& path) : path_(path) {}
    ~Out() {
        std::ofstream f(path_, std::ios::binary);
        f << buf_.str();
    }
    template <class T>
    Out& operator<<(const T& v) {
        buf_ << v;
        return *this;
    }
    void end() { buf_ << "\r\n"; }

  private:
    std::string path_;
    std::ostringstream buf_;
};

const char kSection = static_cast<char>(0xA7);

// Addresses cycle through buses 0..8, addresses 1..111 and bits 1..8, leaving addresses
// 1..kLocoAddresses of bus 0 to the locos, as a layout keeps its loco addresses free.
struct AddressCursor {
    int n = 0;
    void next(int& bus, int& adr, int& bit) {
        do {
            bit = n % 8 + 1;
            adr = (n / 8) % 111 + 1;
            bus = (n / (8 * 111)) % 9;
            ++n;
        } while (bus == 0 && adr <= kMaxLayoutLocoAddresses);
    }
};

// A name of its own for object `i`: one to five words (so names and labels differ in length)
// and the number, which keeps every name unique.
std::string variedName(const char* kind, int i) {
    static const char* const words[] = {"Nord",       "Sued",          "Ost",           "West",
                                        "Hauptgleis", "Abstellgruppe", "Gueterbahnhof", "Rangierbezirk",
                                        "Bw",         "Ausfahrt",      "Einfahrt",      "Kehrschleife",
                                        "Hafen",      "Bergstrecke",   "Tal",           "Depot"};
    std::string s = kind;
    const int count = (i * 7 + i / 16) % 5;
    for (int w = 0; w < count; ++w) s += std::string(" ") + words[(i * 13 + w * 5 + i / 3) % 16];
    return s + " " + std::to_string(i);
}

// A short label of varied length (one to nine characters), unique by its number.
std::string variedLabel(char kind, int i) {
    static const char* const tails[] = {"", "a", "Nd", "Sd", "Ost", "West", "Gl"};
    return kind + std::to_string(i) + tails[(i * 5 + i / 7) % 7];
}

// Colours from a palette a layout's author would pick from, so neighbours differ.
int32_t paletteColour(int i) {
    static const int32_t colours[] = {12632256, 65280,    255,     16711680, 65535, 16776960, 8421504,
                                      33023,    16744576, 4210752, 8454016,  16512, 12648384};
    return colours[i % 13];
}

// An 8-character bit pattern for a multi-bit push button, from `v`, with don't-care places.
std::string bitPattern(int v, bool withX) {
    std::string s(8, '0');
    for (int k = 0; k < 8; ++k) s[k] = (withX && (v >> (k + 3)) % 3 == 0) ? 'X' : ((v >> k) & 1 ? '1' : '0');
    return s;
}

std::string pad3(int v) {
    char b[16];
    std::snprintf(b, sizeof b, "%03d", v);
    return b;
}

}  // namespace

std::string writeMaxLayout(const std::string& folder, int divisor) {
    // Each table's count divided by `divisor` (at least one object of each kind).
    auto n = [divisor](int count) { return std::max(1, count / std::max(1, divisor)); };
    const int blocks = n(800), routes = n(999);
    const std::string base = folder + "/MAXLAYOUT";
    const std::string bws = base + ".bws";
    // The layout is described as records, read into the tables and written by the editor's
    // writer, so the benchmarks read the files in the form the editor gives them.
    const std::string entwurf = base + "_ENTWURF.bws";
    {
        Out o(entwurf);
        o << "RXV-GB-V3";
        o.end();
        AddressCursor cur;
        int bus, adr, bit;
        // Blocks: 20 columns x 40 rows of 320 x 128 pixels; three segments each.
        for (int b = 1; b <= blocks; ++b) {
            const int col = (b - 1) % 20, row = (b - 1) / 20;
            const int x = col * 320 + 10, y = row * 128 + 40;
            cur.next(bus, adr, bit);
            o << "1234, " << b << ", " << bus << ", " << adr << ", " << bit << ", 0, 60,"
              << variedName("Block", b) << "," << (b % 50 == 0 ? 1 : 0) << ",0,";
            o.end();
            o << " 1, " << (x + 20) / 5 << ", " << (y - 15) / 5 << ";";
            o.end();
            o << " 1, " << (x + 40) / 5 << ", " << (y + 5) / 5 << ", 0;";
            o.end();
            o << " " << x / 5 << ", " << y / 5 << ": " << (x + 100) / 5 << ", " << y / 5 << "; "
              << (x + 100) / 5 << ", " << y / 5 << ": " << (x + 200) / 5 << ", " << y / 5 << "; "
              << (x + 200) / 5 << ", " << y / 5 << ": " << (x + 250) / 5 << ", " << (y + 50) / 5 << ";";
            o.end();
            o << "1244, " << b << "," << variedLabel('B', b);
            o.end();
        }
        for (int w = 1; w <= n(800); ++w) {
            const int col = (w - 1) % 20, row = (w - 1) / 20;
            const int x = col * 320 + 150, y = row * 128 + 40;
            cur.next(bus, adr, bit);
            o << "1235, " << bus << ", " << w << ", " << adr << ", " << bit << ", " << (w % 3 ? 0 : adr)
              << ", " << w << ", 0, 1, 0," << variedLabel('W', w) << ",";
            o.end();
            o << " 3, " << x / 5 + 1 << ", " << y / 5 + 1 << ", " << x + 1 << ", " << y - 16 << ", 0; 4, "
              << x / 5 + 2 << ", " << y / 5 + 1 << ", " << x + 6 << ", " << y - 16 << ", 0;";
            o.end();
        }
        for (int s = 1; s <= n(800); ++s) {
            const int col = (s - 1) % 20, row = (s - 1) / 20;
            const int x = col * 320 + 280, y = row * 128 + 25;
            const int kind = (s - 1) % 7 + 1;
            cur.next(bus, adr, bit);
            if (bit == 8) cur.next(bus, adr, bit);  // room for a second bit
            o << "1236, " << bus << ", " << s << ", " << adr << ", " << bit << ", " << s << ", " << kind
              << ", " << (kind <= 5 ? s : 0) << ", 0," << variedLabel('S', s) << ",0,0";
            o.end();
            o << " " << ((s - 1) % 5) + 1 << ", " << x / 5 << ", " << y / 5 << ", " << x + 2 << ", " << y - 12
              << ", 0, 0;";
            o.end();
        }
        // A page of texts and symbols: every text its own words and colour, in every font face a
        // layout uses, four sizes and three styles (plain, bold, italic), some underlined or struck.
        static const char* const faces[] = {"Arial", "times new roman", "Courier New"};
        static const char* const sizes[] = {"8.00", "9.00", "10.00", "12.00"};
        for (int t = 0; t < n(600); ++t) {
            const int x = (t % 20) * 320 + 120, y = (t / 20) * 170 + 100;
            const int style = (t / 12) % 3;
            o << "1237" << kSection << variedName("Beschriftung", t) << kSection << " " << sizes[(t / 3) % 4]
              << kSection << " " << x + 5 << kSection << " " << y + 5 << kSection << " "
              << paletteColour(t + 6) << kSection << faces[t % 3] << kSection << " " << (style == 1)
              << kSection << " " << (style == 2) << kSection << " " << (t % 17 == 0) << kSection << " "
              << (t % 11 == 0) << kSection;
            o.end();
        }
        for (int t = 0; t < n(300); ++t) {
            o << "1238, " << t % 6 + 1 << ", " << (t % 20) * 320 + 60 + 5 << ", " << (t / 20) * 340 + 110 + 5
              << ", 8421504, 30, 1, 10,";
            o.end();
        }
        // Push buttons and LEDs in rows between the blocks. Every button its own label and
        // colours; one in five is a multi-bit button (patterns of its own, some with a second
        // pattern, some with don't-care places), one in four has a hold time.
        for (int p = 1; p <= n(9500); ++p) {
            const int x = 10 + ((p - 1) % 240) * 26, y = ((p - 1) / 240) * 128 + 90;
            cur.next(bus, adr, bit);
            const bool multi = p % 5 == 0 || p % 97 == 0;
            o << "1239, " << p << ", " << adr << ", " << (multi ? 0 : bit) << ", " << bus << ", "
              << (p % 4 ? 0 : p % 9 + 1) << ", " << (p % 97 ? (multi ? bitPattern(p, true) : "") : "1X0X1100")
              << ", " << (multi ? bitPattern(p * 37 + 11, false) : "") << ", "
              << (multi && p % 3 == 0 ? bitPattern(p * 53 + 5, true) : "") << ", " << (p % 10 ? 0 : p / 10)
              << "," << variedLabel('T', p) << ",";
            o.end();
            o << " " << x / 5 << ", " << y / 5 << ", " << paletteColour(p) << ", " << paletteColour(p * 3 + 1)
              << ", " << x - 5 << ", " << y - 12 << ";";
            o.end();
        }
        for (int d = 1; d <= n(127); ++d) {
            const int x = (d % 16) * 400 + 100, y = (d / 16) * 600 + 300;
            o << "1243, " << d << "," << variedLabel('A', d) << "," << variedName("Anzeige", d) << ","
              << d % 256 << ",";
            o.end();
            o << " " << x + 6 << ", " << y + 2 << ", " << 40 + d % 7 * 8 << ", " << 10 + d % 4 * 2 << ", "
              << paletteColour(d) << ", " << paletteColour(d + 5) % 65536 << ", " << x + 6 << ", " << y - 13
              << ", 0;";
            o.end();
        }
        for (int t = 1; t <= n(4); ++t) {
            o << "1247, " << t << ", 1, " << t * 1400 << ", 5000, " << 100 + t << ", 48, 50, 9474192, "
              << t * 1400 - 9 << ", 4954, 1,";
            o.end();
        }
        for (int l = 1; l <= n(9999); ++l) {
            const int x = 10 + ((l - 1) % 250) * 25, y = ((l - 1) / 250) * 128 + 115;
            cur.next(bus, adr, bit);
            o << "1248, " << l << "," << variedLabel('L', l) << "," << bus << "," << adr << "," << bit << ",";
            o.end();
            o << " " << x / 5 << ", " << y / 5 << ", " << paletteColour(l + 9) << ", "
              << paletteColour(l * 5 + 2) << ", " << x + 3 << ", " << y + 6 << ";";
            o.end();
        }
        for (int bus2 = 0; bus2 < 9; ++bus2) {
            o << "1250, 100, " << bus2 << ",";
            o.end();
        }
        for (int s = 1; s <= n(32); ++s) {
            o << "1251, " << s << ", 1, 2, 0, 0, 0, 0, ";
            o.end();
            o << " " << s * 190 << ", 4900, 1, 40, 20, 3, " << s * 190 << ", 4880; ";
            o.end();
        }
    }
    {
        Out o(base + "_ENTWURF.drm");
        for (int table = 0; table < 2; ++table)
            for (int bus = 0; bus < 9; ++bus)
                for (int a = 1; a <= 128; ++a) {
                    o << ((table == 0 && a == 100) ? "1" : "0");
                    o.end();
                }
    }
    {
        Out o(base + ".fs");
        for (int r = 1; r <= routes; ++r) {
            o << pad3(r) << "%1250%Fahrstrasse " << r;
            o.end();
        }
        for (int r = 1; r <= routes; ++r) {
            o << pad3(r) << "%2000%" << pad3(r % blocks + 1) << "%frei%  1";
            o.end();
            o << pad3(r) << "%2001%" << pad3(r % blocks + 1) << "%gerade%  2";
            o.end();
        }
        for (int r = 1; r <= routes; ++r) {
            for (int k = 0; k < 4; ++k) {
                o << pad3(r) << "%1234%" << pad3((r + k) % blocks + 1);
                o.end();
            }
            o << pad3(r) << "%1235%" << pad3(r % blocks + 1) << "%g";
            o.end();
            o << pad3(r) << "%1235%" << pad3((r + 1) % blocks + 1) << "%a";
            o.end();
            o << pad3(r) << "%1236%" << pad3(r % blocks + 1) << "%Hp1";
            o.end();
            o << pad3(r) << "%1255%" << pad3(r) << "%1.5";
            o.end();
        }
        for (int r = 1; r <= routes; ++r) {
            o << pad3(r) << "%2236%" << pad3(r % blocks + 1) << "%Hp0";
            o.end();
        }
        o << "000%2009%001";
        o.end();
    }
    GleisbildDateiName = entwurf;
    GleisbildDateiLesenPr();
    GleisbildDateiName = bws;
    const auto frage = services.askYesNo;
    services.askYesNo = [](const std::string&, const std::string&) { return true; };
    GleisbildDateiSchreibenPr();
    services.askYesNo = frage;
    std::remove(entwurf.c_str());
    std::remove((base + "_ENTWURF.drm").c_str());
    clearLayoutForReading();
    GleisbildDateiName.clear();
    return bws;
}

bool maxLayoutCounts(std::string& report) {
    bool full = true;
    report.clear();
    auto line = [&](const char* table, int count, int maximum) {
        char b[96];
        if (maximum > 0)
            std::snprintf(b, sizeof b, "  %-10s %6d of %6d%s\n", table, count, maximum,
                          count < maximum ? "  SHORT" : "");
        else
            std::snprintf(b, sizeof b, "  %-10s %6d (no fixed size)\n", table, count);
        report += b;
        if (maximum > 0 && count < maximum) full = false;
    };
    int blocks = 0, turnouts = 0, signals = 0, buttons = 0, leds = 0, displays = 0, turntables = 0;
    int barriers = 0, routes = 0;
    for (int n = 1; n <= blockCount; ++n) blocks += BlockTabelle[n].segmentAnzahl > 0;
    for (int n = 1; n <= turnoutCount; ++n) turnouts += WeicheTabelle[n].zellenAnzahl > 0;
    for (int n = 1; n <= signalCount; ++n) signals += SignalTabelle[n].zellenAnzahl > 0;
    for (int n = 1; n <= kMaxDiagramButton; ++n) buttons += TasterTabelle[n].zellenAnzahl > 0;
    for (int n = 1; n <= kLedMax; ++n) leds += LedTabelle[n].zellenAnzahl > 0;
    for (int n = 1; n <= kMaxDisplay; ++n) displays += VAnzeigeTabelle[n].zellenAnzahl > 0;
    for (int n = 1; n <= kMaxTurntable; ++n) turntables += DrehscheibeTabelle[n].mitteX > 0;
    for (int n = 1; n <= kMaxBarrier; ++n) barriers += SchrankeTabelle[n].konfiguriert != 0;
    for (int n = 1; n <= kMaxRoute; ++n) routes += FahrstrasseTabelle[n].zustand == kRouteStateDefined;
    line("blocks", blocks, kMaxBlocks);
    line("turnouts", turnouts, kMaxTurnouts);
    line("signals", signals, kMaxSignals);
    line("buttons", buttons, kMaxDiagramButton);
    line("LEDs", leds, kLedMax);
    line("displays", displays, kMaxDisplay);
    line("turntables", turntables, kMaxTurntable);
    line("barriers", barriers, kMaxBarrier);
    line("routes", routes, kMaxRoute);
    // Lists without a fixed size: the counts only.
    line("texts", static_cast<int>(TextListe.size()), 0);
    line("symbols", static_cast<int>(SymbolListe.size()), 0);
    line("btn cells", static_cast<int>(TasterZellenListe.size()), 0);
    line("LED cells", static_cast<int>(LedZellenListe.size()), 0);
    line("addresses", static_cast<int>(AdressEintragListe.size()), 0);
    return full;
}
