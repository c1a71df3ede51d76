// The address index the editor keeps while the user edits is the one its saved file builds when
// it is read again: each kind's entries come from one derivation, which the reader, every dialog
// and every deletion use. Driven through the dialogs and commands as the user gives them.
#include <QTest>
#include <QTimer>

#include "diagram_editor/editor_calls_ahead.h"
#include "diagram_editor/tools/tools.h"
#include "diagram_editor/value_lists.h"
#include "tests/diagram_editor/index_read_again.h"
#include "tests/diagram_editor/object_tools_test_util.h"
#include "tests/support/gui_test_main.h"

namespace {

using indextest::indexDifference;
using indextest::indexOfTheFileReadAgain;
using indextest::liveIndex;

class EditorAddressIndex : public objecttest::ObjectToolTest {
  protected:
    void SetUp() override {
        ObjectToolTest::SetUp();
        addBlockOn(1, 50, 100, 600, 100, 1, 12, 2);
        editorViewsFollow();
        answer = [](const plat::RequesterCall& c) {
            if (c.kind != plat::RequesterKind::Message) return plat::IdCancel;
            return (c.flags & plat::MbYesNo) == plat::MbYesNo ? plat::IdYes : plat::IdOk;
        };
    }
    // The index while editing is the one the saved file gives read again.
    void expectIndexAsReadAgain(const char* wo) {
        EXPECT_EQ(indexDifference(liveIndex(), indexOfTheFileReadAgain(folder_)), "") << wo;
    }
    bool entry(int art, int nummer, int bus, int adresse, int bit) const {
        return addressEntry(art, nummer, bus, adresse, bit - 1);
    }
    // A new object's label follows the pointer after its dialog: it is put down below it.
    void labelBelow(int window, int x, int y) {
        then([window] { return !plat::windowExists(window); },
             [this, x, y] {
                 moveOnArea(x, y + 30);
                 QTimer::singleShot(60, [this, x, y] { clickOnArea(x, y + 30); });
             });
    }
    void finish() {
        for (int i = 0; i < 50 && !scriptDone(); ++i) loop(2);
    }
    // Signal s of type `art` with one cell, on bus:address:bit with its index entries.
    static void signalOn(int s, int art, int bus, int adresse, int bit) {
        SignalDaten& d = SignalTabelle[s];
        d.art = static_cast<int8_t>(art), d.bus = static_cast<int8_t>(bus);
        d.adresse = static_cast<int8_t>(adresse), d.bit = static_cast<int8_t>(bit);
        SignalCell z;
        z.x = 300, z.y = 300, z.richtung = 1, z.signal = static_cast<int16_t>(s);
        SignalZellenListe.push_back(z);
        SignalZellenSortierenPr();
        SignalZellenEintragenPr();
        AdressEintragHinzufuegenPr(ObjektTypSignal, s, bus, adresse, bit - 1);
        if (SignalZweiBitPr(art)) AdressEintragHinzufuegenPr(ObjektTypSignal, s, bus, adresse, bit);
        GleisbildZellenAufbauenPr();
    }
};

// A two-bit signal (type 3) takes both its bits when it is made, moves both when it is
// readdressed and gives both up when it is deleted.
TEST_F(EditorAddressIndex, ATwoBitSignalHasBothBitsNewReaddressedAndDeleted) {
    clickTool(18);
    GewaehltesSymbol = 39;  // type 3, facing right
    fillAndOk(40, {{734, "4"}, {738, "2"}, {736, "20"}, {737, "3"}}, 751);
    labelBelow(40, 300, 200);
    SignalPlatzierenPr(300, 200);
    finish();
    ASSERT_EQ(SignalTabelle[4].art, 3);
    EXPECT_TRUE(entry(ObjektTypSignal, 4, 2, 20, 3));
    EXPECT_TRUE(entry(ObjektTypSignal, 4, 2, 20, 4));
    expectIndexAsReadAgain("new");

    MausTreffer.SignalTeil = 0;
    EXPECT_EQ(runDialog(40, 751, 752, {{736, "21"}, {737, "5"}}, [] { return SignalEigenschaftenPr(4, 0); }),
              4);
    EXPECT_FALSE(entry(ObjektTypSignal, 4, 2, 20, 3));
    EXPECT_FALSE(entry(ObjektTypSignal, 4, 2, 20, 4));
    EXPECT_TRUE(entry(ObjektTypSignal, 4, 2, 21, 5));
    EXPECT_TRUE(entry(ObjektTypSignal, 4, 2, 21, 6));
    expectIndexAsReadAgain("readdressed");

    MausTreffer.SignalTeil = 0;
    SignalBefehlPr(1, 4);
    EXPECT_EQ(SignalTabelle[4].zellenAnzahl, 0);
    EXPECT_FALSE(entry(ObjektTypSignal, 4, 2, 21, 5));
    EXPECT_FALSE(entry(ObjektTypSignal, 4, 2, 21, 6));
    expectIndexAsReadAgain("deleted");
}

// A push-button with bit 0 and a first pattern is on each position of its pattern that holds 1 or
// 0, from its dialog on, and leaves them all when it is deleted.
TEST_F(EditorAddressIndex, AMultiBitPushButtonIsOnEveryBitOfItsPattern) {
    clickTool(19);
    fillAndOk(46, {{782, "7"}, {786, "3"}, {784, "40"}, {787, "10XX0011"}}, 823);
    labelBelow(46, 300, 300);
    clickArea(300, 300);
    finish();
    ASSERT_EQ(TasterTabelle[7].zellenAnzahl, 1);
    // Positions 1..8 of the pattern are the bits 8..1.
    for (int bit : {8, 7, 4, 3, 2, 1}) EXPECT_TRUE(entry(ObjektTypTasterMulti, 7, 3, 40, bit)) << bit;
    for (int bit : {6, 5}) EXPECT_FALSE(entry(ObjektTypTasterMulti, 7, 3, 40, bit)) << bit;
    expectIndexAsReadAgain("new");

    MausTreffer.TasterTeil = 1;
    TasterBefehlPr(1, 7);
    EXPECT_EQ(TasterTabelle[7].zellenAnzahl, 0);
    for (int bit = 1; bit <= 8; ++bit) EXPECT_FALSE(entry(ObjektTypTasterMulti, 7, 3, 40, bit)) << bit;
    expectIndexAsReadAgain("deleted");
}

// The element that holds a barrier's switch deleted alone takes the switch cell along, and its
// address leaves the index: the conflict check no longer names it.
TEST_F(EditorAddressIndex, ASwitchCellDeletedWithItsElementLeavesTheIndex) {
    for (int x : {200, 400}) {
        BarrierCell e;
        e.x = x, e.y = 300, e.wert4 = 50, e.wert5 = 18, e.wert6 = 2, e.wert3 = 1, e.schranke = 2;
        if (x == 200) e.wert7 = 250, e.wert8 = 350;
        SchrankeZellenListe.push_back(e);
    }
    SchrankeZellenSortierenPr();
    TasterDaten& s = TasterTabelle[9524];
    s.bus = 0, s.adresse = 30, s.bit = 4;
    ButtonCell c;
    c.x = 250, c.y = 350, c.taster = 9524;
    TasterZellenListe.push_back(c);
    TasterZellenSortierenPr();
    AdressEintragHinzufuegenPr(ObjektTypTaster, 9524, 0, 30, 3);
    GleisbildZellenAufbauenPr();
    expectIndexAsReadAgain("set up");

    // Yes to the first question, No to the second: the element under the pointer only.
    int gefragt = 0;
    answer = [&gefragt](const plat::RequesterCall& call) {
        if ((call.flags & plat::MbYesNo) != plat::MbYesNo) return plat::IdOk;
        return gefragt++ == 0 ? plat::IdYes : plat::IdNo;
    };
    SchrankeAktuellesElement = SchrankeTabelle[2].erstesElement;
    SchrankeLoeschenPr(2);
    ASSERT_EQ(SchrankeTabelle[2].elementAnzahl, 1);
    EXPECT_EQ(TasterTabelle[9524].zellenAnzahl, 0);
    EXPECT_FALSE(entry(ObjektTypTaster, 9524, 0, 30, 4));
    expectIndexAsReadAgain("element deleted");
    calls_.clear();
    EXPECT_EQ(AdresseBelegtPruefenPr(0, 30, 4, 0), 1);
    EXPECT_TRUE(messages().empty());
}

// A turnout thrown by hand (switching address 0) reports its position on its feedback address:
// the dialog registers it as the reader does.
TEST_F(EditorAddressIndex, ATurnoutWithoutSwitchingAddressKeepsItsFeedback) {
    clickTool(17);
    GewaehltesSymbol = 1;
    fillAndOk(39, {{694, "3"}, {699, "1"}, {698, "2"}, {697, "20"}}, 706);
    labelBelow(39, 201, 100);
    WeichePlatzierenPr(201, 100);
    finish();
    ASSERT_EQ(WeicheTabelle[3].zellenAnzahl, 1);
    EXPECT_EQ(WeicheTabelle[3].adresse, 0);
    EXPECT_TRUE(entry(ObjektTypWeicheRM, 3, 1, 20, 2));
    expectIndexAsReadAgain("new");
}

// A signal readdressed in its dialog onto a block's detector bit is refused, as a new or a
// renumbered signal is; its own bits never count against it.
TEST_F(EditorAddressIndex, ASignalReaddressedOntoABlocksBitIsRefused) {
    signalOn(4, 1, 1, 13, 1);
    MausTreffer.SignalTeil = 0;
    EXPECT_EQ(runDialog(40, 751, 752, {{736, "12"}, {737, "2"}}, [] { return SignalEigenschaftenPr(4, 0); }),
              0);
    EXPECT_EQ(SignalTabelle[4].adresse, 13);
    // The error box of the address check, naming the block.
    ASSERT_FALSE(calls_.empty());
    EXPECT_TRUE(calls_.front().flags & plat::MbIconError);
    EXPECT_NE(calls_.front().text.find("1:12:2"), std::string::npos) << calls_.front().text;
    EXPECT_TRUE(entry(ObjektTypSignal, 4, 1, 13, 1));
    expectIndexAsReadAgain("refused");

    // Another bit is taken, and the signal's own bit asks nothing when only the name changes.
    calls_.clear();
    EXPECT_EQ(runDialog(40, 751, 752, {{736, "14"}, {737, "3"}}, [] { return SignalEigenschaftenPr(4, 0); }),
              4);
    EXPECT_EQ(runDialog(40, 751, 752, {{735, "S4"}}, [] { return SignalEigenschaftenPr(4, 0); }), 4);
    EXPECT_TRUE(messages().empty());
    EXPECT_TRUE(entry(ObjektTypSignal, 4, 1, 14, 3));
    expectIndexAsReadAgain("readdressed");
}

// A two-bit signal also uses the bit above its own: placed, readdressed or renumbered so that
// this second bit is a block's, it is refused as on its first bit.
TEST_F(EditorAddressIndex, ATwoBitSignalsSecondBitOnABlocksBitIsRefused) {
    clickTool(18);
    GewaehltesSymbol = 39;  // type 3, facing right
    fillAndOk(40, {{734, "4"}, {738, "1"}, {736, "12"}, {737, "1"}}, 751);
    then([] { return true; },
         [this] {
             if (plat::windowExists(40)) press(752);
         });
    // Should the signal be taken after all, its label follows the pointer and is put down; a
    // click meant for it while the signal is refused would place another signal on the tool.
    then([] { return !plat::windowExists(40) && SignalTabelle[4].zellenAnzahl > 0; },
         [this] {
             moveOnArea(300, 230);
             clickOnArea(300, 230);
         });
    EXPECT_EQ(SignalPlatzierenPr(300, 200), 0);
    finish();
    dropScript();
    EXPECT_EQ(SignalTabelle[4].zellenAnzahl, 0);
    ASSERT_FALSE(calls_.empty());
    EXPECT_TRUE(calls_.front().flags & plat::MbIconError);
    EXPECT_NE(calls_.front().text.find("1:12:2"), std::string::npos) << calls_.front().text;
    expectIndexAsReadAgain("refused new");

    signalOn(5, 3, 1, 20, 1);
    for (const char* nummer : {"5", "6"}) {
        SCOPED_TRACE(nummer);
        calls_.clear();
        MausTreffer.SignalTeil = 0;
        EXPECT_EQ(runDialog(40, 751, 752, {{734, nummer}, {736, "12"}, {737, "1"}},
                            [] { return SignalEigenschaftenPr(5, 0); }),
                  0);
        EXPECT_EQ(SignalTabelle[5].adresse, 20);
        ASSERT_FALSE(calls_.empty());
        EXPECT_NE(calls_.front().text.find("1:12:2"), std::string::npos) << calls_.front().text;
    }
    // Its own second bit does not count against it.
    calls_.clear();
    EXPECT_EQ(runDialog(40, 751, 752, {{737, "2"}}, [] { return SignalEigenschaftenPr(5, 0); }), 5);
    EXPECT_TRUE(messages().empty());
    expectIndexAsReadAgain("readdressed");
}

// The detector list's OK registers the two detector addresses of each address it flags.
TEST_F(EditorAddressIndex, TheDetectorListsOkRegistersTheDetectorAddresses) {
    DrmListeFensterPr(1);
    ASSERT_EQ(plat::countGadgetItems(843), 1);
    plat::setGadgetItemState(843, 0, 1);
    DrmListeOkPr();
    for (int bit = 1; bit <= 8; ++bit) {
        EXPECT_TRUE(entry(ObjektTypBlockDrm1, 0, 1, 13, bit)) << bit;
        EXPECT_TRUE(entry(ObjektTypBlockDrm2, 0, 1, 14, bit)) << bit;
    }
    expectIndexAsReadAgain("flagged");
}

}  // namespace

RXV_GUI_TEST_MAIN
