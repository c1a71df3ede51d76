// The editor's printing: the visible diagram as a picture, the page frame of the printed lists,
// the printer measures, and the address list with its print; PDF files stand for the printer.
#include <cstdio>
#include <memory>
#include <set>

#include "diagram_editor/calls_ahead.h"
#include "diagram_editor/printing.h"
#include "editors/print_setup.h"
#include "layout/address_index.h"
#include "platform/clock.h"
#include "platform/printing.h"
#include "tests/diagram_editor/editor_test_install.h"
#include "tests/support/gui_test_main.h"
#include "tests/support/shell_output.h"

using editortest::EditorTest;

namespace {

std::string run(const std::string& cmd) {
    return testsupport::shellOutput(cmd);
}

int pdfPages(const std::string& pdf) {
    const std::string info = run("pdfinfo '" + pdf + "' 2>/dev/null");
    const auto at = info.find("Pages:");
    return at == std::string::npos ? 0 : std::atoi(info.c_str() + at + 6);
}

class EditorPrinting : public EditorTest {
  protected:
    void SetUp() override {
        EditorTest::SetUp();
        ASSERT_TRUE(start());
        if (run("command -v pdfinfo").empty()) GTEST_SKIP() << "pdfinfo (poppler-utils) is not installed";
        calls_.clear();
        pdf_ = folder_ + "/out.pdf";
    }
    void TearDown() override {
        plat::setPrintDialogHook({});
        EditorTest::TearDown();
    }
    // The printer dialog answered with the PDF file and page size, or cancelled.
    void printerAnswers(bool ok, double wMm = 210, double hMm = 297) {
        dialogs_ = 0;
        plat::setPrintDialogHook([this, ok, wMm, hMm](std::string& path, double& w, double& h) {
            ++dialogs_;
            path = pdf_;
            w = wMm;
            h = hMm;
            return ok;
        });
    }
    std::string pdf_;
    int dialogs_ = 0;
};

TEST_F(EditorPrinting, VisibleDiagramPrintsOnePageThenTheMessage) {
    printerAnswers(true);
    QAction* item = plat::menuItemAction(kEditorMenue, 12);
    ASSERT_NE(item, nullptr);
    item->trigger();
    loop();
    EXPECT_EQ(dialogs_, 1);
    EXPECT_EQ(pdfPages(pdf_), 1);
    EXPECT_EQ(messagesContaining("Das Stellwerk-Bild wurde zum Drucker gesendet."), 1);
    EXPECT_FALSE(plat::imageExists(2));
    // The document is named after the layout.
    EXPECT_NE(run("pdfinfo '" + pdf_ + "'").find("Bahnhof"), std::string::npos);
}

TEST_F(EditorPrinting, CancelledDialogPrintsAndShowsNothing) {
    printerAnswers(false);
    GleisbildDruckenPr();
    EXPECT_EQ(dialogs_, 1);
    EXPECT_FALSE(std::filesystem::exists(pdf_));
    EXPECT_EQ(messagesContaining("Stellwerk-Bild"), 0);
    BlockListeDruckenPr();
    EXPECT_FALSE(std::filesystem::exists(pdf_));
}

TEST_F(EditorPrinting, FiftyOneRowsAtTwoHundredEightyMillimetresTakeTwoPages) {
    printerAnswers(true, 210, 280);
    std::vector<float> ys;
    const int pages = druckSeitenRahmen(
        "test", 51, [] { BlockListeDruckKopfPr(); },
        [&](int z, float y) {
            ys.push_back(y);
            plat::printText(DruckMmXPr(10), DruckMmYPr(y), "Zeile" + std::to_string(z + 1));
        },
        true);
    EXPECT_EQ(pages, 2);
    EXPECT_EQ(pdfPages(pdf_), 2);
    ASSERT_EQ(ys.size(), 51u);
    EXPECT_FLOAT_EQ(ys[0], 19);
    EXPECT_FLOAT_EQ(ys[49], 264);
    EXPECT_FLOAT_EQ(ys[50], 19);  // the 51st row opens the second page under its head
    const std::string page2 = run("pdftotext -f 2 -l 2 '" + pdf_ + "' -");
    EXPECT_NE(page2.find("Stellwerk:"), std::string::npos);
    EXPECT_NE(page2.find("Zeile51"), std::string::npos);
    EXPECT_EQ(page2.find("Zeile50"), std::string::npos);
}

// The sample's signals of kinds 1, 2, 3 and 6 print their kind words under the kind heading,
// and the heading over the addresses says address.
TEST_F(EditorPrinting, SignalListPrintsEachKindUnderItsHeading) {
    printerAnswers(true);
    SignalListeFensterPr(1);
    ObjektListeDruckenPr(836);
    const std::string text = run("pdftotext -layout '" + pdf_ + "' -");
    const size_t kopf = text.find("Signal ");
    ASSERT_NE(kopf, std::string::npos) << text;
    const std::string kopfZeile = text.substr(kopf, text.find('\n', kopf) - kopf);
    for (const char* wort : {"Adresse", "Bus", "Typ", "Bit"})
        EXPECT_NE(kopfZeile.find(wort), std::string::npos) << wort << " in " << kopfZeile;
    EXPECT_EQ(kopfZeile.find("Gruppe"), std::string::npos) << kopfZeile;
    for (const char* art : {"Halt- oder Vorsignal", "Haupt- oder Mastvorsignal", "Block- oder Sperrsignal"})
        EXPECT_NE(text.find(art), std::string::npos) << art << " in\n" << text;
}

TEST_F(EditorPrinting, EmptyAddressListPrintsTheHeadOnly) {
    printerAnswers(true);
    plat::clearGadgetItems(848);
    EXPECT_EQ(druckSeitenRahmen(
                  "test", 0, [] { AdressListeDruckKopfPr(); }, [](int, float) {}, false),
              1);
    const std::string text = run("pdftotext '" + pdf_ + "' -");
    EXPECT_NE(text.find("Adr"), std::string::npos);
    EXPECT_EQ(text.find(plat::formatDate("%dd.%mm.%yyyy")), std::string::npos);  // no foot
}

TEST_F(EditorPrinting, PrinterMeasures) {
    const DruckSeiteRecord vorher = DruckSeiteDaten;
    DruckSeiteDaten.pixelProMmX = 23.62f;
    EXPECT_EQ(DruckMmXPr(10), 236);
    DruckSeiteDaten.breitePixel = 4961;
    EXPECT_EQ(DruckMassHochPr(20.5f), 4843);
    EXPECT_EQ(DruckMassPr(29.7f), 4961);
    DruckSeiteDaten = vorher;
    // A PDF page at the fixed 600 dpi: 210 mm across are 4961 pixels.
    printerAnswers(true);
    ASSERT_EQ(DruckerEinrichtenPr("test"), 1);
    EXPECT_NEAR(DruckSeiteDaten.breitePixel, 4961, 4);
    EXPECT_NEAR(DruckSeiteDaten.pixelProMmX, 23.62, 0.02);
    EXPECT_TRUE(DruckAuftragBeendenPr());
    EXPECT_FALSE(DruckAuftragBeendenPr());  // no job left to end
}

TEST_F(EditorPrinting, PrinterFontsOfSixtyPointsAreAboutThreeMillimetresHigh) {
    EXPECT_EQ(plat::printFontPixels(60), 80);  // 80 pixels at 600 dpi: 3.4 mm
    EXPECT_EQ(plat::printFontPixels(75), 100);
}

// ---- address list ---------------------------------------------------------------------------

class EditorAddressList : public EditorPrinting {};

TEST_F(EditorAddressList, SampleRowsForBarrierSwitchAndKinds) {
    GleisbildAdressListeErstellenPr(10);
    // The sample's switch of barrier 1 is push button 9523.
    bool schranke = false;
    for (const auto& z : GleisbildAdressListe) {
        if (z.objektTyp != 9) continue;
        EXPECT_LT(z.nummer, 9500);
        if (z.nummer == 1 && z.name.empty() && z.typText == T(761)) schranke = true;
    }
    EXPECT_TRUE(schranke);

    // Its multi-bit push buttons give one row per address, showing the first pattern; its
    // turntable's row shows text 472 in place of the bit.
    std::set<std::pair<int, int>> mehrbit;
    bool drehscheibe = false;
    for (const auto& z : GleisbildAdressListe) {
        if (z.objektTyp == 10) {
            EXPECT_TRUE(mehrbit.insert({z.bus, z.adresse}).second) << z.bus << ":" << z.adresse;
            EXPECT_EQ(z.zweiterBitText, TasterTabelle[z.nummer].muster1);
        }
        if (z.objektTyp == 23 && z.zweiterBitText == T(472)) drehscheibe = true;
    }
    EXPECT_FALSE(mehrbit.empty());
    EXPECT_TRUE(drehscheibe);
}

TEST_F(EditorAddressList, MultiBitButtonsOneRowPerBusTurntableAndDetectorRows) {
    clearLayoutForReading();
    TasterTabelle[5].muster1 = "1010XXXX";
    TasterTabelle[6].muster1 = "0101XXXX";
    for (int bit = 0; bit < 4; ++bit) {
        AdressEintragHinzufuegenPr(10, 5, 0, 20, bit);
        AdressEintragHinzufuegenPr(10, 6, 1, 20, bit);  // same address, next bus
    }
    AdressEintragHinzufuegenPr(23, 2, 0, 40, 0);
    AdressEintragHinzufuegenPr(38, 2, 0, 40, 3);  // a later bit of the turntable's address
    AdressEintragHinzufuegenPr(38, 2, 0, 41, 1);  // the turntable's second address: bus and address only
    AdressEintragHinzufuegenPr(4, 7, 0, 12, 2);
    AdressEintragHinzufuegenPr(4, 8, 0, 105, 2);  // beyond the listed addresses
    AdressEintragHinzufuegenPr(1, 3, 0, 50, 0);
    AdressEintragHinzufuegenPr(31, 3, 0, 51, 0);
    BlockTabelle[3].kuerzel = "Gl3";
    GleisbildAdressListeErstellenPr(10);

    std::vector<std::string> zeilen;
    for (const auto& z : GleisbildAdressListe)
        zeilen.push_back(std::to_string(z.bus) + ":" + std::to_string(z.adresse) + ":" + z.bitText + ":" +
                         z.zweiterBitText + ":" + std::to_string(z.objektTyp) + ":" +
                         std::to_string(z.nummer) + ":" + z.name);
    const std::vector<std::string> erwartet = {
        "0:12:3::4:7:",    "0:20:1:1010XXXX:10:5:", "0:40:1:" + T(472) + ":23:2:", "0:41:::0:0:",
        "0:50:1::1:3:Gl3", "0:51:1::31:3:Gl3",      "1:20:1:0101XXXX:10:6:",
    };
    EXPECT_EQ(zeilen, erwartet);

    // Shown in gadget 848 of an open window: the pattern in place of the bit.
    ASSERT_TRUE(plat::openWindow(kAdressListeFenster, 0, 0, 400, 300, "", 0, kEditorFenster));
    ASSERT_TRUE(plat::useGadgetList(kAdressListeFenster));
    ASSERT_TRUE(plat::comboGadget(841, 0, 0, 80, 20));
    ASSERT_TRUE(plat::listViewGadget(848, 0, 30, 400, 200, "", 10));
    for (int c = 0; c < 6; ++c) plat::addListColumn(848, -1, "", 40);
    for (int b = 0; b <= 8; ++b) plat::addGadgetItem(841, -1, std::to_string(b));
    plat::setGadgetState(841, 1);
    AdressListeBusWahlPr(1);
    ASSERT_EQ(plat::countGadgetItems(848), 1);
    EXPECT_EQ(plat::gadgetItemText(848, 0, 3), "0101XXXX");
    plat::clearGadgetItems(848);
    AdressListeBusWahlPr(0);  // the same bus again does nothing
    EXPECT_EQ(plat::countGadgetItems(848), 0);
    AdressListeBusWahlPr(1);

    printerAnswers(true);
    AdressListeDruckenPr();
    const std::string text = run("pdftotext -layout '" + pdf_ + "' -");
    EXPECT_NE(text.find("020"), std::string::npos);
    EXPECT_NE(text.find("006"), std::string::npos);
    plat::closeWindow(kAdressListeFenster);
}

}  // namespace
RXV_GUI_TEST_MAIN
