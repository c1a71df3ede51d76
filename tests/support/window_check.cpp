/*
 * Opens a program's windows row by row as a user would, measures whether their texts and gadgets
 * fit, saves pictures and reports what is wrong. checkAllWindows runs a RowDriver, whose timer
 * ticks inside the program's own loop; it opens a window, lets it settle, calls checkWindow for
 * each view and closes it. Rows with a negative window number expect a toolkit dialog instead,
 * which DialogCatcher hands to checkDialog. The checks return plain strings, and a "noted: " or
 * "note: " in them tells RowDriver::note not to count them as problems. The remaining functions
 * give user input and collect shown texts.
 */
#include "tests/support/window_check.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <set>

#include "platform/gui.h"
#include "platform/gui_fit.h"
#include "platform/gui_test_access.h"

namespace wincheck {

namespace {

// A window comes up and goes within these; they are only waited out when it does not, so they
// allow for a sanitizer build on a machine loaded far beyond its cores.
constexpr int kOpenMs = 15000;
constexpr int kCloseMs = 10000;

std::string number(int nr) {
    return nr >= plat::kFirstUnnumberedGadget ? "(unnumbered)" : std::to_string(nr);
}

std::string gadgetName(int nr, QWidget* w) {
    return "gadget " + number(nr) + " (" + w->metaObject()->className() + ")";
}

// The caption as shown: "&" marks the access key.
QString shown_text(QString text) {
    // An escaped "&&" is parked as character 1 so that removing the single marks does not take it:
    // in "Save && &Exit" the pair survives the removal and the result is "Save & Exit".
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove('&');
    text.replace(QChar(1), '&');
    return text;
}

// The casts rest on the gadget kind telling the widget's class. A label's text is returned as it
// stands, a button's without its access key mark; other kinds give an empty text, which the
// callers take as nothing to measure.
QString captionOf(plat::GadgetKind kind, QWidget* w) {
    switch (kind) {
        case plat::GadgetKind::Text:
            return static_cast<QLabel*>(w)->text();
        case plat::GadgetKind::Button:
        case plat::GadgetKind::CheckBox:
        case plat::GadgetKind::Option:
            return shown_text(static_cast<QAbstractButton*>(w)->text());
        default:
            return {};
    }
}

bool isCaptionKind(plat::GadgetKind k) {
    return k == plat::GadgetKind::Text || k == plat::GadgetKind::Button || k == plat::GadgetKind::CheckBox ||
           k == plat::GadgetKind::Option;
}

// The room the toolkit draws a caption in, and whether it is too narrow or too low for it.
std::string captionCut(plat::GadgetKind kind, QWidget* w) {
    const QString text = captionOf(kind, w);
    if (text.isEmpty()) return {};
    const QFontMetrics fm(w->font());
    QRect room;
    if (kind == plat::GadgetKind::Text) {
        auto* l = static_cast<QLabel*>(w);
        room = l->contentsRect();
        // The text is wrapped at the label's own width in a rectangle of practically unlimited
        // height, so the result tells the height it needs. It comes out wider than the room only
        // when a single word does not fit, since a word is not broken.
        const QRect need =
            fm.boundingRect(QRect(0, 0, room.width(), 100000), int(l->alignment()) | Qt::TextWordWrap, text);
        if (need.width() > room.width())
            return "a word of \"" + text.toStdString() + "\" is wider than its " +
                   std::to_string(room.width()) + " pixels";
        // A caption lower than one line still shows its one line, where its glyphs fit.
        if (need.height() > std::max(room.height(), fm.height()))
            return "\"" + text.toStdString() + "\" needs " + std::to_string(need.height()) +
                   " pixels of height, " + std::to_string(room.height()) + " there";
        // A single line in a label lower than the font's line height is judged by its glyphs
        // instead, because the line height includes space above and below that a given text may
        // not use.
        if (fm.height() > room.height() && need.height() <= fm.height()) {
            const Qt::Alignment a = l->alignment();
            // Where the line starts for the label's alignment; it may be above the room. For a
            // room 12 pixels high from 0 and a line height of 16, top alignment gives 0, bottom 11
            // + 1 - 16 = -4 and centring (12 - 16) / 2 = -2.
            const int top = (a & Qt::AlignTop)      ? room.top()
                            : (a & Qt::AlignBottom) ? room.bottom() + 1 - fm.height()
                                                    : room.top() + (room.height() - fm.height()) / 2;
            // tightBoundingRect measures from the baseline, so adding the line's top and the
            // ascent brings the glyphs into the label's coordinates.
            const QRect ink = fm.tightBoundingRect(text).translated(0, top + fm.ascent());
            constexpr int kRounding = 1;
            if (ink.top() < room.top() - kRounding || ink.bottom() > room.bottom() + kRounding)
                return "\"" + text.toStdString() + "\" is cut at its top or bottom: its glyphs need " +
                       std::to_string(ink.height()) + " pixels from " + std::to_string(ink.top()) + ", " +
                       std::to_string(room.height()) + " there";
        }
        return {};
    }
    auto* b = static_cast<QAbstractButton*>(w);
    // initFrom copies the widget's state into the option, so that the style answers for this
    // widget's size and font rather than for a default one.
    QStyleOptionButton opt;
    opt.initFrom(b);
    const QStyle::SubElement e = kind == plat::GadgetKind::Button     ? QStyle::SE_PushButtonContents
                                 : kind == plat::GadgetKind::CheckBox ? QStyle::SE_CheckBoxContents
                                                                      : QStyle::SE_RadioButtonContents;
    room = b->style()->subElementRect(e, &opt, b);
    // A button's caption is measured as one line, and an icon takes its width from the same room.
    int need = fm.horizontalAdvance(text);
    if (!b->icon().isNull()) need += b->iconSize().width();
    if (need > room.width())
        return "\"" + text.toStdString() + "\" needs " + std::to_string(need) + " pixels, " +
               std::to_string(room.width()) + " there";
    return {};
}

// Marks a problem that fails only a strict program's row (Program::strict).
std::string unlessStrict(const Program& program) {
    // RowDriver::note looks for exactly this prefix and moves the line from the problems to the
    // notes, so the two texts have to stay the same.
    return program.strict ? std::string() : "noted: ";
}

// A caption set in a smaller font than its gadget was given, because it did not fit.
std::string squeezed(int nr, plat::GadgetKind kind, QWidget* w) {
    const QString text =
        kind == plat::GadgetKind::Frame ? static_cast<QGroupBox*>(w)->title() : captionOf(kind, w);
    if (text.isEmpty()) return {};
    // QFontInfo tells the pixel size of the font in use, also for a font set in points, where
    // QFont::pixelSize() would return -1. Both sizes are therefore comparable however the fonts
    // were set.
    const int shown = QFontInfo(w->font()).pixelSize(),
              given = QFontInfo(plat::gadgetGivenFont(nr)).pixelSize();
    if (shown >= given) return {};
    return "shows \"" + shown_text(text).toStdString() + "\" squeezed into " + std::to_string(shown) +
           " pixels, its font has " + std::to_string(given);
}

// A field the user cannot type in shows its text whole: cut, it shows the text's end (as it
// scrolls to the cursor), which may read as the opposite ("vorhanden" of "nicht vorhanden").
std::string readOnlyFieldCut(QLineEdit* e) {
    if (!e->isReadOnly() || e->text().isEmpty()) return {};
    QStyleOptionFrame opt;
    opt.initFrom(e);
    // The style takes the frame off the contents by this width, so a field without a frame must
    // pass 0 or it would seem to have less room than it has.
    opt.lineWidth = e->hasFrame() ? e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, e) : 0;
    constexpr int kTextMargins = 2 * 2;  // the field's own margin left and right of its text
    // The style's rectangle still includes the field's inner margins: contents 100 pixels wide
    // leave 96 for the text.
    const int room = e->style()->subElementRect(QStyle::SE_LineEditContents, &opt, e).width() - kTextMargins;
    const int need = e->fontMetrics().horizontalAdvance(e->text());
    if (need <= room) return {};
    return "\"" + e->text().toStdString() + "\" needs " + std::to_string(need) + " pixels, " +
           std::to_string(room) + " there";
}

// A check box's or option's box drawn beyond its gadget (the toolkit then cuts it).
std::string boxCut(plat::GadgetKind kind, QWidget* w) {
    if (kind != plat::GadgetKind::CheckBox && kind != plat::GadgetKind::Option) return {};
    auto* b = static_cast<QAbstractButton*>(w);
    QStyleOptionButton opt;
    opt.initFrom(b);
    const QRect box = b->style()->subElementRect(
        kind == plat::GadgetKind::CheckBox ? QStyle::SE_CheckBoxIndicator : QStyle::SE_RadioButtonIndicator,
        &opt, b);
    if (b->rect().contains(box)) return {};
    return "its box needs " + std::to_string(box.width()) + "x" + std::to_string(box.height()) + " pixels, " +
           std::to_string(b->width()) + "x" + std::to_string(b->height()) + " there";
}

// The part of a gadget that shows something, in its parent's coordinates: a label without
// frame or ground shows its text only, a check box or option its box and caption; any other
// gadget its whole rectangle.
QRect drawnRect(plat::GadgetKind kind, QWidget* w) {
    const QRect r = w->geometry();
    if (kind == plat::GadgetKind::Text) {
        auto* l = static_cast<QLabel*>(w);
        // A visible frame or a filled ground shows the label's whole area, so even an empty label
        // then counts with its full rectangle.
        if (l->frameWidth() > 0 || l->autoFillBackground()) return r;
        if (l->text().isEmpty()) return {};
        // The text is laid out at the label's size and alignment, then moved to the parent's
        // coordinates and clipped to the gadget, because a widget does not draw beyond itself.
        const QRect text = l->fontMetrics().boundingRect(QRect(QPoint(0, 0), r.size()),
                                                         int(l->alignment()) | Qt::TextWordWrap, l->text());
        return text.translated(r.topLeft()).intersected(r);
    }
    if (kind == plat::GadgetKind::CheckBox || kind == plat::GadgetKind::Option) {
        auto* b = static_cast<QAbstractButton*>(w);
        QStyleOptionButton opt;
        opt.initFrom(b);
        const bool check = kind == plat::GadgetKind::CheckBox;
        QRect shown = b->style()->subElementRect(
            check ? QStyle::SE_CheckBoxIndicator : QStyle::SE_RadioButtonIndicator, &opt, b);
        const QString text = shown_text(b->text());
        if (!text.isEmpty()) {
            const QRect room = b->style()->subElementRect(
                check ? QStyle::SE_CheckBoxContents : QStyle::SE_RadioButtonContents, &opt, b);
            // Only the caption's real width counts, not the whole room for it, so a neighbour may
            // stand in the unused rest. With the gadget at x 10, the box at 0 to 12 and a 50 pixel
            // caption from 18, the drawn part is 68 pixels wide, from 10 to 77.
            shown |= QRect(room.left(), room.top(), b->fontMetrics().horizontalAdvance(text), room.height());
        }
        return shown.translated(r.topLeft()).intersected(r);
    }
    return r;
}

// A panel's tabs: each lies inside its tab bar and shows its caption whole.
std::vector<std::string> tabsCut(int nr, QTabWidget* tabs) {
    std::vector<std::string> out;
    QTabBar* bar = tabs->tabBar();
    for (int i = 0; i < bar->count(); ++i) {
        // A tab without a rectangle, or one partly outside the bar, is reported as such and
        // skipped; measuring its caption would add a second line for the same tab.
        const QRect r = plat::panelTabRect(nr, i);
        const QString text = shown_text(bar->tabText(i));
        if (r.isEmpty() || !bar->rect().contains(r)) {
            out.push_back("its tab \"" + text.toStdString() + "\" lies outside its tab bar");
            continue;
        }
        QStyleOptionTab opt;
        opt.initFrom(bar);
        opt.rect = r;
        opt.text = bar->tabText(i);
        opt.shape = bar->shape();
        // The style derives the text's room from the tab's rectangle and shape set above. The need
        // is measured without the access key marks, which take no width on the tab.
        const QRect room = bar->style()->subElementRect(QStyle::SE_TabBarTabText, &opt, bar);
        const int need = bar->fontMetrics().horizontalAdvance(text);
        if (need > room.width())
            out.push_back("its tab \"" + text.toStdString() + "\" is cut: it needs " + std::to_string(need) +
                          " pixels, " + std::to_string(room.width()) + " there");
    }
    return out;
}

// The shown text of a closed, not editable combo box, and whether its box is too narrow for it.
std::string comboTextCut(QComboBox* c) {
    // An editable box may hold more than it shows, but it shows the text from its start.
    if (c->isEditable() && c->lineEdit() && c->lineEdit()->cursorPosition() != 0 &&
        c->lineEdit()->fontMetrics().horizontalAdvance(c->currentText()) > c->lineEdit()->width())
        return "it shows the end of \"" + c->currentText().toStdString() + "\", not its start";
    // An editable box ends here, since its text can be scrolled and only showing its end was of
    // interest above; an empty box has nothing to cut.
    if (c->isEditable() || c->currentText().isEmpty()) return {};
    QStyleOptionComboBox opt;
    opt.initFrom(c);
    opt.editable = false;
    // The edit field part leaves out the arrow and the frame, so this is the width the text really
    // has.
    const QRect room = c->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, c);
    const int need = c->fontMetrics().horizontalAdvance(c->currentText());
    if (need <= room.width()) return {};
    return "\"" + c->currentText().toStdString() + "\" needs " + std::to_string(need) + " pixels, " +
           std::to_string(room.width()) + " there";
}

}  // namespace

