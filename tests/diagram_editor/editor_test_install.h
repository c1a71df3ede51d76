// Shared by the editor program's tests: a temporary installation folder with the shipped data
// and a recording launcher, the editor's state back at its entry values, the requesters
// answered and recorded, and the editor's end caught instead of ending the process.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/geometry.h"
#include "common/language.h"
#include "common/settings_window.h"
#include "common/shared_preferences.h"
#include "diagram_editor/calls_ahead.h"
#include "diagram_editor/editor.h"
#include "layout/tables.h"
#include "platform/gui.h"
#include "platform/gui_test_access.h"
#include "platform/help.h"
#include "platform/paths.h"

namespace editortest {

inline std::string readFile(const std::string& name) {
    std::ifstream f(name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

inline void writeFile(const std::string& name, const std::string& bytes, bool executable = false) {
    const std::filesystem::path parent = std::filesystem::path(name).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent);
    std::ofstream(name, std::ios::binary) << bytes;
    if (executable) ::chmod(name.c_str(), 0755);
}

class EditorTest : public ::testing::Test {
  protected:
    void SetUp() override {
        old_ = std::filesystem::current_path();
        std::string tmpl = "/tmp/rxv_editor_XXXXXX";
        folder_ = mkdtemp(tmpl.data());
        std::filesystem::copy(std::string(RXV_SOURCE_DIR) + "/data", folder_,
                              std::filesystem::copy_options::recursive);
        std::filesystem::current_path(folder_);
        plat::setBaseFolder(folder_);
        writeFile("Fenwarly.exe",
                  "#!/bin/sh\nprintf '%s|%s\\n' \"$(basename \"$0\")\" \"$1\" >> started.log\n", true);
        resetSharedPreferences();
        GleisbildGeaendert = 0;
        GummibandListe.clear();
        MarkierteObjektListe.clear();
        GewaehltesSymbol = 0;
        TasterModusAktiv = LedModusAktiv = 0;
        TextModusAktiv = SymbolModusAktiv = 0;
        WeichenPaletteOffen = SignalPaletteOffen = 0;
        DropDownKlick = false;
        editorExitAction = [this](int code) { exits_.push_back(code); };
        plat::setRequesterAnswerHook([this](const plat::RequesterCall& c) {
            calls_.push_back(c);
            plat::RequesterAnswer a;
            a.code = answer(c);
            return a;
        });
        plat::setHelpOpener([this](const std::string& path) {
            helpOpened_.push_back(path);
            return true;
        });
    }

    void TearDown() override {
        scriptSteps_.reset();  // steps still due never run against a finished test
        stopClockThread();
        for (int w : {kBlockLoeschenFenster, kEinstellungenFenster, kWeichenPalette, kSignalPalette,
                      kStartFenster, kEditorFenster})
            if (plat::windowExists(w)) plat::closeWindow(w);
        plat::setWindowCallback({});
        settle();
        plat::setRequesterAnswerHook({});
        plat::setHelpOpener({});
        editorExitAction = {};
        std::filesystem::current_path(old_);
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }

    // Input given step by step on timers while a tool waits in its own loop: each step comes
    // at least gapMs after the one before, and only once the tool has taken all input given so
    // far (the event queue found empty at two looks 10 ms apart; at most 5 s), so a loaded
    // machine cannot run steps together or look at the tool's state before it saw the input.
    // The steps belong to the test: those still due when it ends are dropped.
    void script(std::vector<std::function<void()>> steps, int gapMs = 10) {
        auto run = std::make_shared<ScriptRun>();
        run->steps = std::move(steps);
        run->gapMs = gapMs;
        run->due = inputDue_;
        if (run->steps.empty()) return;
        ++*inputDue_;
        scheduleStep(run, scriptSteps_.get(), gapMs);
    }
    // Runs `step` on a timer that ends with the test.
    void afterMs(int ms, std::function<void()> step) {
        ++*inputDue_;
        QTimer::singleShot(ms, scriptSteps_.get(), [due = inputDue_, step = std::move(step)] {
            --*due;
            step();
        });
    }
    std::unique_ptr<QObject> scriptSteps_ = std::make_unique<QObject>();

  private:
    struct ScriptRun {
        std::vector<std::function<void()>> steps;
        size_t next = 0;
        int gapMs = 10;
        int waitedMs = 0;
        int emptyLooks = 0;
        std::shared_ptr<int> due;
    };
    static void scheduleStep(const std::shared_ptr<ScriptRun>& run, QObject* owner, int ms) {
        QTimer::singleShot(ms, owner, [run, owner] {
            run->emptyLooks = plat::pendingEvents() > 0 ? 0 : run->emptyLooks + 1;
            if (run->emptyLooks < 2 && run->waitedMs < 5000) {
                run->waitedMs += 10;
                scheduleStep(run, owner, 10);
                return;
            }
            run->waitedMs = 0;
            run->emptyLooks = 0;
            if (run->next + 1 == run->steps.size()) --*run->due;
            run->steps[run->next++]();
            if (run->next < run->steps.size()) scheduleStep(run, owner, run->gapMs);
        });
    }

  protected:
    // Scripts and timed steps still to run (a pass of `loop` waits for their input).
    std::shared_ptr<int> inputDue_ = std::make_shared<int>(0);
    // Whether input the test scheduled is still on its way.
    virtual bool inputDue() const { return *inputDue_ > 0; }

    // Requesters: Yes / OK unless a test says otherwise; the open requester is cancelled.
    std::function<int(const plat::RequesterCall&)> answer = [](const plat::RequesterCall& c) {
        if (c.kind == plat::RequesterKind::Message && (c.flags & plat::MbYesNo) == plat::MbYesNo)
            return plat::IdYes;
        return c.kind == plat::RequesterKind::Message ? plat::IdOk : plat::IdCancel;
    };

    static void settle(int ms = 30) {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) plat::waitWindowEvent(5);
    }

    bool start() {
        editorEntryTables();
        exits_.clear();
        calls_.clear();
        return editorStartUp();
    }

    // Passes of the program's loop over what is queued and what the toolkit has posted; a pass
    // waits for more to come only while input the test scheduled is on its way.
    void loop(int passes = 10) {
        for (int i = 0; i < passes && !editorEnded.load(); ++i) editorLoopStep(inputDue() ? 5 : 0);
        // A test that called a command directly ends it, as the event that runs it would, at the
        // refresh point.
        editorViewsFollow();
    }

    void clickTool(int item) {
        QAction* a = plat::toolBarAction(kEditorToolbar, item);
        ASSERT_NE(a, nullptr) << item;
        a->trigger();
        loop();
    }

    void key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
        QWidget* w = plat::windowWidget(kEditorFenster);
        ASSERT_NE(w, nullptr);
        QTest::keyClick(w, k, m);
        loop();
    }

