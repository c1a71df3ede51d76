// The pictures of the programs' menus and toolbars: the icon files of the installation's
// "Common\ICONS" folder, each with a drawn form that stands in when the file is missing, the
// language items' flags and the toolbar's picture strip. Drawn at 16 x 16 units.
#pragma once
#include <string>

#include "platform/image.h"

// Loads the icon files (a missing one is drawn instead), sets image 278 (the help item),
// images 133..136 (the four language items) and the diagram's signal pictures.
void IconsLadenPr();

namespace icons {

// The picture of icon file `fileName` as IconsLadenPr loaded it; null for an unknown name.
QImage iconPicture(const std::string& fileName);
// The small flag of language 1..4 (16 x 12).
QImage languagePicture(int language);
// The status bar's lamps of the interface ports and the server link, pictures 128-132: 128
// green (port running), 129 yellow, 130 red (port state 2, the link's beat), 131 dark red (the
// link's other beat, or lost), 132 blue (no answer); any other number gives an empty picture.
QImage statusLampPicture(int picture);

enum class Symbol {
    None,
    OpenLayout,
    OpenTimetable,
    Settings,
    PowerOff,
    PowerOn,
    Controller,
    BitSetter,
    TimetableRun,
    TimetableRestart,
    TimetableWindow,
    Stop,
    AddressList,
    RouteList,
    SequenceList,
    ClientList,
    Messages,
    BusList,
    BusMonitor,
    SignalsFollowBlocks,
    BlockDialog,
    CancelRoutes,
    TurnoutFeedback,
    RouteRequest,
    RouteRelease,
    RouteByMouse,
    Display,
    MultipleTraction,
    Clock,
    Help,
    Exit,
    Printer,
    New,
    Open,
    Disk,
    TurnoutStraight,
    TurnoutDiverging,
    TurnoutToggle,
    SignalStop,
    SignalClear,
    SignalToggle,
    Counter,
    Flag,
    TimerStop,
    TimetableEdit,
    Loco,
};

// The picture an icon file of the menus stands for (None for an unknown name).
Symbol symbolForFile(const std::string& fileName);
// The picture drawn at size x size pixels on a transparent ground.
QImage drawSymbol(Symbol s, int size);
// The 16-pixel picture centred in a transparent toolbar button cell of cellSize pixels.
QImage toolbarButtonPicture(Symbol s, int cellSize);
// The picture of cell `cell` of the toolbar's picture strip (None: a numbered plate).
Symbol symbolForStripCell(int cell);
// The toolbar's picture strip over the button face, and its mask (white = transparent).
void toolbarStrip(int cells, int cellSize, plat::Colour face, QImage& strip, QImage& mask);

}  // namespace icons