// The column titles and row texts of a list view that its columns cut (a column of a few pixels
// is meant to be out of sight). A stretched column takes the room left: only its title counts.
std::vector<std::string> columnsCut(QTreeView* l) {
    std::vector<std::string> out;
    QHeaderView* h = l->header();
    for (int c = 0; c < h->count(); ++c) {
        // Hidden columns and those under 8 pixels are skipped before anything is measured, so a
        // column of 7 pixels is never reported however long its texts are.
        if (h->isSectionHidden(c) || h->sectionSize(c) < 8) continue;
        const QString title = l->model()->headerData(c, Qt::Horizontal).toString();
        if (!l->isHeaderHidden() && !title.isEmpty() && h->sectionSizeHint(c) > h->sectionSize(c))
            out.push_back("the column title \"" + title.toStdString() + "\" needs " +
                          std::to_string(h->sectionSizeHint(c)) + " pixels, its column is " +
                          std::to_string(h->sectionSize(c)));
        if (h->sectionResizeMode(c) == QHeaderView::Stretch) continue;
        // sizeHintForColumn is public in QAbstractItemView but protected in QTreeView, hence the
        // cast. The call is virtual, so the tree's own version still answers.
        const int rows = static_cast<QAbstractItemView*>(l)->sizeHintForColumn(c);
        if (rows > h->sectionSize(c))
            out.push_back("a row's text in column " + std::to_string(c) + " needs " + std::to_string(rows) +
                          " pixels, its column is " + std::to_string(h->sectionSize(c)));
    }
    return out;
}

