// The update check against a local HTTP peer: versions compared as numbers, the installer
// downloaded into a private folder and never run, refused names and failed downloads.
#include <QElapsedTimer>
#include <filesystem>

#include "platform/download.h"
#include "platform/files.h"
#include "tests/launcher/launcher_test_install.h"
#include "tests/support/gui_test_main.h"
#include "tests/support/http_peer.h"

using launchertest::LauncherTest;
using launchertest::readFile;

namespace {

class LauncherUpdate : public LauncherTest {
  protected:
    void SetUp() override {
        LauncherTest::SetUp();
        ASSERT_TRUE(peer_.start());
        ASSERT_TRUE(start());
        UpdateBasisAdresse = peer_.baseAddress();
        UpdateDownloadSeite = "https://example.invalid/download";
        answerYesNo = [this](const plat::RequesterCall& c) {
            questions_.push_back(c.text);
            return plat::IdYes;
        };
    }
    void TearDown() override {
        plat::setNetworkConnectedHook({});
        LauncherTest::TearDown();
    }
    void check() { chooseMenu(7); }
    int installerRequests() const {
        int n = 0;
        for (const auto& r : peer_.requests())
            if (r != "/Fenwarly.ver") ++n;
        return n;
    }
    testpeer::HttpPeer peer_;
    std::vector<std::string> questions_;
};

const QByteArray kInstaller = "#!/bin/sh\necho ran > started.log\n";

TEST_F(LauncherUpdate, OfferedVersionsAreComparedAsNumbers) {
    struct Case {
        const char* line1;
        bool askedAnyway;  // "installed is newer or equal" comes first
        const char* shown;
    };
    const Case cases[] = {{"4.22", true, "4.22"},  {"4.220", true, "4.22"}, {"4.10", true, "4.10"},
                          {"4.23", false, "4.23"}, {"4.3", false, "4.30"},  {"Unsinn", true, "0.00"}};
    peer_.serve("/Setup.sh", kInstaller);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line1);
        questions_.clear();
        answerYesNo = [this](const plat::RequesterCall& q) {
            questions_.push_back(q.text);
            return plat::IdNo;
        };
        peer_.serve("/Fenwarly.ver", QByteArray(c.line1) + "\r\nSetup.sh\r\n");
        check();
        ASSERT_EQ(questions_.size(), 1u);
        if (c.askedAnyway) {
            EXPECT_NE(questions_[0].find("Die installierte Version ist neuer oder gleich"),
                      std::string::npos);
            EXPECT_NE(questions_[0].find("Internet: \t" + std::string(c.shown)), std::string::npos);
        } else {
            EXPECT_NE(questions_[0].find("4.22\n\n" + languageFileText(256) + c.shown), std::string::npos)
                << questions_[0];
        }
        EXPECT_EQ(installerRequests(), 0);
        EXPECT_FALSE(launcherEnded.load());
    }
}

// The box says the folder is shown only where a file manager showed it.
TEST_F(LauncherUpdate, InstallerLandsInAPrivateFolderAndIsNotRun) {
    peer_.serve("/Setup.sh", kInstaller);
    for (bool folderShown : {true, false}) {
        SCOPED_TRACE(folderShown ? "folder shown" : "no file manager");
        peer_.serve("/Fenwarly.ver", "4.23\r\nSetup.sh\r\n");
        plat::setDesktopOpener([this, folderShown](const std::string& what) {
            desktopOpened_.push_back(what);
            return folderShown;
        });
        desktopOpened_.clear();
        calls_.clear();
        launchertest::writeFile("Fenwarly_Neu.ver", "old leftover");
        check();
        const std::string folder = installerFolder();
        ASSERT_FALSE(folder.empty());
        EXPECT_EQ(readFile(folder + "/Setup.sh"), kInstaller.toStdString());
        EXPECT_EQ(std::filesystem::status(folder).permissions() & std::filesystem::perms::all,
                  std::filesystem::perms::owner_all);
        EXPECT_EQ(readFile("Fenwarly.ver"), "4.23\r\nSetup.sh\r\n");
        EXPECT_FALSE(std::filesystem::exists("Fenwarly_Neu.ver"));
        ASSERT_EQ(desktopOpened_.size(), 1u);
        EXPECT_EQ(desktopOpened_[0], folder);
        EXPECT_EQ(messagesContaining(folder + "/Setup.sh"), 1);
        EXPECT_EQ(messagesContaining(languageFileText(312)), folderShown ? 1 : 0);
        EXPECT_EQ(messagesContaining(languageFileText(346)), folderShown ? 0 : 1);
        EXPECT_FALSE(launcherEnded.load());
        launchertest::LauncherTest::settle(200);
        EXPECT_FALSE(std::filesystem::exists("started.log"));
        std::filesystem::remove_all(folder);
    }
}

TEST_F(LauncherUpdate, InstallerNamesWithAFolderPartAreRefused) {
    for (const char* name : {"../Setup.sh", "sub/Setup.sh", "..", "C:\\Setup.exe", ""}) {
        SCOPED_TRACE(name);
        calls_.clear();
        peer_.serve("/Fenwarly.ver", QByteArray("4.30\r\n") + name + "\r\n");
        check();
        EXPECT_EQ(messagesContaining(languageFileText(311)), 1);
        EXPECT_EQ(installerRequests(), 0);
    }
}

