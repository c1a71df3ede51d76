// Requesters: message boxes, file and path requesters, colour, font and input requesters.
#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QFontComboBox>
#include <QFontMetrics>
#include <QFormLayout>
#include <QGridLayout>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpacerItem>
#include <QSpinBox>
#include <QTimer>
#include <QTreeView>
#include <array>
#include <future>

#include "platform/gui_internal.h"
#include "platform/paths.h"

namespace plat {
namespace gui {
namespace {

RequesterHook g_hook;  // read on the GUI thread
// Needed because the hook can be replaced from one thread while another is about to ask.
std::mutex g_hookLock;
std::mutex g_colourLock;
// The dialog's sixteen custom colours, kept between calls and guarded by g_colourLock. They start
// as 0.
std::array<Colour, 16> g_custom{};

RequesterHook hook() {
    // Returns a copy, so the lock is free while the hook runs and a hook may itself install
    // another one.
    std::lock_guard<std::mutex> l(g_hookLock);
    return g_hook;
}

// Runs a requester on the GUI thread and hands its answer back to the caller's thread.
RequesterAnswer ask(const RequesterCall& call, std::function<RequesterAnswer()> show) {
    auto run = [call, show]() {
        // A hook replaces the box entirely: it gets the call's data and its answer is used as if
        // the user had given it.
        if (RequesterHook h = hook()) return h(call);
        // The window the user was in takes the keyboard back when the box closes; left alone, the
        // window system hands it to the box's owner, the main window.
        const int before = activeWindow();
        RequesterAnswer a = show();
        if (before >= 0 && windowExists(before) && activeWindow() != before) activateWindow(before);
        return a;
    };
    // The GUI thread must run the box directly. If it waited on the future below, it would block
    // the very thread that has to fulfil it.
    if (isGuiThread() || !guiReady()) {
        // Before the GUI is ready no box can be shown, so only a hook can answer; without one the
        // caller gets a default answer.
        if (!guiReady() && !hook()) return RequesterAnswer{};
        return run();
    }
    // A std::promise cannot be copied, so it is shared, which keeps the lambda holding it
    // copyable.
    auto promise = std::make_shared<std::promise<RequesterAnswer>>();
    std::future<RequesterAnswer> answer = promise->get_future();
    runOnGuiThread([promise, run] { promise->set_value(run()); });
    // Blocks the calling thread until the box is closed on the GUI thread.
    return answer.get();
}

QWidget* owner() {
    return requesterOwner();
}

struct PatternPair {
    std::string description;
    std::vector<std::string> patterns;
};

// Splits at each bar and reads the parts in pairs: "Text|*.txt;*.md|All|*.*" has four parts and
// gives two pairs, the first with two patterns.
std::vector<PatternPair> parsePattern(const std::string& pattern) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t p = pattern.find('|', start);
        parts.push_back(pattern.substr(start, p == std::string::npos ? std::string::npos : p - start));
        if (p == std::string::npos) break;
        start = p + 1;
    }
    std::vector<PatternPair> out;
    // A last description without a pattern part is dropped. An empty string gives one part and
    // therefore no pair.
    for (size_t i = 0; i + 1 < parts.size(); i += 2) {
        PatternPair pp;
        pp.description = us(qs(parts[i]).trimmed());
        for (const QString& one : qs(parts[i + 1]).split(';', Qt::SkipEmptyParts)) {
            QString t = one.trimmed();
            if (!t.isEmpty()) pp.patterns.push_back(us(t));
        }
        out.push_back(pp);
    }
    return out;
}

}  // namespace

// Requesters are owned by the program's main window, so that they never open behind it; a
// program without one lends them its active window. While a modal window of the program is open
// (a window running a loop of its own), they are that window's: above it, not behind it.
QWidget* requesterOwner() {
    // A modal widget counts only if it belongs to one of the program's windows, so another open
    // box is not taken as owner.
    if (QWidget* modal = QApplication::activeModalWidget(); modal && windowOfWidget(modal) >= 0) return modal;
    if (QWidget* w = windowWidget(mainWindow())) return w;
    int nr = activeWindow();
    // With no window at all the result is null, and the box opens without an owner.
    return nr >= 0 ? windowWidget(nr) : nullptr;
}

}  // namespace gui

