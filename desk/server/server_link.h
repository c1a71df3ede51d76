// The desk's server folder: the protocol (server_protocol.h), the link (this header), the
// reports and the file transfers.
//
// The link to the layout server: connection, log-in, fetches of the operating state, the
// watchdog, the receive step, the reports and the file and database transfers.
#pragma once
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "desk/server/server_protocol.h"
#include "platform/clock.h"
#include "platform/tcp.h"

// ---- connection state
// Life: each log-in sets the link's state, its watchdog and the database check anew, each loss
// clears it (a server reconnect); ServerDateiName lives from the server's announcement to its
// download; FahrplanDateiName follows a timetable load or download; Empfangspuffer is each
// received message's; the report memory (what was last reported) is forgotten by every message
// received and by each log-in.
extern plat::TcpClient ServerVerbindung;
extern std::atomic<bool> ServerVerbunden;
extern std::atomic<bool> ServerAnmeldungLaeuft;
extern std::atomic<bool> GleisbildAktuell;
extern std::atomic<int32_t> GleisbildVomServerHolen;
extern plat::SharedDueTime LokDbPruefZeit;  // not set = none
extern plat::SharedDueTime ServerWachhundZeit;
extern plat::SharedDueTime ServerWiederholZeit;
extern std::atomic<bool> ServerNeuVerbinden;
extern std::string EigenerRechnerName;
extern std::string EigeneIpAdresse;
// The window thread's; it changes under timetableNameLock (setTimetableFileName), and a
// reader on another thread (the command engine's reloads) holds the lock.
extern std::string FahrplanDateiName;
extern std::mutex timetableNameLock;
void setTimetableFileName(const std::string& name);
// FahrplanDateiName as it stands, read under the lock (either thread).
std::string timetableFileName();
extern std::atomic<bool> FahrplanNachladen;
// The window thread, before it loads on FahrplanNachladen: the timetable the server named at the
// log-in becomes the current name now (it stays the loaded one's until then).
void takeServerTimetableName();
extern ServerPaket Empfangspuffer;  // the last received message
extern std::string ServerDateiName;
extern std::string locoDbFileName;  // "LokDB_V4.dat"

// Times of the link, in ms. Tests shorten them; the program keeps the defaults.
struct ServerTimes {
    int logInAnswer = 3000;          // wait for "Y1"
    int fetch = 1000;                // each fetch routine
    int wholeMessage = 400;          // completing one message
    int watchdogAfterLogIn = 40000;  // first keep-alive after a log-in
    int watchdogAlive = 5500;        // each next keep-alive
    int reconnect = 5000;            // reconnection attempts
    int fileLineSilence = 8000;      // file receiver: no data for this long ends it
    int missingFileWait = 600;
};
extern ServerTimes serverTimes;

// ---- connection and log-in
// GleisbildDateiName belongs to the window thread. A name learned on another thread (the
// worker's reconnection log-in or download, the command engine's reload) is handed over to it
// and arrives before the window messages that thread posts afterwards; on the window thread,
// or before the windows exist, it is set at once.
void setLayoutFileName(const std::string& name);
// The same for the other names the window thread owns (FahrplanDateiName,
// FahrstrassenDateiName): `work` runs on the window thread, handed over from another thread.
void onWindowThread(const std::function<void()>& work);
int NetzwerkStartenPr();
// The value of FensterMeldungGleisbildGeladen: how the server link named the layout. A
// download and a reconnection's log-in post it.
enum ServerLayoutNamed : int {
    LayoutReceived = 0,         // just written: loaded in any case
    LayoutFoundCurrent = 1,     // the server's layout, current here: loaded unless it is loaded
    LayoutFoundNotCurrent = 2,  // differs from the server's: the name returns to the loaded layout
    LayoutServerNewer = 3,      // the server's is newer: the user is asked whether it is fetched
};
// The question whether the server's newer layout is copied here: true for yes.
bool askLayoutFromServer();
// Counts what ends a question about the server's layout: a log-in, a lost or closed link, a
// layout file received. A question asked at one count has lost its cause at another.
extern std::atomic<uint32_t> serverLayoutEvents;
void ServerVerbindenPr(int ask);
// After a log-in the controllers and the bit setter show the server's bus image. The worker's
// bus evaluation writes the controllers' records too, so the window thread redraws them between
// two of its cycles: at once, or at a later pass of its loop while a cycle holds the tables.
// Window thread; does nothing unless a log-in asked for it.
void redrawFromBusImageWhenDue();
// After a log-in: the server is told the SX1 loco on every open controller (its put-on), and
// every slot loco on one is logged in anew.
void tellServerControllerLocos();
// A loco that stands on an open controller, as the controller windows hold it.
struct ControllerLoco {
    int controller = 0;
    int decoderKind = 0;
    std::string name;
    int address = 0;
};
// Gives the locos on the open controllers; the controller windows set it at start (the link sits
// below them and reads them through it). Unset, no controller holds a loco.
extern std::vector<ControllerLoco> (*controllerLocosForServer)();
// 1 once a load has read an action line; never set back. The worker's, as the timetable.
extern int8_t FahrplanGeladen;
// One whole message into Empfangspuffer: 1, else 0.
int ServerBlockLesenPr();
void BusAbbildHolenPr();
void ServerStatusHolenPr();
void FahrplanNameHolenPr();
void BlockZustaendeHolenPr();
void TasterZustaendeHolenPr();
// The watchdog step of each worker cycle.
void serverWatchdogStep();
// The worker stood still for `ms` (the desk stopped it, e.g. around a file dialog): the
// keep-alives the server sent meanwhile still wait unread, so the watch moves on by that time.
void serverWatchPaused(uint64_t ms);
// Closes the link (program end, tests).
void serverDisconnect();

