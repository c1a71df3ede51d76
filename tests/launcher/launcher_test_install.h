// Shared by the launcher's tests: a temporary installation folder with the shipped data and
// recording test programs, the launcher's state back at its entry values, the requesters
// answered and recorded, and the launcher's end caught instead of ending the process.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/desk_preferences.h"
#include "common/geometry.h"
#include "common/language.h"
#include "common/settings_window.h"
#include "common/shared_preferences.h"
#include "launcher/launcher.h"
#include "platform/desktop.h"
#include "platform/gui.h"
#include "platform/gui_test_access.h"
#include "platform/help.h"
#include "platform/paths.h"
#include "platform/single_instance.h"

namespace launchertest {

inline std::string readFile(const std::string& name) {
    std::ifstream f(name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

inline void writeFile(const std::string& name, const std::string& bytes, bool executable = false) {
    std::filesystem::create_directories(std::filesystem::path(name).parent_path().empty()
                                            ? std::filesystem::path(".")
                                            : std::filesystem::path(name).parent_path());
    std::ofstream(name, std::ios::binary) << bytes;
    if (executable) ::chmod(name.c_str(), 0755);
}

// A program of the suite that records its start: its file name and argument, one line each.
inline void writeRecordingProgram(const std::string& name) {
    writeFile(name, "#!/bin/sh\nprintf '%s|%s\\n' \"$(basename \"$0\")\" \"$1\" >> started.log\n", true);
}

class LauncherTest : public ::testing::Test {
  protected:
    void SetUp() override {
        old_ = std::filesystem::current_path();
        std::string tmpl = "/tmp/rxv_launcher_XXXXXX";
        folder_ = mkdtemp(tmpl.data());
        std::filesystem::copy(std::string(RXV_SOURCE_DIR) + "/data", folder_,
                              std::filesystem::copy_options::recursive);
        std::filesystem::current_path(folder_);
        plat::setBaseFolder(folder_);
        std::filesystem::create_directory(folder_ + "/run");
        ::chmod((folder_ + "/run").c_str(), 0700);
        plat::setInstanceFolder(folder_ + "/run");
        for (auto& t : TextTabelle) t.clear();
        resetSharedPreferences();
        resetDeskPreferences();
        launcherEntryTables();
        // A process starts without a settings window: nothing of a test before carries over.
        settingsWindowOpen = false;
        SicherungPfad.clear();
        UpdateBasisAdresse.clear();
        UpdateDownloadSeite.clear();
        WebSeiteAdresse.clear();
        UpgradeSeiteAdresse.clear();
        launcherExitAction = [this](int code) { exits_.push_back(code); };
        plat::setRequesterAnswerHook([this](const plat::RequesterCall& c) {
            calls_.push_back(c);
            plat::RequesterAnswer a;
            a.code = (c.flags & plat::MbYesNo) == plat::MbYesNo ? answerYesNo(c) : plat::IdOk;
            return a;
        });
        plat::setHelpOpener([this](const std::string& path) {
            helpOpened_.push_back(path);
            return true;
        });
        plat::setDesktopOpener([this](const std::string& what) {
            desktopOpened_.push_back(what);
            return true;
        });
    }

    void TearDown() override {
        stopWatcherThread();
        for (int w : {kSicherungFenster, kEinstellungenFenster, kPanelFenster, kPanelRahmen, kHauptFenster})
            if (plat::windowExists(w)) plat::closeWindow(w);
        settle();
        plat::releaseSingleInstance();
        plat::setRequesterAnswerHook({});
        plat::setHelpOpener({});
        plat::setDesktopOpener({});
        launcherExitAction = {};
        std::filesystem::current_path(old_);
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }

    // Questions are answered by `yesNo` (Yes unless a test says otherwise).
    std::function<int(const plat::RequesterCall&)> answerYesNo = [](const plat::RequesterCall&) {
        return plat::IdYes;
    };

    static void settle(int ms = 30) {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) plat::waitWindowEvent(5);
    }

    // The launcher started through its own start-up (a fresh entry each time).
    bool start() {
        launcherEntryTables();
        exits_.clear();
        return launcherStartUp();
    }

    void loop(int passes = 5) {
        for (int i = 0; i < passes && !launcherEnded.load(); ++i) launcherLoopStep(10);
    }

    // Where the launcher is to end: a loaded machine may need more than a few passes (5 s).
    void loopUntilEnded() { loop(500); }

    // Input just given is handled with whatever was queued before it (window activations after
    // the start on a loaded machine): the launcher has settled once what the toolkit had pending
    // is delivered and every event the launcher got is handled, with nothing left in either. No
    // pass of the clock decides it, so a busy machine only takes longer.
    void handleQueued() {
        for (int i = 0; i < 100000 && !launcherEnded.load(); ++i) {
            settleToolkit();
            if (plat::pendingEvents() == 0) break;
            launcherLoopStep(0);
        }
    }
    // What the toolkit has pending is delivered, the objects it was to delete deleted.
    static void settleToolkit() {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();
        }
    }

    void clickButton(int gadget) {
        QWidget* w = plat::gadgetWidget(gadget);
        ASSERT_NE(w, nullptr) << gadget;
        QTest::mouseClick(w, Qt::LeftButton);
        handleQueued();
    }

    void releaseKey(Qt::Key k) {
        QWidget* w = plat::windowWidget(kHauptFenster);
        ASSERT_NE(w, nullptr);
        QTest::keyRelease(w, k);
        handleQueued();
    }

    void chooseMenu(int item) {
        QAction* a = plat::menuItemAction(kHauptMenue, item);
        ASSERT_NE(a, nullptr) << item;
        a->trigger();
        handleQueued();
    }

    // The status bar's popup, opened by a click on its left fields (null when none opened).
    QMenu* openThePopup() {
        QTest::mouseClick(plat::statusBarWidget(kStatusLeiste), Qt::LeftButton, Qt::NoModifier,
                          QPoint(100, 5));
        handleQueued();
        (void)QTest::qWaitFor(
            [] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr; }, 60000);
        return qobject_cast<QMenu*>(QApplication::activePopupWidget());
    }

