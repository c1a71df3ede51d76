// Connection to the layout server, log-in with the date comparison of the layout file, the
// fetches of the operating state, the watchdog and the senders.
#include "desk/server/server_link.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "common/message_log.h"
#include "common/shared_preferences.h"
#include "desk/base/globals.h"
#include "desk/base/worker.h"
#include "desk/server/server_state.h"
#include "layout/draw_diagram.h"
#include "layout/operation_state.h"
#include "layout/services.h"
#include "layout/tables.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/gui.h"
#include "platform/paths.h"
#include "platform/text.h"

plat::TcpClient ServerVerbindung;
std::atomic<bool> ServerVerbunden{false};
std::atomic<bool> ServerAnmeldungLaeuft{false};
std::atomic<bool> GleisbildAktuell{false};
std::atomic<int32_t> GleisbildVomServerHolen{0};
plat::SharedDueTime LokDbPruefZeit;
plat::SharedDueTime ServerWachhundZeit;
plat::SharedDueTime ServerWiederholZeit;
std::atomic<bool> ServerNeuVerbinden{false};
std::string EigenerRechnerName;
std::string EigeneIpAdresse;
std::string FahrplanDateiName;
int8_t FahrplanGeladen = 0;
std::mutex timetableNameLock;
std::vector<ControllerLoco> (*controllerLocosForServer)() = nullptr;

void setTimetableFileName(const std::string& name) {
    std::lock_guard<std::mutex> l(timetableNameLock);
    FahrplanDateiName = name;
}

std::string timetableFileName() {
    std::lock_guard<std::mutex> l(timetableNameLock);
    return FahrplanDateiName;
}

namespace {
// The timetable the server runs, named by the last log-in, until the window thread loads it.
std::string serverTimetableName;
// A log-in the server left unanswered has been logged; until a log-in is answered.
std::atomic<bool> logInUnansweredSaid{false};
// What the last name fetch said of a file the desk lacks: said once, not at every reconnect.
std::string missingTimetableSaid;
}  // namespace

void takeServerTimetableName() {
    std::lock_guard<std::mutex> l(timetableNameLock);
    if (serverTimetableName.empty()) return;
    FahrplanDateiName = serverTimetableName;
    serverTimetableName.clear();
}
std::atomic<bool> FahrplanNachladen{false};
ServerPaket Empfangspuffer;
std::string ServerDateiName;
std::string locoDbFileName = "LokDB_V4.dat";
ServerTimes serverTimes;
std::atomic<bool> signalsFollowBlocksOn{false};
std::atomic<uint32_t> serverLayoutEvents{0};

// Receiving and the connection's replacement are one thread's at a time; sends have a lock
// of their own so that a report never waits for a log-in's answers.
std::recursive_mutex serverReceiveLock;
namespace {
std::recursive_mutex sendLock;
std::mutex reportLock;
std::array<uint8_t, lay::Report::Compared> lastReport{};  // the last report that went out
std::array<int, 3> lastReportAsked{};                     // code, b1, b2 of the last report asked for
// Toolbar button 7 (timetable running) as the status fetch just set it; the name fetch that
// follows it in every log-in tells whether the timetable runs.
std::atomic<bool> timetableButtonDown{false};
// Set when the user named another server: its first failed attempt says so.
std::atomic<bool> newServerAttempt{false};
std::atomic<bool> connectionDeclined{false};
// A log-in has set the bus image; the controllers and the bit setter are yet to show it.
std::atomic<bool> busImageRedrawDue{false};

plat::DueTime ab(int ms) {
    return plat::DueTime::after(static_cast<uint64_t>(std::max(0, ms)));
}
bool isPast(const plat::DueTime& deadline) {
    return deadline.passed();
}

// Reads whole messages for up to ms and hands each, in Empfangspuffer, to `ends`, which takes
// what it waits for and says whether the wait is over; false when the time ran out first.
bool awaitMessages(int ms, const std::function<bool()>& ends) {
    const plat::DueTime ende = ab(ms);
    while (!isPast(ende)) {
        if (ServerBlockLesenPr() != 1) {
            // A closed connection answers nothing more: the wait is over at once.
            if (ServerVerbindung.bytesWaiting() < 0) return false;
            plat::sleepMs(1);
            continue;
        }
        if (ends()) return true;
    }
    return false;
}

// For an answer that must come first: any message ends the wait.
bool firstMessage() {
    return true;
}
}  // namespace

