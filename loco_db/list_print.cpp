// Window 21, the loco list with its column sort, and the two printouts: the list and the data
// sheet of the shown loco.
#include <algorithm>

#include "common/loco_pictures.h"
#include "common/views.h"
#include "loco_db/database_views.h"
#include "loco_db/loco_db.h"
#include "loco_db/loco_db_gadgets.h"
#include "platform/clock.h"
#include "platform/gui.h"
#include "platform/gui_fill.h"
#include "platform/paths.h"
#include "platform/printing.h"
#include "platform/text.h"
#include "platform/utf8_text.h"

extern plat::PrintPage DruckSeite;

int SortierSpalte = -1;

namespace {

constexpr plat::Colour kRowColours[2] = {plat::rgb(255, 255, 225), plat::rgb(236, 233, 216)};
constexpr int kPrintImage = 12;

// The text less its last letter (never half of one).
std::string withoutLastChar(const std::string& s) {
    const size_t n = plat::utf8Length(s);
    return n == 0 ? s : plat::utf8Left(s, n - 1);
}

bool pointsFilled(const std::array<float, 32>& p, std::initializer_list<int> points) {
    for (int k : points)
        if (!(p[static_cast<size_t>(k)] > 0)) return false;
    return true;
}

std::string speedTableState(const LokDbEintragDaten& e) {
    const size_t row = static_cast<size_t>(e.recordNumber);
    const std::array<float, 32> none{};
    const std::array<float, 32>& p = row < GeschwindigkeitTabelle.size() ? GeschwindigkeitTabelle[row] : none;
    int a, b;
    switch (e.decoderSystem) {
        case 0:
        case 1:
        case 4:
        case 6:
            a = 30;
            b = 31;
            break;
        case 3:
        case 5:
            a = 27;
            b = 28;
            break;
        case 2:
        case 9:
            a = 13;
            b = 14;
            break;
        default:
            return "";
    }
    if (pointsFilled(p, {1, 2, 3, a, b})) return lokDbText(157);
    if (pointsFilled(p, {1, 2, 3})) return lokDbText(460);
    return lokDbText(158);
}

std::string systemName(const LokDbEintragDaten& e) {
    return e.decoderSystem <= 9 ? DecoderSystemTabelle.name[e.decoderSystem] : std::string();
}

bool limitReached(const LokDbEintragDaten& e) {
    return e.runningTime > 0 && e.runningTimeLimit > 0 && e.runningTime / 60 >= e.runningTimeLimit;
}

// The sort key of column c compares two elements; false for the columns that do not sort.
bool sortBy(int column) {
    auto byText = [](auto field) {
        stableSortLokDbListe([field](const LokDbEintragDaten& e) { return textSortKey(e.*field); });
    };
    auto byNumber = [](auto key) { stableSortLokDbListe(key); };
    // Each column sorts by what that column shows.
    switch (column) {
        case 0:
            byText(&LokDbEintragDaten::name);
            return true;
        case 1:
            byText(&LokDbEintragDaten::text119);
            return true;
        case 2:
            byText(&LokDbEintragDaten::number169);
            return true;
        case 3:
            byNumber([](const LokDbEintragDaten& e) { return e.decoderSystem == 0 ? e.sxAddress : -1; });
            return true;
        case 4:
            byNumber([](const LokDbEintragDaten& e) { return e.decoderSystem != 0 ? e.secondAddress : -1; });
            return true;
        case 6:
            byText(&LokDbEintragDaten::text14);
            return true;
        case 7:
            byNumber([](const LokDbEintragDaten& e) { return e.delay; });
            return true;
        case 8:
            byNumber([](const LokDbEintragDaten& e) { return e.runningTime; });
            return true;
        case 9:
            byNumber([](const LokDbEintragDaten& e) { return e.runningTimeLimit; });
            return true;
        default:
            return false;
    }
}

void listCallback(int window, int message, std::int64_t wParam, std::int64_t lParam) {
    if (window == kLokListeFenster && message == plat::WmNotify && wParam == plat::LvnColumnClick &&
        (lParam & 0xFFFF) == 1188)
        SortierSpalte = static_cast<int>(lParam >> 16);
}

std::string fmt2(double v) {
    return plat::formatShownFraction(v, 2);
}

std::string fmt1(float v) {
    return plat::formatShownFraction(static_cast<double>(v), 1);
}

int px(float x) {
    return druckMassHorizontal(x);
}

int py(float y) {
    return DruckMassPr(y);
}

void printRightAligned(float x, int y, const std::string& text) {
    plat::printText(px(x) - plat::printTextWidth(text), y, text);
}

void printCentred(int y, const std::string& text) {
    plat::printText((DruckSeite.widthPx - plat::printTextWidth(text)) / 2, y, text);
}

// Verdana 60 / 75 are tenths of a millimetre in height; printed in Liberation Sans.
void smallFont() {
    plat::printFont("Liberation Sans", static_cast<int>(6.0 * DruckSeite.pxPerMm * 0.6));
}

void titleFont() {
    plat::printFont("Liberation Sans", static_cast<int>(7.5 * DruckSeite.pxPerMm * 0.6), true);
}

void printList() {
    DruckKopfPr();
    smallFont();
    const int remembered = LokDbAktuell;
    float y = 3.0f, p = 3.0f;
    for (const LokDbEintragDaten& e : LokDbListe) {
        const int yy = py(y);
        plat::printText(px(0.6f), yy, e.name);
        plat::printText(px(2.9f), yy, e.text119);
        plat::printText(px(9.5f), yy, shownNumber169(e));
        std::string word = "SX1";
        int address = e.sxAddress;
        if (e.addressAt97) {
            address = e.secondAddress;
            word = e.decoderSystem == 1                             ? "SX2"
                   : (e.decoderSystem == 7 || e.decoderSystem == 8) ? "MM"
                                                                    : "DCC";
        }
        printRightAligned(11.5f, yy, std::to_string(address));
        plat::printText(px(11.7f), yy, word);
        plat::printText(px(12.7f), yy, e.text14);
        printRightAligned(15.5f, yy, std::to_string(e.delay));
        printRightAligned(17.5f, yy, std::to_string(e.runningTime / 60));
        printRightAligned(19.5f, yy, std::to_string(e.runningTimeLimit));
        y += 0.7f;
        p += 0.5f;
        if ((p + 1.0f) * 10.0f > DruckSeite.heightMm) {
            plat::newPrintPage();
            y = 3.0f;
            p = 3.0f;
            DruckKopfPr();
            smallFont();
        }
    }
    plat::printLine(px(0.4f), py(y + 0.2f), px(20.5f), py(y + 0.2f));
    LokDbAktuell = remembered;
    DruckEndePr();
}

}  // namespace

