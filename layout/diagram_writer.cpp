#include "layout/diagram_writer.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <type_traits>
#include <vector>

#include "layout/diagram_reader.h"
#include "layout/file_names.h"
#include "layout/services.h"
#include "layout/tables.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/paths.h"

bool GleisbildGeaendert = false;

namespace {

constexpr char kSection[] = "\xC2\xA7";  // the text record's separator, in UTF-8

void appendFieldText(std::string& out, const std::string& text, const std::string& separator);

// The hundredths twoDecimals shows of `value`, its sign with them (none for a value shown as 0.00).
long long shownHundredths(double value) {
    if (!std::isfinite(value)) return 0;
    const long long hundredths = std::llround(std::fabs(value) * 100.0);
    return value < 0 ? -hundredths : hundredths;
}

// Where the writers' lines go: into text (TextLines) or into a fingerprint (SourceLines). The
// editor asks after each command whether what it would save differs from what was saved, and
// the first command after a load paid for building both files' text to answer that.

// The lines as the files hold them, each built in one buffer with its numbers written in place.
class TextLines {
  public:
    class Line {
      public:
        template <class T, class = std::enable_if_t<std::is_integral_v<T> || std::is_enum_v<T>>>
        Line& operator<<(T v) {
            char b[24];
            const auto r = std::to_chars(b, b + sizeof b, static_cast<long long>(v));
            text_.append(b, r.ptr);
            return *this;
        }
        template <size_t N>
        Line& operator<<(const char (&t)[N]) {
            text_.append(t, N - 1);
            return *this;
        }
        Line& operator<<(double v) {
            text_ += twoDecimals(v);
            return *this;
        }
        // `text` as fieldText gives it.
        Line& field(const std::string& text, const std::string& separator) {
            appendFieldText(text_, text, separator);
            return *this;
        }
        std::string take() { return std::move(text_); }

      private:
        std::string text_;
    };
    Line line() const { return Line(); }
    void add(Line& l) { lines.push_back(l.take()); }
    std::vector<std::string> lines;
};

// A fingerprint of the lines without building them: each value as the text shows it (a number
// by its value, a decimal by its hundredths, a field as fieldText gives it), each fixed text by
// where it stands, and each line's end, in their order. Two sources hash alike exactly when
// their lines read alike (up to a collision of the hash): each step is a bijection of the
// state, so two sources differing in one shown value never meet in the state that follows.
class SourceLines {
  public:
    class Line {
      public:
        Line(uint64_t& h, std::string& buffer) : h_(h), buffer_(buffer) {}
        template <class T, class = std::enable_if_t<std::is_integral_v<T> || std::is_enum_v<T>>>
        Line& operator<<(T v) {
            mix(h_, static_cast<uint64_t>(static_cast<long long>(v)));
            return *this;
        }
        template <size_t N>
        Line& operator<<(const char (&t)[N]) {
            mix(h_, reinterpret_cast<uintptr_t>(t));
            return *this;
        }
        Line& operator<<(double v) {
            mix(h_, static_cast<uint64_t>(shownHundredths(v)));
            return *this;
        }
        Line& field(const std::string& text, const std::string& separator) {
            // Most texts read as they are: only one with a line break or the separator is copied.
            const std::string* shown = &text;
            if (text.find_first_of("\r\n") != std::string::npos ||
                (!separator.empty() && text.find(separator) != std::string::npos)) {
                buffer_.clear();
                appendFieldText(buffer_, text, separator);
                shown = &buffer_;
            }
            mix(h_, shown->size());
            size_t i = 0;
            for (; i + 8 <= shown->size(); i += 8) {
                uint64_t w;
                std::memcpy(&w, shown->data() + i, 8);
                mix(h_, w);
            }
            if (i < shown->size()) {
                uint64_t w = 0;
                std::memcpy(&w, shown->data() + i, shown->size() - i);
                mix(h_, w);
            }
            return *this;
        }

      private:
        uint64_t& h_;
        std::string& buffer_;
    };
    Line line() { return Line(h_, buffer_); }
    // The end of a line: the same values split otherwise into lines give another fingerprint.
    void add(Line&) { mix(h_, 0x5A5A5A5A5A5A5A5Aull); }
    uint64_t value() const { return h_; }