namespace {

// Whether `r` lies across the lines of a frame at `frame`: partly inside it, not inside its lines.
bool acrossLines(const QRect& frame, const QRect& r) {
    // Shrinking the frame by one pixel on each side takes its lines away. In a frame from 0 to 99,
    // a gadget from 1 to 98 lies inside and passes; one that reaches 99 touches the line and
    // counts as across. A gadget fully outside does not intersect and passes too.
    return !r.isEmpty() && frame.intersects(r) && !frame.adjusted(1, 1, -1, -1).contains(r);
}

// Where a frame draws its lines: its top line runs through the middle of its title, below the
// frame's top (the platform's frames keep 6 pixels above it).
QRect frameLines(QWidget* frame) {
    const QRect r = frame->geometry();
    // A frame at y 10 and 80 high has its lines from y 16, 74 high. One of 12 pixels or less is
    // kept whole, as taking off 6 would leave too little of it.
    return r.height() > 12 ? r.adjusted(0, 6, 0, 0) : r;
}

// Where a frame's title text is drawn: on its top line, 9 pixels in (7 and a padding of 2);
// empty for no title.
QRect frameTitle(QWidget* frame) {
    const auto* box = qobject_cast<QGroupBox*>(frame);
    if (!box || box->title().isEmpty()) return QRect();
    const QFontMetrics fm(box->font());
    const QRect r = frame->geometry();
    return QRect(r.x() + 9, r.y(), fm.horizontalAdvance(box->title()), std::min(fm.height(), r.height()));
}

// Used both for a frame so thin that it is only a line and for the strip two frames share; up to 3
// pixels in either direction count.
bool isLine(const QRect& r) {
    return r.width() <= 3 || r.height() <= 3;
}

bool allowed(const WindowOpening& row, int a, int b) {
    for (const Overlap& o : row.overlaps)
        if ((o.first == a && o.second == b) || (o.first == b && o.second == a)) return true;
    return false;
}

void saveGrab(QWidget* w, const std::string& path) {
    // QPixmap::save does not create folders, so the path without its last part is made first:
    // "a/b/c.png" makes "a/b".
    QDir().mkpath(QString::fromStdString(path).section('/', 0, -2));
    w->grab().save(QString::fromStdString(path));
}

// Every toolkit dialog that comes up while a row runs is checked, pictured and closed.
class DialogCatcher : public QObject {
  public:
    // The filter sits on the application because the dialogs are created elsewhere and are not
    // known beforehand. The Program is held by reference and must outlive the catcher.
    DialogCatcher(const Program& p, std::string picture) : program_(p), picture_(std::move(picture)) {
        qApp->installEventFilter(this);
    }
    ~DialogCatcher() override { qApp->removeEventFilter(this); }
    std::vector<std::string> problems;
    int seen = 0;

  protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() != QEvent::Show || !o->isWidgetType()) return false;
        auto* d = qobject_cast<QDialog*>(o);
        if (!d || !d->isWindow()) return false;
        // The program may delete the dialog before the timer fires; QPointer then turns null and
        // the lambda leaves.
        QPointer<QDialog> dialog(d);
        // At the Show event the dialog is not yet laid out and filled, so it is looked at 50 ms
        // later, from inside the dialog's own event loop. With this object as context, the call is
        // dropped when the catcher is destroyed first.
        QTimer::singleShot(50, this, [this, dialog] {
            if (!dialog || !dialog->isVisible()) return;
            ++seen;
            for (const std::string& p : checkDialog(program_, dialog)) problems.push_back(p);
            saveGrab(dialog, picture_ + (seen > 1 ? "_" + std::to_string(seen) : "") + ".png");
            // Rejecting ends the dialog's loop as Cancel does. This also lets go an open step that
            // is blocked in the dialog, while RowDriver's own ticks are held off by busy_.
            dialog->reject();
        });
        // The filter only watches: returning false lets the event reach the dialog, which would
        // otherwise not be shown properly.
        return false;
    }

  private:
    const Program& program_;
    std::string picture_;
};

// Works byte by byte, so "File (new)" becomes "File__new_". The cast is needed because isalnum is
// undefined for negative values, which a plain char may hold for bytes beyond ASCII.
std::string fileNamePart(std::string s) {
    for (char& c : s)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return s;
}

}  // namespace

// Gives the path without an ending; the callers add a view or dialog number and ".png". Rows whose
// names differ only in characters replaced by "_" share one picture.
std::string picturePath(const std::string& program, const std::string& language, const std::string& row) {
    return std::string(RXV_WINDOW_PICTURES_DIR) + "/" + fileNamePart(program) + "_" + language + "_" +
           fileNamePart(row);
}

