/*
 * Shows one time on three clocks and moves the model time on. UhrFensterPr opens or closes the
 * small clock, creates the digital and station windows hidden and shows them as its check boxes
 * say. The worker calls UhrSchrittPr, which picks model time or computer time and passes it to
 * drawClocks. Dial images are drawn in advance and copied under the hands, while the digital
 * panels are flood filled inside fixed outlines. The point table and the panel list must be ready
 * before the worker draws from them; grosseUhrLock guards the panels and statusLock the last
 * status text.
 */
#include "desk/windows/clocks.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "common/desk_preferences.h"
#include "common/geometry.h"
#include "common/language.h"
#include "desk/base/desk_numbers.h"
#include "desk/base/globals.h"
#include "desk/base/main_window.h"
#include "desk/base/worker.h"
#include "layout/operation_state.h"
#include "layout/services.h"
#include "platform/clock.h"
#include "platform/fonts.h"
#include "platform/gui.h"
#include "platform/gui_fit.h"
#include "platform/text.h"

// UhrSchrittPr moves the model time on only while this is nonzero. Opening window 24 sets it to 1;
// closing that window leaves it unchanged.
std::atomic<int8_t> UhrLaeuft{0};
// The position in the list is the panel number: 0 and 1 show the hours, 2 and 3 the minutes, 4 and
// 5 the seconds.
std::vector<SiebenSegmentDaten> SiebenSegmentListe;

// Shown flags of windows 26 and 27, and the check boxes' states while window 24 is closed.
std::atomic<int8_t> grosseUhrGezeigt{0}, bahnhofsUhrGezeigt{0};

