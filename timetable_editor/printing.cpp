// Printing the actions of one, the current or all sequences as a table in millimetres, on
// A4 in landscape (10 points) or portrait (8 points), through the platform's printing jobs.
#include "platform/printing.h"

#include <algorithm>
#include <cmath>
#include <ctime>

#include "layout/timetable_commands.h"
#include "platform/clock.h"
#include "platform/gui.h"
#include "platform/text.h"
#include "platform/utf8_text.h"
#include "timetable_editor/action_grid.h"
#include "timetable_editor/commands.h"
#include "timetable_editor/dialog_loop.h"
#include "timetable_editor/editor_state.h"
#include "timetable_editor/frame.h"

namespace {

constexpr int kPrintWindow = 57;
bool landscape = true;  // the orientation of the last print, read by the page head
// Filled in through startPrintJob. The conversions, the font size and the margins all read it, so
// nothing may be drawn before the job has started.
plat::PrintPage page;

// Millimetres to printer pixels, rounded to the nearest: at 600 dots per inch pxPerMm is about
// 23.62, so 10 mm become 236. py has its own factor because a printer's two resolutions can
// differ.
int px(double mm) {
    return int(std::lround(mm * page.pxPerMm));
}
int py(double mm) {
    return int(std::lround(mm * page.pxPerMmDown));
}
// Picks the landscape value, given first, or the portrait value; most positions on the page come
// in such pairs.
double lp(double l, double p) {
    return landscape ? l : p;
}

// A point is 1/72 inch, and the resolution is recovered from pxPerMm: 10 points at 600 dots per
// inch are 83 pixels. The font stays set until the next call.
void font(int points, bool bold) {
    const double dpi = page.pxPerMm * 25.4;
    plat::printFont("Verdana", int(std::lround(points * dpi / 72.0)), bold);
}
void text(double x, double y, const std::string& t) {
    plat::printText(px(x), py(y), t);
}
// A horizontal line from 8 mm to 16 mm before the page width; with a width of 297 mm it ends at
// 281.
void rule(double y) {
    plat::printLine(px(8), py(y), px(page.widthMm - 16), py(y));
}

std::string today() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char buf[16];
    std::strftime(buf, sizeof buf, "%d.%m.%Y", &local);
    return buf;
}

std::string four(int n) {
    return plat::zeroPad(n, 4);
}

// Belongs to the page being finished, so it has to be printed before newPrintPage.
void pageNumber(int nr) {
    text(lp(282, 200), lp(200, 290), std::to_string(nr));
}

// Prints one table row. The bits of the command's mask decide which columns appear: a mask of 12
// (4 + 8) prints the first and second parameter but neither the third nor the jump targets.
// Number, command and comment do not depend on it.
void actionLine(const FahrplanAktionDaten& a, double y) {
    const int mask = commandMask(a.kommando);
    const auto param = [](const std::string& label, const std::string& value) {
        // Without a label the value stands alone, so no lone colon is printed.
        return plat::trimBlanks(label).empty() ? value : plat::labelled(label, value);
    };
    text(lp(9, 11), y, four(a.aktion));
    text(lp(21, 20), y, a.gruppe + "  " + a.kommandoText);
    if (mask & 4) text(lp(105, 90), y, param(a.bezeichnung1, a.wert1Text));
    // A state word prints as the grid shows it, in the editor's language.
    if (mask & 8) text(lp(126, 110), y, param(a.bezeichnung2, shownParameter2(a)));
    if (mask & 16) text(lp(155, 140), y, param(a.bezeichnung3, a.wert3));
    if (mask & 32) text(lp(176, 155), y, four(a.ja));
    if (mask & 64) text(lp(188, 165), y, four(a.nein));
    if (landscape)
        text(200, y, a.kommentar);
    else if (!plat::trimBlanks(a.kommentar).empty())
        text(180, y, plat::utf8Left(a.kommentar, 22) + "...");
    // The line lies 4 or 3.2 mm below the row's top, just less than the row step of 4.5 or 3.7 mm
    // in FahrplanDruckenPr. Change the two together, or lines will cross the text.
    rule(y + lp(4, 3.2));
}

}  // namespace

