/*
 * Converts between decoder speed steps and scale speeds and draws the speedometer that shows both.
 * The two conversions read a loco's row of speed points through speedPoint; for systems 1, 4 and
 * 6, SystemFahrstufenTabelle says which step each point stands for. The scale points in
 * TachoSkalaTabelle have to be computed before the backgrounds are drawn or clicks are matched,
 * and createTachoPictures does so when they are missing. TachoZeichnenPr then lays the needles and
 * the speed text over the background of the controller's system.
 */
#include "desk/locos/speed_steps.h"

#include <cmath>

#include "desk/base/globals.h"
#include "desk/locos/controller_windows.h"
#include "layout/operation_state.h"
#include "platform/fonts.h"
#include "platform/gui.h"
#include "platform/image.h"
#include "platform/text.h"

namespace {

constexpr float kDegree = 3.14159265358979f / 180.0f;
constexpr int kTachoFont = 25;
// The numbers must agree with those backgroundImage returns, since createTachoPictures creates the
// images from this list.
constexpr int kTachoBackground[4] = {179, 180, 181, 182};

// A bad row or column reads as 0 km/h. GeschwindigkeitVonFahrstufePr relies on this: its row stays
// -1 when the controller has no loco.
float speedPoint(int row, int column) {
    if (row < 0 || static_cast<size_t>(row) >= GeschwindigkeitTabelle.size() || column < 0 || column > 31)
        return 0.0f;
    return GeschwindigkeitTabelle[static_cast<size_t>(row)][static_cast<size_t>(column)];
}

int backgroundImage(int system) {
    switch (system) {
        case 0:
            return 179;
        case 1:
        case 4:
        case 6:
            return 182;
        case 3:
        case 5:
            return 181;
        case 2:
        case 7:
        case 8:
            return 180;
        // With -1 TachoZeichnenPr draws no background.
        default:
            return -1;
    }
}

}  // namespace

int keyboardStep(int system) {
    return system == 1 || system == 4 || system == 6 ? kKeyboardSpeedStep : 1;
}

int highestStep(int system) {
    // Keeps the index inside the table; an unknown system counts as one with 31 steps.
    if (system < 0 || system > 20) return 31;
    return decoderSystemNumbers[system][1];
}

double GeschwindigkeitVonFahrstufePr(int system, int step, int controller) {
    int row = -1;
    if (controller >= 0 && controller <= kControllerCount) {
        const int32_t lok = ReglerTabelle[controller].lok;
        if (lok >= 0 && static_cast<size_t>(lok) < LokListe.size())
            row = LokListe[static_cast<size_t>(lok)].geschwindigkeitZeile;
    }
    if (system == 1 || system == 4 || system == 6) {
        if (step == 0) return 0.0;
        // lo becomes the last point below the step and hiT the step of the first point above it,
        // which takes ascending table entries. If points for steps 8 and 12 hold 10 and 14 km/h,
        // step 9 gives 10 + 4 / 4 * 1 = 11.
        int lo = 0, hiT = -1;
        for (int i = 1; i <= 31; ++i) {
            const int t = SystemFahrstufenTabelle[system][i];
            if (t == step) return speedPoint(row, i);
            if (t < step)
                lo = i;
            else if (lo > 0 && hiT < 0)
                hiT = t;
        }
        if (step > highestStep(system)) return kStepOutOfRange;
        // Below the first or beyond the last reference point there is nothing to interpolate
        // between: the nearest point holds.
        if (lo == 0) return speedPoint(row, 1);
        if (hiT < 0 || lo >= 31) return speedPoint(row, lo);
        const int loT = SystemFahrstufenTabelle[system][lo];
        const double g =
            speedPoint(row, lo) +
            (static_cast<double>(speedPoint(row, lo + 1)) - speedPoint(row, lo)) / (hiT - loT) * (step - loT);
        return g < 0.0 ? 0.0 : g;
    }
    // In the other systems the step is itself the column of the speed point.
    if (step < 0 || step > 31) return 0.0;
    return speedPoint(row, step);
}

// Looks for the first point faster than kmh and takes the one before it, but not below point 1.
// With 10, 20 and 30 km/h in columns 1 to 3, 25 km/h stops at 3 and gives 2.
int8_t FahrstufeVonGeschwindigkeitPr(float kmh, int row) {
    int i = 1;
    for (; i <= 31; ++i)
        if (speedPoint(row, i) > kmh) break;
    if (i > 31) return 0;
    const int k = i > 1 ? i - 1 : 1;
    int system = 0;
    // foundLocoIndex must already point at the loco in question; otherwise system 0 is assumed.
    if (foundLocoIndex >= 0 && static_cast<size_t>(foundLocoIndex) < LokListe.size())
        system = LokListe[static_cast<size_t>(foundLocoIndex)].format;
    // Up to 31 steps the column is the step; beyond that the table translates it.
    if (highestStep(system) < 32) return static_cast<int8_t>(k);
    return static_cast<int8_t>(SystemFahrstufenTabelle[system][k]);
}