namespace {

constexpr plat::Colour kSchwarz = 0;
constexpr plat::Colour kRot = plat::rgb(255, 0, 0);
constexpr plat::Colour kWeiss = plat::rgb(255, 255, 255);
// Centre of the 128-pixel dial. UhrZifferblattPr writes the same 63 as a literal, so the two must
// change together or the hands leave the centre.
constexpr int kMitte = 63;

// Window 26 and its panels exist (set after they are made; the worker draws them only then).
std::atomic<bool> grosseUhrAngelegt{false};
// Held while window 26's panels and the digit pairs they show are made anew (window thread) or
// drawn (worker): a window opened again while the worker draws the time would clear the panels
// under it. The worker does not wait for it: it draws at its next tick.
std::mutex grosseUhrLock;
// The station clock's check box as it stood when window 24 last closed. RxpDigitalUhr does the
// same for the digital clock.
int8_t analogUhrGross = 0;

// The real-time update's schedule and status text, and the digit pairs shown last (worker).
plat::DueTime naechsteEchtzeit;
// Guards statusTextZuletzt, which the worker writes and clockStatusText copies out.
std::mutex statusLock;
std::string statusTextZuletzt;
// Hours, minutes and seconds in that order. An empty entry equals no two-digit text, so clearing
// one forces its two panels to be drawn again.
std::string letztePaare[3];

// Weekday d (1 Monday .. 7 Sunday) by name: texts 540..546.
constexpr int kWeekdayTexts = 539;
std::string weekdayName(int d) {
    // Outside 1..7 the name is empty, so callers deal with 0 (no model weekday, or Sunday in
    // WochentagPr) before they ask.
    return d >= 1 && d <= 7 ? languageFileText(kWeekdayTexts + d) : std::string();
}

bool timetableOn() {
    return toolbarButtonDown(kKnopfFahrplan);
}

// Hand lengths in pixels by table row: 0 the second hand, 1 the minute hand, 2 the hour hand, 3
// the short tail of the second hand. The row is not checked and must be 0..3.
int radiusOfRow(int r) {
    static const int radius[4] = {49, 45, 29, 20};
    return radius[r];
}

// The clean face of window 24: a white dial with a mark per five minutes.
void drawSmallFace() {
    if (!plat::createImage(kUhrZifferblattBild, 128, 128, plat::systemColourButtonFace())) return;
    plat::DrawPass pass(kUhrZifferblattBild);
    if (!pass) return;
    plat::circle(kMitte, kMitte, 60, kSchwarz);
    // The white disc over the black one leaves a black ring two pixels wide.
    plat::circle(kMitte, kMitte, 58, kWeiss);
    for (int p = 0; p < 60; p += 5) {
        // Six degrees per minute, clockwise from the top: sine gives x, and cosine is subtracted
        // because y grows downwards. For p = 15 the angle is 90, and the mark runs from (115, 63)
        // to (120, 63), three pixels wide as a quarter mark.
        const double a = p * 6.0;
        const int x1 = static_cast<int>(std::lround(kMitte + 52 * SinusGradPr(a)));
        const int y1 = static_cast<int>(std::lround(kMitte - 52 * CosinusGradPr(a)));
        const int x2 = static_cast<int>(std::lround(kMitte + 57 * SinusGradPr(a)));
        const int y2 = static_cast<int>(std::lround(kMitte - 57 * CosinusGradPr(a)));
        plat::line(x1, y1, x2, y2, kSchwarz, p % 15 == 0 ? 3 : 1);
    }
}

// The station clock's clean face, `n` pixels square.
void drawStationFace(int n) {
    if (n < 8 || !plat::createImage(kBahnhofsUhrFaceBild, n, n, kWeiss)) return;
    plat::DrawPass pass(kBahnhofsUhrFaceBild);
    if (!pass) return;
    const int c = n / 2;
    plat::circle(c, c, c - 1, plat::rgb(64, 64, 64));
    // The rim grows with the clock but stays at least two pixels thick.
    plat::circle(c, c, c - 1 - std::max(2, n / 60), kWeiss);
    for (int p = 0; p < 60; ++p) {
        const double a = p * 6.0;
        // Marks are percentages of the half size in whole numbers. With n = 600, c is 300:
        // five-minute marks run from 240 to 285 and are 12 wide, the others from 270 to 285 and
        // are 3 wide.
        const int innen = p % 5 == 0 ? c * 80 / 100 : c * 90 / 100;
        const int aussen = c * 95 / 100;
        plat::line(static_cast<int>(std::lround(c + innen * SinusGradPr(a))),
                   static_cast<int>(std::lround(c - innen * CosinusGradPr(a))),
                   static_cast<int>(std::lround(c + aussen * SinusGradPr(a))),
                   static_cast<int>(std::lround(c - aussen * CosinusGradPr(a))), kSchwarz,
                   p % 5 == 0 ? std::max(2, n / 50) : std::max(1, n / 200));
    }
}

std::string twoDigits(int n) {
    return plat::zeroPad(n, 2);
}

void smallHand(int row, int point, int width, plat::Colour colour) {
    // The double remainder brings negative points into 0..59 too, so -1 becomes 59. The table must
    // have been filled by UhrZifferblattPr.
    const ClockPoint& p = UhrZifferblattTabelle[row][((point % 60) + 60) % 60];
    plat::line(kMitte, kMitte, p.x, p.y, colour, width);
}

struct Zeit {
    int h = 0, m = 0, s = 0;
};

Zeit realTime() {
    // The three parts come from one reading of the clock; separate readings could mix the old
    // minute with the new second.
    const int64_t t = plat::localNow();
    return {std::stoi(plat::formatDate("%hh", t)), std::stoi(plat::formatDate("%ii", t)),
            std::stoi(plat::formatDate("%ss", t))};
}

std::string realDate() {
    return WochentagPr() + ", " + plat::formatDate("%dd.%mm.%yy");
}

// The analog clock of window 24; without `secondHand` (the first drawing) no second hand.
void drawSmallClock(int h, int m, int s, bool secondHand, const std::string& dateText) {
    {
        plat::DrawPass pass(kUhrLeinwandBild);
        if (!pass) return;  // busy: the next update draws it
        // Copying the clean face wipes the hands of the previous drawing, so it has to come before
        // them.
        plat::drawImage(kUhrZifferblattBild, 0, 0);
        // The hour hand moves one of the 60 points per 12 minutes: 15:30 gives 3 * 5 + 30 / 12 =
        // 17.
        smallHand(2, (h % 12) * 5 + m / 12, 5, kSchwarz);
        smallHand(1, m, 3, kSchwarz);
        plat::circle(kMitte, kMitte, 5, kSchwarz);
        if (secondHand) {
            smallHand(0, s, 1, kRot);
            // The tail points the opposite way, half a turn on: second 50 puts it at point 20.
            smallHand(3, (s + 30) % 60, 1, kRot);
            plat::circle(kMitte, kMitte, 3, kRot);
        }
    }
    if (plat::gadgetExists(kUhrZeitText))
        plat::setGadgetText(kUhrZeitText, twoDigits(h) + ":" + twoDigits(m) + ":" + twoDigits(s));
    if (plat::gadgetExists(kUhrDatumText)) plat::setGadgetText(kUhrDatumText, dateText);
}

// Runs with grosseUhrLock held by drawClocks, since it reads the panel list and changes
// letztePaare. Without a model weekday the date field shows the computer's weekday and date,
// otherwise just the model's weekday name.
void drawDigitalClock(int h, int m, int s, int modelWeekday) {
    if (plat::gadgetExists(kGrosseUhrDatum)) {
        if (modelWeekday == 0)
            plat::setGadgetText(kGrosseUhrDatum,
                                "\n" + WochentagPr() + "\n" + plat::formatDate("%dd.%mm.%yyyy"));
        else
            plat::setGadgetText(kGrosseUhrDatum, "\n" + weekdayName(modelWeekday));
    }
    const int werte[3] = {h, m, s};
    for (int i = 0; i < 3; ++i) {
        const std::string paar = twoDigits(werte[i]);
        // Flood filling is left out for a pair that has not changed, so usually just the seconds
        // are drawn. If the minutes become 47, panel 2 gets 4 and panel 3 gets 7.
        if (paar == letztePaare[i]) continue;
        letztePaare[i] = paar;
        SiebenSegmentZifferPr(2 * i, paar[0] - '0');
        SiebenSegmentZifferPr(2 * i + 1, paar[1] - '0');
    }
}

// Here y adds the cosine, so angle 0 points down, 90 right and 180 up. A negative `to` draws on
// the far side of the centre, which makes the tails of the hands.
void stationLine(int R, double w, int from, int to, int width, plat::Colour colour) {
    // Window coordinates less the gadget's offset of 10.
    const int x1 = static_cast<int>(std::lround(R + from * SinusGradPr(w))) - 10;
    const int y1 = static_cast<int>(std::lround(R + from * CosinusGradPr(w))) - 10;
    const int x2 = static_cast<int>(std::lround(R + to * SinusGradPr(w))) - 10;
    const int y2 = static_cast<int>(std::lround(R + to * CosinusGradPr(w))) - 10;
    plat::line(x1, y1, x2, y2, colour, width);
}

void stationDisc(int R, double w, int length, int radius, plat::Colour colour) {
    plat::circle(static_cast<int>(std::lround(R + length * SinusGradPr(w))) - 10,
                 static_cast<int>(std::lround(R + length * CosinusGradPr(w))) - 10, radius, colour);
}

void drawStationClock(int h, int m, int s) {
    // The face's centre lies at half the window side less 10, and the hands start at R - 10. They
    // meet only if clockScreenHalf is half the side used in BahnhofsUhrFensterPr.
    const int R = clockScreenHalf;
    plat::DrawPass pass(kBahnhofsUhrLeinwand);
    if (!pass) return;
    plat::drawImage(kBahnhofsUhrFaceBild, 0, 0);
    // Angles count from the bottom, so 180 is twelve o'clock and subtracting turns clockwise:
    // second 15 gives 90, which points right.
    const double a = 180 - s * 6;
    const double b = 180 - m * 6;
    // m / 2 is a whole-number division, so the hour hand moves one degree every two minutes. 14:20
    // gives 180 - 420 - 10 = -250, the same direction as 110, which is 70 degrees past twelve.
    // Hours above 12 need no reduction, as a full turn changes nothing.
    const double c = 180 - h * 30 - m / 2;
    // Later shapes cover earlier ones, so the order is hour hand, minute hand, second hand, then
    // the hub.
    stationLine(R, c, 0, R - 260, 40, kSchwarz);
    stationLine(R, c, 0, -70, 40, kSchwarz);
    stationLine(R, b, 0, R - 130, 40, kSchwarz);
    stationLine(R, b, 0, -70, 40, kSchwarz);
    const plat::Colour dunkelrot = plat::rgb(176, 0, 0);
    stationLine(R, a, 0, R - 248, 14, dunkelrot);
    stationLine(R, a, 0, -100, 14, dunkelrot);
    // The disc's centre lies three pixels beyond the end of the second hand, so the disc covers
    // that end.
    stationDisc(R, a, R - 245, 28, dunkelrot);
    stationDisc(R, a, 0, 14, dunkelrot);
    stationDisc(R, a, 0, 4, plat::rgb(192, 192, 192));
}

// The titles of the clock windows and the captions of window 24's switches.
// Window 24 as wide as its title needs in a window manager's title bar (128 at least), the face
// and the check boxes in its middle and the time and date across it.
void fitClockWindowToTitle() {
    constexpr int kBreite = 128;
    const int breite = plat::titleBarWidth(kBreite, languageFileText(660));
    // Half of the extra width: a title that needs 168 pixels gives 20, and the check boxes move
    // from 8 to 28.
    const int dx = (breite - kBreite) / 2;
    plat::resizeWindow(kUhrFenster, breite, -1);
    plat::resizeGadget(kUhrBild, dx, -1, -1, -1);
    plat::resizeGadget(kUhrZeitText, 0, -1, breite, -1);
    plat::resizeGadget(kUhrDatumText, 0, -1, breite, -1);
    plat::resizeGadget(kGrosseUhrSchalter, 8 + dx, -1, -1, -1);
    plat::resizeGadget(kBahnhofsUhrSchalter, 8 + dx, -1, -1, -1);
}

// Window 24 must be open. The station clock is left out, as it keeps the fixed title it was opened
// with.
void setClockCaptions() {
    plat::setWindowTitle(kUhrFenster, languageFileText(660));
    fitClockWindowToTitle();
    // On the first opening of window 24 this runs before window 26 has been created.
    if (plat::windowExists(kGrosseUhrFenster)) plat::setWindowTitle(kGrosseUhrFenster, languageFileText(660));
    plat::setGadgetText(kGrosseUhrSchalter, languageFileText(370));
    plat::setGadgetText(kBahnhofsUhrSchalter, languageFileText(371));
}

// The three clocks with one time; window 24 must be open, the others when shown.
void drawClocks(int h, int m, int s, const std::string& dateText, int modelWeekday) {
    drawSmallClock(h, m, s, true, dateText);
    if (grosseUhrAngelegt) {
        std::unique_lock<std::mutex> panels(grosseUhrLock, std::try_to_lock);
        // The flag is read again under the lock, because GrosseUhrFensterPr clears it and sets it
        // again while holding that lock.
        if (panels.owns_lock() && grosseUhrAngelegt) drawDigitalClock(h, m, s, modelWeekday);
    }
    if (plat::windowExists(kBahnhofsUhrFenster) && plat::windowVisible(kBahnhofsUhrFenster))
        drawStationClock(h, m, s);
}

// The worker asks the layer, whose getters answer on any thread.
bool smallClockShown() {
    return plat::windowExists(kUhrFenster) && plat::gadgetExists(kUhrBild);
}

// One model second: the time moves on, and each new minute shows in status field 5.
void tickModelClock(ModelClock& u, uint64_t now) {
    // Factors outside 1..20 are limited, which also keeps the division below from dividing by
    // zero. Factor 20 gives a model second of 50 ms, factor 3 one of 333 ms.
    const int faktor = std::clamp<int32_t>(u.speedFactor, 1, 20);
    // Counted from now and not from the previous due time, so a late worker step is not made up by
    // a burst of ticks.
    u.nextTick = plat::DueTime::at(now + static_cast<uint64_t>(1000 / faktor));
    // Seconds, minutes, hours and weekday carry in turn: 23:59:59 on weekday 7 becomes 00:00:00 on
    // weekday 1. The early return keeps the status field untouched within a minute.
    if (++u.seconds <= 59) return;
    u.seconds = 0;
    if (++u.minutes > 59) {
        u.minutes = 0;
        if (++u.hours > 23) {
            u.hours = 0;
            // Weekday 0 means that the model has none, and it stays 0 over midnight.
            if (u.weekday != 0 && ++u.weekday > 7) u.weekday = 1;
        }
    }
    setStatusText(5, "    M:" + twoDigits(faktor) + "   " + twoDigits(u.hours) + ":" + twoDigits(u.minutes));
}

}  // namespace

