/*
 * Paints rows of small button pictures and derives a mask from each finished row. One path draws
 * built-in pictures chosen by cell number; the other has a callback draw an object into a scratch
 * image, crops it to the drawn pixels and centres it in its cell. Both compose on a white strip
 * and hand strip and mask back through reference parameters. White is background, crop test and
 * mask colour at once, so anything drawn in pure white counts as empty. The scratch path also
 * redirects the global ZeichenDc while the callback runs.
 */
#include "diagram_editor/picture_strips.h"

#include <QImage>
#include <QRect>
#include <QSize>
#include <algorithm>

#include "layout/draw_diagram.h"
#include "platform/image.h"
#include "platform/sketch.h"

namespace {

constexpr plat::Colour kWeiss = plat::rgb(255, 255, 255);
constexpr plat::Colour kStrich = plat::rgb(30, 30, 30);
constexpr plat::Colour kGleis = plat::rgb(40, 90, 200);
constexpr plat::Colour kRot = plat::rgb(255, 0, 0);

// The ellipse inside the box (x, y, w, h), as a painter draws it there.
void ellipseIn(plat::Sketch& p, int x, int y, int w, int h) {
    // The sketch wants a centre and two radii, so box (4, 4, 10, 10) becomes centre (9, 9) with
    // radii 5. Dividing by 2.0 keeps the half pixel of an odd size.
    p.ellipse({x + w / 2.0, y + h / 2.0}, w / 2.0, h / 2.0);
}

// A picture per tool-bar cell (1-based as the buttons name them).
void toolbarCell(plat::Sketch& p, int cell, int s) {
    const int m = s / 2;
    // Starting pen for all cells; a case that needs another colour or width replaces it before
    // drawing.
    p.pen(kStrich, 1, false);
    switch (cell) {
        case 1:  // new
            p.pixelRect(4, 2, s - 9, s - 5);
            break;
        case 2:  // open
            p.pixelRect(2, 6, s - 5, s - 9);
            p.pixelLine(2, 6, 6, 3);
            break;
        case 3:  // save
            p.fillPixels(3, 3, s - 6, s - 6, kStrich);
            // White is the mask colour, so this notch ends up transparent rather than white.
            p.fillPixels(6, 4, s - 12, 4, kWeiss);
            break;
        case 4:  // print
            p.pixelRect(2, 7, s - 5, 6);
            p.pixelRect(5, 2, s - 11, 5);
            break;
        case 5:  // blocks
            p.pen(kGleis, 3, false);
            p.pixelLine(2, m, s - 3, m);
            break;
        case 6:  // turnouts
            p.pen(kGleis, 2, false);
            p.pixelLine(2, m + 3, s - 3, m + 3);
            p.pixelLine(m - 2, m + 3, s - 3, 3);
            break;
        case 7:  // signals
            p.pixelLine(m, 4, m, s - 2);
            p.fill(kRot);
            ellipseIn(p, m - 3, 2, 6, 6);
            break;
        case 8:  // push buttons
            // The grey face goes down before the frame, which it would otherwise paint over.
            p.fillPixels(4, 4, s - 8, s - 8, plat::rgb(200, 200, 200));
            p.pixelRect(4, 4, s - 8, s - 8);
            break;
        case 9:  // texts
            p.pixelLine(4, 4, s - 5, 4);
            p.pixelLine(m, 4, m, s - 4);
            break;
        case 10:  // LEDs
            p.fill(plat::rgb(0, 255, 0));
            ellipseIn(p, 4, 4, s - 9, s - 9);
            break;
        case 11:  // graphic symbols
            // Fixed coordinates that ignore s: the ellipse box ends at x = 16 and y = 11 in a cell
            // of any size.
            p.pixelRect(3, 5, 8, 8);
            ellipseIn(p, 8, 3, 8, 8);
            break;
        case 12:  // dot grid
            // With s = 16 both loops take 3, 7 and 11, giving nine dots.
            for (int y = 3; y < s - 2; y += 4)
                for (int x = 3; x < s - 2; x += 4) p.fillPixels(x, y, 1, 1, kStrich);
            break;
        case 13:  // redraw
            p.arc(3, 3, s - 7, s - 7, 30, 300);
            break;
        case 14:  // delete menu
            p.pen(kRot, 2, false);
            p.pixelLine(4, 4, s - 5, s - 5);
            p.pixelLine(s - 5, 4, 4, s - 5);
            break;
        case 16:  // lists
            for (int y = 4; y < s - 3; y += 4) p.pixelLine(3, y, s - 4, y);
            break;
        case 17:  // help
            ellipseIn(p, 3, 3, s - 7, s - 7);
            p.fillPixels(m, s - 6, 1, 1, kStrich);
            p.pixelLine(m, m, m, m + 2);
            break;
        case 18:  // end
            p.pen(kRot, 2, false);
            p.arc(3, 4, s - 7, s - 7, 120, 300);
            p.pixelLine(m, 2, m, m);
            break;
        case 19:  // select
            p.fill(kStrich);
            p.polygon({{5, 2}, {5, double(s - 4)}, {double(s - 6), double(s - 7)}});
            break;
        case 20:  // turntables
            ellipseIn(p, 2, 2, s - 5, s - 5);
            p.pixelLine(3, m, s - 4, m);
            break;
        case 21:  // displays
            p.fillPixels(2, 6, s - 4, 7, plat::rgb(0, 0, 0));
            p.pen(plat::rgb(255, 255, 0), 1, false);
            p.pixelLine(4, 9, s - 6, 9);
            break;
        case 22:  // settings
            ellipseIn(p, 4, 4, s - 9, s - 9);
            ellipseIn(p, m - 2, m - 2, 4, 4);
            break;
        case 23:  // barriers
            p.pen(kRot, 2, false);
            p.pixelLine(2, s - 4, s - 3, 5);
            break;
        default:
            // Numbers without a picture of their own, such as 15 or 24, get a plain frame instead
            // of an empty cell.
            p.pixelRect(3, 3, s - 7, s - 7);
    }
}

// What `draw` puts around the middle of a scratch image on the diagram's white, cut to the
// drawn pixels; the object drawers draw into whatever image the thread has open.
QImage drawnPicture(const std::function<void(int x, int y)>& draw) {
    constexpr int kScratch = 2000000102;  // private to this drawing
    constexpr int kSide = 96;
    if (!plat::createImage(kScratch, kSide, kSide, kWeiss)) return {};
    {
        // The inner block closes this pass before the pixels are read back below. If the pass
        // fails, the image stays white and the result is a null picture.
        plat::DrawPass pass(kScratch);
        if (pass) {
            const int vorher = ZeichenDc;
            ZeichenDc = kScratch;
            draw(kSide / 2, kSide / 2);
            // Put back so that ZeichenDc does not keep the number of an image that is freed below.
            ZeichenDc = vorher;
        }
    }
    // The limits start inside out, so the first drawn pixel sets all four, and rechts still at -1
    // means that nothing was drawn.
    int links = kSide, oben = kSide, rechts = -1, unten = -1;
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            if (plat::imagePixel(kScratch, x, y) != kWeiss) {
                links = std::min(links, x);
                rechts = std::max(rechts, x);
                oben = std::min(oben, y);
                unten = std::max(unten, y);
            }
    // Both edges belong to the picture, hence the + 1: columns 40 to 55 are 16 wide. The copy must
    // be taken before the scratch image is freed.
    const QImage bild =
        rechts < 0 ? QImage()
                   : plat::imageCopyRect(kScratch, QRect(links, oben, rechts - links + 1, unten - oben + 1));
    plat::freeImage(kScratch);
    return bild;
}

}  // namespace