// Prints the head of a page for sequence s, counted from 1. It leaves a bold font set, so the
// caller must choose the font for the rows again afterwards.
int FahrplanSeitenkopfPr(int s) {
    font(landscape ? 11 : 9, true);
    // Text 1 is the file menu's title: its access mark is not printed, and no label's colon
    // is printed twice.
    std::string line1 = plat::labelled(fahrplanText(1), FahrplanDateiName, "  ");
    if (landscape) line1 += std::string(11, ' ') + plat::labelled(fahrplanText(240), std::to_string(s));
    text(10, 4, line1);
    // The loco the sequence holds now (its action 0), also after a replacement, a copy or a new
    // timetable since the file was read.
    const FahrplanAktionDaten* head = timetableAction(s, 0);
    // A sequence without action 0 has no loco name, and its label is left out as well.
    const std::string loco = head ? head->gruppe : "";
    if (!loco.empty()) {
        if (landscape) {
            text(220, 4, plat::labelled(fahrplanText(244), loco));
        } else {
            text(10, 7.5, plat::labelled(fahrplanText(240), std::to_string(s)));
            text(40, 7.5, plat::labelled(fahrplanText(244), loco));
        }
    }
    text(page.widthMm - 30, 4, today());
    font(landscape ? 10 : 8, true);
    // The chooser's items count from 0, so sequence s is item s - 1.
    const std::string item = plat::gadgetItemText(kSequenceChooser, s - 1);
    // 80 letters from the fifth: a letter is never split.
    text(lp(180, 80), 8, plat::utf8Mid(item, 4, 80));
    // l and p are the columns in landscape and portrait. They have to follow the columns in
    // actionLine: text 104 stands at 105 or 90, just where the first parameter is printed.
    const struct {
        int text;
        double l, p;
    } titles[] = {{101, 8, 10},    {110, 21, 20},   {104, 105, 90},  {105, 126, 110},
                  {106, 155, 140}, {107, 176, 155}, {108, 187, 165}, {109, 200, 180}};
    for (const auto& t : titles) text(lp(t.l, t.p), 12.3, plat::withoutAccessMark(fahrplanText(t.text)));
    rule(12);
    rule(16);
    return 0;
}

