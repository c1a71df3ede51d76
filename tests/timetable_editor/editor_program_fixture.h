// Shared by the editor's program tests: a fresh installation folder whose shared preferences
// load the sample timetable, the editor started through its own start-up, and helpers that
// drive the action grid with real keys and clicks.
#pragma once
#include <stdlib.h>

#include <QTest>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "common/language.h"
#include "common/shared_preferences.h"
#include "layout/operation_state.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "tests/support/gui_test_main.h"
#include "tests/timetable_editor/editor_settle.h"
#include "timetable_editor/action_grid.h"
#include "timetable_editor/dialog_loop.h"
#include "timetable_editor/editor_preferences.h"
#include "timetable_editor/editor_state.h"
#include "timetable_editor/frame.h"
#include "timetable_editor/timetable_io.h"
#include "timetable_editor/timetable_model.h"

class EditorProgram : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string tmpl = "/tmp/cadelvin_grid_XXXXXX";
        folder_ = mkdtemp(tmpl.data());
        std::filesystem::copy(std::string(RXV_SOURCE_DIR) + "/data", folder_,
                              std::filesystem::copy_options::recursive);
        std::filesystem::current_path(folder_);
        plat::setBaseFolder(folder_);
        // The shared preferences load the sample timetable at start.
        std::ifstream in("RX_PREF_Alle_Client_V3.pref", std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        in.close();
        std::string prefs = text.str();
        prefs.replace(prefs.find("AutoLoadFP = 0"), 14, "AutoLoadFP = 1");
        prefs.replace(prefs.find("AutoLoadFP3 = "), 14, "AutoLoadFP3 = Fahrplan\\Bahnhof.fp3");
        std::ofstream("RX_PREF_Alle_Client_V3.pref", std::ios::binary) << prefs;
        resetSharedPreferences();
        Sprache = 1;  // German, whatever language an earlier test switched to
        editorPreferences = TimetableEditorPreferences{};
        LetzteDateienListe.clear();
        FahrplanGeaendert = 0;
        GewaehlteSequenz = 1;
        AktionsGitterZeile = 0;
        // A row check a test called directly leaves its return cell pending: no test starts with one.
        AktionsGitterFehlerZeile = -1;
        AktionUndoPuffer = AktionUndoDaten{};
        fahrplanLauncherStart = [] {};
        plat::setRequesterAnswerHook([this](const plat::RequesterCall& c) {
            asked_.push_back(c.title);
            told_.push_back(c.text);
            plat::RequesterAnswer a;
            a.code = answer_;
            if (c.kind == plat::RequesterKind::Input) {
                a.code = input_.empty() ? plat::IdCancel : plat::IdOk;
                a.text = input_;
            }
            if (c.kind == plat::RequesterKind::OpenFile || c.kind == plat::RequesterKind::SaveFile) {
                a.code = path_.empty() ? plat::IdCancel : plat::IdOk;
                a.text = path_;
            }
            return a;
        });
        setEditorLanguageFileNames();
        createOperationStateTables();
        clearTimetable();
        ASSERT_TRUE(fahrplanStartUp());
        // The installation ships the sample loco database: the start finds it and asks nothing.
        ASSERT_TRUE(asked_.empty()) << (told_.empty() ? "" : told_.front());
        ASSERT_FALSE(LokListe.empty());
        asked_.clear();
        told_.clear();
        ASSERT_EQ(FahrplanDateiName, "Fahrplan\\Bahnhof.fp3");
    }
    void TearDown() override {
        dialogWaitingHook = {};
        // The grid commits a pending edit as it goes, which may still ask: the hook answers.
        if (plat::windowExists(kEditorWindow)) plat::closeWindow(kEditorWindow);
        plat::setRequesterAnswerHook({});
        std::filesystem::current_path("/");
        std::filesystem::remove_all(folder_);
    }
    // The editor's loop until the events in hand are handled: nothing queued for it, also after
    // the toolkit has delivered what it holds.
    void runLoop() { settleEditor(); }
    std::string cell(int row, int column) { return plat::editGridText(kActionGrid, row, column); }
    std::pair<int, int> current() {
        return {EingabeGitterZeileHolenPr(kActionGrid), EingabeGitterSpalteHolenPr(kActionGrid)};
    }
    // Input as a user gives it, each followed by the editor's loop until it is handled.
    void click(int row, int column) {
        EingabeGitterZelleZeigenPr(kActionGrid, row, column);
        QTest::mouseClick(plat::editGridViewport(kActionGrid), Qt::LeftButton, Qt::NoModifier,
                          plat::editGridCellRect(kActionGrid, row, column).center());
        runLoop();
    }
    void key(int qtKey, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::keyClick(plat::editGridList(kActionGrid), Qt::Key(qtKey), mods);
        runLoop();
    }
    void typeInEditor(const char* text) {
        QWidget* e = plat::editGridEditor(kActionGrid);
        ASSERT_NE(e, nullptr);
        for (const char* c = text; *c; ++c) {
            QTest::keyClicks(e, QString(QChar(*c)));
            runLoop();
        }
    }
    void tabInEditor() {
        QTest::keyClick(plat::editGridEditor(kActionGrid), Qt::Key_Tab);
        runLoop();
    }
    // Types a new loco command into the empty `row` as a user does: "L", "F", speed step 20, Tab.
    void typeSpeedStepAction(int row) {
        runLoop();
        click(row, 3);
        key(Qt::Key_L);
        key(Qt::Key_F);
        typeInEditor("20");
        tabInEditor();
    }
    plat::Colour colour(int row, int column) {
        EingabeGitterEreignisDaten b;
        b.row = row;
        b.column = column;
        AktionsGitterCallbackPr(kActionGrid, EingabeGitterEreignisStil, &b);
        return b.textColour;
    }
    // A short action of the current sequence: its number as the row shows it.
    std::string actionAt(int nr) { return plat::trimBlanks(cell(nr - 1, 3) + " " + cell(nr - 1, 4)); }

    // Runs `steps` one by one while dialog `window` waits, each once the one before has been
    // handled (the dialog's loop finds nothing of it queued); a dialog the steps leave open stays.
    static void inDialog(int window, std::vector<std::function<void()>> steps) {
        auto left = std::make_shared<std::deque<std::function<void()>>>(steps.begin(), steps.end());
        dialogWaitingHook = [window, left](int waiting) {
            if (waiting != window || left->empty()) return;
            const std::function<void()> step = left->front();
            left->pop_front();
            step();
        };
    }
    // Runs `step` once the first dialog the call after it opens waits for input.
    static void whenDialogWaits(std::function<void()> step) {
        auto once = std::make_shared<std::function<void()>>(std::move(step));
        dialogWaitingHook = [once](int) {
            if (!*once) return;
            const std::function<void()> step = *once;
            *once = nullptr;
            step();
        };
    }
    void clickGadget(int nr) { QTest::mouseClick(plat::gadgetWidget(nr), Qt::LeftButton); }

    std::string folder_;
    int answer_ = plat::IdYes;
    std::string path_;   // the file requesters' answer; empty cancels
    std::string input_;  // the input requester's answer; empty cancels
    std::vector<std::string> asked_;
    std::vector<std::string> told_;  // the requesters' texts, beside their titles in asked_
};
