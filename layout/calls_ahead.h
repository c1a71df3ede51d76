// Services the layout code needs from the programs around it (language texts, message
// boxes, the route combo, the address usage list, the view's scroll position, the worker's
// command queue). layout/ links no widget code: each program connects these hooks at
// start. An unconnected hook does the least: texts fall back to built-in German words,
// questions are answered "No", boxes go to the message log, lists are kept in memory.
#pragma once
#include <functional>
#include <string>
#include <vector>

struct LayoutHooks {
    // Language text n of the program's language file.
    std::function<std::string(int n)> text;
    // A message box with an OK button.
    std::function<void(const std::string& caption, const std::string& text)> messageBox;
    // A Yes/No question; true = Yes.
    std::function<bool(const std::string& caption, const std::string& text)> askYesNo;
    // The bus image and whether a bus is in use (assigned to an interface).
    std::function<int(int bus, int address)> busValue;
    std::function<bool(int bus)> busInUse;
    // Worker command "send bus data" (bus, address, value, 13) through the command queue.
    std::function<void(int bus, int address, int value, int source)> queueBusWrite;
    // Route combo of the toolbar (gadget 79): the items of every defined route.
    std::function<void(const std::vector<std::string>& items)> fillRouteCombo;
    // One line for the address usage list (gadget 88).
    std::function<void(const std::string& line)> addAddressListLine;
    // Loco name shown in controller n's loco field; false when the gadget does not exist.
    std::function<bool(int controller, std::string& name)> controllerLocoName;
    // Scroll area 2 of the main window.
    std::function<void(int x, int y)> setScrollPosition;
    std::function<bool()> mainWindowActive;
    // Status bar field 0 of the main window, centred; false when there is no status bar.
    std::function<bool(const std::string& text)> showPageStatus;
    // Size of the primary screen in pixels.
    std::function<void(int& width, int& height)> screenSize;
    // Lists of the operation that clearing the layout empties too (the loco choice list,
    // the pending bus writes, the marking list).
    std::function<void()> clearOperationLists;
    // Creation of the operation's own lists at start.
    std::function<void()> createOperationLists;
};

extern LayoutHooks layoutHooks;

// What the unconnected hooks keep, so that a program without a view (and the tests) can
// see the results.
extern std::vector<std::string> FahrstrassenComboEintraege;
extern std::vector<std::string> AdressListeZeilen;

// Hook calls with their defaults.
std::string layoutText(int n);
void layoutMessageBox(const std::string& caption, const std::string& text);
bool layoutAskYesNo(const std::string& caption, const std::string& text);
void layoutQueueBusWrite(int bus, int address, int value, int source);
// Value of the bus image (the desk's BusAbbild) for layout code such as the drawing; 0
// when no bus image is connected or bus/address lie outside 0..8 / 0..128.
int layoutBusValue(int bus, int address);
