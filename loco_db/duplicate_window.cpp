// Window 30: two locos of the same name side by side, the rows that differ in red.
#include "loco_db/database_views.h"
#include "loco_db/loco_db.h"
#include "loco_db/loco_db_gadgets.h"
#include "platform/gui.h"
#include "platform/text.h"

namespace {

// Compares two records field by field and lists them in three columns: caption, first loco, second
// loco. rows() builds the lines for both users: showDuplicateWindow fills the list and colours the
// differing lines, while duplicatePairRows returns the same texts without colour. The pair is
// remembered by place in LokDbListe once the window has opened, and duplicatePairRows checks those
// places against the list before using them.
enum class Compare { Never, Text, Value, Number };

// The values are held as shown, and red is separate from them, so a caller may override it when
// the shown text is too coarse to compare.
struct Row {
    std::string label, a, b;
    bool red;
};

// Text and Number compare the strings exactly; Value compares only the leading whole number, so
// "07" and "7" count as equal.
Row row(const std::string& label, const std::string& a, const std::string& b, Compare how) {
    bool differ = false;
    switch (how) {
        case Compare::Never:
            break;
        case Compare::Text:
        case Compare::Number:
            differ = a != b;
            break;
        case Compare::Value:
            differ = plat::parseIntPrefix(a) != plat::parseIntPrefix(b);
            break;
    }
    return {label, a, b, differ};
}

Row number(int labelText, int64_t a, int64_t b) {
    return row(lokDbText(labelText), std::to_string(a), std::to_string(b), Compare::Number);
}

Row texts(int labelText, const std::string& a, const std::string& b) {
    return row(lokDbText(labelText), a, b, Compare::Text);
}

// For numbers the record keeps as text, where a different spelling of the same number is no
// difference.
Row values(int labelText, const std::string& a, const std::string& b) {
    return row(lokDbText(labelText), a, b, Compare::Value);
}

// The same choice the form makes for its address field, so both show the same address.
int shownAddress(const LokDbEintragDaten& e) {
    return e.addressAt97 ? e.secondAddress : e.sxAddress;
}

std::vector<Row> rows(const LokDbEintragDaten& a, const LokDbEintragDaten& b) {
    // The bound guards the table lookup: a system number above 9 gives an empty text.
    auto system = [](const LokDbEintragDaten& e) {
        return e.decoderSystem <= 9 ? DecoderSystemTabelle.name[e.decoderSystem] : std::string();
    };
    auto category = [](const LokDbEintragDaten& e) {
        return e.category <= 50 ? KategorienTabelle[e.category] : "";
    };
    std::vector<Row> r;
    // The pair is listed for having the same name, so this row is never red.
    r.push_back(row(lokDbText(99), a.name, b.name, Compare::Never));
    r.push_back(texts(290, system(a), system(b)));
    r.push_back(number(100, shownAddress(a), shownAddress(b)));
    r.push_back(number(101, a.delay, b.delay));
    r.push_back(texts(102, a.text14, b.text14));
    r.push_back(number(132, a.flag1012, b.flag1012));
    r.push_back(number(426, a.runningTimeLimit, b.runningTimeLimit));
    Row minutes = number(427, a.runningTime / 60, b.runningTime / 60);
    // Colour follows the seconds, not the minutes shown: 125 and 170 seconds both read 2, yet the
    // row is red.
    minutes.red = a.runningTime != b.runningTime;
    r.push_back(minutes);
    r.push_back(values(106, a.text32, b.text32));
    r.push_back(texts(107, a.text49, b.text49));
    // The caption is stored in two halves, which the form shows as two labels; here they are
    // joined.
    r.push_back(row(lokDbText(108) + lokDbText(109), a.text99, b.text99, Compare::Text));
    r.push_back(texts(110, a.text119, b.text119));
    r.push_back(row(lokDbText(112) + lokDbText(113), std::to_string(a.maxSpeed), std::to_string(b.maxSpeed),
                    Compare::Number));
    r.push_back(row(lokDbText(115) + lokDbText(116), std::to_string(a.timerCorrection),
                    std::to_string(b.timerCorrection), Compare::Number));
    r.push_back(number(27, a.flag1017, b.flag1017));
    r.push_back(values(111, a.number169, b.number169));
    Row cat = texts(271, category(a), category(b));
    // Compared by number, since different categories can show the same text: 51 and 52 both come
    // out empty but still turn red.
    cat.red = a.category != b.category;
    r.push_back(cat);
    r.push_back(number(215, a.flag1018, b.flag1018));
    r.push_back(number(276, a.flag1019, b.flag1019));
    r.push_back(texts(117, a.text172, b.text172));
    r.push_back(texts(118, a.text192, b.text192));
    r.push_back(number(119, a.number204, b.number204));
    r.push_back(texts(120, a.soundFile, b.soundFile));
    r.push_back(texts(121, a.text380, b.text380));
    r.push_back(texts(123, a.text394, b.text394));
    r.push_back(texts(125, a.text408, b.text408));
    r.push_back(texts(122, a.text436, b.text436));
    r.push_back(texts(124, a.text422, b.text422));
    r.push_back(texts(126, a.text450, b.text450));
    // The picture row is captioned like the form's picture group.
    r.push_back(texts(97, a.pictureFile, b.pictureFile));
    for (int i = 0; i < 4; ++i)
        r.push_back(
            values(127 + i, a.sx1Values[static_cast<size_t>(i)], b.sx1Values[static_cast<size_t>(i)]));
    // One row per check box, with captions at every second text from 51 to 59 because the texts
    // between are the boxes' tips. A value of 5 gives 1, 0, 1, 0, 0.
    for (int i = 0; i < 5; ++i)
        r.push_back(number(51 + 2 * i, (a.checkBits466 >> i) & 1, (b.checkBits466 >> i) & 1));
    return r;
}

// The pair window 30 shows, by their places in the list.
size_t pairA = 0, pairB = 0;

}  // namespace