bool serverSend(const ServerPaket& p) {
    return serverSendRaw(p.bytes());
}

bool serverSendRaw(const std::string& bytes) {
    std::lock_guard<std::recursive_mutex> l(sendLock);
    if (!ServerVerbindung.isOpen()) return false;
    // Nothing goes out while the desk is not logged in, except the log-in's own exchange: a link
    // counted as lost carries nothing until the next log-in.
    if (!ServerVerbunden.load() && !ServerAnmeldungLaeuft.load()) return false;
    // A connection the server closed takes a first send without a word and loses it: it is
    // known closed before anything is sent.
    if (serverConnectionClosed() || ServerVerbindung.send(bytes, 2000) != plat::TcpStatus::Ok) {
        serverLinkLost();
        return false;
    }
    return true;
}

bool serverConnectionClosed() {
    return ServerVerbindung.isOpen() && ServerVerbindung.peerClosed();
}

void serverLinkLost(bool silence) {
    // Once per loss, whoever notices it first (the watchdog, the receive step, a send, an input).
    if (!ServerVerbunden.exchange(false)) return;
    beepSound(2200, 600);
    ProtokollMeldungPr(silence ? messageText(486) : messageText(768));
    ++serverLayoutEvents;
    setStatusText(1, "");
    setStatusPicture(2, 131);
    setStatusText(4, "");
    ServerWiederholZeit.store(ab(serverTimes.reconnect));
    ServerNeuVerbinden = true;
}

void redrawFromBusImageWhenDue() {
    if (!busImageRedrawDue.exchange(false)) return;
    const bool drawn = readWorkerTables([] {
        showSx1ControllersFromBusImage();
        showBitSetterRowsFromBusImage();
    });
    if (!drawn) busImageRedrawDue = true;
}

void onWindowThread(const std::function<void()>& work) {
    if (plat::guiReady() && !plat::isGuiThread())
        plat::runOnGuiThread(work);
    else
        work();
}

void setLayoutFileName(const std::string& name) {
    onWindowThread([name] { GleisbildDateiName = name; });
}

int NetzwerkStartenPr() {
    if (!plat::networkStart()) {
        setStatusText(1, messageText(359));
        return 0;
    }
    EigeneIpAdresse = plat::localFirstAddress();
    EigenerRechnerName = plat::localHostName();
    ServerVerbindenPr(1);
    return 0;
}

void serverDisconnect() {
    std::lock_guard<std::recursive_mutex> r(serverReceiveLock);
    std::lock_guard<std::recursive_mutex> s(sendLock);
    ServerVerbindung.close();
    ServerVerbunden = false;
    ++serverLayoutEvents;
}

int ServerBlockLesenPr() {
    std::lock_guard<std::recursive_mutex> r(serverReceiveLock);
    if (!ServerVerbindung.isOpen() || ServerVerbindung.bytesWaiting() <= 0) return 0;
    const plat::DueTime ende = ab(serverTimes.wholeMessage);
    size_t gesammelt = 0;
    ServerPaket p;
    while (gesammelt < static_cast<size_t>(kServerPaketSize)) {
        size_t n = 0;
        const auto st = ServerVerbindung.receive(p.data(), kServerPaketSize, gesammelt,
                                                 kServerPaketSize - gesammelt, n, 1);
        gesammelt += n;
        if (gesammelt >= static_cast<size_t>(kServerPaketSize)) break;
        if (st == plat::TcpStatus::Closed || st == plat::TcpStatus::Failed || isPast(ende)) return 0;
        if (n == 0) plat::sleepMs(1);
    }
    Empfangspuffer = p;
    return 1;
}

void refuseShippedLayout(const std::string& name, const std::string& file, bool newer) {
    ProtokollMeldungPr(messageText(562) + name);
    showMessageBox(languageText(360),
                   file + "\n\n" + languageText(newer ? 693 : 788) + "\n\n" + languageText(676));
}