void DruckKopfPr() {
    titleFont();
    printCentred(py(0.8f), "RX-VELON " + lokDbText(160));
    smallFont();
    const std::pair<float, int> heads[] = {{0.5f, 286},  {2.9f, 110},  {9.0f, 111},  {10.7f, 315},
                                           {12.6f, 343}, {14.5f, 344}, {16.3f, 347}, {18.2f, 287}};
    for (const auto& h : heads) plat::printText(px(h.first), py(2.0f), lokDbText(h.second));
    plat::printLine(px(0.4f), py(2.6f), px(20.5f), py(2.6f));
    plat::printText(px(18.5f), py(1.0f), plat::formatDate("%dd.%mm.%yyyy"));
}

void DruckEndePr() {
    plat::endPrintJob();
}

namespace {

// The rows list 1188 shows, as the view last made them (its cache): a row of n columns is its
// texts joined by '\n'. Refreshing compares the fresh rows with these, not with the widget.
std::vector<std::string> shownLocoRows;

constexpr int kListColumns = 12;

// The row the view last marked as chosen; a row the user chose since is left to its event, which
// sets this to kClickHandled so that the next refresh marks the shown loco's row again.
constexpr int kClickHandled = -2;
int markedRow = -1;

std::string locoRowText(const LokDbEintragDaten& e) {
    const std::string cols[kListColumns] = {e.name,
                                            e.text119,
                                            shownNumber169(e),
                                            e.decoderSystem == 0 ? std::to_string(e.sxAddress) : " - ",
                                            e.decoderSystem != 0 ? std::to_string(e.secondAddress) : " - ",
                                            systemName(e),
                                            e.text14,
                                            std::to_string(e.delay),
                                            std::to_string(e.runningTime / 60),
                                            std::to_string(e.runningTimeLimit),
                                            speedTableState(e),
                                            ""};
    std::string text;
    text.reserve(96);
    for (int c = 0; c < kListColumns; ++c) {
        if (c) text += '\n';
        text += cols[c];
    }
    return text;
}

// Row `row`'s colours: alternating backgrounds, the running-time columns red once the limit is
// reached (black again when it is not).
void rowColours(int row) {
    plat::setGadgetItemBackColour(1188, row, kRowColours[row % 2]);
    const bool red =
        row < static_cast<int>(LokDbListe.size()) && limitReached(LokDbListe[static_cast<size_t>(row)]);
    for (int c : {8, 9}) plat::setGadgetItemCellFrontColour(1188, row, c, red ? plat::rgb(255, 0, 0) : 0);
}

std::string columnOf(const std::string& row, int column) {
    size_t from = 0;
    for (int c = 0; c < column && from != std::string::npos; ++c) {
        from = row.find('\n', from);
        if (from != std::string::npos) ++from;
    }
    if (from == std::string::npos) return "";
    const size_t end = row.find('\n', from);
    return row.substr(from, end == std::string::npos ? std::string::npos : end - from);
}

}  // namespace