    QWidget* drawingArea() { return plat::gadgetWidget(kZeichenBildGadget); }

    void clickArea(int x, int y, Qt::MouseButton b = Qt::LeftButton) {
        QTest::mouseClick(drawingArea(), b, Qt::NoModifier, QPoint(x, y));
        loop();
    }

    int requesters(plat::RequesterKind kind) const {
        int n = 0;
        for (const auto& c : calls_)
            if (c.kind == kind) ++n;
        return n;
    }

    int messagesContaining(const std::string& part) const {
        int n = 0;
        for (const auto& c : calls_)
            if (c.kind == plat::RequesterKind::Message && c.text.find(part) != std::string::npos) ++n;
        return n;
    }

    std::vector<std::string> startedPrograms() {
        QElapsedTimer t;
        t.start();
        std::vector<std::string> lines;
        while (t.elapsed() < 5000) {
            lines.clear();
            std::ifstream f("started.log");
            for (std::string l; std::getline(f, l);) lines.push_back(l);
            if (!lines.empty()) break;
            settle(20);
        }
        return lines;
    }

    std::string folder_;
    std::filesystem::path old_;
    std::vector<int> exits_;
    std::vector<plat::RequesterCall> calls_;
    std::vector<std::string> helpOpened_;
};

}  // namespace editortest
