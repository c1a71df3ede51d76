// Layer calls from a second thread while the GUI thread runs its event loop: they arrive in
// order, getters never wait for the GUI thread, and a message box from the worker is answered.
#include <QThread>
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "platform/gui_test_access.h"
#include "platform/image.h"
#include "tests/support/gui_test_main.h"

using namespace plat;
using guitest::settle;
using guitest::waitFor;

namespace {

constexpr int kWin = 0;

class GuiThreads : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(openWindow(kWin, 0, 0, 400, 300, "Threads", WinSystemMenu));
        ASSERT_TRUE(stringGadget(1, 5, 5, 100, 22, ""));
        ASSERT_TRUE(checkBoxGadget(2, 5, 30, 100, 20, "flag"));
        ASSERT_TRUE(comboGadget(3, 5, 60, 100, 24));
        ASSERT_TRUE(createStatusBar(1, kWin));
        addStatusBarField(1, 200);
        settle();
    }
    void TearDown() override {
        setRequesterAnswerHook(nullptr);
        closeWindow(kWin);
        settle();
    }
};

// Each message the worker posts must find the widgets already showing what it set before.
TEST_F(GuiThreads, SettersAndMessagesFromAWorkerArriveInOrder) {
    constexpr int kRounds = 300;
    std::atomic<bool> getterMismatch{false};
    std::thread worker([&] {
        for (int i = 0; i < kRounds; ++i) {
            setGadgetText(1, std::to_string(i));
            setGadgetState(2, i % 2);
            setStatusBarText(1, 0, "n" + std::to_string(i));
            // The worker reads its own values back at once, without waiting for the GUI.
            if (gadgetText(1) != std::to_string(i) || gadgetState(2) != i % 2) getterMismatch = true;
            postWindowMessage(kWin, WmFensterMeldung, i, 8);
        }
    });
    auto* edit = static_cast<QLineEdit*>(gadgetWidget(1));
    auto* box = static_cast<QCheckBox*>(gadgetWidget(2));
    int expected = 0;
    // Under heavy load the rounds may take long in all; only a standstill ends the wait.
    QElapsedTimer sinceLast;
    sinceLast.start();
    std::string failure;
    while (failure.empty() && expected < kRounds && sinceLast.elapsed() < 30000) {
        if (waitWindowEvent(20) != EventMessage) continue;
        sinceLast.restart();
        // When message i is read, everything the worker did before posting it is on screen
        // (later calls may be there too: the GUI thread runs them before returning the event).
        int shownText = std::stoi("0" + edit->text().toStdString());
        bool shownStatus = false;
        for (auto* l : statusBarWidget(1)->findChildren<QLabel*>())
            shownStatus = shownStatus || l->text().startsWith("n");
        if (eventType() != WmFensterMeldung || eventlParam() != 8)
            failure = "not the posted message";
        else if (eventwParam() != expected)
            failure = "message out of order: " + std::to_string(eventwParam());
        else if (shownText < expected)
            failure = "text behind its message: " + std::to_string(shownText);
        else if (!shownStatus)
            failure = "status bar text missing";
        ++expected;
    }
    (void)box;
    worker.join();
    EXPECT_EQ(failure, "");
    EXPECT_EQ(expected, kRounds);
    settle();
    EXPECT_EQ(edit->text().toStdString(), std::to_string(kRounds - 1));
    EXPECT_EQ(box->isChecked(), (kRounds - 1) % 2 == 1);
    EXPECT_EQ(gadgetText(1), std::to_string(kRounds - 1));
    EXPECT_FALSE(getterMismatch);
}