    // Item `item` of the popup chosen with the mouse (407 runs the interface tool); false when
    // the popup or its item did not show.
    bool chooseFromThePopup(int item) {
        QMenu* popup = openThePopup();
        QAction* action = plat::menuItemAction(kPopupMenue, item);
        if (!popup || !action) return false;
        QTest::mouseClick(popup, Qt::LeftButton, Qt::NoModifier, popup->actionGeometry(action).center());
        handleQueued();
        return true;
    }

    // The backup window opened by `open` (key D unless given), with `steps` run inside its loop one
    // after another; after the last the window is closed by its close button, unless
    // `closedByTheSteps`. A step that is not ready yet (a backup still copying) is tried again
    // later. True when the window has closed.
    struct Step {
        template <class A>
        Step(A a) : act(std::move(a)) {}
        template <class R, class A>
        Step(R r, A a) : ready(std::move(r)), act(std::move(a)) {}
        std::function<bool()> ready;
        std::function<void()> act;
    };
    bool inBackupWindow(std::vector<Step> steps, std::function<void()> open = {},
                        bool closedByTheSteps = false) {
        if (!closedByTheSteps)
            steps.push_back(Step([] { QTest::mouseClick(plat::gadgetWidget(75), Qt::LeftButton); }));
        // A step that runs a backup handles events while it copies: the next step waits until
        // the one before has returned.
        auto next = std::make_shared<std::function<void(size_t)>>();
        auto busy = std::make_shared<bool>(false);
        // A step still not ready after 60 s runs all the same: the test then fails on what it
        // finds instead of waiting for ever.
        auto waiting = std::make_shared<QElapsedTimer>();
        waiting->start();
        // The runner holds itself weakly: the window's loop below keeps it alive.
        *next = [steps, self = std::weak_ptr<std::function<void(size_t)>>(next), busy, waiting](size_t i) {
            if (i >= steps.size()) return;
            QTimer::singleShot(40, [steps, self, busy, waiting, i] {
                auto run = self.lock();
                if (!run) return;
                if (*busy) return (*run)(i);
                // Every step acts in the window, once its loop runs: a busy machine may still be
                // handling the key or click that opens it.
                const bool up =
                    plat::windowExists(kSicherungFenster) && plat::windowVisible(kSicherungFenster);
                if ((!up || (steps[i].ready && !steps[i].ready())) && !waiting->hasExpired(60000))
                    return (*run)(i);
                waiting->restart();
                *busy = true;
                steps[i].act();
                *busy = false;
                (*run)(i + 1);
            });
        };
        (*next)(0);
        if (open)
            open();
        else
            releaseKey(Qt::Key_D);
        return !plat::windowExists(kSicherungFenster);
    }
    static void runBackupWindow() { QTest::mouseClick(plat::gadgetWidget(74), Qt::LeftButton); }
    static std::vector<std::string> backupLogLines() {
        std::vector<std::string> lines;
        std::string text = plat::gadgetText(62), line;
        for (char c : text) {
            if (c == '\n') {
                lines.push_back(line);
                line.clear();
            } else {
                line += c;
            }
        }
        lines.push_back(line);
        return lines;
    }
    static int backupLogCount(const std::string& part) {
        const auto lines = backupLogLines();
        return int(std::count_if(lines.begin(), lines.end(),
                                 [&](const std::string& l) { return l.find(part) != std::string::npos; }));
    }

    // Lines of started.log once the started program has written them (a guard of 60 s ends the
    // wait where none comes; a busy machine may take seconds to start a program).
    std::vector<std::string> startedPrograms(size_t atLeast = 1) {
        QElapsedTimer t;
        t.start();
        std::vector<std::string> lines;
        while (t.elapsed() < 60000) {
            lines.clear();
            std::ifstream f("started.log");
            for (std::string l; std::getline(f, l);) lines.push_back(l);
            if (lines.size() >= atLeast) break;
            settle(20);
        }
        return lines;
    }

    int messagesContaining(const std::string& part) const {
        int n = 0;
        for (const auto& c : calls_)
            if (c.kind == plat::RequesterKind::Message && c.text.find(part) != std::string::npos) ++n;
        return n;
    }

    std::string folder_;
    std::filesystem::path old_;
    std::vector<int> exits_;
    std::vector<plat::RequesterCall> calls_;
    std::vector<std::string> helpOpened_;
    std::vector<std::string> desktopOpened_;
};

}  // namespace launchertest