std::vector<std::string> checkDialog(const Program& program, QWidget* dialog) {
    std::vector<std::string> out;
    QWidget* main = plat::windowWidget(program.mainWindow);
    // The transient parent is the owner the window system knows. It belongs to the native window,
    // so a dialog without one has no owner here and is reported, as it is when the main window is
    // missing.
    QWindow* owner = dialog->windowHandle() ? dialog->windowHandle()->transientParent() : nullptr;
    if (!main || owner != main->windowHandle())
        out.push_back("the dialog \"" + dialog->windowTitle().toStdString() +
                      "\" is not owned by the main window");
    // Only the size is compared: the frame is moved to 0,0 first, so where the dialog stands does
    // not matter, unlike in checkWindow.
    if (!QRect(0, 0, kScreenWidth, kScreenHeight)
             .contains(QRect(QPoint(0, 0), dialog->frameGeometry().size())))
        out.push_back("the dialog \"" + dialog->windowTitle().toStdString() + "\" is larger than the screen");
    // A file requester lists its files' dates in the program's language, and its columns show
    // them whole.
    if (auto* files = qobject_cast<QFileDialog*>(dialog)) {
        // "treeView" is the object name that Qt's own file dialog gives its detailed list; in the
        // plain list mode that view is hidden.
        auto* details = files->findChild<QTreeView*>(QStringLiteral("treeView"));
        if (!details || !details->isVisible())
            out.push_back("the file requester does not list its files in detail");
        else
            for (const std::string& cut : columnsCut(details)) out.push_back("the file requester: " + cut);
        auto* proxy = qobject_cast<QAbstractProxyModel*>(files->proxyModel());
        auto* model = proxy ? qobject_cast<QFileSystemModel*>(proxy->sourceModel())
                            : files->findChild<QFileSystemModel*>();
        // Rows are read through the proxy when there is one, because that is what the view shows,
        // while lastModified belongs to the file system model. Hence the mapping of the folder
        // into the proxy and of each date back out of it.
        QAbstractItemModel* shown = proxy ? static_cast<QAbstractItemModel*>(proxy) : model;
        if (model) {
            QModelIndex folder = model->index(files->directory().absolutePath());
            if (proxy) folder = proxy->mapFromSource(folder);
            constexpr int kDateColumn = 3;
            // rowCount counts the rows loaded so far, so a folder that is empty or still being
            // read gives nothing to compare.
            for (int r = 0; r < shown->rowCount(folder); ++r) {
                const QModelIndex date = shown->index(r, kDateColumn, folder);
                const QString want = QLocale().toString(
                    model->lastModified(proxy ? proxy->mapToSource(date) : date), QLocale::ShortFormat);
                if (shown->data(date).toString() != want) {
                    out.push_back("the file requester writes the date \"" +
                                  shown->data(date).toString().toStdString() + "\" for \"" +
                                  want.toStdString() + "\"");
                    // The first differing date ends the loop, so a wrong date format gives one
                    // line and not one per file.
                    break;
                }
            }
        }
    }
    return out;
}