int TachoSkalaBerechnenPr() {
    for (int i = 0; i < 32; ++i) {
        // The points lie on a half ellipse around (97, 74), 75.6 wide and 54 high to each side.
        // Point 0 at 90 degrees lands on (21, 74), point 31 at 269.49 degrees on (173, 74).
        const float a = (90.0f + 5.79f * static_cast<float>(i)) * kDegree;
        const float s = std::sin(a);
        const float x = 97.0f + 54.0f * s - 2.4f * 54.0f * s;
        const float y = 74.0f + 54.0f - 54.0f * s * std::tan(a / 2.0f);
        TachoSkalaTabelle[i][0] = static_cast<int32_t>(std::lround(x));
        TachoSkalaTabelle[i][1] = static_cast<int32_t>(std::lround(y));
    }
    return 0;
}

// Same curve as the scale with 49 in place of 54, so the tip ends inside the marks: step 0 gives
// (28, 74).
void tachoNeedleEnd(int step, float degreesPerStep, int& x, int& y) {
    const float a = (90.0f + static_cast<float>(step) * degreesPerStep) * kDegree;
    const float s = std::sin(a);
    x = static_cast<int>(std::lround(97.0f + 49.0f * s * (1.0f - 2.4f)));
    y = static_cast<int>(std::lround(74.0f + 49.0f - 49.0f * s * std::tan(a / 2.0f)));
}

int tachoPointStep(int system, int k) {
    switch (system) {
        case 1:
        case 4:
        case 6:
            return 4 * k;
        case 2:
        case 7:
        case 8:
            // Two scale points share a step: 26 and 27 both give 13, and from 28 on it is 14.
            return k > 28 ? 14 : k / 2;
        case 3:
        case 5:
            return k > 28 ? 28 : k;
        default:
            return k;
    }
}

// Each point answers within 4 pixels sideways and 3 up or down; where two areas overlap, the lower
// point wins.
int tachoPointAt(int x, int y) {
    for (int i = 0; i < 32; ++i)
        for (int dx = -4; dx <= 4; ++dx)
            for (int dy = -3; dy <= 3; ++dy)
                if (x + dx == TachoSkalaTabelle[i][0] && y + dy == TachoSkalaTabelle[i][1]) return i;
    return -1;
}

int TachoZeichnenPr(int n, int g, int update) {
    if (n < 1 || n > kControllerCount) return 0;
    const ReglerDaten& c = ReglerTabelle[n];
    const int bild = 183 + n;
    const int hintergrund = backgroundImage(c.decoderSystem);
    if (!plat::imageExists(bild)) plat::createImage(bild, 195, 90, plat::rgb(240, 240, 240));
    // The fallback is the angle between scale points, so step k then points at scale point k.
    const float d = c.gradProStufe > 0.0f ? c.gradProStufe : 5.79f;
    const int p = static_cast<uint8_t>(plat::parseIntPrefix(plat::gadgetText(g + 4)));
    int q = static_cast<uint8_t>(plat::parseIntPrefix(plat::gadgetText(g + 2)));
    std::string t = plat::gadgetText(g + 5);
    // Here 1 turns into 0 and higher values move up by one, so 5 is shown as 6.
    if (c.protokoll > 1 && c.tachoZiel) q = q > 1 ? q + 1 : (q == 1 ? 0 : q);
    if (t == "0.0") t = "0";
    if (!plat::startDrawing(bild)) return 0;
    if (hintergrund >= 0 && plat::imageExists(hintergrund)) plat::drawImage(hintergrund, 0, 0);
    // Without a usable speed the step number is shown instead.
    if (q > 0 && plat::parseDoublePrefix(t) == 0.0) t = std::to_string(q);
    const plat::Colour textFarbe = p > 0 ? plat::rgb(0, 0, 255) : plat::rgb(48, 48, 48);
    plat::text(97 - plat::textWidth(kTachoFont, t) / 2, 34, t, kTachoFont, textFarbe, 0, true);
    int x = 0, y = 0;
    tachoNeedleEnd(q, d, x, y);
    plat::line(97, 74, x, y, plat::rgb(0, 0, 255), 1);
    tachoNeedleEnd(p, d, x, y);
    // Drawn after the thin blue needle and so on top of it; red once the step exceeds a limit that
    // is set.
    plat::line(97, 74, x, y, c.maxStufe > 0 && c.maxStufe < p ? plat::rgb(255, 0, 0) : plat::rgb(0, 0, 0), 3);
    plat::circle(97, 74, 5, plat::rgb(0, 0, 0));
    plat::stopDrawing();
    if (update && plat::gadgetExists(g + 33)) plat::setGadgetImage(g + 33, bild);
    return 0;
}

void createTachoPictures() {
    // A computed point 0 has x = 21, so 0 means the table is still empty.
    if (TachoSkalaTabelle[0][0] == 0) TachoSkalaBerechnenPr();
    for (int s = 0; s < 4; ++s) {
        const int bild = kTachoBackground[s];
        plat::createImage(bild, 195, 90, plat::rgb(240, 240, 240));
        if (!plat::startDrawing(bild)) continue;
        // The arc of scale points, with a longer mark every fifth.
        for (int i = 0; i < 32; ++i) {
            const int x = TachoSkalaTabelle[i][0], y = TachoSkalaTabelle[i][1];
            const int r = i % 5 == 0 ? 2 : 1;
            plat::box(x - r, y - r, 2 * r + 1, 2 * r + 1, s == 0 ? plat::rgb(0, 0, 0) : plat::rgb(0, 0, 128));
        }
        plat::stopDrawing();
    }
}
