// The KCU parts of the launcher: the driver check against a fake sysfs tree, the format
// menu, and the panel moved up while the KCU is present.
#include <filesystem>

#include "platform/serial.h"
#include "tests/launcher/launcher_test_install.h"
#include "tests/support/gui_test_main.h"

using launchertest::LauncherTest;
using launchertest::readFile;
using launchertest::writeFile;

namespace {

class LauncherKcu : public LauncherTest {
  protected:
    void SetUp() override {
        LauncherTest::SetUp();
        sys_ = folder_ + "/sys";
        std::filesystem::create_directories(sys_ + "/bus/usb-serial/drivers/ftdi_sio");
        std::filesystem::create_directories(sys_ + "/bus/usb-serial/devices");
        plat::setSysfsRoot(sys_);
    }
    void TearDown() override {
        plat::setSysfsRoot("/sys");
        KcuVorhanden = 0;
        BusAktiv = 0;
        LauncherTest::TearDown();
    }
    // A USB-serial adapter with its USB ids, as the kernel lays it out.
    void adapter(const std::string& tty, const char* vendor, const char* product, int usb) {
        const std::string dev = sys_ + "/devices/usb1/1-" + std::to_string(usb);
        const std::string iface = dev + "/1-" + std::to_string(usb) + ":1.0/" + tty;
        std::filesystem::create_directories(iface);
        writeFile(dev + "/idVendor", std::string(vendor) + "\n");
        writeFile(dev + "/idProduct", std::string(product) + "\n");
        writeFile(iface + "/latency_timer", "16\n");
        std::filesystem::create_directory_symlink(iface, sys_ + "/bus/usb-serial/devices/" + tty);
    }
    std::string latency(const std::string& tty) {
        return readFile(sys_ + "/bus/usb-serial/devices/" + tty + "/latency_timer");
    }
    std::string sys_;
};

TEST_F(LauncherKcu, DriverCheckSetsLatencyTwoOnEveryKcuAdapter) {
    adapter("ttyUSB0", "0403", "6001", 1);
    adapter("ttyUSB1", "0403", "6015", 2);  // another adapter of the same maker
    adapter("ttyUSB2", "0403", "6001", 3);
    KcuVorhanden = 1;
    EXPECT_EQ(FtdiTreiberPruefenPr(), 1);
    EXPECT_EQ(std::stoi(latency("ttyUSB0")), 2);
    EXPECT_EQ(std::stoi(latency("ttyUSB1")), 16);
    EXPECT_EQ(std::stoi(latency("ttyUSB2")), 2);
    EXPECT_EQ(KcuVorhanden, 1);
    EXPECT_TRUE(calls_.empty());
}

TEST_F(LauncherKcu, NoAdapterOrNoDriver) {
    LauncherSpracheLesenPr();  // the box speaks German
    KcuVorhanden = 1;
    EXPECT_EQ(FtdiTreiberPruefenPr(), 0);  // driver, but no adapter
    EXPECT_TRUE(calls_.empty());
    EXPECT_EQ(KcuVorhanden, 1);
    std::filesystem::remove_all(sys_ + "/bus/usb-serial/drivers/ftdi_sio");
    EXPECT_EQ(FtdiTreiberPruefenPr(), 0);
    EXPECT_EQ(KcuVorhanden, 0);
    ASSERT_EQ(calls_.size(), 1u);
    EXPECT_EQ(calls_[0].title, "Fehler");
    EXPECT_NE(calls_[0].text.find("KCU"), std::string::npos);
    EXPECT_NE(calls_[0].text.find("USB-Treiber"), std::string::npos);
}

TEST_F(LauncherKcu, KcuPresentRebuildsThePanelHigherAndShowsTheFormatMenu) {
    adapter("ttyUSB0", "0403", "6001", 1);
    ASSERT_TRUE(start());
    EXPECT_EQ(plat::windowY(kPanelFenster), plat::windowY(kHauptFenster) + 108);
    KcuVorhanden = 1;
    loop(5);
    EXPECT_EQ(PanelNeuAufgebaut, 1);
    EXPECT_EQ(plat::windowY(kPanelFenster), plat::windowY(kHauptFenster) + 73);
    EXPECT_EQ(std::stoi(latency("ttyUSB0")), 2);
    // Language change rebuilds the menu, now with the KCU's formats.
    chooseMenu(2);
    ASSERT_NE(plat::menuItemAction(kHauptMenue, 15), nullptr);
    EXPECT_EQ(plat::menuItemText(kHauptMenue, 15), "DCC");
    EXPECT_FALSE(plat::menuItemAction(kHauptMenue, 18)->isEnabled());
    chooseMenu(15);
    EXPECT_EQ(KcuFormatWunsch, 6);
    // The current format (0) changes nothing; with the bus active every choice is refused.
    EXPECT_EQ(InterfaceTypWaehlenPr(0), 110);
    BusAktiv = 1;
    EXPECT_EQ(InterfaceTypWaehlenPr(7), plat::IdOk);
    EXPECT_EQ(KcuFormatWunsch, 6);
}

}  // namespace

RXV_GUI_TEST_MAIN