// ---- sending
// Sends one message while logged in (or during the log-in's own exchange); false when nothing
// went out. A connection the server closed, or a send that fails or stops short, is a lost link
// at once.
bool serverSend(const ServerPaket& p);
bool serverSendRaw(const std::string& bytes);
// The server closed the connection, or an error ended it (also while its last messages still
// wait to be read).
bool serverConnectionClosed();
// The link is lost (the watchdog's silence, a closed connection, a failed or short send): the
// loss is logged (the server's silence, or the broken link: text kTextLinkBroken) and shown,
// every input is refused from now on and the watchdog logs in again. Once per loss, from either
// thread.
constexpr int kTextLinkBroken = 768;
void serverLinkLost(bool silence = false);

// ---- receiving (the worker's receive step, desk/worker/server_receive.cpp; the window thread
// adds log-ins, so the list and its procedures are declared with the link)
// Slot log-ins of locos on open controllers, sent one at a time by the receive step; an entry
// leaves when the server assigns its controller a slot. The window thread adds one when it puts
// a slot loco on a controller while the worker sends, removes and refills them: every access
// holds serverLogInLock. The refill reads each controller's loco name, decoder system, address
// and open bit, so whoever changes those changes them under the same lock.
struct ServerAnmeldungDaten {
    uint8_t gesendet = 0;
    uint8_t format = 0;    // decoder format
    int16_t lokIndex = 0;  // in LokListe
    int16_t regler = 0;    // controller 1..60
};
// Life: refilled by worker command 63 (queued at the start and by a database arrival) and when
// the server reports its port running; a database arrival empties it first (its entries name
// their locos by their places in the list).
extern std::vector<ServerAnmeldungDaten> ServerAnmeldeListe;
extern std::mutex serverLogInLock;
template <typename F>
void withServerLogInsLocked(F f) {
    std::lock_guard<std::mutex> l(serverLogInLock);
    f();
}
void clearServerLogIns();
// Empties the list and adds the log-in of every open controller's slot loco in one step; with
// `running` the port state becomes 5 (ComZustandLetzter) inside that step, so that a log-in the
// window thread adds is never missed nor doubled.
void refillServerLogIns(bool running);
// While the port runs (state 5): adds this log-in unless the list holds it.
void logInWhileServerRuns(uint8_t format, int16_t locoIndex, int16_t controller);
// Adds the log-in of controller c's loco (found in LokListe by name and address) unless the
// list holds it already. The caller holds serverLogInLock.
void addServerLogInLocked(int controller);
// Takes controller c's log-ins out of the list: it asks for no slot any more (its loco changed,
// it let its loco go). The caller holds serverLogInLock.
void dropServerLogInsLocked(int controller);
void ServerPaketEmpfangenPr();
// Applies a message already in hand (the receive step after reading it).
void applyServerPaket(const ServerPaket& p);

