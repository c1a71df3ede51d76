// The furniture of the editor's main window: the picture menu bar with the recently used
// diagrams, the popup menus, the status bar, the tool bar with its radio group of tools and
// drop-down arrows, and the drawing surface with its preview layer.
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <cctype>
#include <map>

#include "common/language.h"
#include "diagram_editor/calls_ahead.h"
#include "diagram_editor/editor.h"
#include "diagram_editor/picture_strips.h"
#include "editors/window_title.h"
#include "layout/draw_settings.h"
#include "layout/pages.h"
#include "platform/gui.h"
#include "platform/text.h"

// Turns constant tables of item ids and text numbers into menus, popups and tool buttons, with the
// captions looked up by T() at build time. GleisbildFensterAufbauenPr puts the parts together:
// status bar, menu with popups, tool bar, then drawing surface. The tool bar must come before the
// surface, because buildToolBar stores its height in WerkzeugLeisteHoehe and the scroll area is
// placed by it. A part that exists is not built again, though its picture is cleared. After a
// change of language, furnitureInNewLanguage writes tooltips and popups anew from the same tables.
int32_t WerkzeugLeisteHoehe = 0;
int32_t ObererRahmen = 0;

namespace {

// Builds the current menu from a list in the notation of the menu tables: "id/text" items,
// "|" separators and "sub n: [ ... ]" submenus captioned with text n.
void buildItems(const std::string& spec, const std::map<int, int>& icons = {}) {
    // One cursor runs through the whole list and is shared with number(), so each branch must
    // leave it behind what it has read. "453/816, 440/820" gives item 453 with text 816, skips
    // comma and blank, then gives item 440 with text 820.
    size_t i = 0;
    // Reads the digits at the cursor and stops on the first other character; with no digit there
    // it returns 0 and does not move.
    auto number = [&] {
        int v = 0;
        while (i < spec.size() && std::isdigit(static_cast<unsigned char>(spec[i])))
            v = v * 10 + (spec[i++] - '0');
        return v;
    };
    while (i < spec.size()) {
        const char c = spec[i];
        if (c == '|') {
            plat::menuBar();
            ++i;
        } else if (c == ']') {
            // Closes the submenu opened last, so brackets must balance or the following items land
            // in the wrong menu.
            plat::closeSubMenu();
            ++i;
        } else if (spec.compare(i, 4, "sub ") == 0) {
            // For "sub 154: [458/821" the caption is text 154; the search for the bracket then
            // skips the colon and blank. The bracket is required: without one, npos + 1 is 0 and
            // the list would be read from its start again.
            i += 4;
            plat::openSubMenu(T(number()));
            i = spec.find('[', i) + 1;
        } else if (std::isdigit(static_cast<unsigned char>(c))) {
            // The id has to be read before the text number, as both calls move the same cursor.
            const int id = number();
            ++i;  // the '/'
            const std::string& text = T(number());
            auto icon = icons.find(id);
            if (icon != icons.end() && icon->second > 0)
                plat::menuItemImageNr(id, text, icon->second);
            else
                plat::menuItem(id, text);
        } else {
            // Commas and blanks carry no meaning of their own; only "|" draws a separator.
            ++i;
        }
    }
}

// A column of the menu bar: the text number of its caption and its items in the notation of
// buildItems.
struct Titel {
    int text;
    const char* items;
};
// The order here is the order in the menu bar, between the file menu and the help menu that
// GleisbildMenueErstellenPr adds itself.
const Titel kTitel[] = {
    {810,
     "453/816, 440/820, 450/817, 452/815 | 442/811, 444/812 | 446/813, 448/814 | 470/970 | sub 154: "
     "[458/821, 456/818, 454/822] | sub 164: [464/823, 460/824, 462/819, 466/825] | sub 249: [468/826, "
     "469/827]"},
    {828,
     "471/829, 472/830, 480/835, 476/834, 474/833, 473/832, 490/971 | sub 250: [478/836, 484/838, 482/837] | "
     "sub 251: [486/839, 488/840]"},
    {841,
     "491/842, 492/843, 496/846, 494/845, 493/844, 509/972 | sub 304: [498/847, 502/849, 500/848] | sub 251: "
     "[504/850, 506/851]"},
    {852, "510/853, 514/854, 518/857, 516/856, 512/855, 526/973 | sub 414: [520/858, 522/860, 524/859]"},
    {871, "527/872, 529/873, 535/876, 533/875, 531/874, 543/974 | sub 514: [537/877, 539/878, 541/879]"},
    {861, "544/862, 546/863, 548/864, 550/865 | sub 602: [552/868, 556/869 | 554/866, 558/867 | 560/870]"},
    {897,
     "562/898, 564/899, 566/900, 568/901, 570/902, 586/903, 588/904 | 576/905 | 578/906 | 580/907 | 582/908, "
     "584/909"},
    {880, "590/881, 592/882, 596/884, 594/883, 598/885 | sub 680: [600/886, 602/887, 604/888]"},
    {889, "606/890, 608/891, 612/893, 610/892 | sub 550: [614/894, 616/895, 618/896]"},
    {950, "621/951, 623/952, 625/953, 627/959 | sub 958: [629/954, 631/955, 633/956, 635/957]"},
    {910,
     "651/924 | 638/911, 639/912 | 640/913, 641/914 | 642/915, 643/916 | 644/917, 645/918 | 646/919, 647/920 "
     "| "
     "648/921, 649/922, 650/923, 652/925 | 653/961, 654/962"},
    {926, "43/927 | 44/928, 865/963 | 45/929"},
    {932, "47/930 | 48/933 | 49/934 | 50/935 | 51/936 | 52/937"},
};

// With titleEntry set, the popup starts with a heading whose id is nr * 1000. The hit test's
// popupZeigen writes to that id, so a popup it shows needs the flag; the tool bar's drop-downs do
// without.
struct Popup {
    int nr;
    bool titleEntry;
    const char* items;
};
// The same text may stand under different ids: 820 is item 440 in the menu bar but 441 in popup 5,
// so an entry copied between the tables brings another id with it. Items 634 and 636 of popup 34
// are enabled and disabled by the hit test on barriers.
const Popup kPopups[] = {
    {5, true, "441/820 | 443/811, 445/812 | 451/817 | 447/813, 449/814 | 455/822 | 461/824"},
    {7, true, "459/821 | 455/822 | 457/818"},
    {8, true, "465/823 | 461/824 | 463/819 | 467/825"},
    {9, true, "477/834 | 475/833 | 481/835 | 487/839, 489/840 | 483/837"},
    {10, true, "479/836 | 485/838"},
    {12, true, "497/846 | 495/845 | 505/850, 507/851 | 508/843 | 501/848"},
    {13, true, "499/847 | 503/849"},
    {15, true, "515/854 | 517/856 | 519/857 | 525/859"},
    {16, true, "521/858 | 523/860"},
    {18, true, "530/873 | 534/875 | 536/876 | 542/879"},
    {19, true, "538/877 | 540/878"},
    {21, true, "547/863 | 549/864 | 551/865 | 555/866, 559/867"},
    {23, true, "577/905 | 579/906 | 581/907 | 583/908"},
    {27, true, "593/882 | 595/883 | 597/884 | 599/885 | 605/888"},
    {29, true, "601/886 | 603/887"},
    {30, true, "609/891 | 611/892 | 613/893 | 619/896"},
    {32, true, "615/894 | 617/895"},
    {34, true, "624/952, 626/953, 628/959 | sub 958: [630/954, 632/955, 634/956, 636/957]"},
    {39, false, "867/646 | 868/647"},
    // The drop-down popups of the tool bar.
    {6, false,
     "453/816, 452/815, 440/820, 442/811, 444/812, 446/813, 448/814, 450/817 | sub 154: [458/821, 454/822, "
     "456/818] | sub 164: [464/823, 460/824, 462/819, 466/825] | sub 249: [468/826, 469/827]"},
    {11, false,
     "471/829, 472/830, 473/832, 476/834, 480/835, 474/833 | sub 250: [478/836, 484/838, 482/837] | sub 251: "
     "[486/839, 488/840]"},
    {14, false,
     "491/842, 492/843, 493/844, 494/845, 496/846 | sub 304: [498/847, 502/849, 500/848] | sub 251: "
     "[504/850, "
     "506/851]"},
    {17, false, "510/853, 514/854, 512/855, 516/856, 518/857 | sub 414: [520/858, 522/860, 524/859]"},
    {20, false, "527/872, 529/873, 531/874, 533/875, 535/876 | sub 514: [537/877, 539/878, 541/879]"},
    {22, false, "544/862 | 546/863 | 548/864 | 550/865 | 554/866, 558/867 | 552/868, 556/869 | 560/870"},
    {24, false,
     "562/898, 564/899, 566/900, 568/901, 570/902, 586/903, 588/904 | 576/905 | 578/906 | 580/907 | 582/908, "
     "584/909"},
    {25, false,
     "651/924 | 638/911, 639/912 | 640/913, 641/914 | 642/915, 643/916 | 644/917, 645/918 | 646/919, 647/920 "
     "| "
     "648/921, 649/922"},
    {26, false, "47/930 | 48/933 | 49/934 | 50/935 | 51/936 | 52/937"},
    {28, false, "591/881, 593/882, 595/883, 597/884, 599/885 | sub 680: [601/886, 603/887, 605/888]"},
    {31, false, "607/890, 609/891, 611/892, 613/893 | sub 550: [615/894, 617/895, 619/896]"},
    {35, false, "622/951, 624/952, 626/953 | sub 958: [630/954, 632/955, 634/956, 636/957]"},
};

// Pairs of tool button and popup number. A button given the drop-down flag in kKnoepfe needs a
// pair here, and the popup must be in kPopups.
const std::pair<int, int> kDropDowns[] = {{16, 6},  {17, 11}, {18, 14}, {19, 17}, {20, 20}, {21, 22},
                                          {22, 24}, {23, 25}, {57, 26}, {24, 28}, {25, 31}, {26, 35}};

// The tool bar: item, strip picture, mode, tooltip text; item 0 is a separator.
struct Knopf {
    // The picture counts from 1 in the strip and the tooltip is a text number; a separator leaves
    // all four at 0.
    int item, bild, modus, tip;
};
constexpr int G = plat::TbGroup;
constexpr int D = plat::TbDropDown;
const Knopf kKnoepfe[] = {
    {8, 1, 0, 1},        {3, 2, 0, 2},        {9, 3, 0, 3},
    {0, 0, 0, 0},        {27, 22, 0, 26},     {0, 0, 0, 0},
    {12, 4, 0, 4},       {0, 0, 0, 0},        {15, 19, G, 25},
    {16, 5, G | D, 5},   {17, 6, G | D, 6},   {18, 7, G | D, 7},
    {19, 8, G | D, 8},   {20, 10, G | D, 10}, {21, 9, G | D, 9},
    {22, 11, G | D, 11}, {24, 21, G | D, 27}, {25, 20, G | D, 28},
    {26, 23, G | D, 32}, {0, 0, 0, 0},        {55, 12, plat::TbToggle, 12},
    {0, 0, 0, 0},        {56, 13, 0, 13},     {0, 0, 0, 0},
    {23, 14, D, 14},     {0, 0, 0, 0},        {57, 16, D, 15},
    {0, 0, 0, 0},        {83, 17, 0, 16},     {0, 0, 0, 0},
    {84, 18, 0, 17},
};
// Must reach the highest picture number used in kKnoepfe, at present 23.
constexpr int kStripZellen = 23;
constexpr int kKnopfGroesse = 19;

// The fields take their places in the order they are added. StatusLeisteKlickPr tells them apart
// by fixed pixel ranges, so a changed width must be followed there.
void buildStatusBar() {
    plat::createStatusBar(kEditorStatus, kEditorFenster);
    for (int w : {74, 46, 46, 26, 80, 60, 2000}) plat::addStatusBarField(kEditorStatus, w);
    shownPage = 1;  // the view opens on the first page
    plat::setStatusBarText(kEditorStatus, kFeldSeite, pageStatusText(), plat::GfCenter);
    plat::setStatusBarText(kEditorStatus, kFeldZelleX, "", plat::GfCenter);
    plat::setStatusBarText(kEditorStatus, kFeldZelleY, "", plat::GfCenter);
    plat::setStatusBarImageNr(kEditorStatus, kFeldRichtung, 126);
    plat::setStatusBarText(kEditorStatus, 4, "");
}

// Runs at the first build and again after a change of language, when each popup is created anew
// under its old number with the new texts.
void buildPopups() {
    for (const Popup& p : kPopups) {
        plat::createPopupMenu(p.nr);
        if (p.titleEntry) {
            // The hover test puts the object's name here before it shows the popup.
            plat::menuItem(p.nr * 1000, " ");
            // The heading only names the object and cannot be chosen; for popup 5 it is item 5000.
            plat::disableMenuItem(p.nr, p.nr * 1000, true);
            plat::menuBar();
        }
        buildItems(p.items);
    }
    // Popup 33, shown for a turntable's control button, holds nothing but its title. That entry is
    // 620 instead of 33000, an exception popupZeigen knows too.
    plat::createPopupMenu(33);
    plat::menuItem(620, " ");
}

void buildToolBar() {
    plat::createToolBar(kEditorToolbar, kEditorFenster, kKnopfGroesse, kKnopfGroesse);
    QImage strip, mask;
    editorToolbarStrip(kStripZellen, kKnopfGroesse, strip, mask);
    plat::setImage(104, strip);
    plat::setImage(105, mask);
    for (const Knopf& k : kKnoepfe) {
        if (k.item == 0) {
            plat::toolBarSeparator(kEditorToolbar);
            // A separator must not go on to the button call, where its picture 0 would become
            // strip position -1.
            continue;
        }
        plat::toolBarStripButton(kEditorToolbar, k.item, strip, k.bild - 1, kKnopfGroesse, kKnopfGroesse,
                                 k.modus, mask);
        plat::toolBarToolTip(kEditorToolbar, k.item, T(k.tip));
    }
    // Read after the last button is in place, since buildDrawingSurface positions the scroll area
    // by it.
    WerkzeugLeisteHoehe = plat::toolBarHeight(kEditorToolbar);
}

// The screen's colour depth in bits per pixel, which the message of a failed diagram image names.
int screenColourDepth() {
    // Without a primary screen the pointer is null, and the depth is given as 0.
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->depth() : 0;
}

// Works in two stages: the picture is created in the size of the current page layout, or cleared
// if it exists; then, on the first pass only, the scroll area and preview are set up around it. A
// layout without a size or a failed picture ends the editor and returns before any gadget is made.
void buildDrawingSurface() {
    const int breite = SeitenLayoutTabelle[SeitenLayout].breite;
    const int hoehe = SeitenLayoutTabelle[SeitenLayout].hoehe;
    if (!plat::imageExists(kDiagrammBild)) {
        if (breite <= 0 || hoehe <= 0) {
            editorEnded = true;
            if (editorExitAction) editorExitAction(0);
            return;
        }
        if (!plat::createImage(kDiagrammBild, breite, hoehe,
                               static_cast<plat::Colour>(FarbTabelle[ColBackground]))) {
            plat::messageRequester("Error", "Error-LE: " + std::to_string(screenColourDepth()),
                                   plat::MbOk | plat::MbIconError);
            editorEnded = true;
            if (editorExitAction) editorExitAction(0);
            return;
        }
    } else {
        // An existing picture keeps its own size; only the area of the current layout is filled
        // with the background colour.
        plat::DrawPass pass(kDiagrammBild);
        if (pass) plat::box(0, 0, breite, hoehe, static_cast<plat::Colour>(FarbTabelle[ColBackground]));
    }
    if (plat::gadgetExists(kZeichenScrollGadget)) return;
    // The preview takes its size from the finished picture, so that as an overlay the two match
    // pixel for pixel.
    plat::createImage(kVorschauBild, plat::imageWidth(kDiagrammBild), plat::imageHeight(kDiagrammBild), 0);
    plat::useGadgetList(kEditorFenster);
    // The visible part follows the window, the inner area the picture, so a picture larger than
    // the window can be scrolled.
    plat::scrollAreaGadget(kZeichenScrollGadget, 0, WerkzeugLeisteHoehe - 1,
                           plat::windowWidth(kEditorFenster), plat::windowHeight(kEditorFenster) - 70,
                           plat::imageWidth(kDiagrammBild), plat::imageHeight(kDiagrammBild), 10);
    plat::imageGadget(kZeichenBildGadget, 0, 0, plat::imageWidth(kDiagrammBild),
                      plat::imageHeight(kDiagrammBild), kDiagrammBild);
    plat::closeGadgetList();
    plat::setGadgetOverlay(kZeichenBildGadget, kVorschauBild);
    ZeichenflaecheProzedurPr();
}

}  // namespace