views::Rows locoListRows() {
    views::Rows r;
    r.rows.reserve(std::max<size_t>(LokDbListe.size(), 18));
    for (const LokDbEintragDaten& e : LokDbListe) r.rows.push_back(locoRowText(e));
    // With 16 locos or fewer, empty rows fill the list to 18.
    if (LokDbListe.size() <= 16)
        while (r.rows.size() < 18) r.rows.push_back(std::string(kListColumns - 1, '\n'));
    // The row of the loco the form shows is the chosen one; none for a new loco.
    if (LokAngezeigt && !plat::gadgetState(1001) && LokDbAktuell >= 0 &&
        LokDbAktuell < static_cast<int>(LokDbListe.size()))
        r.chosen = LokDbAktuell;
    return r;
}

void LokDbListeFuellenPr() {
    plat::clearGadgetItems(1188);
    const views::Rows fresh = locoListRows();
    shownLocoRows = fresh.rows;
    int row = 0;
    for (const std::string& text : shownLocoRows) {
        plat::addGadgetItem(1188, -1, text);
        rowColours(row++);
    }
    // The shown loco's row is marked, as the list marks it whenever the form shows another.
    if (fresh.chosen >= 0) plat::setGadgetState(1188, fresh.chosen);
    markedRow = fresh.chosen;
}

void refreshLocoList() {
    const views::Rows want = locoListRows();
    // What another hand put into the list since is read back once.
    if (plat::countGadgetItems(1188) != static_cast<int>(shownLocoRows.size()))
        shownLocoRows = views::shownRows(1188).rows;
    const int have = static_cast<int>(shownLocoRows.size());
    const int wanted = static_cast<int>(want.rows.size());
    for (int i = 0; i < std::min(have, wanted); ++i) {
        const std::string& now = shownLocoRows[static_cast<size_t>(i)];
        const std::string& next = want.rows[static_cast<size_t>(i)];
        if (now == next) continue;
        for (int c = 0; c < kListColumns; ++c) {
            const std::string cell = columnOf(next, c);
            if (columnOf(now, c) != cell) plat::setGadgetItemText(1188, i, cell, c);
        }
        rowColours(i);
    }
    for (int n = have; n > wanted; --n) plat::removeGadgetItem(1188, n - 1);
    for (int n = have; n < wanted; ++n) {
        plat::addGadgetItem(1188, -1, want.rows[static_cast<size_t>(n)]);
        rowColours(n);
    }
    shownLocoRows = want.rows;
    // A row clicked whose event waits in the queue is not undone before it is handled.
    const int state = plat::gadgetState(1188);
    if (markedRow != kClickHandled && state != markedRow) return;
    if (state != want.chosen) plat::setGadgetState(1188, want.chosen);
    markedRow = want.chosen;
}

void LokDbListeSortierenPr() {
    // The form's loco stays current whatever position the sort gives it.
    const int32_t keep = currentRecordNumber();
    sortBy(SortierSpalte);
    findCurrentAgain(keep);
    LokDbListeFuellenPr();
}

void listRowChosen() {
    markedRow = kClickHandled;
    const int row = plat::gadgetState(1188);
    if (row < 0) return;
    const std::string name = plat::gadgetItemText(1188, row, 0);
    // A row names a loco of the list, or none (the rows added below the last loco); a click on
    // a row whose loco has gone (also by the save the question below offers) leaves the form as
    // it is (the list follows its locos after the event).
    const auto listed = [&name] {
        return std::any_of(LokDbListe.begin(), LokDbListe.end(),
                           [&name](const LokDbEintragDaten& e) { return e.name == name; });
    };
    if (!listed()) return;
    // The loco shown is not shown again: that would drop what was typed into it. Another one,
    // or the shown one while the form is a new loco: typed input is saved or dropped first, as
    // the user says.
    const bool shown = LokAngezeigt && !plat::gadgetState(1001) && LokDbAktuell >= 0 &&
                       LokDbAktuell < static_cast<int>(LokDbListe.size()) &&
                       LokDbListe[static_cast<size_t>(LokDbAktuell)].name == name;
    if (shown || !formMayBeLeft() || !listed()) return;
    plat::setGadgetText(1000, name);
    if (LokDbSuchenPr()) LokZeigenPr(0);
}

