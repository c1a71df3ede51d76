// The editor's one command entry: menu bar, popup menus, tool-bar and palette buttons and
// keyboard shortcuts share one identifier space; each identifier calls its command with fixed
// arguments. Also the deletion of the marked blocks and the shift of the whole diagram.
#include "common/geometry.h"
#include "common/help_files.h"
#include "common/language.h"
#include "common/settings_window.h"
#include "diagram_editor/calls_ahead.h"
#include "diagram_editor/editor.h"
#include "diagram_editor/editor_calls_ahead.h"
#include "diagram_editor/tools/tools.h"
#include "layout/cell_grid.h"
#include "layout/draw_diagram.h"
#include "layout/pages.h"
#include "layout/tables.h"
#include "platform/clock.h"
#include "platform/gui.h"
#include "platform/help.h"

namespace {

// The settings window shows the desk's own workspace values too (its end and autoload switches,
// the Ctrl keys, the automatic run). The editor never writes the desk's file, so a change made
// here would be lost: they are shown for reference and cannot be changed.
constexpr int kDeskOwnSettings[] = {231, 232, 233, 234, 235, 236, 237, 255, 238, 230,
                                    239, 240, 241, 242, 246, 243, 244, 256, 245, 414,
                                    415, 420, 421, 422, 423, 424, 425, 426, 427, 428};

// The gadgets exist only once the window has been built, so they can be disabled only after the
// call that opens it. If no window came up, the function ends before it touches any gadget.
void openSettingsWindow() {
    SchnittstellenFensterPr(kEditorFenster);
    if (!plat::windowExists(kSettingsWindow)) return;
    for (int g : kDeskOwnSettings) plat::disableGadget(g, true);
}

// Help leaves the tool as it is: the next click does what it did before.
void openHelp() {
    openProgramHelp(4, Sprache);
}

// Tools 15..26 and the items with the same effect.
struct Werkzeug {
    // tool is the number passed to ModusWechselnPr, text the number of the status line message for
    // it. A text of 0 means no message, which has the same effect as a tool without a row, such as
    // 23.
    int tool, text;
};
constexpr Werkzeug kWerkzeuge[] = {{15, 31},  {16, 112}, {17, 260}, {18, 325}, {19, 413}, {20, 513},
                                   {21, 601}, {22, 650}, {24, 729}, {25, 0},   {26, 0}};

// Returns true when the identifier belongs to this group, which ends the search in
// GleisbildMenueAuswertenPr. A tool number stands for itself; the menu items listed here are first
// translated to a tool. The status message is set before the mode changes.
bool toolCommand(int32_t n) {
    int tool = 0;
    bool setzeModus = true;
    bool mitText = true;
    switch (n) {
        // This item goes through pressTool instead of ModusWechselnPr and so leaves before the
        // common part below. It shows text 112 itself, the same one the table holds for tool 16.
        case 453:
            StatusMeldungPr(T(112));
            pressTool(16);
            return true;
        case 471:
            tool = 17;
            break;
        case 491:
            tool = 18;
            break;
        case 510:
            tool = 19;
            break;
        case 527:
        case 528:
            tool = 20;
            break;
        case 544:
            tool = 21;
            break;
        // Selects the same tool as 544 but leaves the status line as it is.
        case 545:
            tool = 21;
            mitText = false;
            break;
        case 590:
        case 591:
            tool = 24;
            break;
        case 606:
        case 607:
            tool = 25;
            break;
        case 621:
        case 622:
            tool = 26;
            break;
        default:
            if (!isToolNumber(n)) return false;
            tool = n;
    }
    // EditModus is written here only when the identifier is itself the tool number. For n = 17
    // tool equals n and EditModus becomes 17; for n = 471 tool is 17 as well, but EditModus is not
    // touched before ModusWechselnPr(17, 1) runs.
    if (tool != n) setzeModus = false;
    if (setzeModus) EditModus = n;
    for (const Werkzeug& w : kWerkzeuge)
        if (w.tool == tool && w.text != 0 && mitText) StatusMeldungPr(T(w.text));
    ModusWechselnPr(tool, 1);
    // Cleared after the mode change, so that a barrier number left from an earlier hit is not
    // taken up by a later barrier command.
    if (tool == 26) MausTreffer.Schranke = 0;
    return true;
}

// Several runs of identifiers lead to the same page numbers. 331 to 339 give pages 1 to 9 and 330
// gives 10; 320 to 328 give 11 to 19 and 319 gives 20; 342 to 346 give 21 to 25. The run 371 to
// 396 covers pages 1 to 26 in order, so 371 and 331 both open page 1. The caller must pass only
// these identifiers, since any other would leave the page at 0.
void pages(int32_t n) {
    int seite = 0;
    if (n >= 331 && n <= 339) seite = n - 330;
    if (n == 330) seite = 10;
    if (n >= 320 && n <= 328) seite = n - 309;
    if (n == 319) seite = 20;
    if (n >= 342 && n <= 346) seite = n - 321;
    if (n >= 371 && n <= 396) seite = n - 370;
    SeiteWechselnPr(seite);
}

// The single identifiers are tried before the ranges at the end. That order matters for 329: it
// lies inside the page range 319 to 339 but is a print item, and pages() has no page for it.
bool fileAndView(int32_t n) {
    switch (n) {
        case 3:
            GleisbildEditorLadenPr("");
            return true;
        case 8:
            GleisbildNeuPr();
            return true;
        case 9:
            GleisbildSpeichernUnterPr(0);
            return true;
        case 10:
            GleisbildSpeichernUnterPr(1);
            return true;
        case 12:
        case 329:
            GleisbildDruckenPr();
            return true;
        case 13:
            GleisbildV2ImportierenPr();
            return true;
        case 27:
            openSettingsWindow();
            return true;
        case 29:
        case 30:
        case 31:
        case 32:
            // The four items stand for languages 1 to 4, so 30 asks for language 2. Choosing the
            // current language or one that is not installed does nothing, but the item still
            // counts as handled.
            if (n - 28 != Sprache && languageInstalled(n - 28))
                GleisbildSpracheWechselnPr(n - 28, LanguageSwitch::FromMenu);
            return true;
        case 84:
            GleisbildBeendenPr();
            return true;
        case 43:
        case 55:
        case 358:
            RasterUmschaltenPr();
            return true;
        case 44:
        case 56:
            editorRedraw();
            return true;
        case 865:
            GleisbildVerschiebenPr();
            return true;
        case 47:
            AdressListeFensterPr();
            return true;
        case 48:
            BlockListeFensterPr(1);
            return true;
        case 49:
            WeicheListeFensterPr(1);
            return true;
        case 50:
            SignalListeFensterPr(1);
            return true;
        case 51:
            TasterListeFensterPr(1);
            return true;
        case 52:
            LedListeFensterPr(1);
            return true;
        case 53:
        case 83:
            openHelp();
            return true;
        case 866:
            MarkierteObjekteAufhebenMenuePr();
            return true;
        case 867:
            MarkierteBloeckeLoeschenPr();
            return true;
        case 868:
            MarkierteObjekteAufhebenPr();
            return true;
        default:
            break;
    }
    if (n >= 855 && n <= 862) {
        // The menu item's own text is what gets passed on to be loaded. Changing how these eight
        // entries are worded therefore changes what the loader receives.
        GleisbildAusListeLadenPr(plat::menuItemText(kEditorMenue, n));
        return true;
    }
    // The same three ranges are taken apart in pages(); a range added here needs its conversion
    // there too, or it ends up as page 0.
    if ((n >= 319 && n <= 339) || (n >= 342 && n <= 346) || (n >= 371 && n <= 396)) {
        pages(n);
        return true;
    }
    return false;
}

bool blockCommand(int32_t n) {
    // The block of the last mouse hit, copied at entry. Items meant for that block pass b, their
    // counterparts pass 0 in its place.
    const int32_t b = MausTreffer.Block;
    switch (n) {
        case 440:
            BlockEigenschaftenReihumPr();
            return true;
        case 441:
            // With no block under the mouse the item ends; block 0 would open the new-block dialog.
            if (b <= 0) return true;
            BlockEigenschaftenPr(b);
            return true;
        case 442:
            // 442 to 445 run through the four combinations of two flags, and 446 to 449 do the
            // same for copying. 442 is also the one identifier that GleisbildMenueAuswertenPr
            // exempts from the rubber band check.
            BlockVerschiebenPr(1, 1);
            return true;
        case 443:
            BlockVerschiebenPr(0, 1);
            return true;
        case 444:
            BlockVerschiebenPr(1, 0);
            return true;
        case 445:
            BlockVerschiebenPr(0, 0);
            return true;
        case 446:
            BlockKopierenPr(1, 1);
            return true;
        case 447:
            BlockKopierenPr(0, 1);
            return true;
        case 448:
            BlockKopierenPr(1, 0);
            return true;
        case 449:
            BlockKopierenPr(0, 0);
            return true;
        case 450:
            BlockLoeschenPr(1);
            return true;
        case 451:
            BlockLoeschenPr(0);
            return true;
        case 452:
            BlockDurchgehenPr();
            return true;
        case 454:
            BlockBezeichnerPlatzierenPr(1, 0, 0);
            return true;
        case 455:
            BlockBezeichnerPlatzierenPr(1, 2, b);
            return true;
        case 456:
            BlockBezeichnerLoeschenPr(1);
            return true;
        case 457:
            BlockBezeichnerLoeschenPr(0);
            return true;
        case 458:
            BlockBezeichnerPlatzierenPr(0, 0, 0);
            return true;
        case 459:
            BlockBezeichnerPlatzierenPr(0, 2, b);
            return true;
        case 460:
            // The first argument does not follow the order of the items: 460 and 461 pass 2, 462
            // and 463 pass 4, 464 and 465 pass 1, 466 and 467 pass 3. In each pair the second item
            // names the block under the mouse.
            BlockPfeilPlatzierenPr(2, 0, 0);
            return true;
        case 461:
            BlockPfeilPlatzierenPr(2, 2, b);
            return true;
        case 462:
            BlockPfeilPlatzierenPr(4, 0, 0);
            return true;
        case 463:
            BlockPfeilPlatzierenPr(4, 2, b);
            return true;
        case 464:
            BlockPfeilPlatzierenPr(1, 0, 0);
            return true;
        case 465:
            BlockPfeilPlatzierenPr(1, 2, b);
            return true;
        case 466:
            BlockPfeilPlatzierenPr(3, 0, 0);
            return true;
        case 467:
            BlockPfeilPlatzierenPr(3, 2, b);
            return true;
        case 468:
            DrmListeFensterPr(1);
            return true;
        case 469:
            DrmListeFensterPr(0);
            return true;
        case 470:
            BusWechselFensterPr(1);
            return true;
        default:
            return false;
    }
}

// Most items come in pairs of neighbouring identifiers, which the two tables resolve: the even one
// passes 0 as the object, the odd one the object from the last mouse hit. Items that do not fit
// this pattern follow in the switch.
bool turnoutSignalCommand(int32_t n) {
    const MausTrefferDaten& t = MausTreffer;
    // Turnout pairs: action by the even identifier.
    struct Paar {
        int id, aktion;
    };
    // Only the even identifier is stored; the odd one is found as id + 1. So 482 calls action 5
    // with 0, and 483 calls action 5 with the turnout that was hit.
    static constexpr Paar kWeiche[] = {{474, 2}, {478, 1}, {480, 7}, {482, 5}, {484, 6}, {486, 3}, {488, 4}};
    for (const Paar& p : kWeiche) {
        if (n == p.id) {
            WeicheBefehlPr(1, p.aktion, 0);
            return true;
        }
        if (n == p.id + 1) {
            // Two of the odd items, 479 and 485, take their number from the hit on a label, the
            // others from the hit on the turnout itself. The first argument also changes from 1 to
            // 0 when a number from the hit is passed.
            WeicheBefehlPr(0, p.aktion, (n == 479 || n == 485) ? t.WeicheBezeichner : t.Weiche);
            return true;
        }
    }
    // Action 2 has no row because its two items, 492 and 508, are not neighbours; the switch below
    // handles them. 503 is the one odd item here that takes the number of the label that was hit.
    static constexpr Paar kSignal[] = {{494, 1}, {500, 5}, {502, 6}, {504, 3}, {506, 4}};
    for (const Paar& p : kSignal) {
        if (n == p.id) {
            SignalBefehlPr(p.aktion, 0);
            return true;
        }
        if (n == p.id + 1) {
            SignalBefehlPr(p.aktion, n == 503 ? t.SignalBezeichner : t.Signal);
            return true;
        }
    }
    switch (n) {
        case 472:
            WeichenSuchenPr();
            return true;
        case 473:
            WeichenDurchgehenPr();
            return true;
        case 476:
            WeichenEigenschaftenReihumPr();
            return true;
        case 477:
            WeicheEigenschaftenPr(t.Weiche, 0);
            return true;
        case 490:
            BusWechselFensterPr(2);
            return true;
        case 492:
            SignalBefehlPr(2, 0);
            return true;
        case 508:
            SignalBefehlPr(2, t.Signal);
            return true;
        case 493:
            SignalDurchgehenPr();
            return true;
        case 496:
            SignalEigenschaftenPr(0, 1);
            return true;
        case 497:
            // With a number from the hit the second argument is 0, while 496, which has no number
            // to give, passes 1.
            SignalEigenschaftenPr(t.Signal, 0);
            return true;
        case 498:
            SignalBezeichnerVerschiebenPr(0);
            return true;
        case 499:
            SignalBezeichnerVerschiebenPr(t.SignalBezeichner);
            return true;
        case 509:
            BusWechselFensterPr(3);
            return true;
        default:
            return false;
    }
}

// Works like the turnout and signal group: the first identifier of a pair passes 0, the second the
// push-button or LED that was hit. 523, for instance, becomes TasterBefehlPr(6, t.Taster).
bool buttonLedCommand(int32_t n) {
    const MausTrefferDaten& t = MausTreffer;
    struct Paar {
        int id, aktion;
    };
    static constexpr Paar kTaster[] = {{514, 2}, {516, 1}, {522, 6}, {524, 5}};
    for (const Paar& p : kTaster) {
        if (n == p.id || n == p.id + 1) {
            TasterBefehlPr(p.aktion, n == p.id ? 0 : t.Taster);
            return true;
        }
    }
    static constexpr Paar kLed[] = {{529, 2}, {533, 1}, {539, 6}, {541, 5}};
    for (const Paar& p : kLed) {
        if (n == p.id || n == p.id + 1) {
            LedBefehlPr(p.aktion, n == p.id ? 0 : t.Led);
            return true;
        }
    }
    switch (n) {
        case 512:
            TasterDurchgehenPr();
            return true;
        case 518:
            TasterEigenschaftenPr(0, 1, 0);
            return true;
        case 519:
            TasterEigenschaftenPr(t.Taster, 0, 0);
            return true;
        case 520:
            TasterBezeichnerVerschiebenPr(0);
            return true;
        case 521:
            // Push-buttons and LEDs pass the number of the element itself to their label commands,
            // where the signal commands use the separate SignalBezeichner of the hit.
            TasterBezeichnerVerschiebenPr(t.Taster);
            return true;
        case 526:
            BusWechselFensterPr(4);
            return true;
        case 531:
        case 532:
            LedDurchgehenPr();
            return true;
        case 535:
            LedEigenschaftenPr(0, 1);
            return true;
        case 536:
            LedEigenschaftenPr(t.Led, 0);
            return true;
        case 537:
            LedBezeichnerVerschiebenPr(0);
            return true;
        case 538:
            LedBezeichnerVerschiebenPr(t.Led);
            return true;
        case 543:
            BusWechselFensterPr(5);
            return true;
        default:
            return false;
    }
}

bool textSymbolCommand(int32_t n) {
    // The text commands do not use 0 for an item without a hit: they pass kTextPick, and the font
    // commands pass -1. Keep this difference when adding items.
    const int32_t ti = MausTreffer.TextIndex;
    switch (n) {
        case 546:
            TextPlatzierenPr(kTextPick);
            return true;
        case 547:
            TextPlatzierenPr(ti);
            return true;
        case 548:
            TextLoeschenPr(kTextPick);
            return true;
        case 549:
            TextLoeschenPr(ti);
            return true;
        case 550:
            TextKopierenPr(kTextPick);
            return true;
        case 551:
            TextKopierenPr(ti);
            return true;
        case 552:
            TextSchriftWaehlenPr(1, 0, -1);
            return true;
        case 554:
            TextSchriftWaehlenPr(1, 1, -1);
            return true;
        case 555:
            TextSchriftWaehlenPr(1, 1, ti);
            return true;
        case 556:
            TextSchriftWaehlenPr(2, 0, -1);
            return true;
        case 558:
            TextSchriftWaehlenPr(2, 1, -1);
            return true;
        case 559:
            TextSchriftWaehlenPr(2, 1, ti);
            return true;
        case 560:
        case 561:
            TextVorlageUebernehmenPr();
            return true;
        // From 562 to 571 two neighbouring items share one symbol number, rising from 24 to 28.
        // 586 and 588 do not continue that row: they pass 30 and 36.
        case 562:
        case 563:
            SymbolNeuPr(24);
            return true;
        case 564:
        case 565:
            SymbolNeuPr(25);
            return true;
        case 566:
        case 567:
            SymbolNeuPr(26);
            return true;
        case 568:
        case 569:
            SymbolNeuPr(27);
            return true;
        case 570:
        case 571:
            SymbolNeuPr(28);
            return true;
        case 586:
            SymbolNeuPr(30);
            return true;
        case 588:
            SymbolNeuPr(36);
            return true;
        case 576:
            SymbolBearbeitenPr(0, 0);
            return true;
        case 577:
            SymbolBearbeitenPr(1, 0);
            return true;
        case 578:
            SymbolLoeschenPr(0);
            return true;
        case 579:
            SymbolLoeschenPr(1);
            return true;
        case 580:
            SymbolKopierenPr(0);
            return true;
        case 581:
            SymbolKopierenPr(1);
            return true;
        case 582:
            SymbolFarbeWaehlenPr(0, 1);
            return true;
        case 583:
            SymbolFarbeWaehlenPr(1, 1);
            return true;
        case 584:
            SymbolAuswaehlenPr();
            return true;
        default:
            return false;
    }
}

// Displays and turntables are handled in the first switch, where each case returns by itself.
// Barrier items go through a second switch with a common end, because the barrier hit has to be
// cleared after each of them.
bool displayTurntableBarrierCommand(int32_t n) {
    const MausTrefferDaten& t = MausTreffer;
    switch (n) {
        case 592:
            VAnzeigePlatzierenPr(0, 1);
            return true;
        case 593:
            VAnzeigePlatzierenPr(t.VAnzeige, 1);
            return true;
        case 594:
            VAnzeigeLoeschenPr(0);
            return true;
        case 595:
            VAnzeigeLoeschenPr(t.VAnzeige);
            return true;
        case 596:
            VAnzeigeEigenschaftenPr(0, 1);
            return true;
        case 597:
            VAnzeigeEigenschaftenPr(t.VAnzeige, 1);
            return true;
        case 598:
            VAnzeigeZelleKopierenPr(0);
            return true;
        case 599:
            VAnzeigeZelleKopierenPr(t.VAnzeige);
            return true;
        case 600:
            VAnzeigeBezeichnerVerschiebenPr(0);
            return true;
        case 601:
            VAnzeigeBezeichnerVerschiebenPr(t.VAnzeige);
            return true;
        case 602:
            VAnzeigeBezeichnerLoeschenPr(0);
            return true;
        case 603:
            VAnzeigeBezeichnerLoeschenPr(t.VAnzeige);
            return true;
        case 604:
            VAnzeigeBezeichnerPlatzierenPr(0);
            return true;
        case 605:
            VAnzeigeBezeichnerPlatzierenPr(t.VAnzeige);
            return true;
        case 608:
            DrehscheibePlatzierenPr(0, 1);
            return true;
        case 609:
            DrehscheibePlatzierenPr(t.Drehscheibe, 1);
            return true;
        case 610:
            DrehscheibeLoeschenPr(0);
            return true;
        case 611:
            DrehscheibeLoeschenPr(t.Drehscheibe);
            return true;
        case 612:
            DrehscheibeEigenschaftenPr(0, 1);
            return true;
        case 613:
            DrehscheibeEigenschaftenPr(t.Drehscheibe, 1);
            return true;
        case 614:
            DrehscheibeBezeichnerVerschiebenPr(0);
            return true;
        case 615:
            // Moving and deleting a label use the label that was hit. Placing one, in 619, uses
            // the turntable that was hit.
            DrehscheibeBezeichnerVerschiebenPr(t.DrehscheibeBezeichner);
            return true;
        case 616:
            DrehscheibeBezeichnerLoeschenPr(0);
            return true;
        case 617:
            DrehscheibeBezeichnerLoeschenPr(t.DrehscheibeBezeichner);
            return true;
        case 618:
            DrehscheibeBezeichnerPlatzierenPr(0);
            return true;
        case 619:
            DrehscheibeBezeichnerPlatzierenPr(t.Drehscheibe);
            return true;
        default:
            break;
    }
    // The second switch has a case for each number from 623 to 636. A new barrier item needs this
    // range widened as well as a case, otherwise it is turned away here.
    if (n < 623 || n > 636) return false;
    const int32_t s = MausTreffer.Schranke;
    switch (n) {
        case 623:
        case 624:
            SchrankePlatzierenPr(0);
            break;
        case 625:
            SchrankeLoeschenPr(0);
            break;
        case 626:
            SchrankeLoeschenPr(s);
            break;
        case 627:
        case 628:
            // This call takes no number. The hit in MausTreffer is still in place while it is
            // made, since the field is cleared only after the switch.
            SchrankeEigenschaftenAufrufenPr();
            break;
        case 629:
            SchrankeTasterEigenschaftenPr(0);
            break;
        case 630:
            SchrankeTasterEigenschaftenPr(s);
            break;
        case 631:
        case 632:
            SchrankeTasterVerschiebenPr(0);
            break;
        case 633:
        case 634:
            SchrankeTasterLoeschenPr(0);
            break;
        case 635:
            SchrankeTasterPlatzierenPr(0);
            break;
        case 636:
            SchrankeTasterPlatzierenPr(s);
            break;
        default:
            break;
    }
    // Reached by each barrier item, so the barrier hit is used up by one command and the next one
    // starts without it.
    MausTreffer.Schranke = 0;
    return true;
}

// A second set of identifiers for calls that the object groups make as well, in each case the
// variant without a mouse hit: 640 does what 474 does, 648 what 548 does. The action numbers
// differ between the kinds: 640 passes action 2 for turnouts, but 642, 644 and 646 pass action 1.
// A change to an object's own delete item has to be repeated here.
bool deleteMenuCommand(int32_t n) {
    switch (n) {
        case 651:
            GleisbildNeuPr();
            return true;
        case 638:
            BlockLoeschenPr(1);
            return true;
        case 639:
            BlockBezeichnerLoeschenPr(1);
            return true;
        case 640:
            WeicheBefehlPr(1, 2, 0);
            return true;
        case 641:
            WeicheBefehlPr(1, 6, 0);
            return true;
        case 642:
            SignalBefehlPr(1, 0);
            return true;
        case 643:
            SignalBefehlPr(6, 0);
            return true;
        case 644:
            TasterBefehlPr(1, 0);
            return true;
        case 645:
            TasterBefehlPr(6, 0);
            return true;
        case 646:
            LedBefehlPr(1, 0);
            return true;
        case 647:
            LedBefehlPr(6, 0);
            return true;
        case 648:
            TextLoeschenPr(kTextPick);
            return true;
        case 649:
            SymbolLoeschenPr(0);
            return true;
        case 650:
            VAnzeigeLoeschenPr(0);
            return true;
        case 652:
            DrehscheibeLoeschenPr(0);
            return true;
        case 653:
            // The barrier hit is cleared before the call as well as after it, so the deletion
            // starts without a barrier left from an earlier click.
            MausTreffer.Schranke = 0;
            SchrankeLoeschenPr(0);
            MausTreffer.Schranke = 0;
            return true;
        case 654:
            MausTreffer.Schranke = 0;
            SchrankeTasterLoeschenPr(0);
            MausTreffer.Schranke = 0;
            return true;
        default:
            return false;
    }
}

// Turns a palette button into a symbol number, stores it in GewaehltesSymbol and then calls
// SymbolGewaehltPr. That call gets no argument, so the number has to be stored first.
bool paletteCommand(int32_t n) {
    if (n >= 709 && n <= 732) {
        GewaehltesSymbol = static_cast<uint8_t>(weichenSymbolVonKnopf(n));
    } else if (n >= 754 && n <= 780) {
        // Buttons 754 to 780 map in order to symbols 35 to 61, so button 760 selects symbol 41.
        // The result stays well inside the uint8_t.
        GewaehltesSymbol = static_cast<uint8_t>(35 + (n - 754));
    } else {
        return false;
    }
    SymbolGewaehltPr();
    return true;
}

}  // namespace

