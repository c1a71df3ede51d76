// The route editor's texts: every number its code can show is in both language files.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/route_editor/route_editor_test_install.h"
#include "tests/support/gui_test_main.h"
#include "tests/support/language_texts.h"
#include "tests/support/meaning_table.h"

namespace {

// The text numbers come from three sources: arguments in the scanned calls, columns of the listed
// tables, and hand-written ranges for numbers worked out at run time. Uses the scan cannot read as
// plain numbers are listed separately with their source. A new way of showing a text needs an
// entry in the matching list, or its numbers are not checked.
TEST(RouteEditorLanguageTexts, EveryTextNumberTheEditorCanShowIsInBothLanguageFiles) {
    langtest::TextScan scan;
    scan.sources = {"route_editor", "layout/pages.cpp"};
    // Each entry gives the function and the position, from 0, of the argument holding the text
    // number, then the files it applies to where that matters. `pick` has two entries for
    // route_model.cpp because both of its first two arguments are text numbers there.
    scan.functions = {{"fsText"},
                      {"languageText"},
                      {"TextTabelle", 0, {}, true},
                      {"messageText", 0, {"route_editor/"}},
                      {"tooltip", 1, {"route_editor/window.cpp"}},
                      {"toolButton", 3, {"route_editor/window.cpp"}},
                      {"buildRows", 1, {"route_editor/window.cpp"}},
                      {"pick", 0, {"route_editor/route_model.cpp", "route_editor/route_printing.cpp"}},
                      {"pick", 1, {"route_editor/route_model.cpp"}},
                      {"two", 0, {"route_editor/route_printing.cpp"}},
                      {"two", 1, {"route_editor/route_printing.cpp"}},
                      {"ElementZustandDialogPr", 2}};
    // The last list selects the columns that hold text numbers. Adding or moving a field in either
    // table shifts them, so these positions must change with it.
    scan.tables = {{"route_editor/state_dialog.cpp", "kLayouts", {1, 2, 6}},
                   {"route_editor/route_editor.h", "kRowItems", {0}}};
    // Both ends belong to a range. The four buttons use 56 + 2i and 57 + 2i with i from 0 to 3, so
    // the last pair is 62 and 63. Another option or button needs a wider range here.
    scan.ranges = {{47, 48, "page status words"},
                   {236, 239, "signal aspects 0..3 after 236"},
                   {201, 202, "block states rowStateText returns"},
                   {204, 205, "turnout states rowStateText returns"},
                   {207, 210, "signal states 1..4 after 206"},
                   {212, 213, "push-button states rowStateText returns"},
                   {215, 216, "LED states rowStateText returns"},
                   {221, 222, "barrier states rowStateText returns"},
                   {152, 153, "two options from 152"},
                   {156, 157, "two options from 156"},
                   {160, 163, "four options from 160"},
                   {166, 167, "two options from 166"},
                   {170, 171, "two options from 170"},
                   {180, 181, "two options from 180"},
                   {189, 190, "two options from 189"},
                   {56, 63, "the four buttons' captions and tooltips, 56 + 2i and 57 + 2i"}};
    // Entries are keyed by file and by the expression as spelled there, without blanks and with
    // character literals emptied. Renaming a variable such as `textNr` in the editor therefore
    // means changing its entry too.
    scan.indirect = {
        {"layout/pages.cpp", "pageTextFirst", "range of page words"},
        {"layout/pages.cpp", "pageTextSecond", "range of page words"},
        {"route_editor/route_model.cpp", "t0", "calls of pick"},
        {"route_editor/route_model.cpp", "t1", "calls of pick"},
        {"route_editor/route_model.cpp", "236+(v[0]-'')", "range of signal aspects"},
        {"route_editor/route_model.cpp", "textNr", "calls of ask"},
        {"route_editor/route_printing.cpp", "t", "calls of pick"},
        {"route_editor/route_printing.cpp", "t2", "calls of two"},
        {"route_editor/route_printing.cpp", "t1", "calls of two"},
        {"route_editor/startup.cpp", "textNr", "calls of messageText"},
        {"route_editor/startup.cpp", "n", "the table itself"},
        {"route_editor/state_dialog.cpp", "rowStateText(kind,state)", "its returns and a range"},
        {"route_editor/state_dialog.cpp", "item.text", "kRowItems"},
        {"route_editor/window.cpp", "item.text", "kRowItems"},
        {"route_editor/state_dialog.cpp", "l->label1", "kLayouts"},
        {"route_editor/state_dialog.cpp", "l->label2", "kLayouts"},
        {"route_editor/state_dialog.cpp", "l->optionText", "kLayouts"},
        {"route_editor/state_dialog.cpp", "l->optionText+1", "kLayouts"},
        {"route_editor/state_dialog.cpp", "l->optionText+i", "kLayouts and the option ranges"},
        {"route_editor/state_dialog.cpp", "rowMode?97:titleText", "calls of ElementZustandDialogPr"},
        {"route_editor/state_dialog.cpp", "t", "rowStateText's returns"},
        {"route_editor/window.cpp", "textNr", "calls of tooltip"},
        {"route_editor/window.cpp", "tooltipText", "calls of toolButton"},
        {"route_editor/window.cpp", "frameText", "calls of buildRows"},
        {"route_editor/window.cpp", "56+2*i", "range of the buttons"},
        {"route_editor/window.cpp", "57+2*i", "range of the buttons"}};
    // Supplies the numbers behind `textNr` in route_model.cpp, so it must be added before the scan
    // runs.
    scan.functions.push_back({"ask", 0, {"route_editor/route_model.cpp"}});
    const langtest::Collected used = langtest::collectTextNumbers(scan);
    langtest::expectIndirectUsesNamed(used, scan);
    // Closing pieces of composed lines that are empty in both languages.
    langtest::expectTextsPresent(used, {"data/Elvorant_V4.Lang_DE", "data/Elvorant_V4.Lang_EN"},
                                 langtest::FileForm::NumberComma, {252, 265, 268, 271});
    // Compares the two files with each other, independently of the numbers in `used`.
    langtest::expectSameNumbers("data/Elvorant_V4.Lang_DE", "data/Elvorant_V4.Lang_EN");
}

class RouteEditorTexts : public routetest::RouteEditorTest {};

// The test above shows only that a number exists. This one pairs places on the screen with their
// German and English words, so a valid but wrong number is noticed as well.
TEST_F(RouteEditorTexts, WindowTextsMeanWhatTheyAreFor) {
    meaning::Program p;
    // The preference file is written first because the editor takes its language from it at
    // start-up. Comparing `Sprache` afterwards makes the start fail if the editor came up in
    // another language.
    p.start = [this](int language) {
        routetest::writeFile(FsPrefDatei, "[Sprache]\r\nSprache = " + std::to_string(language) + "\r\n");
        return start() && Sprache == language;
    };
    // Closes the windows so that the next language can start anew; the existence check skips a
    // state dialog that was never opened.
    p.stop = [] {
        for (int w : {kZustandFenster, kFahrstrasseFenster})
            if (plat::windowExists(w)) plat::closeWindow(w);
        settle();
    };
    // Nothing to do: start() already opens the route window.
    p.open["main"] = [] {};
    // Removing the folder again for the second language is harmless, since remove_all accepts a
    // missing path. The path is relative, so the working directory must be the test's
    // installation.
    p.open["help"] = [] {
        std::filesystem::remove_all("Help");  // the box for a missing page
        openHelp();
    };
    using namespace meaning;
    // In each entry the German words come before the English ones; tabs and columns count from 0.
    // The help box is also checked for the page's path, which differs by language.
    checkMeanings(p, {
                         title("main", kFahrstrasseFenster, "Fahrstraßen-Editor", "Route editor"),
                         tab("main", kGadPanel, 0, "Aktivierung", "Activation"),
                         tab("main", kGadPanel, 1, "Deaktivierung", "Deactivation"),
                         header("main", kGadListeAkt, 0, "Art", "Kind"),
                         header("main", kGadListeAkt, 1, "Nummer", "Number"),
                         header("main", kGadListeAkt, 2, "Zustand", "State"),
                         box("help", "Hilfe", "Help"),
                         boxText("help", "/Help/ElvorantV3.html", "/Help/ElvorantV3_EN.html"),
                     });
}

}  // namespace
RXV_GUI_TEST_MAIN