void LokDbListeFensterPr(int mode) {
    if (mode == 1) {
        if (plat::messageRequester(lokDbText(154), lokDbText(162), plat::MbYesNo | plat::MbIconQuestion) ==
                plat::IdYes &&
            DruckerEinrichtenPr("test") == 1)
            printList();
        return;
    }
    // The data sheet is that of the loco the form shows; a typed name that was not found shows
    // none, and the list opens instead of printing another loco's sheet.
    const bool shown = LokAngezeigt && currentRecordNumber() >= 0;
    if (shown && !plat::trimBlanks(plat::gadgetText(1000)).empty() && !plat::windowExists(kLokListeFenster)) {
        if (plat::messageRequester(lokDbText(154), lokDbText(155), plat::MbYesNo | plat::MbIconQuestion) ==
                plat::IdYes &&
            DruckerEinrichtenPr("Lok-DB") == 1)
            datenblattDruckenPr();
        return;
    }
    if (plat::windowExists(kLokListeFenster)) {
        plat::closeWindow(kLokListeFenster);
        return;
    }
    openLocoListWindow();
}

void openLocoListWindow() {
    const int x = plat::windowX(kLokDbFenster) + (plat::windowWidth(kLokDbFenster) - 800) / 2;
    const int y = plat::windowY(kLokDbFenster) + (plat::windowHeight(kLokDbFenster) - 316) / 2;
    if (!plat::openWindow(kLokListeFenster, x, y, 800, 316, lokDbText(156),
                          plat::WinSystemMenu | plat::WinTitleBar, kLokDbFenster))
        return;
    plat::useGadgetList(kLokListeFenster);
    plat::listViewGadget(1188, 0, 0, 800, 276, lokDbText(99), 100, plat::GfGridLines | plat::GfFullRowSelect);
    plat::setListRowHeight(1188, 18);
    const struct {
        std::string title;
        int width, align;
    } columns[] = {{lokDbText(110), 120, 0},
                   {lokDbText(111), 60, 1},
                   {lokDbText(100), 60, 1},
                   {lokDbText(291), 60, 1},
                   {lokDbText(290), 120, 0},
                   {lokDbText(102), 70, 2},
                   {lokDbText(101), 80, 2},
                   {withoutLastChar(lokDbText(104)) + lokDbText(63), 80, 2},
                   {withoutLastChar(lokDbText(98)) + lokDbText(61), 100, 1},
                   {lokDbText(149), 80, 0},
                   {"", 200, 0}};
    int c = 1;
    for (const auto& col : columns) plat::addListColumn(1188, c++, col.title, col.width, col.align);
    plat::buttonGadget(1189, 315, 284, 70, 26, lokDbText(150));
    plat::buttonGadget(1190, 415, 284, 70, 26, lokDbText(90));
    plat::useGadgetList(kLokDbFenster);
    LokDbListeFuellenPr();
    plat::setWindowCallback(kLokListeFenster, listCallback);
}