// Decides whether a command may run while a rubber band is open: 1 lets it go on, 0 stops it.
// Without a band the answer is 1. For the exit item 84 the user decides, and any other command is
// refused with a message.
int8_t GummibandPruefenPr(int32_t n) {
    if (GummibandListe.empty()) return 1;
    if (n == 84) {
        const int antwort =
            plat::messageRequester(T(700), T(701) + "\n\n" + T(702), plat::MbYesNo | plat::MbIconQuestion);
        return antwort == plat::IdYes ? 1 : 0;
    }
    // Says what finishes the band and what takes it back (Return is not among the block keys).
    plat::messageRequester(T(700), T(701) + "\n\n" + T(1002) + "\n" + T(1003), plat::MbOk | plat::MbIconInfo);
    return 0;
}

// Runs one command identifier and returns 0 on every path, so the result does not tell whether a
// command ran. The order is fixed: first the item that takes back a moved band, then the check for
// an open band, then the groups.
int GleisbildMenueAuswertenPr(int32_t n) {
    // This must come before the band check, which would refuse the item while GummibandListe still
    // has entries. It applies only while GummibandVerschoben is set; otherwise 359 goes the normal
    // way.
    if (n == 359 && GummibandVerschoben) {
        GummibandVerschoben = 0;
        editorRedraw();
        return 0;
    }
    if (n != 442 && GummibandPruefenPr(n) == 0) {
        // The rubber band stays, and with it its tool: a refused tool click leaves the buttons as
        // they were (a mode end would press its own fallback, for the barrier tool the select tool).
        if (isToolNumber(n)) toolBarAsShown(n);
        return 0;
    }
    // The open palettes are closed before toolCommand switches the mode to 16 further down.
    if (n == 16) {
        if (WeichenPaletteOffen) WeichenPaletteSchliessenPr(0);
        if (SignalPaletteOffen) SignalPaletteSchliessenPr(0);
        EditModus = 16;
    }
    // The groups are asked in turn and the first one that returns true ends the chain. A group
    // must therefore return true for its own items even when it did nothing, as 441 does without a
    // block. An identifier that no group knows has no effect.
    toolCommand(n) || fileAndView(n) || blockCommand(n) || turnoutSignalCommand(n) || buttonLedCommand(n) ||
        textSymbolCommand(n) || displayTurntableBarrierCommand(n) || deleteMenuCommand(n) ||
        paletteCommand(n);
    return 0;
}