bool askLayoutFromServer() {
    return askYesNo(languageText(360), languageText(361) + "     \n\n" + languageText(362));
}

bool serverConfigured() {
    return !ClientServerName.empty() && ClientServerPort >= 1 && ClientServerPort <= 65535;
}

bool serverConnectionDeclined() {
    return connectionDeclined.load();
}

bool serverLinkDown() {
    if (!serverConfigured()) return false;
    // A closed connection counts as lost the moment anything asks, not when the watchdog fires.
    if (ServerVerbunden.load() && !ServerAnmeldungLaeuft.load() && serverConnectionClosed()) serverLinkLost();
    return !ServerVerbunden.load();
}

void ServerVerbindenPr(int ask) {
    const std::string host = ClientServerName;
    const int port = ClientServerPort;
    auto schluss = [] { ServerWachhundZeit.store(ab(serverTimes.watchdogAfterLogIn)); };
    connectionDeclined = false;
    if (!serverConfigured()) {
        setStatusText(1, messageText(785));
        setStatusText(4, messageText(790));
        ServerVerbunden = false;
        schluss();
        return;
    }
    if (ask == 1 && !askYesNo(languageText(777), languageText(778) + host + languageText(779) +
                                                     std::to_string(port) + languageText(776))) {
        setStatusText(1, messageText(783));
        ServerVerbunden = false;
        connectionDeclined = true;
        schluss();
        return;
    }
    std::lock_guard<std::recursive_mutex> r(serverReceiveLock);
    plat::TcpStatus st;
    {
        std::lock_guard<std::recursive_mutex> s(sendLock);
        if (ServerVerbindung.isOpen()) {
            ServerVerbindung.close();
            plat::sleepMs(200);
        }
        st = ServerVerbindung.connect(host, static_cast<uint16_t>(port), 3000);
    }
    if (st != plat::TcpStatus::Ok) {
        // A failed attempt of the watchdog leaves the status bar showing the loss.
        if (ask == 1) {
            showMessageBox(languageText(777), languageText(780) + "\n\n" + languageText(781) + "\n\n" +
                                                  languageText(789) + "\n\n" + languageText(782) + "\n");
            ServerVerbunden = false;
            setStatusText(1, messageText(784));
            setStatusText(4, messageText(783));
        }
        schluss();
        return;
    }
    // A lost link is tried again until a log-in succeeds, not only until a connection opens:
    // a server that accepts but does not answer yet (still starting) is asked once more later.
    newServerAttempt = false;
    ServerAnmeldungLaeuft = true;
    serverSend(proto::logIn(EigenerRechnerName));
    proto::LogInAnswer antwort;
    if (!awaitMessages(serverTimes.logInAnswer, firstMessage) ||
        !proto::logInAnswer(Empfangspuffer, antwort)) {
        ServerAnmeldungLaeuft = false;
        // Said once: the watchdog's attempts that follow every 5 s find the same.
        if (!logInUnansweredSaid.exchange(true)) ProtokollMeldungPr(messageText(746));
        schluss();
        return;
    }
    logInUnansweredSaid = false;
    // Another log-in: what the server said before is its state no longer; its fetches say it anew,
    // and whether the layout here is the server's is found anew below.
    serverstate::forgetAll();
    // Nor has this server been told anything yet: the next report goes out whatever came before.
    forgetLastServerReport();
    GleisbildAktuell = false;
    ++serverLayoutEvents;
    // A local file of the installation's own may be compared and read, but the server's copy
    // is neither offered nor fetched for it.
    const std::string kandidat =
        antwort.name.empty() ? std::string()
                             : serverFilePath("Stellwerk\\" + antwort.name, ServerFileKind::Layout, false);
    const bool holbar = !kandidat.empty() && !serverFilePath(kandidat, ServerFileKind::Layout, true).empty();
    // How this log-in named the server's layout (none: the name stays as it was).
    int benannt = -1;
    if (kandidat.empty()) {
        refuseServerFileName(antwort.name);
    } else if (plat::fileExists(kandidat)) {
        setLayoutFileName(kandidat);
        benannt = LayoutFoundNotCurrent;
        const int64_t s = antwort.date;
        const int64_t m = plat::fileModificationDate(kandidat);
        const int64_t c = plat::fileCreationDate(kandidat);
        if (s > m && !holbar) {
            refuseShippedLayout(antwort.name, kandidat, true);
        } else if (s > m) {
            // Only the window thread asks: a reconnection on the worker hands the question to it,
            // so that a layout changed on the server while the link was down is offered.
            if (onWorkerThread())
                benannt = LayoutServerNewer;
            else if (ask == 1 && askLayoutFromServer())
                GleisbildVomServerHolen = 1;
        } else if (s == m) {
            GleisbildAktuell = true;
            benannt = LayoutFoundCurrent;
        } else if (c < m) {
            showMessageBox(languageText(360), languageText(449) + "\n\n" + languageText(363) + "    ");
        } else if (c == m) {
            GleisbildAktuell = true;
            benannt = LayoutFoundCurrent;
        }
    } else if (!holbar) {
        refuseShippedLayout(antwort.name, kandidat, false);  // not even asked for
    } else {
        serverSend(proto::yRequest(request::StellwerkQuittung));
        plat::sleepMs(serverTimes.missingFileWait);
        if (ServerDateiEmpfangenPr(kandidat, 0) == 1) {
            GleisbildAktuell = true;
            setLayoutFileName(kandidat);
            benannt = LayoutReceived;
        }
    }
    if (GleisbildVomServerHolen == 0) {
        const int64_t groesse = plat::fileSize(locoDbFileName);
        // The answer carries the count in one byte: a database of 256 records or more always
        // counts as differing.
        if (groesse < 0 || groesse / lay::Datei::RecordSize != antwort.locoDbRecords)
            LokDbPruefZeit.store(ab(5000));
        plat::sleepMs(10);
        BusAbbildHolenPr();
        ServerStatusHolenPr();
        FahrplanNameHolenPr();
        BlockZustaendeHolenPr();
        TasterZustaendeHolenPr();
        // The bus image is the server's now: a controller shows its loco as the server has it,
        // not as it stood when the link was lost. The controllers and the bit setter are the
        // window thread's: a reconnection on the worker hands their redrawing to it.
        busImageRedrawDue = true;
        onWindowThread(redrawFromBusImageWhenDue);
    }
    // A server that closed the connection during the exchange has logged nothing in: its answers
    // are not the state of a link, and the next attempt follows.
    if (serverConnectionClosed()) {
        ServerAnmeldungLaeuft = false;
        ServerNeuVerbinden = true;
        ServerWiederholZeit.store(ab(serverTimes.reconnect));
        schluss();
        return;
    }
    ServerVerbunden = true;
    ServerNeuVerbinden = false;
    // What the desk drew in an outage and could not report goes to the server now, and the server
    // (perhaps started anew) learns at once which loco stands on each controller.
    sendUnreportedDisplayTexts();
    tellServerControllerLocos();
    setStatusText(1, "C: " + EigenerRechnerName);
    setStatusText(4, "");  // an earlier attempt's "offline" or "no server" is over
    ServerAnmeldungLaeuft = false;
    schluss();
    // At start the window thread opens the named layout itself. After a reconnection of the
    // worker the name would otherwise stand on another layout than the tables hold, and the
    // operating state would later be saved under it: the window thread decides, behind the name.
    if (onWorkerThread() && benannt >= 0) postMainWindowMessage(FensterMeldungGleisbildGeladen, benannt);
}

