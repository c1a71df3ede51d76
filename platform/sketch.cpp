/*
 * Draws small pictures with a QPainter that stays open on one QImage from construction to
 * finish(), so pen, fill, font and scale carry over from call to call. If the image or the painter
 * cannot be set up, an open flag stays false and the drawing calls return without effect; finish()
 * clears the same flag. The free functions beside the class compute colours, points and masks and
 * share no state with it.
 */
#include "platform/sketch.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QRect>
#include <QTransform>

namespace plat {

namespace {

QColor qcolour(Colour c) {
    return QColor(red(c), green(c), blue(c));
}

Colour colour(const QColor& q) {
    const QColor c = q.toRgb();
    return rgb(c.red(), c.green(), c.blue());
}

QPolygonF qpolygon(const std::vector<Point>& points) {
    QPolygonF poly;
    poly.reserve(qsizetype(points.size()));
    for (const Point& p : points) poly << QPointF(p.x, p.y);
    return poly;
}

}  // namespace

Colour darker(Colour c, int factor) {
    return colour(qcolour(c).darker(factor));
}

Colour hsvColour(int hue, int saturation, int value) {
    // Hue 360 is already out of range: Qt then gives an invalid colour, which converts to black.
    return colour(QColor::fromHsv(hue, saturation, value));
}

Point turned(Point offset, Point centre, double degrees) {
    // Qt applies the step added last first: the offset is turned around the origin, then moved to
    // the centre. Offset (10, 0), centre (50, 50) and 90 degrees give (50, 60).
    QTransform t;
    t.translate(centre.x, centre.y);
    t.rotate(degrees);
    const QPointF q = t.map(QPointF(offset.x, offset.y));
    return {q.x(), q.y()};
}

QImage readPicture(const std::string& path) {
    QImage img;
    if (!img.load(QString::fromStdString(path))) return QImage();
    return img;
}

QImage opaqueMask(const QImage& picture, int minAlpha) {
    QImage mask(picture.size(), QImage::Format_RGB32);
    mask.fill(Qt::white);
    // A picture without an alpha channel reads as alpha 255 throughout, so its mask is all black
    // for any minAlpha up to 255.
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (qAlpha(picture.pixel(x, y)) >= minAlpha) mask.setPixel(x, y, 0);
    return mask;
}

QImage colourMask(const QImage& picture, Colour clear) {
    QImage mask(picture.size(), QImage::Format_RGB32);
    // The match is exact, so edge pixels blended with the ground colour count as picture and turn
    // black. The loops write each pixel, which is why the new image needs no fill first.
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            mask.setPixel(x, y, picture.pixel(x, y) == toQRgb(clear) ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    return mask;
}

// The painter is begun on the image for the sketch's whole life, so every call lands on the
// same state (pen, fill, scale) as a painter's would.
struct Sketch::State {
    // Declared before the painter so that it is destroyed after it; a painter must not outlive the
    // image it draws on.
    QImage image;
    QPainter painter;
    bool open = false;
};

Sketch::Sketch(int w, int h) : s_(std::make_unique<State>()) {
    s_->image = QImage(w, h, QImage::Format_ARGB32_Premultiplied);
    // The memory of a new QImage is uninitialised, so it is cleared before anything is drawn.
    s_->image.fill(Qt::transparent);
    s_->open = !s_->image.isNull() && s_->painter.begin(&s_->image);
}

Sketch::Sketch(int w, int h, Colour ground) : s_(std::make_unique<State>()) {
    s_->image = QImage(w, h, QImage::Format_RGB32);
    s_->image.fill(qcolour(ground));
    s_->open = !s_->image.isNull() && s_->painter.begin(&s_->image);
}

Sketch::~Sketch() {
    if (s_->open) s_->painter.end();
}

void Sketch::smooth() {
    if (!s_->open) return;
    s_->painter.setRenderHint(QPainter::Antialiasing, true);
    s_->painter.setRenderHint(QPainter::TextAntialiasing, true);
}

void Sketch::scale(double sx, double sy) {
    // Scales multiply: two calls with (2, 2) make one unit four pixels. Pen widths and text grow
    // with them.
    if (s_->open) s_->painter.scale(sx, sy);
}

void Sketch::pen(Colour c, double width, bool round) {
    if (!s_->open) return;
    if (round)
        s_->painter.setPen(QPen(qcolour(c), width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    else
        s_->painter.setPen(QPen(qcolour(c), width));
}

void Sketch::noPen() {
    if (s_->open) s_->painter.setPen(Qt::NoPen);
}

void Sketch::fill(Colour c) {
    if (s_->open) s_->painter.setBrush(qcolour(c));
}

void Sketch::noFill() {
    if (s_->open) s_->painter.setBrush(Qt::NoBrush);
}

void Sketch::line(Point a, Point b) {
    if (s_->open) s_->painter.drawLine(QPointF(a.x, a.y), QPointF(b.x, b.y));
}

void Sketch::rect(double x, double y, double w, double h) {
    if (s_->open) s_->painter.drawRect(QRectF(x, y, w, h));
}

void Sketch::roundedRect(double x, double y, double w, double h, double radius) {
    if (s_->open) s_->painter.drawRoundedRect(QRectF(x, y, w, h), radius, radius);
}

void Sketch::ellipse(Point centre, double rx, double ry) {
    if (s_->open) s_->painter.drawEllipse(QPointF(centre.x, centre.y), rx, ry);
}

void Sketch::arc(double x, double y, double w, double h, int startDegrees, int spanDegrees) {
    // Qt counts arc angles in sixteenths of a degree, so 90 degrees become 1440.
    if (s_->open) s_->painter.drawArc(QRectF(x, y, w, h), startDegrees * 16, spanDegrees * 16);
}

void Sketch::polygon(const std::vector<Point>& points) {
    if (s_->open) s_->painter.drawPolygon(qpolygon(points));
}

void Sketch::merged(const std::vector<std::vector<Point>>& polygons, const std::vector<Circle>& circles) {
    if (!s_->open) return;
    QPainterPath path;
    for (const auto& p : polygons) path.addPolygon(qpolygon(p));
    for (const Circle& c : circles) path.addEllipse(QPointF(c.centre.x, c.centre.y), c.radius, c.radius);
    s_->painter.drawPath(path.simplified());
}

void Sketch::text(double x, double y, double w, double h, const std::string& text, Colour colour,
                  const std::string& face, int pixelSize, bool bold) {
    if (!s_->open) return;
    QFont f(QString::fromStdString(face));
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    s_->painter.setFont(f);
    // Setting a bare colour also resets the pen to a solid line of width 1, so shapes drawn after
    // text need pen() again for any other outline.
    s_->painter.setPen(qcolour(colour));
    s_->painter.drawText(QRectF(x, y, w, h), Qt::AlignCenter, QString::fromStdString(text));
}

void Sketch::fillPixels(int x, int y, int w, int h, Colour c) {
    if (s_->open) s_->painter.fillRect(x, y, w, h, qcolour(c));
}

void Sketch::pixelLine(int x1, int y1, int x2, int y2) {
    if (s_->open) s_->painter.drawLine(x1, y1, x2, y2);
}

void Sketch::pixelRect(int x, int y, int w, int h) {
    // With a pen one pixel wide the outline covers w + 1 by h + 1 pixels: (0, 0, 15, 15) frames a
    // 16 x 16 picture.
    if (s_->open) s_->painter.drawRect(x, y, w, h);
}

void Sketch::picture(int x, int y, const QImage& picture) {
    if (s_->open) s_->painter.drawImage(x, y, picture);
}

void Sketch::picture(int x, int y, int w, int h, const QImage& picture) {
    if (!s_->open) return;
    // Saving and restoring the painter keeps the smoothing hint to this one call.
    s_->painter.save();
    s_->painter.setRenderHint(QPainter::SmoothPixmapTransform);
    s_->painter.drawImage(QRect(x, y, w, h), picture);
    s_->painter.restore();
}

QImage Sketch::finish() {
    // The painter ends first, so the image is no longer being painted on when it is handed over. A
    // second call returns the same picture.
    if (s_->open) s_->painter.end();
    s_->open = false;
    return s_->image;
}

}  // namespace plat
