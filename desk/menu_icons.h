// The main window's menu and toolbar pictures, drawn by the program (16 x 16 units).
#pragma once
#include <QColor>
#include <QImage>
#include <string>

namespace menuicons {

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
// The picture of cell `cell` of the toolbar's picture strip (None: a numbered plate).
Symbol symbolForStripCell(int cell);
// The toolbar's picture strip over the button face, and its mask (white = transparent).
void toolbarStrip(int cells, int cellSize, const QColor& face, QImage& strip, QImage& mask);

}  // namespace menuicons