void tellServerControllerLocos() {
    std::vector<std::array<int, 3>> putOns;  // loco index, address, controller
    withServerLogInsLocked([&] {
        if (!controllerLocosForServer) return;
        for (const ControllerLoco& c : controllerLocosForServer()) {
            if (c.decoderKind != 0) continue;
            const std::string& name = c.name;
            const int adresse = c.address;
            if (name.empty() || adresse < 1 || adresse > 109) continue;
            const auto lok = std::find_if(LokListe.begin(), LokListe.end(), [&](const LokDaten& l) {
                return l.name == name && l.adresse == adresse;
            });
            if (lok != LokListe.end())
                putOns.push_back({static_cast<int>(lok - LokListe.begin()), adresse, c.controller});
        }
    });
    for (const auto& p : putOns) serverSend(proto::locoSlot(10, p[0], p[1], p[2]));
    // Every slot loco on an open controller is logged in anew, one after the other: a log-in sent
    // on an earlier link, or asked for in an outage, has no answer to wait for on this one.
    refillServerLogIns(false);
    withServerLogInsLocked([] {
        for (ServerAnmeldungDaten& e : ServerAnmeldeListe) e.gesendet = 0;
    });
}

void BusAbbildHolenPr() {
    std::lock_guard<std::recursive_mutex> r(serverReceiveLock);
    serverSend(proto::yRequest(request::BusAbbild));
    serverstate::forgetBusImage();
    awaitMessages(serverTimes.fetch, [] {
        proto::BusImage werte{};
        if (!proto::busImage(Empfangspuffer, werte)) return false;
        constexpr int adressen = lay::BusAbbild::Addresses;
        for (int b = 0; b < lay::BusAbbild::Buses; ++b)
            for (int a = 0; a < adressen; ++a) {
                const int v = werte[static_cast<size_t>(b * adressen + a)];
                setBusByte(b, a, v);
                serverstate::busValue(b, a, v);
            }
        return true;
    });
}

