// The pictures of the main window's menus and toolbar, drawn by the program: an icon file of
// the installation's "Common/ICONS" folder replaces a menu picture of the same name, and
// every picture has a drawn form so that no file is needed.
#include "desk/menu_icons.h"

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <map>

namespace {

// Colours of the pictures.
const QColor kSchwarz(40, 40, 40);
const QColor kGleis(70, 70, 70);
const QColor kRot(210, 40, 30);
const QColor kGruen(30, 160, 60);
const QColor kGelb(250, 200, 20);
const QColor kBlau(40, 90, 200);
const QColor kOrdner(235, 185, 70);
const QColor kPapier(252, 252, 245);

// Sets the pen and leaves the brush alone, so a shape drawn next is filled with whatever brush was
// set last. The width is in grid units and grows with the painter's scale: width 1 is one
// sixteenth of the picture.
void pen(QPainter& p, const QColor& c, qreal w = 1.0) {
    p.setPen(QPen(c, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
}

// The half coordinates here and in the other shapes put the middle of a one-unit line on the
// middle of a pixel at size 16. With whole numbers the outline would spread over two pixel rows
// and look blurred.
void folder(QPainter& p) {
    pen(p, QColor(150, 105, 20));
    p.setBrush(kOrdner);
    QPolygonF f;
    f << QPointF(0.5, 3.5) << QPointF(5.5, 3.5) << QPointF(7, 5) << QPointF(15.5, 5) << QPointF(15.5, 14.5)
      << QPointF(0.5, 14.5);
    p.drawPolygon(f);
}

// Without arguments it gives an upright sheet centred on the grid. Other callers pass a smaller
// sheet to leave room for a second motif, or a square one for the lists.
void page(QPainter& p, qreal x = 2.5, qreal y = 0.5, qreal w = 11, qreal h = 15) {
    pen(p, kSchwarz);
    p.setBrush(kPapier);
    p.drawRect(QRectF(x, y, w, h));
}

// Draws n lines of width w, the first at y itself. With y = 7, n = 4 and step 2.5, as list uses
// it, they lie at 7, 9.5, 12 and 14.5, still inside a sheet that ends at 15.5.
void pageLines(QPainter& p, qreal x, qreal y, int n, qreal w, qreal step = 2.5) {
    pen(p, QColor(120, 120, 140));
    for (int i = 0; i < n; ++i) p.drawLine(QPointF(x, y + i * step), QPointF(x + w, y + i * step));
}

// Both power pictures share this outline and differ only in the fill passed in.
void lightning(QPainter& p, const QColor& fill) {
    pen(p, kSchwarz);
    p.setBrush(fill);
    QPolygonF b;
    b << QPointF(9.5, 0.5) << QPointF(3, 9) << QPointF(7.5, 9) << QPointF(5.5, 15.5) << QPointF(13, 6)
      << QPointF(8.5, 6) << QPointF(11, 0.5);
    p.drawPolygon(b);
}

// Eight teeth and a disc are collected in one path and drawn together. The white hub comes last as
// a filled circle, so it is opaque and not a hole through which the button shows.
void gear(QPainter& p) {
    p.setBrush(QColor(150, 150, 160));
    pen(p, kSchwarz);
    QPainterPath path;
    const QPointF c(8, 8);
    for (int i = 0; i < 8; ++i) {
        QTransform t;
        // The tooth is described around the origin. Qt applies the later call first, so the tooth
        // is turned around the origin and then moved to the centre; the other order would swing it
        // around the picture's corner.
        t.translate(c.x(), c.y());
        t.rotate(i * 45);
        path.addPolygon(t.map(QPolygonF(QRectF(-1.6, -7.5, 3.2, 4))));
    }
    // The teeth reach inwards to radius 3.5 and the disc outwards to 5.2, so they overlap without
    // a gap. simplified() then gives a path without crossing edges.
    path.addEllipse(c, 5.2, 5.2);
    p.drawPath(path.simplified());
    p.setBrush(Qt::white);
    p.drawEllipse(c, 2, 2);
}

// x and y shift the whole engine. The cab is drawn after the boiler and covers its rear end, from
// x + 6.5 to x + 9.5.
void loco(QPainter& p, qreal x, qreal y, const QColor& body) {
    pen(p, kSchwarz);
    p.setBrush(body);
    p.drawRect(QRectF(x + 0.5, y + 2.5, 9, 5));  // boiler
    p.drawRect(QRectF(x + 6.5, y + 0.5, 4, 7));  // cab
    p.drawRect(QRectF(x + 2, y - 0.5, 1.5, 3));  // chimney
    p.setBrush(kSchwarz);
    p.drawEllipse(QPointF(x + 3, y + 8.5), 1.3, 1.3);
    p.drawEllipse(QPointF(x + 8, y + 8.5), 1.3, 1.3);
}

void play(QPainter& p, const QColor& c) {
    pen(p, c.darker(140));
    p.setBrush(c);
    QPolygonF t;
    t << QPointF(4, 2) << QPointF(14, 8) << QPointF(4, 14);
    p.drawPolygon(t);
}

// The y axis points down, so a negative y offset is the upright hand. The hands show three o'clock
// and scale with r: radius 7 gives lengths of 4.9 and 3.85.
void clockFace(QPainter& p, QPointF c, qreal r) {
    pen(p, kSchwarz);
    p.setBrush(Qt::white);
    p.drawEllipse(c, r, r);
    p.drawLine(c, c + QPointF(0, -r * 0.7));
    p.drawLine(c, c + QPointF(r * 0.55, 0));
}

// The handle starts at 0.7 r to the right and below, which is practically on the rim at 45
// degrees. It runs 4 units on in both directions whatever the radius is.
void magnifier(QPainter& p, QPointF c, qreal r) {
    pen(p, kSchwarz, 1.3);
    p.setBrush(QColor(200, 230, 255));
    p.drawEllipse(c, r, r);
    pen(p, QColor(120, 70, 20), 2.2);
    p.drawLine(c + QPointF(r * 0.7, r * 0.7), c + QPointF(r * 0.7 + 4, r * 0.7 + 4));
}

// The coloured bar is painted over the top of the sheet. The lines begin at x = 6, which leaves
// the left column to the letter; an empty letter just leaves that column blank.
void list(QPainter& p, const QColor& mark, const QString& letter) {
    page(p, 0.5, 0.5, 15, 15);
    p.setBrush(mark);
    pen(p, mark.darker(130));
    p.drawRect(QRectF(0.5, 0.5, 15, 3.5));
    pageLines(p, 6, 7, 4, 8, 2.5);
    if (!letter.isEmpty()) {
        QFont f("Liberation Sans");
        f.setPixelSize(9);
        f.setBold(true);
        p.setFont(f);
        p.setPen(mark.darker(150));
        p.drawText(QRectF(0.5, 5, 6, 10), Qt::AlignCenter, letter);
    }
}

void track(QPainter& p, QPointF a, QPointF b, const QColor& c = kGleis, qreal w = 2.2) {
    pen(p, c, w);
    p.drawLine(a, b);
}

// A turnout: the straight track, the diverging branch; `lage` 0 straight, 1 diverging,
// 2 both (toggle).
void turnout(QPainter& p, int lage) {
    // The highlight colour marks the set path. For position 2 neither branch is highlighted, and
    // the blue arrow shows the change instead.
    const QColor an = kGelb.darker(110);
    track(p, QPointF(1, 11), QPointF(15, 11), lage == 0 ? an : kGleis);
    track(p, QPointF(5, 11), QPointF(13, 3), lage == 1 ? an : kGleis);
    // The piece before the points is part of both paths, so it is highlighted in every position.
    // It must come after the straight track, whose grey line would otherwise cover it.
    track(p, QPointF(1, 11), QPointF(5, 11), an);
    if (lage == 2) {
        pen(p, kBlau, 1.4);
        // Qt counts arc angles in sixteenths of a degree, with positive values running
        // anticlockwise. This arc starts at the top and turns 180 degrees clockwise to (12, 11),
        // where the short line of the arrow head begins.
        p.drawArc(QRectF(9, 5, 6, 6), 90 * 16, -180 * 16);
        p.drawLine(QPointF(12, 11), QPointF(13.5, 12.5));
    }
}

// A light signal with its lamps; `zeigt` 0 red, 1 green, 2 both (toggle).
void signalPicture(QPainter& p, int zeigt, qreal x = 4) {
    // The default x puts the mast near the middle of the picture; a smaller x makes room for
    // something beside it.
    pen(p, kSchwarz);
    p.setBrush(kSchwarz);
    p.drawRoundedRect(QRectF(x + 0.5, 0.5, 6, 11), 2, 2);
    p.drawLine(QPointF(x + 3.5, 11.5), QPointF(x + 3.5, 15.5));
    p.drawLine(QPointF(x + 1, 15.5), QPointF(x + 6, 15.5));
    p.setPen(Qt::NoPen);
    // Each lamp is tested against the one state in which it is dark, so value 2 lights both. A
    // dark lamp keeps a dim shade of its colour and stays visible on the black housing.
    p.setBrush(zeigt != 1 ? kRot : QColor(90, 30, 30));
    p.drawEllipse(QPointF(x + 3.5, 3.5), 1.8, 1.8);
    p.setBrush(zeigt != 0 ? QColor(60, 230, 90) : QColor(30, 80, 40));
    p.drawEllipse(QPointF(x + 3.5, 8.5), 1.8, 1.8);
}

// The corners lie on a circle of radius 7.5 around (8, 8).
void stopSign(QPainter& p) {
    QPolygonF o;
    for (int i = 0; i < 8; ++i) {
        QTransform t;
        // The extra 22.5 degrees put a flat side on top; without them a corner would point up. The
        // first corner comes out at about (10.9, 1.1).
        t.rotate(22.5 + i * 45);
        o << QPointF(8, 8) + t.map(QPointF(0, -7.5));
    }
    pen(p, QColor(120, 0, 0));
    p.setBrush(kRot);
    p.drawPolygon(o);
    p.setPen(QPen(Qt::white, 2));
    p.drawLine(QPointF(4.5, 8), QPointF(11.5, 8));
}

// The two track pieces stay grey, and the colour of the arrow alone tells a request from a
// release. The shaft is drawn after the head so that it runs into it without a dark edge.
void routeArrow(QPainter& p, const QColor& c) {
    track(p, QPointF(1, 13), QPointF(6, 13));
    track(p, QPointF(6, 13), QPointF(11, 6));
    pen(p, c.darker(130));
    p.setBrush(c);
    QPolygonF a;
    a << QPointF(9, 2) << QPointF(15, 2) << QPointF(15, 8);
    p.drawPolygon(a);
    pen(p, c, 2.2);
    p.drawLine(QPointF(10, 7), QPointF(14, 3));
}

// r is half the side of the square that the cross spans, not the length of a stroke.
void cross(QPainter& p, QPointF c, qreal r, const QColor& col) {
    pen(p, col, 2.2);
    p.drawLine(c + QPointF(-r, -r), c + QPointF(r, r));
    p.drawLine(c + QPointF(-r, r), c + QPointF(r, -r));
}

// The size is given in pixels, not points, so the screen resolution has no influence. On the
// scaled painter of drawSymbol these pixels are grid units, and the text grows with the picture.
void letter(QPainter& p, QRectF r, const QString& t, const QColor& c, int px, bool bold = true) {
    QFont f("Liberation Sans");
    f.setPixelSize(px);
    f.setBold(bold);
    p.setFont(f);
    p.setPen(c);
    p.drawText(r, Qt::AlignCenter, t);
}

// Paints one symbol on a grid of 16 by 16 units that drawSymbol has scaled to the wanted size.
// Later shapes cover earlier ones, so the order within a case is part of the picture. Pen and
// brush carry over from one helper to the next and have to be set again before a shape with
// another look.
void symbolZeichnen(QPainter& p, menuicons::Symbol s) {
    using namespace menuicons;
    switch (s) {
        case Symbol::OpenLayout:
            folder(p);
            track(p, QPointF(3, 11), QPointF(13, 11), kSchwarz, 1.6);
            track(p, QPointF(6, 11), QPointF(11, 7.5), kSchwarz, 1.6);
            break;
        case Symbol::OpenTimetable:
            folder(p);
            clockFace(p, QPointF(9, 10), 3.6);
            break;
        case Symbol::Settings:
            gear(p);
            break;
        case Symbol::PowerOff:
            lightning(p, QColor(190, 190, 190));
            break;
        case Symbol::PowerOn:
            lightning(p, kGelb);
            break;
        case Symbol::Controller:
            pen(p, kSchwarz);
            p.setBrush(QColor(225, 225, 230));
            p.drawRoundedRect(QRectF(3.5, 0.5, 9, 15), 2, 2);
            pen(p, kSchwarz, 1.4);
            p.drawLine(QPointF(8, 3), QPointF(8, 13));
            p.setBrush(kRot);
            pen(p, QColor(120, 0, 0));
            p.drawRect(QRectF(5.5, 6.5, 5, 3));
            break;
        case Symbol::BitSetter:
            pen(p, kSchwarz);
            for (int i = 0; i < 4; ++i) {
                // Fixed pattern of set and unset bits: the upper row fills boxes 0 and 3, the
                // lower row boxes 1 and 3.
                p.setBrush(i % 3 == 0 ? kGruen : Qt::white);
                p.drawRect(QRectF(0.5 + i * 4, 2.5, 3, 4));
                p.setBrush(i % 2 == 1 ? kGruen : Qt::white);
                p.drawRect(QRectF(0.5 + i * 4, 9.5, 3, 4));
            }
            break;
        case Symbol::TimetableRun:
            play(p, kGruen);
            break;
        case Symbol::TimetableRestart:
            pen(p, kBlau, 2);
            p.setBrush(Qt::NoBrush);
            // The arc starts at 100 degrees and runs 280 degrees anticlockwise to 20 degrees. That
            // leaves a gap of 80 degrees to the right of the top, into which the arrow head
            // points.
            p.drawArc(QRectF(2.5, 2.5, 11, 11), 100 * 16, 280 * 16);
            p.setBrush(kBlau);
            pen(p, kBlau);
            {
                QPolygonF a;
                a << QPointF(5, 0.5) << QPointF(10, 3) << QPointF(5, 6);
                p.drawPolygon(a);
            }
            break;
        case Symbol::TimetableWindow:
            page(p, 0.5, 0.5, 12, 15);
            pageLines(p, 2.5, 3, 5, 8);
            magnifier(p, QPointF(10, 9.5), 3.2);
            break;
        case Symbol::Stop:
            stopSign(p);
            break;
        case Symbol::AddressList:
            list(p, kBlau, "A");
            break;
        case Symbol::RouteList:
            list(p, kGruen, "F");
            break;
        case Symbol::SequenceList:
            list(p, QColor(140, 70, 170), "S");
            break;
        case Symbol::ClientList:
            // The second screen is moved by (6, 5) and drawn later, so it stands in front of the
            // first.
            for (int i = 0; i < 2; ++i) {
                const qreal x = i * 6, y = i * 5;
                pen(p, kSchwarz);
                p.setBrush(QColor(200, 220, 250));
                p.drawRect(QRectF(x + 0.5, y + 0.5, 9, 6));
                p.drawLine(QPointF(x + 5, y + 7), QPointF(x + 5, y + 9));
                p.drawLine(QPointF(x + 2.5, y + 9.5), QPointF(x + 7.5, y + 9.5));
            }
            break;
        case Symbol::Messages:
            list(p, QColor(230, 140, 20), "!");
            break;
        case Symbol::BusList:
            list(p, QColor(90, 90, 90), "B");
            break;
        case Symbol::BusMonitor:
            pen(p, kSchwarz);
            p.setBrush(QColor(30, 40, 50));
            p.drawRect(QRectF(0.5, 1.5, 15, 12));
            p.setPen(Qt::NoPen);
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 6; ++c) {
                    // The formula scatters the red marks without chance, so the picture is the
                    // same at each drawing. Red are columns 0 and 4 in row 0, columns 1 and 5 in
                    // row 1 and column 2 in row 2.
                    p.setBrush((r * 5 + c * 3) % 4 == 0 ? QColor(255, 80, 60) : QColor(90, 220, 255));
                    p.drawRect(QRectF(2 + c * 2.2, 3.5 + r * 3.2, 1.4, 2));
                }
            break;
        case Symbol::SignalsFollowBlocks:
            // Passing x = 1 moves the signal to the left and frees the right side for the red
            // track section.
            signalPicture(p, 1, 1);
            pen(p, kRot.darker(120), 3);
            p.drawLine(QPointF(10, 13), QPointF(15, 13));
            break;
        case Symbol::BlockDialog:
            pen(p, kSchwarz);
            p.setBrush(QColor(255, 240, 120));
            p.drawRect(QRectF(0.5, 4.5, 15, 7));
            letter(p, QRectF(0, 4, 16, 8), "123", kSchwarz, 7);
            break;
        case Symbol::CancelRoutes:
            routeArrow(p, kGruen);
            cross(p, QPointF(5, 5), 3.2, kRot);
            break;
        case Symbol::TurnoutFeedback:
            turnout(p, 1);
            pen(p, kBlau);
            p.setBrush(kBlau);
            p.drawEllipse(QPointF(12.5, 13.5), 2, 2);
            break;
        case Symbol::RouteRequest:
            routeArrow(p, kGruen);
            break;
        case Symbol::RouteRelease:
            routeArrow(p, kRot);
            break;
        case Symbol::RouteByMouse:
            track(p, QPointF(1, 13), QPointF(9, 13));
            pen(p, kSchwarz);
            p.setBrush(Qt::white);
            {
                QPolygonF a;  // mouse pointer
                a << QPointF(7, 1) << QPointF(7, 12) << QPointF(9.5, 9.5) << QPointF(11.5, 14)
                  << QPointF(13, 13.3) << QPointF(11, 9) << QPointF(14.5, 9);
                p.drawPolygon(a);
            }
            break;
        case Symbol::Display:
            pen(p, kSchwarz);
            p.setBrush(QColor(20, 60, 20));
            p.drawRect(QRectF(0.5, 3.5, 15, 9));
            letter(p, QRectF(0, 3, 16, 10), "88", QColor(120, 255, 120), 8);
            break;
        case Symbol::MultipleTraction:
            // The red engine comes first, so the blue one overlaps it from the front.
            loco(p, -1, 2, kRot);
            loco(p, 6, 6, kBlau);
            break;
        case Symbol::Clock:
            clockFace(p, QPointF(8, 8), 7);
            break;
        case Symbol::Help:
            pen(p, kBlau.darker(130));
            p.setBrush(kBlau);
            p.drawEllipse(QPointF(8, 8), 7.3, 7.3);
            letter(p, QRectF(0, 0, 16, 16), "?", Qt::white, 12);
            break;
        case Symbol::Exit:
            pen(p, kSchwarz);
            p.setBrush(QColor(150, 95, 50));
            p.drawRect(QRectF(1.5, 0.5, 8, 15));
            p.setBrush(kGelb);
            p.drawEllipse(QPointF(7.5, 8), 0.8, 0.8);
            pen(p, kRot, 2);
            p.drawLine(QPointF(9, 8), QPointF(15, 8));
            p.drawLine(QPointF(12.5, 5.5), QPointF(15, 8));
            p.drawLine(QPointF(12.5, 10.5), QPointF(15, 8));
            break;
        case Symbol::Printer:
            pen(p, kSchwarz);
            p.setBrush(kPapier);
            // The three parts overlap on purpose. The body hides the lower edge of the upper
            // sheet, and the lower sheet lies over the body as if it were coming out.
            p.drawRect(QRectF(4.5, 0.5, 7, 6));
            p.setBrush(QColor(160, 160, 170));
            p.drawRect(QRectF(0.5, 5.5, 15, 7));
            p.setBrush(kPapier);
            p.drawRect(QRectF(3.5, 10.5, 9, 5));
            break;
        case Symbol::New:
            page(p);
            pen(p, kGelb.darker(120), 1.5);
            p.drawLine(QPointF(12, 1), QPointF(12, 6));
            p.drawLine(QPointF(9.5, 3.5), QPointF(14.5, 3.5));
            break;
        case Symbol::Open:
            folder(p);
            break;
        case Symbol::Disk:
            pen(p, kSchwarz);
            p.setBrush(kBlau);
            p.drawRect(QRectF(0.5, 0.5, 15, 15));
            p.setBrush(Qt::white);
            p.drawRect(QRectF(3.5, 0.5, 9, 6));
            p.setBrush(QColor(200, 200, 200));
            p.drawRect(QRectF(3.5, 9.5, 9, 6));
            break;
        case Symbol::TurnoutStraight:
            turnout(p, 0);
            break;
        case Symbol::TurnoutDiverging:
            turnout(p, 1);
            break;
        case Symbol::TurnoutToggle:
            turnout(p, 2);
            break;
        case Symbol::SignalStop:
            signalPicture(p, 0);
            break;
        case Symbol::SignalClear:
            signalPicture(p, 1);
            break;
        case Symbol::SignalToggle:
            signalPicture(p, 2);
            break;
        case Symbol::Counter:
            pen(p, kSchwarz);
            p.setBrush(Qt::white);
            p.drawRect(QRectF(0.5, 3.5, 15, 9));
            letter(p, QRectF(0, 3, 16, 10), "123", kSchwarz, 7);
            break;
        case Symbol::Flag:
            pen(p, kSchwarz, 1.4);
            p.drawLine(QPointF(3, 1), QPointF(3, 15.5));
            pen(p, kRot.darker(120));
            p.setBrush(kRot);
            {
                QPolygonF f;
                f << QPointF(3.5, 1.5) << QPointF(14, 4.5) << QPointF(3.5, 8.5);
                p.drawPolygon(f);
            }
            break;
        case Symbol::TimerStop:
            clockFace(p, QPointF(7, 8), 6);
            p.setPen(Qt::NoPen);
            p.setBrush(kRot);
            // Drawn after the clock, so the square covers the lower right part of its rim.
            p.drawRect(QRectF(10, 10, 6, 6));
            break;
        case Symbol::TimetableEdit:
            page(p, 0.5, 0.5, 11, 15);
            pageLines(p, 2.5, 3, 5, 7);
            pen(p, QColor(120, 70, 20), 2.4);
            p.drawLine(QPointF(8, 14), QPointF(15, 6));
            pen(p, kSchwarz, 1.2);
            p.drawLine(QPointF(7, 15), QPointF(8, 14));
            break;
        case Symbol::Loco:
            loco(p, 2, 3, kGruen);
            break;
        // drawSymbol returns before it calls this function for None, so the case merely completes
        // the switch.
        case Symbol::None:
            break;
    }
}

// The table is built on the first call and lives until the program ends, so the returned reference
// stays valid. Names are compared exactly, with upper and lower case and the extension. Symbols
// such as Counter and Flag are reached through this table only, while PowerOn is reached only
// through its strip cell.
const std::map<std::string, menuicons::Symbol>& dateiSymbole() {
    using menuicons::Symbol;
    static const std::map<std::string, Symbol> m = {
        {"Drucker.ico", Symbol::Printer},
        {"Ende.ico", Symbol::Exit},
        {"Hilfe.ico", Symbol::Help},
        {"Neu.ico", Symbol::New},
        {"Zahnraeder.ico", Symbol::Settings},
        {"Open.ico", Symbol::Open},
        {"Diskette.ico", Symbol::Disk},
        {"GPEoeffnen.ico", Symbol::OpenLayout},
        {"FPLoeffnen.ico", Symbol::OpenTimetable},
        {"Liste_Adr.ico", Symbol::AddressList},
        {"Liste_BUS.ico", Symbol::BusMonitor},
        {"Liste_CLI.ico", Symbol::ClientList},
        {"Liste_COM.ico", Symbol::BusList},
        {"Liste_FS.ico", Symbol::RouteList},
        {"Liste_MEL.ico", Symbol::Messages},
        {"Liste_SEQ.ico", Symbol::SequenceList},
        {"Lupe.ico", Symbol::TimetableWindow},
        {"MTraktion.ico", Symbol::MultipleTraction},
        {"Lok1.ico", Symbol::Loco},
        {"WeicheAbbiegen.ico", Symbol::TurnoutDiverging},
        {"WeicheGerade.ico", Symbol::TurnoutStraight},
        {"WeicheUm.ico", Symbol::TurnoutToggle},
        {"SignalHP0.ico", Symbol::SignalStop},
        {"SignalHP1.ico", Symbol::SignalClear},
        {"SignalUm.ico", Symbol::SignalToggle},
        {"Zaehler.ico", Symbol::Counter},
        {"FlaggeEinAus.ico", Symbol::Flag},
        {"TimerStopp.ico", Symbol::TimerStop},
        {"FPAendern.ico", Symbol::TimetableEdit},
    };
    return m;
}

// The numbered plate a strip cell without a picture of its own shows.
void nummernSchild(QPainter& p, int cell) {
    // Smoothing is off so that the one-pixel frame falls on whole pixels. This painter is not
    // scaled; the numbers are real pixels of a 16 by 16 image.
    p.setRenderHint(QPainter::Antialiasing, false);
    // The hue moves on by 37 degrees per cell, which keeps neighbours apart. Cell 10 gives 370 %
    // 360 = 10. The cell number must not be negative, because fromHsv takes no such hue.
    const QColor c = QColor::fromHsv((cell * 37) % 360, 90, 230);
    p.fillRect(1, 1, 14, 14, c);
    p.setPen(Qt::black);
    // With a one-pixel pen drawRect covers one pixel more than its width, so 13 matches the 14
    // pixels of the filled area.
    p.drawRect(1, 1, 13, 13);
    letter(p, QRectF(1, 1, 14, 14), QString::number(cell), Qt::black, 8, false);
}

}  // namespace

namespace menuicons {

// Expects the bare file name without a folder. An unknown name gives None, for which drawSymbol
// returns an empty picture.
Symbol symbolForFile(const std::string& fileName) {
    const auto& m = dateiSymbole();
    auto it = m.find(fileName);
    return it == m.end() ? Symbol::None : it->second;
}

QImage drawSymbol(Symbol s, int size) {
    QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined contents. Without the fill, stray pixels would show around the
    // drawing, and the early return for None would hand them out as well.
    img.fill(Qt::transparent);
    if (s == Symbol::None) return img;
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    // Maps the 16-unit grid to the wanted size, line widths and text included; size 32 gives
    // factor 2. The divisor 16.0 keeps the fraction, since a whole-number division would turn 24 /
    // 16 into 1.
    p.scale(size / 16.0, size / 16.0);
    symbolZeichnen(p, s);
    return img;
}

// The cell number is the picture's position in the toolbar strip, counted from 0. Cells 0, 1, 4 to
// 7, 32, 33, 35 and everything above 38 have no symbol, and toolbarStrip gives them a numbered
// plate. Moving a picture in the strip means changing its number here.
Symbol symbolForStripCell(int cell) {
    switch (cell) {
        case 2:
            return Symbol::OpenTimetable;
        case 3:
            return Symbol::OpenLayout;
        case 8:
            return Symbol::Help;
        case 9:
            return Symbol::Exit;
        case 10:
            return Symbol::PowerOff;
        case 11:
            return Symbol::Controller;
        case 12:
            return Symbol::BitSetter;
        case 13:
            return Symbol::TimetableRun;
        case 14:
            return Symbol::TimetableRestart;
        case 15:
            return Symbol::TimetableWindow;
        case 16:
            return Symbol::AddressList;
        case 17:
            return Symbol::RouteList;
        case 18:
            return Symbol::SequenceList;
        case 19:
            return Symbol::ClientList;
        case 20:
            return Symbol::Messages;
        case 21:
            return Symbol::BusList;
        case 22:
            return Symbol::BusMonitor;
        case 23:
            return Symbol::SignalsFollowBlocks;
        case 24:
            return Symbol::BlockDialog;
        case 25:
            return Symbol::CancelRoutes;
        case 26:
            return Symbol::TurnoutFeedback;
        case 27:
            return Symbol::RouteRequest;
        case 28:
            return Symbol::RouteRelease;
        case 29:
            return Symbol::RouteByMouse;
        case 30:
            return Symbol::Display;
        case 31:
            return Symbol::MultipleTraction;
        case 34:
            return Symbol::PowerOn;
        case 36:
            return Symbol::Settings;
        case 37:
            return Symbol::Stop;
        case 38:
            return Symbol::Clock;
        default:
            return Symbol::None;
    }
}

// Replaces both images passed in with strips of cells * cellSize by cellSize pixels. The format
// has no alpha channel, so the mask carries the shape: black where the picture is, white where the
// button shows through. cellSize has to be at least 16, the fixed size of the pictures.
void toolbarStrip(int cells, int cellSize, const QColor& face, QImage& strip, QImage& mask) {
    strip = QImage(cells * cellSize, cellSize, QImage::Format_RGB32);
    mask = QImage(cells * cellSize, cellSize, QImage::Format_RGB32);
    strip.fill(face);
    mask.fill(Qt::white);
    // Centres the picture in its cell: size 22 leaves 3 pixels on each side. With an odd remainder
    // the extra pixel falls to the right and the bottom.
    const int inset = (cellSize - 16) / 2;
    for (int i = 0; i < cells; ++i) {
        QImage pic(16, 16, QImage::Format_ARGB32_Premultiplied);
        pic.fill(Qt::transparent);
        const Symbol s = symbolForStripCell(i);
        if (s == Symbol::None) {
            // This painter ends with the block, before the finished picture is copied into the
            // strip and its pixels are read.
            QPainter p(&pic);
            nummernSchild(p, i);
        } else {
            pic = drawSymbol(s, 16);
        }
        // The picture over the button face; its mask leaves the rest of the cell transparent.
        QPainter sp(&strip);
        // The strip already holds the face colour, so half-transparent edge pixels blend with it
        // and look smooth on a button of that colour.
        sp.drawImage(i * cellSize + inset, inset, pic);
        // The mask knows only in or out, so alpha 40 of 255 is the limit: fainter edge pixels stay
        // white and drop out. The mask uses the same offset as the drawing above. For cell 2 of
        // size 22, picture column 5 lands in 2 * 22 + 3 + 5 = 52.
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                if (qAlpha(pic.pixel(x, y)) >= 40) mask.setPixel(i * cellSize + inset + x, inset + y, 0);
    }
}

}  // namespace menuicons