  private:
    static void mix(uint64_t& h, uint64_t w) {
        h = (h ^ w) * 0x9E3779B97F4A7C15ull;
        h ^= h >> 29;
    }
    uint64_t h_ = 14695981039346656037ull;
    std::string buffer_;
};

// Positions of the elements of a cell list per owner, in list order: one pass over the list
// instead of one per object, and all owners' positions in one array (a list per owner made ten
// thousand small allocations for the push buttons and LEDs at every save and change check).
class ByOwner {
  public:
    struct Positions {
        const uint32_t *from, *to;
        const uint32_t* begin() const { return from; }
        const uint32_t* end() const { return to; }
        bool empty() const { return from == to; }
    };
    Positions operator[](size_t owner) const {
        return {index_.data() + start_[owner], index_.data() + start_[owner + 1]};
    }

    template <class T, class Owner>
    ByOwner(const std::vector<T>& liste, size_t owners, Owner owner) : start_(owners + 1, 0) {
        const auto valid = [owners](int o) { return o >= 0 && static_cast<size_t>(o) < owners; };
        for (const T& c : liste)
            if (valid(owner(c))) ++start_[static_cast<size_t>(owner(c)) + 1];
        for (size_t o = 0; o < owners; ++o) start_[o + 1] += start_[o];
        index_.resize(start_[owners]);
        std::vector<uint32_t> next(start_.begin(), start_.end() - 1);
        for (size_t i = 0; i < liste.size(); ++i)
            if (valid(owner(liste[i]))) index_[next[static_cast<size_t>(owner(liste[i]))]++] = uint32_t(i);
    }

