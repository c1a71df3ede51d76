#include "diagram_editor/picture_strips.h"

#include <QPainter>

#include "layout/draw_diagram.h"
#include "platform/image.h"

namespace {

constexpr QRgb kWeiss = 0xFFFFFFFF;
const QColor kStrich(30, 30, 30);
const QColor kGleis(40, 90, 200);

// The mask: every pixel left white in the strip is transparent.
QImage maskOf(const QImage& strip) {
    QImage mask(strip.size(), QImage::Format_RGB32);
    for (int y = 0; y < strip.height(); ++y)
        for (int x = 0; x < strip.width(); ++x)
            mask.setPixel(x, y, strip.pixel(x, y) == kWeiss ? kWeiss : 0xFF000000);
    return mask;
}

QImage blank(int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(kWeiss);
    return img;
}

// A picture per tool-bar cell (1-based as the buttons name them).
void toolbarCell(QPainter& p, int cell, int s) {
    const int m = s / 2;
    p.setPen(QPen(kStrich, 1));
    switch (cell) {
        case 1:  // new
            p.drawRect(4, 2, s - 9, s - 5);
            break;
        case 2:  // open
            p.drawRect(2, 6, s - 5, s - 9);
            p.drawLine(2, 6, 6, 3);
            break;
        case 3:  // save
            p.fillRect(3, 3, s - 6, s - 6, kStrich);
            p.fillRect(6, 4, s - 12, 4, Qt::white);
            break;
        case 4:  // print
            p.drawRect(2, 7, s - 5, 6);
            p.drawRect(5, 2, s - 11, 5);
            break;
        case 5:  // blocks
            p.setPen(QPen(kGleis, 3));
            p.drawLine(2, m, s - 3, m);
            break;
        case 6:  // turnouts
            p.setPen(QPen(kGleis, 2));
            p.drawLine(2, m + 3, s - 3, m + 3);
            p.drawLine(m - 2, m + 3, s - 3, 3);
            break;
        case 7:  // signals
            p.drawLine(m, 4, m, s - 2);
            p.setBrush(Qt::red);
            p.drawEllipse(m - 3, 2, 6, 6);
            break;
        case 8:  // push buttons
            p.fillRect(4, 4, s - 8, s - 8, QColor(200, 200, 200));
            p.drawRect(4, 4, s - 8, s - 8);
            break;
        case 9:  // texts
            p.drawLine(4, 4, s - 5, 4);
            p.drawLine(m, 4, m, s - 4);
            break;
        case 10:  // LEDs
            p.setBrush(Qt::green);
            p.drawEllipse(4, 4, s - 9, s - 9);
            break;
        case 11:  // graphic symbols
            p.drawRect(3, 5, 8, 8);
            p.drawEllipse(8, 3, 8, 8);
            break;
        case 12:  // dot grid
            for (int y = 3; y < s - 2; y += 4)
                for (int x = 3; x < s - 2; x += 4) p.drawPoint(x, y);
            break;
        case 13:  // redraw
            p.drawArc(3, 3, s - 7, s - 7, 30 * 16, 300 * 16);
            break;
        case 14:  // delete menu
            p.setPen(QPen(Qt::red, 2));
            p.drawLine(4, 4, s - 5, s - 5);
            p.drawLine(s - 5, 4, 4, s - 5);
            break;
        case 16:  // lists
            for (int y = 4; y < s - 3; y += 4) p.drawLine(3, y, s - 4, y);
            break;
        case 17:  // help
            p.drawEllipse(3, 3, s - 7, s - 7);
            p.drawPoint(m, s - 6);
            p.drawLine(m, m, m, m + 2);
            break;
        case 18:  // end
            p.setPen(QPen(Qt::red, 2));
            p.drawArc(3, 4, s - 7, s - 7, 120 * 16, 300 * 16);
            p.drawLine(m, 2, m, m);
            break;
        case 19:  // select
            p.setBrush(kStrich);
            p.drawPolygon(QPolygon({QPoint(5, 2), QPoint(5, s - 4), QPoint(s - 6, s - 7)}));
            break;
        case 20:  // turntables
            p.drawEllipse(2, 2, s - 5, s - 5);
            p.drawLine(3, m, s - 4, m);
            break;
        case 21:  // displays
            p.fillRect(2, 6, s - 4, 7, Qt::black);
            p.setPen(Qt::yellow);
            p.drawLine(4, 9, s - 6, 9);
            break;
        case 22:  // settings
            p.drawEllipse(4, 4, s - 9, s - 9);
            p.drawEllipse(m - 2, m - 2, 4, 4);
            break;
        case 23:  // barriers
            p.setPen(QPen(Qt::red, 2));
            p.drawLine(2, s - 4, s - 3, 5);
            break;
        default:
            p.drawRect(3, 3, s - 7, s - 7);
    }
}

// What `draw` puts around the middle of a scratch image on the diagram's white, cut to the
// drawn pixels; the object drawers draw into whatever image the thread has open.
QImage drawnPicture(const std::function<void(int x, int y)>& draw) {
    constexpr int kScratch = 2000000102;  // private to this drawing
    constexpr int kSide = 96;
    if (!plat::createImage(kScratch, kSide, kSide, 0xFFFFFF)) return {};
    {
        plat::DrawPass pass(kScratch);
        if (pass) {
            const int vorher = ZeichenDc;
            ZeichenDc = kScratch;
            draw(kSide / 2, kSide / 2);
            ZeichenDc = vorher;
        }
    }
    const QImage bild = plat::imageCopy(kScratch).convertToFormat(QImage::Format_RGB32);
    plat::freeImage(kScratch);
    QRect gezeichnet;
    for (int y = 0; y < bild.height(); ++y)
        for (int x = 0; x < bild.width(); ++x)
            if (bild.pixel(x, y) != kWeiss) gezeichnet |= QRect(x, y, 1, 1);
    return gezeichnet.isEmpty() ? QImage() : bild.copy(gezeichnet);
}

}  // namespace

void editorToolbarStrip(int cells, int cellSize, QImage& strip, QImage& mask) {
    strip = blank(cells * cellSize, cellSize);
    QPainter p(&strip);
    for (int c = 0; c < cells; ++c) {
        p.save();
        p.translate(c * cellSize, 0);
        p.setClipRect(0, 0, cellSize, cellSize);
        toolbarCell(p, c + 1, cellSize);
        p.restore();
    }
    p.end();
    mask = maskOf(strip);
}

void drawnPaletteStrip(int cells, int cellW, int cellH,
                       const std::function<void(int cell, int x, int y)>& draw, QImage& strip, QImage& mask) {
    strip = blank(cells * cellW, cellH);
    QPainter p(&strip);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    for (int c = 0; c < cells; ++c) {
        const QImage bild = drawnPicture([&](int x, int y) { draw(c, x, y); });
        if (bild.isNull()) continue;
        // As large as the diagram draws it where it fits; smaller where it does not.
        const QSize room(cellW - 2, cellH - 2);
        const QSize size = bild.width() <= room.width() && bild.height() <= room.height()
                               ? bild.size()
                               : bild.size().scaled(room, Qt::KeepAspectRatio);
        const QRect ziel(c * cellW + (cellW - size.width()) / 2, (cellH - size.height()) / 2, size.width(),
                         size.height());
        p.drawImage(ziel, bild);
    }
    p.end();
    mask = maskOf(strip);
}