double CosinusGradPr(double degrees) {
    return std::cos(degrees * M_PI / 180.0);
}

double SinusGradPr(double degrees) {
    return std::sin(degrees * M_PI / 180.0);
}

std::string WochentagPr() {
    // Sunday becomes 7 below, because weekdayName counts from Monday as 1.
    const int day = plat::weekday() % 7;  // 0 is Sunday
    return weekdayName(day == 0 ? 7 : day);
}

int MsZaehlerStartenPr() {
    plat::msCounterStart();
    return 1;
}

int32_t MsZaehlerLesenPr() {
    return static_cast<int32_t>(plat::msCounterRead());
}

int UhrZifferblattPr() {
    // The dial uses points 0..59; entries 60..66 stay zero but are compared and copied with the
    // rest.
    ClockPoint face[4][67] = {};
    for (int r = 0; r < 4; ++r) {
        const int R = radiusOfRow(r);
        // Row 2 takes one more step, to 360 degrees, which writes point 15 again with the same
        // coordinates.
        const int letzter = r == 2 ? 360 : 354;
        // Angle 0 points right, which is minute 15. As y grows downwards, a growing angle runs
        // clockwise, and after 45 steps, at 270 degrees, p has wrapped to 0 at the top.
        int p = 15;
        for (int a = 0; a <= letzter; a += 6) {
            face[r][p] = {static_cast<int32_t>(std::lround(63 + R * CosinusGradPr(a))),
                          static_cast<int32_t>(std::lround(63 + R * SinusGradPr(a)))};
            p = p == 59 ? 0 : p + 1;
        }
    }
    // The worker draws the hands from the table while the clock runs: a window opened again
    // finds it filled and leaves it alone, so only the first opening writes it, before the
    // clock runs.
    bool same = true;
    for (int r = 0; r < 4 && same; ++r)
        for (int p = 0; p < 67 && same; ++p)
            same = UhrZifferblattTabelle[r][p].x == face[r][p].x &&
                   UhrZifferblattTabelle[r][p].y == face[r][p].y;
    if (!same) std::copy(&face[0][0], &face[0][0] + 4 * 67, &UhrZifferblattTabelle[0][0]);
    return 0;
}

