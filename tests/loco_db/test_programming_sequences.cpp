// Random sequences of decoder programming through Durmalet's own windows and its interface thread,
// against a scripted KCU on a pseudo-terminal: reads and writes of single values, the address,
// the identification, SX1 values and a value edited in window 28, each answered at once, late
// (a slow decoder), never, or with a refusal, and cancelled by the user at every stage of its
// request (before the thread looked at it, with its block read, with its frame out, with its
// answer read), with the answer of a cancelled request coming late or never; between them the
// function grid with the loco list opening over it, clicks on the parameter list, the central's
// command to a central that answers or does not, and the measurement's step limits. The
// program's clock is the test's: it moves only where a step says so (a slow decoder, a request
// that times out, the central's waits), so the same seed gives the same sequence on a busy
// machine. After every step:
// - the operation ended as the user and the decoder made it end: a cancel says so and nothing
//   else, a value shown is the one the decoder holds for that request, a failure says so;
// - a request cancelled before its frame never reaches the decoder, and none is left pending;
// - the KCU, which answered every poll, still runs: nothing counted it silent;
// - window 23 showed its cancel button whole and its titles as the request cycle gives them;
// - the central's command 160 went out only after the central had acknowledged;
// - a step limit typed is refused naming the step, or runs as typed;
// - every open view shows what opening it anew would show, and every list, combo and title on
//   screen belongs to a view (read from the windows open, not from the program's list of views).
#include <QRect>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <mutex>
#include <ostream>
#include <sstream>

#include "common/loco_db_file.h"
#include "loco_db/interface_thread.h"
#include "loco_db/loco_db.h"
#include "loco_db/loco_db_gadgets.h"
#include "loco_db/programming.h"
#include "platform/clock.h"
#include "platform/gui.h"
#include "platform/gui_test_access.h"
#include "platform/text.h"
#include "tests/loco_db/durmalet_fixture.h"
#include "tests/support/decoder_peer.h"
#include "tests/support/gui_test_main.h"
#include "tests/support/sequences.h"

// A check of the sequence: a failure names what broke, in the user's terms.
#define SEQ_ASSERT(condition, message)                                                        \
    do {                                                                                      \
        if (!(condition)) {                                                                   \
            if (std::getenv("PROGSEQ_TRACE")) std::cerr << "FAIL " << (message) << std::endl; \
            RC_FAIL(message);                                                                 \
        }                                                                                     \
    } while (false)