views::Rows duplicatePairRows() {
    views::Rows r;
    // The list may have become shorter since the window was opened; a place beyond its end gives
    // no rows.
    if (pairA >= LokDbListe.size() || pairB >= LokDbListe.size()) return r;
    for (const Row& row : rows(LokDbListe[pairA], LokDbListe[pairB]))
        r.rows.push_back(row.label + "\n" + row.a + "\n" + row.b);
    return r;
}

// Both places must lie within LokDbListe, as they index it directly below.
void showDuplicateWindow(size_t a, size_t b) {
    // Centred over the main window: at x 100 with width 1020 the result is 300. A narrower main
    // window gives a negative offset, so this one sticks out equally on both sides.
    const int x = plat::windowX(kLokDbFenster) + (plat::windowWidth(kLokDbFenster) - 620) / 2;
    const int y = plat::windowY(kLokDbFenster) + (plat::windowHeight(kLokDbFenster) - 600) / 2;
    if (!plat::openWindow(kDoppeltFenster, x, y, 620, 600, lokDbText(456), plat::WinTitleBar, kLokDbFenster))
        return;
    plat::useGadgetList(kDoppeltFenster);
    // Stored only after the window has opened, so a failed opening leaves the earlier pair in
    // place.
    pairA = a;
    pairB = b;
    const std::string pa = std::to_string(a), pb = std::to_string(b);
    plat::listViewGadget(1282, 5, 5, 610, 540, lokDbText(457), 200, plat::GfGridLines);
    plat::addListColumn(1282, 1, lokDbText(458) + pa, 192);
    plat::addListColumn(1282, 2, lokDbText(458) + pb, 192);
    plat::buttonGadget(1283, 220, 550, 173, 40, lokDbText(459) + pa);
    plat::buttonGadget(1284, 420, 550, 173, 40, lokDbText(459) + pb);
    int n = 0;
    for (const Row& r : rows(LokDbListe[a], LokDbListe[b])) {
        // Line breaks separate the columns. Items are appended to a new list, so n is the place of
        // the one just added, which the colour call needs.
        plat::addGadgetItem(1282, -1, r.label + "\n" + r.a + "\n" + r.b);
        if (r.red) plat::setGadgetItemFrontColour(1282, n, plat::rgb(255, 0, 0));
        ++n;
    }
    // Gadgets made later must land in the main window again, not in this one.
    if (plat::windowExists(kLokDbFenster)) plat::useGadgetList(kLokDbFenster);
}
