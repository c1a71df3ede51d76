// The pictures of the menus and toolbars, drawn by the program: an icon file of the
// installation's "Common/ICONS" folder replaces a menu picture of the same name, and every
// picture has a drawn form so that no file is needed.
#include "common/icons.h"

#include <QImage>
#include <map>
#include <vector>

#include "layout/draw_diagram.h"
#include "platform/paths.h"
#include "platform/sketch.h"

namespace {

using icons::Symbol;
using plat::Colour;
using plat::Point;
using plat::rgb;
using plat::Sketch;

// Colours of the pictures.
constexpr Colour kBlack = rgb(40, 40, 40);
constexpr Colour kTrack = rgb(70, 70, 70);
constexpr Colour kRed = rgb(210, 40, 30);
constexpr Colour kGreen = rgb(30, 160, 60);
constexpr Colour kYellow = rgb(250, 200, 20);
constexpr Colour kBlue = rgb(40, 90, 200);
constexpr Colour kFolder = rgb(235, 185, 70);
constexpr Colour kPaper = rgb(252, 252, 245);
constexpr Colour kWhite = rgb(255, 255, 255);
constexpr Colour kPureBlack = rgb(0, 0, 0);
constexpr const char* kFontFamily = "Liberation Sans";

// The name serves both as the file's name on disk and as the key in geladeneIcons, so callers have
// to ask with exactly this spelling, capitals included.
struct IconFile {
    const char* name;
    Symbol symbol;
};
// The icon files in the order they are loaded, with the drawn picture each stands for.
const IconFile kIconFiles[] = {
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

// Written once at start-up, before any menu asks for a picture (window thread).
std::map<std::string, QImage> geladeneIcons;

// Like every picture painted through paintSymbol, laid out on a grid of 16 x 16 units, whatever
// the final size. The helpers set the pen and fill they need and leave them set, so code that
// draws after one of them has to choose its own colours again.
void folder(Sketch& p) {
    p.pen(rgb(150, 105, 20));
    p.fill(kFolder);
    p.polygon({{0.5, 3.5}, {5.5, 3.5}, {7, 5}, {15.5, 5}, {15.5, 14.5}, {0.5, 14.5}});
}

// The defaults give a sheet centred across the grid, from 2.5 to 13.5; callers that draw something
// beside or over the sheet pass their own place.
void page(Sketch& p, double x = 2.5, double y = 0.5, double w = 11, double h = 15) {
    p.pen(kBlack);
    p.fill(kPaper);
    p.rect(x, y, w, h);
}

// Draws n lines downwards from y, `step` apart. The four lines of a list picture start at 7 and so
// lie at 7, 9.5, 12 and 14.5, the last one still inside the sheet, which ends at 15.5.
void pageLines(Sketch& p, double x, double y, int n, double w, double step = 2.5) {
    p.pen(rgb(120, 120, 140));
    for (int i = 0; i < n; ++i) p.line({x, y + i * step}, {x + w, y + i * step});
}

void lightning(Sketch& p, Colour fill) {
    p.pen(kBlack);
    p.fill(fill);
    p.polygon({{9.5, 0.5}, {3, 9}, {7.5, 9}, {5.5, 15.5}, {13, 6}, {8.5, 6}, {11, 0.5}});
}

// One tooth is described once and turned about the centre in eight steps of 45 degrees; the teeth
// and the disc are then passed on together, and the hub is painted last so that it lies on top.
void gear(Sketch& p) {
    p.fill(rgb(150, 150, 160));
    p.pen(kBlack);
    const Point c{8, 8};
    // Measured from the centre, not from the grid's corner: the tooth runs from 7.5 to 3.5 above
    // it. Its foot thus lies well inside the disc of radius 5.2, so no gap can open between the
    // tooth and the body.
    const double x = -1.6, y = -7.5, w = 3.2, h = 4;  // one tooth, pointing up
    std::vector<std::vector<Point>> teeth;
    for (int i = 0; i < 8; ++i) {
        std::vector<Point> tooth;
        // The first corner comes again at the end to close the outline.
        for (Point corner : {Point{x, y}, Point{x + w, y}, Point{x + w, y + h}, Point{x, y + h}, Point{x, y}})
            tooth.push_back(plat::turned(corner, c, i * 45));
        teeth.push_back(tooth);
    }
    p.merged(teeth, {{c, 5.2}});
    // The hub is painted white, not cut out, so it stays white on a button face of another colour.
    p.fill(kWhite);
    p.ellipse(c, 2, 2);
}

// All parts are placed from x, y, but the chimney rises half a unit above y. At 2, 3 the loco
// covers 2.5 to 12.5 across and, wheels included, 2.5 to 12.8 down.
void loco(Sketch& p, double x, double y, Colour body) {
    p.pen(kBlack);
    p.fill(body);
    p.rect(x + 0.5, y + 2.5, 9, 5);  // boiler
    p.rect(x + 6.5, y + 0.5, 4, 7);  // cab
    p.rect(x + 2, y - 0.5, 1.5, 3);  // chimney
    p.fill(kBlack);
    p.ellipse({x + 3, y + 8.5}, 1.3, 1.3);
    p.ellipse({x + 8, y + 8.5}, 1.3, 1.3);
}

void play(Sketch& p, Colour c) {
    p.pen(plat::darker(c, 140));
    p.fill(c);
    p.polygon({{4, 2}, {14, 8}, {4, 14}});
}

// The hands are fractions of the radius and show three o'clock, so the same face works small on a
// folder (radius 3.6) and as a picture of its own (radius 7, hands 4.9 and 3.85 long).
void clockFace(Sketch& p, Point c, double r) {
    p.pen(kBlack);
    p.fill(kWhite);
    p.ellipse(c, r, r);
    p.line(c, {c.x, c.y - r * 0.7});
    p.line(c, {c.x + r * 0.55, c.y});
}

void magnifier(Sketch& p, Point c, double r) {
    p.pen(kBlack, 1.3);
    p.fill(rgb(200, 230, 255));
    p.ellipse(c, r, r);
    p.pen(rgb(120, 70, 20), 2.2);
    // 0.7 of the radius both ways is close to the point where the rim meets the 45 degree
    // diagonal, so the handle begins on the rim. Its length does not depend on the radius: for
    // centre 10, 9.5 and radius 3.2 it runs from 12.24, 11.74 to 16.24, 15.74.
    p.line({c.x + r * 0.7, c.y + r * 0.7}, {c.x + (r * 0.7 + 4), c.y + (r * 0.7 + 4)});
}

void letter(Sketch& p, double x, double y, double w, double h, const std::string& t, Colour c, int px,
            bool bold = true) {
    p.text(x, y, w, h, t, c, kFontFamily, px, bold);
}

// The lines start at 6 to leave the column on the left free for the letter. An empty `zeichen`
// leaves that column blank.
void list(Sketch& p, Colour mark, const std::string& zeichen) {
    page(p, 0.5, 0.5, 15, 15);
    p.fill(mark);
    p.pen(plat::darker(mark, 130));
    p.rect(0.5, 0.5, 15, 3.5);
    pageLines(p, 6, 7, 4, 8, 2.5);
    if (!zeichen.empty()) letter(p, 0.5, 5, 6, 10, zeichen, plat::darker(mark, 150), 9);
}

void track(Sketch& p, Point a, Point b, Colour c = kTrack, double w = 2.2) {
    p.pen(c, w);
    p.line(a, b);
}

// A turnout: the straight track, the diverging branch; `lage` 0 straight, 1 diverging,
// 2 both (toggle).
void turnout(Sketch& p, int lage) {
    const Colour an = plat::darker(kYellow, 110);
    track(p, {1, 11}, {15, 11}, lage == 0 ? an : kTrack);
    track(p, {5, 11}, {13, 3}, lage == 1 ? an : kTrack);
    // Drawn last because both branches share this piece: it is lit for every `lage` and covers the
    // start of the straight track. With `lage` 1 the straight line is first drawn in the plain
    // colour from 1 to 15, and after this only 5 to 15 still shows it.
    track(p, {1, 11}, {5, 11}, an);
    // For the toggle neither branch was lit above; the blue curve beside the branches is what
    // marks the picture. The short line carries on from the curve's lower end at 12, 11.
    if (lage == 2) {
        p.pen(kBlue, 1.4);
        p.arc(9, 5, 6, 6, 90, -180);
        p.line({12, 11}, {13.5, 12.5});
    }
}

// A light signal with its lamps; `zeigt` 0 red, 1 green, 2 both (toggle).
void signalPicture(Sketch& p, int zeigt, double x = 4) {
    p.pen(kBlack);
    p.fill(kBlack);
    p.roundedRect(x + 0.5, 0.5, 6, 11, 2);
    p.line({x + 3.5, 11.5}, {x + 3.5, 15.5});
    p.line({x + 1, 15.5}, {x + 6, 15.5});
    p.noPen();
    // The dark lamp is painted too, in a dim shade, so the signal always shows two lamps. Testing
    // for "not the other one" lets 2 light both.
    p.fill(zeigt != 1 ? kRed : rgb(90, 30, 30));
    p.ellipse({x + 3.5, 3.5}, 1.8, 1.8);
    p.fill(zeigt != 0 ? rgb(60, 230, 90) : rgb(30, 80, 40));
    p.ellipse({x + 3.5, 8.5}, 1.8, 1.8);
}

void stopSign(Sketch& p) {
    std::vector<Point> o;
    // Starts from a point 7.5 above the centre and turns it. The extra 22.5 degrees, half a step,
    // give the octagon a flat side at the top; without them it would stand on a corner.
    for (int i = 0; i < 8; ++i) o.push_back(plat::turned({0, -7.5}, {8, 8}, 22.5 + i * 45));
    p.pen(rgb(120, 0, 0));
    p.fill(kRed);
    p.polygon(o);
    p.pen(kWhite, 2, false);
    p.line({4.5, 8}, {11.5, 8});
}

void routeArrow(Sketch& p, Colour c) {
    track(p, {1, 13}, {6, 13});
    track(p, {6, 13}, {11, 6});
    p.pen(plat::darker(c, 130));
    p.fill(c);
    p.polygon({{9, 2}, {15, 2}, {15, 8}});
    // Drawn after the head, so that it covers the head's dark edge where the two meet: it starts
    // beside the track's end at 11, 6, passes over it and ends inside the head.
    p.pen(c, 2.2);
    p.line({10, 7}, {14, 3});
}

// The strokes reach r to each side of c. At 5, 5 with 3.2 the cross spans 1.8 to 8.2, which keeps
// it clear of the route arrow's head that begins at 9.
void cross(Sketch& p, Point c, double r, Colour col) {
    p.pen(col, 2.2);
    p.line({c.x - r, c.y - r}, {c.x + r, c.y + r});
    p.line({c.x - r, c.y + r}, {c.x + r, c.y - r});
}

// Paints on the 16 x 16 grid and relies on drawSymbol for the scale. Within a case the order of
// the calls is the order of the layers, later shapes covering earlier ones. There is no default,
// so a compiler that checks switches over an enumeration can point out a symbol without a case.
void paintSymbol(Sketch& p, Symbol s) {
    switch (s) {
        case Symbol::OpenLayout:
            folder(p);
            track(p, {3, 11}, {13, 11}, kBlack, 1.6);
            track(p, {6, 11}, {11, 7.5}, kBlack, 1.6);
            break;
        case Symbol::OpenTimetable:
            folder(p);
            clockFace(p, {9, 10}, 3.6);
            break;
        case Symbol::Settings:
            gear(p);
            break;
        case Symbol::PowerOff:
            lightning(p, rgb(190, 190, 190));
            break;
        case Symbol::PowerOn:
            lightning(p, kYellow);
            break;
        case Symbol::Controller:
            p.pen(kBlack);
            p.fill(rgb(225, 225, 230));
            p.roundedRect(3.5, 0.5, 9, 15, 2);
            p.pen(kBlack, 1.4);
            p.line({8, 3}, {8, 13});
            p.fill(kRed);
            p.pen(rgb(120, 0, 0));
            p.rect(5.5, 6.5, 5, 3);
            break;
        case Symbol::BitSetter:
            p.pen(kBlack);
            for (int i = 0; i < 4; ++i) {
                // Gives a fixed pattern of set and cleared bits: boxes 0 and 3 are green in the
                // upper row, 1 and 3 in the lower one. Each box is 3 wide in a pitch of 4, so the
                // fourth ends at 15.5.
                p.fill(i % 3 == 0 ? kGreen : kWhite);
                p.rect(0.5 + i * 4, 2.5, 3, 4);
                p.fill(i % 2 == 1 ? kGreen : kWhite);
                p.rect(0.5 + i * 4, 9.5, 3, 4);
            }
            break;
        case Symbol::TimetableRun:
            play(p, kGreen);
            break;
        case Symbol::TimetableRestart:
            p.pen(kBlue, 2);
            // Keeps the arc an open line; the fill is set again just below for the arrowhead.
            p.noFill();
            p.arc(2.5, 2.5, 11, 11, 100, 280);
            p.fill(kBlue);
            p.pen(kBlue);
            p.polygon({{5, 0.5}, {10, 3}, {5, 6}});
            break;
        case Symbol::TimetableWindow:
            page(p, 0.5, 0.5, 12, 15);
            pageLines(p, 2.5, 3, 5, 8);
            magnifier(p, {10, 9.5}, 3.2);
            break;
        case Symbol::Stop:
            stopSign(p);
            break;
        case Symbol::AddressList:
            list(p, kBlue, "A");
            break;
        case Symbol::RouteList:
            list(p, kGreen, "F");
            break;
        case Symbol::SequenceList:
            list(p, rgb(140, 70, 170), "S");
            break;
        case Symbol::ClientList:
            // The second screen stands 6 to the right of the first and 5 below it, and is drawn
            // over its corner. Its right edge and its foot then end at 15.5 and 14.5, inside the
            // grid.
            for (int i = 0; i < 2; ++i) {
                const double x = i * 6, y = i * 5;
                p.pen(kBlack);
                p.fill(rgb(200, 220, 250));
                p.rect(x + 0.5, y + 0.5, 9, 6);
                p.line({x + 5, y + 7}, {x + 5, y + 9});
                p.line({x + 2.5, y + 9.5}, {x + 7.5, y + 9.5});
            }
            break;
        case Symbol::Messages:
            list(p, rgb(230, 140, 20), "!");
            break;
        case Symbol::BusList:
            list(p, rgb(90, 90, 90), "B");
            break;
        case Symbol::BusMonitor:
            p.pen(kBlack);
            p.fill(rgb(30, 40, 50));
            p.rect(0.5, 1.5, 15, 12);
            p.noPen();
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 6; ++c) {
                    // Spreads the red cells without a table: they fall on columns 0 and 4 in the
                    // first row, 1 and 5 in the second and 2 in the third, so the pattern moves
                    // one column to the right with each row.
                    p.fill((r * 5 + c * 3) % 4 == 0 ? rgb(255, 80, 60) : rgb(90, 220, 255));
                    p.rect(2 + c * 2.2, 3.5 + r * 3.2, 1.4, 2);
                }
            break;
        case Symbol::SignalsFollowBlocks:
            // Placed at 1 and not at the usual 4, to make room on the right for the red piece of
            // track.
            signalPicture(p, 1, 1);
            p.pen(plat::darker(kRed, 120), 3);
            p.line({10, 13}, {15, 13});
            break;
        case Symbol::BlockDialog:
            p.pen(kBlack);
            p.fill(rgb(255, 240, 120));
            p.rect(0.5, 4.5, 15, 7);
            letter(p, 0, 4, 16, 8, "123", kBlack, 7);
            break;
        case Symbol::CancelRoutes:
            routeArrow(p, kGreen);
            cross(p, {5, 5}, 3.2, kRed);
            break;
        case Symbol::TurnoutFeedback:
            turnout(p, 1);
            p.pen(kBlue);
            p.fill(kBlue);
            p.ellipse({12.5, 13.5}, 2, 2);
            break;
        case Symbol::RouteRequest:
            routeArrow(p, kGreen);
            break;
        case Symbol::RouteRelease:
            routeArrow(p, kRed);
            break;
        case Symbol::RouteByMouse:
            track(p, {1, 13}, {9, 13});
            p.pen(kBlack);
            p.fill(kWhite);
            p.polygon(
                {{7, 1}, {7, 12}, {9.5, 9.5}, {11.5, 14}, {13, 13.3}, {11, 9}, {14.5, 9}});  // mouse pointer
            break;
        case Symbol::Display:
            p.pen(kBlack);
            p.fill(rgb(20, 60, 20));
            p.rect(0.5, 3.5, 15, 9);
            letter(p, 0, 3, 16, 10, "88", rgb(120, 255, 120), 8);
            break;
        case Symbol::MultipleTraction:
            // The order matters: the blue loco comes second and stands in front of the red one
            // where they overlap.
            loco(p, -1, 2, kRed);
            loco(p, 6, 6, kBlue);
            break;
        case Symbol::Clock:
            clockFace(p, {8, 8}, 7);
            break;
        case Symbol::Help:
            p.pen(plat::darker(kBlue, 130));
            p.fill(kBlue);
            p.ellipse({8, 8}, 7.3, 7.3);
            letter(p, 0, 0, 16, 16, "?", kWhite, 12);
            break;
        case Symbol::Exit:
            p.pen(kBlack);
            p.fill(rgb(150, 95, 50));
            p.rect(1.5, 0.5, 8, 15);
            p.fill(kYellow);
            p.ellipse({7.5, 8}, 0.8, 0.8);
            p.pen(kRed, 2);
            p.line({9, 8}, {15, 8});
            p.line({12.5, 5.5}, {15, 8});
            p.line({12.5, 10.5}, {15, 8});
            break;
        case Symbol::Printer:
            p.pen(kBlack);
            p.fill(kPaper);
            p.rect(4.5, 0.5, 7, 6);
            p.fill(rgb(160, 160, 170));
            p.rect(0.5, 5.5, 15, 7);
            p.fill(kPaper);
            p.rect(3.5, 10.5, 9, 5);
            break;
        case Symbol::New:
            page(p);
            p.pen(plat::darker(kYellow, 120), 1.5);
            p.line({12, 1}, {12, 6});
            p.line({9.5, 3.5}, {14.5, 3.5});
            break;
        case Symbol::Open:
            folder(p);
            break;
        case Symbol::Disk:
            p.pen(kBlack);
            p.fill(kBlue);
            p.rect(0.5, 0.5, 15, 15);
            p.fill(kWhite);
            p.rect(3.5, 0.5, 9, 6);
            p.fill(rgb(200, 200, 200));
            p.rect(3.5, 9.5, 9, 6);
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
            p.pen(kBlack);
            p.fill(kWhite);
            p.rect(0.5, 3.5, 15, 9);
            letter(p, 0, 3, 16, 10, "123", kBlack, 7);
            break;
        case Symbol::Flag:
            p.pen(kBlack, 1.4);
            p.line({3, 1}, {3, 15.5});
            p.pen(plat::darker(kRed, 120));
            p.fill(kRed);
            p.polygon({{3.5, 1.5}, {14, 4.5}, {3.5, 8.5}});
            break;
        case Symbol::TimerStop:
            // The face sits one unit left of the middle, and the red square is painted after it so
            // that it covers the lower right part of the rim.
            clockFace(p, {7, 8}, 6);
            p.noPen();
            p.fill(kRed);
            p.rect(10, 10, 6, 6);
            break;
        case Symbol::TimetableEdit:
            page(p, 0.5, 0.5, 11, 15);
            pageLines(p, 2.5, 3, 5, 7);
            p.pen(rgb(120, 70, 20), 2.4);
            p.line({8, 14}, {15, 6});
            p.pen(kBlack, 1.2);
            p.line({7, 15}, {8, 14});
            break;
        case Symbol::Loco:
            loco(p, 2, 3, kGreen);
            break;
        case Symbol::None:
            break;
    }
}

// The numbered plate a strip cell without a picture of its own shows.
QImage numberPlate(int cell) {
    Sketch p(16, 16);
    // Steps of 37 degrees round the colour circle keep neighbouring cells clearly apart: cell 1
    // gets hue 37, cell 2 hue 74, and cell 10 wraps round from 370 to 10. As 37 and 360 have no
    // common factor, a hue comes back only after 360 cells.
    p.fillPixels(1, 1, 14, 14, plat::hsvColour((cell * 37) % 360, 90, 230));
    p.pen(kPureBlack, 1, false);
    p.pixelRect(1, 1, 13, 13);
    letter(p, 1, 1, 14, 14, std::to_string(cell), kPureBlack, 8, false);
    return p.finish();
}

}  // namespace

