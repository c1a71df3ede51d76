// Writing the route file beside the layout's track-diagram file, with its backup.
#include <algorithm>
#include <filesystem>
#include <set>
#include <vector>

#include "layout/diagram_reader.h"
#include "layout/file_names.h"
#include "platform/files.h"
#include "platform/gui.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "platform/utf8_text.h"
#include "route_editor/route_editor.h"

namespace {

constexpr int kTextSchreibFehler = 392;
constexpr int kTextKeinGleisbild = 394;

std::string head(int r, int code) {
    return threeDigits(r) + "%" + std::to_string(code) + "%";
}

std::string word(const std::string& v, std::initializer_list<const char*> words) {
    int i = 0;
    for (const char* w : words) {
        if (v == std::to_string(i)) return w;
        ++i;
    }
    return std::string();
}

// The value field of an element line ("" when the value has no word).
std::string elementLine(const FahrstrassenElementDaten& e, bool activation) {
    const int add = activation ? 0 : 1000;
    const int r = e.fahrstrasse;
    const std::string& v = e.wert;
    switch (e.art) {
        case ObjektTypBlock:
            return head(r, 1234 + add) + threeDigits(e.nummer);
        case ObjektTypWeiche:
            return head(r, 1235 + add) + threeDigits(e.nummer) + "%" + word(v, {"g", "a"});
        case ObjektTypSignal:
            return head(r, 1236 + add) + threeDigits(e.nummer) + "%" + word(v, {"Hp0", "Hp1", "Hp2", "Sh1"});
        case ObjektTypTaster:
            return head(r, 1237 + add) + threeDigits(e.nummer) + "%" + word(v, {"aus", "ein"});
        case ObjektTypFahrstrasse:
            // A route in a deactivation list is always released.
            return head(r, 1238 + add) + threeDigits(e.nummer) + "%" +
                   (activation ? word(v, {"frei", "ange"}) : std::string("frei"));
        case ObjektTypSound:
            return head(r, 1240 + add) + "0%0%" + v;
        case ObjektTypLok:
            return head(r, 1241 + add) + threeDigits(e.nummer) + "%" + v;
        case ObjektTypVAnzeige:
            return head(r, 1243 + add) + threeDigits(e.nummer) + "%" + v;
        case ObjektTypSxAdresse: {
            // Characters, not bytes: a letter outside ASCII is never cut in two.
            std::string sx = v;
            const std::string bus = plat::utf8Mid(sx, 2, 1);
            if (bus.size() != 1 || bus[0] < '0' || bus[0] > '9') {
                // A value too short to hold the bit and its "%" gets them, so that the bus stands
                // third and the line reads back as written; the readers drop trailing blanks.
                std::string before = plat::utf8Mid(sx, 0, 2);
                if (before.empty()) before = "0";
                if (plat::utf8Length(before) == 1) before += "%";
                sx = plat::trimBlanks(before + "1" + plat::utf8Mid(sx, 3, 2));
            }
            return head(r, 1245 + add) + threeDigits(e.nummer) + "%" + sx;
        }
        case ObjektTypDrehscheibe:
            return head(r, 1247 + add) + threeDigits(e.nummer) + "%" + v;
        case ObjektTypLed:
            return head(r, 1248 + add) + threeDigits(e.nummer) + "%" + word(v, {"aus", "ein"});
        case ObjektTypSchranke:
            return head(r, 1249 + add) + threeDigits(e.nummer) + "%" + word(v, {"zu", "auf"});
        case ObjektTypPause:
            if (activation) return head(r, 1255) + threeDigits(r) + "%" + tenths(pauseTenths(e.nummer));
            return head(r, 2255) + threeDigits(r) + "%" + plat::zeroPad(e.nummer / 1000, 2);
        default:
            return std::string();
    }
}

std::string stateWord(const FahrstrassenZustandDaten& z) {
    auto pick = [&z](std::initializer_list<const char*> words) {
        int i = 1;
        for (const char* w : words) {
            if (z.zustand == i) return std::string(w);
            ++i;
        }
        return std::string();
    };
    switch (z.art) {
        case ObjektTypBlock:
            return pick({"frei", "belegt"});
        case ObjektTypWeiche:
            return pick({"abbiedend", "gerade"});
        case ObjektTypSignal:
            return pick({"Hp0", "Hp1", "Hp2", "Sh1"});
        case ObjektTypTaster:
            return pick({"aus", "ein"});
        case ObjektTypLed:
            return pick({"aus", "an"});
        case ObjektTypSchranke:
            return pick({"auf", "zu"});
        case ObjektTypDrehscheibe:
            return plat::zeroPad(z.zustand, 2);
        default:
            return std::string();
    }
}

int stateCode(int kind) {
    switch (kind) {
        case ObjektTypBlock:
            return 2000;
        case ObjektTypWeiche:
            return 2001;
        case ObjektTypSignal:
            return 2002;
        case ObjektTypTaster:
            return 2003;
        case ObjektTypSxAdresse:
            return 2004;
        case ObjektTypLok:
            return 2005;
        case ObjektTypLed:
            return 2006;
        case ObjektTypSchranke:
            return 2007;
        case ObjektTypDrehscheibe:
            return 2008;
        default:
            return 0;
    }
}

void writeStateRows(std::list<FahrstrassenZustandDaten>& list, bool activation,
                    std::vector<std::string>& out) {
    list.sort([](const FahrstrassenZustandDaten& a, const FahrstrassenZustandDaten& b) {
        return a.fahrstrasse != b.fahrstrasse ? a.fahrstrasse < b.fahrstrasse : a.zeile < b.zeile;
    });
    for (const FahrstrassenZustandDaten& z : list) {
        // A route has rows 1 to 16; a row outside them (only a damaged file holds one) is shown and
        // used nowhere, and its number may not fit the readers' columns, so it comes back changed.
        const int code = stateCode(z.art);
        if (code == 0 || z.zeile < 1 || z.zeile > 16) continue;
        const std::string h = head(z.fahrstrasse, code + (activation ? 0 : 1000));
        const std::string row = "%  " + std::to_string(z.zeile);
        if (z.art == ObjektTypSxAdresse) {
            out.push_back(h + threeDigits(z.objekt) + "%" + std::to_string(z.sxBit) + "%" +
                          std::to_string(z.zustand) + "%" + std::to_string(z.sxBus) + row);
        } else if (z.art == ObjektTypLok) {
            // Name, "%", blanks and row share the readers' 15 characters: a longer name than the
            // editor takes (only a file brings one) keeps its row inside them by fewer blanks.
            // Where even that leaves no room the row stands in the usual form after the name,
            // where the readers find it after the line's last "%".
            const std::string number = std::to_string(z.zeile);
            const size_t used = plat::utf8Length(z.lokName) + 1 + number.size();
            const std::string blanks(used > 15 ? 2 : std::min<size_t>(2, 15 - used), ' ');
            out.push_back(h + threeDigits(z.objekt) + "%" + z.lokName + "%" + blanks + number);
        } else {
            out.push_back(h + threeDigits(z.objekt) + "%" + stateWord(z) + row);
        }
    }
}

void writeElements(const std::list<FahrstrassenElementDaten>& list, bool activation,
                   std::vector<std::string>& out) {
    // Grouped by route 1 to 999, each route's elements in list order.
    std::vector<std::vector<const FahrstrassenElementDaten*>> byRoute(1000);
    for (const auto& e : list)
        if (e.fahrstrasse >= 1 && e.fahrstrasse <= 999) byRoute[e.fahrstrasse].push_back(&e);
    for (const auto& route : byRoute)
        for (const FahrstrassenElementDaten* e : route) {
            const std::string line = elementLine(*e, activation);
            if (!line.empty()) out.push_back(line);
        }
}

}  // namespace