// Asks for sequences, orientation and action range in a window of its own, then prints. A nonzero
// mitDialog also shows the printer requester. The result is 0 on every path, so a caller cannot
// tell a print from a cancel.
int FahrplanDruckenPr(int mitDialog) {
    if (FahrplanAktionListe.empty()) return 0;
    if (!plat::openWindow(kPrintWindow, 0, 0, 200, 260, fahrplanText(152),
                          plat::WinSystemMenu | plat::WinTitleBar | plat::WinWindowCentered | plat::WinModal,
                          kEditorWindow))
        return 0;
    plat::useGadgetList(kPrintWindow);
    // Option 476 takes the current sequence, 478 the one typed into 479 and 477 all of them. 484
    // and 485 choose landscape or portrait, 482 and 483 hold the first and last action.
    plat::optionGadget(476, 20, 20, 150, 20, fahrplanText(153) + std::to_string(GewaehlteSequenz) + " )");
    plat::optionGadget(478, 20, 45, 120, 20, fahrplanText(154));
    plat::optionGadget(477, 20, 70, 120, 20, fahrplanText(155));
    plat::stringGadget(479, 136, 45, 30, 20, "");
    plat::setStringMaxLength(479, 2);
    plat::frameGadget(-1, 5, 90, 190, 60, "");
    plat::optionGadget(484, 20, 100, 100, 20, fahrplanText(280));
    plat::optionGadget(485, 20, 125, 100, 20, fahrplanText(281));
    plat::textGadget(-1, 35, 160, 70, 20, fahrplanText(170));
    plat::stringGadget(482, 40, 180, 40, 20, "1", plat::GfNumeric);
    plat::setStringMaxLength(482, 4);
    plat::textGadget(-1, 115, 160, 70, 20, fahrplanText(172));
    plat::stringGadget(483, 120, 180, 40, 20, std::to_string(kActionCount), plat::GfNumeric);
    plat::setStringMaxLength(483, 4);
    plat::buttonGadget(480, 20, 220, 80, 28, fahrplanText(156));
    plat::buttonGadget(481, 100, 220, 80, 28, fahrplanText(157));
    plat::useGadgetList(kEditorWindow);
    plat::setGadgetState(476, 1);
    plat::setGadgetState(484, 1);
    bool print = false;
    for (;;) {
        int gadget = -1;
        const DialogEvent e = waitDialogEvent(kPrintWindow, 480, 481, gadget, true);
        if (e == DialogEvent::Ok) print = true;
        if (e == DialogEvent::Ok || e == DialogEvent::Cancel) break;
    }
    int first = GewaehlteSequenz, last = GewaehlteSequenz;
    if (plat::gadgetState(478)) first = last = int(plat::parseIntPrefix(plat::gadgetText(479)));
    if (plat::gadgetState(477)) first = 1, last = kEditorSequences;
    landscape = plat::gadgetState(485) == 0;
    // The fields take four digits: the range is held to the actions a sequence can have.
    const int von = std::clamp(int(plat::parseIntPrefix(plat::gadgetText(482))), 0, kActionCount);
    const int bis = std::clamp(int(plat::parseIntPrefix(plat::gadgetText(483))), 0, kActionCount);
    // Closed only now, because the options and fields above are read from its gadgets.
    if (plat::windowExists(kPrintWindow)) plat::closeWindow(kPrintWindow);
    if (!print) return 0;
    plat::PrintOrientation orientation = plat::PrintOrientation::Portrait;
    plat::PrintPaper paper;
    plat::readPrintSettings("ORIENTATION=" + std::string(landscape ? "2" : "1") + ",PAPERSIZE=9", orientation,
                            paper);
    if (first < 1 || first > kEditorSequences) return 0;  // no job for sequence 0
    last = std::clamp(last, first, kEditorSequences);
    // The printer requester offers no selection and no printing into a file.
    const plat::PrintDialogOptions shown = plat::readPrintDialogFlags("FLAGS=" + std::to_string(1048580));
    // If the job does not start, there is nothing to end, so this return skips endPrintJob.
    if (!plat::startPrintJob("Fahrplan", orientation, paper, mitDialog != 0, shown, page)) return 0;
    int pageNr = 1;
    for (int s = first; s <= last;) {
        FahrplanSeitenkopfPr(s);
        font(landscape ? 10 : 8, false);
        double y = 17;
        // A run of missing actions prints as a single dashed row with its first number. With only
        // actions 1, 2 and 5 in a range of 1 to 5, the rows are 0001, 0002, a dashed 0003 and
        // 0005.
        bool gap = false;
        for (int a = von; a <= bis; ++a) {
            if (const FahrplanAktionDaten* act = timetableAction(s, a)) {
                actionLine(*act, y);
                y += lp(4.5, 3.7);
                gap = false;
            } else if (!gap) {
                text(11, y, four(a) + std::string(7, ' ') + std::string(80, '-'));
                rule(y + lp(4, 3.2));
                y += lp(4.5, 3.7);
                gap = true;
            }
            // Checked after each row, leaving the lowest 15 mm for the page number. With a height
            // of 210 mm a landscape page takes 40 rows, as 17 + 40 * 4.5 = 197 is the first value
            // to reach 195.
            if (y >= page.heightMm - 15) {
                pageNumber(pageNr);
                plat::newPrintPage();
                FahrplanSeitenkopfPr(s);
                // The head has just set its bold font, so the row font is chosen anew.
                font(landscape ? 10 : 8, false);
                ++pageNr;
                y = 17;
            }
        }
        pageNumber(pageNr);
        if (s >= last) break;
        int next = 0;
        // A following sequence is printed only if it has an action 1, so empty ones use no paper.
        // The first sequence is printed without this test.
        for (int n = s + 1; n <= kEditorSequences && !next; ++n)
            if (timetableAction(n, 1)) next = n;
        if (!next || next > last) break;
        s = next;
        ++pageNr;
        plat::newPrintPage();
    }
    plat::endPrintJob();
    return 0;
}