// Fills the map first and only then registers the numbered pictures, because picture 278 is taken
// from the map. A call starts from an empty map, so nothing from an earlier one remains.
void IconsLadenPr() {
    geladeneIcons.clear();
    for (const IconFile& datei : kIconFiles) {
        // The name is written as an installation path and turned into a path of this system before
        // it is read.
        const std::string path =
            plat::resolvePath(std::string("C:\\Velprojekt_V4_520\\Common\\ICONS\\") + datei.name);
        QImage img = plat::readPicture(path);
        // Without the file the program's own drawing of the picture stands in.
        if (img.isNull()) img = icons::drawSymbol(datei.symbol, 16);
        // Stored under the bare file name, without the folder. A picture that is still null gets
        // no entry, so iconPicture gives the same null image for it as for an unknown name.
        if (!img.isNull()) geladeneIcons[datei.name] = img;
    }
    plat::setImage(278, icons::iconPicture("Hilfe.ico"));
    // These numbers are also the ones statusLampPicture expects, so a lamp added here needs a
    // colour and a wider range there.
    for (int nr = 128; nr <= 132; ++nr) plat::setImage(nr, icons::statusLampPicture(nr));
    // Languages 1 to 4 become pictures 133 to 136, directly after the lamps.
    for (int l = 1; l <= 4; ++l) plat::setImage(132 + l, icons::languagePicture(l));
    createSignalPictures();
}