  private:
    std::vector<uint32_t> start_, index_;
};

template <class T, class Owner>
ByOwner byOwner(const std::vector<T>& liste, size_t owners, Owner owner) {
    return ByOwner(liste, owners, owner);
}

bool runInList(int32_t first, int32_t count, size_t size) {
    return first >= 0 && count > 0 && static_cast<size_t>(first) + static_cast<size_t>(count) <= size;
}

template <class Out>
void writeBlocks(Out& out) {
    for (int b = 1; b <= kMaxBlocks && b < static_cast<int>(BlockTabelle.size()); ++b) {
        const BlockDaten& d = BlockTabelle[b];
        if (!runInList(d.ersterSegment, d.segmentAnzahl, BlockSegmentListe.size())) continue;
        auto kopf = out.line();
        kopf << "1234, " << b << ", " << d.bus << ", " << d.adresse << ", " << d.bit << ", " << d.length()
             << ", " << d.automatikGeschwindigkeit << ",";
        kopf.field(d.name, ",") << "," << d.drmOption << "," << d.pfeilOption << ",";
        out.add(kopf);
        auto bezeichner = out.line();
        if (runInList(d.ersterBezeichner, d.bezeichnerAnzahl, BlockBezeichnerListe.size()))
            for (int32_t i = 0; i < d.bezeichnerAnzahl; ++i) {
                const BlockLabel& l = BlockBezeichnerListe[d.ersterBezeichner + i];
                bezeichner << " " << l.art << ", " << l.x / 5 << ", " << l.y / 5 << ";";
            }
        out.add(bezeichner);
        auto pfeile = out.line();
        if (runInList(d.ersterPfeil, d.pfeilAnzahl, BlockPfeilListe.size()))
            for (int32_t i = 0; i < d.pfeilAnzahl; ++i) {
                const BlockArrow& a = BlockPfeilListe[d.ersterPfeil + i];
                pfeile << " " << a.art << ", " << a.x / 5 << ", " << a.y / 5 << ", " << a.directionFlag()
                       << ";";
            }
        out.add(pfeile);
        auto segmente = out.line();
        for (int32_t i = 0; i < d.segmentAnzahl; ++i) {
            const BlockSegmentEntry& s = BlockSegmentListe[d.ersterSegment + i];
            segmente << " " << s.x1 / 5 << ", " << s.y1 / 5 << ": " << s.x2 / 5 << ", " << s.y2 / 5 << ";";
        }
        out.add(segmente);
        // The short label stands alone after the number's comma: a comma in it is harmless.
        if (!d.kuerzel.empty()) {
            auto kurz = out.line();
            kurz << "1244, " << b << ",";
            kurz.field(d.kuerzel, "\n");
            out.add(kurz);
        }
    }
}

// A turnout cell's grid unit: the reader gives back unit x 5 - 4, so the division rounds down,
// also below 0 (a damaged file's cell at -4 stays at -4 instead of moving by 5 at every save).
int turnoutGridUnit(int pixel) {
    return (pixel >= 0 ? pixel / 5 : -((4 - pixel) / 5)) + 1;
}

template <class Out>
void writeTurnouts(Out& out) {
    const auto zellen =
        byOwner(WeicheZellenListe, WeicheTabelle.size(), [](const TurnoutCell& c) { return c.weiche; });
    for (int w = 1; w <= kMaxTurnouts && w < static_cast<int>(WeicheTabelle.size()); ++w) {
        if (zellen[w].empty()) continue;
        const WeicheDaten& d = WeicheTabelle[w];
        auto kopf = out.line();
        kopf << "1235, " << d.bus << ", " << w << ", " << d.adresse << ", " << d.bit << ", " << d.rmAdresse
             << ", " << d.block << ", " << d.invertiert << ", " << d.antriebsArt << ", " << d.gekoppelteWeiche
             << ",";
        kopf.field(d.name, ",") << ",";
        out.add(kopf);
        auto zeile = out.line();
        for (size_t i : zellen[w]) {
            const TurnoutCell& c = WeicheZellenListe[i];
            zeile << " " << c.symbol << ", " << turnoutGridUnit(c.x) << ", " << turnoutGridUnit(c.y) << ", "
                  << c.labelX + 1 << ", " << c.labelY - 1 << ", " << c.labelOrientation << ";";
        }
        out.add(zeile);
    }
}

template <class Out>
void writeSignals(Out& out) {
    const auto zellen =
        byOwner(SignalZellenListe, SignalTabelle.size(), [](const SignalCell& c) { return c.signal; });
    for (int s = 1; s <= kMaxSignals && s < static_cast<int>(SignalTabelle.size()); ++s) {
        if (zellen[s].empty()) continue;
        const SignalDaten& d = SignalTabelle[s];
        const int bitFeld = (d.bit & 127) + (d.invertiert ? 128 : 0);
        auto kopf = out.line();
        kopf << "1236, " << d.bus << ", " << s << ", " << static_cast<uint8_t>(d.adresse) << ", " << bitFeld
             << ", " << d.ersterBlock << ", " << d.art << ", " << d.weiche << ", " << d.zweiterBlock << ",";
        kopf.field(d.name, ",") << "," << d.ersterPartner << "," << d.zweiterPartner;
        out.add(kopf);
        auto zeile = out.line();
        for (size_t i : zellen[s]) {
            const SignalCell& c = SignalZellenListe[i];
            zeile << " " << c.richtung << ", " << c.x / 5 << ", " << c.y / 5 << ", " << c.labelX + 2 << ", "
                  << c.labelY - 2 << ", " << c.labelOrientation() << ", " << c.longBody() << ";";
        }
        out.add(zeile);
    }
}

template <class Out>
void writeTexts(Out& out) {
    for (const TextDaten& t : TextListe) {
        const auto flag = [&](int32_t bit) { return (t.stil & bit) ? 1 : 0; };
        auto zeile = out.line();
        zeile << "1237" << kSection;
        zeile.field(t.text, kSection)
            << kSection << " " << t.groesse << kSection << " " << t.x + 5LL << kSection << " " << t.y + 5LL
            << kSection << " " << t.farbe << kSection;
        zeile.field(t.schrift, kSection)
            << kSection << " " << flag(kTextBold) << kSection << " " << flag(kTextItalic) << kSection << " "
            << flag(kTextStrikeOut) << kSection << " " << flag(kTextUnderline) << kSection;
        out.add(zeile);
    }
}

template <class Out>
void writeSymbols(Out& out) {
    for (const SymbolDaten& s : SymbolListe) {
        auto zeile = out.line();
        zeile << "1238, " << s.form << ", " << s.x + 5 << ", " << s.y + 5 << ", " << s.farbe << ", "
              << s.width() << ", " << s.lineThickness() << ", " << s.height() << ",";
        out.add(zeile);
    }
}

template <class Out>
void writePushButtons(Out& out) {
    const auto zellen =
        byOwner(TasterZellenListe, TasterTabelle.size(), [](const ButtonCell& c) { return c.taster; });
    for (int t = 1; t <= kMaxButton && t < static_cast<int>(TasterTabelle.size()); ++t) {
        // The turntables' control buttons are made anew by the reader.
        if (t > kMaxDiagramButton && t < 9522) continue;
        if (zellen[t].empty()) continue;
        const TasterDaten& d = TasterTabelle[t];
        // What the reader put in for a missing mask or on colour goes back as the file had it.
        const bool ohneMaske = d.maskUnset && d.muster3 == "11111111";
        auto kopf = out.line();
        kopf << "1239, " << t << ", " << d.adresse << ", " << d.bit << ", " << d.bus << ", " << d.haltezeit
             << ", ";
        kopf.field(d.muster1, ",") << ", ";
        kopf.field(d.muster2, ",") << ", ";
        kopf.field(ohneMaske ? std::string() : d.muster3, ",") << ", " << d.gruppe << ",";
        kopf.field(d.name, ",") << ",";
        out.add(kopf);
        auto zeile = out.line();
        for (size_t i : zellen[t]) {
            const ButtonCell& c = TasterZellenListe[i];
            const int32_t an = c.colourOnUnset && c.colourOn == 0x0FF000 ? 0 : c.colourOn;
            zeile << " " << c.x / 5 << ", " << c.y / 5 << ", " << c.colourOff << ", " << an << ", "
                  << c.labelX << ", " << c.labelY << ";";
        }
        out.add(zeile);
    }
}

template <class Out>
void writeDisplays(Out& out) {
    const auto zellen = byOwner(VAnzeigeZellenListe, VAnzeigeTabelle.size(),
                                [](const DisplayCell& c) { return int(c.anzeige); });
    for (int a = 1; a <= kMaxDisplay && a < static_cast<int>(VAnzeigeTabelle.size()); ++a) {
        if (zellen[a].empty()) continue;
        const VAnzeigeDaten& d = VAnzeigeTabelle[a];
        // The text keeps a comma: the reader takes the timer from the record's end.
        auto kopf = out.line();
        kopf << "1243, " << a << ",";
        kopf.field(d.name, ",") << ",";
        kopf.field(d.zweiterText, "") << "," << d.timer << ",";
        out.add(kopf);
        auto zeile = out.line();
        for (size_t i : zellen[a]) {
            const DisplayCell& c = VAnzeigeZellenListe[i];
            zeile << " " << c.x + 6 << ", " << c.y + 2 << ", " << c.breite << ", " << c.hoehe << ", "
                  << c.farbe1 << ", " << c.farbe3 << ", " << c.labelX + 6 << ", " << c.labelY + 2 << ", "
                  << c.farbe2 << ";";
        }
        out.add(zeile);
    }
}

template <class Out>
void writeTurntables(Out& out) {
    for (int t = 1; t <= kMaxTurntable && t < static_cast<int>(DrehscheibeTabelle.size()); ++t) {
        const DrehscheibeDaten& d = DrehscheibeTabelle[t];
        if (d.adresse <= 0 || d.mitteX <= 0) continue;
        auto zeile = out.line();
        zeile << "1247, " << t << ", " << d.bus << ", " << d.mitteX << ", " << d.mitteY << ", " << d.adresse
              << ", " << d.positionCount() << ", " << d.radius() << ", " << d.colour() << ", " << d.labelX()
              << ", " << d.labelY() << ", " << d.zweitePosition << ",";
        out.add(zeile);
    }
}

template <class Out>
void writeLeds(Out& out) {
    const auto zellen = byOwner(LedZellenListe, LedTabelle.size(), [](const LedCell& c) { return c.led; });
    for (int l = 1; l <= kLedMax && l < static_cast<int>(LedTabelle.size()); ++l) {
        if (zellen[l].empty()) continue;
        const LedDaten& d = LedTabelle[l];
        auto kopf = out.line();
        kopf << "1248, " << l << ",";
        kopf.field(d.name, ",") << "," << d.bus << "," << d.adresse << "," << d.bit << ",";
        out.add(kopf);
        auto zeile = out.line();
        for (size_t i : zellen[l]) {
            const LedCell& c = LedZellenListe[i];
            zeile << " " << c.x / 5 << ", " << c.y / 5 << ", " << c.colourOff << ", " << c.colourOn << ", "
                  << c.labelX + 3 << ", " << c.labelY + 6 << ";";
        }
        out.add(zeile);
    }
}

template <class Out>
void writeDetectorFlags(Out& out) {
    for (int bus = 0; bus < kBusCount; ++bus)
        for (int adr = 0; adr < kDetectorAddresses; ++adr)
            if (Drm1Tabelle[bus][adr][0]) {
                auto zeile = out.line();
                zeile << "1250, " << adr << ", " << bus << ",";
                out.add(zeile);
            }
}

template <class Out>
void writeBarriers(Out& out) {
    const auto elemente =
        byOwner(SchrankeZellenListe, SchrankeTabelle.size(), [](const BarrierCell& c) { return c.schranke; });
    for (int s = 1; s <= kMaxBarrier && s < static_cast<int>(SchrankeTabelle.size()); ++s) {
        if (elemente[s].empty()) continue;
        const SchrankeDaten& d = SchrankeTabelle[s];
        auto kopf = out.line();
        kopf << "1251, " << s << ", ";
        for (int16_t v : d.werte) kopf << v << ", ";
        out.add(kopf);
        auto zeile = out.line();
        for (size_t i : elemente[s]) {
            const BarrierCell& c = SchrankeZellenListe[i];
            zeile << " " << c.x << ", " << c.y << ", " << c.orientation() << ", " << c.length() << ", "
                  << c.spacing() << ", " << c.thickness() << ", " << c.switchX() << ", " << c.switchY()
                  << "; ";
        }
        out.add(zeile);
    }
}

template <class Out>
void writeDiagram(Out& out) {
    auto kopf = out.line();
    kopf << "RXV-GB-V3";
    out.add(kopf);
    writeBlocks(out);
    writeTurnouts(out);
    writeSignals(out);
    writeTexts(out);
    writeSymbols(out);
    writePushButtons(out);
    writeDisplays(out);
    writeTurntables(out);
    writeLeds(out);
    writeDetectorFlags(out);
    writeBarriers(out);
}

template <class Out>
void writeDetectorFile(Out& out) {
    for (int bus = 0; bus < kBusCount; ++bus)
        for (int adr = 1; adr <= 128; ++adr) {
            auto zeile = out.line();
            zeile << (Drm1Tabelle[bus][adr][0] ? 1 : 0);
            out.add(zeile);
        }
    for (int bus = 0; bus < kBusCount; ++bus)
        for (int adr = 1; adr <= 128; ++adr) {
            auto zeile = out.line();
            zeile << (Drm2Tabelle[bus][adr] ? 1 : 0);
            out.add(zeile);
        }
}

void reportWriteFailure(const std::string& name) {
    plat::logMessage("cannot write " + name);
    showErrorBox("Error", languageText(402) + "\n\n" + name);
}

}  // namespace

