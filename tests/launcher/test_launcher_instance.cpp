// One launcher at a time: a second start asks; No ends it, Yes closes the running copy
// through the private socket and starts once that copy has gone.
#include <stdlib.h>

#include <QElapsedTimer>
#include <filesystem>

#include "platform/process.h"
#include "tests/launcher/launcher_test_install.h"
#include "tests/support/gui_test_main.h"

using launchertest::LauncherTest;

namespace {

class LauncherInstance : public LauncherTest {
  protected:
    void SetUp() override {
        LauncherTest::SetUp();
        // The first copy finds the same private folder through the environment.
        ::setenv("XDG_RUNTIME_DIR", (folder_ + "/run").c_str(), 1);
        first_ = plat::startProgram(RXV_FENWARLY_EXE, "", false);
        ASSERT_NE(first_, 0);
        QElapsedTimer t;
        t.start();
        while (!std::filesystem::exists(folder_ + "/run/RX-VELON-Fenwarly.socket") && t.elapsed() < 20000)
            settle(50);
        ASSERT_TRUE(std::filesystem::exists(folder_ + "/run/RX-VELON-Fenwarly.socket"));
    }
    void TearDown() override {
        if (plat::programRunning(first_)) {
            plat::sendCloseRequest("RX-VELON-Fenwarly");
            plat::waitProgram(first_, 10000);
        }
        plat::releaseProgram(first_);
        ::unsetenv("XDG_RUNTIME_DIR");
        LauncherTest::TearDown();
    }
    plat::ProgramHandle first_ = 0;
};

TEST_F(LauncherInstance, SecondStartAnsweredNoEndsAndLeavesTheFirstRunning) {
    answerYesNo = [](const plat::RequesterCall&) { return plat::IdNo; };
    EXPECT_FALSE(start());
    EXPECT_EQ(exits_, std::vector<int>{0});
    ASSERT_EQ(calls_.size(), 1u);
    EXPECT_EQ(calls_[0].title, "RX-VELON  ");
    EXPECT_EQ(calls_[0].text, languageFileText(110) + "\n" + languageFileText(304));
    EXPECT_FALSE(plat::windowExists(kHauptFenster));
    // Nothing written: the second start had no preference file to leave.
    EXPECT_FALSE(std::filesystem::exists("RX_PREF_Menue_Client_V3.pref"));
    settle(300);
    EXPECT_TRUE(plat::programRunning(first_));
}

TEST_F(LauncherInstance, SecondStartAnsweredYesClosesTheFirstAndStartsAfterTheWait) {
    QElapsedTimer t;
    t.start();
    ASSERT_TRUE(start());
    const qint64 took = t.elapsed();
    EXPECT_GE(took, 5400);
    // Not a second wait; a loaded machine adds to the start itself.
    EXPECT_LT(took, 10500);
    EXPECT_EQ(calls_.size(), 1u);
    EXPECT_TRUE(plat::waitProgram(first_, 2000));
    EXPECT_EQ(plat::programExitCode(first_), 0);
    EXPECT_TRUE(plat::windowExists(kHauptFenster));
    // The first copy ended in order: it wrote its preference file.
    EXPECT_TRUE(std::filesystem::exists("RX_PREF_Menue_Client_V3.pref"));
}

}  // namespace

RXV_GUI_TEST_MAIN
