// Durmalet's instances of the track-diagram editor's shared procedures: the window title,
// the program's pictures and the printer set-up with its length scaling.
#include <QImage>
#include <QPainter>
#include <cmath>

#include "common/icons.h"
#include "loco_db/loco_db.h"
#include "platform/image.h"
#include "platform/printing.h"
#include "platform/text.h"

plat::PrintPage DruckSeite;

std::string FensterTitelPr() {
    return " RX-VELON Client  " + lokDbText(160) + "          V4." + plat::zeroPad(22, 2);
}

namespace {

// A navigation arrow of 16 x 16: `dir` -1 left, +1 right; `bar` draws the end stroke.
QImage arrowPicture(int dir, bool bar) {
    QImage img(16, 16, QImage::Format_RGB32);
    img.fill(QColor(240, 240, 240));
    QPainter p(&img);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 160));
    const int tip = dir < 0 ? 3 : 12, back = dir < 0 ? 11 : 4;
    const QPoint tri[3] = {{tip, 8}, {back, 3}, {back, 13}};
    p.drawPolygon(tri, 3);
    if (bar) p.drawRect(dir < 0 ? 2 : 13, 3, 1, 10);
    return img;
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
    QImage loco(32, 32, QImage::Format_RGB32);
    loco.fill(QColor(255, 255, 255));
    {
        QPainter p(&loco);
        p.setBrush(QColor(160, 0, 0));
        p.setPen(Qt::black);
        p.drawRect(4, 10, 20, 12);
        p.drawRect(20, 6, 8, 16);
        p.setBrush(Qt::black);
        p.drawEllipse(6, 22, 6, 6);
        p.drawEllipse(18, 22, 6, 6);
    }
    plat::setImage(0, loco);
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
