// Small pictures drawn in floating-point units, smoothed when asked: the programs' menu and
// toolbar icons. Program code names the shapes; the painter behind them stays in this layer.
//
// A Sketch owns its picture from construction until finish(). Pen and fill stay set until
// changed, as with a painter: a shape is outlined with the pen and filled with the fill.
// Colours are 0x00BBGGRR (image.h) and opaque.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/image.h"

class QImage;

namespace plat {

struct Point {
    double x = 0;
    double y = 0;
};
struct Circle {
    Point centre;
    double radius = 0;
};

// The colour darkened as by dimming a light: `factor` 150 leaves two thirds of the brightness.
Colour darker(Colour c, int factor);
// Hue 0..359, saturation and value 0..255.
Colour hsvColour(int hue, int saturation, int value);
// `centre` plus `offset` turned by `degrees`, clockwise on screen (y grows downward).
Point turned(Point offset, Point centre, double degrees);

// A picture file (any format Qt reads, icons included); a null image when it is unreadable.
QImage readPicture(const std::string& path);
// Black where `picture`'s alpha is at least `minAlpha`, white elsewhere (opaque, same size).
QImage opaqueMask(const QImage& picture, int minAlpha);
// White where `picture` has the colour `clear`, black elsewhere (opaque, same size): the mask of
// a picture drawn on a ground of that colour.
QImage colourMask(const QImage& picture, Colour clear);

class Sketch {
  public:
    // A transparent picture of w x h pixels.
    Sketch(int w, int h);
    // An opaque picture of w x h pixels filled with `ground`.
    Sketch(int w, int h, Colour ground);
    ~Sketch();
    Sketch(const Sketch&) = delete;
    Sketch& operator=(const Sketch&) = delete;

    // Smoothed edges of shapes and text from now on.
    void smooth();
    // Units of later drawing become sx x sy pixels.
    void scale(double sx, double sy);

    // Outline of `width` units: round ends and corners, or (round false) square ends and
    // bevelled corners.
    void pen(Colour c, double width = 1.0, bool round = true);
    void noPen();
    void fill(Colour c);
    void noFill();

    void line(Point a, Point b);
    void rect(double x, double y, double w, double h);
    void roundedRect(double x, double y, double w, double h, double radius);
    void ellipse(Point centre, double rx, double ry);
    // Outline of the ellipse in (x, y, w, h) from `startDegrees` (0 = three o'clock) over
    // `spanDegrees`, counter-clockwise for a positive span.
    void arc(double x, double y, double w, double h, int startDegrees, int spanDegrees);
    // Closed polygon (odd-even fill).
    void polygon(const std::vector<Point>& points);
    // One outline around the polygons and circles taken together (overlaps merged).
    void merged(const std::vector<std::vector<Point>>& polygons, const std::vector<Circle>& circles);
    // `text` centred in (x, y, w, h) in `face` at `pixelSize`; the pen becomes `colour`.
    void text(double x, double y, double w, double h, const std::string& text, Colour colour,
              const std::string& face, int pixelSize, bool bold);

    // Whole-pixel forms: a filled box, and the pen's line and box outline.
    void fillPixels(int x, int y, int w, int h, Colour c);
    void pixelLine(int x1, int y1, int x2, int y2);
    void pixelRect(int x, int y, int w, int h);
    // Lays `picture` over the sketch with its top-left at (x, y).
    void picture(int x, int y, const QImage& picture);
    // The same, scaled smoothly into the box (x, y, w, h).
    void picture(int x, int y, int w, int h, const QImage& picture);

    // Ends drawing and hands over the picture; later calls draw nothing.
    QImage finish();

  private:
    struct State;
    std::unique_ptr<State> s_;
};

}  // namespace plat
