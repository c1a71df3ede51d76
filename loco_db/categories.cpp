// The category names of "LokKategorien.dat" with their window 25, and the import of the
// version-2 database.
#include <map>

#include "loco_db/database_views.h"
#include "loco_db/loco_db.h"
#include "loco_db/loco_db_gadgets.h"
#include "platform/files.h"
#include "platform/gui.h"
#include "platform/paths.h"
#include "platform/text.h"

std::string KategorienTabelle[51];

namespace {

const char* const kCategoryFile = "LokKategorien.dat";
constexpr int kCategoryWindow = 25;

// Names taken into window 25's list (row -> name) and not yet applied: the table takes the list
// when the window closes.
std::map<int, std::string> takenNames;

// No registry exists here: the version-2 folder cannot be looked up.
bool versionTwoFolder(std::string& folder) {
    folder.clear();
    return false;
}

// Button 1245: the name typed goes into the list's row; the table takes the list when the window
// closes.
void takeCategoryName() {
    const int64_t row = plat::parseIntPrefix(plat::gadgetText(1244)) - 1;
    if (row >= 0 && row < 50) {
        takenNames[static_cast<int>(row)] = plat::gadgetText(1243);
        plat::setGadgetItemText(1242, static_cast<int>(row), plat::gadgetText(1243), 1);
    }
    plat::setGadgetText(1244, "");
    plat::setGadgetText(1243, "");
}

}  // namespace

void readCategories() {
    std::vector<std::string> lines;
    if (plat::readLines(kCategoryFile, lines) != plat::FileStatus::Ok) return;
    for (const std::string& line : lines) {
        const std::string bytes = plat::utf8ToCp1252(line);
        const int64_t n = plat::parseIntPrefix(bytes.substr(0, bytes.find(',')));
        if (n < 1 || n > 50) continue;
        KategorienTabelle[n] = bytes.size() > 5 ? plat::cp1252ToUtf8(bytes.substr(5)) : std::string();
    }
}

// All 50 names are written, so the names 21..50 window 25 edits survive a restart.
bool writeCategories() {
    std::vector<std::string> lines;
    for (int n = 1; n <= 50; ++n) lines.push_back(" " + plat::zeroPad(n, 2) + ", " + KategorienTabelle[n]);
    return plat::writeLines(kCategoryFile, lines) == plat::FileStatus::Ok;
}

void KategorienFensterPr() {
    if (plat::windowExists(kCategoryWindow)) return;
    const int x = plat::windowX(20) + (plat::windowWidth(20) - 200) / 2;
    const int y = plat::windowY(20) + (plat::windowHeight(20) - 380) / 2;
    if (!plat::openWindow(kCategoryWindow, x, y, 200, 380, lokDbText(300),
                          plat::WinSystemMenu | plat::WinTitleBar, 20))
        return;
    plat::useGadgetList(kCategoryWindow);
    plat::listViewGadget(1242, 10, 10, 176, 305, lokDbText(301), 60, plat::GfGridLines);
    plat::addListColumn(1242, 1, lokDbText(300), 110);
    plat::textGadget(1244, 10, 320, 60, 20, "", plat::GfCenter | plat::GfBorder);
    plat::stringGadget(1243, 72, 320, 116, 20, "");
    plat::buttonGadget(1245, 60, 348, 80, 26, lokDbText(302));
    takenNames.clear();
    for (const std::string& row : categoryWindowRows().rows) plat::addGadgetItem(1242, -1, row);
    plat::useGadgetList(20);
}

views::Rows categoryWindowRows() {
    views::Rows r;
    for (int n = 1; n <= 50; ++n) {
        const auto taken = takenNames.find(n - 1);
        r.rows.push_back("   " + plat::zeroPad(n, 2) + "\n" +
                         (taken != takenNames.end() ? taken->second : KategorienTabelle[n]));
    }
    return r;
}

