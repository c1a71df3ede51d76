// Shared by the route editor's tests: a temporary installation with the shipped data (the
// sample layout loads at start), the editor started through its own start-up, requesters
// and the state dialog answered by the test, the end caught instead of ending the process.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <QTest>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "common/language.h"
#include "common/shared_preferences.h"
#include "layout/cell_grid.h"
#include "layout/draw_diagram.h"
#include "layout/route_reader.h"
#include "layout/tables.h"
#include "platform/gui.h"
#include "platform/gui_test_access.h"
#include "platform/help.h"
#include "platform/image.h"
#include "platform/paths.h"
#include "platform/printing.h"
#include "route_editor/route_editor.h"
#include "tests/support/window_check.h"

namespace routetest {

inline std::string readFile(const std::string& name) {
    std::ifstream f(name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

inline void writeFile(const std::string& name, const std::string& bytes) {
    std::ofstream(name, std::ios::binary) << bytes;
}

class RouteEditorTest : public ::testing::Test {
  protected:
    void SetUp() override {
        old_ = std::filesystem::current_path();
        std::string tmpl = "/tmp/rxv_route_editor_XXXXXX";
        folder_ = mkdtemp(tmpl.data());
        std::filesystem::copy(std::string(RXV_SOURCE_DIR) + "/data", folder_,
                              std::filesystem::copy_options::recursive);
        std::filesystem::current_path(folder_);
        plat::setBaseFolder(folder_);
        for (auto& t : TextTabelle) t.clear();
        resetSharedPreferences();
        createLayoutTables();
        GleisbildDateiName.clear();
        FahrstrassenDateiName.clear();
        fahrstrasseEndAction = [this] { ++ends_; };
        plat::setRequesterAnswerHook([this](const plat::RequesterCall& c) {
            calls_.push_back(c);
            plat::RequesterAnswer a;
            if (c.kind == plat::RequesterKind::OpenFile) {
                a.code = openFile_.empty() ? plat::IdCancel : plat::IdOk;
                a.text = openFile_;
                return a;
            }
            const bool question = (c.flags & plat::MbYesNo) == plat::MbYesNo;
            if (!question && onMessage) onMessage(c);
            a.code = question ? yesNo(c) : plat::IdOk;
            return a;
        });
        plat::setHelpOpener([this](const std::string& path) {
            helpOpened_.push_back(path);
            return true;
        });
        fahrstrasseDialogShownHook = [this](int window) {
            dialogs_.push_back(window);
            QCoreApplication::processEvents();  // the dialog is laid out and shown
            if (dialog)
                dialog(window);
            else  // a dialog no test expected closes at once
                plat::postEvent(plat::Event{plat::EventCloseWindow, window, -1, 0, 0, 0});
        };
    }

    void TearDown() override {
        for (int w : {kZustandFenster, kLoeschFenster, kKopierFenster, kDiagrammFenster, kFahrstrasseFenster,
                      kStartFenster})
            if (plat::windowExists(w)) plat::closeWindow(w);
        settle();
        plat::freeImage(kDiagramImage);
        plat::setRequesterAnswerHook({});
        plat::setHelpOpener({});
        plat::setPrintToPdf("");
        fahrstrasseDialogShownHook = {};
        fahrstrasseEndAction = {};
        routeReaderEditorForm = false;
        std::filesystem::current_path(old_);
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }

    // Questions: Yes unless a test says otherwise.
    std::function<int(const plat::RequesterCall&)> yesNo = [](const plat::RequesterCall&) {
        return plat::IdYes;
    };
    // Drives the state dialog and the delete dialog once they are shown.
    std::function<void(int window)> dialog;
    // Sees each message box (not the questions) before it is answered with OK.
    std::function<void(const plat::RequesterCall&)> onMessage;

    // Lets the toolkit deliver what it holds and drops what is left for windows that are gone.
    static void settle() {
        for (int quiet = 0, i = 0; quiet < 2 && i < 100000; ++i) {
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            quiet = plat::pendingEvents() == 0 ? quiet + 1 : 0;
            if (quiet == 0) plat::waitWindowEvent(0);
        }
    }

    bool start() {
        ends_ = 0;
        KlickSperreBis = {};  // a fresh program takes the first click at once
        return fahrstrasseStartUp();
    }

    // Runs the main loop until nothing is queued for it, also after the toolkit has delivered
    // what it holds (by condition, never by time).
    void loop() {
        for (int quiet = 0, i = 0; quiet < 2 && i < 100000 && !fahrstrasseEnded.load(); ++i) {
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            if (plat::pendingEvents() == 0) {
                ++quiet;
                continue;
            }
            quiet = 0;
            fahrstrasseLoopStep(0);
        }
    }

    static void clickWidget(int gadget) {
        QWidget* w = plat::gadgetWidget(gadget);
        ASSERT_NE(w, nullptr) << gadget;
        // Options and check boxes take clicks on their mark and text only.
        const bool marked = qobject_cast<QRadioButton*>(w) || qobject_cast<QCheckBox*>(w);
        QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, marked ? QPoint(6, w->height() / 2) : QPoint());
    }

    void clickGadget(int gadget) {
        clickWidget(gadget);
        loop();
    }

    // A real left click on the diagram at image position (x, y).
    void clickDiagram(int x, int y) {
        QWidget* w = plat::gadgetWidget(kDiagrammGadget);
        ASSERT_NE(w, nullptr);
        QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, QPoint(x, y));
        loop();
    }

    void chooseMenu(int item) {
        QAction* a = plat::menuItemAction(kHauptMenue, item);
        ASSERT_NE(a, nullptr) << item;
        a->trigger();
        loop();
    }

    static void chooseRoute(int r) {
        auto* c = static_cast<QComboBox*>(plat::gadgetWidget(kGadFahrstrasse));
        ASSERT_NE(c, nullptr);
        c->setCurrentIndex(r - 1);
        emit c->activated(r - 1);
    }

    // Text typed into a field (a string gadget or an editable combo), replacing what it held.
    static void type(int gadget, const std::string& text) {
        QWidget* w = plat::gadgetWidget(gadget);
        ASSERT_NE(w, nullptr) << gadget;
        if (auto* c = qobject_cast<QComboBox*>(w)) w = c->lineEdit();
        static_cast<QLineEdit*>(w)->selectAll();
        // Nothing typed empties the field, as the user's Delete over what it held does.
        if (text.empty()) QTest::keyClick(w, Qt::Key_Delete);
        typeInto(w, text);
    }

    // Keys typed into a widget, letters beyond ASCII as keys that carry them.
    static void typeInto(QWidget* w, const std::string& text) {
        for (const QChar c : QString::fromStdString(text)) {
            if (c.unicode() < 128) {
                QTest::keyClick(w, static_cast<char>(c.unicode()));
            } else {
                QTest::sendKeyEvent(QTest::Press, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
                QTest::sendKeyEvent(QTest::Release, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
            }
        }
    }

    // The item of a state-row combo that reads text `textNr`, chosen as from its list.
    static void chooseRowItem(int gadget, int textNr) {
        auto* c = static_cast<QComboBox*>(plat::gadgetWidget(gadget));
        ASSERT_NE(c, nullptr);
        const int i = c->findText(QString::fromStdString(fsText(textNr)));
        ASSERT_GE(i, 0) << textNr;
        c->setCurrentIndex(i);
        emit c->activated(i);
    }

    // A click on tab `index` of the route window's panel.
    void chooseTab(int index) {
        wincheck::chooseTab(kGadPanel, index);
        loop();
    }

    static std::string row(int list, int i) {
        std::string s;
        for (int c = 0; c < 4; ++c) s += (c ? "|" : "") + plat::gadgetItemText(list, i, c);
        return s;
    }

    int messagesContaining(const std::string& part) const {
        int n = 0;
        for (const auto& c : calls_)
            if (c.kind == plat::RequesterKind::Message && c.text.find(part) != std::string::npos) ++n;
        return n;
    }

    std::string folder_;
    std::filesystem::path old_;
    int ends_ = 0;
    std::string openFile_;
    std::vector<plat::RequesterCall> calls_;
    std::vector<std::string> helpOpened_;
    std::vector<int> dialogs_;
};

}  // namespace routetest