int SiebenSegmentFeldAnlegenPr(int x, int y, int width, int height, plat::Colour outline, plat::Colour lit,
                               plat::Colour background) {
    SiebenSegmentDaten d;
    d.x = x, d.y = y, d.breite = width, d.hoehe = height;
    d.rand = outline, d.leucht = lit, d.hintergrund = background;
    // The index also gives the image and gadget numbers, so six panels in an emptied list take
    // images 320..325 and gadgets 5100..5105. Panels are numbered by the order of these calls.
    const int index = static_cast<int>(SiebenSegmentListe.size());
    d.bild = kSiebenSegmentBildBasis + index;
    d.gadget = kSiebenSegmentGadgetBasis + index;
    plat::createImage(d.bild, width + 6, height, background);
    {
        plat::DrawPass pass(d.bild);
        if (pass) {
            // The segments are laid out on a grid scaled to the panel: grid (x, y) lies at pixel
            // (10 + x * sx, 15 + y * sy). SiebenSegmentZifferPr uses the same offsets and scale to
            // find its fill points, so both must change together.
            const double sx = width / 11.0, sy = height / 13.0;
            struct Start {
                int x, y;
                bool waagrecht;
            };
            static const Start segmente[7] = {{1, 1, true},  {1, 6, true},  {1, 11, true}, {1, 1, false},
                                              {9, 1, false}, {1, 6, false}, {9, 6, false}};
            // Six steps that add up to zero, so the outline returns to its start. From (1, 1) the
            // top bar passes (2, 0), (8, 0), (9, 1), (8, 2) and (2, 2). A gap in the outline would
            // let the flood fill run out of the segment.
            static const int schritteWaagrecht[6][2] = {{1, -1}, {6, 0}, {1, 1}, {-1, 1}, {-6, 0}, {-1, -1}};
            static const int schritteSenkrecht[6][2] = {{1, 1}, {0, 3}, {-1, 1}, {-1, -1}, {0, -3}, {1, -1}};
            for (const Start& s : segmente) {
                int ux = s.x, uy = s.y;
                for (const auto& st : s.waagrecht ? schritteWaagrecht : schritteSenkrecht) {
                    const int nx = ux + st[0], ny = uy + st[1];
                    plat::line(static_cast<int>(std::lround(10 + ux * sx)),
                               static_cast<int>(std::lround(15 + uy * sy)),
                               static_cast<int>(std::lround(10 + nx * sx)),
                               static_cast<int>(std::lround(15 + ny * sy)), outline, 1);
                    ux = nx, uy = ny;
                }
            }
        }
    }
    plat::imageGadget(d.gadget, x, y, width, height, d.bild);
    SiebenSegmentListe.push_back(d);
    return index;
}

