// Numbered images and the drawing primitives used on them.
//
// Images are QImage (RGB32) addressed by number. Drawing happens inside a drawing pass that a
// thread opens on one image; a pass fails at once (never blocks) while another thread holds a
// pass on that image. Each thread has its own current pass; draw calls outside a pass do
// nothing. Colours are 0x00BBGGRR as stored in the layout files. No primitive anti-aliases.
//
// Pixel rules (kept the same everywhere):
// - line(): a pen line. Width 0/1 (and below) is a one-pixel Bresenham line that leaves out its
//   last pixel (as a pen line to a point does); a start equal to the end draws nothing.
//   A wider line is every pixel whose centre lies within width/2 of the segment, i.e. round
//   caps and both ends drawn; an even width puts its extra row above / column left.
// - lineXY(): a one-pixel line that includes both end points.
// - box(x, y, w, h): pixels x..x+w-1, y..y+h-1. boxOutline(): the border of that same box.
// - circle(x, y, r): pixels with dx*dx + dy*dy <= r*(r+1) (diameter 2r+1); the outline is the
//   border of that disc. Radius 0 is the single pixel.
// - Every write is clipped at the image edge.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QImage;
class QRect;

namespace plat {

using Colour = std::uint32_t;  // 0x00BBGGRR

constexpr Colour rgb(int r, int g, int b) {
    return Colour(r & 0xFF) | (Colour(g & 0xFF) << 8) | (Colour(b & 0xFF) << 16);
}
constexpr int red(Colour c) {
    return int(c & 0xFF);
}
constexpr int green(Colour c) {
    return int((c >> 8) & 0xFF);
}
constexpr int blue(Colour c) {
    return int((c >> 16) & 0xFF);
}
// Qt's QRgb (0xAARRGGBB), named here without Qt's headers; it is unsigned int there too.
using Rgb = unsigned int;
// 0x00BBGGRR <-> QRgb (0xAARRGGBB, alpha forced to 255).
constexpr Rgb toQRgb(Colour c) {
    return 0xFF000000u | ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
}
constexpr Colour fromQRgb(Rgb q) {
    return ((q >> 16) & 0xFFu) | (q & 0xFF00u) | ((q & 0xFFu) << 16);
}

// ---- Numbered images --------------------------------------------------------------------

// Creates (or replaces) image `nr` of the given size filled with `fill`. False when the size is
// not positive or too large, or the memory is not there.
bool createImage(int nr, int width, int height, Colour fill = 0);
// Frees image `nr`; a pass still open on it keeps drawing into the old pixels harmlessly.
void freeImage(int nr);
bool imageExists(int nr);
int imageWidth(int nr);   // 0 when the image does not exist
int imageHeight(int nr);  // 0 when the image does not exist
// Scales image `nr` to the new size (nearest pixel, or smooth for pictures). False when the
// image is missing, the size invalid, or a pass is open on it in another thread.
bool resizeImage(int nr, int width, int height, bool smooth = false);
// Stores a copy of `picture` (converted to RGB32) as image `nr`.
bool setImage(int nr, const QImage& picture);
// Loads a picture file (PNG/BMP/JPEG/ICO as Qt reads them) into image `nr`. An image holds no
// transparency: a transparent part of the picture takes the colour `under` (the face it is shown
// on, as an icon shows on a menu). False when unreadable.
bool loadImageFile(int nr, const std::string& path, Colour under = 0);
// Saves image `nr` as PNG. False when the image is missing or the file cannot be written.
bool saveImagePng(int nr, const std::string& path);
// Copies the rectangle (x, y, w, h) of image `srcNr` into a new image `dstNr` (clipped).
bool grabImage(int dstNr, int srcNr, int x, int y, int w, int h);

// The readers below see the pixels between passes: while another thread has a pass open on
// the image they wait until it closes (a thread's own open passes do not hold it up).
// One pixel: 0x00BBGGRR, or -1 when outside or no image.
std::int64_t imagePixel(int nr, int x, int y);
// Deep copy of the whole image or a rectangle (null QImage when the image is missing).
QImage imageCopy(int nr);
QImage imageCopyRect(int nr, const QRect& r);
// Runs `use` with the live image (for the view's paint event): no copy, and the image stays
// alive during the call. It never waits: false when the image is missing or another thread
// is drawing into it (the caller paints later). Do not keep a copy of the QImage beyond the
// call (use imageCopyRect for that).
bool withImage(int nr, const std::function<void(const QImage&)>& use);

// A number that changes whenever pixels of image `nr` may have changed: a pass that changed
// pixels closed, or the image was created or replaced. 0 when the image does not exist.
std::uint64_t imageVersion(int nr);

// Changed rectangle: every primitive adds its bounds; takeChangedRect returns the union since the
// last take and clears it (empty QRect when nothing changed).
QRect takeChangedRect(int nr);
// Called (from the drawing thread, after the pass's lock is released) when a pass that changed
// pixels closes, and after setImage/createImage/resizeImage/loadImageFile. The view marshals
// it to the GUI thread. One hook for all images; pass an empty function to remove it.
void setImageChangedHook(std::function<void(int nr)> hook);

// ---- Drawing pass -----------------------------------------------------------------------

// Opens a pass on image `nr` for the calling thread. False when the image does not exist or
// another thread has a pass open on it (busy); it never waits. Passes nest per thread (a pass
// on a second image, or again on the same one); draw calls go to the innermost.
bool startDrawing(int nr);
// Closes the calling thread's innermost pass (nothing when none is open).
void stopDrawing();
// Number of the image of the calling thread's current pass, or -1.
int drawingImage();
int drawingWidth();  // of the current pass's image; 0 without a pass
int drawingHeight();

class DrawPass {
  public:
    explicit DrawPass(int nr) : ok_(startDrawing(nr)) {}
    ~DrawPass() {
        if (ok_) stopDrawing();
    }
    DrawPass(const DrawPass&) = delete;
    DrawPass& operator=(const DrawPass&) = delete;
    bool ok() const { return ok_; }
    explicit operator bool() const { return ok_; }