void ServerStatusHolenPr() {
    std::lock_guard<std::recursive_mutex> r(serverReceiveLock);
    serverSend(proto::yRequest(request::Status));
    awaitMessages(serverTimes.fetch, [] {
        proto::StatusAnswer st;
        if (!proto::status(Empfangspuffer, st)) return false;
        setToolbarButton(5, st.trackPower);
        ZentraleEinAusPr(0);
        setToolbarButton(7, st.timetableRunning);
        timetableButtonDown = st.timetableRunning != 0;
        FahrplanSchaltenPr(1, 0);
        setToolbarButton(18, st.signalsFollowBlocks);
        SignalAutomatikMeldenPr(0);
        return true;
    });
}

void FahrplanNameHolenPr() {
    std::lock_guard<std::recursive_mutex> r(serverReceiveLock);
    serverSend(proto::yRequest(request::FahrplanName));
    if (!awaitMessages(serverTimes.fetch, firstMessage) ||
        !proto::isRequest(Empfangspuffer, request::FahrplanName))
        return;
    std::string name;
    proto::yText(Empfangspuffer, name);
    if (name.empty()) return;
    const std::string pfad = serverFilePath("Fahrplan\\" + name, ServerFileKind::Timetable, false);
    if (pfad.empty()) {
        MeldungEinreihenPr(messageText(562) + name);
        return;
    }
    const bool da = plat::fileExists(pfad);
    bool geladen = false;
    {
        std::lock_guard<std::mutex> l(timetableNameLock);
        geladen = da && FahrplanDateiName == pfad && FahrplanGeladen != 0;
        // The name becomes the current timetable's only with its load: a file missing here
        // leaves the loaded timetable and its name as they are.
        if (da && !geladen) serverTimetableName = pfad;
    }
    // The timetable loaded here is the one the server runs (a reconnection): nothing to load
    // again, and nothing that happened to log again.
    if (geladen) return;
    if (da) {
        missingTimetableSaid.clear();
        FahrplanNachladen = true;
        MeldungEinreihenPr(messageText(400) + name + "  " + messageText(167));
        MeldungEinreihenPr(messageText(400) + name + messageText(timetableButtonDown ? 401 : 402));
    } else if (missingTimetableSaid != pfad) {
        missingTimetableSaid = pfad;
        MeldungEinreihenPr(messageText(400) + name + "  " + messageText(168));
    }
}

