// The one call every program makes at start to connect the program services of
// layout/services.h: the GUI forms are the same for every program and are made here; what
// only the program itself has (its window and gadget numbers, its bus image and interface
// table, its worker queue, its server link) it hands in as ProgramParts.
#pragma once
#include <functional>
#include <string>

struct ProgramParts {
    // The main window and its gadgets; -1 where the program has none.
    // Receives window message 1166; "active" means this one; owns every other window and
    // requester of the program.
    int mainWindow = -1;
    int statusBar = -1;      // the main window's status bar
    int toolbar = -1;        // the main window's toolbar
    int diagramScroll = -1;  // scroll area around the diagram
    int routeCombo = -1;     // the toolbar's route combo
    int addressList = -1;    // list of the address usage window
    int messageWindow = -1;  // message window, its list and its "hold" toggle
    int messageList = -1;
    int messagePause = -1;
    int messageField = 6;  // status bar field of the log line

    // The bus image value 0..255, the bus-in-use flag of the interface table, worker
    // command "send bus data" through the program's queue.
    std::function<int(int bus, int address)> busValue;
    std::function<bool(int bus)> busInUse;
    std::function<void(int bus, int address, int value, int source)> queueBusWrite;
    // Reports to the server (signal aspect, LED state, display text).
    std::function<void(int signal, int aspect)> reportSignal;
    std::function<bool(int led, int state)> reportLed;
    std::function<bool(int display, const std::string& text)> reportDisplayText;
    // State notification for the handhelds after an object is drawn (code, object, state).
    std::function<void(int code, int object, int state)> handheldNotification;
    // Loco name in controller n's loco field; false when there is none.
    std::function<bool(int controller, std::string& name)> controllerLocoField;
    // The program's operation lists, made anew at start and emptied with the layout.
    std::function<void()> createOperationLists;
    std::function<void()> clearOperationLists;
    // The timetable editor shows its current sequence again (grid, sequence field, chooser).
    std::function<void()> showTimetable;
    // Runs on the window thread after the services changed a toolbar button's state (the desk
    // redraws its track-power picture). May be empty.
    std::function<void(int button)> toolbarButtonChanged;
};

// Connects every service of layout/services.h: the GUI forms for the main window `parts`
// names, and the program's own parts. Also makes the message log the sink of library
// messages. Called on the window thread before any other thread starts.
void connectProgramServices(const ProgramParts& parts);
