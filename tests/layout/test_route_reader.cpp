// The route file reader: the sample's routes, the reading rules by fixed columns, and short
// or shifted lines.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "layout_test_util.h"
#include "platform/files.h"

namespace {

class RouteReader : public ::testing::Test {
  protected:
    void SetUp() override { resetLayout(); }
    static std::vector<FahrstrassenElementDaten> elements(const std::list<FahrstrassenElementDaten>& list,
                                                          int r) {
        std::vector<FahrstrassenElementDaten> out;
        for (const auto& e : list)
            if (e.fahrstrasse == r) out.push_back(e);
        return out;
    }
};

TEST_F(RouteReader, SampleRoutes) {
    ASSERT_TRUE(loadLayout(samplePath()));
    ASSERT_EQ(routeComboEntries.size(), 6u);
    EXPECT_EQ(routeComboEntries[0], "001  Einfahrt Gleis 1");
    EXPECT_EQ(routeComboEntries[5], "006  Drehscheibe");
    for (int r = 1; r <= 6; ++r) EXPECT_EQ(FahrstrasseTabelle[r].zustand, kRouteStateDefined) << r;
    EXPECT_EQ(FahrstrasseTabelle[7].zustand, kRouteStateUndefined);

    const FahrstrasseDaten& r2 = FahrstrasseTabelle[2];
    EXPECT_EQ(r2.startBlock, 1);
    EXPECT_EQ(r2.zielBlock, 3);
    const auto e2 = elements(AktivierungsListe, 2);
    ASSERT_EQ(e2.size(), 5u);
    EXPECT_EQ(e2[2].art, ObjektTypWeiche);
    EXPECT_EQ(e2[2].wert, "1");  // "a"
    EXPECT_EQ(e2[3].wert, "2");  // "Hp2"
    EXPECT_EQ(e2[4].art, ObjektTypPause);
    EXPECT_EQ(e2[4].nummer, 2500);
    const auto d2 = elements(DeaktivierungsListe, 2);
    ASSERT_EQ(d2.size(), 2u);
    EXPECT_EQ(d2[1].nummer, 3000);
    EXPECT_EQ(&*r2.ersteAktivierung.it, &*std::find_if(AktivierungsListe.begin(), AktivierungsListe.end(),
                                                       [](const auto& e) { return e.fahrstrasse == 2; }));

    EXPECT_EQ(FahrstrasseTabelle[3].verzoegerung, 200);
    EXPECT_EQ(FahrstrasseTabelle[5].rangierFlag, 1);
    EXPECT_EQ(FahrstrasseTabelle[1].name, "Einfahrt Gleis 1");

    // State rows and their masks.
    ASSERT_TRUE(FahrstrasseTabelle[4].ersteAktivierungsZeile);
    EXPECT_EQ(FahrstrasseTabelle[4].ersteAktivierungsZeile->zustand, 1);
    EXPECT_EQ(FahrstrasseTabelle[4].aktivierungsMaske, 1);
    EXPECT_EQ(FahrstrasseTabelle[5].ersteAktivierungsZeile->art, ObjektTypWeiche);
    EXPECT_EQ(FahrstrasseTabelle[5].ersteAktivierungsZeile->zustand, 1);
    const FahrstrassenZustandDaten& sx = *FahrstrasseTabelle[6].ersteAktivierungsZeile;
    EXPECT_EQ(sx.art, ObjektTypSxAdresse);
    EXPECT_EQ(sx.sxBit, 3);
    EXPECT_EQ(sx.zustand, 1);
    EXPECT_EQ(sx.objekt, 80);
    EXPECT_EQ(sx.sxBus, 0);
    EXPECT_EQ(sx.zeile, 2);
    EXPECT_EQ(FahrstrasseTabelle[6].aktivierungsMaske, 2);
    EXPECT_EQ(FahrstrasseTabelle[1].ersteDeaktivierungsZeile->zustand, 2);

    // Route 6: sound, route, push button, SX address and turntable elements.
    const auto e6 = elements(AktivierungsListe, 6);
    ASSERT_EQ(e6.size(), 7u);
    EXPECT_EQ(e6[2].art, ObjektTypDrehscheibe);
    EXPECT_EQ(e6[2].wert, "12");
    EXPECT_EQ(e6[4].nummer, 80);
    EXPECT_EQ(e6[4].wert, "3%0%1");
    EXPECT_EQ(e6[5].art, ObjektTypFahrstrasse);
    EXPECT_EQ(e6[5].wert, "0");
    EXPECT_EQ(e6[6].art, ObjektTypSound);
    EXPECT_EQ(e6[6].wert, "pfiff.wav");
    // Request elements: blocks, turntable, push button and SX address, not route or sound.
    int requests6 = 0;
    for (const auto& a : AnforderungsListe)
        if (a.fahrstrasse == 6) ++requests6;
    EXPECT_EQ(requests6, 5);
    EXPECT_EQ(lastShownRoute, 1);
}

TEST_F(RouteReader, ShortAndShiftedLines) {
    GleisbildDateiName = fixturePath("none.bws");
    FahrstrassenDateiName = fixturePath("route_file_short_lines.fs");
    LokListe.push_back(namedLoco("Ein sehr langer", 33));
    FahrstrassenDateiLesenPr();
    // 005%1235%012%g: turnout 12 straight, with a request element.
    const auto e5 = elements(AktivierungsListe, 5);
    ASSERT_GE(e5.size(), 1u);
    EXPECT_EQ(e5[0].art, ObjektTypWeiche);
    EXPECT_EQ(e5[0].nummer, 12);
    EXPECT_EQ(e5[0].wert, "0");
    ASSERT_TRUE(FahrstrasseTabelle[5].ersteAnforderung);
    EXPECT_EQ(FahrstrasseTabelle[5].ersteAnforderung->nummer, 12);
    EXPECT_EQ(FahrstrasseTabelle[5].name, "Kurz");
    EXPECT_EQ(FahrstrasseTabelle[5].verzoegerung, 200);
    ASSERT_EQ(e5.size(), 2u);
    EXPECT_EQ(e5[1].nummer, 2500);
    EXPECT_EQ(elements(DeaktivierungsListe, 5).at(0).nummer, 3000);
    // Route 7 has only a loco element: defined, but no request element; the name is cut at 15.
    const auto e7 = elements(AktivierungsListe, 7);
    ASSERT_EQ(e7.size(), 1u);
    EXPECT_EQ(e7[0].wert, "Ein sehr langer");
    EXPECT_FALSE(FahrstrasseTabelle[7].ersteAnforderung);
    EXPECT_EQ(FahrstrasseTabelle[7].ersteAktivierungsZeile->zeile, 3);
    EXPECT_EQ(FahrstrasseTabelle[7].aktivierungsMaske, 4);
    // Route 8 has only deactivation elements: not defined, not offered.
    EXPECT_EQ(FahrstrasseTabelle[8].zustand, kRouteStateUndefined);
    EXPECT_TRUE(FahrstrasseTabelle[8].ersteDeaktivierung);
    for (const auto& item : routeComboEntries) EXPECT_NE(item.substr(0, 3), "008");
    // A row number beyond 16 sets no mask bit.
    EXPECT_EQ(FahrstrasseTabelle[9].aktivierungsMaske, 0);
    // Blocks 3, 7, 9 in this order: start 3, target 9.
    EXPECT_EQ(FahrstrasseTabelle[10].startBlock, 3);
    EXPECT_EQ(FahrstrasseTabelle[10].zielBlock, 9);
    // The negative route number indexed nothing.
    EXPECT_EQ(routeComboEntries.size(), 3u);  // routes 5, 7, 10
}

TEST_F(RouteReader, FirstStateRowIsTheFirstReadWhenARoutesRowsAreApart) {
    GleisbildDateiName = fixturePath("none.bws");
    FahrstrassenDateiName = fixturePath("route_rows_not_together.fs");
    FahrstrassenDateiLesenPr();
    struct Case {
        int route;
        bool activation;
        int object, row, mask;
    };
    for (const Case& c : {Case{1, true, 7, 2, 0x12}, Case{2, true, 8, 1, 0x1}, Case{1, false, 4, 1, 0x41},
                          Case{2, false, 5, 1, 0x1}}) {
        SCOPED_TRACE(std::to_string(c.route) + (c.activation ? " activation" : " deactivation"));
        const FahrstrasseDaten& fs = FahrstrasseTabelle[c.route];
        const auto& first = c.activation ? fs.ersteAktivierungsZeile : fs.ersteDeaktivierungsZeile;
        ASSERT_TRUE(first);
        EXPECT_EQ(first->objekt, c.object);
        EXPECT_EQ(first->zeile, c.row);
        EXPECT_EQ(c.activation ? fs.aktivierungsMaske : fs.deaktivierungsMaske, c.mask);
    }
}

// Reads a route file of these lines, beside no layout.
void readRouteLines(const std::vector<std::string>& lines) {
    char tmpl[] = "/tmp/rxv_routes_XXXXXX.fs";
    const int fd = mkstemps(tmpl, 3);
    ASSERT_GE(fd, 0);
    close(fd);
    ASSERT_EQ(plat::writeLines(tmpl, lines), plat::FileStatus::Ok);
    GleisbildDateiName = fixturePath("none.bws");
    FahrstrassenDateiName = tmpl;
    FahrstrassenDateiLesenPr();
    std::remove(tmpl);
}

// A state row numbered beyond 16 bits (2^16 + 1) stays beyond the rows 1..16 instead of
// wrapping onto row 1: no mask bit, and the editor shows it on no row.
TEST_F(RouteReader, StateRowBeyondSixteenBitsIsOnNoRow) {
    readRouteLines({"011%2000%001%frei%65537", "011%3000%002%frei%  2"});
    ASSERT_TRUE(FahrstrasseTabelle[11].ersteAktivierungsZeile);
    EXPECT_EQ(FahrstrasseTabelle[11].ersteAktivierungsZeile->zeile, INT16_MAX);
    EXPECT_EQ(FahrstrasseTabelle[11].aktivierungsMaske, 0);
    EXPECT_EQ(FahrstrasseTabelle[11].deaktivierungsMaske, 2);
}

// A loco state row whose name fills the value's 15 columns has its "%" and row beyond them: the
// row is read from the line's end all the same.
TEST_F(RouteReader, ALocoRowWhoseNameFillsItsColumnsKeepsItsRow) {
    readRouteLines({"007%2005%000%Lokname_zu_lang%  4", "007%3005%000%Lokname_zu_lan%  5"});
    ASSERT_TRUE(FahrstrasseTabelle[7].ersteAktivierungsZeile);
    EXPECT_EQ(FahrstrasseTabelle[7].ersteAktivierungsZeile->zeile, 4);
    EXPECT_EQ(FahrstrasseTabelle[7].ersteAktivierungsZeile->lokName, "Lokname_zu_lang");
    EXPECT_EQ(FahrstrasseTabelle[7].aktivierungsMaske, 8);
    ASSERT_TRUE(FahrstrasseTabelle[7].ersteDeaktivierungsZeile);
    EXPECT_EQ(FahrstrasseTabelle[7].ersteDeaktivierungsZeile->zeile, 5);
}

TEST_F(RouteReader, MissingRouteFileLeavesNoRoutes) {
    ASSERT_TRUE(loadLayout(samplePath()));
    FahrstrassenDateiName = fixturePath("no_such_file.fs");
    FahrstrassenDateiLesenPr();
    EXPECT_TRUE(routeComboEntries.empty());
    EXPECT_TRUE(AktivierungsListe.empty());
    EXPECT_TRUE(AnforderungsListe.empty());
    EXPECT_FALSE(FahrstrasseTabelle[1].ersteAktivierung);
    EXPECT_EQ(FahrstrasseTabelle[1].name, "");
    EXPECT_EQ(FahrstrasseTabelle[1].zustand, kRouteStateUndefined);
}

}  // namespace