// Draws a digit by refilling the segments in the panel's own image; the outlines made by
// SiebenSegmentFeldAnlegenPr must still be there. It returns 0 whether it drew or refused a panel
// or digit out of range, so the result tells nothing.
int SiebenSegmentZifferPr(int panel, int digit) {
    if (panel < 0 || panel >= static_cast<int>(SiebenSegmentListe.size()) || digit < 0 || digit > 9) return 0;
    SiebenSegmentDaten& d = SiebenSegmentListe[static_cast<size_t>(panel)];
    d.ziffer = digit;
    // A grid point inside each of the segments a to g, in that order; the eighth entry belongs to
    // `punkt`.
    static const int innen[8][2] = {{5, 1}, {9, 3}, {9, 8}, {5, 11}, {1, 9}, {1, 4}, {5, 6}, {10, 12}};
    static const char* const ziffern[10] = {"abcdef", "bc",     "abged", "abgcd",   "fbgc",
                                            "afgcd",  "afedgc", "abc",   "abcdefg", "abcdfg"};
    const double sx = d.breite / 11.0, sy = d.hoehe / 13.0;
    auto fill = [&](int seg, plat::Colour colour) {
        plat::floodFill(static_cast<int>(std::lround(10 + innen[seg][0] * sx)),
                        static_cast<int>(std::lround(15 + innen[seg][1] * sy)), d.rand, colour);
    };
    plat::DrawPass pass(d.bild);
    if (!pass) return 0;
    // Every segment back to the background first, at the same inner points the lit fill uses.
    for (int seg = 0; seg < 7; ++seg) fill(seg, d.hintergrund);
    // The letters are indices into the inner points, a = 0 to g = 6: digit 1 is "bc" and lights
    // segments 1 and 2.
    for (const char* c = ziffern[digit]; *c; ++c) fill(*c - 'a', d.leucht);
    if (d.punkt == 1) fill(7, d.leucht);
    return 0;
}