std::vector<std::string> checkWindow(const Program& program, const WindowOpening& row) {
    std::vector<std::string> out;
    QWidget* win = plat::windowWidget(row.window);
    // Nothing else can be measured on a window that is not shown, so this is then the only line
    // returned.
    if (!win || !win->isVisible()) return {"window " + std::to_string(row.window) + " is not shown"};
    const QRect frame = win->frameGeometry();
    if (!QRect(0, 0, kScreenWidth, kScreenHeight).contains(frame))
        out.push_back("the window (" + std::to_string(frame.x()) + "," + std::to_string(frame.y()) + " " +
                      std::to_string(frame.width()) + "x" + std::to_string(frame.height()) +
                      ") does not lie inside a 1280 x 1024 screen");
    // Peer windows must have no owner, while any other window except the main one must be owned by
    // the main window.
    const bool peer = std::find(program.peerWindows.begin(), program.peerWindows.end(), row.window) !=
                      program.peerWindows.end();
    if (peer) {
        QWindow* owner = win->windowHandle() ? win->windowHandle()->transientParent() : nullptr;
        if (owner)
            out.push_back("it is a window of its own beside the main window, but owned by \"" +
                          owner->title().toStdString() + "\"");
    } else if (row.window != program.mainWindow) {
        QWidget* main = plat::windowWidget(program.mainWindow);
        QWindow* owner = win->windowHandle() ? win->windowHandle()->transientParent() : nullptr;
        if (!main || owner != main->windowHandle())
            out.push_back("it is not owned by the main window" +
                          std::string(owner ? ", but by \"" + owner->title().toStdString() + "\"" : ""));
    }

    if (!(win->windowFlags() & Qt::FramelessWindowHint) && !titleFitsTitleBar(row.window))
        out.push_back("its title \"" + plat::windowTitle(row.window) +
                      "\" is cut in a window manager's title bar (" + std::to_string(win->width()) +
                      " pixels wide)");

    const std::vector<int> numbers = plat::windowGadgets(row.window);
    std::set<QWidget*> gadgetWidgets;
    // Gadgets are grouped by parent because drawnRect and geometry() count from the parent's
    // corner; rectangles of different parents cannot be compared. Frames are kept apart since they
    // are meant to enclose other gadgets.
    std::map<QWidget*, std::vector<int>> siblings;  // parent -> visible gadgets in it
    std::map<QWidget*, std::vector<int>> frames;    // parent -> visible frames in it
    for (int nr : numbers) {
        QWidget* w = plat::gadgetWidget(nr);
        if (!w) continue;
        // Hidden gadgets are entered as well, so that the checks of bars and status fields below
        // can tell every gadget widget from the window's own parts.
        gadgetWidgets.insert(w);
        // A gadget on a closed tab counts as hidden. It is checked when one of the row's views
        // opens that tab and checkWindow runs again.
        if (!w->isVisibleTo(win)) continue;
        const plat::GadgetKind kind = plat::gadgetKind(nr);
        if (isCaptionKind(kind)) {
            // A picture button, and a box explained by its tooltip (as the tool bars' buttons are),
            // need no caption.
            const bool picture =
                kind == plat::GadgetKind::Button && !static_cast<QPushButton*>(w)->icon().isNull();
            const bool explained = kind != plat::GadgetKind::Text && !w->toolTip().isEmpty();
            // A gadget that shows a value may be empty at this moment, so its missing caption is
            // no finding.
            const bool value =
                std::find(row.valueGadgets.begin(), row.valueGadgets.end(), nr) != row.valueGadgets.end() ||
                (row.isValue && row.isValue(nr));
            if (captionOf(kind, w).trimmed().isEmpty() && !picture && !explained && !value) {
                const std::string p = gadgetName(nr, w) + " shows no caption";
                // A row that names missing texts has its empty captions marked "note: ", which
                // RowDriver::note only counts and nextRow sums up in one line. Without missing
                // texts each empty caption is a problem.
                out.push_back(row.missingTexts.empty() ? p : "note: " + p);
            }
            const std::string cut = captionCut(kind, w);
            if (!cut.empty()) out.push_back(gadgetName(nr, w) + " is cut: " + cut);
            if (program.buttonsInWindowFont && kind == plat::GadgetKind::Button && plat::captionSqueezed(w))
                out.push_back(gadgetName(nr, w) + " squeezes \"" + captionOf(kind, w).toStdString() +
                              "\" (a smaller font than its window's, or no margin to its frame)");
            const std::string box = boxCut(kind, w);
            if (!box.empty()) out.push_back(gadgetName(nr, w) + " is cut: " + box);
        }
        if (isCaptionKind(kind) || kind == plat::GadgetKind::Frame) {
            const std::string smaller = squeezed(nr, kind, w);
            if (!smaller.empty()) out.push_back(unlessStrict(program) + gadgetName(nr, w) + " " + smaller);
        }
        if (kind == plat::GadgetKind::Panel)
            for (const std::string& p : tabsCut(nr, static_cast<QTabWidget*>(w)))
                out.push_back(gadgetName(nr, w) + ": " + p);
        // A closed combo should be one line high; its size hint is that height, so anything higher
        // is reported with both numbers.
        if (kind == plat::GadgetKind::Combo && w->height() > w->sizeHint().height())
            out.push_back(gadgetName(nr, w) + " is " + std::to_string(w->height()) +
                          " pixels high when closed, " + "not one line (" +
                          std::to_string(w->sizeHint().height()) + ")");
        if (kind == plat::GadgetKind::Combo) {
            const std::string cut = comboTextCut(static_cast<QComboBox*>(w));
            if (!cut.empty()) out.push_back(gadgetName(nr, w) + " is cut: " + cut);
        }
        if (kind == plat::GadgetKind::String) {
            const std::string cut = readOnlyFieldCut(static_cast<QLineEdit*>(w));
            if (!cut.empty()) out.push_back(gadgetName(nr, w) + " is cut: " + cut);
        }
        if (auto* list = qobject_cast<QTreeWidget*>(w); list && kind == plat::GadgetKind::ListView)
            for (const std::string& cut : columnsCut(list)) out.push_back(gadgetName(nr, w) + ": " + cut);
        if (kind == plat::GadgetKind::Frame) frames[w->parentWidget()].push_back(nr);
        if (kind != plat::GadgetKind::Frame) siblings[w->parentWidget()].push_back(nr);
        // A gadget cut by its window's or container's edge (a few pixels of a frame may go).
        QWidget* parent = w->parentWidget();
        constexpr int kEdgeSlack = 4;
        const QRect drawn = drawnRect(kind, w);
        // Reads parent, so it may be called only after the test for a null parent, as the
        // condition below does first.
        const auto inside = [&](int slack) {
            return parent->rect().adjusted(-slack, -slack, slack, slack).contains(drawn);
        };
        // Images may reach out freely and frames by up to 4 pixels. For other gadgets one pixel is
        // enough to be reported, but up to 4 pixels are only noted in a program that is not
        // strict: a button 3 pixels out gives a note there, one 5 pixels out a problem.
        if (parent && !drawn.isEmpty() && !inside(0) && kind != plat::GadgetKind::Image &&
            (kind != plat::GadgetKind::Frame || !inside(kEdgeSlack)))
            out.push_back((inside(kEdgeSlack) ? unlessStrict(program) : std::string()) + gadgetName(nr, w) +
                          " reaches beyond its " +
                          (parent == plat::windowClientWidget(row.window) ? "window" : "container") + " (" +
                          std::to_string(drawn.right() + 1) + "," + std::to_string(drawn.bottom() + 1) +
                          " in " + std::to_string(parent->width()) + "x" + std::to_string(parent->height()) +
                          ")");
    }
    // Each pair with the same parent is compared once, by what the two draw and not by their full
    // rectangles, so a label's blank end may lie under its neighbour.
    for (auto& [parent, list] : siblings)
        for (size_t i = 0; i < list.size(); ++i)
            for (size_t j = i + 1; j < list.size(); ++j) {
                QWidget* a = plat::gadgetWidget(list[i]);
                QWidget* b = plat::gadgetWidget(list[j]);
                if (drawnRect(plat::gadgetKind(list[i]), a)
                        .intersects(drawnRect(plat::gadgetKind(list[j]), b)) &&
                    !allowed(row, list[i], list[j]))
                    out.push_back(gadgetName(list[i], a) + " and " + gadgetName(list[j], b) + " overlap");
            }
    // A frame holds the gadgets inside its lines and leaves those outside alone: a gadget, or
    // another frame, lying across its lines is drawn over or under them.
    for (auto& [parent, list] : frames)
        for (int f : list) {
            const QRect lines = frameLines(plat::gadgetWidget(f));
            // A copy, because the frames of the same parent are added for this comparison only;
            // added to siblings itself, they would be taken for gadgets in the bar check below.
            std::vector<int> others = siblings[parent];
            others.insert(others.end(), list.begin(), list.end());
            for (int o : others) {
                if (o == f) continue;
                QWidget* other = plat::gadgetWidget(o);
                const bool otherFrame = plat::gadgetKind(o) == plat::GadgetKind::Frame;
                const QRect drawn = otherFrame ? frameLines(other) : drawnRect(plat::gadgetKind(o), other);
                if (allowed(row, f, o)) continue;
                // Neighbouring frames may share a line, but no line may run through a title.
                if (otherFrame && acrossLines(lines, frameTitle(other))) {
                    // Tested before the sharing rules, so a title on a foreign line is reported
                    // even where the two frames themselves may meet.
                    out.push_back("the title of frame " + number(o) + " lies across the lines of frame " +
                                  number(f));
                    continue;
                }
                if (!acrossLines(lines, drawn)) continue;
                // A frame inside another is held by it; two frames crossing each other are told
                // once; frames drawn as lines (a pixel or two thick) may meet, and neighbours may
                // share a line.
                const QRect shared = lines.intersected(drawn);
                // The first test passes a frame f that lies wholly inside the other one. The
                // second keeps crossing frames to one report: 10 and 12 are reported with f = 10
                // and o = 12 and skipped the other way round. The last two pass frames that are
                // lines themselves and neighbours whose common strip is at most 3 pixels thick.
                if (otherFrame && (!acrossLines(drawn, lines) || o < f || (isLine(lines) && isLine(drawn)) ||
                                   isLine(shared)))
                    continue;
                out.push_back(gadgetName(o, other) + " lies across the lines of frame " + number(f));
            }
        }

    if (row.besideMainBars) {
        const QWidget* main = plat::windowWidget(program.mainWindow);
        const QWidget* client = plat::windowClientWidget(program.mainWindow);
        if (main && client) {
            // The menu bar and the tool bar: the main window's top down to its client's first gadget row.
            int barsBottom = client->mapToGlobal(QPoint(0, 0)).y();
            for (QToolBar* tb : client->findChildren<QToolBar*>())
                if (tb->isVisible())
                    barsBottom = std::max(barsBottom, tb->mapToGlobal(QPoint(0, tb->height())).y());
            // The strip starts at the main window's frame, so its title bar is included. With the
            // frame at y 100, the client area at 150 and a 30 pixel tool bar at its top, it ends
            // at 180 and is 80 pixels high.
            const QRect bars(main->mapToGlobal(QPoint(0, 0)).x(), main->frameGeometry().y(), main->width(),
                             barsBottom - main->frameGeometry().y());
            if (frame.intersects(bars))
                out.push_back("it lies over the main window's menu or tool bar (it at " +
                              std::to_string(frame.x()) + "," + std::to_string(frame.y()) +
                              ", the bars from " + std::to_string(bars.y()) + " to " +
                              std::to_string(bars.bottom()) + ")");
        }
    }
    // The tool bars and status bar lie over the client area's edges: no gadget under them, no
    // button pushed out of them, no field text cut.
    QWidget* client = plat::windowClientWidget(row.window);
    if (client) {
        // Visible direct children of the client area that are not gadgets are taken to be the
        // window's bars.
        for (QObject* o : client->children()) {
            auto* bar = qobject_cast<QWidget*>(o);
            if (!bar || !bar->isVisible() || gadgetWidgets.count(bar)) continue;
            // A tool bar covers what its buttons take; the rest of its row may hold gadgets.
            QRect used = bar->geometry();
            // Holds the tool bars inside the bar and, last, the bar itself, or null when it is no
            // tool bar. The list is thus never empty, and a single null entry means that there is
            // no tool bar, as with a status bar.
            const QList<QToolBar*> toolBars =
                bar->findChildren<QToolBar*>() + QList<QToolBar*>{qobject_cast<QToolBar*>(bar)};
            if (toolBars.size() > 1 || toolBars.front()) {
                // The whole rectangle is replaced by the union of the visible buttons. Buttons
                // that are gadgets themselves are left out, or they would be reported as lying
                // under their own bar.
                used = QRect();
                for (QToolBar* tb : toolBars)
                    for (QAction* a : tb ? tb->actions() : QList<QAction*>{})
                        if (QWidget* b = tb->widgetForAction(a);
                            b && b->isVisible() && !gadgetWidgets.count(b))
                            used |= QRect(b->mapTo(client, QPoint(0, 0)), b->size());
            }
            // Only gadgets directly in the client area are compared, as their geometry counts from
            // the same corner as `used`.
            for (int nr : siblings[client])
                // The bars' outer pixel line may lie over a gadget's edge.
                if (used.intersected(plat::gadgetWidget(nr)->geometry()).height() > 1)
                    out.push_back(
                        gadgetName(nr, plat::gadgetWidget(nr)) + " lies under the window's " +
                        (bar->y() == 0 ? "tool bar" : "status bar") + " (by " +
                        std::to_string(used.intersected(plat::gadgetWidget(nr)->geometry()).height()) +
                        " pixels)");
        }
        for (QToolBar* tb : client->findChildren<QToolBar*>()) {
            // This is the object name Qt gives a tool bar's extension button, which it shows when
            // not all the buttons fit.
            QWidget* more = tb->findChild<QWidget*>(QStringLiteral("qt_toolbar_ext_button"));
            if (tb->isVisible() && more && more->isVisible())
                out.push_back("the tool bar is cut: some buttons lie behind its \">>\" button");
        }
        for (QLabel* l : client->findChildren<QLabel*>()) {
            // A label that is no gadget is a part of the window's own bars. Gadgets are skipped
            // here because captionCut has measured them already.
            if (gadgetWidgets.count(l) || !l->isVisibleTo(win) || l->text().isEmpty()) continue;
            if (l->fontMetrics().horizontalAdvance(l->text()) > l->contentsRect().width())
                out.push_back("the text \"" + l->text().toStdString() + "\" of a status field is cut");
        }
    }
    return out;
}