void BlockZustaendeHolenPr() {
    std::lock_guard<std::recursive_mutex> r(serverReceiveLock);
    serverSend(proto::yRequest(request::Block));
    serverstate::forgetBlocks();
    awaitMessages(serverTimes.fetch, [] {
        proto::BlockStates bz;
        if (!proto::blockStates(Empfangspuffer, bz)) return false;
        if (bz.isLast()) return true;
        for (int i = 1; i <= lay::BlockZustaende::EntryCount; ++i) {
            const int b = bz.start + i;
            const auto& e = bz.entries[static_cast<size_t>(i - 1)];
            // Kept also for a block the tables do not hold yet: a layout opened later shows it.
            serverstate::block(b, e.state, e.state != 0 ? &e.text : nullptr);
            if (!blockInUse(b)) continue;
            BlockTabelle[static_cast<size_t>(b)].zustand = static_cast<int8_t>(e.state);
            if (e.state != 0) BlockTabelle[static_cast<size_t>(b)].angezeigteLok = e.text;
        }
        return false;
    });
}

void TasterZustaendeHolenPr() {
    std::lock_guard<std::recursive_mutex> r(serverReceiveLock);
    serverSend(proto::yRequest(request::Taster));
    auto phase = [](uint8_t c, int max, const std::function<void(int, int)>& set) {
        awaitMessages(serverTimes.fetch, [&] {
            int s = 0;
            const uint8_t* werte = nullptr;
            if (!proto::statesFrom(Empfangspuffer, c, s, werte)) return false;
            if (s > lay::TasterZustaende::LastStart) return true;  // the LED answers end the same way
            // Every state the answer holds is the state, a zero too: after a reconnection a lamp
            // the server reports off goes off.
            for (int i = 0; i < lay::TasterZustaende::Count; ++i)
                if (s + i >= 1 && s + i <= max) set(s + i, werte[i]);
            return false;
        });
    };
    serverstate::forgetButtonsAndLeds();
    phase(code::TasterZustaende, kMaxDiagramButton, [](int n, int v) {
        serverstate::button(n, v);
        if (buttonInCapacity(n)) TasterTabelle[static_cast<size_t>(n)].zustand = static_cast<int8_t>(v);
    });
    awaitMessages(serverTimes.fetch, [] {
        proto::PortStates ports;
        if (!proto::portStates(Empfangspuffer, ports)) return false;
        for (const auto& ps : ports)
            if (ps.port >= 1 && ps.port <= 8) PortTabelle[ps.port].zustand = static_cast<int8_t>(ps.state);
        return true;
    });
    phase(code::LedZustaende, kLedMax, [](int n, int v) {
        serverstate::led(n, v);
        if (!ledInCapacity(n)) return;
        LedDaten& l = LedTabelle[static_cast<size_t>(n)];
        l.zustand = static_cast<int8_t>(v);
        l.gemeldeterZustand = l.zustand;  // the server's own state is not reported back
    });
}

// Something the server sent is waiting to be read: a server that spoke has not gone silent,
// however long the desk took to look (a busy machine, a long start-up after the log-in).
namespace {
bool serverDataWaiting() {
    std::lock_guard<std::recursive_mutex> r(serverReceiveLock);
    return ServerVerbindung.isOpen() && ServerVerbindung.bytesWaiting() > 0;
}
}  // namespace

void serverWatchdogStep() {
    // Every link is watched, also while the layout here differs from the server's. The watch
    // runs out only on a server that sent nothing: a keep-alive waiting unread is taken by the
    // receive step of this cycle, which sets the watch anew.
    if (ServerVerbunden && isPast(ServerWachhundZeit.load()) && !serverDataWaiting()) {
        serverLinkLost(true);
    } else if (ServerVerbunden && !ServerAnmeldungLaeuft && serverConnectionClosed()) {
        // The server closed the connection: lost at once, whatever the watchdog's time says.
        serverLinkLost();
    } else if (ServerNeuVerbinden && isPast(ServerWiederholZeit.load())) {
        ServerWiederholZeit.store(ab(serverTimes.reconnect));
        beepSound(2200, 600);
        const bool neu = newServerAttempt.exchange(false);
        ServerVerbindenPr(0);
        if (ServerVerbunden && ServerVerbindung.isOpen()) {
            serverSend(proto::yRequest(request::Bereit));
            plat::sleepMs(20);
            postMainWindowMessage(FensterMeldungNeuZeichnen, 1);
        } else if (neu) {
            // The server the user just named: the status bar and the log say that it could not
            // be reached, as a log-in asked for by the user does.
            setStatusText(1, messageText(784));
            setStatusText(4, messageText(783));
            ProtokollMeldungPr(messageText(780) + "  " + messageText(563) + ClientServerName +
                               messageText(564) + std::to_string(ClientServerPort));
        }
    }
}