std::string routeFilePathOnDisk() {
    namespace fs = std::filesystem;
    const fs::path layout(plat::resolvePath(GleisbildDateiName));
    const fs::path folder = layout.parent_path();
    const std::string name = fs::path(plat::toPosixPath(FahrstrassenDateiName)).filename().string();
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder.empty() ? fs::path(".") : folder, ec))
        if (plat::equalsIgnoreCase(entry.path().filename().string(), name)) return entry.path().string();
    return (folder / name).string();
}

namespace {
// What the status line said when the file was last written: the file and its number of routes.
struct Geschrieben {
    std::string datei;
    size_t routen = 0;
    bool gesagt = false;
} geschrieben;

std::string geschriebenText() {
    return fsText(kTextGeschrieben) + " " + geschrieben.datei + ", " + std::to_string(geschrieben.routen) +
           " " + fsText(kTextFahrstrassen);
}
}  // namespace

void writtenMessageInNewLanguage() {
    if (!geschrieben.gesagt || !plat::statusBarExists(kDiagrammStatus)) return;
    if (plat::statusBarText(kDiagrammStatus, 1).empty()) return;
    plat::setStatusBarText(kDiagrammStatus, 1, geschriebenText());
}

std::vector<std::string> routeFileLines(int shownRoute) {
    std::vector<std::string> out;
    for (int r = 0; r <= 999 && r < static_cast<int>(FahrstrasseTabelle.size()); ++r) {
        const FahrstrasseDaten& fs = FahrstrasseTabelle[r];
        if (!plat::trimBlanks(fs.name).empty()) out.push_back(head(r, 1250) + fs.name);
        if (fs.verzoegerung != 0) out.push_back(head(r, 1251) + "  " + tenths(fs.verzoegerung));
        if (fs.rangierFlag) out.push_back(head(r, 1253) + "Wahr");
    }
    writeStateRows(AktivierungsZustandsListe, true, out);
    writeStateRows(DeaktivierungsZustandsListe, false, out);
    // The sort moved the rows; each route's first row is its first in the sorted list.
    for (int tab = 0; tab <= 1; ++tab) {
        int last = -1;
        for (auto it = stateList(tab).begin(); it != stateList(tab).end(); ++it)
            if (it->fahrstrasse != last && it->fahrstrasse >= 1 && it->fahrstrasse <= 999) {
                firstRowRef(it->fahrstrasse, tab) = {it, true};
                last = it->fahrstrasse;
            }
    }
    writeElements(AktivierungsListe, true, out);
    writeElements(DeaktivierungsListe, false, out);
    out.push_back("000%2009%" + threeDigits(shownRoute));
    return out;
}