namespace {

// ---- the steps ----------------------------------------------------------------------------------

enum class Op {
    Read,         // button 1252: the parameter chosen in combo 1248
    Write,        // button 1253: a value typed into 1254
    AddressRead,  // button 1250
    Identify,     // button 1256
    Sx1Read,      // button 1043 (SX1 chosen in the form)
    Sx1Write,     // button 1044 with value 4 as given
    ValueEdit,    // window 26, row of parameter 1, button 1271, a value typed into window 28
    Grid,         // window 27's grid clicked with the loco list open over the form
    ListClick,    // a row of the parameter list clicked once
    Central,      // the KCU's mode button 1222: the central's command
    Measure,      // window 22, the highest step typed, start
};
enum class Decoder { Now, Slow, Never, Refuse };
enum class Cancel { None, RequestSeen, BlockRead, WhileWaiting, AfterAnswer };

const char* const kOpNames[] = {"Read",      "Write", "AddressRead", "Identify", "Sx1Read", "Sx1Write",
                                "ValueEdit", "Grid",  "ListClick",   "Central",  "Measure"};
const char* const kDecoderNames[] = {"Now", "Slow", "Never", "Refuse"};
const char* const kCancelNames[] = {"None", "RequestSeen", "BlockRead", "WhileWaiting", "AfterAnswer"};

struct Step {
    Op op = Op::Read;
    Decoder decoder = Decoder::Now;
    Cancel cancel = Cancel::None;
    int request = 0;    // the operation's request the cancel hits (0 its first)
    bool late = false;  // a cancelled request's answer comes during the next step, else never
    int a = 0;          // the parameter's item, the value, the row, a deaf central, the step
    int b = 0;          // the column
};

std::ostream& operator<<(std::ostream& os, const Step& s) {
    os << kOpNames[static_cast<int>(s.op)] << "(" << kDecoderNames[static_cast<int>(s.decoder)] << ", cancel "
       << kCancelNames[static_cast<int>(s.cancel)];
    if (s.cancel != Cancel::None) os << " at request " << s.request << (s.late ? " late" : "");
    return os << ", " << s.a << ", " << s.b << ")";
}

bool requestOp(Op op) {
    return op <= Op::ValueEdit;
}

// The requests an operation makes when all are answered.
int requestsOf(Op op) {
    switch (op) {
        case Op::AddressRead:
        case Op::ValueEdit:
            return 2;
        case Op::Identify:
            return 8;
        default:
            return 1;
    }
}

rc::Gen<Step> stepGen() {
    using rc::gen::inRange;
    using rc::gen::just;
    const auto requestStep = [](Op op, rc::Gen<int> a) {
        return rc::gen::apply(
            [op](Decoder d, Cancel c, int request, bool late, int av) {
                Step s;
                s.op = op;
                s.decoder = d;
                s.cancel = c;
                s.request = std::min(request, requestsOf(op) - 1);
                s.late = late;
                s.a = av;
                return s;
            },
            rc::gen::weightedElement<Decoder>(
                {{4, Decoder::Now}, {2, Decoder::Slow}, {1, Decoder::Never}, {1, Decoder::Refuse}}),
            rc::gen::weightedElement<Cancel>({{3, Cancel::None},
                                              {1, Cancel::RequestSeen},
                                              {1, Cancel::BlockRead},
                                              {2, Cancel::WhileWaiting},
                                              {1, Cancel::AfterAnswer}}),
            inRange(0, 8), rc::gen::arbitrary<bool>(), std::move(a));
    };
    const auto plain = [](Op op, rc::Gen<int> a, rc::Gen<int> b) {
        return rc::gen::apply(
            [op](int av, int bv) {
                Step s;
                s.op = op;
                s.a = av;
                s.b = bv;
                return s;
            },
            std::move(a), std::move(b));
    };
    return rc::gen::weightedOneOf<Step>({
        {6, requestStep(Op::Read, inRange(0, 4))},
        {4, requestStep(Op::Write, rc::gen::element(5, 77, 255, 256, 300))},
        {3, requestStep(Op::AddressRead, just(0))},
        {2, requestStep(Op::Identify, just(0))},
        {2, requestStep(Op::Sx1Read, just(0))},
        {2, requestStep(Op::Sx1Write, inRange(0, 3))},
        {2, requestStep(Op::ValueEdit, rc::gen::element(7, 42, 99))},
        {2, plain(Op::Grid, inRange(0, 14), inRange(2, 10))},
        {1, plain(Op::ListClick, inRange(0, 20), just(0))},
        {2, plain(Op::Central, inRange(0, 2), just(0))},
        {2, plain(Op::Measure, rc::gen::element(20, 31, 40, 127, 257, 287, 300), just(0))},
    });
}

// ---- the decoder ---------------------------------------------------------------------------------

// SX2 parameters: each a value of its own, so that an answer landing in another request shows.
const std::vector<std::pair<int, int>> kParameters = {{1, 34},   {2, 12},   {3, 112}, {4, 44},
                                                      {5, 55},   {6, 66},   {7, 17},  {41, 4},
                                                      {101, 97}, {102, 50}, {103, 1}, {105, 7}};
constexpr int kSx1AddressByte = 0x85, kSx1DataByte = 0xD3;

std::string U(int n) {
    return lokDbText(n);
}
std::string P(int n) {
    return progText(n);
}
std::string failure(const std::string& text) {
    return plat::toUpperAscii(U(49)) + "|" + text;
}

// Whether the sequences of this run started, and had the progress window open at some moment.
bool& sequencesRan() {
    static bool ran = false;
    return ran;
}
bool& progressWindowSeen() {
    static bool seen = false;
    return seen;
}

// ---- the sequence test ---------------------------------------------------------------------------

class ProgrammingSequences : public durmalettest::Durmalet {
  protected:
    void SetUp() override {
        Durmalet::SetUp();
        // No to every question (the address read's, the run's summary), OK to the rest.
        answerFor = [](const plat::RequesterCall& c) {
            const int buttons = c.flags & 0xF;
            return buttons == plat::MbYesNo ? plat::IdNo : plat::IdOk;
        };
        peer = std::make_unique<decoderpeer::DecoderPeer>();
        for (const auto& [n, v] : kParameters) peer->set(0xC2, n, v);
        peer->sx1Answer(2, kSx1AddressByte, kSx1DataByte);
        peer->withholdBlockAfterFrame = true;
        peer->setBus0(10, 0x15);  // the form's loco runs
    }
    // A sequence that fails ends without TearDown: the fixture's end cleans up all the same, so
    // that the next sequence starts from the known state.
    ~ProgrammingSequences() override { cleanUp(); }
    void TearDown() override { cleanUp(); }
    void cleanUp() {
        if (cleanedUp) return;
        cleanedUp = true;
        driver.stop();
        driver.disconnect();
        // A late answer still held keeps the thread in its exchange, under the first lock that
        // setting the hook takes: it comes now, and every wait of the program's clock ends.
        if (peer) {
            peer->holdAnswers = false;
            peer->withholdBlockAfterFrame = false;
            peer->releaseAnswers();
            peer->releaseBlock();
        }
        if (plat::manualClockOn()) plat::advanceManualClock(20001);
        setKcuServingHook(nullptr);
        for (int w : {28, 27, 23, 22, 26})
            if (plat::windowExists(w)) plat::closeWindow(w);
        stopInterfaceThread(true);
        decoderpeer::disconnectKcu();
        plat::setManualClock(false);
        resetInterfaceExchange();
        peer.reset();
        Durmalet::TearDown();
    }