void serverWatchPaused(uint64_t ms) {
    const plat::DueTime frist = ServerWachhundZeit.load();
    if (frist.isSet()) ServerWachhundZeit.store(plat::DueTime::at(frist.lineMs() + ms));
}

namespace {
// The link is closed and the watchdog logs in at its next step (no server named: the status bar
// says so).
void connectAnew() {
    serverDisconnect();
    setStatusText(1, "");
    setStatusPicture(2, 131);
    setStatusText(4, "");
    if (!serverConfigured()) {
        newServerAttempt = false;
        ServerNeuVerbinden = false;
        ServerVerbindenPr(0);  // shows that there is no server to reach
        return;
    }
    // The watchdog's reconnection logs in to the new server at its next step.
    ServerWiederholZeit.store(ab(0));
    newServerAttempt = true;
    ServerNeuVerbinden = true;
}

// Another server holds nothing the old one took or said: the desk knows of it what it knows at a
// new run. The texts its displays show were meant for the old server (a text that could not reach
// it too): the log-in tells the new one none of them, as it would overwrite that server's own.
void forgetTheOldServer() {
    serverstate::newRun();
    forgetDisplayTextsSent();
    for (int d = 1; d <= kMaxDisplay && displayInCapacity(d); ++d) {
        VAnzeigeDaten& a = VAnzeigeTabelle[static_cast<size_t>(d)];
        a.arbeitsTexte[1] = a.arbeitsTexte[0];
    }
}
}  // namespace

void serverAddressChanged() {
    forgetTheOldServer();
    connectAnew();
}

void reconnectIfDown() {
    // A link whose server has gone counts as down before the watchdog says so: the connection
    // the server closed, or a watchdog time that passed before the worker's watchdog looked.
    if (ServerVerbunden.load() && ServerVerbindung.isOpen() && !isPast(ServerWachhundZeit.load())) {
        std::lock_guard<std::recursive_mutex> r(serverReceiveLock);
        if (ServerVerbindung.bytesWaiting() >= 0) return;
    }
    // The same server: what it holds stays known.
    connectAnew();
}

// ---- reports

// A state the server holds already (it said it, or took it from the desk) is not told again:
// a redraw of what the server said would otherwise send it back.
void reportSignalAspect(int signal, int aspect) {
    if (serverstate::signalAspect(signal) == (aspect & 0xFF)) return;
    ServerZustandMeldenPr(code::Signal, aspect, 0, signal, 0);
}

bool reportLedState(int led, int state) {
    if (serverstate::ledState(led) == (state & 0xFF)) return true;
    return reportToServer(code::Led, state, 0, led, 0);
}

bool serverReportRepeats(int c, int b1, int b2) {
    std::lock_guard<std::mutex> l(reportLock);
    return lastReportAsked[0] == c && lastReportAsked[1] == b1 && lastReportAsked[2] == b2;
}

void forgetLastServerReport() {
    std::lock_guard<std::mutex> l(reportLock);
    lastReport[lay::Code] = 0;
    lastReportAsked[0] = 0;
}