using namespace gui;

std::vector<std::string> requesterFilters(const std::string& pattern) {
    std::vector<std::string> out;
    for (const auto& pp : parsePattern(pattern)) {
        QStringList globs;
        for (const auto& p : pp.patterns) {
            QString g = qs(p);
            if (g == "*.*") g = "*";  // every file, also those without a dot
            // Each glob is listed as written, in lower and in upper case, without repeats: "*.Txt"
            // becomes "*.Txt *.txt *.TXT", while "*" appears once.
            for (const QString& v : {g, g.toLower(), g.toUpper()})
                if (!globs.contains(v)) globs << v;
        }
        out.push_back(pp.description + " (" + us(globs.join(' ')) + ")");
    }
    return out;
}

bool requesterPatternMatches(const std::string& pattern, int index, const std::string& fileName) {
    auto pairs = parsePattern(pattern);
    // The index counts description and pattern pairs from 0; one outside the list matches nothing.
    if (index < 0 || index >= int(pairs.size())) return false;
    for (const auto& p : pairs[size_t(index)].patterns) {
        QString g = qs(p);
        // Taken before the regular expression, because "*.*" would there demand a dot, while the
        // file filters let it stand for every file.
        if (g == "*.*" || g == "*") return true;
        // The converted wildcard is anchored at both ends, so the whole name has to fit: "*.txt"
        // takes "A.TXT" but not "a.txt.bak".
        QRegularExpression re(QRegularExpression::wildcardToRegularExpression(g),
                              QRegularExpression::CaseInsensitiveOption);
        if (re.match(qs(fileName)).hasMatch()) return true;
    }
    return false;
}

// An empty hook brings the real boxes back.
void setRequesterAnswerHook(RequesterHook h) {
    std::lock_guard<std::mutex> l(g_hookLock);
    g_hook = std::move(h);
}

namespace {
// The toolkit sizes a message box to its text and buttons alone, and the window manager cuts a
// longer title: the box is at least as wide as its title in the title bar's bold font, with
// room beside it for the bar's icon and buttons.
void fitTitle(QMessageBox& box) {
    constexpr int kTitleBarExtras = 140;
    QFont bold = box.font();
    bold.setBold(true);
    const int width = QFontMetrics(bold).horizontalAdvance(box.windowTitle()) + kTitleBarExtras;
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    // The width can only be forced through the grid; with another layout the box keeps its own
    // size.
    if (!grid) return;
    // A message box works out its size from its layout, so a plain resize would not last. An extra
    // row of height 0 across all columns makes the layout itself at least this wide. The layout
    // owns the spacer.
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                  grid->columnCount());
}
}  // namespace

int messageRequester(const std::string& title, const std::string& text, int flags) {
    // A null callback means the question is never withdrawn, so no timer is started.
    return questionRequester(title, text, flags, nullptr);
}