    // The program started on one SX2 loco with a KCU, the program's clock the test's.
    void startProgram() {
        locodb::LocoEntry e;
        e.name = "E 10";
        e.sxAddress = 10;
        e.decoderSystem = 1;
        e.addressAt97 = 1;
        e.secondAddress = 10;
        e.text14 = "DH10A";
        std::string bytes(locodb::kRecordSize, '\0');
        std::array<float, 32> points{};
        locodb::encodeEntry(e, points, reinterpret_cast<uint8_t*>(&bytes[0]));
        std::ofstream(locodb::kFileName, std::ios::binary) << bytes;
        resetPortTable();
        resetInterfaceExchange();
        MessEinstellungen = MessEinstellungenDaten{};
        LokDbDateiName = locodb::kFileName;
        LokDbListe.clear();
        LokAngezeigt = 0;
        lokDbEnded = false;
        lokdb::KcuVorhanden = 1;  // the KCU's mode button is made at start
        RC_ASSERT(lokDbStartUp(e.name));
        plat::setManualClock(true, plat::msCounterRead(), plat::localNow());
        setKcuServingHook([this](KcuServingPoint p) { atServingPoint(p); });
        RC_ASSERT(decoderpeer::connectKcu(*peer, true));
        QObject::connect(&driver, &QTimer::timeout, [this] { tick(); });
        driver.start(2);
        RC_ASSERT(pumpUntil([] { return PortTabelle[1].zustand.load() == PortZustandLaeuft; }));
        // The port's display has taken the running state (it may have shown the port's first
        // state, not answering yet, before): it is due again 200 ms later.
        plat::advanceManualClock(200);
        RC_ASSERT(pumpUntil([] { return lokdb::PortAnzeigeZustand[1].load() == PortZustandLaeuft; }));
        RC_ASSERT(SchnittstelleLaeuft == 1);
        asked.clear();
    }

    // ---- the interface thread's side (its own thread)

    // Every KCU pass is counted; at the step's cancel point the thread waits until the user's
    // cancel has withdrawn the request.
    void atServingPoint(KcuServingPoint p) {
        if (p == KcuServingPoint::RequestSeen) ++passes;
        // Each request's window 23, as the user sees it while the request waits: the thread goes
        // on once it stands (a window open only for the moment of a quick answer would be missed).
        if (p == KcuServingPoint::BlockRead && progSelector() != 0) {
            for (int i = 0; i < 5000 && !plat::windowExists(23) && progSelector() != 0; ++i) plat::sleepMs(1);
            std::lock_guard<std::mutex> l(titlesLock);
            titles.push_back(plat::windowExists(23) ? plat::windowTitle(23) : std::string("(none)"));
        }
        const int point = holdPoint.load();
        if (point < 0 || static_cast<int>(p) != point) return;
        const int frames = static_cast<int>(peer->served().size()) - framesAtStart.load();
        if (frames != holdFrames.load()) return;
        if (p == KcuServingPoint::RequestSeen &&
            (progSelector() == 0 || PortTabelle[1].handle->bytesWaiting() != lokdb::ErwarteteLaenge.load()))
            return;
        holdPoint = -1;
        held = true;
        for (int i = 0; i < 10000 && progSelector() != 0; ++i) plat::sleepMs(1);
        held = false;
    }

    // ---- the driver: the user and the decoder, inside the program's waits (window thread)