int GrosseUhrFensterPr() {
    if (plat::windowExists(kGrosseUhrFenster)) {
        FensterPositionMerkenPr(FensterTabelle[kGrosseUhrFenster]);
        return 0;
    }
    const WindowPlace g = storedOpeningPlace(kGrosseUhrFenster);
    // Opened invisible; UhrFensterPr shows it afterwards if its check box is set.
    if (!plat::openWindow(kGrosseUhrFenster, g.x, g.y, 1138, 524, "",
                          plat::WinTitleBar | plat::WinSystemMenu | plat::WinInvisible | plat::WinStayOnTop,
                          kHauptFenster))
        return 0;
    markWindowOpen(kGrosseUhrFenster);
    plat::setWindowTitle(kGrosseUhrFenster, languageFileText(660));
    plat::useGadgetList(kGrosseUhrFenster);
    // Held to the end of the function, so the worker cannot draw while the list is emptied and
    // refilled, when its panel references would become invalid.
    std::lock_guard<std::mutex> panels(grosseUhrLock);
    grosseUhrAngelegt = false;
    SiebenSegmentListe.clear();
    const plat::Colour rand = plat::rgb(70, 10, 10), leucht = plat::rgb(210, 0, 0);
    // The order fixes the panel numbers that drawDigitalClock counts on: four large panels for
    // hours and minutes, then two smaller ones for the seconds.
    SiebenSegmentFeldAnlegenPr(10, 10, 200, 505, rand, leucht, kSchwarz);
    SiebenSegmentFeldAnlegenPr(215, 10, 200, 505, rand, leucht, kSchwarz);
    SiebenSegmentFeldAnlegenPr(423, 10, 200, 505, rand, leucht, kSchwarz);
    SiebenSegmentFeldAnlegenPr(628, 10, 200, 505, rand, leucht, kSchwarz);
    SiebenSegmentFeldAnlegenPr(836, 10, 140, 280, rand, leucht, kSchwarz);
    SiebenSegmentFeldAnlegenPr(981, 10, 140, 280, rand, leucht, kSchwarz);
    plat::loadFont(72, "Arial", 30, 256);
    plat::textGadget(kGrosseUhrDatum, 836, 294, 294, 222, "", plat::GfCenter | plat::GfBorder);
    plat::setGadgetFontNr(kGrosseUhrDatum, 72);
    const Zeit t = realTime();
    const int h = t.h, m = t.m;
    letztePaare[0] = twoDigits(h);
    letztePaare[1] = twoDigits(m);
    // The hours and minutes are drawn right below and so are noted as shown. The seconds are not,
    // and the empty entry makes the first drawDigitalClock fill their panels.
    letztePaare[2].clear();
    SiebenSegmentZifferPr(0, h / 10);
    SiebenSegmentZifferPr(1, h % 10);
    SiebenSegmentZifferPr(2, m / 10);
    SiebenSegmentZifferPr(3, m % 10);
    grosseUhrAngelegt = true;
    return 0;
}