  private:
    bool ok_;
};

// XOR mode for rubber bands: while on, primitives XOR their colour into the pixels, so the
// same drawing done twice restores the image. Applies to the current pass only.
void setXorMode(bool on);

// ---- Primitives (current pass of the calling thread) -------------------------------------

void line(int x1, int y1, int x2, int y2, Colour colour, int width = 1);
void lineXY(int x1, int y1, int x2, int y2, Colour colour);
void box(int x, int y, int w, int h, Colour colour);
void boxOutline(int x, int y, int w, int h, Colour colour);
void circle(int x, int y, int radius, Colour colour);
void circleOutline(int x, int y, int radius, Colour colour);
// Filled triangle, its outline drawn in the same colour (edges included).
void triangle(int x1, int y1, int x2, int y2, int x3, int y3, Colour colour);
void plot(int x, int y, Colour colour);
// A dot of `colour` at every (offset + i * step, offset + j * step) in the image, as plot()
// would put each. Laid over a large image's whole fill, the dots become part of that fill: the
// next whole fill in its colour writes only what was drawn since and the dots, and the same grid
// laid again only its dots in what was drawn since (or all of them after such a fill).
void dotGrid(int offset, int step, Colour colour);
// 0x00BBGGRR of a pixel of the current pass's image, or -1 outside it / without a pass.
std::int64_t point(int x, int y);
// Fills the 4-connected area around (x, y) up to pixels of `boundary` (and the image edge).
// Pixels already in `fill` stop the fill as well. Nothing when the seed is a boundary pixel.
void floodFill(int x, int y, Colour boundary, Colour fill);

// Text in numbered font `fontNr` (fonts.h). (x, y) is the top-left corner of the text as laid
// out before rotation; `angle` turns it counter-clockwise in degrees about that corner (90: the
// text runs upward from the anchor, its lines lying to the right). Opaque text first fills
// the text's cell rectangle (textWidth x textHeight) with `back`. False when there is no pass
// or the font does not exist.
bool text(int x, int y, const std::string& utf8, int fontNr, Colour front, Colour back = 0xFFFFFF,
          bool transparent = true, int angle = 0);
// The same pixels as a transparent, unturned text(), without measuring the text: its changed
// area reaches to the image's right edge. For drawing many texts where that area is of no use.
bool textUnmeasured(int x, int y, const std::string& utf8, int fontNr, Colour front);

// Copies image `srcNr` to (x, y) of the current pass's image (clipped). Drawing an image into
// itself is ignored.
void drawImage(int srcNr, int x, int y);
// The same, leaving out the source pixels of colour `transparent`.
void drawImageTransparent(int srcNr, int x, int y, Colour transparent);

// Horizontal one-pixel runs of one colour, each at (x + dx, y + dy), `len` pixels long: the
// same pixels as box(x + dx, y + dy, len, 1, colour) for each run, in one call.
struct PixelRun {
    std::int16_t dy, dx, len;
};
void pixelRuns(const PixelRun* runs, std::size_t count, int x, int y, Colour colour);
// The box the runs cover relative to their anchor (left > right when they cover nothing).
struct PixelRunBounds {
    int left = 0, top = 0, right = -1, bottom = -1;
};
PixelRunBounds pixelRunBounds(const PixelRun* runs, std::size_t count);
// The same pixels as pixelRuns above, for runs whose bounds pixelRunBounds gave: a set that
// lies wholly inside the image is written without clipping run by run.
void pixelRuns(const PixelRun* runs, std::size_t count, int x, int y, Colour colour,
               const PixelRunBounds& bounds);

// ---- Recorded drawings ------------------------------------------------------------------

// The pixels one drawing wrote, each with the colour it left there, as runs along rows
// relative to the drawing's anchor. Laid down again at another anchor it gives exactly the
// pixels the drawing gives there, clipped at the image edge the same way, as long as the
// drawing reads no pixels and does not depend on where it stands or on the image size.
struct RecordedDrawing {
    struct Run {
        std::int16_t dy, dx, len;
        std::int32_t at;  // first of its `len` pixels in `pixels`
    };
    std::vector<Run> runs;
    std::vector<Rgb> pixels;
    int left = 0, top = 0, right = -1, bottom = -1;  // bounds relative to the anchor
};
// Runs `draw` with the anchor at (half, half) of a private area (2*half+1 pixels square) that
// stands in for the calling thread's current pass: drawingImage() still names that pass's
// image, and nothing reaches its pixels. False without a pass, or when the drawing reached the
// area's edge (it may have been cut off there, so the record would not be whole).
bool recordDrawing(RecordedDrawing& out, int half, const std::function<void(int x, int y)>& draw);
// Lays the record down with its anchor at (x, y) on the current pass. False, drawing nothing,
// without a pass or in XOR mode (where a pixel written twice cancels; draw directly there).
bool drawRecorded(const RecordedDrawing& rec, int x, int y);

}  // namespace plat