    void tick() {
        if (std::getenv("PROGSEQ_TRACE") && opTimer.isValid() && opTimer.elapsed() > 20000) {
            opTimer.invalidate();
            std::cerr << "  stuck: w23 " << plat::windowExists(23) << " w28 " << plat::windowExists(28)
                      << " w26 " << plat::windowExists(26) << " selector " << int(progSelector()) << " held "
                      << held << " heldAnswers " << peer->heldAnswers() << " withheld "
                      << peer->blockWithheld() << " passes " << passes << " frames "
                      << peer->served().size() - framesAtStart << " lateHeld " << lateHeld << " asked "
                      << asked.size() << " polls " << peer->polls() << " expected "
                      << lokdb::ErwarteteLaenge.load() << " waiting "
                      << (PortTabelle[1].handle ? PortTabelle[1].handle->bytesWaiting() : -1) << std::endl;
        }
        noteWindow23();
        const int frames = static_cast<int>(peer->served().size()) - framesAtStart.load();
        if (step.cancel != Cancel::None && !cancelClicked) {
            const bool answerAwaited =
                step.cancel == Cancel::WhileWaiting && frames == step.request + 1 && peer->heldAnswers() > 0;
            QWidget* cancel = plat::gadgetWidget(1276);
            if ((held || answerAwaited) && plat::windowExists(23) && cancel) {
                cancelClicked = true;
                cancelledWrite = writeRequest(step.request);
                cancelSent = step.cancel == Cancel::WhileWaiting || step.cancel == Cancel::AfterAnswer;
                lateHeld = answerAwaited;
                QTest::mouseClick(cancel, Qt::LeftButton);
                return;
            }
        }
        // The held answer of a cancelled request: late (during the next step) or never.
        if (lateHeld && !step.late && cancelClicked) {
            peer->dropAnswers();
            plat::advanceManualClock(10001);
            lateHeld = false;
        }
        if (lateHeld && lateFromEarlier && progSelector() != 0) {
            peer->releaseAnswers();
            lateHeld = lateFromEarlier = false;
        }
        // A slow decoder answers after 1.2 s, a missing answer ends the thread's wait after 10 s.
        const int waiting = peer->heldAnswers() - (lateHeld ? 1 : 0);
        // The answer the user's cancel waits for is the cancel's.
        const bool awaitsCancel =
            step.cancel == Cancel::WhileWaiting && !cancelClicked && frames == step.request + 1;
        if (waiting > 0 && frames > answeredFrames && !released && !awaitsCancel && plat::windowExists(23)) {
            answeredFrames = frames;
            if (step.decoder == Decoder::Never) {
                peer->dropAnswers();
                plat::advanceManualClock(10001);
            } else {
                plat::advanceManualClock(1200);
                peer->releaseAnswers();
                released = true;
            }
        }
        if (released && peer->heldAnswers() == 0) released = false;
        // The block after a frame comes once the thread made two passes with nothing to read,
        // and a request waits for it or the operation ended: a thread that counts the KCU as
        // silent then has had its chance.
        // Pending is the request's phase too, so that a request whose selector another cleared
        // counts.
        const uint64_t request = ProgAuftrag.load();
        const bool pending = (request & 0xFF) != 0 || ((request >> 8) & 0xFF) == 1;
        if (peer->blockWithheld()) {
            if (withheldSince < 0) withheldSince = passes;
            if (passes - withheldSince >= 2 && (pending || opEnded || !requestOp(step.op))) {
                if (PortTabelle[1].zustand.load() != PortZustandLaeuft || !PortTabelle[1].isOpen())
                    silentNoted = true;
                peer->releaseBlock();
                withheldSince = -1;
            }
        }
        // The central's waits: 10 ms of the program's clock once the thread has read a block since.
        if (centralRunning && peer->polls() >= pollsAtTick + 2) {
            pollsAtTick = peer->polls();
            plat::advanceManualClock(10);
        }
        // A request that stays pending while the KCU answers: its wait ends at its limit.
        if (pending && !peer->blockWithheld() && peer->heldAnswers() == 0 && !held) {
            // Counted in the KCU's answered polls, not the thread's passes: a busy machine may
            // let the thread pass many times before a block has arrived whole.
            if (pendingSince < 0) pendingSince = peer->polls();
            if (peer->polls() - pendingSince >= 4) {
                neverSent = true;
                plat::advanceManualClock(20001);
                pendingSince = -1;
            }
        } else {
            pendingSince = -1;
        }
    }

    bool writeRequest(int request) const {
        switch (step.op) {
            case Op::Write:
            case Op::Sx1Write:
                return true;
            case Op::ValueEdit:
                return request == 0;
            default:
                return false;
        }
    }

    // Window 23 as the user sees it, while it stands.
    void noteWindow23() {
        if (!plat::windowExists(23)) return;
        progressWindowSeen() = true;
        if (plat::gadgetExists(1276) &&
            (plat::gadgetY(1276) != 56 ||
             plat::gadgetY(1276) + plat::gadgetHeight(1276) > plat::windowHeight(23)))
            window23Problem = "its cancel button at " + std::to_string(plat::gadgetY(1276)) + " in " +
                              std::to_string(plat::windowHeight(23)) + " pixels";
    }

    // ---- the user's input

