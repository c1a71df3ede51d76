#include "diagram_editor/picture_strips.h"

#include <QPainter>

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

void turnoutPaletteStrip(QImage& strip, QImage& mask) {
    constexpr int w = 26, h = 27;
    strip = blank(24 * w, h);
    QPainter p(&strip);
    p.setPen(QPen(kGleis, 2));
    for (int c = 0; c < 24; ++c) {
        const int x0 = c * w;
        // Four directions per row of four: the branch leaves up-right, down-right, up-left, down-left.
        const int dir = c % 4;
        const int y = h / 2;
        p.drawLine(x0 + 2, y, x0 + w - 3, y);
        const int bx = dir < 2 ? x0 + w - 4 : x0 + 3;
        const int by = (dir % 2 == 0) ? 3 : h - 4;
        p.drawLine(x0 + w / 2, y, bx, by);
        if (c >= 16) p.drawLine(x0 + w / 2, y, bx, h - 1 - by);  // three-way turnouts and slips
    }
    p.end();
    mask = maskOf(strip);
}

void signalPaletteStrip(QImage& strip, QImage& mask) {
    constexpr int s = 38;
    strip = blank(17 * s, s);
    QPainter p(&strip);
    for (int c = 0; c < 17; ++c) {
        const int x0 = c * s;
        p.setPen(QPen(kStrich, 2));
        p.drawLine(x0 + 6, s / 2, x0 + s - 14, s / 2);
        p.setBrush(c % 2 ? Qt::green : Qt::red);
        p.drawEllipse(x0 + s - 14, s / 2 - 5, 10, 10);
        p.setBrush(Qt::NoBrush);
        p.save();
        p.translate(x0 + s / 2, s / 2);
        p.rotate(90 * (c % 4));
        p.drawLine(-12, 10, -12, -10);
        p.restore();
    }
    p.end();
    mask = maskOf(strip);
}
