// What a gadget's given size means beside its caption and font: a combo box's given height is
// that of its open list (the closed box is one line), and a caption is set in a font small
// enough to show it whole, since the stand-in faces do not measure as the original ones did.
#include "platform/gui_fit.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <algorithm>

#include "platform/gui_internal.h"

namespace plat::gui {

namespace {

const char* kBaseFontProp = "rxvBaseFont";
const char* kListHeightProp = "rxvListHeight";

constexpr int kSmallestPixels = 8;  // a caption is never set smaller than this
constexpr int kMostRowsShown = 30;  // the drop-down list's rows where the given height leaves none
constexpr int kFewestRowsOfHeight = 3;

// The text a caption shows: "&" marks the access key, "&&" shows one "&".
QString shownText(const QString& caption) {
    QString out;
    for (int i = 0; i < caption.size(); ++i) {
        if (caption[i] == '&' && i + 1 < caption.size())
            ++i;
        else if (caption[i] == '&')
            continue;
        out += caption[i];
    }
    return out;
}

// True when the caption of `w` shows whole in font `f`.
bool fits(QWidget* w, GadgetKind kind, const QFont& f) {
    const QFontMetrics fm(f);
    if (kind == GadgetKind::Button) {
        auto* b = static_cast<QPushButton*>(w);
        QStyleOptionButton opt;
        opt.initFrom(b);
        opt.rect = b->rect();
        const QRect room = b->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, b);
        const int iconW = b->icon().isNull() ? 0 : b->iconSize().width() + 4;
        return fm.horizontalAdvance(shownText(b->text())) + iconW <= room.width() &&
               fm.height() <= b->height();
    }
    if (kind == GadgetKind::CheckBox || kind == GadgetKind::Option) {
        auto* b = static_cast<QAbstractButton*>(w);
        QStyleOptionButton opt;
        opt.initFrom(b);
        opt.rect = b->rect();
        const QRect room = b->style()->subElementRect(
            kind == GadgetKind::CheckBox ? QStyle::SE_CheckBoxContents : QStyle::SE_RadioButtonContents, &opt,
            b);
        return fm.horizontalAdvance(shownText(b->text())) <= room.width() && fm.height() <= b->height();
    }
    if (kind == GadgetKind::Text) {
        auto* l = static_cast<QLabel*>(w);
        const int frame = l->frameWidth();
        const QRect room = l->rect().adjusted(frame, frame, -frame, -frame);
        const QRect need = fm.boundingRect(QRect(0, 0, room.width(), 100000),
                                           int(l->alignment()) | Qt::TextWordWrap, l->text());
        return need.width() <= room.width() && need.height() <= std::max(room.height(), fm.height());
    }
    if (kind == GadgetKind::Frame) {
        auto* g = static_cast<QGroupBox*>(w);
        return g->title().isEmpty() ||
               fm.horizontalAdvance(g->title()) + 2 * fm.averageCharWidth() <= g->width();
    }
    return true;
}

// The font a gadget's caption is meant to show in: the program's, before any fitting.
QFont baseFontOf(QWidget* w) {
    return w->property(kBaseFontProp).isValid() ? w->property(kBaseFontProp).value<QFont>()
                                                : (w->parentWidget() ? w->parentWidget()->font() : w->font());
}

// The width push button `b` needs to show its caption whole in its program's font, with the
// style's margin between caption and frame on each side.
int buttonWidthNeeded(QPushButton* b) {
    QStyleOptionButton opt;
    opt.initFrom(b);
    const int margins = 2 * (b->style()->pixelMetric(QStyle::PM_ButtonMargin, &opt, b) +
                             b->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, b));
    const int iconW = b->icon().isNull() ? 0 : b->iconSize().width() + 4;
    return QFontMetrics(baseFontOf(b)).horizontalAdvance(shownText(b->text())) + iconW + margins;
}

// The widths of a row of buttons in `room` pixels (see fitButtonRow); empty: as given.
std::vector<int> buttonRowWidths(const std::vector<int>& given, const std::vector<int>& need, int room) {
    bool fitting = true;
    for (size_t i = 0; i < need.size(); ++i) fitting = fitting && need[i] <= given[i];
    if (fitting || need.empty()) return {};
    const int n = static_cast<int>(need.size());
    const int widest =
        std::max(*std::max_element(need.begin(), need.end()), *std::max_element(given.begin(), given.end()));
    if (widest * n <= room) return std::vector<int>(need.size(), widest);
    int sum = 0;
    for (int w : need) sum += w;
    if (sum > room) return {};
    std::vector<int> out(need);
    for (int i = 0; i < n; ++i) out[i] += (room - sum) / n + (i < (room - sum) % n ? 1 : 0);
    return out;
}