bool FahrstrassenDateiSchreibenPr() {
    if (plat::trimBlanks(GleisbildDateiName).empty()) {
        // Without a layout there is no place for the route file: said, not passed over.
        plat::messageRequester(fsText(kTextFehler), fsText(kTextKeinGleisbild),
                               plat::MbOk | plat::MbIconError);
        return false;
    }
    const std::string path = routeFilePathOnDisk();
    const std::string backup = companionFileName(path, ".fs", "_Sicherung.FS");
    if (plat::fileExists(path)) plat::copyFile(path, backup);

    const std::vector<std::string> out = routeFileLines(static_cast<int>(
        std::clamp<int64_t>(plat::parseIntPrefix(plat::gadgetText(kGadGrosseNummer)), 0, 999)));
    if (plat::writeLines(path, out) != plat::FileStatus::Ok) {
        plat::messageRequester(fsText(kTextFehler), fsText(kTextSchreibFehler) + " " + path,
                               plat::MbOk | plat::MbIconError);
        return false;
    }
    FahrstrassenGeaendert = false;
    // Saving is said: the status line names the file and the number of routes in it.
    std::set<int> routen;
    for (int r = 1; r <= 999 && r < static_cast<int>(FahrstrasseTabelle.size()); ++r) {
        const FahrstrasseDaten& fs = FahrstrasseTabelle[r];
        if (!plat::trimBlanks(fs.name).empty() || fs.verzoegerung != 0 || fs.rangierFlag) routen.insert(r);
    }
    for (const auto* liste : {&AktivierungsListe, &DeaktivierungsListe})
        for (const FahrstrassenElementDaten& e : *liste) routen.insert(e.fahrstrasse);
    for (int tab = 0; tab <= 1; ++tab)
        for (const FahrstrassenZustandDaten& z : stateList(tab)) routen.insert(z.fahrstrasse);
    routen.erase(0);
    geschrieben = {fileNameOfPath(path), routen.size(), true};
    const std::string gesagt = geschriebenText();
    if (plat::statusBarExists(kDiagrammStatus)) plat::setStatusBarText(kDiagrammStatus, 1, gesagt);
    // With the diagram window closed its status line is out of sight: the route window says it.
    if (!plat::windowExists(kDiagrammFenster) || !plat::windowVisible(kDiagrammFenster))
        plat::messageRequester(fsText(55), gesagt, plat::MbOk | plat::MbIconInfo);
    return true;
}