// ---- reports
// 1 when the report went out now (not when it repeats the last one or the link is down).
int ServerZustandMeldenPr(int code, int b1, int b2, int w3, int w5);
// A report of the desk's own change: true when the server has it (sent now, the last report said
// it already, or no server is named), false when it could not go out.
bool reportToServer(int code, int b1, int b2, int w3, int w5);
// The bus-data report of a value the desk put on a bus: true when the server has it (sent now, or
// the last report already said it, or no server is named), false when it could not go out.
bool reportBusValue(int bus, int address, int value);
int ServerBlockMeldenPr(int block, int subCode, const std::string& text, int flag);
int SignalAutomatikMeldenPr(int tell);
// The display-text sender; returns true when the text went out.
bool sendDisplayText(int display, const std::string& text);
// The drawing's report of a display text: true when the server has it (sent now, sent before, or
// no server is named), false when it could not go out; the log-in sends such texts again.
bool displayTextReported(int display, const std::string& text);
// After a log-in: every display whose drawn text the server does not have yet is told it.
void sendUnreportedDisplayTexts();
// A display text the server sent: the drawing does not send it back.
void displayTextFromServer(int display, const std::string& text);
// A new run: no server has a display text from the desk nor has said one.
void forgetDisplayTextsSent();
// Code, b1, b2 of the last report asked for (the evaluation's repeat check).
bool serverReportRepeats(int code, int b1, int b2);
// The settings changed the server's name or port (the worker stopped): the link to the old server
// is closed, what that server held is forgotten as at a new run, and the watchdog logs in to the
// new one, which is sent the texts the displays show (no server named: the status bar says so).
void serverAddressChanged();
// The settings were taken over with the same server: a link that is down is tried again at once
// (and a failure said), a link that is up stays.
void reconnectIfDown();
// A server is named in the preferences: the desk is its client. Without one the desk works
// alone, and nothing waits for a link.
bool serverConfigured();
// The user answered No when asked whether to connect: the desk is not linked by choice, which
// says nothing of whether the server answers. Cleared by the next attempt.
bool serverConnectionDeclined();
// A server is named, but the desk is not logged in to it: what would go to it is refused. A
// connection the server closed counts as lost here at once.
bool serverLinkDown();
// Forgets the last report, so the next one goes out (every received message does this).
void forgetLastServerReport();
extern std::atomic<bool> signalsFollowBlocksOn;  // "signals follow blocks"
// The drawers' reports (program services reportSignal, reportLed): "J" with the aspect of a
// signal without an address of its own, "L" with an LED's changed state.
void reportSignalAspect(int signal, int aspect);
// True when the server has the state (told now or before, or no server is named).
bool reportLedState(int led, int state);

// ---- files and database
int ServerDateiAnfordernPr(int menu, int value);
// The same without the question, for a request the user already agreed to (the worker's
// database request after the window thread asked): the worker never waits on a requester.
int requestServerFile(int menu, int value, bool fragen);
// mode 0 layout (with its route file), 1 timetable. 1 when the file arrived completely.
int ServerDateiEmpfangenPr(const std::string& name, int mode);
// The sending side of the same exchange: mode 0 the layout file `nameOrText` with the route
// file beside it, 1 a timetable, each line waiting for its acknowledgement; mode 2 the text
// of display `display`. 1 when everything went out and was acknowledged.
int ServerDateiSendenPr(int display, const std::string& nameOrText, int mode);
// The same with the received lines from `nextLine` (the connection in ServerDateiEmpfangenPr,
// a buffer in the fuzz target); nextLine gives false when the transfer broke off.
int receiveServerFile(const std::string& name, int mode,
                      const std::function<bool(std::string& text)>& nextLine);
// What a file the server names is meant to be.
enum class ServerFileKind { Layout, Routes, Timetable };
// The file a name the server supplies stands for, as the desk names it ("Stellwerk\x.bws"),
// or "" when the server may not name it. A layout must end in ".bws" and its route file in
// ".fs", both in "Stellwerk\" or a folder below it; a timetable must end in ".fp3", in
// "Fahrplan\" or below. A bare file name lies in that folder. Absolute names, drive letters,
// ".." and control characters never pass; `toWrite` also refuses the files the installation
// ships, which the server may never replace.
std::string serverFilePath(const std::string& name, ServerFileKind kind, bool toWrite);
// Logs (and so shows in the status bar) that the server named a file it may not name.
void refuseServerFileName(const std::string& name);
// The server's layout, named `name`, bears the name of a file the installation ships, `file`
// (never written over from the server): the user is told which file, why and what to do, in a
// box and in the log. `newer`: the log-in found the server's file newer than the one here.
void refuseShippedLayout(const std::string& name, const std::string& file, bool newer);
// The backup name of a file about to be replaced: name without extension + "_SV" + 001..999 +
// the extension in lower case; empty when all numbers are taken.
std::string backupName(const std::string& path);
// "D" sub-codes (announcements and database pieces) from the receive step.
void serverFileMessage(const ServerPaket& p);
// Server files offered for download: the entry chosen in window 51; emptying the offered list.
// Window thread only.
extern int32_t serverFileChoice;
extern std::string serverFileChosen;
void serverFileOfferClear();

// The command station's port state as the server last reported it; 5 = running.
extern std::atomic<int> ComZustandLetzter;

// ---- what the link's reports and fetches hand on (defined by the subsystems above) ----------
// The handheld step of ServerZustandMeldenPr for a report (code, b1 = address, b2 = value)
// (desk/locos/handhelds.cpp).
void handheldReportStep(int code, int b1, int b2);
// Switches the timetable (desk/timetable/timetable_switching.cpp).
int FahrplanSchaltenPr(int act, int tell);
// Makes the desk's track power agree with button 5 (desk/worker/track_power.cpp).
int ZentraleEinAusPr(int tell);
// Every controller driving an SX1 loco shows its loco's byte as the bus image now holds it
// (desk/locos/controller_commands.cpp).
void showSx1ControllersFromBusImage();
// Every switched-on row of the bit setter shows its byte as the bus image now holds it
// (desk/windows/bit_setter.cpp).
void showBitSetterRowsFromBusImage();