namespace {

// Goes through the rows on a timer, so that it goes on inside whatever loop the program runs:
// many windows run an event loop of their own while they are open.
class RowDriver : public QObject {
  public:
    // Keeps references to the Program and the rows, so both must outlive the driver. The timer is
    // started here, but nothing happens until an event loop runs.
    RowDriver(const Program& p, const std::vector<WindowOpening>& rows, std::string language)
        : program_(p), rows_(rows), language_(std::move(language)) {
        connect(&tick_, &QTimer::timeout, this, [this] { step(); });
        tick_.start(kTickMs);
        clock_.start();
    }
    bool finished() const { return row_ >= rows_.size(); }
    std::vector<std::string> problems;
    std::vector<std::string> notes;

  private:
    // A window's row goes from Start over Opening to WaitUp, then Settle once per view, Close,
    // WaitClosed and AfterClose. A requester's row uses only Start, Opening and WaitDialog and is
    // handled in requesterRow.
    enum class Phase { Start, Opening, WaitDialog, WaitUp, Settle, Close, WaitClosed, AfterClose };
    static constexpr int kTickMs = 10;
    // A step of the user's input is handled, and a window's gadgets filled after it shows, once
    // the program's queue has stayed empty for these ticks (its loop took the events and waits
    // again); the times below only bound that wait.
    static constexpr int kQuietTicks = 2;
    static constexpr int kStepMs = 150;
    static constexpr int kSettleMs = 40;

