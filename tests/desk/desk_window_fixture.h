// The control desk started as a user starts it, in a temporary installation folder with the
// sample layout open, for the tests that open its windows; each test ends it again.
#pragma once
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "common/language.h"
#include "desk/base/worker.h"
#include "desk/shell/shell.h"
#include "platform/clock.h"
#include "platform/gui.h"
#include "platform/gui_test_access.h"
#include "tests/desk/desk_test_install.h"
#include "tests/desk/desk_windows.h"
#include "tests/support/window_check.h"

namespace deskwindows {

namespace fs = std::filesystem;

// Prepares an installation folder and a requester hook for each test, then lets the test start the
// desk and run its main loop until a condition holds. A test calls startIn before it opens a
// window, since SetUp starts nothing. program() hands the same loop and hook to the window check,
// and checkEveryWindow joins the two. Requesters the hook answers collect in calls_, where
// questionsToEnd counts them.
class DeskWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Read before the installation folder becomes the working folder, so that TearDown can go
        // back.
        old_ = fs::current_path();
        folder_ = desktest::enterInstallFolder("rxv_desk_windows");
        std::ofstream("Fenwarly.exe") << "#!/bin/sh\n";
        chmod("Fenwarly.exe", 0755);
        desktest::resetDeskState();
        answerRequesters();
        plat::setScreenSizeForTests(wincheck::kScreenWidth, wincheck::kScreenHeight);
    }

    void TearDown() override {
        // The worker stops first, so that it does not run while the GUI and the command lists are
        // taken down.
        if (workerRunning()) stopWorker();
        plat::setRequesterAnswerHook(nullptr);
        plat::setScreenSizeForTests(0, 0);
        plat::shutdownGui();
        clearCommandLists();
        fs::current_path(old_);
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }

    // Questions Yes, the layout requester the sample layout, every other box OK.
    void answerRequesters() {
        plat::setRequesterAnswerHook([this](const plat::RequesterCall& c) {
            calls_.push_back(c);
            plat::RequesterAnswer a;
            if (c.kind == plat::RequesterKind::OpenFile) {
                a.code = plat::IdOk;
                a.text = folder_ + "/Stellwerk/Bahnhof.bws";
            } else {
                // Masking lets a Yes/No box with further flags, such as an icon, still get Yes.
                a.code = (c.flags & plat::MbYesNo) == plat::MbYesNo ? plat::IdYes : plat::IdOk;
            }
            return a;
        });
    }

    // Asks `done` once more at the end, so a condition met by the very last step counts even when
    // the time is up. An ended program stops the wait early.
    static bool runUntil(const std::function<bool()>& done, int ms) {
        const plat::DueTime end = plat::DueTime::after(static_cast<uint64_t>(ms));
        while (!done() && !programEnded.load() && !end.passed()) mainLoopStep(5);
        return done();
    }

    wincheck::Program program() {
        wincheck::Program p;
        p.name = "desk";
        p.mainWindow = kHauptFenster;
        p.runUntil = runUntil;
        p.realRequesters = wincheck::realOr([this] { answerRequesters(); });
        p.strict = true;
        return p;
    }

    void startIn(int language) {
        const std::string file = "RX_PREF_Zozuririd_Client_V3.pref";
        std::string prefs = desktest::readFile(file);
        const size_t at = prefs.find("[Sprache]\r\nSprache = 1");
        ASSERT_NE(at, std::string::npos);
        // Replaces one character, so `language` must be a single digit: 2 turns "Sprache = 1" into
        // "Sprache = 2".
        prefs[at + std::string("[Sprache]\r\nSprache = ").size()] = char('0' + language);
        std::ofstream(file, std::ios::binary) << prefs;
        ASSERT_TRUE(runStartUp());
        ASSERT_EQ(Sprache, language);
        wincheck::chooseMenuItem(kHauptMenue, kMenueGleisbildLaden);
        ASSERT_TRUE(runUntil([] { return GleisbildGeladen; }, 10000));
        runUntil([] { return false; }, 100);
        // Drops the requesters of the start and the loading, so later counts hold only what the
        // test caused.
        calls_.clear();
    }

    void checkEveryWindow(int language, const std::string& code) {
        startIn(language);
        const wincheck::Report report = wincheck::checkAllWindows(program(), deskwindows::rows(), code);
        EXPECT_TRUE(report.problems.empty()) << report.text();
        if (!report.notes.empty()) std::cout << report.text() << "\n";
    }

    int questionsToEnd() const {
        int n = 0;
        for (const auto& c : calls_)
            if (c.kind == plat::RequesterKind::Message && c.title == languageFileText(672)) ++n;
        return n;
    }

    std::string folder_;
    fs::path old_;
    std::vector<plat::RequesterCall> calls_;
};

}  // namespace deskwindows