int questionRequester(const std::string& title, const std::string& text, int flags,
                      std::function<bool()> stillAsked) {
    RequesterCall call;
    call.kind = RequesterKind::Message;
    call.title = title;
    call.text = text;
    call.flags = flags;
    call.stillAsked = stillAsked;
    return ask(call,
               [title, text, flags, stillAsked] {
                   QMessageBox box(owner());
                   // A question whose cause is gone goes away by itself, unanswered.
                   bool withdrawn = false;
                   // Fires inside the loop of exec(), so the references its lambda captures are
                   // still alive. Declared after the box, it is also destroyed before it.
                   QTimer watch;
                   if (stillAsked) {
                       QObject::connect(&watch, &QTimer::timeout, &box, [&] {
                           if (stillAsked()) return;
                           withdrawn = true;
                           // Ends exec() without a clicked button; the flag set just before tells
                           // this apart from the user closing the box.
                           box.done(0);
                       });
                       // stillAsked is polled on the GUI thread ten times a second, so it has to
                       // return quickly.
                       watch.start(100);
                   }
                   box.setWindowTitle(qs(title));
                   box.setText(qs(text));
                   // The flags pack several choices: the lowest four bits pick the buttons, the
                   // next four the icon, and MbDefButton2 is tested on its own.
                   int icon = flags & 0xF0;
                   box.setIcon(icon == MbIconError      ? QMessageBox::Critical
                               : icon == MbIconQuestion ? QMessageBox::Question
                               : icon == MbIconWarning  ? QMessageBox::Warning
                               : icon == MbIconInfo     ? QMessageBox::Information
                                                        : QMessageBox::NoIcon);
                   // Pairs each button with the code it returns, in the order added, which is also
                   // what the default button's index refers to.
                   std::vector<std::pair<QAbstractButton*, int>> buttons;
                   auto add = [&](QMessageBox::StandardButton b, int code) {
                       buttons.emplace_back(box.addButton(b), code);
                   };
                   switch (flags & 0xF) {
                       case MbOkCancel:
                           add(QMessageBox::Ok, IdOk);
                           add(QMessageBox::Cancel, IdCancel);
                           break;
                       case MbYesNoCancel:
                           add(QMessageBox::Yes, IdYes);
                           add(QMessageBox::No, IdNo);
                           add(QMessageBox::Cancel, IdCancel);
                           break;
                       case MbYesNo:
                           add(QMessageBox::Yes, IdYes);
                           add(QMessageBox::No, IdNo);
                           break;
                       // A button set not listed above gets a lone OK, so the box always has a
                       // button.
                       default:
                           add(QMessageBox::Ok, IdOk);
                           break;
                   }
                   // The request for the second button is ignored when there is only one, which
                   // keeps the index within the list.
                   size_t def = (flags & MbDefButton2) && buttons.size() > 1 ? 1 : 0;
                   box.setDefaultButton(static_cast<QPushButton*>(buttons[def].first));
                   // Comes after setWindowTitle(), since it measures the title, and before exec()
                   // lays the box out.
                   fitTitle(box);
                   box.exec();
                   RequesterAnswer a;
                   // Closing the box without a button counts as Cancel, or No / OK where there is none.
                   a.code = buttons.size() == 2 && (flags & 0xF) == MbYesNo ? IdNo
                            : buttons.size() == 1                           ? IdOk
                                                                            : IdCancel;
                   for (auto& [b, code] : buttons)
                       if (box.clickedButton() == b) a.code = code;
                   // Overrides the fallback above: a withdrawn Yes/No question would otherwise
                   // answer IdNo, as if the user had declined.
                   if (withdrawn) a.code = IdCancel;
                   return a;
               })
        .code;
}

