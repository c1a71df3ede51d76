// Shared by the tests of the object tools: the editor started on a diagram with blocks, and a
// script of steps that runs while a tool waits in its own event loop (a dialog, a label move).
#pragma once
#include <QTimer>
#include <deque>
#include <functional>

#include "diagram_editor/files.h"
#include "diagram_editor/tools/object_kinds.h"
#include "layout/address_index.h"
#include "layout/cell_grid.h"
#include "tests/diagram_editor/editor_test_install.h"

namespace objecttest {

class ObjectToolTest : public editortest::EditorTest {
  protected:
    void SetUp() override {
        EditorTest::SetUp();
        ASSERT_TRUE(start());
        // Each test draws its own small diagram.
        emptyDiagram();
        GleisbildZellenAufbauenPr();
        letzterBus.weiche = 0;
        NeueWeicheAntrieb = NeueWeicheInvertiert = 0;
        calls_.clear();
        timer_.setInterval(20);
        QObject::connect(&timer_, &QTimer::timeout, [this] { runStep(); });
    }

    void TearDown() override {
        timer_.stop();
        steps_.clear();
        EditorTest::TearDown();
    }

    // Block b as one straight segment (pixels), entered into the cell grid.
    static void addBlock(int b, int x1, int y1, int x2, int y2) {
        BlockTabelle[b].ersterSegment = static_cast<int32_t>(BlockSegmentListe.size());
        BlockTabelle[b].segmentAnzahl = 1;
        BlockSegmentEntry s;
        s.x1 = static_cast<int16_t>(x1), s.y1 = static_cast<int16_t>(y1);
        s.x2 = static_cast<int16_t>(x2), s.y2 = static_cast<int16_t>(y2);
        s.block = static_cast<int16_t>(b);
        s.teil = 1;
        BlockSegmentListe.push_back(s);
        GleisbildZellenAufbauenPr();
    }

    // The same with an occupancy detector on bus, address and bit, registered as a read does.
    static void addBlockOn(int b, int x1, int y1, int x2, int y2, int bus, int adresse, int bit) {
        addBlock(b, x1, y1, x2, y2);
        BlockTabelle[b].bus = static_cast<int8_t>(bus);
        BlockTabelle[b].adresse = static_cast<int8_t>(adresse);
        BlockTabelle[b].bit = static_cast<int8_t>(bit);
        AdressEintragHinzufuegenPr(ObjektTypBlock, b, bus, adresse, bit - 1);
    }

    // A step runs when its condition holds (checked every 20 ms inside whatever loop waits).
    void then(std::function<bool()> when, std::function<void()> what) {
        steps_.push_back({std::move(when), std::move(what)});
        timer_.start();
    }
    void whenWindow(int nr, std::function<void()> what) {
        then([nr] { return plat::windowExists(nr) && plat::windowVisible(nr); }, std::move(what));
    }
    bool scriptDone() const { return steps_.empty(); }
    // Steps whose condition never came are dropped, so that none acts in a later part of the test.
    void dropScript() { steps_.clear(); }
    bool inputDue() const override { return EditorTest::inputDue() || !steps_.empty(); }

    void type(int gadget, const QString& text) {
        QWidget* w = plat::gadgetWidget(gadget);
        ASSERT_NE(w, nullptr) << gadget;
        QLineEdit* edit = qobject_cast<QLineEdit*>(w);
        if (!edit) edit = w->findChild<QLineEdit*>();
        ASSERT_NE(edit, nullptr) << gadget;
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, text);
    }
    void press(int gadget) {
        QWidget* w = plat::gadgetWidget(gadget);
        ASSERT_NE(w, nullptr) << gadget;
        QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    }
    void moveOnArea(int x, int y) { QTest::mouseMove(drawingArea(), QPoint(x, y)); }
    void clickOnArea(int x, int y, Qt::MouseButton b = Qt::LeftButton) {
        QTest::mouseClick(drawingArea(), b, Qt::NoModifier, QPoint(x, y));
    }
    // The dialog of window `nr` answered with the fields given and OK.
    void fillAndOk(int window, std::vector<std::pair<int, QString>> fields, int ok) {
        whenWindow(window, [this, fields, ok] {
            for (const auto& f : fields) type(f.first, f.second);
            press(ok);
        });
    }

    // Runs a dialog with the fields typed and OK; when it stays open it is cancelled. Returns
    // the dialog's result.
    int runDialog(int window, int ok, int cancel, const std::vector<std::pair<int, QString>>& fields,
                  const std::function<int()>& open) {
        whenWindow(window, [this, fields, ok] {
            for (const auto& f : fields) type(f.first, f.second);
            press(ok);
        });
        then([] { return true; },
             [this, window, cancel] {
                 if (plat::windowExists(window)) press(cancel);
             });
        const int r = open();
        for (int i = 0; i < 20 && !scriptDone(); ++i) loop(2);
        return r;
    }

    // Messages shown so far, as "title|text".
    std::vector<std::string> messages() const {
        std::vector<std::string> out;
        for (const auto& c : calls_)
            if (c.kind == plat::RequesterKind::Message) out.push_back(c.title + "|" + c.text);
        return out;
    }

    bool addressEntry(int art, int nummer, int bus, int adresse, int bit) const {
        for (const AdressEintragDaten& e : AdressEintragListe)
            if (e.art == art && e.nummer == nummer && e.bus == bus && e.adresse == adresse && e.bit == bit)
                return true;
        return false;
    }

  private:
    struct Step {
        std::function<bool()> when;
        std::function<void()> what;
    };
    void runStep() {
        if (steps_.empty()) {
            timer_.stop();
            return;
        }
        if (!steps_.front().when()) return;
        Step s = steps_.front();
        steps_.pop_front();
        s.what();
    }
    std::deque<Step> steps_;
    QTimer timer_;
};

}  // namespace objecttest