    template <class F>
    bool pumpUntil(F done, int ms = 60000) {
        QElapsedTimer t;
        t.start();
        while (!done() && t.elapsed() < ms) eventLoopPass(2);
        return done();
    }
    void handleInput() {
        pumpUntil([] { return plat::pendingEvents() == 0; });
    }
    void click(int gadget) {
        QWidget* w = plat::gadgetWidget(gadget);
        RC_ASSERT(w != nullptr);
        QTest::mouseClick(w, Qt::LeftButton);
        handleInput();
    }
    void clickCell(int gadget, int row, int column) {
        auto* tree = static_cast<QTreeWidget*>(plat::gadgetWidget(gadget));
        RC_ASSERT(tree != nullptr);
        const QRect r = tree->visualRect(tree->model()->index(row, column));
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, r.center());
        handleInput();
    }
    void type(int gadget, const std::string& text) {
        QWidget* w = plat::gadgetWidget(gadget);
        RC_ASSERT(w != nullptr);
        QWidget* edit = w->focusProxy() ? w->focusProxy() : w;
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, QString::fromStdString(text));
        handleInput();
    }
    // The decoder system chosen in the form with the arrow keys.
    // Leaving the parameter list's system closes the list, which first asks about values read and
    // not taken over, and about a mapping not written: answered No, they belong to the switch.
    void chooseSystem(int system) {
        QWidget* w = plat::gadgetWidget(1003);
        RC_ASSERT(w != nullptr);
        w->setFocus();
        const size_t before = asked.size();
        for (int from = plat::gadgetState(1003); from != system; from += from < system ? 1 : -1) {
            QTest::keyClick(w, from < system ? Qt::Key_Down : Qt::Key_Up);
            handleInput();
        }
        RC_ASSERT(plat::gadgetState(1003) == system);
        for (size_t i = before; i < asked.size();) {
            const std::string& b = asked[i];
            const bool listQuestion =
                b.rfind(P(490) + "|", 0) == 0 && (b.find("\n\n" + U(571)) != std::string::npos ||
                                                  b.find("\n\n" + U(573)) != std::string::npos);
            RC_ASSERT(listQuestion);
            asked.erase(asked.begin() + static_cast<long>(i));
        }
    }
    void parameterWindow() {
        if (plat::windowExists(26)) return;
        chooseSystem(1);
        click(1255);
        RC_ASSERT(plat::windowExists(26));
    }

    // ---- one step

    void take(const Step& s) {
        if (std::getenv("PROGSEQ_TRACE"))
            std::cerr << "take " << s << " withheld " << peer->blockWithheld() << std::endl;
        step = s;
        opTimer.start();
        asked.clear();
        {
            std::lock_guard<std::mutex> l(titlesLock);
            titles.clear();
        }
        window23Problem.clear();
        cancelClicked = cancelSent = cancelledWrite = false;
        neverSent = silentNoted = false;
        opEnded = false;
        answeredFrames = 0;
        if (lateHeld) {
            lateFromEarlier = true;
            // No request will wait for it: it comes now.
            if (!requestOp(s.op)) {
                peer->releaseAnswers();
                lateHeld = lateFromEarlier = false;
            }
        }
        peer->holdAnswers = requestOp(s.op) && (s.decoder == Decoder::Slow || s.decoder == Decoder::Never ||
                                                s.cancel == Cancel::WhileWaiting);
        refuse(s.decoder == Decoder::Refuse);
        framesAtStart = static_cast<int>(peer->served().size());
        if (requestOp(s.op) && s.cancel != Cancel::None && s.cancel != Cancel::WhileWaiting) {
            const bool atAnswer = s.cancel == Cancel::AfterAnswer;
            holdFrames = atAnswer ? s.request + 1 : s.request;
            holdPoint = static_cast<int>(atAnswer                        ? KcuServingPoint::AnswerRead
                                         : s.cancel == Cancel::BlockRead ? KcuServingPoint::BlockRead
                                                                         : KcuServingPoint::RequestSeen);
        }
        switch (s.op) {
            case Op::Read:
                chooseSystem(1);
                plat::setGadgetState(1248, s.a);
                parameter = parameterOfItem(s.a);
                click(1252);
                break;
            case Op::Write:
                chooseSystem(1);
                plat::setGadgetState(1248, 4);
                parameter = parameterOfItem(4);
                type(1254, std::to_string(s.a));
                click(1253);
                break;
            case Op::AddressRead:
                chooseSystem(1);
                click(1250);
                break;
            case Op::Identify:
                click(1256);
                break;
            case Op::Sx1Read:
                chooseSystem(0);
                click(1043);
                break;
            case Op::Sx1Write:
                chooseSystem(0);
                for (const auto& [g, t] : std::vector<std::pair<int, std::string>>{
                         {1002, "36"}, {1039, "3"}, {1040, "2"}, {1041, "4"}, {1042, std::to_string(s.a)}})
                    plat::setGadgetText(g, t);
                click(1044);
                break;
            case Op::ValueEdit:
                editValue(s.a);
                break;
            case Op::Grid:
                grid(s.a, s.b);
                break;
            case Op::ListClick:
                listClick(s.a);
                break;
            case Op::Central:
                peer->centralDeaf = s.a == 0;
                // A central that takes nothing in still reports what it took before.
                centralAcknowledged = (peer->centralRegister(106) & 0x20) &&
                                      (peer->centralRegister(104) & 1) && (peer->centralRegister(105) & 1);
                commandsBefore = peer->commands().size();
                centralRunning = true;
                pollsAtTick = peer->polls();
                click(1222);
                centralRunning = false;
                break;
            case Op::Measure:
                measure(s.a);
                break;
        }
        opEnded = true;
        holdPoint = -1;
        // The thread goes on until its exchange is quiet again; a late answer waits for the next
        // step, and the thread with it.
        const int at = passes;
        if (std::getenv("PROGSEQ_TRACE")) std::cerr << "  op ended" << std::endl;
        RC_ASSERT(pumpUntil([&] {
            if (lateHeld) return !held && plat::pendingEvents() == 0;
            return passes - at >= 3 && !peer->blockWithheld() && !held && peer->heldAnswers() == 0 &&
                   plat::pendingEvents() == 0;
        }));
        peer->holdAnswers = false;
        refuse(false);
    }

    void refuse(bool on) {
        for (const auto& [n, v] : kParameters) {
            (void)v;
            if (on)
                peer->refuse(0xC2, n);
            else
                peer->allow(0xC2, n);
        }
        peer->sx1Answer(on ? 5 : 2, kSx1AddressByte, kSx1DataByte);
        peer->sx1WriteStatus(on ? 0xFF : 0);
    }

    // "Par 005:  name" is parameter 5.
    static int parameterOfItem(int item) {
        const std::string t = plat::gadgetItemText(1248, item, 0);
        return t.size() > 3 ? static_cast<int>(plat::numberInText(t.substr(3, 4))) : -1;
    }

    void editValue(int value) {
        parameterWindow();
        plat::setGadgetState(1264, 0);  // parameter 1
        editedBefore = plat::gadgetItemText(1264, 0, 3);
        // Typed and confirmed once window 28 waits for it, and again while it stands: its opening
        // drops what came before its wait.
        int tries = 0;
        QTimer typing;
        QObject::connect(&typing, &QTimer::timeout, [&] {
            QWidget* w = plat::gadgetWidget(1277);
            if (!plat::windowExists(28) || !w || tries++ % 25 != 0) return;
            w->setFocus();
            QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(w, QString::number(value));
            QTest::mouseClick(plat::gadgetWidget(1278), Qt::LeftButton);
        });
        typing.start(2);
        click(1271);
        typing.stop();
        RC_ASSERT(tries > 0);
    }

    void grid(int row, int column) {
        parameterWindow();
        if (!plat::windowExists(27)) click(1269);
        RC_ASSERT(plat::windowExists(27));
        openLocoListWindow();
        handleInput();
        gridBefore = plat::gadgetItemText(1275, row, column);
        clickCell(1275, row, column);
        gridAfter = plat::gadgetItemText(1275, row, column);
        plat::closeWindow(kLokListeFenster);
        handleInput();
    }

    void listClick(int row) {
        parameterWindow();
        busWritesBefore = peer->busWrites();
        clickCell(1264, row, 1);
    }

    void measure(int endStep) {
        chooseSystem(1);
        // An SX1 read empties the address; the measurement wants one.
        if (plat::trimBlanks(plat::gadgetText(1002)).empty()) type(1002, "10");
        if (!plat::windowExists(22)) click(1185);
        RC_ASSERT(plat::windowExists(22));
        for (const auto& [g, t] : std::vector<std::pair<int, std::string>>{
                 {1209, "600"}, {1205, "20"}, {1206, "1"}, {1207, "2"}, {1196, "1"}, {1197, "1"}})
            type(g, t);
        plat::setGadgetText(1195, "H0  1/87");
        type(1198, std::to_string(endStep));
        click(1199);
        plat::windowWidget(22)->close();
        handleInput();
    }

    // ---- the checks

    void check(const Step& s, size_t index) {
        std::ostringstream w;
        w << "step " << index << " " << s;
        const std::string where = w.str();
        const int frames = static_cast<int>(peer->served().size()) - framesAtStart;
        std::string shown;
        for (const std::string& b : asked) shown += "\n  [" + b + "]";
        const auto saw = [&](const std::vector<std::string>& expected) {
            SEQ_ASSERT(asked == expected, where + ": the user saw" + shown);
        };
        SEQ_ASSERT(!silentNoted && PortTabelle[1].zustand.load() == PortZustandLaeuft &&
                       PortTabelle[1].isOpen() && SchnittstelleLaeuft == 1,
                   where + ": the KCU, which answered every poll, was counted silent (" +
                       (silentNoted ? "between two blocks" : "at the step's end") + ", port state " +
                       std::to_string(PortTabelle[1].zustand.load()) + ")");
        const std::string viewed = durmalettest::viewProblem();
        SEQ_ASSERT(viewed.empty(), where + ": " + viewed);
        SEQ_ASSERT(!neverSent,
                   where + ": a request stayed pending while the KCU answered, and was never sent");
        SEQ_ASSERT(progSelector() == 0, where + ": a request is left pending");
        SEQ_ASSERT(!plat::windowExists(23), where + ": window 23 is still open");
        SEQ_ASSERT(window23Problem.empty(), where + ": window 23 showed " + window23Problem);
        for (const std::string& b : asked)
            SEQ_ASSERT(b.find("(-1)") == std::string::npos && b.find(U(474) + "0\n") == std::string::npos,
                       where + ": a value never read is reported:" + shown);
        // A value the decoder never confirmed is not shown as read (a take-over would store it).
        const bool editUnconfirmed =
            s.op == Op::ValueEdit &&
            (cancelClicked ? cancelledWrite : s.decoder != Decoder::Now && s.decoder != Decoder::Slow);
        SEQ_ASSERT(!editUnconfirmed || plat::gadgetItemText(1264, 0, 3) == editedBefore,
                   where + ": the list shows " + plat::gadgetItemText(1264, 0, 3) +
                       " as read after a write the decoder never confirmed");
        if (cancelClicked) {
            saw({P(470) + "|" + P(cancelledWrite && cancelSent ? 541 : 540)});
            const int sentBefore = cancelSent ? s.request + 1 : s.request;
            SEQ_ASSERT(frames == sentBefore, where + ": " + std::to_string(frames) +
                                                 " frames reached the decoder, " +
                                                 std::to_string(sentBefore) + " went out before the cancel");
            return;
        }
        const bool answered = s.decoder == Decoder::Now || s.decoder == Decoder::Slow;
        // Window 23's titles: the read of the form's parameter with four digits, the address's
        // reads as the request cycle titles them, with three.
        const std::string reading = "  " + U(310) + U(47) + "  - Par ";
        std::vector<std::string> expectedTitles;
        if (s.op == Op::Read) expectedTitles = {reading + plat::zeroPad(parameter, 4)};
        if (s.op == Op::AddressRead) expectedTitles = {reading + "001", reading + "002"};
        if (!expectedTitles.empty()) {
            std::lock_guard<std::mutex> l(titlesLock);
            std::string seen;
            for (const std::string& t : titles) seen += " [" + t + "]";
            const size_t n = std::min(titles.size(), expectedTitles.size());
            SEQ_ASSERT(n > 0 && std::equal(titles.begin(), titles.begin() + static_cast<long>(n),
                                           expectedTitles.begin()),
                       where + ": window 23 was titled" + seen);
        }
        switch (s.op) {
            case Op::Read:
                if (answered) {
                    saw({});
                    SEQ_ASSERT(plat::gadgetText(1254) == std::to_string(peer->get(0xC2, parameter)),
                               where + ": field 1254 shows '" + plat::gadgetText(1254) + "' for parameter " +
                                   std::to_string(parameter));
                } else {
                    saw({failure(U(225) + " 10")});
                    SEQ_ASSERT(plat::gadgetText(1254).empty(), where + ": a value shown that was not read");
                }
                break;
            case Op::Write:
                if (s.a > 255) {
                    saw({P(470) + "|" + P(474) + ":  " + U(560) + "0" + U(561) + "255" + U(136)});
                    SEQ_ASSERT(frames == 0, where + ": a value beyond a byte was sent");
                } else if (answered) {
                    saw({});
                    SEQ_ASSERT(peer->get(0xC2, parameter) == s.a,
                               where + ": the decoder does not hold the value");
                    peer->set(0xC2, parameter, parameterValue(parameter));
                } else {
                    saw({failure(U(233))});
                    peer->set(0xC2, parameter, parameterValue(parameter));
                }
                break;
            case Op::AddressRead:
                if (answered) {
                    saw({P(470) + "|" + U(346)});
                    SEQ_ASSERT(plat::gadgetText(1249) == "1234",
                               where + ": 1249 shows " + plat::gadgetText(1249));
                } else {
                    saw({failure(U(225) + " 3")});
                    SEQ_ASSERT(plat::gadgetText(1249).empty(), where + ": a value shown that was not read");
                }
                break;
            case Op::Identify:
                if (answered)
                    saw({U(378) + "|D&H\n" + U(388) + "\tDH05A\n" + U(395) + "\t01.07\n\n" + U(379) +
                         "  SX2,  " + U(315) + " 1234   "});
                else
                    saw({failure(U(225) + (s.decoder == Decoder::Never ? " 12" : " 12    (0)"))});
                break;
            case Op::Sx1Read:
                if (answered) {
                    saw({});
                    SEQ_ASSERT(plat::gadgetText(1002) == "5" && plat::gadgetText(1039) == "3" &&
                                   plat::gadgetText(1041) == "4" && plat::gadgetText(1042) == "2",
                               where + ": the SX1 values are not the decoder's");
                } else {
                    saw({failure(U(225) + (s.decoder == Decoder::Never ? " 2" : " 2   (5)"))});
                    SEQ_ASSERT(plat::gadgetText(1002).empty(), where + ": a value shown that was not read");
                }
                break;
            case Op::Sx1Write:
                if (s.a == 0 || s.a > 2) {
                    saw({failure(U(163) + U(130) + U(164))});
                    SEQ_ASSERT(frames == 0, where + ": value 4 = " + std::to_string(s.a) + " was written");
                } else {
                    saw(answered ? std::vector<std::string>{} : std::vector<std::string>{failure(U(233))});
                    const auto sent = peer->served();
                    SEQ_ASSERT(frames == 1 && sent.back().command == 0xC9 &&
                                   sent.back().d1 == 36 + (s.a == 2 ? 128 : 0),
                               where + ": the SX1 image sent is not the one typed");
                }
                break;
            case Op::ValueEdit: {
                const std::string write = "  " + U(310) + U(49) + "  - Par 0001";
                const std::string read = "  " + U(310) + U(47) + "  - Par 001";
                if (answered) {
                    saw({});
                    SEQ_ASSERT(plat::gadgetItemText(1264, 0, 3) == plat::zeroPad(s.a, 3),
                               where + ": the list shows " + plat::gadgetItemText(1264, 0, 3));
                    std::lock_guard<std::mutex> l(titlesLock);
                    std::string seen;
                    for (const std::string& t : titles) seen += " [" + t + "]";
                    SEQ_ASSERT(titles == (std::vector<std::string>{write, read}),
                               where + ": window 23 was titled" + seen);
                } else {
                    saw({failure(U(233))});
                }
                peer->set(0xC2, 1, parameterValue(1));
                break;
            }
            case Op::Grid:
                SEQ_ASSERT(gridAfter != gridBefore,
                           where + ": the click on the grid's cell did nothing with the loco list open");
                saw({});
                break;
            case Op::ListClick:
                saw({});
                SEQ_ASSERT(frames == 0, where + ": a click on the list reached the decoder");
                SEQ_ASSERT(peer->busWrites() == busWritesBefore,
                           where + ": a click on the list wrote to the bus (the running loco stopped?)");
                break;
            case Op::Central: {
                const auto commands = peer->commands();
                const bool sent160 = std::find(commands.begin() + static_cast<long>(commandsBefore),
                                               commands.end(), 160) != commands.end();
                const bool acknowledged = s.a != 0 || centralAcknowledged;
                SEQ_ASSERT(sent160 == acknowledged,
                           where + (sent160 ? ": command 160 went out to a central that never acknowledged"
                                            : ": the central acknowledged and got no 160"));
                break;
            }
            case Op::Measure: {
                SEQ_ASSERT(!asked.empty(), where + ": start showed nothing");
                const std::string& b = asked.front();
                if (s.a > 127)
                    SEQ_ASSERT(b == U(168) + "|" + U(169) + U(186) + "   2",
                               where + ": the user saw" + shown);
                else if (s.a > 31)
                    SEQ_ASSERT(
                        b == U(168) + "|" + U(169) + U(173) + ":  " + U(560) + "1" + U(561) + "31" + U(136),
                        where + ": the user saw" + shown);
                else
                    SEQ_ASSERT(b.find(U(173) + ":\t" + std::to_string(s.a) + "\t") != std::string::npos,
                               where + ": the run's summary does not show the highest step typed:" + shown);
                break;
            }
        }
    }

    static int parameterValue(int n) {
        for (const auto& [p, v] : kParameters)
            if (p == n) return v;
        return -1;
    }

    std::unique_ptr<decoderpeer::DecoderPeer> peer;
    QTimer driver;
    QElapsedTimer opTimer;
    Step step;
    std::vector<std::string> titles;  // window 23's title of each request (the interface thread's)
    std::mutex titlesLock;
    std::string window23Problem, gridBefore, gridAfter;
    std::string editedBefore;  // the edited row's read value before the edit
    int parameter = 0;
    int busWritesBefore = 0;
    size_t commandsBefore = 0;
    // The driver's state (window thread).
    bool cancelClicked = false, cancelSent = false, cancelledWrite = false;
    bool lateHeld = false, lateFromEarlier = false, released = false;
    bool neverSent = false, silentNoted = false, opEnded = false, centralRunning = false;
    bool centralAcknowledged = false;
    int answeredFrames = 0, withheldSince = -1, pendingSince = -1, pollsAtTick = 0;
    // Shared with the interface thread.
    std::atomic<int> passes{0}, framesAtStart{0}, holdPoint{-1}, holdFrames{0};
    std::atomic<bool> held{false};
    bool cleanedUp = false;
};