// Asks in a window of its own which attached elements go along with the marked blocks, then
// deletes them. The function runs its own event loop and returns only when the window is done.
// Without marked blocks it does nothing.
void MarkierteBloeckeLoeschenPr() {
    if (MarkierteObjektListe.empty()) return;
    // Laid out 160 pixels wide; a window wide enough for its title keeps the gadgets in the middle.
    const int breite = titleBarWidth(160, T(646)), dx = (breite - 160) / 2;
    // If the window cannot be opened, nothing is deleted and the marks stay as they are.
    if (!plat::openWindow(kBlockLoeschenFenster, 0, 0, breite, 197, T(646),
                          plat::WinSystemMenu | plat::WinTitleBar | plat::WinScreenCentered, kEditorFenster))
        return;
    plat::useGadgetList(kBlockLoeschenFenster);
    plat::textGadget(869, 0, 10, breite, 20, T(613), plat::GfCenter);
    // Builds gadgets 870 to 873 with texts 614 to 617 at heights 30, 50, 70 and 90, all ticked at
    // the start. dx keeps them centred: a window 200 wide gives dx = 20 and puts the boxes at x =
    // 40.
    for (int i = 0; i < 4; ++i)
        plat::checkBoxGadget(870 + i, 20 + dx, 30 + 20 * i, 130, 20, T(614 + i), plat::GfChecked);
    // The note takes three lines.
    plat::textGadget(874, 4 + dx, 110, 152, 46, T(619), plat::GfCenter);
    plat::buttonGadget(875, 40 + dx, 159, 80, 30, T(14));
    for (;;) {
        // The loop has three ways out. When ownWindowEvent returns false the function ends at once
        // and leaves the list alone; the close box or Escape cancels; button 875 leads on to the
        // deletion.
        if (!ownWindowEvent(kBlockLoeschenFenster)) return;
        const plat::Event e = plat::currentEvent();
        if (e.kind == plat::EventCloseWindow ||
            (e.kind == plat::EventKey && e.type == plat::WmKeyDown && e.wParam == plat::VkEscape)) {
            plat::closeWindow(kBlockLoeschenFenster);
            // Cancelling also gives up the marks. They are released while the list still holds
            // them, and only then is it emptied.
            MarkierteObjekteAufhebenPr();
            MarkierteObjektListe.clear();
            return;
        }
        if (e.kind == plat::EventGadget && e.gadget == 875) break;
    }
    // The ticks are read here because the window with its gadgets is closed further down.
    const int8_t w = static_cast<int8_t>(plat::gadgetState(870)),
                 s = static_cast<int8_t>(plat::gadgetState(871));
    const int8_t t = static_cast<int8_t>(plat::gadgetState(872)),
                 l = static_cast<int8_t>(plat::gadgetState(873));
    // The loop walks the list itself, so BlockEntfernenPr must not add or remove entries of
    // MarkierteObjektListe. The four ticks are passed in the order of their gadgets.
    for (const MarkiertesObjekt& m : MarkierteObjektListe) BlockEntfernenPr(m.nummer, 1, 0, w, s, t, l);
    // The cells are rebuilt once after all blocks are gone, and the redraw follows the rebuild.
    GleisbildZellenAufbauenPr();
    editorRedraw();
    plat::closeWindow(kBlockLoeschenFenster);
    MarkierteObjektListe.clear();
}