QString captionOf(QWidget* w, GadgetKind kind) {
    if (kind == GadgetKind::Text) return static_cast<QLabel*>(w)->text();
    if (kind == GadgetKind::Frame) return static_cast<QGroupBox*>(w)->title();
    return static_cast<QAbstractButton*>(w)->text();
}

void fitCaption(QWidget* w, GadgetKind kind) {
    QFont base = baseFontOf(w);
    if (captionOf(w, kind).isEmpty() || w->width() <= 0) {
        if (w->font() != base) w->setFont(base);
        return;
    }
    QFont f = base;
    int px = f.pixelSize() > 0 ? f.pixelSize() : QFontInfo(f).pixelSize();
    const int smallest = std::min(px, std::max(kSmallestPixels, px * 3 / 4));
    f.setPixelSize(px);
    while (!fits(w, kind, f) && px > smallest) f.setPixelSize(--px);
    if (px == smallest && !fits(w, kind, f)) f = base;  // no size fits: the program's own stays
    if (w->font() != f) w->setFont(f);
}

void fitCombo(QComboBox* c) {
    const int given = c->property(kListHeightProp).toInt();
    const int line = c->sizeHint().height();
    const int closed = given > 0 ? std::min(given, line) : line;
    if (c->height() != closed) c->resize(c->width(), closed);
    const int rowH = std::max(1, c->fontMetrics().height() + 2);
    const int rows = (given - closed) / rowH;
    c->setMaxVisibleItems(rows >= kFewestRowsOfHeight ? std::min(rows, kMostRowsShown) : kMostRowsShown);
}

}  // namespace

void fitGadget(const GadgetRec& g, QWidget* w, int givenHeight) {
    if (!w) return;
    switch (g.kind) {
        case GadgetKind::Combo:
            if (givenHeight >= 0) w->setProperty(kListHeightProp, givenHeight);
            fitCombo(static_cast<QComboBox*>(w));
            break;
        case GadgetKind::Button:
        case GadgetKind::CheckBox:
        case GadgetKind::Option:
        case GadgetKind::Text:
        case GadgetKind::Frame:
            fitCaption(w, g.kind);
            break;
        case GadgetKind::Panel:
            fitPanel(w, givenHeight);
            break;
        default:
            break;
    }
}

void setBaseFont(const GadgetRec& g, QWidget* w, const QFont& font) {
    w->setProperty(kBaseFontProp, font);
    w->setFont(font);
    fitGadget(g, w, -1);
}

}  // namespace plat::gui

namespace plat {

void fitButtonRow(const std::vector<int>& buttons, int left, int right) {
    if (!isGuiThread()) return;
    std::vector<int> given, need;
    for (int nr : buttons) {
        const gui::GadgetPtr g = gui::findGadget(nr);
        QWidget* w = g ? g->widget.data() : nullptr;
        if (!w || g->kind != GadgetKind::Button) return;
        given.push_back(w->width());
        need.push_back(gui::buttonWidthNeeded(static_cast<QPushButton*>(w)));
    }
    const std::vector<int> widths = gui::buttonRowWidths(given, need, right - left);
    if (widths.empty()) return;
    int total = 0;
    for (int w : widths) total += w;
    int x = left + (right - left - total) / 2;
    for (size_t i = 0; i < buttons.size(); ++i) {
        resizeGadget(buttons[i], x, -1, widths[i], -1);
        x += widths[i];
    }
}

int titleBarWidth(int innerW, const std::string& title) {
    // Icon, three buttons and margins: openbox cuts a title at 110 pixels more than its text, and
    // shows it whole from about 125 on.
    constexpr int kTitleBarChrome = 140;
    QFont bold = QGuiApplication::font();
    bold.setBold(true);
    return std::max(innerW,
                    QFontMetrics(bold).horizontalAdvance(QString::fromStdString(title)) + kTitleBarChrome);
}

int captionWidth(const std::string& utf8) {
    return QFontMetrics(QGuiApplication::font()).horizontalAdvance(QString::fromStdString(utf8));
}

bool captionSqueezed(QWidget* gadget) {
    if (!gadget) return false;
    if (QFontInfo(gadget->font()).pixelSize() < QFontInfo(gui::baseFontOf(gadget)).pixelSize()) return true;
    auto* b = qobject_cast<QPushButton*>(gadget);
    return b && !b->text().isEmpty() && gui::buttonWidthNeeded(b) > b->width();
}

QFont gadgetGivenFont(int nr) {
    QWidget* w = gadgetWidget(nr);
    return w ? gui::baseFontOf(w) : QFont();
}

}  // namespace plat