void categoryWindowClosed() {
    if (!plat::windowExists(kCategoryWindow)) return;
    for (int row = 0; row < 50; ++row) KategorienTabelle[row + 1] = plat::gadgetItemText(1242, row, 1);
    takenNames.clear();
    plat::closeWindow(kCategoryWindow);
}

// Window 25's events from the main loop; true when the event was one of them.
bool categoryWindowEvent(int event, int gadget) {
    if (plat::eventWindow() != kCategoryWindow) return false;
    if (event == plat::EventCloseWindow) {
        categoryWindowClosed();
        return true;
    }
    if (event != plat::EventGadget) return true;
    if (gadget == 1242) {
        const int row = plat::gadgetState(1242);
        if (row >= 0) {
            plat::setGadgetText(1244, std::to_string(row + 1));
            plat::setGadgetText(1243, plat::gadgetItemText(1242, row, 1));
        }
    } else if (gadget == 1245) {
        takeCategoryName();
    }
    return true;
}

bool categoryNameMayEnd() {
    if (!plat::windowExists(kCategoryWindow)) return true;
    // A name typed for a row and not taken (the take empties both fields).
    const int64_t row = plat::parseIntPrefix(plat::gadgetText(1244)) - 1;
    if (row < 0 || row >= 50 ||
        plat::gadgetText(1243) == plat::gadgetItemText(1242, static_cast<int>(row), 1))
        return true;
    const int answer = askAtEnd(lokDbText(300), withHashes(lokDbText(579), {plat::gadgetText(1243)}), 581);
    if (answer == plat::IdYes) takeCategoryName();
    return answer != plat::IdCancel;
}

void LokDbV2ImportPr() {
    std::string folder, chosen;
    const std::string title = lokDbText(246), pattern = lokDbText(477) + "|RX_LokDB.dat";
    if (versionTwoFolder(folder)) {
        const std::string path = folder + "/Lokdatenbank/RX_LokDB.dat";
        if (plat::fileSize(path) > 10)
            chosen = path;
        else
            chosen = plat::openFileRequester(title, path, pattern);
    } else {
        chosen = plat::openFileRequester(title, "", pattern);
    }
    if (chosen.empty()) return;
    std::string probe;
    if (plat::readBytes(chosen, probe) != plat::FileStatus::Ok) {
        plat::messageRequester(lokDbText(246), lokDbText(253));
        return;
    }
    if (!LokDbListe.empty() && plat::messageRequester(lokDbText(246), lokDbText(247) + "\n" + lokDbText(248),
                                                      plat::MbYesNo | plat::MbIconQuestion) != plat::IdYes)
        return;
    const std::string kept = LokDbDateiName;
    std::vector<LokDbEintragDaten> keptList = LokDbListe;
    std::vector<std::array<float, 32>> keptSpeeds = GeschwindigkeitTabelle;
    LokDbDateiName = chosen;
    LokDbListe.clear();
    LokDbImportFlag = 1;
    LokDbEinlesenPr(lokDbText(229));
    LokDbImportFlag = 0;
    if (lokDbReadUnconverted) {
        // An old file the user did not convert is not imported: the database stays as it was.
        LokDbDateiName = kept;
        LokDbListe.swap(keptList);
        GeschwindigkeitTabelle.swap(keptSpeeds);
        return;
    }
    sortLokDbListe();
    LokDbAktuell = LokDbListe.empty() ? -1 : 0;
    // The form still shows a loco of the replaced list: a save must not write it over an
    // imported one.
    LokAngezeigt = 0;
    updateCurrentLocoSnapshot();
    LokDbDateiName = kept;
    if (plat::messageRequester(lokDbText(246),
                               lokDbText(249) + "\n" + lokDbText(250) + "\n\n" + lokDbText(251),
                               plat::MbYesNo | plat::MbIconQuestion) == plat::IdYes)
        LokDbSpeichernPr(0);
}
