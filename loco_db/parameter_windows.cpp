// The decoder's parameter list (window 26), CV list (window 29), function mapping (window 27)
// and value window (window 28): reading, taking over, writing and exporting the lists.
#include <map>

#include "common/tooltips.h"
#include "loco_db/database_views.h"
#include "loco_db/interface_thread.h"
#include "loco_db/loco_db.h"
#include "loco_db/loco_db_gadgets.h"
#include "loco_db/programming.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/gui.h"
#include "platform/text.h"

namespace {

// True when no character of the text is other than a digit (the desk shell's count of
// non-digits, which Durmalet does not link).
bool digitsOnly(const std::string& text) {
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

const plat::Colour kBlack = plat::rgb(0, 0, 0);
const plat::Colour kBlue = plat::rgb(0, 0, 255);
const plat::Colour kRed = plat::rgb(255, 0, 0);

std::string cell(int row, int column) {
    return plat::gadgetItemText(1264, row, column);
}

void setCell(int row, int column, const std::string& text) {
    plat::setGadgetItemText(1264, row, text, column);
}

// "Par 029" and "Par 029:  name" give 29 (the text from its fourth character, four long).
int parameterNumber(const std::string& text) {
    return text.size() > 3 ? static_cast<int>(plat::numberInText(text.substr(3, 4))) : 0;
}

// "CV 029" gives 29 (the text from its third character on).
int cvNumber(const std::string& text) {
    return text.size() > 2 ? static_cast<int>(plat::numberInText(text.substr(2))) : 0;
}

bool readOnlyRow(const std::string& limit, const std::string& deflt) {
    return plat::numberInText(limit) < plat::numberInText(deflt);
}

void button(int nr, int x, int width, const std::string& text, int tip) {
    plat::buttonGadget(nr, x, 592, width, 30, text);
    TooltipSetzenPr(0, nr, lokDbText(tip), "", 0);
}

void addRow(plat::Colour back, const std::string& text) {
    plat::addGadgetItem(1264, -1, text);
    plat::setGadgetItemBackColour(1264, plat::countGadgetItems(1264) - 1, back);
}

void restoreGadgetList(int list) {
    if (list >= 0 && plat::windowExists(list)) plat::useGadgetList(list);
}

// ---- Window 26 ----------------------------------------------------------------------------

// The loco the parameter list is for (the form's when it opened or last followed) and the decoder
// type its rows were made for.
BoundLoco listLoco;
std::string listType;

// The colours of the values read into column 3 (row -> colour): a list built anew in another
// language gets them back.
std::map<int, plat::Colour> readColours;

void setReadColour(int row, plat::Colour colour) {
    readColours[row] = colour;
    plat::setGadgetItemCellFrontColour(1264, row, 3, colour);
}

// The stored value of parameter n as the list shows it (the loco's, the form keeps them in the
// table when it shows a loco).
std::string storedValue(int n) {
    return plat::threeDigits(plat::numberInText(ParTextTabelle[n][3]));
}

// Row texts of window 26 for the decoder type, with their background colours.
std::vector<std::pair<std::string, plat::Colour>> parameterRows(const std::string& type) {
    std::vector<std::pair<std::string, plat::Colour>> rows;
    const auto row = [&rows](plat::Colour back, std::initializer_list<std::string> columns) {
        std::string text;
        for (const std::string& c : columns) text += (&c == columns.begin() ? "" : "\n") + c;
        rows.emplace_back(text, back);
    };
    const plat::Colour a = plat::rgb(255, 255, 225), b = plat::rgb(239, 239, 239);
    int shade = 0;
    for (int n = 1; n <= 106; ++n, ++shade) {
        const plat::Colour back = shade % 2 ? b : a;
        const std::string number = "Par " + plat::zeroPad(n, 3);
        const std::string name = plat::trimBlanks(ParTextTabelle[n][0]);
        if (name.empty())
            row(back, {number});
        else if (readOnlyRow(ParTextTabelle[n][1], ParTextTabelle[n][2]))
            row(back, {number, name, storedValue(n), "", lokDbText(430), lokDbText(430)});
        else
            row(back, {number, name, storedValue(n), "", plat::trimBlanks(ParTextTabelle[n][2]),
                       plat::trimBlanks(ParTextTabelle[n][1])});
    }
    row(plat::rgb(128, 128, 128), {""});
    shade = 0;
    if (type.rfind("SD", 0) == 0) {
        const plat::Colour c = plat::rgb(240, 240, 224), d = plat::rgb(224, 224, 239);
        for (int n = 311; n <= 377; ++n, ++shade) {
            const plat::Colour back = shade % 2 ? d : c;
            const std::string number = "Par " + plat::zeroPad(n, 3);
            const std::string name = plat::trimBlanks(ParTextTabelle3[n][2]);
            if (name.empty())
                row(back, {number, name});
            else
                row(back, {number, name, storedValue(n), "",
                           plat::threeDigits(plat::numberInText(ParTextTabelle3[n][1])),
                           plat::threeDigits(plat::numberInText(ParTextTabelle3[n][0]))});
        }
    } else {
        for (int n = 900; n <= 965; ++n, ++shade) {
            const plat::Colour back = shade % 2 ? b : a;
            const std::string number = "Par " + plat::zeroPad(n, 3);
            const std::string name = plat::trimBlanks(ParTextTabelle9[n][0]);
            if (name.empty())
                row(back, {number});
            else if (plat::numberInText(ParTextTabelle9[n][1]) == 0 &&
                     plat::numberInText(ParTextTabelle9[n][2]) == 255)
                row(back, {number, name, storedValue(n), "", lokDbText(430), lokDbText(430)});
            else
                row(back, {number, name, storedValue(n), "", plat::trimBlanks(ParTextTabelle9[n][2]),
                           plat::trimBlanks(ParTextTabelle9[n][1])});
        }
    }
    return rows;
}

std::string parameterTitle(const std::string& type) {
    return progText(470) + progText(487) + type;
}

// The list's rows made anew for the form's loco (a new decoder type changes them).
void fillParameterList() {
    plat::clearGadgetItems(1264);
    readColours.clear();
    for (const auto& [text, back] : parameterRows(listType)) addRow(back, text);
    for (int r = 0; r <= 100 && r < plat::countGadgetItems(1264); ++r) {
        if (cell(r, 0) == "Par 061") {
            if (r <= 90) FunktionsStartZeile = r;
            break;
        }
    }
}

void openParameterWindow(const std::string& type, const BoundLoco& loco);

// The decoder type the form names (field 1005), as the list's title and rows take it.
std::string formDecoderType() {
    std::string type = plat::toUpperAscii(plat::trimBlanks(plat::gadgetText(1005)));
    return type.empty() ? progText(488) : type;
}

void parameterWindow() {
    if (plat::windowExists(26)) {
        plat::closeWindow(26);
        return;
    }
    openParameterWindow(formDecoderType(), formLoco());
}

void openParameterWindow(const std::string& type, const BoundLoco& loco) {
    listType = type;
    listLoco = loco;
    const int list = plat::currentGadgetListWindow();
    if (!plat::openWindow(26, 0, 0, 800, 638, parameterTitle(listType),
                          plat::WinSystemMenu | plat::WinTitleBar | plat::WinWindowCentered, kLokDbFenster))
        return;
    plat::listViewGadget(1264, 0, 0, 792, 584, progText(471), 90,
                         plat::GfFullRowSelect | plat::GfAlwaysShowSelection);
    plat::addListColumn(1264, 1, progText(472), 320, 0);
    for (int c = 2; c <= 5; ++c) plat::addListColumn(1264, c, progText(471 + c), 90, 1);
    plat::setListColumnAlignment(1264, 0, 1);
    button(1267, 10, 85, progText(477), 330);
    button(1265, 97, 85, progText(480), 323);
    button(1266, 184, 85, progText(485), 358);
    button(1269, 271, 85, progText(478), 331);
    button(1268, 358, 85, progText(479), 332);
    button(1271, 445, 85, progText(481), 324);
    button(1270, 532, 85, progText(483), 329);
    button(1272, 619, 85, progText(482), 328);
    button(1274, 706, 88, progText(486), 359);
    fillParameterList();
    restoreGadgetList(list);
}

// ---- Window 29 ----------------------------------------------------------------------------

// Row texts of window 29 with their background colours; column 2, the values read or to be
// written, starts empty.
std::vector<std::pair<std::string, plat::Colour>> cvRows() {
    std::vector<std::pair<std::string, plat::Colour>> rows;
    int shade = 0;
    auto row = [&](int n) {
        const plat::Colour back = shade++ % 2 ? plat::rgb(223, 223, 223) : plat::rgb(239, 239, 209);
        const std::string number = "CV " + plat::zeroPad(n, 3);
        const std::string name = plat::trimBlanks(CvTextTabelle[n][0]);
        if (name.size() < 2)
            rows.emplace_back(number + "\n" + name, back);
        else if (readOnlyRow(CvTextTabelle[n][2], CvTextTabelle[n][1]))
            rows.emplace_back(number + "\n" + name + "\n\n" + lokDbText(430) + "\n" + lokDbText(430), back);
        else
            rows.emplace_back(number + "\n" + name + "\n\n" + plat::trimBlanks(CvTextTabelle[n][1]) + "\n" +
                                  plat::trimBlanks(CvTextTabelle[n][2]),
                              back);
    };
    for (int n = 1; n <= 144; ++n) row(n);
    for (int n = 260; n <= 265; ++n) row(n);
    return rows;
}

bool dccSystem(int system) {
    return (system >= 2 && system <= 6) || system == 9;
}

void cvWindow() {
    if (plat::windowExists(29)) {
        plat::closeWindow(29);
        return;
    }
    const int list = plat::currentGadgetListWindow();
    if (!plat::openWindow(29, 0, 0, 580, 638, progText(469),
                          plat::WinSystemMenu | plat::WinTitleBar | plat::WinWindowCentered, kLokDbFenster))
        return;
    plat::listViewGadget(1264, 0, 0, 578, 584, "CV", 70, plat::GfFullRowSelect | plat::GfAlwaysShowSelection);
    plat::addListColumn(1264, 1, progText(472), 233, 0);
    plat::addListColumn(1264, 2, progText(474), 90, 1);
    plat::addListColumn(1264, 3, progText(475), 82, 1);
    plat::addListColumn(1264, 4, progText(476), 82, 1);
    plat::setListColumnAlignment(1264, 0, 1);
    button(1267, 10, 85, progText(477), 330);
    button(1265, 97, 85, progText(480), 323);
    button(1271, 184, 85, progText(481), 324);
    button(1272, 271, 85, progText(482), 328);
    button(1274, 358, 88, progText(486), 359);
    for (const auto& [text, back] : cvRows()) addRow(back, text);
    restoreGadgetList(list);
}

// ---- List reads ---------------------------------------------------------------------------

// One read of a list row: the pre-pause of `prePause` 2 ms waits (raising the progress by
// `preStep`), then the request and its wait in `waitMs` steps of `step`.
ProgAntwort listRead(const DecoderSystemWerte& s, int n, const std::string& title1, const std::string& title2,
                     int barMaximum, int prePause, float preStep, int waitMs, float step) {
    FortschrittFensterPr(title1, title2, 1);
    if (barMaximum > 0) plat::setGadgetRange(1192, 0, barMaximum);
    progFortschritt = 0;
    for (int i = 0; i < prePause; ++i) {
        if (progressCancelPressed(2)) {
            if (plat::windowExists(23)) FortschrittFensterPr("", "", 0);
            return progCancelledAnswer(ProgResult::Unknown);  // nothing was asked yet
        }
        progressShow();
        progFortschritt += preStep;
    }
    ProgWarten w;
    w.openWindow = false;
    w.eventWaitMs = waitMs;
    w.step = step;
    w.startValue = progFortschritt;
    const ProgAntwort a = progRequestRun(ProgAuftragLesen, static_cast<uint8_t>(s.readCommand),
                                         static_cast<uint8_t>(n / 100), static_cast<uint8_t>(n % 100), 0, w);
    if (plat::windowExists(23)) FortschrittFensterPr("", "", 0);
    return a;
}

void readAll(const DecoderSystemWerte& s) {
    FormularSperrenPr(1);
    int start = plat::gadgetState(1264);
    if (start < 0) start = 0;
    for (int r = start; r < plat::countGadgetItems(1264); ++r) {
        const std::string c0 = cell(r, 0);
        const int n = c0.size() > 4 ? static_cast<int>(plat::numberInText(c0.substr(4, 3))) : 0;
        if (n < 1) continue;
        setCell(r, 3, "");
        if (n == 900 && plat::messageRequester(lokDbText(352), lokDbText(355), plat::MbYesNo) != plat::IdYes)
            break;
        AntwortBudgetMs = 1000;
        const ProgAntwort a = listRead(s, n, lokDbText(310) + lokDbText(47), "- Par " + plat::zeroPad(n, 3),
                                       n > 1 ? 10 : 0, 201, 0.15f, 2, 0.6f);
        if (endedByCancel(a)) break;
        if (a.status == 1) {
            setCell(r, 3, plat::zeroPad(a.value, 3));
            plat::selectListRow(1264, r);
            if (n >= 900) {
                setReadColour(r, a.value != plat::numberInText(ParTextTabelle9[n][2]) ? kBlue : kBlack);
            } else if (a.value == plat::numberInText(cell(r, 4))) {
                setReadColour(r, kBlack);
            } else if (n < 100) {
                setReadColour(r, kBlue);
            }
        } else {
            setCell(r, 3, lokDbText(429));
            plat::selectListRow(1264, r);
        }
    }
    FormularSperrenPr(0);
    AntwortBudgetMs = 350;
}

void readFunctionBlock(const DecoderSystemWerte& s) {
    FormularSperrenPr(1);
    const std::string type = plat::trimBlanks(plat::gadgetText(1005));
    const bool dhType =
        type.empty() || type.rfind("DHP", 0) == 0 || type.rfind("DH05", 0) == 0 || type.rfind("DH10", 0) == 0;
    for (int r = FunktionsStartZeile; r <= FunktionsStartZeile + 14 && r < plat::countGadgetItems(1264);
         ++r) {
        const std::string c0 = cell(r, 0);
        const int n = c0.size() > 4 ? static_cast<int>(plat::numberInText(c0.substr(4, 3))) : 0;
        if (n < 1) continue;
        setCell(r, 3, "");
        if (n == 900 && plat::messageRequester(lokDbText(352), lokDbText(355), plat::MbYesNo) != plat::IdYes)
            break;
        AntwortBudgetMs = 1000;
        const ProgAntwort a = listRead(s, n, lokDbText(310) + lokDbText(47), "- Par " + plat::zeroPad(n, 3),
                                       n > 1 ? 45 : 0, 0, 0, 10, s.progressStep);
        if (endedByCancel(a)) break;
        if (a.status == 1) {
            setCell(r, 3, plat::zeroPad(a.value, 3));
            plat::selectListRow(1264, r);
            if (n >= 900) {
                if (a.value == plat::numberInText(ParTextTabelle9[n][2])) setReadColour(r, kBlack);
            } else if (LokAngezeigt) {
                if (a.value == plat::numberInText(cell(r, 2)))
                    setReadColour(r, kBlack);
                else if (n < 100)
                    setReadColour(r, kRed);
            } else if (dhType) {
                if (a.value == plat::numberInText(ParTextTabelle[n][2]))
                    setReadColour(r, kBlack);
                else if (n < 100)
                    setReadColour(r, kBlue);
            }
        } else {
            const std::string text =
                lokDbText(225) + lokDbText(422) + plat::zeroPad(n, 3) + "   \n" + lokDbText(367);
            if (plat::messageRequester(upperTitle(49), text, plat::MbYesNo) != plat::IdYes) break;
        }
    }
    FormularSperrenPr(0);
    AntwortBudgetMs = 350;
}

void readAllCvs(const DecoderSystemWerte& s) {
    FormularSperrenPr(1);
    for (int r = 0; r < plat::countGadgetItems(1264); ++r) {
        const int n = cvNumber(cell(r, 0));
        setCell(r, 2, "");
        if (n <= 0) continue;
        ProgWarten w;
        w.title1 = lokDbText(47);
        w.title2 = s.titlePart + plat::zeroPad(n, 3);
        w.barMaximum = 35;
        w.step = s.progressStep + 0.3f;
        const ProgAntwort a = progRequestRun(ProgAuftragLesen, 0xC6, static_cast<uint8_t>(n / 100),
                                             static_cast<uint8_t>(n % 100), 0, w);
        if (endedByCancel(a)) break;
        setCell(r, 2, a.status == 1 ? plat::zeroPad(a.value, 3) : lokDbText(429));
        plat::selectListRow(1264, r);
    }
    FormularSperrenPr(0);
    AntwortBudgetMs = 350;
}

// ---- Take over, write, export ---------------------------------------------------------------

void takeOver() {
    for (int r = 0; r < plat::countGadgetItems(1264); ++r) {
        std::string value = cell(r, 3);
        if (value.empty() || value == lokDbText(429)) continue;
        while (value.size() < 3) value = "0" + value;
        setCell(r, 2, value);
        const int n = parameterNumber(cell(r, 0));
        if (n >= 0 && n <= 1024) ParTextTabelle[n][3] = value;
        if (!LokAngezeigt || LokDbAktuell < 0 || LokDbAktuell >= static_cast<int>(LokDbListe.size()))
            continue;
        LokDbEintragDaten& e = LokDbListe[static_cast<size_t>(LokDbAktuell)];
        const auto byte = static_cast<uint8_t>(plat::numberInText(value));
        if ((n >= 0 && n <= 99) || (n >= 101 && n <= 103))
            e.params0[static_cast<size_t>(n)] = byte;
        else if (n >= 311 && n <= 377)
            e.params311[static_cast<size_t>(n - 311)] = byte;
        else if (n >= 900 && n <= 965)
            e.params900[static_cast<size_t>(n - 900)] = byte;
    }
    if (LokAngezeigt) plat::messageRequester(progText(490), progText(496) + "\n" + progText(497));
    AntwortBudgetMs = 350;
}

void writeList(const DecoderSystemWerte& s) {
    if (plat::messageRequester(progText(490), progText(498) + "\n" + progText(499),
                               plat::MbYesNo | plat::MbIconQuestion) != plat::IdYes) {
        AntwortBudgetMs = 350;
        return;
    }
    AntwortBudgetMs = 6000;
    const bool parameters = plat::windowExists(26);
    for (int r = 0; r < plat::countGadgetItems(1264); ++r) {
        int n, limit;
        bool skip;
        const std::string valueText = cell(r, 2);
        if (parameters) {
            n = parameterNumber(cell(r, 0));
            limit = 100;
            skip = cell(r, 3) == lokDbText(429);
        } else {
            n = cvNumber(cell(r, 0));
            limit = n == 7 || n == 8 ? 1 : 128;
            skip = valueText == lokDbText(429);
        }
        setCell(r, 2, "");
        if (!skip && n < limit && !plat::trimBlanks(valueText).empty()) {
            const int value = static_cast<int>(plat::numberInText(valueText));
            const ProgAntwort a = progWrite(s, n, value);
            if (endedByCancel(a, true)) {
                // The rows from here on are not written; the list shows what it held.
                setCell(r, 2, valueText);
                AntwortBudgetMs = 350;
                return;
            }
            if (a.status != 0) {
                setCell(r, 2, plat::zeroPad(value, 3));
                programmingFailure(233, "");
                return;
            }
            waitEventsMs(100);
        }
        setCell(r, 2, valueText);
    }
    AntwortBudgetMs = 350;
}

void exportList() {
    const bool parameters = plat::windowExists(26);
    if (!parameters && !plat::windowExists(29)) return;
    const std::string name = plat::gadgetText(1000);
    const std::string file =
        plat::saveFileRequester(lokDbText(parameters ? 411 : 412), name + ".txt", "*.txt|*.txt");
    if (file.empty()) return;
    std::vector<std::string> lines{lokDbText(parameters ? 413 : 414) + name, ""};
    for (int r = 0; r < plat::countGadgetItems(1264) && !cell(r, 0).empty(); ++r) {
        if (parameters) {
            const std::string value = cell(r, 3).empty() ? lokDbText(415) : cell(r, 3);
            lines.push_back(cell(r, 0) + ",  " + value + ",  " + cell(r, 1));
        } else if (!cell(r, 1).empty()) {
            lines.push_back(cell(r, 0) + ",  " + cell(r, 1) + ",  " + cell(r, 2));
        } else {
            lines.push_back(cell(r, 0) + ",  " + lokDbText(415) + ", " + cell(r, 2));
        }
    }
    plat::writeLines(file, lines);
}

// ---- Window 27 ----------------------------------------------------------------------------

// The values the function mapping took when it opened, one per grid row: what differs from them
// is not written yet.
std::vector<std::string> mappingSource;
// The colours the clicks gave the grid's values (row -> colour).
std::map<int, plat::Colour> mappingColours;

void functionWindow() {
    if (plat::windowExists(27)) {
        plat::closeWindow(27);
        return;
    }
    const int list = plat::currentGadgetListWindow();
    const int parent = plat::windowExists(26) ? 26 : kLokDbFenster;
    if (!plat::openWindow(27, 0, 0, 704, 320, progText(500),
                          plat::WinSystemMenu | plat::WinTitleBar | plat::WinWindowCentered, parent))
        return;
    plat::listViewGadget(1275, 1, 0, 702, 264, lokDbText(420), 70,
                         plat::GfFullRowSelect | plat::GfAlwaysShowSelection);
    plat::addListColumn(1275, 1, progText(501), 50, 1);
    for (int c = 2; c <= 9; ++c) plat::addListColumn(1275, c, progText(500 + c), 70, 1);
    for (int i = 0; i < 14; ++i) {
        plat::addGadgetItem(1275, -1, progText(510 + i));
        plat::setGadgetItemBackColour(1275, i, i % 2 ? plat::rgb(239, 239, 239) : plat::rgb(255, 255, 225));
    }
    // The parameters' names show whole; the bit columns have room to spare for it.
    plat::fitListColumnToItems(1275, 0);
    plat::buttonGadget(1273, 223, 276, 80, 30, lokDbText(317));
    TooltipSetzenPr(0, 1273, lokDbText(333), "", 0);
    restoreGadgetList(list);
    int r = -1;
    for (int i = 0; i <= 100 && i < plat::countGadgetItems(1264); ++i)
        if (cell(i, 0) == "Par 061") {
            r = i;
            break;
        }
    mappingSource.clear();
    if (r < 0 || r > 90) return;
    FunktionsStartZeile = r;
    FunktionsQuelleGespeichert = 0;
    for (int i = 0; i < 14; ++i)
        if (plat::trimBlanks(cell(r + i, 3)).empty()) FunktionsQuelleGespeichert = 1;
    const int source = FunktionsQuelleGespeichert ? 2 : 3;
    mappingSource.clear();
    mappingColours.clear();
    for (int i = 0; i < 14; ++i) {
        plat::setWindowTitle(27, progText(500) + lokDbText(FunktionsQuelleGespeichert ? 472 : 473));
        const std::string text = cell(r + i, source);
        mappingSource.push_back(text);
        plat::setGadgetItemText(1275, i, text, 1);
        const int64_t value = plat::numberInText(text);
        for (int bit = 0; bit < 8; ++bit)
            plat::setGadgetItemText(1275, i, (value >> bit) & 1 ? "X" : "", 9 - bit);
    }
    // Window 27's own procedure: whatever another window sets as the program's leaves it.
    plat::setWindowCallback(27, FunktionsZuordnungKlickPr);
}

void functionWrite(const DecoderSystemWerte& s) {
    std::string failed;
    for (int i = 0; i < 14 && plat::gadgetExists(1275); ++i) {
        const std::string reference = cell(FunktionsStartZeile + i, FunktionsQuelleGespeichert ? 2 : 3);
        const int64_t value = plat::numberInText(plat::gadgetItemText(1275, i, 1));
        if (value == plat::numberInText(reference)) continue;
        const std::string number = "0" + plat::gadgetItemText(1275, i, 0).substr(0, 3);
        ProgWarten w;
        w.title1 = lokDbText(310) + lokDbText(49);
        w.title2 = s.titlePart + number;
        w.step = s.progressStep;
        const ProgAntwort a = progRequestRun(ProgAuftragSchreiben, static_cast<uint8_t>(s.writeCommand),
                                             static_cast<uint8_t>(plat::parseIntPrefix(number.substr(0, 2))),
                                             static_cast<uint8_t>(plat::parseIntPrefix(number.substr(2, 2))),
                                             static_cast<uint8_t>(value), w);
        // A cancel ends the whole write; every answer is looked at, so that a refused row does
        // not go unnoticed.
        if (endedByCancel(a, true)) {
            failed.clear();
            break;
        }
        if (a.status != 0) failed += (failed.empty() ? "" : ", ") + number.substr(1);
    }
    AntwortBudgetMs = 350;
    if (!failed.empty()) programmingFailure(233, "   Par " + failed);
}

}  // namespace

namespace {

std::string mappingTitle() {
    return progText(500) + lokDbText(FunktionsQuelleGespeichert ? 472 : 473);
}

}  // namespace

bool functionMappingOpen() {
    return plat::windowExists(27) && plat::gadgetExists(1275);
}

void functionMappingFollows() {
    if (plat::windowTitle(27) != mappingTitle()) plat::setWindowTitle(27, mappingTitle());
    for (int i = 0; i < 14 && i < plat::countGadgetItems(1275); ++i)
        if (plat::gadgetItemText(1275, i, 0) != progText(510 + i))
            plat::setGadgetItemText(1275, i, progText(510 + i), 0);
}

std::string functionMappingDiff() {
    if (plat::windowTitle(27) != mappingTitle())
        return "titled '" + plat::windowTitle(27) + "', its values are " +
               lokDbText(FunktionsQuelleGespeichert ? 472 : 473);
    if (plat::countGadgetItems(1275) != 14)
        return std::to_string(plat::countGadgetItems(1275)) + " rows, not 14";
    for (int i = 0; i < 14; ++i)
        if (plat::gadgetItemText(1275, i, 0) != progText(510 + i))
            return "row " + std::to_string(i) + " is labelled '" + plat::gadgetItemText(1275, i, 0) + "'";
    // The values are the user's grid until written; only a parameter list of the loco holds them.
    if (!(plat::windowExists(26) && plat::gadgetWindow(1264) == 26)) return "open without its parameter list";
    return "";
}

void FunktionsZuordnungKlickPr(int window, int message, int64_t wParam, int64_t lParam) {
    if (window != 27 || message != plat::WmNotify || wParam != plat::NmClick || (lParam & 0xFFFF) != 1275 ||
        !plat::gadgetExists(1275))
        return;
    const int column = static_cast<int>((lParam >> 16) & 0xFFFF);
    const int row = static_cast<int>(lParam >> 32);
    // Only the bit cells toggle: a mark in the label or value column would corrupt the
    // parameter number or value the write takes from them.
    if (column < 2 || column > 9 || row < 0 || row >= 14) return;
    plat::setGadgetItemText(1275, row, plat::gadgetItemText(1275, row, column) == "X" ? "" : "X", column);
    int value = 0;
    for (int c = 2; c <= 9; ++c)
        if (plat::gadgetItemText(1275, row, c) == "X") value += 128 >> (c - 2);
    plat::setGadgetItemText(1275, row, plat::zeroPad(value, 3), 1);
    const bool changed = value != plat::numberInText(cell(FunktionsStartZeile + row, 2));
    mappingColours[row] = changed ? kRed : kBlack;
    plat::setGadgetItemCellFrontColour(1275, row, 1, mappingColours[row]);
}

// ---- Window 28 ----------------------------------------------------------------------------

void programmingValueWindow(const DecoderSystemWerte& s) {
    const int row = plat::gadgetExists(1264) ? plat::gadgetState(1264) : -1;
    if (row < 0) {
        plat::messageRequester(progText(490), progText(493) + "     3");
        return;
    }
    const int n = parameterNumber(cell(row, 0));
    const bool parameters = plat::windowExists(26);
    if (n >= 0 && n <= 1024) {
        if (parameters && readOnlyRow(ParTextTabelle[n][1], ParTextTabelle[n][2])) return;
        if (!parameters && readOnlyRow(CvTextTabelle[n][2], CvTextTabelle[n][1])) return;
    }
    if (plat::windowExists(28)) {
        plat::closeWindow(28);
        return;
    }
    const int owner = parameters ? 26 : 29;
    // The value is named as its list names it: over the CV list a CV, not a parameter.
    const std::string valueName = (parameters ? lokDbText(310) : std::string("CV ")) + plat::zeroPad(n, 3);
    const int list = plat::currentGadgetListWindow();
    if (!plat::openWindow(28, 0, 0, 300, parameters ? 200 : 100, progText(490),
                          plat::WinSystemMenu | plat::WinTitleBar | plat::WinWindowCentered, owner))
        return;
    plat::textGadget(1300, 10, 10, 160, 22, valueName + lokDbText(313));
    plat::stringGadget(1277, 150, 10, 60, 20, "", plat::GfNumeric);
    plat::setStringMaxLength(1277, 3);
    if (parameters) {
        plat::textGadget(1301, 20, 40, 60, 20, lokDbText(380));
        plat::textGadget(1302, 90, 40, 60, 20, lokDbText(381));
        plat::textGadget(1303, 160, 40, 60, 20, lokDbText(382));
        plat::textGadget(1304, 230, 40, 60, 20, lokDbText(471));
        auto field = [](int nr, int x, const std::string& text) {
            plat::stringGadget(nr, x, 58, 60, 20, text, plat::GfReadOnly);
        };
        if (n <= 109) {
            field(1305, 20, cell(row, 2));
            field(1306, 90, plat::threeDigits(plat::numberInText(ParTextTabelle[n][2])));
            field(1280, 160, plat::threeDigits(plat::numberInText(ParTextTabelle[n][1])));
            field(1307, 230, cell(row, 3));
            plat::textGadget(1308, 10, 128, 280, 70, progText(n + 200));
        } else if (n < 380) {
            field(1305, 20, cell(row, 2));
            field(1306, 90, plat::threeDigits(plat::numberInText(ParTextTabelle3[n][1])));
            field(1280, 160, plat::threeDigits(plat::numberInText(ParTextTabelle3[n][0])));
            field(1307, 230, cell(row, 3));
        } else if (n >= 900 && n <= 1024) {
            field(1306, 150, plat::threeDigits(plat::numberInText(ParTextTabelle9[n][2])));
            field(1307, 220, plat::threeDigits(plat::numberInText(ParTextTabelle9[n][1])));
            plat::textGadget(1308, 10, 128, 280, 70, ParTextTabelle9[n][0]);
        }
    }
    const int y = parameters ? 90 : 50;
    plat::buttonGadget(1278, 90, y, 60, 28, lokDbText(383));
    plat::buttonGadget(1279, 150, y, 60, 28, lokDbText(384));
    restoreGadgetList(list);
    plat::pauseKeepingEvents(0);
    plat::setActiveGadget(1277);
    plat::activateWindow(28);
    plat::setWindowTopmost(28, true);
    const auto limitOfRow = [&]() -> int64_t {
        if (n >= 900 && n <= 1024) return plat::numberInText(ParTextTabelle9[n][1]);
        return plat::numberInText(cell(row, parameters ? 5 : 4));
    };
    // The window waits for its own input; what the user does in the other windows meanwhile is
    // handled by the event loop once it has closed, so nothing can take the list from under it.
    const auto own = [](const plat::Event& e) {
        return (e.kind == plat::EventCloseWindow || e.kind == plat::EventGadget) && e.window == 28;
    };
    std::string entry;
    for (;;) {
        const int kind = waitForOwnEvent(own, -1);
        const plat::Event& e = plat::currentEvent();
        if (kind == plat::EventCloseWindow) break;
        if (kind != plat::EventGadget) continue;
        if (e.gadget == 1278) {
            entry = plat::gadgetText(1277);
            break;
        }
        if (e.gadget == 1279) break;
        if (e.gadget == 1277 && e.type == plat::EtChange && plat::gadgetNumber(1277) > limitOfRow()) {
            plat::messageRequester(progText(490), lokDbText(339));
            plat::setGadgetText(1277, "");
            plat::setActiveGadget(1277);
        }
    }
    plat::closeWindow(28);
    entry = plat::trimBlanks(entry);
    if (entry.empty()) return;
    // A CV takes one byte: beyond 255 the write would give another value (300 as 44).
    const int64_t limit = parameters ? limitOfRow() : 255;
    const bool accepted = digitsOnly(entry) && plat::parseIntPrefix(entry) <= limit;
    if (!accepted) {
        plat::messageRequester(progText(490), valueName + "\n" + lokDbText(311) + "\n\n" + lokDbText(312) +
                                                  plat::zeroPad(limit, 3));
        return;
    }
    const int column = parameters ? 3 : 2;
    std::string padded = entry;
    while (padded.size() < 3) padded = "0" + padded;
    const std::string before = cell(row, column);
    setCell(row, column, padded);
    const int value = static_cast<int>(plat::parseIntPrefix(entry));
    const ProgAntwort written = progWrite(s, n, value);
    if (endedByCancel(written, true) || written.status != 0) {
        // The decoder did not confirm the value: the cell shows what it held, never a value that
        // a take-over would store as read.
        setCell(row, column, before);
        if (!written.cancelled) programmingFailure(233, "");
        AntwortBudgetMs = 350;
        return;
    }
    setCell(row, column, "");
    waitEventsMs(500);
    progRequestPost(ProgAuftragLesen, static_cast<uint8_t>(s.readCommand), static_cast<uint8_t>(n / 100),
                    static_cast<uint8_t>(n % 100), 0);
    progFortschritt = 0;
    waitEventsMs(500);
    // The read-back's window as the request cycle titles it: the number in three digits.
    ProgWarten w;
    w.title1 = lokDbText(310) + lokDbText(47);
    w.title2 = s.titlePart + plat::zeroPad(n, 3);
    w.step = s.progressStep;
    const ProgAntwort a = progRequestAwait(w);
    if (endedByCancel(a)) {
    } else if (a.status == 1) {
        setCell(row, column, plat::zeroPad(a.value, 3));
    } else {
        programmingFailure(225, " 11");
    }
    AntwortBudgetMs = 350;
}

void programmingListOperation(int operation, const DecoderSystemWerte& s) {
    switch (operation) {
        case DecoderProgParameterFenster:
            parameterWindow();
            break;
        case DecoderProgCvFenster:
            cvWindow();
            break;
        case DecoderProgAlleLesen:
            readAll(s);
            break;
        case DecoderProgAlleLesenPruefen:
            readFunctionBlock(s);
            break;
        case DecoderProgCvAlleLesen:
            readAllCvs(s);
            break;
        case DecoderProgListeUebernehmen:
            takeOver();
            break;
        case DecoderProgListeSchreiben:
            writeList(s);
            break;
        case DecoderProgExport:
            exportList();
            break;
        case DecoderProgFunktionsFenster:
            functionWindow();
            break;
        case DecoderProgFunktionenSchreiben:
            functionWrite(s);
            break;
        default:
            break;
    }
}

// ---- Following the form's loco ---------------------------------------------------------------
//
// The parameter list shows the stored values of the loco the form shows and takes read values
// over into it; the function mapping compares with those. Both follow the form's loco, after a
// question about what they hold that was not taken over or written. The CV list holds the
// decoder's values, which belong to no loco: it stays while the form shows a DCC system.

namespace {

std::string padded3(std::string value) {
    while (value.size() < 3) value = "0" + value;
    return value;
}

// A row's columns, as its text joins them with '\n'; at least `count` of them.
std::vector<std::string> columnsOf(const std::string& text, size_t count) {
    std::vector<std::string> columns;
    size_t from = 0;
    for (;;) {
        const size_t end = text.find('\n', from);
        columns.push_back(text.substr(from, end == std::string::npos ? std::string::npos : end - from));
        if (end == std::string::npos) break;
        from = end + 1;
    }
    if (columns.size() < count) columns.resize(count);
    return columns;
}

// "" when list 1264 shows `rows` in the columns named; else the first difference.
std::string listDiff(const std::vector<std::pair<std::string, plat::Colour>>& rows,
                     std::initializer_list<int> columns) {
    if (static_cast<int>(rows.size()) != plat::countGadgetItems(1264))
        return std::to_string(plat::countGadgetItems(1264)) + " rows, a fresh fill has " +
               std::to_string(rows.size());
    for (size_t r = 0; r < rows.size(); ++r) {
        const std::vector<std::string> want = columnsOf(rows[r].first, 6);
        for (int c : columns)
            if (cell(static_cast<int>(r), c) != want[static_cast<size_t>(c)])
                return "row " + std::to_string(r) + " column " + std::to_string(c) + " shows '" +
                       cell(static_cast<int>(r), c) + "', a fresh fill '" + want[static_cast<size_t>(c)] +
                       "'";
    }
    return "";
}

bool readValue(const std::string& text) {
    return !text.empty() && text != lokDbText(429);
}

// Values read into window 26 and not taken over: column 3 holds one that column 2 does not.
bool readValuesNotTakenOver() {
    for (int r = 0; r < plat::countGadgetItems(1264); ++r)
        if (readValue(cell(r, 3)) && padded3(cell(r, 3)) != cell(r, 2)) return true;
    return false;
}

// The read values into the entry of the loco the list was for, as its take-over stores them; the
// table of stored values is the loco's the form shows now and stays as it is. `tell`: the note
// that only a save stores them (the end asks about that itself).
void takeOverInto(const BoundLoco& loco, bool tell = true) {
    const int at = locoNamed(loco.name);
    if (at < 0) return;
    LokDbEintragDaten& e = LokDbListe[static_cast<size_t>(at)];
    for (int r = 0; r < plat::countGadgetItems(1264); ++r) {
        if (!readValue(cell(r, 3))) continue;
        const int n = parameterNumber(cell(r, 0));
        const auto byte = static_cast<uint8_t>(plat::numberInText(cell(r, 3)));
        if ((n >= 0 && n <= 99) || (n >= 101 && n <= 103))
            e.params0[static_cast<size_t>(n)] = byte;
        else if (n >= 311 && n <= 377)
            e.params311[static_cast<size_t>(n - 311)] = byte;
        else if (n >= 900 && n <= 965)
            e.params900[static_cast<size_t>(n - 900)] = byte;
    }
    if (tell) plat::messageRequester(progText(490), progText(496) + "\n" + progText(497));
}

bool mappingChanged() {
    if (!plat::windowExists(27) || !plat::gadgetExists(1275)) return false;
    for (size_t i = 0; i < mappingSource.size() && i < 14; ++i)
        if (plat::numberInText(plat::gadgetItemText(1275, static_cast<int>(i), 1)) !=
            plat::numberInText(mappingSource[i]))
            return true;
    return false;
}

// The mapping written to the SX2 decoder of window 26 as button 1273 writes it, after the
// programming's refusals; false when it refused.
bool mappingWritten() {
    if (!programmingPossible()) return false;
    functionWrite(decoderSystemValues(1));
    return true;
}

bool asked(const std::string& text, const std::string& question, const std::string& loco) {
    return plat::messageRequester(progText(490), withHashes(text, {loco}) + "\n\n" + question,
                                  plat::MbYesNo | plat::MbIconQuestion) == plat::IdYes;
}

// The stored values of window 26's rows as the table holds them now.
void storedColumnFollows() {
    for (int r = 0; r < plat::countGadgetItems(1264); ++r) {
        const std::string c0 = cell(r, 0);
        if (c0.rfind("Par ", 0) != 0 || cell(r, 1).empty()) continue;
        const std::string want = storedValue(parameterNumber(c0));
        if (cell(r, 2) != want) setCell(r, 2, want);
    }
}

}  // namespace

bool programmingListsMayEnd() {
    if (plat::windowExists(26) && plat::gadgetWindow(1264) == 26) {
        if (mappingChanged()) {
            const int a = askAtEnd(progText(490), withHashes(lokDbText(572), {listLoco.described()}), 582);
            if (a == plat::IdCancel) return false;
            // A write the programming refuses (no interface, the controller open) keeps the program
            // running, the mapping with it.
            if (a == plat::IdYes && !mappingWritten()) return false;
        }
        if (listLoco.shown && locoNamed(listLoco.name) >= 0 && readValuesNotTakenOver()) {
            const int a = askAtEnd(progText(490), withHashes(lokDbText(570), {listLoco.described()}), 581);
            if (a == plat::IdYes) takeOverInto(listLoco, false);
            if (a != plat::IdYes && a != plat::IdNo) return false;
        }
    }
    if (plat::windowExists(29) && plat::gadgetWindow(1264) == 29) {
        bool values = false;
        for (int r = 0; r < plat::countGadgetItems(1264) && !values; ++r) values = !cell(r, 2).empty();
        if (values) {
            const int a = askAtEnd(progText(469), lokDbText(574), 583);
            if (a == plat::IdYes) exportList();
            if (a != plat::IdYes && a != plat::IdNo) return false;
        }
    }
    return true;
}

void parameterListFollows() {
    const BoundLoco now = formLoco();
    const bool sx2 = AktuellesDecoderSystem == 1;
    if (listLoco == now && sx2) {
        storedColumnFollows();
        if (plat::windowTitle(26) != parameterTitle(listType))
            plat::setWindowTitle(26, parameterTitle(listType));
        return;
    }
    // The function mapping writes against the list's columns: it is asked about first.
    if (mappingChanged() && asked(lokDbText(572), lokDbText(573), listLoco.described())) mappingWritten();
    // Values read for a loco of the list go into it or are dropped, as the user says; values read
    // while the form showed none (or for a loco since deleted) stay with the decoder they came
    // from, for the loco shown now.
    const bool forALoco = listLoco.shown && locoNamed(listLoco.name) >= 0;
    if (forALoco && readValuesNotTakenOver() && asked(lokDbText(570), lokDbText(571), listLoco.described()))
        takeOverInto(listLoco);
    std::map<std::string, std::pair<std::string, plat::Colour>> carried;
    for (int r = 0; !forALoco && r < plat::countGadgetItems(1264); ++r)
        if (readValue(cell(r, 3)) || cell(r, 3) == lokDbText(429)) {
            const auto colour = readColours.find(r);
            carried[cell(r, 0)] = {cell(r, 3), colour == readColours.end() ? kBlack : colour->second};
        }
    if (plat::windowExists(27)) plat::closeWindow(27);
    if (!sx2) {
        plat::closeWindow(26);
        return;
    }
    listLoco = now;
    listType = formDecoderType();
    plat::setWindowTitle(26, parameterTitle(listType));
    fillParameterList();
    for (int r = 0; r < plat::countGadgetItems(1264) && !carried.empty(); ++r) {
        const auto value = carried.find(cell(r, 0));
        if (value == carried.end() || cell(r, 0).empty()) continue;
        setCell(r, 3, value->second.first);
        setReadColour(r, value->second.second);
    }
}

std::string parameterListDiff() {
    if (listLoco != formLoco())
        return "for " + listLoco.described() + ", the form shows " + formLoco().described();
    if (AktuellesDecoderSystem != 1)
        return "open while the form shows decoder system " + std::to_string(AktuellesDecoderSystem.load());
    if (plat::windowTitle(26) != parameterTitle(listType)) return "titled '" + plat::windowTitle(26) + "'";
    // Every column but the values read, which are the decoder's.
    return listDiff(parameterRows(listType), {0, 1, 2, 4, 5});
}

void parameterListRenamed(const std::string& from, const std::string& to) {
    if (listLoco.shown && listLoco.name == from) listLoco.name = to;
}

void cvListFollows() {
    if (dccSystem(AktuellesDecoderSystem)) return;
    bool values = false;
    for (int r = 0; r < plat::countGadgetItems(1264) && !values; ++r) values = !cell(r, 2).empty();
    if (values && plat::messageRequester(progText(469), lokDbText(574) + "\n\n" + lokDbText(575),
                                         plat::MbYesNo | plat::MbIconQuestion) == plat::IdYes)
        exportList();
    plat::closeWindow(29);
}

std::string cvListDiff() {
    if (!dccSystem(AktuellesDecoderSystem))
        return "open while the form shows decoder system " + std::to_string(AktuellesDecoderSystem.load());
    // Every column but the values read or to be written, which are the decoder's.
    return listDiff(cvRows(), {0, 1, 3, 4});
}

// ---- Through a language switch ---------------------------------------------------------------
//
// The switch ends the lists with the main window; they open again in the new language with what
// they held: the values read (a failed read by its meaning, not its word), their colours, the
// chosen row, the function mapping's changes, and where they stood.

namespace {

const std::string kFailedRead = "\x01";

struct ProgrammingWindowsTaken {
    bool parameters = false, cvs = false, mapping = false;
    int x26 = 0, y26 = 0, x27 = 0, y27 = 0, x29 = 0, y29 = 0;
    BoundLoco loco;
    std::string type;
    std::vector<std::string> values;  // column 3 of window 26, column 2 of window 29
    std::map<int, plat::Colour> colours;
    int chosen = -1;
    std::vector<std::string> grid;  // the function mapping's values
    std::vector<std::string> gridSource;
    std::map<int, plat::Colour> gridColours;
    bool gridFromStored = false;
};
ProgrammingWindowsTaken taken;

void takeValues(int column) {
    for (int r = 0; r < plat::countGadgetItems(1264); ++r) {
        const std::string v = cell(r, column);
        taken.values.push_back(v == lokDbText(429) ? kFailedRead : v);
    }
    taken.chosen = plat::gadgetState(1264);
}

void putValues(int column) {
    for (int r = 0; r < plat::countGadgetItems(1264) && r < static_cast<int>(taken.values.size()); ++r) {
        const std::string& v = taken.values[static_cast<size_t>(r)];
        if (!v.empty()) setCell(r, column, v == kFailedRead ? lokDbText(429) : v);
    }
    if (taken.chosen >= 0) plat::selectListRow(1264, taken.chosen);
}

}  // namespace

void takeProgrammingWindows() {
    taken = ProgrammingWindowsTaken{};
    if (plat::windowExists(26) && plat::gadgetWindow(1264) == 26) {
        taken.parameters = true;
        taken.x26 = plat::windowX(26);
        taken.y26 = plat::windowY(26);
        taken.loco = listLoco;
        taken.type = listType;
        takeValues(3);
        taken.colours = readColours;
        if (plat::windowExists(27) && plat::gadgetExists(1275)) {
            taken.mapping = true;
            taken.x27 = plat::windowX(27);
            taken.y27 = plat::windowY(27);
            for (int i = 0; i < plat::countGadgetItems(1275); ++i)
                taken.grid.push_back(plat::gadgetItemText(1275, i, 1));
            taken.gridSource = mappingSource;
            taken.gridColours = mappingColours;
            taken.gridFromStored = FunktionsQuelleGespeichert != 0;
        }
    } else if (plat::windowExists(29) && plat::gadgetWindow(1264) == 29) {
        taken.cvs = true;
        taken.x29 = plat::windowX(29);
        taken.y29 = plat::windowY(29);
        takeValues(2);
    }
    // The value window runs its own loop: no language switch reaches the program while it is open.
    for (int w : {28, 27, 26, 29})
        if (plat::windowExists(w)) plat::closeWindow(w);
}

void reopenProgrammingWindows() {
    const int list = plat::currentGadgetListWindow();
    if (taken.parameters) {
        openParameterWindow(taken.type, taken.loco);
        putValues(3);
        for (const auto& [row, colour] : taken.colours) setReadColour(row, colour);
        plat::moveWindow(26, taken.x26, taken.y26);
        if (taken.mapping) {
            functionWindow();
            const bool saved = taken.gridFromStored;
            FunktionsQuelleGespeichert = saved ? 1 : 0;
            plat::setWindowTitle(27, progText(500) + lokDbText(saved ? 472 : 473));
            for (int i = 0; i < static_cast<int>(taken.grid.size()) && i < plat::countGadgetItems(1275);
                 ++i) {
                const int64_t value = plat::numberInText(taken.grid[static_cast<size_t>(i)]);
                plat::setGadgetItemText(1275, i, taken.grid[static_cast<size_t>(i)], 1);
                for (int bit = 0; bit < 8; ++bit)
                    plat::setGadgetItemText(1275, i, (value >> bit) & 1 ? "X" : "", 9 - bit);
            }
            mappingSource = taken.gridSource;
            mappingColours = taken.gridColours;
            for (const auto& [row, colour] : mappingColours)
                plat::setGadgetItemCellFrontColour(1275, row, 1, colour);
            plat::moveWindow(27, taken.x27, taken.y27);
        }
    }
    if (taken.cvs) {
        cvWindow();
        putValues(2);
        plat::moveWindow(29, taken.x29, taken.y29);
    }
    taken = ProgrammingWindowsTaken{};
    restoreGadgetList(list);
}