RC_GTEST_FIXTURE_PROP(ProgrammingSequences, EveryRequestEndsAsTheUserAndTheDecoderMadeItEnd, ()) {
    const auto steps = *rc::gen::withSize([](int size) {
        return rc::gen::resize(4 + size / 10,
                               rc::gen::container<std::vector<Step>>(rc::gen::resize(100, stepGen())));
    });
    startProgram();
    sequencesRan() = true;
    size_t i = 0;
    try {
        for (; i < steps.size(); ++i) {
            take(steps[i]);
            check(steps[i], i);
        }
    } catch (const rc::detail::CaseResult& r) {
        // RapidCheck runs the smallest failing sequence once more for its report; a failure that
        // does not come again there is reported as "no exceptions thrown". The run's first
        // failure is written here, so that such a report still says what failed and where.
        static bool written = false;
        if (!written && r.type == rc::detail::CaseResult::Type::Failure) {
            std::cerr << "first failure, at step " << i << ": " << r.description << "\nafter the steps:\n";
            for (size_t k = 0; k <= i && k < steps.size(); ++k) std::cerr << "   " << steps[k] << "\n";
            written = true;
        }
        throw;
    }
}

// The progress window, which only these sequences open of the program's windows, was open in
// them: the generator reaches its view.
TEST(ProgrammingSequencesWindows, TheSequencesOpenedTheProgressWindow) {
    if (!sequencesRan()) GTEST_SKIP() << "the sequences did not run in this process";
    EXPECT_TRUE(progressWindowSeen());
}

}  // namespace

RXV_GUI_TEST_MAIN