namespace {

void appendFieldText(std::string& out, const std::string& text, const std::string& separator) {
    for (size_t i = 0; i < text.size();) {
        if (!separator.empty() && text.compare(i, separator.size(), separator) == 0) {
            out += ' ';
            i += separator.size();
        } else if (text[i] == '\r' || text[i] == '\n') {
            out += ' ';
            ++i;
        } else {
            out += text[i++];
        }
    }
}

}  // namespace

std::string fieldText(const std::string& text, const std::string& separator) {
    std::string out;
    out.reserve(text.size());
    appendFieldText(out, text, separator);
    return out;
}

std::string twoDecimals(double value) {
    const long long shown = shownHundredths(value);
    const long long hundredths = shown < 0 ? -shown : shown;
    const long long cents = hundredths % 100;
    return std::string(shown < 0 ? "-" : "") + std::to_string(hundredths / 100) + "." +
           (cents < 10 ? "0" : "") + std::to_string(cents);
}

std::string editorDrmFileName(const std::string& diagramName) {
    const std::string wanted = companionFileName(diagramName, ".bws", ".drm");
    // resolvePath finds an existing file in any letter case; a new one keeps the name's case.
    return plat::resolvePath(wanted);
}

std::vector<std::string> diagramFileLines() {
    TextLines out;
    writeDiagram(out);
    return std::move(out.lines);
}

