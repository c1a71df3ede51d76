// Whether the texts a program shows mean what they should: a table of (window or gadget,
// German word, English word) checked through the program's real start-up. A presence check of
// the language files cannot see a text of the wrong meaning; a word the meaning requires can.
//
// A program's test gives:
//   meaning::Program p;
//   p.start = [](int language) { ...start the program in that language (1 German, 2 English)...
//                                return true; };
//   p.open["settings"] = [] { SchnittstellenFensterPr(kHauptFenster); };  // its own procedures
//   p.stop = [] { ...close what start opened... };
//   meaning::checkMeanings(p, {
//       meaning::title("settings", 13, "Einstellungen", "Settings"),
//       meaning::tab("settings", 117, 8, "Netzwerk", "Network"),
//       meaning::tabTexts("settings", 117, 8, "Port", "Port"),
//       meaning::header("list", 91, 0, "Name", "Name"),
//       meaning::box("refusal", "Fahrplan", "timetable"),
//       meaning::boxPattern("open", "Gleisbild", "layout"),  // a file requester's file types
//   });
// Rows are checked language by language and, within one, opener by opener in the order of the
// table; each opener runs once per language. The opener name "start" needs no procedure: its box
// rows read the boxes the start-up itself showed. While it runs, message boxes and requesters are
// answered (No to a question, OK to a notice, Cancel to a file requester) and recorded, so that
// box rows can read what they showed. The words are compared ignoring case.
//
// A window that lives only inside its opener (a modal window with its own event loop) is read by
// calling meaning::keepWindowTexts(window) while it is open: its title and texts rows then read
// what it showed.
//
// When a shared table of window openers exists in tests/support/, an opener here is just a call
// of its entry.
#pragma once
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QString>
#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/gui.h"
#include "platform/gui_test_access.h"

namespace meaning {

enum class Shows {
    WindowTitle,  // the title of window `window`
    TabCaption,   // caption of tab `index` of panel `gadget`
    ListHeader,   // header of column `index` of list or edit grid `gadget`
    Gadget,       // the text of gadget `gadget` (caption, frame title, label)
    TabTexts,     // every caption, label and frame title on tab `index` of panel `gadget`
    WindowTexts,  // every caption, label and frame title in window `window`
    BoxTitle,     // the title of a message box the opener showed
    BoxText,      // the text of a message box the opener showed
    MenuItem,     // item `index` of menu `gadget`
    StatusText,   // field `index` of status bar `gadget`
    BoxPattern,   // the file types of a file requester the opener showed
};

struct Row {
    std::string opener;
    Shows shows = Shows::WindowTitle;
    int window = 0;
    int gadget = 0;
    int index = 0;
    std::string german;   // a word the German text must hold; empty: not checked
    std::string english;  // likewise in English
};

inline Row title(const std::string& opener, int window, const std::string& de, const std::string& en) {
    return {opener, Shows::WindowTitle, window, 0, 0, de, en};
}
inline Row tab(const std::string& opener, int panel, int index, const std::string& de,
               const std::string& en) {
    return {opener, Shows::TabCaption, 0, panel, index, de, en};
}
inline Row header(const std::string& opener, int list, int column, const std::string& de,
                  const std::string& en) {
    return {opener, Shows::ListHeader, 0, list, column, de, en};
}
inline Row gadget(const std::string& opener, int nr, const std::string& de, const std::string& en) {
    return {opener, Shows::Gadget, 0, nr, 0, de, en};
}
inline Row tabTexts(const std::string& opener, int panel, int index, const std::string& de,
                    const std::string& en) {
    return {opener, Shows::TabTexts, 0, panel, index, de, en};
}
inline Row windowTexts(const std::string& opener, int window, const std::string& de, const std::string& en) {
    return {opener, Shows::WindowTexts, window, 0, 0, de, en};
}
inline Row box(const std::string& opener, const std::string& de, const std::string& en) {
    return {opener, Shows::BoxTitle, 0, 0, 0, de, en};
}
inline Row boxText(const std::string& opener, const std::string& de, const std::string& en) {
    return {opener, Shows::BoxText, 0, 0, 0, de, en};
}
inline Row boxPattern(const std::string& opener, const std::string& de, const std::string& en) {
    return {opener, Shows::BoxPattern, 0, 0, 0, de, en};
}
inline Row menuItem(const std::string& opener, int menu, int item, const std::string& de,
                    const std::string& en) {
    return {opener, Shows::MenuItem, 0, menu, item, de, en};
}
inline Row status(const std::string& opener, int bar, int field, const std::string& de,
                  const std::string& en) {
    return {opener, Shows::StatusText, 0, bar, field, de, en};
}

struct Program {
    std::function<bool(int language)> start;
    std::map<std::string, std::function<void()>> open;
    std::function<void()> stop;
};

// The captions, labels and frame titles inside a widget, one a line.
inline std::string textsInside(QWidget* root) {
    std::string out;
    if (!root) return out;
    for (QWidget* w : root->findChildren<QWidget*>()) {
        QString t;
        if (auto* l = qobject_cast<QLabel*>(w))
            t = l->text();
        else if (auto* b = qobject_cast<QAbstractButton*>(w))
            t = b->text();
        else if (auto* g = qobject_cast<QGroupBox*>(w))
            t = g->title();
        if (!t.isEmpty()) out += t.toStdString() + "\n";
    }
    return out;
}

// Title and texts of windows kept while they were open, for rows read after they closed.
struct KeptWindow {
    std::string title, texts;
};
inline std::map<int, KeptWindow>& keptWindows() {
    static std::map<int, KeptWindow> kept;
    return kept;
}
inline void keepWindowTexts(int window) {
    keptWindows()[window] = {plat::windowTitle(window), textsInside(plat::windowWidget(window))};
}
inline const KeptWindow* keptWindow(int window) {
    if (plat::windowExists(window)) return nullptr;
    const auto it = keptWindows().find(window);
    return it == keptWindows().end() ? nullptr : &it->second;
}

inline std::string boxTexts(const std::vector<plat::RequesterCall>& calls, bool titles) {
    std::string out;
    for (const plat::RequesterCall& c : calls) out += (titles ? c.title : c.text) + "\n";
    return out;
}

inline std::string boxPatterns(const std::vector<plat::RequesterCall>& calls) {
    std::string out;
    for (const plat::RequesterCall& c : calls)
        if (c.kind == plat::RequesterKind::OpenFile || c.kind == plat::RequesterKind::SaveFile)
            out += c.pattern + "\n";
    return out;
}

// What the row's window or gadget shows now.
inline std::string shownText(const Row& r, const std::vector<plat::RequesterCall>& boxes) {
    switch (r.shows) {
        case Shows::WindowTitle:
            if (const KeptWindow* k = keptWindow(r.window)) return k->title;
            return plat::windowTitle(r.window);
        case Shows::TabCaption:
            return plat::gadgetItemText(r.gadget, r.index);
        case Shows::ListHeader: {
            QWidget* w = plat::gadgetWidget(r.gadget);
            if (auto* tree = qobject_cast<QTreeWidget*>(w))
                return tree->headerItem()->text(r.index).toStdString();
            QAbstractItemView* view = w ? qobject_cast<QAbstractItemView*>(w) : nullptr;
            if (!view && w) view = w->findChild<QAbstractItemView*>();
            if (view && view->model())
                return view->model()->headerData(r.index, Qt::Horizontal).toString().toStdString();
            return std::string();
        }
        case Shows::Gadget:
            return plat::gadgetText(r.gadget);
        case Shows::TabTexts: {
            auto* tabs = qobject_cast<QTabWidget*>(plat::gadgetWidget(r.gadget));
            return tabs ? textsInside(tabs->widget(r.index)) : std::string();
        }
        case Shows::WindowTexts:
            if (const KeptWindow* k = keptWindow(r.window)) return k->texts;
            return textsInside(plat::windowWidget(r.window));
        case Shows::BoxTitle:
            return boxTexts(boxes, true);
        case Shows::BoxText:
            return boxTexts(boxes, false);
        case Shows::MenuItem:
            return plat::menuItemText(r.gadget, r.index);
        case Shows::StatusText:
            return plat::statusBarText(r.gadget, r.index);
        case Shows::BoxPattern:
            return boxPatterns(boxes);
    }
    return std::string();
}

inline const char* showsName(Shows s) {
    static const char* const names[] = {"window title", "tab",          "list header", "gadget",
                                        "tab texts",    "window texts", "box title",   "box text",
                                        "menu item",    "status bar",   "file types"};
    return names[static_cast<int>(s)];
}

inline void settleEvents(int ms = 50) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) plat::waitWindowEvent(5);
}