namespace {

// When a position counts as placed, as the drawing, the hit test and the file read it: a track
// end or a symbol is always placed, but a position of 0 stands for "none" in several places, so
// a shift must never carry a placed position onto such a value.
enum class Placed {
    Always,        // track ends, turnout and signal cells, symbols, texts, displays, barriers
    XNotZero,      // turnout and signal labels: label x 0 is "no label"
    NotOrigin,     // a barrier's switch position: 0, 0 is "no switch"
    BothAboveZero  // push-button and LED cells and labels, display labels, block arrows (the
                   // reader drops an arrow at 0), turntable labels; -100, -100 is "not placed yet"
};

// Tells whether a pair of coordinates counts as a real position for its kind. For 0, 40 the answer
// is no with XNotZero and BothAboveZero, but yes with Always and NotOrigin. The shift asks it
// twice: about the old position, to know whether it moves, and about the new one, to know whether
// it would still count.
bool placed(Placed art, long x, long y) {
    switch (art) {
        case Placed::Always:
            return true;
        case Placed::XNotZero:
            return x != 0;
        case Placed::NotOrigin:
            return x != 0 || y != 0;
        case Placed::BothAboveZero:
            return x >= 1 && y >= 1;
    }
    // None of the four kinds gets here; the function still needs a value at its end.
    return true;
}

// Every position the shift moves, as (x, y) references of the lists with their kind.
template <class F>
void forEachPosition(F&& f) {
    using P = Placed;
    // The coordinates are handed over as references, so the same walk serves for checking and for
    // moving. A list added here is covered by both. The element types may differ between the
    // lists, which is why the callers pass lambdas with auto& parameters. Turntables are missing
    // because their labels are reached through getters and setters; diagramShiftStep handles them
    // separately.
    for (auto& s : BlockSegmentListe) {
        f(s.x1, s.y1, P::Always);
        f(s.x2, s.y2, P::Always);
    }
    for (auto& b : BlockBezeichnerListe) f(b.x, b.y, P::Always);
    for (auto& p : BlockPfeilListe) f(p.x, p.y, P::BothAboveZero);
    for (auto& c : WeicheZellenListe) {
        f(c.x, c.y, P::Always);
        f(c.labelX, c.labelY, P::XNotZero);
    }
    for (auto& c : SignalZellenListe) {
        f(c.x, c.y, P::Always);
        f(c.labelX, c.labelY, P::XNotZero);
    }
    for (auto& c : TasterZellenListe) {
        f(c.x, c.y, P::BothAboveZero);
        f(c.labelX, c.labelY, P::BothAboveZero);
    }
    for (auto& c : LedZellenListe) {
        f(c.x, c.y, P::BothAboveZero);
        f(c.labelX, c.labelY, P::BothAboveZero);
    }
    for (auto& s : SymbolListe) f(s.x, s.y, P::Always);
    for (auto& c : SchrankeZellenListe) {
        f(c.x, c.y, P::Always);
        f(c.wert7, c.wert8, P::NotOrigin);  // the switch cell's position
    }
    for (auto& p : TrennstellenListe) f(p.x, p.y, P::Always);
    for (auto& t : TextListe) f(t.x, t.y, P::Always);
    for (auto& c : VAnzeigeZellenListe) {
        f(c.x, c.y, P::Always);
        f(c.labelX, c.labelY, P::BothAboveZero);
    }
}

}  // namespace

