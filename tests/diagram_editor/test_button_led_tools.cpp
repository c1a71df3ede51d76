// Push-buttons and LEDs: their dialogs typed into as the user does, the checks they make, and
// what they write into the tables, the cells and the address index.
#include <QImage>
#include <QRect>

#include "diagram_editor/editor_calls_ahead.h"
#include "diagram_editor/view.h"
#include "platform/gui_test_access.h"
#include "tests/diagram_editor/object_tools_test_util.h"
#include "tests/support/gui_test_main.h"

using objecttest::ObjectToolTest;

namespace {

// Scripts a user's input into the push-button dialog (window 46) and the LED dialog (window 47),
// then compares the tables, cell lists, address index, status line and drawn pixels with what that
// input should leave. The editor calls come back only when their dialog or pick has ended, so a
// test queues its reactions with then(), whenWindow() or fillAndOk() before it makes the call.
// Steps run in the order queued, and a later step may rely on that. The editor's state is global,
// so each test first sets up the records, cells and MausTreffer parts it needs.
class ButtonLedTools : public ObjectToolTest {
  protected:
    // Returns what the editor returns: the number of the accepted push-button, or 0 when the input
    // is refused. With n = 0 the dialog enters a new push-button, so typing "6" into gadget 782
    // gives 6; any other n opens that existing one. Gadget 823 is OK, 824 leaves without
    // accepting.
    int buttonDialog(int n, const std::vector<std::pair<int, QString>>& fields) {
        return runDialog(46, 823, 824, fields, [n] { return TasterEigenschaftenPr(n, 0, 0); });
    }
    // The LED counterpart, with 826 as OK and 827 as the way out. The returned number follows the
    // same rule: 0 means refused.
    int ledDialog(int n, const std::vector<std::pair<int, QString>>& fields) {
        return runDialog(47, 826, 827, fields, [n] { return LedEigenschaftenPr(n, 0); });
    }
    // An empty list gives an empty string, since back() on an empty vector is undefined.
    std::string lastMessage() const { return messages().empty() ? std::string() : messages().back(); }
    // An object placed with tool 19 (push-buttons) or 20 (LEDs) at (x, y), its dialog answered
    // with `fields`, its first label put down beside it.
    void place(int tool, int x, int y, const std::vector<std::pair<int, QString>>& fields) {
        // All reactions are queued before clickArea() puts the object down, because that click is
        // what brings up the dialog.
        clickTool(tool);
        fillAndOk(tool == 19 ? 46 : 47, fields, tool == 19 ? 823 : 826);
        // "Window does not exist" is also true before the dialog opens. The condition means
        // "closed again" only because this step stands behind fillAndOk() in the queue.
        then([tool] { return !plat::windowExists(tool == 19 ? 46 : 47); },
             [this, x, y] {
                 moveOnArea(x + 40, y + 30);
                 QTimer::singleShot(60, [this, x, y] { clickOnArea(x + 40, y + 30); });
             });
        clickArea(x, y);
        // Bounded, so a script that gets stuck shows up in the caller's checks instead of hanging
        // the test program.
        for (int i = 0; i < 50 && !scriptDone(); ++i) loop(2);
    }
};

struct ButtonCase {
    const char* name;
    // Gadget number and the text typed into it. In the push-button dialog 782 is the number, 783
    // the name, 784 the address, 785 the bit, 786 the bus, 787 to 789 the three patterns, 790 the
    // hold time and 791 the group.
    std::vector<std::pair<int, QString>> fields;
    // A positive value is the number of the text that must occur in the last message. With -1 the
    // input must be refused with some message, whose wording is not compared.
    int messageText;  // 0: accepted
};

TEST_F(ButtonLedTools, PushButtonDialogChecksAsATable) {
    // A pattern has to be eight characters long: "1010101" has seven and is refused for its
    // length, while "1010101Z" has eight and is refused for its last character. The refused rows
    // with patterns all use number 1 and the accepted rows use other numbers, which the checks
    // after the loop depend on.
    const std::vector<ButtonCase> cases = {
        {"pattern 1 too short", {{782, "1"}, {787, "1010101"}}, 452},
        {"pattern 2 too short", {{782, "1"}, {788, "10"}}, 453},
        {"pattern 3 too short", {{782, "1"}, {789, "1"}}, 458},
        {"pattern 1 wrong character", {{782, "1"}, {787, "1010101Z"}}, 455},
        {"pattern 2 wrong character", {{782, "1"}, {788, "10101012"}}, 456},
        {"pattern 3 wrong character", {{782, "1"}, {789, "1010101-"}}, 457},
        {"patterns with a bit", {{782, "1"}, {785, "3"}, {787, "10101010"}}, 460},
        {"number 0", {{782, "0"}}, 406},
        {"a turntable's button", {{782, "9510"}}, 473},
        {"beyond the barrier switches", {{782, "9600"}}, 473},
        {"a negative number", {{782, "-5"}}, 473},
        {"group beyond 99", {{782, "1"}, {791, "100"}}, -1},
        {"hold time beyond 16 bits", {{782, "1"}, {790, "40"}}, -1},
        {"a comma in the name, refused as typed", {{782, "4"}, {783, "a,b"}}, 0},
        {"lower-case x accepted", {{782, "2"}, {787, "10x0x011"}}, 0},
        {"bit 0 without patterns", {{782, "3"}, {786, "1"}, {784, "7"}}, 0},
        {"a barrier switch number", {{782, "9530"}}, 0},
    };
    for (const ButtonCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Messages pile up over the rows, so without this an accepted row would fail on the
        // refusal before it.
        calls_.clear();
        const int r = buttonDialog(0, c.fields);
        if (c.messageText == 0) {
            EXPECT_GT(r, 0);
            EXPECT_TRUE(messages().empty());
        } else {
            EXPECT_EQ(r, 0);
            ASSERT_FALSE(messages().empty());
            if (c.messageText > 0) {
                EXPECT_NE(lastMessage().find(T(c.messageText)), std::string::npos);
            }
        }
    }
    EXPECT_EQ(TasterTabelle[2].muster1, "10x0x011");  // stored as typed
    // Several refused rows typed a first pattern for number 1, so an empty field here shows that a
    // refused dialog writes nothing into the record.
    EXPECT_EQ(TasterTabelle[1].muster1, "");
    // Only the comma was dropped while typing "a,b"; the letters on both sides stay.
    EXPECT_EQ(TasterTabelle[4].name, "ab");
}

TEST_F(ButtonLedTools, HoldTimeAndAddressIndexOfANewPushButton) {
    // The push-button comes into the index with its first cell.
    place(19, 100, 100, {{782, "5"}, {786, "1"}, {784, "7"}, {785, "3"}, {790, "1.25"}, {791, "4"}});
    ASSERT_EQ(TasterTabelle[5].zellenAnzahl, 1);
    // Typed in seconds, stored in milliseconds: "1.25" becomes 1250.
    EXPECT_EQ(TasterTabelle[5].haltezeit, 1250);
    EXPECT_EQ(TasterTabelle[5].gruppe, 4);
    // Typed with the German comma (the list offers "0,50" ...): the fraction is kept.
    EXPECT_EQ(buttonDialog(0, {{782, "6"}, {790, "2,75"}}), 6);
    EXPECT_EQ(TasterTabelle[6].haltezeit, 2750);
    // The dialog counts bits from 1 and the index from 0, so bit 3 typed above is entry bit 2. The
    // order is object type, number, bus, address, bit.
    EXPECT_TRUE(addressEntry(ObjektTypTaster, 5, 1, 7, 2));
    EXPECT_EQ(TasterLetzterBus, 1);

    // Shown again as 1,25 (German) when the push-button is opened with a cell.
    ButtonCell c;
    // This second cell for push-button 5 is added straight to the list, so the list has to be
    // sorted again before the dialog is opened for it.
    c.x = 100, c.y = 100, c.taster = 5;
    TasterZellenListe.push_back(c);
    TasterZellenSortierenPr();
    // The part counts the object's cells from 1, so this stands for the first cell of push-button
    // 5.
    MausTreffer.TasterTeil = 1;
    std::string shown;
    // Read while the dialog is open, since the gadget is gone once OK is pressed. The capture by
    // reference is fine because the call below returns only after this step has run.
    whenWindow(46, [this, &shown] {
        shown = plat::gadgetText(790);
        type(785, "4");
        press(823);
    });
    EXPECT_EQ(TasterEigenschaftenPr(5, 0, 0), 5);
    EXPECT_EQ(shown, "1,25");
    // Edited under its own number: the index follows the new bit.
    EXPECT_FALSE(addressEntry(ObjektTypTaster, 5, 1, 7, 2));
    EXPECT_TRUE(addressEntry(ObjektTypTaster, 5, 1, 7, 3));
}

TEST_F(ButtonLedTools, ALongNameFromTheFileSurvivesOkWhileTypingStopsAtSix) {
    // Thirteen characters, more than twice what the name gadget lets a user type.
    const std::string lang = "Ausfahrt frei";
    TasterTabelle[5].name = lang;
    LedTabelle[6].name = lang;
    ButtonCell b;
    b.x = 100, b.y = 100, b.taster = 5;
    TasterZellenListe.assign(1, b);
    TasterZellenSortierenPr();
    LedCell l;
    l.x = 300, l.y = 100, l.led = 6;
    LedZellenListe.assign(1, l);
    // The LED list is not sorted here, so the record's cell count and first cell are set by hand
    // to match the single cell.
    LedTabelle[6].zellenAnzahl = 1;
    LedTabelle[6].ersteZelle = 0;
    MausTreffer.TasterTeil = 1;
    MausTreffer.LedTeil = 1;
    // No field is typed: OK alone must not cut the stored name down to the gadget's length.
    EXPECT_EQ(buttonDialog(5, {}), 5);
    EXPECT_EQ(TasterTabelle[5].name, lang);
    EXPECT_EQ(ledDialog(6, {}), 6);
    EXPECT_EQ(LedTabelle[6].name, lang);
    // A name typed for a new push-button keeps to six characters.
    EXPECT_EQ(buttonDialog(0, {{782, "7"}, {783, "Einfahrt"}}), 7);
    EXPECT_EQ(TasterTabelle[7].name, "Einfah");
}

TEST_F(ButtonLedTools, RenumberingKeepsNameHoldTimePatternsAndGroup) {
    // A reference into the table, so these lines fill the record of push-button 12 itself.
    TasterDaten& d = TasterTabelle[12];
    d.name = "Ab";
    d.haltezeit = 500;
    d.gruppe = 7;
    d.bus = 1, d.adresse = 9, d.bit = 2;
    // Record bit 2 is index bit 1. The entry has to exist beforehand, or the later check that it
    // is gone would hold without the renumbering doing anything.
    AdressEintragHinzufuegenPr(ObjektTypTaster, 12, 1, 9, 1);
    for (int x : {100, 200}) {
        ButtonCell c;
        c.x = x, c.y = 100, c.taster = 12;
        TasterZellenListe.push_back(c);
    }
    TasterZellenSortierenPr();
    MausTreffer.TasterTeil = 1;
    // The name, hold time and group come from the old record, so the typed "Other" is ignored,
    // while bus, address and bit are taken from the dialog. LEDs differ: their renumbering does
    // take the typed name.
    EXPECT_EQ(buttonDialog(12, {{782, "40"}, {783, "Other"}, {786, "2"}, {784, "11"}, {785, "5"}}), 40);
    EXPECT_EQ(TasterTabelle[12].zellenAnzahl, 0);
    EXPECT_EQ(TasterTabelle[40].zellenAnzahl, 2);
    EXPECT_EQ(TasterTabelle[40].name, "Ab");
    EXPECT_EQ(TasterTabelle[40].haltezeit, 500);
    EXPECT_EQ(TasterTabelle[40].gruppe, 7);
    EXPECT_EQ(TasterTabelle[40].adresse, 11);
    EXPECT_FALSE(addressEntry(ObjektTypTaster, 12, 1, 9, 1));
    // Bit 5 typed in the dialog is index bit 4, on bus 2 and address 11.
    EXPECT_TRUE(addressEntry(ObjektTypTaster, 40, 2, 11, 4));
    // Both cells must carry the new number; one left at 12 would belong to a record that no longer
    // has cells.
    for (const ButtonCell& c : TasterZellenListe) EXPECT_EQ(c.taster, 40);
}

TEST_F(ButtonLedTools, PlacingAPushButtonEntersItsCellsAndAMoveLeavesNoStaleCells) {
    clickTool(19);
    fillAndOk(46, {{782, "8"}}, 823);
    then([] { return !plat::windowExists(46); },
         [this] {
             moveOnArea(140, 130);
             QTimer::singleShot(60, [this] { clickOnArea(140, 130); });
         });
    clickArea(100, 100);
    for (int i = 0; i < 50 && !scriptDone(); ++i) loop(2);
    ASSERT_EQ(TasterTabelle[8].zellenAnzahl, 1);
    // A grid cell covers 5 pixels each way, so pixel 100 falls into column and row 20.
    EXPECT_EQ(gridCell(100 / 5, 100 / 5)->art, ObjektTypTaster);
    EXPECT_EQ(gridCell(100 / 5, 100 / 5)->nummer, 8);

    // Move the cell to 200, 200 with the mouse: its old footprint is free afterwards.
    TasterZelleAktuell = TasterTabelle[8].ersteZelle;
    // Always true, so the step runs as soon as the move call starts handling events.
    then([] { return true; },
         [this] {
             moveOnArea(200, 200);
             QTimer::singleShot(60, [this] { clickOnArea(200, 200); });
         });
    TasterZelleVerschiebenPr(8);
    EXPECT_EQ(TasterZellenListe[TasterTabelle[8].ersteZelle].x, 200);
    EXPECT_NE(gridCell(100 / 5, 100 / 5)->art, ObjektTypTaster);
    EXPECT_EQ(gridCell(200 / 5, 200 / 5)->nummer, 8);
}

// The preview layer after a push-button or an LED is placed: the next pointer move shows the
// symbol under the pointer alone, with no inverted copy where the placing wiped the last preview.
TEST_F(ButtonLedTools, NoPreviewGhostStaysWhereAnObjectWasPlaced) {
    // Counts the pixels that are not black in a 30 by 30 patch around the point. The mask drops
    // the alpha byte, so a cleared layer counts as 0 whether opaque or not.
    const auto layerPixels = [](int x, int y) {
        const QImage layer = plat::imageCopyRect(kVorschauBild, QRect(x - 15, y - 15, 30, 30));
        int n = 0;
        for (int j = 0; j < layer.height(); ++j)
            for (int i = 0; i < layer.width(); ++i) n += (layer.pixel(i, j) & 0xFFFFFF) != 0;
        return n;
    };
    for (const int tool : {19, 20}) {
        SCOPED_TRACE(tool);
        clickTool(tool);
        moveOnArea(150, 150);
        loop();
        // Shows that the preview was really drawn at this spot; without it the zero expected there
        // at the end would prove nothing.
        ASSERT_GT(layerPixels(150, 150), 0);
        fillAndOk(tool == 19 ? 46 : 47, {{tool == 19 ? 782 : 792, tool == 19 ? "8" : "9"}},
                  tool == 19 ? 823 : 826);
        then([tool] { return !plat::windowExists(tool == 19 ? 46 : 47); },
             [this] {
                 moveOnArea(190, 180);
                 QTimer::singleShot(60, [this] { clickOnArea(190, 180); });
             });
        clickArea(150, 150);
        for (int i = 0; i < 50 && !scriptDone(); ++i) loop(2);
        ASSERT_TRUE(scriptDone());
        // The ghost would appear with the first pointer move after placing, so the layer is looked
        // at only after this move. The new point is far enough from (150, 150) for the two patches
        // not to overlap.
        moveOnArea(300, 250);
        loop();
        EXPECT_GT(layerPixels(300, 250), 0);
        EXPECT_EQ(layerPixels(150, 150), 0);
        key(Qt::Key_Escape);
    }
}

TEST_F(ButtonLedTools, RightClickDuringALabelMoveTurnsTheLabelVertical) {
    TasterTabelle[8].zellenAnzahl = 1;
    TasterTabelle[8].ersteZelle = 0;
    ButtonCell b;
    b.x = 100, b.y = 100, b.labelX = 110, b.labelY = 120, b.taster = 8;
    TasterZellenListe.assign(1, b);
    TasterZelleAktuell = 0;
    LedTabelle[4].zellenAnzahl = 1;
    LedTabelle[4].ersteZelle = 0;
    LedCell l;
    l.x = 300, l.y = 100, l.labelX = 310, l.labelY = 120, l.led = 4;
    LedZellenListe.assign(1, l);
    LedZelleAktuell = 0;

    // Push-button: one right click turns it vertical, the left click places it.
    then([] { return true; },
         [this] {
             moveOnArea(150, 160);
             // The right click must come before the left one, which puts the label down and ends
             // the move.
             QTimer::singleShot(40, [this] { clickOnArea(150, 160, Qt::RightButton); });
             QTimer::singleShot(80, [this] { clickOnArea(150, 160); });
         });
    TasterBezeichnerVerschiebenPr(8);
    EXPECT_EQ(TasterZellenListe[0].labelVertical, 1);
    // A vertical label is stored 2 to the right of and 4 below the pointer: 150 becomes 152 and
    // 160 becomes 164.
    EXPECT_EQ(TasterZellenListe[0].labelX, 152);
    EXPECT_EQ(TasterZellenListe[0].labelY, 164);

    // LED: two right clicks give the horizontal label back.
    then([] { return true; },
         [this] {
             moveOnArea(350, 160);
             QTimer::singleShot(40, [this] { clickOnArea(350, 160, Qt::RightButton); });
             QTimer::singleShot(80, [this] { clickOnArea(350, 160, Qt::RightButton); });
             QTimer::singleShot(120, [this] { clickOnArea(350, 160); });
         });
    LedBezeichnerVerschiebenPr(4);
    EXPECT_EQ(LedZellenListe[0].labelVertical, 0);
    // Back in horizontal form the label lies exactly at the pointer, so the vertical offset must
    // not remain after the second right click.
    EXPECT_EQ(LedZellenListe[0].labelX, 350);
    EXPECT_EQ(LedZellenListe[0].labelY, 160);
}

TEST_F(ButtonLedTools, TheRedrawDrawsVerticalLabelsVertically) {
    // labelBox() below takes in every pixel that differs from the background, so a raster drawn
    // into the diagram would spoil the boxes.
    RasterAn = 0;
    TasterTabelle[8].zellenAnzahl = 1;
    TasterTabelle[8].ersteZelle = 0;
    TasterTabelle[8].name = "ABCD";
    ButtonCell b;
    b.x = 100, b.y = 100, b.labelX = 150, b.labelY = 150, b.taster = 8;
    TasterZellenListe.assign(1, b);
    LedTabelle[4].zellenAnzahl = 1;
    LedTabelle[4].ersteZelle = 0;
    LedTabelle[4].name = "ABCD";
    LedCell l;
    l.x = 300, l.y = 100, l.labelX = 350, l.labelY = 150, l.led = 4;
    LedZellenListe.assign(1, l);
    // The box of the label's pixels around (x, y): what differs from the background.
    auto labelBox = [](int x, int y) {
        // The background colour is sampled at a point far from both objects and their labels.
        const int64_t hg = plat::imagePixel(kDiagrammBild, 5, 395) & 0xFFFFFF;
        QRect r;
        for (int py = y - 15; py < y + 60; ++py)
            for (int px = x - 15; px < x + 60; ++px)
                if ((plat::imagePixel(kDiagrammBild, px, py) & 0xFFFFFF) != hg) r |= QRect(px, py, 1, 1);
        return r;
    };
    for (const int8_t vertical : {int8_t{0}, int8_t{1}}) {
        TasterZellenListe[0].labelVertical = vertical;
        LedZellenListe[0].labelVertical = vertical;
        editorRedraw();
        for (const QRect& r : {labelBox(150, 150), labelBox(350, 150)}) {
            SCOPED_TRACE(vertical ? "vertical" : "horizontal");
            // An empty box would mean that no label was drawn, and the size comparison would then
            // say nothing about its direction.
            ASSERT_FALSE(r.isEmpty());
            // Four characters one under the other stand taller than wide, in a row wider than tall.
            if (vertical)
                EXPECT_GT(r.height(), 2 * r.width());
            else
                EXPECT_GT(r.width(), 2 * r.height());
        }
    }
}

TEST_F(ButtonLedTools, NumberCaptionIsInTheHeadingFont) {
    for (const auto& d : {std::make_pair(46, 824), std::make_pair(47, 827)}) {
        // Both start at the opposite of what is expected, so the test also fails if the window
        // step never runs.
        bool numberBold = false, nameBold = true;
        whenWindow(d.first, [&, d] {
            numberBold = plat::gadgetWidget(671) && plat::gadgetWidget(671)->font().bold();
            nameBold = plat::gadgetWidget(672) && plat::gadgetWidget(672)->font().bold();
            press(d.second);
        });
        if (d.first == 46)
            TasterEigenschaftenPr(0, 0, 0);
        else
            LedEigenschaftenPr(0, 0);
        for (int i = 0; i < 20 && !scriptDone(); ++i) loop(2);
        EXPECT_TRUE(numberBold) << d.first;
        EXPECT_FALSE(nameBold) << d.first;
    }
}

// The hint beside the address names the range the list offers and OK accepts.
TEST_F(ButtonLedTools, TheAddressHintNamesTheRangeTheListOffers) {
    for (const auto& d : {std::make_pair(46, 784), std::make_pair(47, 794)}) {
        std::string hint, last;
        whenWindow(d.first, [&, d] {
            hint = plat::gadgetText(684);
            // Items count from 0, so the last one stands at the count minus 1.
            last = plat::gadgetItemText(d.second, plat::countGadgetItems(d.second) - 1);
            press(d.first == 46 ? 824 : 827);
        });
        if (d.first == 46)
            TasterEigenschaftenPr(0, 0, 0);
        else
            LedEigenschaftenPr(0, 0);
        for (int i = 0; i < 20 && !scriptDone(); ++i) loop(2);
        EXPECT_EQ(last, "111") << d.first;
        EXPECT_EQ(hint, T(426) + last + " )") << d.first;
    }
    // The top of the offered range must also pass the check behind OK, not merely stand in the
    // list.
    EXPECT_GT(buttonDialog(0, {{782, "5"}, {786, "1"}, {784, "111"}, {785, "2"}}), 0);
    EXPECT_EQ(TasterTabelle[5].adresse, 111);
}

TEST_F(ButtonLedTools, LedNumbersNamesAndTheLampLimit) {
    calls_.clear();
    // One above the highest LED number: 9999 is accepted further down.
    EXPECT_EQ(ledDialog(0, {{792, "10000"}}), 0);
    EXPECT_NE(lastMessage().find(T(536)), std::string::npos);
    EXPECT_EQ(ledDialog(0, {{792, "-3"}}), 0);
    place(20, 100, 100, {{792, "9999"}, {796, "2"}, {794, "20"}, {795, "8"}});
    ASSERT_EQ(LedTabelle[9999].zellenAnzahl, 1);
    // Typed bit 8, the highest used here, is index bit 7.
    EXPECT_TRUE(addressEntry(ObjektTypLed, 9999, 2, 20, 7));

    // Renumbering takes the name typed in the dialog and moves the index entry.
    LedCell c;
    c.x = 50, c.y = 50, c.led = 9999;
    // Adds a second cell to LED 9999, which already has the one placed above, so the renumbering
    // has more than one cell to move.
    LedZellenListe.push_back(c);
    LedZellenSortierenPr();
    MausTreffer.LedTeil = 1;
    EXPECT_EQ(ledDialog(9999, {{792, "77"}, {793, "Lamp"}}), 77);
    EXPECT_EQ(LedTabelle[77].name, "Lamp");
    EXPECT_EQ(LedTabelle[9999].zellenAnzahl, 0);
    EXPECT_TRUE(addressEntry(ObjektTypLed, 77, 2, 20, 7));
    EXPECT_FALSE(addressEntry(ObjektTypLed, 9999, 2, 20, 7));

    // A 128th lamp of one LED is refused: the count is a signed byte in the file.
    LedZellenListe.assign(127, c);
    // The copies of c still carry number 9999, and the limit is to be reached by LED 5. The
    // assign() also threw away the cells from the steps before.
    for (LedCell& l : LedZellenListe) l.led = 5;
    LedZellenSortierenPr();
    calls_.clear();
    // The sorting has set the count to 127, the largest value of a signed byte; one more would not
    // fit. The dialog must refuse before any cell is placed.
    EXPECT_EQ(ledDialog(0, {{792, "5"}}), 0);
    EXPECT_EQ(LedTabelle[5].zellenAnzahl, 127);
    ASSERT_FALSE(messages().empty());
    // It names the lamp limit, not the number range of the LEDs.
    EXPECT_EQ(lastMessage().find(T(536)), std::string::npos) << lastMessage();
    EXPECT_NE(lastMessage().find("127"), std::string::npos) << lastMessage();
}

TEST_F(ButtonLedTools, DeletingOneCellOfTwoKeepsTheButtonAndItsIndexEntry) {
    TasterTabelle[6].bus = 0, TasterTabelle[6].adresse = 4, TasterTabelle[6].bit = 1;
    AdressEintragHinzufuegenPr(ObjektTypTaster, 6, 0, 4, 0);
    for (int x : {100, 200}) {
        ButtonCell c;
        c.x = x, c.y = 100, c.taster = 6;
        TasterZellenListe.push_back(c);
    }
    TasterZellenSortierenPr();
    TasterZellenEintragenPr();
    int frage = 0;
    answer = [&frage](const plat::RequesterCall& c) {
        // The first yes/no question gets Yes and the second No, which deletes the one cell but
        // keeps the push-button. Other requesters are simply answered with OK.
        if ((c.flags & plat::MbYesNo) == plat::MbYesNo) return ++frage == 1 ? plat::IdYes : plat::IdNo;
        return plat::IdOk;
    };
    // Part 2 is the cell at x = 200, so the one at x = 100 must be left over.
    MausTreffer.TasterTeil = 2;
    TasterBefehlPr(1, 6);
    EXPECT_EQ(frage, 2);
    EXPECT_EQ(TasterTabelle[6].zellenAnzahl, 1);
    EXPECT_EQ(TasterZellenListe[TasterTabelle[6].ersteZelle].x, 100);
    EXPECT_TRUE(addressEntry(ObjektTypTaster, 6, 0, 4, 0));

    // The whole push-button with Yes to both: cells, record and index entry go.
    frage = 0;
    answer = [](const plat::RequesterCall&) { return plat::IdYes; };
    // Only one cell is left now, so the part has to go back to 1.
    MausTreffer.TasterTeil = 1;
    TasterBefehlPr(1, 6);
    EXPECT_EQ(TasterTabelle[6].zellenAnzahl, 0);
    EXPECT_EQ(TasterTabelle[6].adresse, 0);
    EXPECT_FALSE(addressEntry(ObjektTypTaster, 6, 0, 4, 0));
}

TEST_F(ButtonLedTools, RightClickInThePushButtonWalkFinishesTheCurrentButtonFirst) {
    for (int x : {100, 200}) {
        ButtonCell c;
        c.x = x, c.y = 100, c.taster = 3;
        TasterZellenListe.push_back(c);
    }
    ButtonCell c;
    c.x = 300, c.y = 300, c.taster = 5;
    TasterZellenListe.push_back(c);
    TasterZellenSortierenPr();
    std::vector<std::string> gesehen;
    // Builds a condition that waits for a piece of text in the status line. It keeps only the
    // pointer, which is enough for string literals.
    const auto shows = [](const char* s) {
        return [s] { return AktuelleMeldung.find(s) != std::string::npos; };
    };
    // The right click comes at the first of two cells. The walk must still show the second cell
    // and only then stop, without going on to push-button 5.
    then(shows("(1 von 2)"), [&] {
        gesehen.push_back(AktuelleMeldung);
        clickOnArea(10, 10, Qt::RightButton);
    });
    // The second cell still waits for its click.
    then(shows("(2 von 2)"), [&] {
        gesehen.push_back(AktuelleMeldung);
        clickOnArea(10, 10);
    });
    // Push-button 5 is not shown any more; should it be, Esc ends the walk.
    then(shows("005"), [&] {
        gesehen.push_back(AktuelleMeldung);
        QTest::keyClick(plat::windowWidget(kEditorFenster), Qt::Key_Escape);
    });
    TasterDurchgehenPr();
    // Exactly two entries prove that push-button 5 was not shown. It is an ASSERT because the next
    // lines index both entries.
    ASSERT_EQ(gesehen.size(), 2u);
    EXPECT_NE(gesehen[0].find("003"), std::string::npos);
    EXPECT_NE(gesehen[1].find("(2 von 2)"), std::string::npos);
    EXPECT_EQ(AktuelleMeldung, T(31));
}

TEST_F(ButtonLedTools, LedDialogOkRedrawsUnlessTheLedIsMarkedFromTheList) {
    LedCell c;
    c.x = 100, c.y = 100, c.led = 4;
    LedZellenListe.push_back(c);
    LedZellenSortierenPr();
    LedTabelle[4].bus = 1, LedTabelle[4].adresse = 5, LedTabelle[4].bit = 2;
    MausTreffer.LedTeil = 1;
    editorRedraw();
    for (const int8_t ausListe : {int8_t{0}, int8_t{1}}) {
        SCOPED_TRACE(ausListe ? "marked from the list" : "not marked");
        LedMarkiert = ausListe;
        // Drawn beside the lamp while the dialog is open, outside the markers' patches: only a
        // full redraw paints it over.
        const int64_t vorher = plat::imagePixel(kDiagrammBild, 200, 200);
        whenWindow(47, [this] {
            {
                plat::DrawPass pass(kDiagrammBild);
                // Covers 195 to 205 in both directions, which puts the sampled point (200, 200) in
                // its middle.
                if (pass) plat::box(195, 195, 11, 11, 0x00FF00);
            }
            press(826);
        });
        EXPECT_EQ(LedEigenschaftenPr(4, 0), 4);
        for (int i = 0; i < 20 && !scriptDone(); ++i) loop(2);
        EXPECT_TRUE(LedMarkierungListe.empty());
        // Marked from the list, the green survives because no full redraw takes place; otherwise
        // it must be gone.
        if (ausListe)
            EXPECT_EQ(plat::imagePixel(kDiagrammBild, 200, 200) & 0xFFFFFF, 0x00FF00);
        else
            EXPECT_EQ(plat::imagePixel(kDiagrammBild, 200, 200), vorher);
    }
}

// Picked by a click and closed by the close box: the pointer is free again and the status line
// shows what it showed before the command, not the dialog's title or a pick nobody waits for. The
// LED dialog asks for the next LED, as it does after cancel.
TEST_F(ButtonLedTools, ClosingAPickedDialogByItsCloseBoxFreesThePointer) {
    ButtonCell b;
    b.x = 100, b.y = 100, b.taster = 8;
    TasterZellenListe.push_back(b);
    TasterZellenSortierenPr();
    LedCell l;
    l.x = 200, l.y = 200, l.led = 4;
    LedZellenListe.push_back(l);
    LedZellenSortierenPr();
    // The cells were put into the lists directly, so the grid and the picture are brought up to
    // date before clicks are to find them.
    GleisbildZellenAufbauenPr();
    editorRedraw();
    struct Case {
        const char* what;
        int window, x, y;
        bool asksAgain;
        // The call that starts with a pick: unlike the calls for a known number, it passes 0 as
        // the number and 1 as the next argument.
        std::function<int()> open;
    };
    const Case cases[] = {
        {"push-button", 46, 101, 101, false, [] { return TasterEigenschaftenPr(0, 1, 0); }},
        {"LED", 47, 201, 201, true, [] { return LedEigenschaftenPr(0, 1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StatusMeldungPr("before");
        bool askedAgain = false;
        // The click lands one pixel inside the object's corner and answers the pick, which opens
        // the dialog that the next step closes.
        then([] { return true; }, [this, c] { clickOnArea(c.x, c.y); });
        whenWindow(c.window, [c] { plat::windowWidget(c.window)->close(); });
        then([c] { return !plat::windowExists(c.window); },
             [this, &askedAgain] {
                 askedAgain = AktuelleMeldung.find(T(523)) != std::string::npos;
                 // The LED command is waiting for another pick at this point. Without the right
                 // click c.open() would not return.
                 if (askedAgain) clickOnArea(5, 5, Qt::RightButton);
             });
        EXPECT_EQ(c.open(), 0);
        for (int i = 0; i < 50 && !scriptDone(); ++i) loop(2);
        EXPECT_EQ(askedAgain, c.asksAgain);
        int x, y, w, h;
        // False means that the pointer is not confined; the four variables only receive the area
        // if it is.
        EXPECT_FALSE(plat::pointerConfinement(x, y, w, h));
        EXPECT_EQ(AktuelleMeldung, "before");
        EXPECT_TRUE(LedMarkierungListe.empty());
    }
}

// Menus 518 and 535 end when the pick is cancelled by Esc or a right click: the pointer is free
// and the status line no longer asks for a click.
TEST_F(ButtonLedTools, ACancelledPickEndsTheCommandWithThePointerFreeAndTheStatusBack) {
    struct Case {
        const char* what;
        bool byEsc;
        std::function<int()> open;
    };
    const Case cases[] = {
        {"push-button, Esc", true, [] { return TasterEigenschaftenPr(0, 1, 0); }},
        {"push-button, right click", false, [] { return TasterEigenschaftenPr(0, 1, 0); }},
        {"LED, Esc", true, [] { return LedEigenschaftenPr(0, 1); }},
        {"LED, right click", false, [] { return LedEigenschaftenPr(0, 1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StatusMeldungPr("before");
        // Waits until the status line has changed, that is until the pick is asking for its click;
        // an earlier Esc could arrive before there was anything to cancel.
        then([] { return AktuelleMeldung != "before"; },
             [this, c] {
                 if (c.byEsc)
                     QTest::keyClick(plat::windowWidget(kEditorFenster), Qt::Key_Escape);
                 else
                     clickOnArea(5, 5, Qt::RightButton);
             });
        EXPECT_EQ(c.open(), 0);
        // Makes sure that the command ended through the cancelling step and did not return before
        // any pick began.
        EXPECT_TRUE(scriptDone());
        int x, y, w, h;
        EXPECT_FALSE(plat::pointerConfinement(x, y, w, h));
        EXPECT_EQ(AktuelleMeldung, "before");
    }
}

// The push-button picks (dialog, delete, move) take the diagram's push-buttons only: a click on
// a turntable's control button or a barrier's switch is ignored and the pick waits on.
TEST_F(ButtonLedTools, PushButtonPicksPassOverTurntableButtonsAndBarrierSwitches) {
    const auto cell = [](int n, int x, int y) {
        ButtonCell b;
        b.x = x, b.y = y, b.taster = static_cast<int16_t>(n), b.labelX = b.labelY = 0;
        TasterZellenListe.push_back(b);
        // A recognisable value: were one of these records cleared or rewritten by a wrong pick,
        // the 40 would be gone at the end.
        TasterTabelle[n].adresse = 40;
    };
    for (int befehl : {516, 514, 518}) {
        SCOPED_TRACE(befehl);
        TasterZellenListe.clear();
        cell(9503, 100, 100);  // turntable 1's third control button
        cell(9524, 200, 100);  // barrier 2's switch
        TasterZellenSortierenPr();
        GleisbildZellenAufbauenPr();
        editorRedraw();
        // A copy, because the commands work on the global list itself.
        const std::vector<ButtonCell> zellen = TasterZellenListe;
        calls_.clear();
        bool wartet = true;
        // Text 445 is the prompt of the push-button pick, so its presence in the status line shows
        // that the pick is running.
        then([] { return AktuelleMeldung.find(T(445)) != std::string::npos; },
             [this] {
                 moveOnArea(101, 101);
                 clickOnArea(101, 101);
             });
        then([] { return true; }, [this] { moveOnArea(201, 101); });
        then([] { return true; }, [this] { clickOnArea(201, 101); });
        then([] { return true; },
             [this, &wartet] {
                 // Read after both clicks and before the cancelling right click: the prompt must
                 // still stand and no dialog may be open.
                 wartet = AktuelleMeldung.find(T(445)) != std::string::npos && !plat::windowExists(46);
                 clickOnArea(5, 5, Qt::RightButton);
             });
        // Whatever a wrong pick started is ended, so that the command returns.
        for (int i = 0; i < 3; ++i)
            then([] { return true; },
                 [this] {
                     if (plat::windowExists(46)) plat::windowWidget(46)->close();
                     QTest::keyClick(plat::windowWidget(kEditorFenster), Qt::Key_Escape);
                     clickOnArea(5, 5, Qt::RightButton);
                 });
        GleisbildMenueAuswertenPr(befehl);
        for (int i = 0; i < 50 && !scriptDone(); ++i) loop(2);
        EXPECT_TRUE(wartet);
        EXPECT_TRUE(messages().empty());
        // Stops here on a different size, since the loop below indexes both lists up to the old
        // length.
        ASSERT_EQ(TasterZellenListe.size(), zellen.size());
        for (size_t i = 0; i < zellen.size(); ++i) {
            EXPECT_EQ(TasterZellenListe[i].taster, zellen[i].taster);
            EXPECT_EQ(TasterZellenListe[i].x, zellen[i].x);
        }
        EXPECT_EQ(TasterTabelle[9503].adresse, 40);
        EXPECT_EQ(TasterTabelle[9524].adresse, 40);
    }
}

}  // namespace

RXV_GUI_TEST_MAIN