namespace {

enum class ReportOutcome { Sent, Repeat, NotSent };

ReportOutcome report(int c, int b1, int b2, int w3, int w5) {
    const ServerPaket p = proto::report(c, b1, b2, w3, w5);
    {
        std::lock_guard<std::mutex> l(reportLock);
        lastReportAsked = {c, b1 & 0xFF, b2 & 0xFF};
        handheldReportStep(c, b1, b2);
        if (!ServerVerbunden) return ReportOutcome::NotSent;
        // Bytes 0 to 4 take part; a report differing only in w5 repeats the last one.
        if (std::equal(lastReport.begin(), lastReport.end(), p.b.begin())) return ReportOutcome::Repeat;
        std::copy(p.b.begin(), p.b.begin() + lay::Report::Compared, lastReport.begin());
    }
    // The send may stall up to its timeout: the report memory is not held meanwhile (the
    // window thread reports too). A failed send is not taken for a success: unless another
    // report came in between, the same report goes out again next time.
    if (!serverSend(p)) {
        std::lock_guard<std::mutex> l(reportLock);
        if (std::equal(lastReport.begin(), lastReport.end(), p.b.begin())) lastReport[lay::Code] = 0;
        return ReportOutcome::NotSent;
    }
    // What the server took is its state now, as if it had said it.
    if (c >= code::BusDaten0 && c <= code::BusDaten8) serverstate::busValue(c - code::BusDaten0, b1, b2);
    if (c == code::Led) serverstate::led(w3, b1);
    if (c == code::Taster) serverstate::button(w3, b1);
    if (c == code::Signal) serverstate::signal(w3, b1);
    return ReportOutcome::Sent;
}

}  // namespace

int ServerZustandMeldenPr(int c, int b1, int b2, int w3, int w5) {
    return report(c, b1, b2, w3, w5) == ReportOutcome::Sent ? 1 : 0;
}

bool reportToServer(int c, int b1, int b2, int w3, int w5) {
    // Without a server named the desk works alone: nobody to tell, nothing refused.
    return report(c, b1, b2, w3, w5) != ReportOutcome::NotSent || !serverConfigured();
}

bool reportBusValue(int bus, int address, int value) {
    const int c = code::BusDaten0 + bus;
    if (serverReportRepeats(c, address, value & 0xFF)) return true;  // the server has it already
    return reportToServer(c, address, value, 0, 0);
}

int ServerBlockMeldenPr(int block, int subCode, const std::string& text, int flag) {
    if (!ServerVerbunden) return 0;
    serverSend(proto::block(block, subCode, text, flag));
    return 0;
}

int SignalAutomatikMeldenPr(int tell) {
    if (tell == 0) return 0;
    const int s = signalsFollowBlocksOn ? 1 : 0;
    return ServerZustandMeldenPr(code::SignalAutomatik, s, s, 0, 0);
}

namespace {
// Per display the text the server holds: the last one sent or received; forgotten at a new run
// and a change of server.
std::mutex anzeigeLock;
std::array<std::string, 128> gesendet;
}  // namespace

void forgetDisplayTextsSent() {
    std::lock_guard<std::mutex> l(anzeigeLock);
    for (std::string& t : gesendet) t.clear();
}

void displayTextFromServer(int display, const std::string& text) {
    std::lock_guard<std::mutex> l(anzeigeLock);
    if (display >= 1 && display <= 127) gesendet[static_cast<size_t>(display)] = text;
}

bool displayTextReported(int display, const std::string& text) {
    if (display < 1 || display > 127 || !serverConfigured()) return true;
    {
        std::lock_guard<std::mutex> l(anzeigeLock);
        if (text == gesendet[static_cast<size_t>(display)]) return true;
    }
    return sendDisplayText(display, text);
}

void sendUnreportedDisplayTexts() {
    for (int d = 1; d <= kMaxDisplay && displayInCapacity(d); ++d) {
        VAnzeigeDaten& a = VAnzeigeTabelle[static_cast<size_t>(d)];
        if (a.arbeitsTexte[0] == a.arbeitsTexte[1]) continue;
        if (displayTextReported(d, a.arbeitsTexte[0])) a.arbeitsTexte[1] = a.arbeitsTexte[0];
    }
}

bool sendDisplayText(int display, const std::string& text) {
    {
        std::lock_guard<std::mutex> l(anzeigeLock);
        if (display < 1 || display > 127 || text == gesendet[static_cast<size_t>(display)]) return false;
        if (!ServerVerbindung.isOpen()) return false;
        // Its own buffer: the receive buffer stays the receiver's.
        if (!serverSend(proto::displayText(display, text))) return false;
        gesendet[static_cast<size_t>(display)] = text;
    }
    // The server keeps the text as if it had said it: a layout read in a later outage shows it.
    serverstate::displayText(display, text);
    return true;
}