// Moves the whole diagram by dx, dy or not at all. A first pass only checks every position, a
// second one moves them, so a refused step returns false with nothing changed. After a successful
// step the caller still has to redraw.
bool diagramShiftStep(int dx, int dy) {
    const int breite = SeitenLayoutTabelle[SeitenLayout].breite;
    const int hoehe = SeitenLayoutTabelle[SeitenLayout].hoehe;
    // A step is refused whole when it would move a placed position past the picture's edge or
    // onto a value that reads as "none": the file keeps no flag of its own for "placed".
    bool passt = true;
    auto pruefen = [&](long x, long y, Placed art) {
        // Positions that are not placed are skipped, so a cell at -100, -100 does not block the
        // shift.
        if (!placed(art, x, y)) return;
        const long nx = x + dx, ny = y + dy;
        // Valid coordinates run from 0 to one less than the width or height. A turnout label at x
        // = 5 cannot move by -5: 0 is still inside the picture, but it would read as no label.
        // passt is only ever set to false, so one refusal settles the step.
        if (nx < 0 || ny < 0 || nx >= breite || ny >= hoehe || !placed(art, nx, ny)) passt = false;
    };
    forEachPosition([&](auto& x, auto& y, Placed art) { pruefen(x, y, art); });
    // A turntable is in use while its centre x is above 0; a centre coordinate moves when it is
    // above 0, and must stay so.
    auto mitte = [&](long v, int d, int grenze) {
        // With d = -5 a centre at 6 moves to 1 and passes, while one at 5 would land on 0 and is
        // refused. An axis that does not move is not checked.
        if (d != 0 && v > 0 && (v + d < 1 || v + d >= grenze)) passt = false;
    };
    // Entry 0 is left out and at most entries 1 to 4 are used; the size test covers a shorter
    // table. The moving loop below must keep the same bounds and the same mitteX test, or it would
    // move something that was not checked.
    for (size_t n = 1; n < DrehscheibeTabelle.size() && n <= 4; ++n) {
        const DrehscheibeDaten& d = DrehscheibeTabelle[n];
        if (d.mitteX <= 0) continue;
        mitte(d.mitteX, dx, breite);
        mitte(d.mitteY, dy, hoehe);
        pruefen(d.labelX(), d.labelY(), Placed::BothAboveZero);
    }
    // Up to here nothing has been written, so the refusal needs no undoing.
    if (!passt) return false;
    GleisbildGeaendert = true;
    // Uses the same placed test as the check, so exactly the checked positions move. The sum is
    // computed in a wider or equal type and cast back to the type of the list's field.
    forEachPosition([&](auto& x, auto& y, Placed art) {
        if (!placed(art, x, y)) return;
        x = static_cast<std::remove_reference_t<decltype(x)>>(x + dx);
        y = static_cast<std::remove_reference_t<decltype(y)>>(y + dy);
    });
    for (size_t n = 1; n < DrehscheibeTabelle.size() && n <= 4; ++n) {
        DrehscheibeDaten& d = DrehscheibeTabelle[n];
        if (d.mitteX <= 0) continue;
        // A removed label stays removed: moved off 0,0 it would be drawn and saved again.
        const bool mitLabel = placed(Placed::BothAboveZero, d.labelX(), d.labelY());
        if (dx != 0) {
            d.mitteX += dx;
            if (mitLabel) d.setLabelX(d.labelX() + dx);
        }
        // A turntable can be in use with a mitteY of 0; then its centre and its label both keep
        // their y. The x part needs no such test because the loop has already skipped entries with
        // mitteX at or below 0.
        if (dy != 0 && d.mitteY > 0) {
            d.mitteY += dy;
            if (mitLabel) d.setLabelY(d.labelY() + dy);
        }
    }
    // The hit test reads both grids: they follow the diagram.
    GleisbildZellenAufbauenPr();
    BlockMarkenZellenAufbauenPr();
    return true;
}