// Gives 0 for a button without a drop-down popup.
int dropDownPopupOf(int button) {
    for (auto [b, popup] : kDropDowns)
        if (b == button) return popup;
    return 0;
}

// Builds the whole menu bar each time it is called; opening a diagram that is not yet in the
// recent list calls it again so that the name appears.
void GleisbildMenueErstellenPr() {
    plat::createMenu(kEditorMenue, kEditorFenster);
    plat::menuTitle(T(801));
    buildItems("3/803, 9/804, 10/805 | 8/802 | 12/806 | 27/807", {{3, IconOpen},
                                                                  {9, IconDiskette},
                                                                  {10, IconDiskette},
                                                                  {8, IconNeu},
                                                                  {12, IconDrucker},
                                                                  {27, IconZahnraeder}});
    plat::menuBar();
    plat::openSubMenu(T(808));
    for (int language = 1; language <= 4; ++language) {
        // Language 1 becomes item 29 with text 941 and picture 133, language 4 item 32 with text
        // 944 and picture 136.
        plat::menuItemImageNr(28 + language, T(940 + language), 132 + language);
        // A language is offered only where its file is installed.
        plat::disableMenuItem(kEditorMenue, 28 + language, !languageInstalled(language));
        plat::setMenuItemState(kEditorMenue, 28 + language, language == Sprache);
    }
    plat::closeSubMenu();
    plat::menuBar();
    plat::menuItem(13, T(945));
    plat::menuBar();
    buildItems("84/809", {{84, IconEnde}});
    plat::menuBar();
    // Recent diagrams take the ids 855 to 862, so at most eight are shown. That also keeps the
    // number to one digit, which GleisbildAusListeLadenPr relies on: it cuts the first four
    // characters, so "1   Anlage.bws" gives "Anlage.bws". Changing the three blanks or the limit
    // breaks loading from the list.
    int id = 855;
    int nummer = 1;
    for (const std::string& name : LetzteDateienListe) {
        if (id > 862) break;
        // A blank name uses up neither an id nor a number, so the shown entries stay consecutive.
        if (plat::trimBlanks(name).empty()) continue;
        plat::menuItem(id++, std::to_string(nummer++) + "   " + name);
    }
    for (const Titel& t : kTitel) {
        plat::menuTitle(T(t.text));
        buildItems(t.items);
    }
    plat::menuTitle(T(938));
    buildItems("53/939, 54/940", {{53, IconHilfe}});
}