namespace {
// The file list's sizes and dates in the program's language: the toolkit's file model writes them
// in the system's locale, which the language switch does not change.
class DatesInLanguage : public QIdentityProxyModel {
  public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant data(const QModelIndex& index, int role) const override {
        constexpr int kSizeColumn = 1, kDateColumn = 3;
        // If the source is not the file model, the cast gives null and the base class answers for
        // every column.
        auto* files = qobject_cast<QFileSystemModel*>(sourceModel());
        if (files && role == Qt::DisplayRole) {
            // The file model knows only its own indexes, so the proxy's index is translated before
            // asking for a date or size.
            const QModelIndex file = mapToSource(index);
            if (index.column() == kDateColumn)
                return QLocale().toString(files->lastModified(file), QLocale::ShortFormat);
            // Folders are left out and keep whatever the model shows for them in this column.
            if (index.column() == kSizeColumn && !files->isDir(file))
                return QLocale().formattedDataSize(files->size(file));
        }
        return QIdentityProxyModel::data(index, role);
    }
};

// The toolkit's dialog opens too narrow for its detail columns (a German type or date is cut):
// it opens wider, type, size and date are as wide as their texts, the name takes the rest.
void showColumnsWhole(QFileDialog& d) {
    constexpr int kWidth = 820, kHeight = 480;
    const QSize hint = d.sizeHint();
    // The sizes are minimums: a dialog whose own hint is larger keeps that hint.
    d.resize(std::max(hint.width(), kWidth), std::max(hint.height(), kHeight));
    // Finds the detail list by its object name inside the toolkit's own dialog. If no such view
    // exists, the columns stay as they are.
    if (auto* details = d.findChild<QTreeView*>(QStringLiteral("treeView"))) {
        QHeaderView* h = details->header();
        h->setStretchLastSection(false);
        h->setSectionResizeMode(QHeaderView::ResizeToContents);
        // Has to follow the call for all sections, which would otherwise set the name column back
        // to fitting its contents.
        h->setSectionResizeMode(0, QHeaderView::Stretch);
    }
}

std::string fileRequester(RequesterKind kind, const std::string& title, const std::string& defaultFile,
                          const std::string& pattern, int patternIndex) {
    RequesterCall call;
    call.kind = kind;
    call.title = title;
    call.text = defaultFile;
    call.pattern = pattern;
    // The call has no field for the filter index, so it travels in flags, where a hook can read
    // it.
    call.flags = patternIndex;
    RequesterAnswer a = ask(call, [=] {
        QFileDialog d(owner(), qs(title));
        // A native dialog would ignore the proxy model and has no tree view to adjust, so the two
        // steps below depend on this option.
        d.setOption(QFileDialog::DontUseNativeDialog);
        d.setAcceptMode(kind == RequesterKind::SaveFile ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        d.setFileMode(kind == RequesterKind::SaveFile ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        // The dialog is the proxy's parent and deletes it.
        d.setProxyModel(new DatesInLanguage(&d));
        showColumnsWhole(d);
        QStringList filters;
        for (const auto& f : requesterFilters(pattern)) filters << qs(f);
        if (!filters.isEmpty()) {
            d.setNameFilters(filters);
            // An index outside the list falls back to the first filter.
            d.selectNameFilter(filters.value(patternIndex, filters.first()));
        }
        if (!defaultFile.empty()) {
            // Programs name files with backslashes and in any case ("Stellwerk\\X.BWS").
            QFileInfo fi(qs(resolvePath(defaultFile)));
            // A folder is only opened. For a file such as "/data/x.bws" the dialog opens "/data"
            // and has "x.bws" filled in.
            if (fi.isDir())
                d.setDirectory(fi.absoluteFilePath());
            else {
                d.setDirectory(fi.absolutePath());
                d.selectFile(fi.fileName());
            }
        }
        RequesterAnswer r;
        if (d.exec() == QDialog::Accepted && !d.selectedFiles().isEmpty()) {
            r.code = IdOk;
            r.text = us(d.selectedFiles().first());
        }
        return r;
    });
    // A cancelled requester gives an empty string, so callers can test for that alone.
    return a.code == IdOk ? a.text : std::string();
}
}  // namespace

std::string openFileRequester(const std::string& title, const std::string& defaultFile,
                              const std::string& pattern, int patternIndex) {
    return fileRequester(RequesterKind::OpenFile, title, defaultFile, pattern, patternIndex);
}

std::string saveFileRequester(const std::string& title, const std::string& defaultFile,
                              const std::string& pattern, int patternIndex) {
    return fileRequester(RequesterKind::SaveFile, title, defaultFile, pattern, patternIndex);
}

std::string pathRequester(const std::string& title, const std::string& initialPath) {
    RequesterCall call;
    call.kind = RequesterKind::Path;
    call.title = title;
    call.text = initialPath;
    RequesterAnswer a = ask(call, [=] {
        RequesterAnswer r;
        QFileDialog d(owner(), qs(title), qs(initialPath));
        d.setOptions(QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
        d.setFileMode(QFileDialog::Directory);
        d.setProxyModel(new DatesInLanguage(&d));
        showColumnsWhole(d);
        if (d.exec() == QDialog::Accepted && !d.selectedFiles().isEmpty() &&
            !d.selectedFiles().first().isEmpty()) {
            r.code = IdOk;
            r.text = us(d.selectedFiles().first());
        }
        return r;
    });
    if (a.code != IdOk || a.text.empty()) return {};
    // The result ends in a slash, so callers can append a file name: "/home/a" becomes "/home/a/",
    // and "/" stays as it is. This applies to a hook's answer as well.
    if (a.text.back() != '/') a.text += '/';
    return a.text;
}

std::int64_t colourRequester(Colour initial, int ownerWindow) {
    RequesterCall call;
    call.kind = RequesterKind::Colour;
    call.colour = initial;
    RequesterAnswer a = ask(call, [=] {
        {
            // Held only while the colours are copied in. If it lasted through exec(),
            // customColour() on another thread would wait until the dialog closed.
            std::lock_guard<std::mutex> l(g_colourLock);
            for (int i = 0; i < 16; ++i) QColorDialog::setCustomColor(i, toQColor(g_custom[size_t(i)]));
        }
        // ownerWindow is only a fallback, used when the program has no window to serve as the
        // usual owner.
        QWidget* parent = owner() ? owner() : windowWidget(ownerWindow);
        QColorDialog d(toQColor(initial), parent);
        d.setOption(QColorDialog::DontUseNativeDialog);
        RequesterAnswer r;
        if (d.exec() == QDialog::Accepted) {
            r.code = IdOk;
            r.colour = fromQRgb(d.selectedColor().rgb());
        }
        // The custom colours the user set stay for the rest of the run.
        std::lock_guard<std::mutex> l(g_colourLock);
        // Runs after a cancel too, so custom colours edited in a dismissed dialog are kept as
        // well.
        for (int i = 0; i < 16; ++i) g_custom[size_t(i)] = fromQRgb(QColorDialog::customColor(i).rgb());
        return r;
    });
    // A cancelled dialog gives -1; a chosen colour is widened to the 64-bit result.
    return a.code == IdOk ? std::int64_t(a.colour) : -1;
}

Colour customColour(int index) {
    // Valid slots are 0 to 15. Reading outside them gives 0, and writing outside them does
    // nothing.
    if (index < 0 || index > 15) return 0;
    std::lock_guard<std::mutex> l(g_colourLock);
    return g_custom[size_t(index)];
}

void setCustomColour(int index, Colour colour) {
    if (index < 0 || index > 15) return;
    std::lock_guard<std::mutex> l(g_colourLock);
    g_custom[size_t(index)] = colour;
}

bool fontRequester(FontChoice& choice, int minSize, int maxSize) {
    RequesterCall call;
    call.kind = RequesterKind::Font;
    call.font = choice;
    FontChoice start = choice;
    // Keeps lo at or below hi, which std::clamp requires. A minimum of 12 with a maximum of 8
    // gives 12 for both.
    const int lo = minSize, hi = std::max(minSize, maxSize);
    RequesterAnswer a = ask(call, [start, lo, hi] {
        // Our own dialog: the stock one has no colour and offers every face and size.
        QDialog d(owner());
        d.setObjectName("fontRequester");
        d.setWindowTitle(QObject::tr("Font"));
        auto* form = new QFormLayout(&d);
        auto* face = new QFontComboBox(&d);
        face->setObjectName("face");
        face->setFontFilters(QFontComboBox::ScalableFonts);  // TrueType-like faces only
        face->setCurrentFont(QFont(qs(start.face)));
        form->addRow(QObject::tr("Face"), face);
        auto* size = new QSpinBox(&d);
        size->setObjectName("size");
        size->setRange(lo, hi);
        // A starting size outside the range is moved to the nearest limit: 40 with limits 8 and 24
        // starts at 24.
        size->setValue(std::clamp(start.pointSize, lo, hi));
        form->addRow(QObject::tr("Size"), size);
        auto check = [&d, form](const char* name, const QString& text, bool on) {
            auto* c = new QCheckBox(text, &d);
            c->setObjectName(name);
            c->setChecked(on);
            form->addRow(c);
            return c;
        };
        QCheckBox* bold = check("bold", QObject::tr("Bold"), start.bold);
        QCheckBox* italic = check("italic", QObject::tr("Italic"), start.italic);
        QCheckBox* underline = check("underline", QObject::tr("Underline"), start.underline);
        QCheckBox* strikeOut = check("strikeOut", QObject::tr("Strike out"), start.strikeOut);
        // Shared by the button's handlers and the code that reads the answer, so a colour picked
        // in the inner dialog shows on the button and reaches the result.
        auto colour = std::make_shared<Colour>(start.colour);
        auto* colourButton = new QPushButton(QObject::tr("Colour..."), &d);
        colourButton->setObjectName("colour");
        auto showColour = [colourButton, colour] {
            colourButton->setStyleSheet(QString("background-color: %1").arg(toQColor(*colour).name()));
        };
        showColour();
        QObject::connect(colourButton, &QPushButton::clicked, &d, [&d, colour, showColour] {
            QColorDialog cd(toQColor(*colour), &d);
            cd.setOption(QColorDialog::DontUseNativeDialog);
            // Cancelling the inner dialog keeps the colour chosen before.
            if (cd.exec() == QDialog::Accepted) {
                *colour = fromQRgb(cd.selectedColor().rgb());
                showColour();
            }
        });
        form->addRow(QObject::tr("Colour"), colourButton);
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &d);
        QObject::connect(buttons, &QDialogButtonBox::accepted, &d, &QDialog::accept);
        QObject::connect(buttons, &QDialogButtonBox::rejected, &d, &QDialog::reject);
        form->addRow(buttons);
        RequesterAnswer r;
        if (d.exec() == QDialog::Accepted) {
            r.code = IdOk;
            // Starts from the caller's choice, so that whatever the dialog offers no field for
            // comes back unchanged.
            r.font = start;
            r.font.face = us(face->currentFont().family());
            r.font.pointSize = size->value();
            r.font.bold = bold->isChecked();
            r.font.italic = italic->isChecked();
            r.font.underline = underline->isChecked();
            r.font.strikeOut = strikeOut->isChecked();
            r.font.colour = *colour;
        }
        return r;
    });
    // On cancel the caller's choice is left untouched.
    if (a.code != IdOk) return false;
    choice = a.font;
    // The spin box already keeps to the limits, but a hook's answer may not, so the size is
    // clamped once more.
    choice.pointSize = std::clamp(choice.pointSize, lo, hi);
    return true;
}

std::string inputRequester(const std::string& title, const std::string& prompt,
                           const std::string& defaultText, bool* cancelled, const std::string& refused) {
    RequesterCall call;
    call.kind = RequesterKind::Input;
    call.title = title;
    call.text = defaultText;
    // text already holds the default answer, so the prompt is passed to a hook in pattern.
    call.pattern = prompt;
    RequesterAnswer a = ask(call, [=] {
        QInputDialog d(owner());
        d.setWindowTitle(qs(title));
        d.setLabelText(qs(prompt));
        d.setTextValue(qs(defaultText));
        // The dialog makes its field as it opens: it is given its refused characters then.
        if (!refused.empty())
            QTimer::singleShot(0, &d, [&d, refused] {
                for (QLineEdit* e : d.findChildren<QLineEdit*>())
                    e->setProperty(kRefusedCharactersProperty, qs(refused));
            });
        RequesterAnswer r;
        if (d.exec() == QDialog::Accepted) {
            r.code = IdOk;
            r.text = us(d.textValue());
        }
        return r;
    });
    // Cancelling returns the default text, the same as accepting it unchanged, so only this flag
    // tells the two apart. Callers that don't care may pass null.
    if (cancelled) *cancelled = a.code != IdOk;
    return a.code == IdOk ? a.text : defaultText;
}

}  // namespace plat
