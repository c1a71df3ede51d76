// Durmalet's instances of the track-diagram editor's shared procedures: the window title,
// the program's pictures and the printer set-up with its length scaling.
#include <QImage>
#include <cmath>

#include "common/icons.h"
#include "loco_db/loco_db.h"
#include "platform/image.h"
#include "platform/printing.h"
#include "platform/sketch.h"
#include "platform/text.h"

plat::PrintPage DruckSeite;

std::string FensterTitelPr() {
    return " RX-VELON Client  " + lokDbText(160) + "          V4." + plat::zeroPad(22, 2);
}

namespace {

// A navigation arrow of 16 x 16: `dir` -1 left, +1 right; `bar` draws the end stroke.
QImage arrowPicture(int dir, bool bar) {
    plat::Sketch p(16, 16, plat::rgb(240, 240, 240));
    p.noPen();
    p.fill(plat::rgb(0, 0, 160));
    const double tip = dir < 0 ? 3 : 12, back = dir < 0 ? 11 : 4;
    p.polygon({{tip, 8}, {back, 3}, {back, 13}});
    if (bar) p.pixelRect(dir < 0 ? 2 : 13, 3, 1, 10);
    return p.finish();
}

}  // namespace

void WerkzeugBilderLadenPr() {
    IconsLadenPr();  // images 133..136 (languages) and 278 (help)
    for (int n = 128; n <= 132; ++n) plat::setImage(n, icons::statusLampPicture(n));
    // 1070 next, 1071 previous, 1072 first, 1073 last; 1074..1077 the same for the menu.
    const QImage next = arrowPicture(1, false), previous = arrowPicture(-1, false);
    const QImage first = arrowPicture(-1, true), last = arrowPicture(1, true);
    plat::setImage(1070, next);
    plat::setImage(1071, previous);
    plat::setImage(1072, first);
    plat::setImage(1073, last);
    plat::setImage(1074, next);
    plat::setImage(1075, previous);
    plat::setImage(1076, first);
    plat::setImage(1077, last);
    plat::Sketch loco(32, 32, plat::rgb(255, 255, 255));
    loco.fill(plat::rgb(160, 0, 0));
    loco.pen(0, 1, false);
    loco.pixelRect(4, 10, 20, 12);
    loco.pixelRect(20, 6, 8, 16);
    loco.fill(0);
    loco.ellipse({9, 25}, 3, 3);  // the wheels: circles in (6, 22, 6, 6) and (18, 22, 6, 6)
    loco.ellipse({21, 25}, 3, 3);
    plat::setImage(0, loco.finish());
}

void SymbolleisteLadenPr() {
    WerkzeugBilderLadenPr();
}

int DruckerEinrichtenPr(const std::string& jobName) {
    return plat::startPrintJob(jobName, DruckSeite) ? 1 : 0;
}

int DruckMassPr(float length) {
    return static_cast<int>(std::lround(length * DruckSeite.widthPx / 29.7));
}

int druckMassHorizontal(float length) {
    return static_cast<int>(std::lround(length * DruckSeite.widthPx / 21.0));
}