// Creates the two popups of the status bar. Page items run from 371 to 396, which limits the list
// to 26 pages; page 3 is item 373, labelled with "03". The second popup has items 402 to 406 with
// texts 780 to 784.
void SeitenPopupErstellenPr() {
    plat::createPopupMenu(kSeitenPopup);
    for (int i = 1; i <= SeitenAnzahl && 370 + i <= 396; ++i)
        plat::menuItem(370 + i, T(29) + "  " + plat::zeroPad(i, 2));
    plat::createPopupMenu(kPopup401);
    for (int i = 0; i < 5; ++i) plat::menuItem(402 + i, T(780 + i));
}

void GleisbildFensterAufbauenPr() {
    if (!plat::statusBarExists(kEditorStatus)) buildStatusBar();
    // The popups have no check of their own and are built together with the menu, whose existence
    // stands for both.
    if (!plat::menuExists(kEditorMenue)) {
        GleisbildMenueErstellenPr();
        buildPopups();
    }
    if (!plat::toolBarExists(kEditorToolbar)) buildToolBar();
    buildDrawingSurface();
    // Fetches waiting events until none is left, without acting on their values here; the count
    // ends the loop even if new ones keep arriving.
    for (int i = 0; i < 1071; ++i)
        if (plat::windowEvent() == plat::EventNone) break;
}

// Leaves the menu bar alone, which GleisbildMenueErstellenPr builds. Tooltips and object popups
// are renewed only if their parts exist, the status bar's popups in any case.
void furnitureInNewLanguage() {
    if (plat::toolBarExists(kEditorToolbar))
        for (const Knopf& k : kKnoepfe)
            if (k.item != 0) plat::toolBarToolTip(kEditorToolbar, k.item, T(k.tip));
    if (plat::menuExists(kEditorMenue)) buildPopups();
    SeitenPopupErstellenPr();
}

// Expects x in pixels; clicks from 79 to 150 and beyond 289 open nothing.
void StatusLeisteKlickPr(int x) {
    if (x >= 1 && x <= 78)
        plat::displayPopupMenu(kSeitenPopup, kEditorFenster);
    else if (x >= 151 && x <= 289)
        plat::displayPopupMenu(kPopup401, kEditorFenster);
}