namespace icons {

// Gives a null image for a name that is not in the map, including every name before IconsLadenPr
// has run; callers can test it with isNull. The lookup does not insert anything, and the returned
// QImage shares its pixels with the stored one until one of them is changed.
QImage iconPicture(const std::string& fileName) {
    auto it = geladeneIcons.find(fileName);
    return it == geladeneIcons.end() ? QImage() : it->second;
}

// Unlike the menu pictures this one is 16 x 12 and works directly in pixels, without the scaled
// grid.
QImage languagePicture(int language) {
    static const Colour farben[5][3] = {{},
                                        {kPureBlack, rgb(255, 0, 0), rgb(255, 255, 0)},
                                        {rgb(0, 0, 255), kWhite, rgb(255, 0, 0)},
                                        {rgb(0, 255, 0), kWhite, rgb(255, 0, 0)},
                                        {rgb(0, 0, 255), kWhite, rgb(255, 0, 0)}};
    Sketch p(16, 12, kPureBlack);
    // An unknown language gives the plain black ground, not a null image.
    if (language < 1 || language > 4) return p.finish();
    if (language == 2) {
        // Blue ground with the white and red crosses, straight and diagonal.
        const Colour rot = rgb(200, 20, 40);
        p.fillPixels(0, 0, 16, 12, rgb(20, 40, 130));
        // Each diagonal is laid down broad in white and then thin in red, which leaves a white
        // border on both sides of the red.
        p.pen(kWhite, 3, false);
        p.pixelLine(0, 0, 16, 12);
        p.pixelLine(0, 12, 16, 0);
        p.pen(rot, 1, false);
        p.pixelLine(0, 0, 16, 12);
        p.pixelLine(0, 12, 16, 0);
        // The upright cross has to follow the diagonals, as it interrupts them in the middle.
        // White takes columns 6 to 9 and rows 4 to 7; red then takes 7 to 8 and 5 to 6, which
        // leaves one white pixel on each side. Both white bars come before both red ones, or the
        // second white bar would cut through the first red one.
        p.fillPixels(6, 0, 4, 12, kWhite);
        p.fillPixels(0, 4, 16, 4, kWhite);
        p.fillPixels(7, 0, 2, 12, rot);
        p.fillPixels(0, 5, 16, 2, rot);
        return p.finish();
    }
    // Three bands, across for language 1, upright (the last one pixel wider) for the others.
    for (int s = 0; s < 3; ++s)
        if (language == 1)
            p.fillPixels(0, s * 4, 16, 4, farben[language][s]);
        else
            p.fillPixels(s * 5, 0, 5 + (s == 2), 12, farben[language][s]);
    return p.finish();
}

// Takes the picture number itself, not an index: 130 gives entry 2, the bright red. Outside 128 to
// 132 the result is a null image, and the check has to stay ahead of the array access.
QImage statusLampPicture(int picture) {
    static const Colour farben[5] = {rgb(0, 190, 0), rgb(240, 200, 0), rgb(230, 0, 0), rgb(120, 0, 0),
                                     rgb(0, 60, 230)};
    if (picture < 128 || picture > 132) return QImage();
    Sketch p(16, 16);
    p.pen(kBlack);
    p.fill(farben[picture - 128]);
    p.ellipse({8, 8}, 6, 6);
    return p.finish();
}

// Searches the fixed table and not the loaded pictures, so it works before IconsLadenPr and does
// not tell whether a file replaced the drawing. The comparison is exact, capitals included.
Symbol symbolForFile(const std::string& fileName) {
    for (const IconFile& datei : kIconFiles)
        if (fileName == datei.name) return datei.symbol;
    return Symbol::None;
}

QImage drawSymbol(Symbol s, int size) {
    Sketch p(size, size);
    // Returns before anything is painted, yet with an image of the size asked for, so the result
    // is not the null image that iconPicture gives for an unknown name.
    if (s == Symbol::None) return p.finish();
    p.smooth();
    // Maps the 16 unit grid onto the image: at size 32 one unit covers two pixels, and at 16
    // exactly one. It has to come before paintSymbol, whose coordinates are all in grid units.
    p.scale(size / 16.0, size / 16.0);
    paintSymbol(p, s);
    return p.finish();
}

// The symbol keeps its 16 pixels and is centred, not enlarged. A cell of 24 leaves 4 pixels all
// round; in a cell of 25 the division drops the half, and the odd pixel goes to the right and the
// bottom.
QImage toolbarButtonPicture(Symbol s, int cellSize) {
    Sketch p(cellSize, cellSize);
    const int inset = (cellSize - 16) / 2;
    p.picture(inset, inset, drawSymbol(s, 16));
    return p.finish();
}

// The cells are counted from 0, as toolbarStrip counts them. A number without a case is not an
// error: it gives None, and the strip then shows a numbered plate there, for example in cells 0, 1
// and 4 to 7. Power off and power on are two separate cells, 10 and 34.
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

// Draws all cells side by side into one picture and builds a mask of the same size along with it.
// Both results replace whatever the caller's images held before.
void toolbarStrip(int cells, int cellSize, plat::Colour face, QImage& strip, QImage& mask) {
    Sketch bilder(cells * cellSize, cellSize, face);
    Sketch maske(cells * cellSize, cellSize, kWhite);
    const int inset = (cellSize - 16) / 2;
    for (int i = 0; i < cells; ++i) {
        const Symbol s = symbolForStripCell(i);
        // Both kinds of picture are 16 x 16, which is what the inset is reckoned for.
        const QImage pic = s == Symbol::None ? numberPlate(i) : drawSymbol(s, 16);
        // The picture over the button face; its mask leaves the rest of the cell transparent.
        bilder.picture(i * cellSize + inset, inset, pic);
        // Has to use the same position as the picture above, or the mask would uncover the wrong
        // pixels. With cells of 20 the inset is 2, and the picture of cell 3 starts at 62 in both
        // images.
        maske.picture(i * cellSize + inset, inset, plat::opaqueMask(pic, 40));
    }
    strip = bilder.finish();
    mask = maske.finish();
}

}  // namespace icons