    const WindowOpening& row() const { return rows_[row_]; }
    void note(const std::string& p) {
        const std::string noted = "noted: ";
        // The mark is searched anywhere, because checkView may put the view in front: "view 2:
        // noted: gadget 5" becomes the note "view 2: gadget 5". A line with "note: " is only
        // counted, and anything else is a problem.
        if (const size_t at = p.find(noted); at != std::string::npos)
            notes.push_back(row().name + ": " + p.substr(0, at) + p.substr(at + noted.size()));
        else if (p.find("note: ") != std::string::npos)
            ++emptyWaiting_;
        else
            problems.push_back(row().name + ": " + p);
    }
    std::string picture() const { return picturePath(program_.name, language_, row().name); }
    void waitFor(Phase phase, int ms) {
        // Sets phase, deadline and quiet ticks together, so that a new wait does not start with
        // the quiet ticks of the last one.
        phase_ = phase;
        deadline_ = clock_.elapsed() + ms;
        quietTicks_ = 0;
    }
    bool late() const { return clock_.elapsed() > deadline_; }
    // Called once a tick: whether the program has handled what it was given.
    bool handled() {
        // The empty ticks must follow each other: empty, busy, empty, empty is handled at the
        // fourth tick, since the busy one sets the count back to 0. A program that never gets
        // quiet counts as handled once the deadline is over.
        quietTicks_ = plat::pendingEvents() == 0 ? quietTicks_ + 1 : 0;
        return quietTicks_ >= kQuietTicks || late();
    }
    bool shown() const {
        QWidget* w = plat::windowWidget(row().window);
        return w && w->isVisible();
    }
    void nextRow() {
        // The empty captions counted by note() become a single line here, before row_ moves on, as
        // row() must still name the row they belong to.
        if (emptyWaiting_ > 0) {
            std::string texts;
            for (int t : row().missingTexts) texts += (texts.empty() ? "" : " ") + std::to_string(t);
            notes.push_back(row().name + ": " + std::to_string(emptyWaiting_) +
                            " empty captions, waiting for the texts " + texts);
        }
        emptyWaiting_ = 0;
        ++row_;
        view_ = 0;
        step_ = 0;
        phase_ = Phase::Start;
        // row_ is now past the end, so row() may not be called any more; step() tests finished()
        // first for that reason.
        if (finished()) tick_.stop();
    }
    // The next step of opening the row's window; after the last, its window (or dialog) is
    // waited for.
    void openStep() {
        if (step_ == 0 && std::getenv("RXV_WINDOW_TRACE"))  // which row a hanging run waits in
            std::fprintf(stderr, "window row: %s\n", row().name.c_str());
        const auto& steps = row().open;
        // step_ counts the steps already begun. The wait is set up after the call, so time spent
        // inside the step does not use up the deadline. A row without open steps goes straight to
        // waiting for its window.
        if (step_ < steps.size()) steps[step_++]();
        if (step_ < steps.size())
            waitFor(Phase::Opening, kStepMs);
        else
            waitFor(row().window < 0 ? Phase::WaitDialog : Phase::WaitUp, kOpenMs);
    }
    void requesterRow() {
        if (phase_ == Phase::Start) {
            // The catcher must be in place before the first step, which may bring the dialog up at
            // once and stay inside its loop until the dialog is closed.
            catcher_ = std::make_unique<DialogCatcher>(program_, picture());
            if (program_.realRequesters) program_.realRequesters(true);
            openStep();
            return;
        }
        if (phase_ == Phase::Opening) {
            if (handled()) openStep();
            return;
        }
        // One row may bring up several dialogs in turn, so it is done only when at least one was
        // seen and none is open now. Without any dialog the row ends at the deadline.
        const bool done = catcher_->seen > 0 && !QApplication::activeModalWidget();
        if (!done && !late()) return;
        if (program_.realRequesters) program_.realRequesters(false);
        if (catcher_->seen == 0) note("no dialog came up");
        for (const std::string& p : catcher_->problems) note(p);
        // Destroying the catcher takes its event filter away, so dialogs of later rows are not
        // counted for this one.
        catcher_.reset();
        nextRow();
    }
    // The next of the user's steps after the window closed; the next row once they are done.
    void afterCloseStep() {
        // step_ goes on counting from the open steps. With 2 open steps and 1 after closing it
        // arrives here as 2, runs afterClose[0], and at 3 = 2 + 1 moves to the next row.
        if (step_ >= row().open.size() + row().afterClose.size()) {
            nextRow();
            return;
        }
        row().afterClose[step_++ - row().open.size()]();
        waitFor(Phase::AfterClose, kStepMs);
    }
    void checkView() {
        // The window as it opened is view 0 and has no suffix; the view after that is reported as
        // "view 2" and saved with "_2".
        const std::string suffix = view_ == 0 ? "" : "_" + std::to_string(view_ + 1);
        for (const std::string& p : checkWindow(program_, row()))
            note(view_ == 0 ? p : "view " + std::to_string(view_ + 1) + ": " + p);
        saveGrab(plat::windowWidget(row().window), picture() + suffix + ".png");
    }
    void step() {
        // A step of the program may run an event loop in which this timer ticks on. busy_ keeps
        // such a tick from starting a second step before the first has returned, so each way out
        // below has to clear it.
        if (busy_ || finished()) return;
        busy_ = true;
        if (row().window < 0) {
            requesterRow();
            busy_ = false;
            return;
        }
        switch (phase_) {
            case Phase::Start:
                openStep();
                break;
            case Phase::Opening:
                if (handled()) openStep();
                break;
            case Phase::WaitUp:
                if (shown())
                    waitFor(Phase::Settle, kSettleMs);
                else if (late()) {
                    note("window " + std::to_string(row().window) + " does not open");
                    nextRow();
                }
                break;
            case Phase::Settle:
                if (!handled()) break;
                // The window may have closed itself while it settled; checking and grabbing need a
                // shown one.
                if (!shown()) {
                    note("closed before it could be looked at");
                    nextRow();
                    break;
                }
                checkView();
                // The check comes before the next view is opened. With one view in the row, the
                // opened window is checked at view_ 0, views[0] runs, the result is checked at
                // view_ 1, and then the window is closed.
                if (view_ < row().views.size()) {
                    row().views[view_++]();
                    waitFor(Phase::Settle, kSettleMs);
                } else {
                    phase_ = Phase::Close;
                }
                break;
            case Phase::Close:
                // Windows that stay open skip the closing and with it the row's afterClose steps.
                if (row().staysOpen || row().window == program_.mainWindow) {
                    nextRow();
                    break;
                }
                // Set before the closing call, so the phase is already right when the call
                // returns, and time spent inside it counts towards the limit.
                waitFor(Phase::WaitClosed, kCloseMs);
                if (row().close)
                    row().close();
                else
                    closeBox(row().window);
                break;
            case Phase::WaitClosed:
                // Some windows are only hidden when they are closed, so either state counts as
                // closed.
                if (!plat::windowExists(row().window) || !plat::windowVisible(row().window)) {
                    afterCloseStep();
                } else if (late()) {
                    note("does not close");
                    // Closed by force after the report, so that the next row does not begin with
                    // this window still in the way.
                    plat::closeWindow(row().window);
                    nextRow();
                }
                break;
            case Phase::AfterClose:
                if (handled()) afterCloseStep();
                break;
            default:
                break;
        }
        busy_ = false;
    }

    const Program& program_;
    const std::vector<WindowOpening>& rows_;
    std::string language_;
    QTimer tick_;
    QElapsedTimer clock_;
    size_t row_ = 0;
    size_t view_ = 0;
    size_t step_ = 0;
    Phase phase_ = Phase::Start;
    qint64 deadline_ = 0;
    int quietTicks_ = 0;
    bool busy_ = false;
    int emptyWaiting_ = 0;
    std::unique_ptr<DialogCatcher> catcher_;
};

}  // namespace

Report checkAllWindows(const Program& program, const std::vector<WindowOpening>& rows,
                       const std::string& language) {
    RowDriver driver(program, rows, language);
    // The toolkit's own dialogs (requesters, file and print dialogs) speak the program's language.
    const QString yes = QCoreApplication::translate("QPlatformTheme", "&Yes");
    // One known button text serves as a sample of the toolkit's translation. Every language but
    // "de" is expected to show the English text, which is also what translate() returns when no
    // translation is loaded.
    const QString expected = language == "de" ? QStringLiteral("&Ja") : QStringLiteral("&Yes");
    if (yes != expected)
        driver.problems.push_back("the toolkit's own dialogs say \"" + yes.toStdString() + "\" for \"" +
                                  expected.toStdString() + "\"");
    // Their dates and file types too (the file requester's columns).
    const QLocale::Language spoken = language == "de" ? QLocale::German : QLocale::English;
    if (QLocale().language() != spoken)
        driver.problems.push_back("the toolkit's own dialogs write dates in " +
                                  QLocale::languageToString(QLocale().language()).toStdString());
    // Allows every row to wait out both its opening and its closing, and 10 s more: 10 rows give
    // 10 * 25000 + 10000 = 260000 ms.
    const int limit = int(rows.size()) * (kOpenMs + kCloseMs) + 10000;
    if (!program.runUntil([&] { return driver.finished(); }, limit))
        driver.problems.push_back("the rows did not finish within " + std::to_string(limit / 1000) + " s");
    return Report{driver.problems, driver.notes};
}

std::string Report::text() const {
    std::string all;
    for (const std::string& p : problems) all += "\n  " + p;
    for (const std::string& n : notes) all += "\n  (noted) " + n;
    return all;
}

void chooseMenuItem(int menuNr, int item) {
    if (QAction* a = plat::menuItemAction(menuNr, item)) a->trigger();
}

void clickToolBarButton(int toolBarNr, int item) {
    QAction* a = plat::toolBarAction(toolBarNr, item);
    if (!a) return;
    // The real button is clicked when the tool bar made one for the action, so that the mouse
    // events take their usual way. Triggering the action is the fallback for an action without a
    // button.
    for (QObject* o : a->associatedObjects())
        if (auto* b = qobject_cast<QToolButton*>(o)) {
            QTest::mouseClick(b, Qt::LeftButton);
            return;
        }
    a->trigger();
}

void pressKey(int windowNr, int qtKey, int modifiers) {
    QWidget* w = plat::windowWidget(windowNr);
    if (!w) return;
    // The key goes to the child that has the window's focus, or to the window itself when none has
    // it.
    QWidget* target = w->focusWidget() ? w->focusWidget() : w;
    QTest::keyClick(target, Qt::Key(qtKey), Qt::KeyboardModifiers(modifiers));
}