int BahnhofsUhrFensterPr() {
    if (plat::windowExists(kBahnhofsUhrFenster)) return 0;
    // At least 40, so the face, 20 pixels smaller, stays above the minimum size of
    // drawStationFace.
    const int size = std::max(clockScreenHeight, 40);
    if (!plat::openWindow(
            kBahnhofsUhrFenster, 0, 0, size, size, "Kemmers Bahnhofsuhr",
            plat::WinTitleBar | plat::WinSystemMenu | plat::WinInvisible | plat::WinScreenCentered,
            kHauptFenster))
        return 0;
    plat::useGadgetList(kBahnhofsUhrFenster);
    drawStationFace(size - 20);
    plat::createImage(kBahnhofsUhrLeinwand, size - 20, size - 20, kWeiss);
    {
        plat::DrawPass pass(kBahnhofsUhrLeinwand);
        if (pass) {
            const int c = size / 2;
            plat::drawImage(kBahnhofsUhrFaceBild, 0, 0);
            // A first picture until drawStationClock runs, which copies the clean face over it.
            plat::line(c - 10, c - 10, c + 490, c - 10, kSchwarz, 20);
            plat::circle(c - 20, c - 10, 4, kRot);
        }
    }
    // Placed at (10, 10), the offset that stationLine and stationDisc subtract.
    plat::imageGadget(kBahnhofsUhrBild, 10, 10, size - 20, size - 20, kBahnhofsUhrLeinwand);
    plat::setWindowTopmost(kBahnhofsUhrFenster, true);
    plat::showWindow(kBahnhofsUhrFenster, false);
    return 0;
}

int UhrFensterPr() {
    if (plat::windowExists(kUhrFenster)) {
        // The check boxes are read before the window closes, since the next opening sets them from
        // these values.
        RxpDigitalUhr = static_cast<int8_t>(plat::gadgetState(kGrosseUhrSchalter));
        analogUhrGross = static_cast<int8_t>(plat::gadgetState(kBahnhofsUhrSchalter));
        FensterPositionMerkenPr(FensterTabelle[kUhrFenster]);
        plat::closeWindow(kUhrFenster);
        markWindowClosed(kUhrFenster);
        if (plat::windowExists(kGrosseUhrFenster)) FensterPositionMerkenPr(FensterTabelle[kGrosseUhrFenster]);
        // Windows 26 and 27 are just hidden, so their panels and images are still there when
        // window 24 opens again.
        plat::showWindow(kGrosseUhrFenster, false);
        plat::showWindow(kBahnhofsUhrFenster, false);
        grosseUhrGezeigt = 0;
        bahnhofsUhrGezeigt = 0;
        return 0;
    }
    // The face's table is filled before the window exists: once it does, the worker draws.
    UhrZifferblattPr();
    const WindowPlace g = storedOpeningPlace(kUhrFenster);
    // The height of 214 is used up exactly: the second check box starts at 196 and is 18 high. The
    // width of 128 is a minimum that setClockCaptions may enlarge.
    if (!plat::openWindow(kUhrFenster, g.x, g.y, 128, 214, "",
                          plat::WinTitleBar | plat::WinSystemMenu | plat::WinTool | plat::WinStayOnTop,
                          kHauptFenster))
        return 0;
    markWindowOpen(kUhrFenster);
    plat::useGadgetList(kUhrFenster);
    // The clean face is kept from the first opening; the canvas that carries the hands is made
    // anew.
    if (!plat::imageExists(kUhrZifferblattBild)) drawSmallFace();
    plat::createImage(kUhrLeinwandBild, 128, 128, plat::systemColourButtonFace());
    plat::imageGadget(kUhrBild, 0, 0, 128, 128, kUhrLeinwandBild);
    UhrLaeuft = 1;
    plat::textGadget(kUhrZeitText, 0, 136, 128, 20, "", plat::GfCenter);
    plat::setGadgetBackColour(kUhrZeitText, kWeiss);
    plat::textGadget(kUhrDatumText, 0, 156, 128, 20, "");
    plat::setGadgetBackColour(kUhrDatumText, kWeiss);
    // Wide enough for "Large digital clock" in the window's font, and inside the window's 214.
    plat::checkBoxGadget(kGrosseUhrSchalter, 8, 176, 118, 18, "");
    plat::checkBoxGadget(kBahnhofsUhrSchalter, 8, 196, 118, 18, "");
    setClockCaptions();
    plat::setGadgetState(kGrosseUhrSchalter, RxpDigitalUhr ? 1 : 0);
    plat::setGadgetState(kBahnhofsUhrSchalter, analogUhrGross ? 1 : 0);
    // The first drawing: the computer's time, without a second hand.
    plat::setGadgetFontNr(kUhrZeitText, 2);
    plat::setGadgetFontNr(kUhrDatumText, 2);
    const Zeit t = realTime();
    drawSmallClock(t.h, t.m, t.s, false, realDate());
    // Both windows have to exist before the check box states below decide whether they are shown.
    GrosseUhrFensterPr();
    BahnhofsUhrFensterPr();
    if (plat::gadgetState(kGrosseUhrSchalter)) {
        plat::showWindow(kGrosseUhrFenster, true);
        grosseUhrGezeigt = 1;
    }
    if (plat::gadgetState(kBahnhofsUhrSchalter)) {
        plat::showWindow(kBahnhofsUhrFenster, true);
        bahnhofsUhrGezeigt = 1;
    }
    return 0;
}