// A worker's write that is still queued when the window thread writes the same gadget or window
// never lands over the window thread's later write: the widget and the getters' copy end on the
// write made last (a clock step queued just before a click that stops the clock shows "stopped").
TEST_F(GuiThreads, AnEarlierQueuedWorkerWriteNeverUndoesALaterWindowThreadWrite) {
    constexpr int kText = 5, kList = 6, kPicture = 7, kOther = 9;
    ASSERT_TRUE(textGadget(kText, 5, 100, 100, 20, ""));
    ASSERT_TRUE(listViewGadget(kList, 5, 130, 150, 80, "Nr", 40));
    ASSERT_TRUE(createImage(71, 20, 20, rgb(255, 0, 0)));
    ASSERT_TRUE(createImage(72, 20, 20, rgb(0, 0, 255)));
    ASSERT_TRUE(imageGadget(kPicture, 200, 5, 20, 20, 71));
    ASSERT_TRUE(openWindow(kOther, 40, 50, 200, 100, "first", WinSystemMenu));
    settle();
    const auto pixelOf = [](int gadget) {
        return gadgetWidget(gadget)->grab().toImage().pixel(5, 5) & 0xFFFFFF;
    };
    struct Case {
        const char* name;
        std::function<void()> older;  // made by the worker, queued
        std::function<void()> later;  // made by the window thread after it
        std::function<bool()> shown;  // the later write is what widget and copy hold
    };
    const Case cases[] = {
        {"text", [] { setGadgetText(kText, "03:33:01"); }, [] { setGadgetText(kText, "angehalten"); },
         [] {
             return gadgetText(kText) == "angehalten" &&
                    static_cast<QLabel*>(gadgetWidget(kText))->text() == "angehalten";
         }},
        {"string", [] { setGadgetText(1, "old"); }, [] { setGadgetText(1, "new"); },
         [] { return gadgetText(1) == "new" && static_cast<QLineEdit*>(gadgetWidget(1))->text() == "new"; }},
        {"state", [] { setGadgetState(2, 1); }, [] { setGadgetState(2, 0); },
         [] { return gadgetState(2) == 0 && !static_cast<QCheckBox*>(gadgetWidget(2))->isChecked(); }},
        {"items",
         [] {
             clearGadgetItems(3);
             addGadgetItem(3, -1, "worker");
         },
         [] {
             clearGadgetItems(3);
             addGadgetItem(3, -1, "window");
             setGadgetState(3, 0);
         },
         [] {
             auto* c = static_cast<QComboBox*>(gadgetWidget(3));
             return countGadgetItems(3) == 1 && c->count() == 1 && c->itemText(0) == "window" &&
                    gadgetText(3) == "window";
         }},
        {"rows", [] { addGadgetItem(kList, -1, "late row"); }, [] { clearGadgetItems(kList); },
         [] {
             return countGadgetItems(kList) == 0 &&
                    static_cast<QTreeWidget*>(gadgetWidget(kList))->topLevelItemCount() == 0;
         }},
        {"enabled", [] { disableGadget(1, true); }, [] { disableGadget(1, false); },
         [] { return gadgetEnabled(1) && gadgetWidget(1)->isEnabled(); }},
        {"hidden", [] { hideGadget(2, true); }, [] { hideGadget(2, false); },
         [] { return gadgetVisible(2) && !gadgetWidget(2)->isHidden(); }},
        {"colour", [] { setGadgetFrontColour(kText, rgb(255, 0, 0)); },
         [] { setGadgetFrontColour(kText, rgb(0, 0, 255)); },
         [] { return gadgetWidget(kText)->palette().color(QPalette::WindowText) == QColor(0, 0, 255); }},
        {"image", [] { setGadgetImage(kPicture, 71); }, [] { setGadgetImage(kPicture, 72); },
         [&] { return gadgetState(kPicture) == 72 && pixelOf(kPicture) == 0x0000FFu; }},
        {"title", [] { setWindowTitle(kOther, "worker's"); }, [] { setWindowTitle(kOther, "window's"); },
         [] {
             return windowTitle(kOther) == "window's" && windowWidget(kOther)->windowTitle() == "window's";
         }},
        {"place", [] { moveWindow(kOther, 300, 310); }, [] { moveWindow(kOther, 60, 70); },
         [] { return windowX(kOther) == 60 && windowY(kOther) == 70; }},
        {"size", [] { resizeWindow(kOther, 320, 200); }, [] { resizeWindow(kOther, 210, 110); },
         [] { return windowWidth(kOther) == 210 && windowClientWidget(kOther)->width() == 210; }},
        {"shown", [] { showWindow(kOther, false); }, [] { showWindow(kOther, true); },
         [] { return windowVisible(kOther) && windowWidget(kOther)->isVisible(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::thread worker(c.older);
        worker.join();  // its write waits in the GUI thread's queue
        c.later();
        settle();
        EXPECT_TRUE(c.shown());
    }
    closeWindow(kOther);
}

TEST_F(GuiThreads, WorkerGettersAnswerWhileTheGuiThreadIsBusy) {
    // The GUI thread does not run its loop while the worker sets and reads: no deadlock, and
    // the worker sees its own values.
    std::atomic<bool> done{false};
    std::string text;
    int state = -2, items = -1;
    std::thread worker([&] {
        setGadgetText(1, "from worker");
        addGadgetItem(3, -1, "a");
        addGadgetItem(3, -1, "b");
        setGadgetState(3, 1);
        text = gadgetText(1);
        state = gadgetState(3);
        items = countGadgetItems(3);
        done = true;
    });
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(done) << "a worker getter waited for the GUI thread";
    worker.join();
    EXPECT_EQ(text, "from worker");
    EXPECT_EQ(state, 1);
    EXPECT_EQ(items, 2);
    // Once the GUI thread runs, the widgets catch up and the copy still agrees.
    settle();
    EXPECT_EQ(static_cast<QLineEdit*>(gadgetWidget(1))->text(), "from worker");
    EXPECT_EQ(gadgetText(3), "b");
    EXPECT_EQ(gadgetState(3), 1);
}

// The user ticks a row while rows a worker added at the top are not yet in the view: once they
// are, the copy has the tick at the row's new place and no other.
TEST_F(GuiThreads, UserTickWhileWorkerRowsArePendingLandsOnItsRow) {
    ASSERT_TRUE(listViewGadget(4, 5, 100, 200, 120, "Nr", 40, GfCheckBoxes));
    for (const char* t : {"c", "d", "e"}) addGadgetItem(4, -1, t);
    settle();
    std::thread worker([] {
        addGadgetItem(4, 0, "b");
        addGadgetItem(4, 0, "a");
    });
    worker.join();
    auto* view = static_cast<QTreeWidget*>(gadgetWidget(4));
    ASSERT_EQ(view->topLevelItemCount(), 3) << "the worker's rows are still queued";
    view->topLevelItem(1)->setCheckState(0, Qt::Checked);  // "d", as the user's click does
    settle();
    ASSERT_EQ(view->topLevelItemCount(), 5);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(gadgetItemState(4, i), i == 3 ? 1 : 0);
    }
    // Without pending rows a tick reaches the copy at once, and the current row follows rows
    // added above it.
    view->topLevelItem(4)->setCheckState(0, Qt::Checked);
    EXPECT_EQ(gadgetItemState(4, 4), 1);
    view->setCurrentItem(view->topLevelItem(2));
    EXPECT_EQ(gadgetState(4), 2);
    EXPECT_EQ(gadgetText(4), "c");
    addGadgetItem(4, 0, "top");
    settle();
    EXPECT_EQ(gadgetState(4), 3);
    EXPECT_EQ(gadgetItemState(4, 4), 1);
    EXPECT_EQ(gadgetItemState(4, 5), 1);
}

TEST_F(GuiThreads, MessageBoxFromWorkerIsShownOnTheGuiThreadAndAnswered) {
    std::atomic<bool> hookOnGuiThread{false};
    RequesterCall seen;
    setRequesterAnswerHook([&](const RequesterCall& c) {
        hookOnGuiThread = isGuiThread();
        seen = c;
        RequesterAnswer a;
        a.code = IdNo;
        return a;
    });
    std::atomic<int> answer{0};
    std::thread worker([&] {
        answer = messageRequester("Stellwerk", "Load the layout?", MbYesNo | MbIconQuestion);
        postWindowMessage(kWin, WmFensterMeldung, answer, 28);
    });
    Event e;
    EXPECT_TRUE(waitFor([](const Event& ev) { return ev.kind == EventMessage; }, &e, 5000));
    worker.join();
    EXPECT_EQ(answer, IdNo);
    EXPECT_EQ(e.wParam, IdNo);
    EXPECT_TRUE(hookOnGuiThread);
    EXPECT_EQ(seen.kind, RequesterKind::Message);
    EXPECT_EQ(seen.title, "Stellwerk");
    EXPECT_EQ(seen.flags, MbYesNo | MbIconQuestion);
}

TEST_F(GuiThreads, WorkerCanWaitForEventsItself) {
    // A thread other than the GUI thread may take events too (it waits on the queue only).
    std::atomic<int> got{-1};
    std::thread worker([&] {
        if (waitWindowEvent(3000) == EventMessage && eventType() == WmFensterMeldung)
            got = int(eventwParam());
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    postWindowMessage(kWin, WmFensterMeldung, 77, 3);
    worker.join();
    EXPECT_EQ(got, 77);
    EXPECT_EQ(waitWindowEvent(0), EventNone);
}

TEST_F(GuiThreads, WindowAndGadgetsMadeByAWorker) {
    std::thread worker([] {
        ASSERT_TRUE(openWindow(9, 10, 10, 210, 140, "Display", WinSystemMenu | WinStayOnTop));
        ASSERT_TRUE(textGadget(99, 5, 5, 100, 20, "made by the worker"));
        EXPECT_TRUE(windowExists(9));
        EXPECT_TRUE(gadgetExists(99));
        EXPECT_EQ(gadgetText(99), "made by the worker");
    });
    worker.join();
    settle();
    ASSERT_NE(gadgetWidget(99), nullptr);
    EXPECT_EQ(static_cast<QLabel*>(gadgetWidget(99))->text(), "made by the worker");
    EXPECT_EQ(windowWidth(9), 210);
    std::thread closer([] { closeWindow(9); });
    closer.join();
    EXPECT_FALSE(windowExists(9));
    EXPECT_FALSE(gadgetExists(99));
    settle();
    EXPECT_EQ(gadgetWidget(99), nullptr);
}

}  // namespace

RXV_GUI_TEST_MAIN