inline void checkMeanings(const Program& program, const std::vector<Row>& rows) {
    for (int language : {1, 2}) {
        std::vector<std::string> openers;
        for (const Row& r : rows) {
            const std::string& word = language == 1 ? r.german : r.english;
            if (!word.empty() && std::find(openers.begin(), openers.end(), r.opener) == openers.end())
                openers.push_back(r.opener);
        }
        if (openers.empty()) continue;
        std::vector<plat::RequesterCall> boxes;
        plat::setRequesterAnswerHook([&boxes](const plat::RequesterCall& c) {
            boxes.push_back(c);
            plat::RequesterAnswer a;
            a.code = c.kind != plat::RequesterKind::Message       ? plat::IdCancel
                     : (c.flags & plat::MbYesNo) == plat::MbYesNo ? plat::IdNo
                                                                  : plat::IdOk;
            a.text = c.kind == plat::RequesterKind::Input ? c.text : std::string();
            return a;
        });
        const bool started = program.start && program.start(language);
        const std::vector<plat::RequesterCall> startBoxes = boxes;
        EXPECT_TRUE(started) << "the program did not start in language " << language;
        if (started) {
            for (const std::string& name : openers) {
                const auto open = program.open.find(name);
                if (name == "start") {
                    boxes = startBoxes;
                } else if (open == program.open.end()) {
                    ADD_FAILURE() << "no opener \"" << name << "\"";
                    continue;
                } else {
                    boxes.clear();
                    keptWindows().clear();
                    open->second();
                    settleEvents();
                }
                for (const Row& r : rows) {
                    const std::string& word = language == 1 ? r.german : r.english;
                    if (r.opener != name || word.empty()) continue;
                    const std::string shown = shownText(r, boxes);
                    EXPECT_TRUE(QString::fromStdString(shown).contains(QString::fromStdString(word),
                                                                       Qt::CaseInsensitive))
                        << (language == 1 ? "German" : "English") << ", " << name << ", "
                        << showsName(r.shows) << " (window " << r.window << ", gadget " << r.gadget
                        << ", index " << r.index << "): \"" << shown << "\" should hold \"" << word << "\"";
                }
            }
        }
        if (program.stop) program.stop();
        plat::setRequesterAnswerHook({});
    }
}

}  // namespace meaning