void editorToolbarStrip(int cells, int cellSize, QImage& strip, QImage& mask) {
    plat::Sketch streifen(cells * cellSize, cellSize, kWeiss);
    for (int c = 0; c < cells; ++c) {
        // Each cell drawn on its own keeps its strokes inside it.
        plat::Sketch zelle(cellSize, cellSize, kWeiss);
        // Positions count from 0 and pictures from 1, so position 4 shows picture 5.
        toolbarCell(zelle, c + 1, cellSize);
        streifen.picture(c * cellSize, 0, zelle.finish());
    }
    strip = streifen.finish();
    mask = plat::colourMask(strip, kWeiss);
}

void drawnPaletteStrip(int cells, int cellW, int cellH,
                       const std::function<void(int cell, int x, int y)>& draw, QImage& strip, QImage& mask) {
    plat::Sketch streifen(cells * cellW, cellH, kWeiss);
    for (int c = 0; c < cells; ++c) {
        const QImage bild = drawnPicture([&](int x, int y) { draw(c, x, y); });
        // The cell stays white, and later cells keep their places because x is computed from c.
        if (bild.isNull()) continue;
        // As large as the diagram draws it where it fits; smaller where it does not.
        const QSize room(cellW - 2, cellH - 2);
        // The room leaves a pixel free on each side. In a 32 x 32 cell it is 30 x 30: a 60 x 20
        // picture shrinks to 30 x 10, while one of 20 x 12 keeps its size.
        const QSize size = bild.width() <= room.width() && bild.height() <= room.height()
                               ? bild.size()
                               : bild.size().scaled(room, Qt::KeepAspectRatio);
        // That 30 x 10 picture lands 1 pixel from the left and 11 from the top of its cell.
        streifen.picture(c * cellW + (cellW - size.width()) / 2, (cellH - size.height()) / 2, size.width(),
                         size.height(), bild);
    }
    strip = streifen.finish();
    mask = plat::colourMask(strip, kWeiss);
}
