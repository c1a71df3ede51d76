// The diagram view: image 1 in image gadget 1 inside the main window's scroll area. A block
// redrawn by another thread reaches the view as a repaint of its changed rectangle only.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QImage>
#include <QPaintEvent>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <thread>

#include "layout/draw_diagram.h"
#include "layout/draw_settings.h"
#include "layout_test_util.h"
#include "platform/gui.h"
#include "platform/gui_test_access.h"
#include "platform/image.h"
#include "tests/support/gui_test_main.h"

namespace {

int16_t viewBus[9][129];

// Records the rectangles the image gadget repaints.
class PaintSpy : public QObject {
  public:
    std::vector<QRect> rects;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) rects.push_back(static_cast<QPaintEvent*>(e)->rect());
        return false;
    }
};

void pump(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 5);
}

TEST(DrawView, RedrawFromTheWorkerRepaintsOnlyItsRectangle) {
    resetLayout();
    drawSettingsDefaults();
    ASSERT_TRUE(loadLayout(samplePath()));
    services.busValue = [](int b, int a) { return int(viewBus[b][a]); };
    ASSERT_TRUE(plat::createImage(kDiagramImage, 1000, 450, diagramColour(ColBackground)));
    ASSERT_TRUE(plat::openWindow(0, 0, 0, 800, 400, "Gleisbild", plat::WinTitleBar));
    ASSERT_TRUE(plat::scrollAreaGadget(2, 0, 0, 800, 400, 1000, 450, 10));
    ASSERT_TRUE(plat::imageGadget(1, 0, 0, 1000, 450, kDiagramImage));
    QWidget* view = plat::gadgetWidget(1);
    ASSERT_NE(view, nullptr);
    BildNeuZeichnenPr();
    pump(200);

    PaintSpy spy;
    view->installEventFilter(&spy);
    std::thread worker([] { BlockZeichnenPr(1, FarbTabelle[ColBlockOccupied], 1); });
    worker.join();
    pump(200);
    view->removeEventFilter(&spy);

    const BlockSegmentEntry& s = BlockSegmentListe[BlockTabelle[1].ersterSegment];
    const QPoint mid((s.x1 + s.x2) / 2, s.y1);
    ASSERT_FALSE(spy.rects.empty());
    QRect painted;
    for (const QRect& r : spy.rects) painted |= r;
    EXPECT_TRUE(painted.contains(mid));
    EXPECT_LT(painted.width() * painted.height(), 1000 * 450 / 4);
    // What the view shows there now is the occupied colour.
    const QImage shown = view->grab(QRect(mid, QSize(1, 1))).toImage();
    EXPECT_EQ(plat::fromQRgb(shown.pixel(0, 0)), diagramColour(ColBlockOccupied));
    plat::closeWindow(0);
    plat::freeImage(kDiagramImage);
}

}  // namespace

RXV_GUI_TEST_MAIN
