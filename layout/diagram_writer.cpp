#include "layout/diagram_writer.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <type_traits>

#include "layout/diagram_reader.h"
#include "layout/file_names.h"
#include "layout/services.h"
#include "layout/tables.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/paths.h"

bool GleisbildGeaendert = false;

namespace {

const std::string kSection = "\xC2\xA7";  // the text record's separator, in UTF-8

std::string n(long long v) {
    return std::to_string(v);
}

void appendFieldText(std::string& out, const std::string& text, const std::string& separator);

// A line built in one buffer, its numbers written in place: the editor builds the whole file
// after each command while nothing has changed since the load (to see whether something has),
// and a temporary text per field made that the larger part of the first click after a load.
class Line {
  public:
    template <class T, class = std::enable_if_t<std::is_integral_v<T>>>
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
    // `text` as fieldText gives it.
    Line& field(const std::string& text, const std::string& separator) {
        appendFieldText(text_, text, separator);
        return *this;
    }
    std::string take() { return std::move(text_); }

  private:
    std::string text_;
};

// Positions of the elements of a cell list per owner, in list order: one pass over the list
// instead of one per object.
template <class T, class Owner>
std::vector<std::vector<size_t>> byOwner(const std::vector<T>& liste, size_t owners, Owner owner) {
    std::vector<std::vector<size_t>> out(owners);
    for (size_t i = 0; i < liste.size(); ++i) {
        const int o = owner(liste[i]);
        if (o >= 0 && static_cast<size_t>(o) < owners) out[o].push_back(i);
    }
    return out;
}

bool runInList(int32_t first, int32_t count, size_t size) {
    return first >= 0 && count > 0 && static_cast<size_t>(first) + static_cast<size_t>(count) <= size;
}

void writeBlocks(std::vector<std::string>& out) {
    for (int b = 1; b <= kMaxBlocks && b < static_cast<int>(BlockTabelle.size()); ++b) {
        const BlockDaten& d = BlockTabelle[b];
        if (!runInList(d.ersterSegment, d.segmentAnzahl, BlockSegmentListe.size())) continue;
        out.push_back("1234, " + n(b) + ", " + n(d.bus) + ", " + n(d.adresse) + ", " + n(d.bit) + ", " +
                      n(d.length()) + ", " + n(d.automatikGeschwindigkeit) + "," + fieldText(d.name, ",") +
                      "," + n(d.drmOption) + "," + n(d.pfeilOption) + ",");
        std::string zeile;
        if (runInList(d.ersterBezeichner, d.bezeichnerAnzahl, BlockBezeichnerListe.size()))
            for (int32_t i = 0; i < d.bezeichnerAnzahl; ++i) {
                const BlockLabel& l = BlockBezeichnerListe[d.ersterBezeichner + i];
                zeile += " " + n(l.art) + ", " + n(l.x / 5) + ", " + n(l.y / 5) + ";";
            }
        out.push_back(zeile);
        zeile.clear();
        if (runInList(d.ersterPfeil, d.pfeilAnzahl, BlockPfeilListe.size()))
            for (int32_t i = 0; i < d.pfeilAnzahl; ++i) {
                const BlockArrow& a = BlockPfeilListe[d.ersterPfeil + i];
                zeile += " " + n(a.art) + ", " + n(a.x / 5) + ", " + n(a.y / 5) + ", " +
                         n(a.directionFlag()) + ";";
            }
        out.push_back(zeile);
        zeile.clear();
        for (int32_t i = 0; i < d.segmentAnzahl; ++i) {
            const BlockSegmentEntry& s = BlockSegmentListe[d.ersterSegment + i];
            zeile += " " + n(s.x1 / 5) + ", " + n(s.y1 / 5) + ": " + n(s.x2 / 5) + ", " + n(s.y2 / 5) + ";";
        }
        out.push_back(zeile);
        // The short label stands alone after the number's comma: a comma in it is harmless.
        if (!d.kuerzel.empty()) out.push_back("1244, " + n(b) + "," + fieldText(d.kuerzel, "\n"));
    }
}

// A turnout cell's grid unit: the reader gives back unit x 5 - 4, so the division rounds down,
// also below 0 (a damaged file's cell at -4 stays at -4 instead of moving by 5 at every save).
int turnoutGridUnit(int pixel) {
    return (pixel >= 0 ? pixel / 5 : -((4 - pixel) / 5)) + 1;
}

void writeTurnouts(std::vector<std::string>& out) {
    const auto zellen =
        byOwner(WeicheZellenListe, WeicheTabelle.size(), [](const TurnoutCell& c) { return c.weiche; });
    for (int w = 1; w <= kMaxTurnouts && w < static_cast<int>(WeicheTabelle.size()); ++w) {
        if (zellen[w].empty()) continue;
        const WeicheDaten& d = WeicheTabelle[w];
        out.push_back("1235, " + n(d.bus) + ", " + n(w) + ", " + n(d.adresse) + ", " + n(d.bit) + ", " +
                      n(d.rmAdresse) + ", " + n(d.block) + ", " + n(d.invertiert) + ", " + n(d.antriebsArt) +
                      ", " + n(d.gekoppelteWeiche) + "," + fieldText(d.name, ",") + ",");
        std::string zeile;
        for (size_t i : zellen[w]) {
            const TurnoutCell& c = WeicheZellenListe[i];
            zeile += " " + n(c.symbol) + ", " + n(turnoutGridUnit(c.x)) + ", " + n(turnoutGridUnit(c.y)) +
                     ", " + n(c.labelX + 1) + ", " + n(c.labelY - 1) + ", " + n(c.labelOrientation) + ";";
        }
        out.push_back(zeile);
    }
}

void writeSignals(std::vector<std::string>& out) {
    const auto zellen =
        byOwner(SignalZellenListe, SignalTabelle.size(), [](const SignalCell& c) { return c.signal; });
    for (int s = 1; s <= kMaxSignals && s < static_cast<int>(SignalTabelle.size()); ++s) {
        if (zellen[s].empty()) continue;
        const SignalDaten& d = SignalTabelle[s];
        const int bitFeld = (d.bit & 127) + (d.invertiert ? 128 : 0);
        out.push_back("1236, " + n(d.bus) + ", " + n(s) + ", " + n(static_cast<uint8_t>(d.adresse)) + ", " +
                      n(bitFeld) + ", " + n(d.ersterBlock) + ", " + n(d.art) + ", " + n(d.weiche) + ", " +
                      n(d.zweiterBlock) + "," + fieldText(d.name, ",") + "," + n(d.ersterPartner) + "," +
                      n(d.zweiterPartner));
        std::string zeile;
        for (size_t i : zellen[s]) {
            const SignalCell& c = SignalZellenListe[i];
            zeile += " " + n(c.richtung) + ", " + n(c.x / 5) + ", " + n(c.y / 5) + ", " + n(c.labelX + 2) +
                     ", " + n(c.labelY - 2) + ", " + n(c.labelOrientation()) + ", " + n(c.longBody()) + ";";
        }
        out.push_back(zeile);
    }
}

void writeTexts(std::vector<std::string>& out) {
    for (const TextDaten& t : TextListe) {
        const auto flag = [&](int32_t bit) { return std::string((t.stil & bit) ? "1" : "0"); };
        out.push_back("1237" + kSection + fieldText(t.text, kSection) + kSection + " " +
                      twoDecimals(t.groesse) + kSection + " " + n(t.x + 5LL) + kSection + " " + n(t.y + 5LL) +
                      kSection + " " + n(t.farbe) + kSection + fieldText(t.schrift, kSection) + kSection +
                      " " + flag(kTextBold) + kSection + " " + flag(kTextItalic) + kSection + " " +
                      flag(kTextStrikeOut) + kSection + " " + flag(kTextUnderline) + kSection);
    }
}

void writeSymbols(std::vector<std::string>& out) {
    for (const SymbolDaten& s : SymbolListe)
        out.push_back("1238, " + n(s.form) + ", " + n(s.x + 5) + ", " + n(s.y + 5) + ", " + n(s.farbe) +
                      ", " + n(s.width()) + ", " + n(s.lineThickness()) + ", " + n(s.height()) + ",");
}

void writePushButtons(std::vector<std::string>& out) {
    const auto zellen =
        byOwner(TasterZellenListe, TasterTabelle.size(), [](const ButtonCell& c) { return c.taster; });
    for (int t = 1; t <= kMaxButton && t < static_cast<int>(TasterTabelle.size()); ++t) {
        // The turntables' control buttons are made anew by the reader.
        if (t > kMaxDiagramButton && t < 9522) continue;
        if (zellen[t].empty()) continue;
        const TasterDaten& d = TasterTabelle[t];
        // What the reader put in for a missing mask or on colour goes back as the file had it.
        const bool ohneMaske = d.maskUnset && d.muster3 == "11111111";
        Line kopf;
        kopf << "1239, " << t << ", " << d.adresse << ", " << d.bit << ", " << d.bus << ", " << d.haltezeit
             << ", ";
        kopf.field(d.muster1, ",") << ", ";
        kopf.field(d.muster2, ",") << ", ";
        kopf.field(ohneMaske ? std::string() : d.muster3, ",") << ", " << d.gruppe << ",";
        kopf.field(d.name, ",") << ",";
        out.push_back(kopf.take());
        Line zeile;
        for (size_t i : zellen[t]) {
            const ButtonCell& c = TasterZellenListe[i];
            const int32_t an = c.colourOnUnset && c.colourOn == 0x0FF000 ? 0 : c.colourOn;
            zeile << " " << c.x / 5 << ", " << c.y / 5 << ", " << c.colourOff << ", " << an << ", "
                  << c.labelX << ", " << c.labelY << ";";
        }
        out.push_back(zeile.take());
    }
}

void writeDisplays(std::vector<std::string>& out) {
    const auto zellen = byOwner(VAnzeigeZellenListe, VAnzeigeTabelle.size(),
                                [](const DisplayCell& c) { return int(c.anzeige); });
    for (int a = 1; a <= kMaxDisplay && a < static_cast<int>(VAnzeigeTabelle.size()); ++a) {
        if (zellen[a].empty()) continue;
        const VAnzeigeDaten& d = VAnzeigeTabelle[a];
        // The text keeps a comma: the reader takes the timer from the record's end.
        out.push_back("1243, " + n(a) + "," + fieldText(d.name, ",") + "," + fieldText(d.zweiterText, "") +
                      "," + n(d.timer) + ",");
        std::string zeile;
        for (size_t i : zellen[a]) {
            const DisplayCell& c = VAnzeigeZellenListe[i];
            zeile += " " + n(c.x + 6) + ", " + n(c.y + 2) + ", " + n(c.breite) + ", " + n(c.hoehe) + ", " +
                     n(c.farbe1) + ", " + n(c.farbe3) + ", " + n(c.labelX + 6) + ", " + n(c.labelY + 2) +
                     ", " + n(c.farbe2) + ";";
        }
        out.push_back(zeile);
    }
}

void writeTurntables(std::vector<std::string>& out) {
    for (int t = 1; t <= kMaxTurntable && t < static_cast<int>(DrehscheibeTabelle.size()); ++t) {
        const DrehscheibeDaten& d = DrehscheibeTabelle[t];
        if (d.adresse <= 0 || d.mitteX <= 0) continue;
        out.push_back("1247, " + n(t) + ", " + n(d.bus) + ", " + n(d.mitteX) + ", " + n(d.mitteY) + ", " +
                      n(d.adresse) + ", " + n(d.positionCount()) + ", " + n(d.radius()) + ", " +
                      n(d.colour()) + ", " + n(d.labelX()) + ", " + n(d.labelY()) + ", " +
                      n(d.zweitePosition) + ",");
    }
}

void writeLeds(std::vector<std::string>& out) {
    const auto zellen = byOwner(LedZellenListe, LedTabelle.size(), [](const LedCell& c) { return c.led; });
    for (int l = 1; l <= kLedMax && l < static_cast<int>(LedTabelle.size()); ++l) {
        if (zellen[l].empty()) continue;
        const LedDaten& d = LedTabelle[l];
        Line kopf;
        kopf << "1248, " << l << ",";
        kopf.field(d.name, ",") << "," << d.bus << "," << d.adresse << "," << d.bit << ",";
        out.push_back(kopf.take());
        Line zeile;
        for (size_t i : zellen[l]) {
            const LedCell& c = LedZellenListe[i];
            zeile << " " << c.x / 5 << ", " << c.y / 5 << ", " << c.colourOff << ", " << c.colourOn << ", "
                  << c.labelX + 3 << ", " << c.labelY + 6 << ";";
        }
        out.push_back(zeile.take());
    }
}

void writeDetectorFlags(std::vector<std::string>& out) {
    for (int bus = 0; bus < kBusCount; ++bus)
        for (int adr = 0; adr < kDetectorAddresses; ++adr)
            if (Drm1Tabelle[bus][adr][0]) out.push_back("1250, " + n(adr) + ", " + n(bus) + ",");
}

void writeBarriers(std::vector<std::string>& out) {
    const auto elemente =
        byOwner(SchrankeZellenListe, SchrankeTabelle.size(), [](const BarrierCell& c) { return c.schranke; });
    for (int s = 1; s <= kMaxBarrier && s < static_cast<int>(SchrankeTabelle.size()); ++s) {
        if (elemente[s].empty()) continue;
        const SchrankeDaten& d = SchrankeTabelle[s];
        std::string zeile = "1251, " + n(s) + ", ";
        for (int16_t v : d.werte) zeile += n(v) + ", ";
        out.push_back(zeile);
        zeile.clear();
        for (size_t i : elemente[s]) {
            const BarrierCell& c = SchrankeZellenListe[i];
            zeile += " " + n(c.x) + ", " + n(c.y) + ", " + n(c.orientation()) + ", " + n(c.length()) + ", " +
                     n(c.spacing()) + ", " + n(c.thickness()) + ", " + n(c.switchX()) + ", " +
                     n(c.switchY()) + "; ";
        }
        out.push_back(zeile);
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
    if (!std::isfinite(value)) value = 0;
    const long long hundredths = std::llround(std::fabs(value) * 100.0);
    const long long cents = hundredths % 100;
    return std::string(value < 0 && hundredths != 0 ? "-" : "") + std::to_string(hundredths / 100) + "." +
           (cents < 10 ? "0" : "") + std::to_string(cents);
}

std::string editorDrmFileName(const std::string& diagramName) {
    const std::string wanted = companionFileName(diagramName, ".bws", ".drm");
    // resolvePath finds an existing file in any letter case; a new one keeps the name's case.
    return plat::resolvePath(wanted);
}

std::vector<std::string> diagramFileLines() {
    std::vector<std::string> out{"RXV-GB-V3"};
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
    return out;
}

std::vector<std::string> detectorFileLines() {
    std::vector<std::string> out;
    out.reserve(2 * kBusCount * 128);
    for (int bus = 0; bus < kBusCount; ++bus)
        for (int adr = 1; adr <= 128; ++adr) out.push_back(Drm1Tabelle[bus][adr][0] ? "1" : "0");
    for (int bus = 0; bus < kBusCount; ++bus)
        for (int adr = 1; adr <= 128; ++adr) out.push_back(Drm2Tabelle[bus][adr] ? "1" : "0");
    return out;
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