std::vector<std::string> detectorFileLines() {
    TextLines out;
    out.lines.reserve(2 * kBusCount * 128);
    writeDetectorFile(out);
    return std::move(out.lines);
}

uint64_t diagramFilesFingerprint() {
    SourceLines out;
    writeDiagram(out);
    writeDetectorFile(out);
    return out.value();
}

bool DrmDateiSchreibenPr() {
    const std::string name = editorDrmFileName(GleisbildDateiName);
    if (plat::writeLines(name, detectorFileLines()) != plat::FileStatus::Ok) {
        reportWriteFailure(name);
        return false;
    }
    return true;
}

DiagramWriteResult GleisbildDateiSchreibenPr() {
    const std::string pfad = plat::resolvePath(GleisbildDateiName);
    if (plat::fileExists(pfad)) {
        const std::string frage = languageText(20) + "\n\n" + GleisbildDateiName + "\n\n" + languageText(21) +
                                  ". " + languageText(22);
        if (!askYesNo(languageText(19), frage)) return DiagramWriteResult::Declined;
    }
    if (plat::writeLines(pfad, diagramFileLines()) != plat::FileStatus::Ok) {
        reportWriteFailure(GleisbildDateiName);
        return DiagramWriteResult::Failed;
    }
    if (!DrmDateiSchreibenPr()) return DiagramWriteResult::Failed;
    // Only now is the diagram on disk whole: an interrupted save keeps the edits marked.
    GleisbildGeaendert = false;
    return DiagramWriteResult::Written;
}