// Shifts the diagram with the arrow keys until the user ends it. It asks first, then waits for
// keys in its own loop, and puts the earlier status message back at the end.
void GleisbildVerschiebenPr() {
    const int antwort =
        plat::messageRequester("RX-VELON", T(738) + "\n\n" + T(739) + "\n" + T(740) + "         ",
                               plat::MbOkCancel | plat::MbIconWarning);
    if (antwort != plat::IdOk) return;
    // The message to come back is the one before the shift's own: a refused key's wait text
    // would otherwise push text 737 into the previous message.
    const std::string davor = AktuelleMeldung;
    StatusMeldungPr(T(737));
    // The tool's wait says a menu command it drops in the status line (Esc or A ends the shift, a
    // right click does not); the close box and the exit item reach the editor's end.
    const WaitHint hinweis(kEscWaitHint);
    // One shift per press: the arrow that shifted repeats without effect until it is released
    // (or has been held for 4 s). Whatever else comes meanwhile is handled as it comes.
    int gehalten = 0;
    plat::DueTime gehaltenBis;
    // When toolWaitEvent returns false the shift ends too, and the earlier message is still
    // restored below.
    while (toolWaitEvent()) {
        const plat::Event e = plat::currentEvent();
        // Releasing the arrow that shifted last makes it effective again at once. Releasing any
        // other key changes nothing.
        if (e.kind == plat::EventKey && e.type == plat::WmKeyUp) {
            if (e.wParam == gehalten) gehalten = 0;
            continue;
        }
        // A click or a key the shift does not take is refused with a word.
        if (e.kind != plat::EventKey || e.type != plat::WmKeyDown) {
            inputRefused(e);
            continue;
        }
        const int taste = static_cast<int>(e.wParam);
        // Ending the shift keeps the steps made so far; there is no way back to the starting
        // position here.
        if (taste == plat::VkEscape || taste == 'A') break;
        // Each arrow sets just one of the two values, so a step goes 5 along one axis. If both
        // stay 0, the key was not an arrow.
        int dx = 0, dy = 0;
        if (taste == plat::VkLeft) dx = -5;
        if (taste == plat::VkRight) dx = 5;
        if (taste == plat::VkUp) dy = -5;
        if (taste == plat::VkDown) dy = 5;
        if (dx == 0 && dy == 0) {
            inputRefused(e);
            continue;
        }
        // Holding the right arrow shifts once; the repeated key events are dropped until 4 seconds
        // have passed, then one more step follows and the time starts again. A different arrow
        // acts at once and takes over as the held key. At the start gehalten is 0, which matches
        // no arrow, so the time is not looked at before it has been set.
        if (taste == gehalten && !gehaltenBis.passed()) continue;
        // A refused step needs no redraw, but the key still counts as held, so the same refusal is
        // not worked out again with each repeat.
        if (diagramShiftStep(dx, dy)) editorRedraw();
        gehalten = taste;
        gehaltenBis.setAfter(4000);
    }
    StatusMeldungPr(davor);
}