TEST_F(LauncherUpdate, FailuresGiveTheirMessages) {
    // No address set.
    UpdateBasisAdresse.clear();
    check();
    EXPECT_EQ(messagesContaining(languageFileText(309)), 1);
    // The version file is missing on the server.
    UpdateBasisAdresse = peer_.baseAddress();
    check();
    EXPECT_EQ(messagesContaining(languageFileText(268)), 1);
    // The installer is missing: its address and the download page; the old copy stays.
    launchertest::writeFile("Fenwarly.ver", "before");
    peer_.serve("/Fenwarly.ver", "4.30\r\nFehlt.sh\r\n");
    check();
    EXPECT_EQ(messagesContaining(languageFileText(263) + "\n" + peer_.baseAddress() + "Fehlt.sh"), 1);
    EXPECT_EQ(messagesContaining("https://example.invalid/download"), 1);
    EXPECT_EQ(readFile("Fenwarly.ver"), "before");
    EXPECT_TRUE(std::filesystem::exists("Fenwarly_Neu.ver"));
    EXPECT_FALSE(launcherEnded.load());
}

// Without a network only an address on this computer is tried; any other, http or https, gets
// the message that there is no connection, and with a network the version file is asked for.
TEST_F(LauncherUpdate, OnlyAnAddressOnThisComputerIsTriedWithoutANetwork) {
    const std::string port = std::to_string(peer_.port());
    const struct {
        std::string address;
        bool online;
        int message;
    } cases[] = {
        {"http://updates.example.invalid/", false, 266}, {"https://updates.example.invalid/", false, 266},
        {"http://127.0.0.1:" + port + "/", false, 268},  {"http://localhost:" + port + "/", false, 268},
        {"http://updates.example.invalid/", true, 268},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address + (c.online ? " online" : " offline"));
        plat::setNetworkConnectedHook([&c] { return c.online; });
        UpdateBasisAdresse = c.address;
        const size_t asked = peer_.requests().size();
        calls_.clear();
        check();
        ASSERT_EQ(calls_.size(), 1u);
        EXPECT_EQ(calls_[0].title, languageFileText(267));
        EXPECT_EQ(calls_[0].text.rfind(languageFileText(c.message), 0), 0u) << calls_[0].text;
        EXPECT_EQ(peer_.requests().size() > asked, c.address.find(port) != std::string::npos);
    }
}

// An installer that takes longer than the stall limit as a whole is downloaded as long as data
// keeps coming; a transfer with no data for the stall limit fails with the download message and
// leaves no half file. The limit is 60 s; here 1500 ms stands for it, ten times the gap between
// two parts, so that a busy machine's late timers do not make a gap look like silence.
TEST_F(LauncherUpdate, ADownloadFailsOnlyWhenNoDataComesForTheStallLimit) {
    plat::setDownloadStallLimit(1500);
    const QByteArray installer = QByteArray(64 * 1024, 'x') + kInstaller;
    peer_.serve("/Fenwarly.ver", "4.30\r\nSetup.sh\r\n");
    // 16 parts 150 ms apart: 2.4 s in all, never 1500 ms without data.
    peer_.servePaced("/Setup.sh", installer, 16, 150);
    QElapsedTimer took;
    took.start();
    check();
    EXPECT_GE(took.elapsed(), 2100);
    const std::string folder = installerFolder();
    EXPECT_EQ(readFile(folder + "/Setup.sh"), installer.toStdString());
    EXPECT_EQ(messagesContaining(languageFileText(263)), 0);
    std::filesystem::remove(folder + "/Setup.sh");

    // Four parts, then silence: the message once the silence lasted the limit.
    calls_.clear();
    peer_.servePaced("/Setup.sh", installer, 16, 150, 4);
    took.restart();
    check();
    // The silence counts from the last part (at about 600 ms), not from the start (timers may
    // fire a little early).
    EXPECT_GE(took.elapsed(), 1800);
    EXPECT_EQ(messagesContaining(languageFileText(263) + "\n" + peer_.baseAddress() + "Setup.sh"), 1);
    EXPECT_FALSE(std::filesystem::exists(folder + "/Setup.sh"));
    EXPECT_TRUE(std::filesystem::exists("Fenwarly_Neu.ver"));
    plat::setDownloadStallLimit(0);
}

TEST(DownloadAddresses, HttpsOnlyExceptToThisComputer) {
    EXPECT_TRUE(plat::downloadAddressAllowed("https://example.invalid/x"));
    EXPECT_TRUE(plat::downloadAddressAllowed("http://127.0.0.1:8080/x"));
    EXPECT_TRUE(plat::downloadAddressAllowed("http://localhost/x"));
    EXPECT_FALSE(plat::downloadAddressAllowed("http://example.invalid/x"));
    EXPECT_FALSE(plat::downloadAddressAllowed("ftp://127.0.0.1/x"));
    EXPECT_FALSE(plat::downloadAddressAllowed("file:///etc/passwd"));
    EXPECT_FALSE(plat::downloadAddressAllowed(""));
}

}  // namespace

RXV_GUI_TEST_MAIN