void datenblattDruckenPr() {
    if (LokDbAktuell < 0 || LokDbAktuell >= static_cast<int>(LokDbListe.size())) {
        DruckEndePr();
        return;
    }
    const LokDbEintragDaten& e = LokDbListe[static_cast<size_t>(LokDbAktuell)];
    const float W = static_cast<float>(DruckSeite.widthPx);
    titleFont();
    printCentred(py(0.8f), "RX-VELON " + lokDbText(160) + "        " + plat::formatDate("%dd.%mm.%yyyy"));
    float h = 0;
    const std::string picture = plat::toProgramPath(plat::trimBlanks(e.pictureFile));
    if (!picture.empty() && plat::fileSize(picture) > 0) {
        const bool loaded = pictureKindForName(picture) != PictureKind::None
                                ? loadLocoPicture(kPrintImage, picture)
                                : plat::loadImageFile(kPrintImage, picture);
        if (loaded && plat::imageWidth(kPrintImage) > 0) {
            // A picture wider than the page less 3000 pixels is printed at its own size.
            const int k = std::max(1, (DruckSeite.widthPx - 3000) / plat::imageWidth(kPrintImage));
            const int w = plat::imageWidth(kPrintImage) * k, hh = plat::imageHeight(kPrintImage) * k;
            plat::printImage(kPrintImage, (DruckSeite.widthPx - w) / 2, py(2.2f), w, hh);
            h = static_cast<float>(hh) / (W / 29.7f);
            plat::freeImage(kPrintImage);
        }
    }
    smallFont();
    float y = 3.5f + h;
    auto line = [&](int labelText, const std::string& value) {
        const std::string& caption = lokDbText(labelText);
        const std::string l = caption.empty() ? caption : plat::labelled(caption, "", "");
        plat::printText(px(9.3f) - plat::printTextWidth(l), py(y), l);
        plat::printText(px(10.0f), py(y), value);
        y += 0.6f;
    };
    auto heading = [&](int text) {
        y += 0.6f;
        printCentred(py(y - 0.2f), lokDbText(text));
        y += 0.6f;
    };
    const std::string yes = lokDbText(157), no = lokDbText(158);
    line(99, e.name);
    line(390, systemName(e));
    line(391, std::to_string(e.addressAt97 ? e.secondAddress : e.sxAddress));
    line(101, std::to_string(e.delay));
    // Text 127 is the first SX1 value's caption; the top speed takes its field's own caption.
    if (e.maxSpeed > 0) line(25, std::to_string(e.maxSpeed));
    if (e.runningTimeLimit > 0) line(426, std::to_string(e.runningTimeLimit));
    if (e.runningTime > 0) line(427, std::to_string(e.runningTime));
    if (e.timerCorrection > 0) line(159, std::to_string(e.timerCorrection));
    if (e.addressAt97) line(105, yes);
    if (e.flag1012) line(132, yes);
    line(120, e.soundFile);
    line(102, e.text14);
    line(106, e.text32);
    line(107, e.text49);
    line(109, e.text99);
    line(110, e.text119);
    if (!shownNumber169(e).empty()) line(111, shownNumber169(e));
    line(27, e.flag1017 ? yes : no);
    line(117, e.text172);
    line(118, e.text192);
    if (e.number204 > 0)
        line(119, fmt2(static_cast<double>(e.number204) / 10000.0) + " " +
                      AuswahlTabelle1246[e.combo1246 <= 20 ? e.combo1246 : 0]);
    const std::pair<int, const std::string*> texts[] = {{121, &e.text380}, {123, &e.text394},
                                                        {125, &e.text408}, {122, &e.text436},
                                                        {124, &e.text422}, {126, &e.text450}};
    for (const auto& t : texts) line(t.first, *t.second);
    plat::printText(px(10.0f), py(y), e.text841);
    y += 0.6f;
    heading(94);
    for (int i = 0; i < 4; ++i) line(127 + i, e.sx1Values[static_cast<size_t>(i)]);
    heading(95);
    for (int i = 0; i < 5; ++i) line(51 + 2 * i, (e.checkBits466 >> i) & 1 ? yes : no);
    const int b = e.checkBits466;
    line(65, lokDbText((b >> 5) & 1 ? 66 : (b >> 6) & 1 ? 70 : (b >> 7) & 1 ? 68 : (b >> 8) & 1 ? 72 : 161));
    // The speed grid: six points a row, the last row holding point 31 alone.
    y += 2.0f;
    const float top = y;
    plat::printLine(px(1.8f), py(y - 0.05f), px(20.37f), py(y - 0.05f));
    const size_t row = static_cast<size_t>(e.recordNumber);
    float x = 2.0f;
    for (int k = 1; k <= 31; ++k) {
        const float v =
            row < GeschwindigkeitTabelle.size() ? GeschwindigkeitTabelle[row][static_cast<size_t>(k)] : 0;
        plat::printText(px(x - 0.1f), py(y), lokDbText(461) + plat::zeroPad(k, 2) + ":");
        printRightAligned(x + 2.8f, py(y), fmt1(v));
        x += 3.1f;
        if (k % 6 == 0 || k == 31) {
            y += 0.7f;
            x = 2.0f;
            plat::printLine(px(1.8f), py(y - 0.05f), px(20.37f), py(y - 0.05f));
        }
    }
    for (int j = 0; j <= 6; ++j) {
        const float lx = 1.8f + 3.1f * static_cast<float>(j);
        plat::printLine(px(lx), py(top - 0.05f), px(lx), py(top - 0.05f + 4.2f));
    }
    DruckEndePr();
}
