// The address index: registrations of the sample layout, locos and detectors, run-time
// additions and removals, the usage list and the electric-coupling check.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include "layout_test_util.h"

namespace {

class AddressIndex : public ::testing::Test {
  protected:
    void SetUp() override {
        resetLayout();
        useDeskTexts("data/Zozuririd_V4.Lang_DE");
    }
    void TearDown() override { services.text = nullptr; }
};

TEST_F(AddressIndex, SampleLayoutRegistrations) {
    ASSERT_TRUE(loadLayout(samplePath()));
    struct Case {
        int bus, adr, bit, art, nummer;
    };
    const Case cases[] = {
        {0, 10, 0, ObjektTypBlock, 1},
        {0, 10, 4, ObjektTypBlock, 5},
        {1, 70, 0, ObjektTypBlock, 6},
        {0, 20, 0, ObjektTypWeiche, 1},
        {0, 20, 1, ObjektTypWeiche, 2},
        {0, 21, 1, ObjektTypWeicheRM, 2},
        {0, 30, 0, ObjektTypSignal, 1},
        {0, 30, 1, ObjektTypSignal, 1},  // kind 3: two bits
        {0, 30, 3, ObjektTypSignal, 3},
        {0, 31, 0, ObjektTypSignal, 5},
        {0, 31, 1, ObjektTypSignal, 5},
        {0, 31, 2, ObjektTypSignal, 6},
        {0, 40, 1, ObjektTypTaster, 2},
        {0, 41, 7, ObjektTypTasterMulti, 5},
        {0, 41, 0, ObjektTypTasterMulti, 5},
        {0, 42, 0, ObjektTypTaster, 9523},
        {0, 50, 0, ObjektTypLed, 1},
        {1, 60, 5, ObjektTypDrehscheibe, 1},
        {1, 61, 7, ObjektTypDrehscheibePosition, 1},
        {1, 71, 3, ObjektTypBlockDrm1, 0},
        {1, 72, 3, ObjektTypBlockDrm2, 0},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(hasEntry(c.bus, c.adr, c.bit, c.art, c.nummer))
            << c.bus << "/" << c.adr << "/" << c.bit << " kind " << c.art << " nr " << c.nummer;
    EXPECT_EQ(entryCount(0, 41, 6), 0);  // "X" in the pattern
    EXPECT_EQ(entryCount(0, 30, 2), 1);  // signal 2 alone; signal 1 takes bits 0 and 1
    EXPECT_EQ(entryCount(0, 20, 3), 0);
    // Group 1 holds push buttons 2 and 3 in ascending order.
    ASSERT_EQ(TasterGruppeTabelle[1].anzahl, 2);
    EXPECT_EQ(TasterGruppeListe[TasterGruppeTabelle[1].ersterIndex], 2);
    EXPECT_EQ(TasterGruppeListe[TasterGruppeTabelle[1].ersterIndex + 1], 3);
    // The list is ordered by bus, address and bit after a build.
    const AdressEintragDaten* prev = nullptr;
    for (const AdressEintragDaten& e : AdressEintragListe) {
        if (prev) {
            const auto key = [](const AdressEintragDaten* d) {
                return (d->bus * 1000 + d->adresse) * 10 + d->bit;
            };
            EXPECT_LE(key(prev), key(&e));
        }
        prev = &e;
    }
}

TEST_F(AddressIndex, LocosAndDetectorsAtTheEdges) {
    LokListe.push_back(namedLoco("Taigatrommel", 40));
    LokListe.push_back(namedLoco("Ferkeltaxe", 12));
    Drm1Tabelle[8][50][0] = 1;
    Drm1Tabelle[0][111][0] = 1;
    Drm1Tabelle[0][112][0] = 1;
    GleisbildIndexAufbauenPr();
    for (int bit = 0; bit < 8; ++bit) {
        EXPECT_TRUE(hasEntry(0, 40, bit, ObjektTypLokDB, 0));
        EXPECT_TRUE(hasEntry(0, 12, bit, ObjektTypLokDB, 1));
        EXPECT_TRUE(hasEntry(8, 51, bit, ObjektTypBlockDrm1, 0));
        EXPECT_TRUE(hasEntry(8, 52, bit, ObjektTypBlockDrm2, 0));
    }
    // Detector data above address 111 are listed but own no cell; a flag at 112 registers nothing.
    EXPECT_EQ(entryCount(0, 112, 0), 0);
    int above = 0;
    for (const AdressEintragDaten& e : AdressEintragListe)
        if (e.bus == 0 && e.adresse >= 112) ++above;
    EXPECT_EQ(above, 16);
}

// Only locos on an SX1 byte of bus 0 are registered, each at its own address; slot locos
// (SX2, DCC), which carry no SX1 address, are not tied to address 0 nor to their slot address.
// The usage list names each loco on its own row, also where two share an address.
TEST_F(AddressIndex, OnlySx1LocosAreRegisteredAndNamedOnTheirRows) {
    useDeskTexts("data/Zozuririd_V4.Lang_DE");
    struct Case {
        const char* name;
        int16_t address, address2;
        uint8_t format;
        bool registered;
    };
    const Case cases[] = {
        {"Erste", 40, 0, 0, true}, {"Zweite", 40, 0, 0, true}, {"Zweiachser", 45, 0, 21, true},
        {"Sx2", 0, 45, 1, false},  {"Dcc", 0, 3, 6, false},    {"Ohne", 0, 0, 0, false},
    };
    for (const Case& c : cases) {
        LokDaten l = namedLoco(c.name, c.address);
        l.adresse2 = c.address2;
        l.format = c.format;
        LokListe.push_back(l);
    }
    GleisbildIndexAufbauenPr();
    for (size_t p = 0; p < std::size(cases); ++p) {
        const Case& c = cases[p];
        EXPECT_EQ(hasEntry(0, c.address, 7, ObjektTypLokDB, static_cast<int>(p)), c.registered) << c.name;
        EXPECT_FALSE(hasEntry(0, c.address2, 0, ObjektTypLokDB, static_cast<int>(p))) << c.name;
    }
    EXPECT_EQ(entryCount(0, 0, 0), 0);
    AdressListeErstellenPr(0, 0);
    for (const char* name : {"Erste", "Zweite"}) {
        const auto named =
            std::count_if(addressListLines.begin(), addressListLines.end(), [&](const std::string& l) {
                return l.find("    40\n") != std::string::npos && l.find(name) != std::string::npos;
            });
        EXPECT_EQ(named, 1) << name;
    }
}

TEST_F(AddressIndex, RunTimeRegistrations) {
    struct Case {
        int art, adr, bit;
        bool registered;
    };
    const Case cases[] = {
        {ObjektTypLok, 40, 0, true},      {ObjektTypLok, 0, 0, false}, {ObjektTypSteller, 0, 3, true},
        {ObjektTypLok, 129, 0, false},    {ObjektTypLok, 5, 9, false}, {ObjektTypLok, 5, -1, false},
        {ObjektTypSteller, -1, 0, false},
    };
    for (const Case& c : cases) {
        resetLayout();
        AdressEintragHinzufuegenPr(c.art, 1, 0, c.adr, c.bit);
        EXPECT_EQ(AdressEintragListe.size(), c.registered ? 1u : 0u) << c.art << " " << c.adr << "/" << c.bit;
    }
    resetLayout();
    AdressEintragHinzufuegenPr(ObjektTypLok, 1, 3, 40, 2);  // bus 9 or beyond is refused too
    AdressEintragHinzufuegenPr(ObjektTypLok, 1, 9, 40, 2);
    EXPECT_EQ(AdressEintragListe.size(), 1u);
}

TEST_F(AddressIndex, AddAndRemoveKeepTheRunTogether) {
    ASSERT_TRUE(loadLayout(samplePath()));
    // Cell (0, 10, 1) holds block 2; add two more behind the first entry.
    AdressEintragHinzufuegenPr(ObjektTypLok, 7, 0, 10, 1);
    AdressEintragHinzufuegenPr(ObjektTypSteller, 1, 0, 10, 1);
    ASSERT_EQ(entryCount(0, 10, 1), 3);
    std::vector<int> kinds;
    forEachAddressEntry(0, 10, 1, [&](const AdressEintragDaten& e) { kinds.push_back(e.art); });
    EXPECT_EQ(kinds, (std::vector<int>{ObjektTypBlock, ObjektTypSteller, ObjektTypLok}));
    // The neighbouring cells are untouched.
    EXPECT_TRUE(hasEntry(0, 10, 2, ObjektTypBlock, 3));
    EXPECT_EQ(entryCount(0, 10, 0), 1);
    // Removing the first of three leaves two, the former second first.
    AdressEintragEntfernenPr(ObjektTypBlock, 2, 0, 10, 1);
    ASSERT_EQ(entryCount(0, 10, 1), 2);
    EXPECT_EQ(AdressTabelle[0][10][1].erster->art, ObjektTypSteller);
    // Removing an object that is not there changes nothing.
    AdressEintragEntfernenPr(ObjektTypLed, 99, 0, 10, 1);
    EXPECT_EQ(entryCount(0, 10, 1), 2);
    AdressEintragEntfernenPr(ObjektTypSteller, 1, 0, 10, 1);
    AdressEintragEntfernenPr(ObjektTypLok, 7, 0, 10, 1);
    EXPECT_EQ(entryCount(0, 10, 1), 0);
    EXPECT_FALSE(AdressTabelle[0][10][1].erster);
    // An empty cell's new entry goes to the end of the list.
    AdressEintragHinzufuegenPr(ObjektTypLok, 3, 0, 99, 4);
    EXPECT_EQ(AdressEintragListe.back().adresse, 99);
    EXPECT_EQ(entryCount(0, 99, 4), 1);
}

TEST_F(AddressIndex, UsageList) {
    AdressListeErstellenPr(0, 10);
    EXPECT_EQ(addressListLines.size(), 81u);
    for (const auto& l : addressListLines) EXPECT_TRUE(l.empty());

    resetLayout();
    useDeskTexts("data/Zozuririd_V4.Lang_DE");
    ASSERT_TRUE(loadLayout(samplePath()));
    AdressListeErstellenPr(0, 0);
    ASSERT_FALSE(addressListLines.empty());
    const std::string block = "      0\n    10\n  1\nBlock\n   001\nEW";
    EXPECT_NE(std::find(addressListLines.begin(), addressListLines.end(), block), addressListLines.end());
    const std::string multi = "      0\n    41\n  1X0X1100\nMehrbit-Taster\n   005\nMehrbit";
    EXPECT_EQ(std::count(addressListLines.begin(), addressListLines.end(), multi), 1);
    // Bus 1 is not listed when bus 0 is asked for; the turntable occupies its whole address.
    for (const auto& l : addressListLines) EXPECT_EQ(l.find("Drehscheibe"), std::string::npos);
    addressListLines.clear();
    AdressListeErstellenPr(0, 1);
    const std::string turntable = "      1\n    60\n  1 - 8  \nDrehscheibe\n   001\n";
    EXPECT_EQ(std::count(addressListLines.begin(), addressListLines.end(), turntable), 1);
    // Detector data name the block on the same bit of the address before; block 6 is on bit 1 only.
    const std::string drm = "      1\n    71\n  1\n Block DRM 1\n   006\nDS";
    EXPECT_EQ(std::count(addressListLines.begin(), addressListLines.end(), drm), 1);
    const std::string drmNoBlock = "      1\n    71\n  4\n Block DRM 1\n \n";
    EXPECT_EQ(std::count(addressListLines.begin(), addressListLines.end(), drmNoBlock), 1);
    EXPECT_GE(addressListLines.size(), 81u);
}

TEST_F(AddressIndex, ElectricCouplingCheck) {
    ASSERT_TRUE(loadLayout(samplePath()));
    std::vector<std::string> boxes;
    services.messageBox = [&](const std::string& c, const std::string& t, bool) {
        boxes.push_back(c + "|" + t);
    };
    LokListe.clear();
    {
        LokDaten a;
        a.name = "A";
        a.adresse = 60;
        a.elektrischeKupplung = 1;
        LokListe.push_back(a);
        LokDaten b = a;
        b.name = "B";  // same address: finds the coupling already registered
        LokListe.push_back(b);
        LokDaten c = a;
        c.name = "C";
        c.adresse = 40;  // bit 7 of address 40 is free in the sample
        LokListe.push_back(c);
        LokDaten d = a;
        d.name = "D";
        d.adresse = 41;  // bit 7 carries the multi-bit push button 5
        LokListe.push_back(d);
    }
    KupplungsAdressenPruefenPr();
    EXPECT_EQ(entryCount(0, 60, 7), 1);
    EXPECT_TRUE(hasEntry(0, 60, 7, ObjektTypKupplung, 1));
    EXPECT_TRUE(hasEntry(0, 40, 7, ObjektTypKupplung, 1));
    EXPECT_FALSE(hasEntry(0, 41, 7, ObjektTypKupplung, 1));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0],
              "Lok mit elektrischer Kupplung|Lokadresse: 41 ist schon belegt!   (Mehrbit-Taster 5)");
    // In English the box speaks English.
    useDeskTexts("data/Zozuririd_V4.Lang_EN");
    boxes.clear();
    KupplungsAdressenPruefenPr();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0],
              "Loco with electric coupling|Loco address: 41 is already in use!   (Multi-bit push button 5)");
}

}  // namespace