void setClocksTexts() {
    // Nothing is lost when window 24 is closed, as its next opening sets the captions anyway.
    if (!plat::windowExists(kUhrFenster)) return;
    setClockCaptions();
}

void drawClocksNow() {
    if (!smallClockShown()) return;
    const ModelClock& u = Modelluhr;
    // The clocks show model time while it is in use, also while the user holds it: a stopped
    // model clock shows where it stands and says that it stands, in the language now chosen.
    if (u.isRunning == 1 && timetableOn()) {
        const std::string datum = u.weekday == 0 ? realDate() : weekdayName(std::clamp<int>(u.weekday, 1, 7));
        drawClocks(u.hours, u.minutes, u.seconds, datum, std::clamp<int>(u.weekday, 0, 7));
        // Has to follow drawClocks, which writes the time into the same field and would replace
        // the message.
        if (!UhrLaeuft && plat::gadgetExists(kUhrZeitText))
            plat::setGadgetText(kUhrZeitText, languageFileText(kModelClockStoppedText));
    } else {
        const Zeit t = realTime();
        drawClocks(t.h, t.m, t.s, realDate(), std::clamp<int>(u.weekday, 0, 7));
    }
}

std::string clockStatusText() {
    std::lock_guard<std::mutex> lock(statusLock);
    return statusTextZuletzt;
}

int UhrSchrittPr() {
    const uint64_t now = plat::msLineRead();
    ModelClock& u = Modelluhr;
    // Read once, so that both halves of this step go by the same button state.
    const bool fahrplan = timetableOn();
    const bool faellig = u.isRunning == 1 && UhrLaeuft && fahrplan && (!u.nextTick.pendingAt(now) || u.skip);
    if (faellig) {
        // `skip` lets a step through before its time: the clocks are drawn again, but the model
        // time and its next due time stay as they are.
        if (u.skip)
            u.skip = 0;
        else
            tickModelClock(u, now);
        if (smallClockShown() && UhrLaeuft) {
            const std::string datum =
                u.weekday == 0 ? realDate() : weekdayName(std::clamp<int>(u.weekday, 1, 7));
            drawClocks(u.hours, u.minutes, u.seconds, datum, std::clamp<int>(u.weekday, 0, 7));
        }
    }
    // A schedule more than 500 ms ahead is from before the counter started again.
    if (naechsteEchtzeit.pendingAt(now) && naechsteEchtzeit.remainingAt(now) <= 500) return 0;
    naechsteEchtzeit = plat::DueTime::at(now + 500);
    const std::string text = "  " + plat::formatDate("%dd.%mm.%yy  %hh:%ii:%ss");
    // While Stoppflag is set, neither the status field nor the text kept for clockStatusText
    // changes, but the clocks below go on.
    if (!Stoppflag) {
        {
            std::lock_guard<std::mutex> lock(statusLock);
            statusTextZuletzt = text;
        }
        setStatusText(5, text);
    }
    // With model time in use the computer's time is kept off the clocks. UhrLaeuft is not asked,
    // so a held model clock is not painted over either.
    if (smallClockShown() && !(u.isRunning == 1 && fahrplan)) {
        const Zeit t = realTime();
        drawClocks(t.h, t.m, t.s, realDate(), std::clamp<int>(u.weekday, 0, 7));
    }
    return 0;
}