void clickGadget(int gadgetNr) {
    QWidget* w = plat::gadgetWidget(gadgetNr);
    if (!w) return;
    // A check box or option takes the click on its box (its caption may end before the middle).
    const plat::GadgetKind k = plat::gadgetKind(gadgetNr);
    if (k == plat::GadgetKind::CheckBox || k == plat::GadgetKind::Option)
        QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, QPoint(7, w->height() / 2));
    else
        QTest::mouseClick(w, Qt::LeftButton);
}

void chooseTab(int panelNr, int index) {
    auto* tabs = qobject_cast<QTabWidget*>(plat::gadgetWidget(panelNr));
    if (!tabs || index < 0 || index >= tabs->count()) return;
    QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, Qt::NoModifier,
                      plat::panelTabRect(panelNr, index).center());
}

std::vector<std::function<void()>> tabViews(int panelNr, int count) {
    std::vector<std::function<void()>> views;
    // Begins at tab 1 because the window is checked with its first tab before any view runs: a
    // count of 3 gives two functions, for the tabs 1 and 2. A count of 1 or less gives none.
    for (int i = 1; i < count; ++i) views.push_back([panelNr, i] { chooseTab(panelNr, i); });
    return views;
}

void closeBox(int windowNr) {
    // close() sends a close event that the window may refuse, just as with the title bar's close
    // button.
    if (QWidget* w = plat::windowWidget(windowNr)) w->close();
}

std::function<bool(const std::function<bool()>& done, int ms)> loopUntil(std::function<void(int)> step,
                                                                         std::function<bool()> ended) {
    return [step = std::move(step), ended = std::move(ended)](const std::function<bool()>& done, int ms) {
        QElapsedTimer t;
        t.start();
        while (!done() && t.elapsed() < ms && !ended()) step(5);
        // Asked once more after the loop, so a condition met in the last step counts even when the
        // time ran out or the program ended with it.
        return done();
    };
}

// The result fits Program::realRequesters: true removes the hook that answers requesters, so that
// real dialogs come up, and false calls answerAsTests again.
std::function<void(bool real)> realOr(std::function<void()> answerAsTests) {
    return [answerAsTests = std::move(answerAsTests)](bool real) {
        if (real)
            plat::setRequesterAnswerHook({});
        else
            answerAsTests();
    };
}

namespace {

void addText(std::vector<std::string>& out, const QString& text) {
    // A clock's date and time say when the window was looked at, not in which language.
    static const QRegularExpression clock(QStringLiteral("^[0-9. ]*[0-9]{1,2}:[0-9]{2}(:[0-9]{2})?$"));
    // The pattern must match the whole text, so "12:30" and "1.2. 12:30" are dropped, while "Start
    // 12:30" stays.
    const QString t = shown_text(text).trimmed();
    if (!t.isEmpty() && !clock.match(t).hasMatch()) out.push_back(t.toStdString());
}

void addMenu(std::vector<std::string>& out, const QList<QAction*>& actions) {
    for (QAction* a : actions) {
        if (a->isSeparator()) continue;
        addText(out, a->text());
        // Submenus are read to any depth through their actions, without opening them.
        if (a->menu()) addMenu(out, a->menu()->actions());
    }
}

void addHeader(std::vector<std::string>& out, QAbstractItemModel* model, Qt::Orientation o) {
    if (!model) return;
    const int n = o == Qt::Horizontal ? model->columnCount() : model->rowCount();
    for (int i = 0; i < n; ++i) addText(out, model->headerData(i, o, Qt::DisplayRole).toString());
}

}  // namespace

bool titleFitsTitleBar(int windowNr) {
    constexpr int kTitleBarChrome = 104;
    QFont bold = QGuiApplication::font();
    bold.setBold(true);
    const QString title = QString::fromStdString(plat::windowTitle(windowNr));
    // The title is measured in bold, and 104 pixels are added for the rest of the bar: a title 200
    // pixels wide needs a window of at least 304.
    return QFontMetrics(bold).horizontalAdvance(title) + kTitleBarChrome <= plat::windowWidth(windowNr);
}

std::vector<std::string> shownTexts(int windowNr) {
    std::vector<std::string> out;
    QWidget* top = plat::windowWidget(windowNr);
    if (!top) return out;
    addText(out, top->windowTitle());
    QList<QWidget*> widgets = top->findChildren<QWidget*>();
    // findChildren does not return the window itself, whose own tool tip belongs to the texts too.
    widgets.prepend(top);
    for (QWidget* w : widgets) {
        if (w->window() != top) continue;  // a menu's own window is read through its bar
        addText(out, w->toolTip());
        if (auto* bar = qobject_cast<QMenuBar*>(w)) {
            addMenu(out, bar->actions());
        } else if (auto* tools = qobject_cast<QToolBar*>(w)) {
            for (QAction* a : tools->actions()) addText(out, a->toolTip());
        } else if (auto* label = qobject_cast<QLabel*>(w)) {
            addText(out, label->text());
        } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            auto* tool = qobject_cast<QToolButton*>(w);
            // A tool button with a default action is left out here; the action's tool tip is read
            // with its tool bar.
            if (!tool || !tool->defaultAction()) addText(out, button->text());
        } else if (auto* box = qobject_cast<QGroupBox*>(w)) {
            addText(out, box->title());
        } else if (auto* tabs = qobject_cast<QTabBar*>(w)) {
            for (int i = 0; i < tabs->count(); ++i) addText(out, tabs->tabText(i));
        } else if (auto* header = qobject_cast<QHeaderView*>(w)) {
            if (!header->isHidden()) addHeader(out, header->model(), header->orientation());
        } else if (auto* field = qobject_cast<QLineEdit*>(w)) {
            // What a user can type over is content and not a text of the program's language, so
            // only read-only fields count. A spin box's inner field is left out even when it is
            // read-only.
            if (field->isReadOnly() && !qobject_cast<QAbstractSpinBox*>(w->parentWidget()))
                addText(out, field->text());
        } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
            // The items are read without opening the list; those of an editable combo are treated
            // as the user's content and skipped.
            if (!combo->isEditable())
                for (int i = 0; i < combo->count(); ++i) addText(out, combo->itemText(i));
        }
    }
    // Sorted because textDifferences depends on it, and so that two lists compare equal whatever
    // the order of the widgets. Texts shown twice stay in twice.
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<std::string> textDifferences(const std::vector<std::string>& now,
                                         const std::vector<std::string>& fresh) {
    std::vector<std::string> onlyNow, onlyFresh, out;
    // set_difference needs both lists sorted, as shownTexts returns them. It counts repeats: "OK"
    // twice in now and once in fresh gives one "- OK". Texts only in fresh follow with "+ ".
    std::set_difference(now.begin(), now.end(), fresh.begin(), fresh.end(), std::back_inserter(onlyNow));
    std::set_difference(fresh.begin(), fresh.end(), now.begin(), now.end(), std::back_inserter(onlyFresh));
    for (const std::string& t : onlyNow) out.push_back("- " + t);
    for (const std::string& t : onlyFresh) out.push_back("+ " + t);
    return out;
}

}  // namespace wincheck
