// Random sequences of what a user does in the locomotive database's form, run through the
// program's own handling: typing into every field (values at, inside and beyond each limit, long
// names, decimals, paths), choosing a decoder system and a category, the box for a new loco,
// renaming, a new form, deleting, browsing by buttons, menu and keys (also with the focus in a
// text field), finding by name, picking a picture, editing a category, switching the language,
// saving and starting again; a decoder system of long addresses with its longest address typed
// and then a shorter system chosen; the parameter or CV list opened for the form's loco, values
// read into it (the decoder's answer put where a read puts it), taken over, the function mapping
// changed; the measurement window opened and closed; typing into the form while the value
// window waits for its own buttons; the test controller and the interface settings opened and
// closed (a box ticked there and not taken); the program ended (from the menu, its button or its
// close box) while input, values taken over or values read wait unstored, and started again; the
// database file replaced by one of version 1.7, whose conversion is agreed to or declined at the
// next start. After every step:
// - every open view shows what opening it anew would show, and every window bound to a loco is
//   bound to the loco the form shows; every list, combo and title on screen belongs to a view
//   (or shows no table), as read from the windows open, not from the program's list of views;
//   the count and the shown loco's position show the list's;
// - the end asks about everything the user entered and has not stored, and what it saves is in
//   the file; an old file left unconverted is not read, and stays as it is;
// - no typed input is gone without a question: the form still shows it, or the user was asked;
// - a save writes the loco as the form showed it (fields not edited as read), leaves every other
//   loco as it was and adds a loco only for a new one; or it said why not and wrote nothing;
// - the file never holds two locos of one name, and a start reads what the file holds.
#include <QRect>
#include <QTimer>
#include <array>
#include <cstring>
#include <functional>
#include <ostream>
#include <set>
#include <sstream>

#include "common/views.h"
#include "loco_db/interface_thread.h"
#include "loco_db/programming.h"
#include "platform/gui.h"
#include "platform/gui_test_access.h"
#include "platform/text.h"
#include "tests/loco_db/durmalet_fixture.h"
#include "tests/loco_db/durmalet_windows.h"
#include "tests/support/gui_test_main.h"
#include "tests/support/sequences.h"
#include "tests/support/view_coverage.h"
#include "tests/support/window_check.h"

// A check of the sequence: a failure names what broke, in the user's terms.
#define SEQ_ASSERT(condition, message)      \
    do {                                    \
        if (!(condition)) RC_FAIL(message); \
    } while (false)

namespace {

using namespace durmalettest;

// ---- the steps ----------------------------------------------------------------------------------

enum class Kind {
    Type,          // a value typed into a field
    System,        // a decoder system chosen with the arrow keys
    Category,      // a category chosen with the arrow keys
    Tick,          // the box of field 464 bit 0 clicked
    NewBox,        // the box for a new loco clicked
    Rename,        // menu 16 with a name
    NewForm,       // the new-loco button
    Delete,        // the delete button, answered yes
    Browse,        // a browsing button or menu item
    BrowseKey,     // an arrow, Home or End key, in a text field or on a button
    Search,        // a name typed into the name box
    Picture,       // a picture picked in the file requester
    CategoryEdit,  // a category renamed in its window
    Language,      // the other language chosen
    Save,          // the save button
    Reopen,        // the program started again (only with nothing typed)
    AnyText,       // a random string typed into a random text field of the form
    List,          // the loco list opened or closed
    ListRow,       // a row of the open loco list clicked
    SystemDigits,  // a system of long addresses, its longest address typed, then a shorter system
    Programming,   // the parameter or CV list opened or closed for the form's decoder system
    DecoderRead,   // a value read from the decoder into a row of the open list
    TakeOver,      // the read values taken over into the loco
    Mapping,       // the function mapping opened or closed, and one of its bits clicked
    Measure,       // the measurement window opened, or closed by its close box
    InPause,       // a letter typed into the timer correction while the value window waits
    Controller,    // the test controller opened (the interface stands in as running) or closed
    ComPort,       // the interface settings opened (a port's box ticked, not taken) or closed
    End,           // the program ended by menu, button or close box, then started again
    OldFile,       // the file replaced by a version-1.7 one and the program started again
};

const char* kindName(Kind k) {
    switch (k) {
        case Kind::Type:
            return "Type";
        case Kind::System:
            return "System";
        case Kind::Category:
            return "Category";
        case Kind::Tick:
            return "Tick";
        case Kind::NewBox:
            return "NewBox";
        case Kind::Rename:
            return "Rename";
        case Kind::NewForm:
            return "NewForm";
        case Kind::Delete:
            return "Delete";
        case Kind::Browse:
            return "Browse";
        case Kind::BrowseKey:
            return "BrowseKey";
        case Kind::Search:
            return "Search";
        case Kind::Picture:
            return "Picture";
        case Kind::CategoryEdit:
            return "CategoryEdit";
        case Kind::Language:
            return "Language";
        case Kind::Save:
            return "Save";
        case Kind::Reopen:
            return "Reopen";
        case Kind::AnyText:
            return "AnyText";
        case Kind::List:
            return "List";
        case Kind::ListRow:
            return "ListRow";
        case Kind::SystemDigits:
            return "SystemDigits";
        case Kind::Programming:
            return "Programming";
        case Kind::DecoderRead:
            return "DecoderRead";
        case Kind::TakeOver:
            return "TakeOver";
        case Kind::Mapping:
            return "Mapping";
        case Kind::Measure:
            return "Measure";
        case Kind::InPause:
            return "InPause";
        case Kind::Controller:
            return "Controller";
        case Kind::ComPort:
            return "ComPort";
        case Kind::End:
            return "End";
        case Kind::OldFile:
            return "OldFile";
    }
    return "?";
}

// The fields typed into, with values at, inside and beyond what the record takes, each with a
// weight: values a save refuses (and that stay in the form until changed) come less often. The
// numbers the record keeps in a fixed width are typed into more often (`weight`), so that a short
// sequence reaches a value just beyond one and a save after it.
struct FieldValues {
    int gadget;
    std::vector<std::pair<int, std::string>> values;
    int weight = 1;
};
const std::vector<FieldValues>& typedFields() {
    static const std::vector<FieldValues> fields = {
        {1000,
         {{3, "Gamma"},
          {3, "Delta 1"},
          {2, " Lok X "},
          {1, "Alpha"},
          {2, "Baureihe 212"},
          {1, "Ko,mma"},
          {1, "Łokomotive"}}},
        {1002,
         {{3, "3"},
          {1, "0"},
          {2, "111"},
          {1, "112"},
          {2, "127"},
          {2, "300"},
          {2, "1234"},
          {2, "9999"},
          {1, "12345"}},
         2},
        {1004, {{2, "2"}, {3, "9"}, {2, "254"}, {1, "1"}, {1, "255"}}},
        {1005, {{1, "Dampf"}, {1, "Dampflokomotive"}}},
        {1007, {{2, "17"}, {1, "0"}, {2, "279620"}, {2, "279621"}, {2, "999999"}}, 2},
        {1008, {{1, "BR 01"}, {1, "Baureihe 01 10 19"}, {1, "Baureihe 01 10 19X"}}},
        {1010, {{1, "Epoche III"}, {1, "Epoche III bis Epoche IV"}}},
        {1013, {{2, "5"}, {2, "127"}, {1, "128"}, {1, "218"}}, 2},
        {1015, {{2, "120"}, {2, "32767"}, {2, "32768"}, {2, "40000"}}, 2},
        {1016,
         {{2, "-5"}, {2, "-16383"}, {1, "-16384"}, {2, "1000"}, {1, "1001"}, {1, "12a"}, {1, "2,5"}},
         2},
        {1021, {{1, "01.02.2024"}, {1, "01.02.2024 morgens"}}},
        {1022, {{3, "1,2345"}, {2, "12,5"}, {2, "0,5"}, {1, "1,2,3"}, {1, "99999999999"}}, 2},
        {1023, {{1, "Sound\\pfiff.wav"}, {1, std::string(90, 's')}}},
        {1033, {{1, "Notiz"}, {1, std::string(45, 'n')}}},
        {1059, {{1, "Bilder\\lok.jpg"}, {1, std::string(90, 'b')}}},
        {1124, {{3, "12,5"}, {3, "7"}, {1, "abc"}}},
    };
    return fields;
}

struct Step {
    Kind kind = Kind::Save;
    int a = 0;         // field (its gadget for Type), system, direction, ...
    int b = 0;         // key, ...
    int answer = 0;    // to the question about unsaved input: 0 cancel (keep), 1 no, 2 yes
    std::string text;  // what is typed
};

std::ostream& operator<<(std::ostream& os, const Step& s) {
    os << kindName(s.kind) << "(" << s.a << "," << s.b << ", answer " << s.answer;
    if (!s.text.empty()) os << ", \"" << s.text << "\"";
    return os << ")";
}

// One of `values`, each as often as its weight says (the first when shrunk).
rc::Gen<std::string> weighted(const std::vector<std::pair<int, std::string>>& values) {
    int total = 0;
    for (const auto& v : values) total += v.first;
    return rc::gen::map(rc::gen::inRange(0, total), [&values](int pick) {
        for (const auto& v : values) {
            if (pick < v.first) return v.second;
            pick -= v.first;
        }
        return values.back().second;
    });
}

// A field to type into, as often as its weight says.
rc::Gen<size_t> fieldGen() {
    int total = 0;
    for (const FieldValues& f : typedFields()) total += f.weight;
    return rc::gen::map(rc::gen::inRange(0, total), [](int pick) {
        size_t i = 0;
        while (i + 1 < typedFields().size() && pick >= typedFields()[i].weight)
            pick -= typedFields()[i++].weight;
        return i;
    });
}

// A short string of letters of both cases, umlauts, a letter outside the code page, digits, blanks
// and punctuation.
rc::Gen<std::string> anyText() {
    static const std::vector<std::string> pieces = {"A", "b", "Z", "q", "ä", "Ö", "ü", "ß", "Ł", "0", "1",
                                                    "5", "9", " ", ".", ",", "-", "/", "(", "!", "?"};
    return rc::gen::map(rc::gen::container<std::vector<size_t>>(rc::gen::inRange<size_t>(0, pieces.size())),
                        [](const std::vector<size_t>& picks) {
                            std::string t;
                            for (size_t i = 0; i < picks.size() && i < 12; ++i) t += pieces[picks[i]];
                            return t.empty() ? std::string("x") : t;
                        });
}

// A step typing `text` into the field `field` names.
rc::Gen<Step> typing(Kind kind, rc::Gen<int> field, rc::Gen<std::string> text) {
    return rc::gen::apply(
        [kind](int a, std::string t, int answer) {
            Step s;
            s.kind = kind;
            s.a = a;
            s.text = std::move(t);
            s.answer = answer;
            return s;
        },
        std::move(field), std::move(text), rc::gen::inRange(0, 3));
}

rc::Gen<Step> stepGen() {
    using rc::gen::inRange;
    const auto make = [](Kind kind, rc::Gen<int> a, rc::Gen<int> b) {
        return rc::gen::apply(
            [kind](int x, int y, int answer) {
                Step s;
                s.kind = kind;
                s.a = x;
                s.b = y;
                s.answer = answer;
                return s;
            },
            std::move(a), std::move(b), inRange(0, 3));
    };
    return rc::gen::weightedOneOf<Step>({
        {16, rc::gen::mapcat(fieldGen(),
                             [](size_t field) {
                                 const FieldValues& f = typedFields()[field];
                                 return typing(Kind::Type, rc::gen::just(f.gadget), weighted(f.values));
                             })},
        {2, make(Kind::System, inRange(0, 10), rc::gen::just(0))},
        {1, make(Kind::Category, inRange(0, 3), rc::gen::just(0))},
        {1, make(Kind::Tick, rc::gen::just(0), rc::gen::just(0))},
        {5, make(Kind::NewBox, inRange(0, 2), rc::gen::just(0))},
        {3, make(Kind::Rename, inRange(0, 4), rc::gen::just(0))},
        {1, make(Kind::NewForm, inRange(0, 2), rc::gen::just(0))},
        {1, make(Kind::Delete, rc::gen::just(0), rc::gen::just(0))},
        {3, make(Kind::Browse, inRange(0, 8), rc::gen::just(0))},
        {2, make(Kind::BrowseKey, inRange(0, 4), inRange(0, 2))},
        {3, make(Kind::Search, inRange(0, 6), rc::gen::just(0))},
        {1, make(Kind::Picture, inRange(0, 2), rc::gen::just(0))},
        {2, make(Kind::CategoryEdit, inRange(0, 3), inRange(0, 3))},
        {6, make(Kind::Language, rc::gen::just(0), rc::gen::just(0))},
        {10, make(Kind::Save, rc::gen::just(0), rc::gen::just(0))},
        {1, make(Kind::Reopen, rc::gen::just(0), rc::gen::just(0))},
        {4, typing(Kind::AnyText, inRange(0, 1000), anyText())},
        {3, make(Kind::List, rc::gen::just(0), rc::gen::just(0))},
        {4, make(Kind::ListRow, inRange(0, 20), rc::gen::just(0))},
        {3, make(Kind::SystemDigits, inRange(0, 4), inRange(0, 6))},
        {8, make(Kind::Programming, rc::gen::just(0), rc::gen::just(0))},
        {3, make(Kind::DecoderRead, inRange(0, 200), inRange(0, 256))},
        {3, make(Kind::TakeOver, inRange(0, 100), inRange(0, 256))},
        {3, make(Kind::Mapping, inRange(0, 14), inRange(2, 10))},
        {3, make(Kind::Measure, inRange(0, 3), rc::gen::just(0))},
        {2, make(Kind::InPause, rc::gen::just(0), rc::gen::just(0))},
        {5, make(Kind::Controller, rc::gen::just(0), rc::gen::just(0))},
        {2, make(Kind::ComPort, inRange(0, 8), rc::gen::just(0))},
        {5, make(Kind::End, inRange(0, 3), inRange(0, 3))},
        {2, make(Kind::OldFile, rc::gen::just(0), rc::gen::just(0))},
    });
}

// ---- the database the sequences start from ------------------------------------------------------

// Alpha (SX1), Beta (a four-digit DCC address), Genau (values the form shows rounded or not at
// all), Sigma (SX2), and with `pairs` two pairs of equal names as an import brings them.
std::string startingFile(bool pairs) {
    locodb::LocoEntry genau = loco("Genau", 40, 2);
    genau.number204 = 12345;
    genau.combo1246 = 3;
    genau.runningTime = 90;
    genau.totalRunningTime = 125;
    genau.number169 = "-5";
    genau.maxSpeed = -3;
    genau.category = 30;
    // Sigma: an SX2 loco, whose decoder's parameter list the form offers.
    locodb::LocoEntry sigma = loco("Sigma", 4321, 1);
    sigma.text14 = "DH10A";
    sigma.params0[1] = 21;
    sigma.params0[61] = 5;
    std::vector<locodb::LocoEntry> locos = {loco("Alpha", 5), loco("Beta", 1234, 5), genau, sigma};
    if (pairs) {
        for (int i = 0; i < 2; ++i) {
            locos.push_back(loco("Doppel", 10 + i));
            locos.push_back(loco("Zwilling", 20 + i, 3));
        }
    }
    std::string bytes = database(locos);
    const float point = 12.345f;  // shown with one decimal
    std::memcpy(&bytes[2 * locodb::kRecordSize + locodb::kSpeedPoints + 4], &point, 4);
    return bytes;
}

// ---- what the file holds ------------------------------------------------------------------------

struct FileLoco {
    locodb::LocoEntry e;
    float point2 = 0;
    std::string bytes;  // the record as read, encoded again
};

std::vector<FileLoco> fileLocosOf(const std::string& bytes) {
    std::vector<FileLoco> out;
    // A version-1.7 file holds no record of the current form (it is converted or not read).
    if (locodb::isV17Size(static_cast<int64_t>(bytes.size()))) return out;
    for (size_t i = 0; i + locodb::kRecordSize <= bytes.size(); i += locodb::kRecordSize) {
        FileLoco f;
        const auto* r = reinterpret_cast<const uint8_t*>(bytes.data()) + i;
        f.e = locodb::decodeEntry(r, static_cast<int32_t>(i / locodb::kRecordSize));
        std::memcpy(&f.point2, r + locodb::kSpeedPoints + 4, 4);
        // The record as a reading makes it (the total running time raised to the running time):
        // as a save writes it again.
        std::array<float, 32> points{};
        std::memcpy(&points[1], r + locodb::kSpeedPoints, 31 * 4);
        // Without the decoder parameters, which a take-over gives a loco (also one no longer
        // shown) and no save of the form touches.
        locodb::LocoEntry compared = f.e;
        compared.params0 = {};
        compared.params311 = {};
        compared.params900 = {};
        f.bytes.assign(locodb::kRecordSize, '\0');
        locodb::encodeEntry(compared, points, reinterpret_cast<uint8_t*>(&f.bytes[0]));
        out.push_back(f);
    }
    return out;
}

// The fields a save must write as the form showed them, side by side for a message.
std::string describe(const locodb::LocoEntry& e, float point2) {
    std::ostringstream o;
    o << "name '" << e.name << "' system " << int(e.decoderSystem) << " sx " << e.sxAddress << " second "
      << e.secondAddress << " at97 " << int(e.addressAt97) << " delay " << e.delay << " text14 '" << e.text14
      << "' runningTime " << e.runningTime << " text32 '" << e.text32 << "' number169 "
      << plat::parseIntPrefix(e.number169) << " maxSpeed " << e.maxSpeed << " timerCorrection "
      << e.timerCorrection << " number204 " << e.number204 << " sound '" << e.soundFile << "' picture '"
      << e.pictureFile << "' text841 '" << e.text841 << "' text99 '" << e.text99 << "' text192 '" << e.text192
      << "' flag1017 " << int(e.flag1017) << " category " << int(e.category) << " point2 " << point2;
    return o.str();
}

bool sameFields(const locodb::LocoEntry& a, float pa, const locodb::LocoEntry& b, float pb) {
    return describe(a, pa) == describe(b, pb);
}

// ---- what the screen shows -------------------------------------------------------------------

// The windows the sequences of this run had open at a check (or, for those that wait for their
// own buttons, while they waited).
std::set<int>& windowsSeen() {
    static std::set<int> seen;
    return seen;
}
void noteOpenWindows() {
    for (int w : plat::openWindows()) windowsSeen().insert(w);
}

// The decoder parameters of every loco, by name (those a take-over gives a loco).
using LocoParams = std::map<std::string, std::string>;
std::string paramsOf(const locodb::LocoEntry& e) {
    return std::string(e.params0.begin(), e.params0.end()) +
           std::string(e.params311.begin(), e.params311.end()) +
           std::string(e.params900.begin(), e.params900.end());
}
LocoParams memoryParams() {
    LocoParams p;
    for (const LokDbEintragDaten& e : LokDbListe) p[e.name] = paramsOf(e);
    return p;
}
LocoParams fileParams(const std::vector<FileLoco>& file) {
    LocoParams p;
    for (const FileLoco& f : file) p[f.e.name] = paramsOf(f.e);
    return p;
}

// ---- the sequence test ------------------------------------------------------------------------

class DurmaletSequences : public Durmalet {
  protected:
    void SetUp() override {
        Durmalet::SetUp();
        for (const char* f : {"LokDB_V4.Lang_EN", "LokDB_Prog_V4.Lang_EN", "Setup_V4.Lang_EN"})
            std::filesystem::copy_file(std::string(RXV_SOURCE_DIR) + "/data/" + f, folder_ + "/" + f);
        std::ofstream("LokDB_V3.pref", std::ios::binary) << "[Sprache]\r\nSprache = 1\r\n";
        minPasses = 2;
        answerFor = [this](const plat::RequesterCall& c) { return answerTo(c); };
        // Window 30 waits for a button: the earlier entry of each pair is deleted, once the
        // window's views have been checked as those of every window are after a step.
        QObject::connect(&pairGuard, &QTimer::timeout, [this] {
            if (!plat::windowExists(kDoppeltFenster)) return;
            noteOpenWindows();
            if (pairWindowProblem.empty()) pairWindowProblem = viewProblem("duplicate pair");
            QTest::mouseClick(plat::gadgetWidget(1283), Qt::LeftButton);
        });
        pairGuard.start(10);
    }
    void TearDown() override {
        pairGuard.stop();
        for (int w : {13, 22, 24, 28, 27, 26, 29, kLokListeFenster})
            if (plat::windowExists(w)) plat::closeWindow(w);
        SchnittstelleLaeuft = 0;
        lokdb::KcuVorhanden = 0;
        stopInterfaceThread(true);
        Durmalet::TearDown();
        Sprache = 1;
        for (std::string& k : KategorienTabelle) k.clear();
    }

    int answerTo(const plat::RequesterCall& c) {
        const std::string& t = c.title;
        if (c.kind != plat::RequesterKind::Message) return plat::IdCancel;
        const int buttons = c.flags & 0xF;
        // The end's questions about what waits unstored, but the form's (below): the step's
        // answer; a function mapping is never written (no decoder is there).
        if (buttons == plat::MbYesNoCancel && t != lokDbText(480)) {
            endQuestions.push_back(c.text);
            if (step.answer == 0) return plat::IdCancel;
            return step.answer == 2 && c.text.find(lokDbText(572)) == std::string::npos ? plat::IdYes
                                                                                        : plat::IdNo;
        }
        // The version-1.7 question at a start: converted or not as the step says.
        if (t == locodb::v17Title() && buttons == plat::MbYesNo)
            return step.answer == 2 ? plat::IdYes : plat::IdNo;
        // The programming windows' own questions and notes: the values read go into the loco they
        // were read for as the step's answer says; nothing is written to a decoder (none is there).
        if (t == progText(490) || t == progText(469)) {
            const bool takeOverAsked = c.text.find(lokDbText(571)) != std::string::npos;
            return takeOverAsked && step.answer == 2 ? plat::IdYes : plat::IdNo;
        }
        boxes.push_back(t);
        if (t == lokDbText(480)) {
            questions.push_back((c.flags & 0xF) == plat::MbYesNoCancel ? 3 : 2);
            if ((c.flags & 0xF) == plat::MbYesNoCancel)
                return step.answer == 0 ? plat::IdCancel : step.answer == 1 ? plat::IdNo : plat::IdYes;
            return step.answer == 2 ? plat::IdYes : plat::IdNo;
        }
        if (t == lokDbText(154) || t == lokDbText(283)) return plat::IdNo;  // no printing, no reset
        return plat::IdYes;
    }

    // The program started (again) on the file as it stands, showing the loco named (none for
    // "RXVMenu"); the interface thread is not needed and would make every language switch wait.
    void startProgram(const std::string& argument = "RXVMenu") {
        LokDbDateiName = locodb::kFileName;
        LokDbListe.clear();
        LokAngezeigt = 0;
        AktuellesDecoderSystem = 0;
        SystemArt = 1;
        lokDbEnded = false;
        RC_ASSERT(lokDbStartUp(argument));
        stopInterfaceThread(true);
        // The command station's format drives every decoder system: the test controller opens.
        lokDbSetBusValue(0, 110, 11);
        SchnittstelleLaeuft = 0;
        loop();
        noteAsShown();
    }

    // What the user sees in a field: a text, or a box's state.
    static std::string shown(int gadget) {
        if (gadget == 1003 || gadget == 1014 || gadget == 1017 || gadget == 1001)
            return "#" + std::to_string(plat::gadgetState(gadget));
        const std::string t = plat::gadgetText(gadget);
        return gadget == 1022 || gadget == 1124 ? plat::withDecimalPoint(t) : t;
    }

    // The loco the form shows: its record number, -1 for a new one.
    static int shownLoco() {
        if (!LokAngezeigt || LokDbAktuell < 0 || LokDbAktuell >= static_cast<int>(LokDbListe.size()))
            return -1;
        return LokDbListe[static_cast<size_t>(LokDbAktuell)].recordNumber;
    }

    // The record a save now writes: the shown loco as read (a new loco: an empty one, or, with the
    // new-loco box, the shown one as a copy), with what was typed as the form shows it.
    // `unfit` names a value shown that the record cannot hold (a save must refuse it).
    std::pair<locodb::LocoEntry, float> expectedRecord(const std::vector<FileLoco>& file,
                                                       std::string& unfit) const {
        locodb::LocoEntry e;
        float point = 0;
        const int from = shownLoco();
        if (from >= 0 && from < static_cast<int>(file.size())) {
            e = file[static_cast<size_t>(from)].e;
            point = file[static_cast<size_t>(from)].point2;
        }
        const auto text = [](const std::string& t) { return plat::trimBlanks(t); };
        const auto number = [](const std::string& t) { return plat::numberInText(t); };
        for (const auto& [g, t] : typed) {
            switch (g) {
                case 1000:
                    e.name = text(t);
                    break;
                case 1004:
                    e.delay = static_cast<int16_t>(number(t));
                    break;
                case 1005:
                    e.text14 = text(t);
                    break;
                case 1007:
                    e.runningTime = static_cast<int32_t>(number(t) * 60);
                    break;
                case 1008:
                    e.text32 = text(t);
                    break;
                case 1013:
                    if (number(t) < -128 || number(t) > 127) unfit = "number 169 " + t;
                    e.number169 = std::to_string(static_cast<int8_t>(number(t)));
                    break;
                case 1015:
                    if (number(t) < -32768 || number(t) > 32767) unfit = "top speed " + t;
                    e.maxSpeed = static_cast<int16_t>(number(t));
                    break;
                case 1016:
                    e.timerCorrection = static_cast<int32_t>(number(t));
                    break;
                case 1022:
                    e.number204 = std::llround(plat::parseDoublePrefix(text(t)) * 10000.0);
                    break;
                case 1023:
                    e.soundFile = text(t);
                    break;
                case 1059:
                    e.pictureFile = text(t);
                    break;
                case 1033:
                    e.text841 = text(t);
                    break;
                case 1010:
                    e.text99 = text(t);
                    break;
                case 1021:
                    e.text192 = text(t);
                    break;
                case 1124:
                    point = static_cast<float>(plat::parseDoublePrefix(text(t)));
                    break;
                case 1017:
                    e.flag1017 = static_cast<uint8_t>(t == "#1");
                    break;
                case 1014:
                    e.category = static_cast<uint8_t>(std::max(0, std::atoi(t.c_str() + 1)));
                    break;
                default:
                    break;
            }
        }
        if (typed.count(1002) || typed.count(1003)) {
            const int system = std::max(0, plat::gadgetState(1003));
            e.decoderSystem = static_cast<uint8_t>(system);
            e.addressAt97 = system != 0;
            const int16_t address = static_cast<int16_t>(plat::gadgetNumber(1002));
            (system != 0 ? e.secondAddress : e.sxAddress) = address;
            // The range each system of the installed file takes: SX1 0-111, "DCC 28 (1-127)" 1-127,
            // MM 1-255, SX2 and the four-digit DCC systems 1-9999.
            const int highest[] = {111, 9999, 127, 127, 127, 9999, 9999, 255, 255, 9999};
            const int64_t typedAddress = plat::gadgetNumber(1002);
            if (system <= 9 && (typedAddress < (system ? 1 : 0) || typedAddress > highest[system]))
                unfit = "address " + plat::gadgetText(1002) + " in system " + std::to_string(system);
        }
        return {e, point};
    }

    // What held before a step.
    struct Before {
        std::string bytes;
        std::vector<FileLoco> file;
        std::pair<locodb::LocoEntry, float> expected;  // what a save would write
        std::string unfit;                             // a value shown the record cannot hold
        bool newLoco = false;
        int shown = -1;
        bool typed = false, nameOnly = false;
        int typedNow = 0;                   // the field the step types into, 0 for none
        int typedAlso = 0;                  // a second one
        int refusedLetters = 0;             // letters the fields had refused before the step
        std::map<int, std::string> fields;  // what each field showed
        std::set<int> windows;              // the windows open beside the form
        std::vector<std::string> values;    // the values read into the open parameter or CV list
        bool valuesNotSaved = false;        // a loco holds decoder values the file does not
        LocoParams params;                  // every loco's decoder values in the program
        bool readNotTakenOver = false;      // the open parameter list holds values not taken over
        bool oldFile = false;               // the file is a version-1.7 one, left unconverted
    };
    std::map<int, std::string> typedBefore;  // `typed` before the step
    // What waited unstored as the step's end began (after the values it read or took over).
    struct AtEnd {
        bool valuesNotSaved = false, readNotTakenOver = false;
        LocoParams params;
    } atEnd;
    // The windows open beside the form, and the values read into the open programming list.
    static std::set<int> openWindows() {
        std::set<int> open;
        for (int w : {13, 21, 22, 24, 25, 26, 27, 29})
            if (plat::windowExists(w)) open.insert(w);
        return open;
    }
    static std::vector<std::string> listValues() {
        std::vector<std::string> v;
        const int column = plat::windowExists(26) ? 3 : plat::windowExists(29) ? 2 : -1;
        for (int r = 0; column >= 0 && r < plat::countGadgetItems(1264); ++r) {
            const std::string t = plat::gadgetItemText(1264, r, column);
            v.push_back(t == lokDbText(429) ? "(failed)" : t);
        }
        return v;
    }
    // One step as the user takes it.
    void take(const Step& s);
    // The field a step types into or sets (0: none).
    int typedGadget(const Step& s) const {
        switch (s.kind) {
            case Kind::Type:
                return s.a == 1000 && !plat::gadgetState(1001) ? 0 : s.a;
            case Kind::System:
                return 1003;
            case Kind::Category:
                return 1014;
            case Kind::Tick:
                return 1017;
            case Kind::Rename:
            case Kind::Search:
            case Kind::NewBox:
                return 1000;
            case Kind::Picture:
                return 1059;
            case Kind::AnyText:
                return anyTextField(s.a);
            case Kind::SystemDigits:
                return 1003;
            case Kind::Mapping:
            case Kind::TakeOver:
                // The SX2 loco's name typed to show it (a name typed after a rename is the loco's).
                return mappingTypesName() ? 1000 : 0;
            case Kind::End:
                return s.b > 0 && mappingTypesName() ? 1000 : 0;
            case Kind::Controller:
                // Opened over an empty name, the controller makes one up of a word and the address.
                return !plat::windowExists(24) && plat::trimBlanks(plat::gadgetText(1000)).empty() ? 1000 : 0;
            case Kind::InPause: {
                // Only where a list is open or its button opens one for the form's system.
                const int system = AktuellesDecoderSystem;
                const bool list = plat::windowExists(26) || plat::windowExists(29) || system == 1 ||
                                  (system >= 2 && system <= 6) || system == 9;
                // Programming refuses while the test controller is open.
                return list && !plat::windowExists(24) ? 1016 : 0;
            }
            default:
                return 0;
        }
    }
    // What the step typed, as the field shows it: taken whole, stopped at the field's width, or
    // refused with a box.
    void noteWhatWasTyped(const Step& s, const Before& b) {
        const int g = b.typedNow;
        if (g == 0 || shownLoco() != b.shown) return;
        const std::string now = shown(g);
        if (s.kind == Kind::SystemDigits) {
            // The address typed stays whole after a system of fewer digits was chosen.
            SEQ_ASSERT(shown(1002) == "9999", "typed '9999' into 1002, it shows '" + shown(1002) + "'");
            noteTyped(1002, shown(1002));
        }
        if (s.kind == Kind::Type || s.kind == Kind::InPause) {
            std::string value = s.kind == Kind::InPause ? "7x" : s.text;
            if (g == 1022 || g == 1124) value = plat::withDecimalPoint(value);
            const bool stopped = !now.empty() && value.compare(0, now.size(), now) == 0;
            // A letter the file cannot hold is refused where it is typed, with a word (or, by a
            // save, with a box).
            const QString storable = QString::fromStdString(value).remove(QChar(0x141));
            const bool said = !boxes.empty() || plat::refusedCharacterCount() > b.refusedLetters;
            const bool letterRefused = said && storable.startsWith(QString::fromStdString(now));
            SEQ_ASSERT(now == value || stopped || letterRefused || (now.empty() && !boxes.empty()),
                       "typed '" + value + "' into " + std::to_string(g) + ", it shows '" + now + "'");
        }
        if (s.kind == Kind::AnyText) {
            // A number field takes only the digits.
            auto* edit = qobject_cast<QLineEdit*>(plat::gadgetWidget(g));
            std::string meant = s.text;
            if (edit && edit->validator())
                meant.erase(
                    std::remove_if(meant.begin(), meant.end(), [](char c) { return c < '0' || c > '9'; }),
                    meant.end());
            // A letter outside the file's code page is refused as it is typed, with a word.
            const QString storable = QString::fromStdString(meant).remove(QChar(0x141));
            const bool refused =
                plat::refusedCharacterCount() > b.refusedLetters && now == storable.toStdString();
            SEQ_ASSERT(now != b.fields.at(g) || !boxes.empty() || now == meant || meant.empty() || refused,
                       "typed '" + s.text + "' into " + std::to_string(g) + ", it still shows '" + now + "'");
            // The programming fields hold what goes to a decoder, not the loco's record: no input
            // a save takes or a question is about.
            if (g == 1249 || g == 1254) return;
        }
        if (s.kind == Kind::Rename) {
            if (plat::gadgetText(1000).empty() || inputAnswer.empty()) return;
            if (!boxes.empty()) return;  // refused, with a box
            SEQ_ASSERT(
                plat::gadgetText(1000) == inputAnswer,
                "renamed to '" + inputAnswer + "', the name field shows '" + plat::gadgetText(1000) + "'");
        }
        if (s.kind == Kind::Picture) {
            SEQ_ASSERT(!boxes.empty() || plat::gadgetText(1059).size() <= size_t(locodb::kPictureFileWidth),
                       "a picture path longer than the record, without a word");
            if (!boxes.empty()) return;
        }
        noteTyped(g, now);
    }
    // The checks after it.
    void check(const Step& s, const Before& b);
    // The open loco list shows the locos of the list now, in its order; false (after the
    // failure) when not.
    void checkLocoList(const std::string& where);

    // The form's text fields a user can type into now, from its gadget table (the name box
    // searches as typed: its own steps type into it).
    static std::vector<int> textFields(bool shownOnly = true) {
        std::vector<int> fields;
        for (int g : plat::windowGadgets(kLokDbFenster)) {
            QWidget* w = plat::gadgetWidget(g);
            if (g == 1000 || !w || (shownOnly && (!w->isVisible() || !w->isEnabled()))) continue;
            if (auto* e = qobject_cast<QLineEdit*>(w); e && !e->isReadOnly()) fields.push_back(g);
            if (auto* c = qobject_cast<QComboBox*>(w); c && c->isEditable()) fields.push_back(g);
        }
        return fields;
    }
    static int anyTextField(int pick) {
        const std::vector<int> fields = textFields();
        return fields.empty() ? 0 : fields[static_cast<size_t>(pick) % fields.size()];
    }

    void retype(int gadget, const std::string& text) {
        QWidget* w = plat::gadgetWidget(gadget);
        if (!w || !w->isVisible()) return;
        QWidget* edit = w->focusProxy() ? w->focusProxy() : w;
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(edit, Qt::Key_Delete);
        loop();
        type(gadget, text);
    }
    void keys(int gadget, Qt::Key key, int times) {
        QWidget* w = plat::gadgetWidget(gadget);
        if (!w) return;
        w->setFocus();
        for (int i = 0; i < times; ++i) {
            QTest::keyClick(w, key);
            loop();
        }
    }
    void menu(int item) {
        wincheck::chooseMenuItem(kLokDbMenue, item);
        loop();
    }
    // The programming commands run only with an interface and a KCU, which the step stands in
    // for while it gives them (no request reaches a decoder in these steps).
    static void withInterface(const std::function<void()>& command) {
        const int8_t running = SchnittstelleLaeuft;
        SchnittstelleLaeuft = 1;
        lokdb::KcuVorhanden = 1;
        command();
        SchnittstelleLaeuft = running;
        lokdb::KcuVorhanden = 0;
    }

    // The fields the sequences type into or set, as the form shows them now.
    static std::vector<int> trackedFields() {
        std::vector<int> g;
        for (const FieldValues& f : typedFields()) g.push_back(f.gadget);
        for (int nr : {1003, 1014, 1017}) g.push_back(nr);
        for (const RecordTextField& f : kRecordTextFields)
            if (std::find(g.begin(), g.end(), f.gadget) == g.end()) g.push_back(f.gadget);
        return g;
    }
    // What the form shows as read (a loco shown, a form cleared): typing starts from here. A
    // name or address a cleared form keeps is the new loco's input.
    void noteAsShown() {
        typed.clear();
        asShown.clear();
        for (int g : trackedFields()) asShown[g] = shown(g);
        // Every other text field of the form too, whatever AnyText types into it.
        for (int g : textFields(false))
            if (!asShown.count(g)) asShown[g] = shown(g);
        if (shownLoco() < 0) {
            asShown[1000].clear();
            asShown[1002].clear();
            noteTyped(1000, shown(1000));
            noteTyped(1002, shown(1002));
        }
    }
    // A field shows `value`: input when it differs from what the form showed as read.
    void noteTyped(int g, const std::string& value) {
        if (value == asShown[g])
            typed.erase(g);
        else
            typed[g] = value;
    }

    // A value read into the parameter list (as a read of the decoder puts it there) unless one
    // waits there already, and taken over with `take`; over the list the step opens first when it
    // must.
    void takeOver(int row, int value, bool take) {
        openParameterList();
        if (!plat::windowExists(26)) return;
        if (!readValuesWaiting() && !plat::gadgetItemText(1264, row % 100, 1).empty())
            plat::setGadgetItemText(1264, row % 100, plat::zeroPad(value % 256, 3), 3);
        if (take) withInterface([this] { click(1268); });
    }

    // The parameter list opened for the SX2 loco (shown first when nothing typed would give way
    // to it), unless a programming list is open.
    void openParameterList() {
        if (plat::windowExists(26) || plat::windowExists(29)) return;
        if (mappingTypesName()) retype(1000, "Sigma");
        if (AktuellesDecoderSystem == 1) withInterface([this] { click(1255); });
    }

    // Such a step types the SX2 loco's name first: no programming list open, the form on
    // another system, nothing typed that would give way.
    bool mappingTypesName() const {
        return !plat::windowExists(26) && !plat::windowExists(29) && AktuellesDecoderSystem != 1 &&
               typed.empty() && locoNamed("Sigma") >= 0;
    }

    // Values read into the parameter list (column 3) that its stored values (column 2) do not hold.
    static bool readValuesWaiting() {
        if (!plat::windowExists(26) || plat::gadgetWindow(1264) != 26) return false;
        for (int r = 0; r < plat::countGadgetItems(1264); ++r) {
            const std::string v = plat::gadgetItemText(1264, r, 3);
            if (!v.empty() && v != lokDbText(429) &&
                plat::zeroPad(plat::numberInText(v), 3) != plat::gadgetItemText(1264, r, 2))
                return true;
        }
        return false;
    }

    QTimer pairGuard;
    std::string pairWindowProblem;          // what the check of window 30's views found, while it waited
    std::vector<std::string> endQuestions;  // the end's questions but the form's, this step
    bool ended = false;                     // the step ended the program (it started again)
    std::map<int, std::string> asShown;
    Step step;
    std::vector<std::string> boxes;    // the titles of the message boxes shown this step
    bool reopened = false;             // the step started the program again
    std::vector<int> questions;        // the question about unsaved input, 3- or 2-way, this step
    std::map<int, std::string> typed;  // field -> what it shows since the form last showed a loco
    std::string listRowClicked;        // the first column of the list row the step clicked
    bool rowClicked = false;           // the step clicked a row of the loco list
};

void DurmaletSequences::checkLocoList(const std::string& where) {
    if (!plat::windowExists(kLokListeFenster)) return;
    std::vector<std::string> rows, locos;
    for (int r = 0; r < plat::countGadgetItems(1188); ++r)
        if (!plat::gadgetItemText(1188, r, 0).empty()) rows.push_back(plat::gadgetItemText(1188, r, 0));
    for (const LokDbEintragDaten& e : LokDbListe) locos.push_back(e.name);
    std::string shown;
    for (const std::string& r : rows) shown += " '" + r + "'";
    SEQ_ASSERT(rows == locos, where + ": the loco list shows" + shown);
}

void DurmaletSequences::take(const Step& s) {
    switch (s.kind) {
        case Kind::Type:
            // A name is typed with the box for a new loco ticked, so that it does not search.
            if (s.a != 1000 || plat::gadgetState(1001)) retype(s.a, s.text);
            return;
        case Kind::System: {
            const int from = plat::gadgetState(1003);
            keys(1003, s.a > from ? Qt::Key_Down : Qt::Key_Up, std::abs(s.a - from));
            return;
        }
        case Kind::Category:
            keys(1014, Qt::Key_Down, s.a + 1);
            return;
        case Kind::Tick:
            click(1017);
            return;
        case Kind::NewBox:
            // Ticked, the box is followed by the new loco's name, as a user goes on.
            click(1038);
            if (plat::gadgetState(1001)) retype(1000, s.a == 0 ? "Kopie" : "Kopie 2");
            return;
        case Kind::Rename: {
            const char* names[] = {"Neuer Name", "Baureihe 212", "Beta", "Alpha"};
            inputAnswer = names[s.a % 4];
            menu(16);
            return;
        }
        case Kind::NewForm:
            if (s.a == 0)
                click(1063);
            else
                menu(2);
            return;
        case Kind::Delete:
            click(1064);
            return;
        case Kind::Browse: {
            const int buttons[] = {1070, 1071, 1072, 1073};
            if (s.a < 4)
                click(buttons[s.a]);
            else
                menu(12 + s.a - 4);
            return;
        }
        case Kind::BrowseKey: {
            const Qt::Key k[] = {Qt::Key_Left, Qt::Key_Right, Qt::Key_Home, Qt::Key_End};
            QWidget* w = s.b == 0 ? plat::gadgetWidget(1008) : plat::gadgetWidget(1065);
            w->setFocus();
            QTest::keyClick(w, k[s.a % 4]);
            loop();
            return;
        }
        case Kind::Search: {
            const char* names[] = {"Alpha", "Beta", "Genau", "Doppel", "Gamma", "Sigma"};
            retype(1000, names[s.a % 6]);
            return;
        }
        case Kind::Picture: {
            // Inside the installation folder, too long as a full path; or outside and too long.
            const std::string sub = "Lokbilder mit einem langen Ordnernamen fuer alle Bilder";
            std::filesystem::create_directories(folder_ + "/" + sub);
            std::ofstream(folder_ + "/" + sub + "/BR 01.jpg") << "x";
            fileAnswer =
                s.a == 0 ? folder_ + "/" + sub + "/BR 01.jpg" : "/tmp/" + std::string(90, 'p') + ".jpg";
            click(1058);
            fileAnswer.clear();
            return;
        }
        case Kind::CategoryEdit: {
            // A name typed and taken, the window closed; or left open, the name taken or not.
            menu(8);
            if (!plat::windowExists(kKategorienFenster)) return;
            clickRow(1242, "   0" + std::to_string(s.a + 1));
            QWidget* field = plat::gadgetWidget(1243);
            field->setFocus();
            QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
            type(1243, "Kat " + std::to_string(s.a));
            if (s.b == 2) return;
            click(1245);
            if (s.b == 1) return;
            plat::windowWidget(kKategorienFenster)->close();
            loop();
            return;
        }
        case Kind::Language:
            menu(Sprache == 1 ? 5 : 4);
            return;
        case Kind::Save:
            click(1062);
            return;
        case Kind::AnyText: {
            const int g = anyTextField(s.a);
            if (g == 0) return;
            QWidget* w = plat::gadgetWidget(g);
            QWidget* edit = w->focusProxy() ? w->focusProxy() : w;
            edit->setFocus();
            QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(edit, Qt::Key_Delete);
            type(g, s.text);
            return;
        }
        case Kind::List:
            if (plat::windowExists(kLokListeFenster))
                click(1190);
            else
                openLocoListWindow();
            loop();
            return;
        case Kind::ListRow: {
            if (!plat::windowExists(kLokListeFenster)) return;
            auto* list = static_cast<QTreeWidget*>(plat::gadgetWidget(1188));
            QTreeWidgetItem* item = list->topLevelItem(s.a % std::max(1, list->topLevelItemCount()));
            if (!item) return;
            listRowClicked = item->text(0).toStdString();
            rowClicked = true;
            list->scrollToItem(item);
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
            loop();
            return;
        }
        case Kind::Reopen:
            if (!typed.empty()) return;
            plat::closeWindow(kLokDbFenster);
            loop();
            startProgram();
            reopened = true;
            return;
        case Kind::SystemDigits: {
            // A system of four-digit addresses, its longest address typed, then one of fewer digits.
            const int longer[] = {1, 5, 6, 9}, shorter[] = {0, 2, 3, 4, 7, 8};
            const auto choose = [this](int system) {
                const int from = plat::gadgetState(1003);
                if (system != from)
                    keys(1003, system > from ? Qt::Key_Down : Qt::Key_Up, std::abs(system - from));
            };
            choose(longer[s.a % 4]);
            retype(1002, "9999");
            choose(shorter[s.b % 6]);
            return;
        }
        case Kind::Programming:
            withInterface([this] { click(1255); });
            return;
        case Kind::DecoderRead: {
            // The decoder's answer where a read puts it: column 3 of the parameter list, column 2
            // of the CV list, the row chosen.
            const int column = plat::windowExists(26) ? 3 : plat::windowExists(29) ? 2 : -1;
            if (column < 0 || plat::countGadgetItems(1264) == 0) return;
            const int row = s.a % plat::countGadgetItems(1264);
            if (plat::gadgetItemText(1264, row, 1).empty()) return;
            plat::setGadgetItemText(1264, row, plat::zeroPad(s.b % 256, 3), column);
            plat::setGadgetState(1264, row);
            return;
        }
        case Kind::TakeOver:
            takeOver(s.a, s.b, true);
            return;
        case Kind::Mapping:
            openParameterList();
            if (!plat::windowExists(26)) return;
            if (!plat::windowExists(27)) withInterface([this] { click(1269); });
            if (plat::windowExists(27) && s.b < 10) {
                // A bit of one row toggled, as a click in the grid toggles it.
                auto* grid = static_cast<QTreeWidget*>(plat::gadgetWidget(1275));
                const QRect cell = grid->visualRect(grid->model()->index(s.a % 14, s.b));
                QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
                loop();
            }
            return;
        case Kind::Measure:
            if (s.a < 2 || !plat::windowExists(22))
                click(1185);
            else
                wincheck::closeBox(22);
            loop();
            return;
        case Kind::InPause: {
            // The value window waits for its own buttons over the open list's first row; a letter
            // typed into the form's timer correction meanwhile is checked once it has closed.
            if (!plat::windowExists(26) && !plat::windowExists(29)) withInterface([this] { click(1255); });
            if (!plat::gadgetExists(1264) || plat::countGadgetItems(1264) == 0) return;
            plat::setGadgetState(1264, 0);
            QTimer::singleShot(0, [] {
                noteOpenWindows();
                QWidget* field = plat::gadgetWidget(1016);
                QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClick(field, Qt::Key_Delete);
                QTest::keyClicks(field, "7x");
                if (QWidget* cancel = plat::gadgetWidget(1279)) QTest::mouseClick(cancel, Qt::LeftButton);
            });
            withInterface([this] { click(1271); });
            return;
        }
        case Kind::Controller:
            // It drives the form's loco while open, the interface standing in as running.
            if (plat::windowExists(24)) {
                wincheck::closeBox(24);
                loop();
                SchnittstelleLaeuft = 0;
                return;
            }
            SchnittstelleLaeuft = 1;
            click(1211);
            if (!plat::windowExists(24)) SchnittstelleLaeuft = 0;
            return;
        case Kind::ComPort:
            if (plat::windowExists(13) && s.a >= 4) {
                wincheck::closeBox(13);
                loop();
                return;
            }
            if (!plat::windowExists(13)) menu(10);
            if (!plat::windowExists(13) || s.a >= 4) return;
            // A port's box ticked on the ports' tab, not taken.
            wincheck::chooseTab(117, 1);
            loop();
            click(166 + s.a);
            return;
        case Kind::End:
            // Values read (1) or taken over (2) first, as the user who ends at once has them.
            if (s.b > 0) takeOver(s.b * 37, s.b * 61, s.b == 2);
            // What waits unstored as the end begins.
            atEnd.params = memoryParams();
            atEnd.valuesNotSaved = atEnd.params != fileParams(fileLocosOf(readFile(locodb::kFileName)));
            atEnd.readNotTakenOver = readValuesWaiting() && shownLoco() >= 0;
            if (s.a == 0)
                menu(11);
            else if (s.a == 1)
                click(1066);
            else
                wincheck::closeBox(kLokDbFenster);
            loop();
            ended = lokDbEnded;
            if (!ended) return;
            startProgram();
            reopened = true;
            return;
        case Kind::OldFile: {
            // As a start after another program put the file there: what the form held is gone.
            plat::closeWindow(kLokDbFenster);
            loop();
            std::ofstream(locodb::kFileName, std::ios::binary)
                << readFile(std::string(RXV_FIXTURES_DIR) + "/lokdb_v17_two_records.dat");
            startProgram();
            reopened = true;
            return;
        }
    }
}

void DurmaletSequences::check(const Step& s, const Before& b) {
    std::ostringstream at;
    at << s;
    const std::string where = at.str();
    checkLocoList(where);
    // A language switch opens again every window it closed, with what it held.
    if (s.kind == Kind::Language) {
        SEQ_ASSERT(openWindows() == b.windows, where + ": the windows open are not those open before");
        SEQ_ASSERT(listValues() == b.values, where + ": the values read into the list are gone");
    }
    // Every open view shows what opening it anew would show, and every list, combo and title on
    // screen is a view's (the windows as they are open now, not the program's list of views).
    noteOpenWindows();
    const std::string viewed = viewProblem();
    SEQ_ASSERT(viewed.empty(), where + ": " + viewed);
    SEQ_ASSERT(pairWindowProblem.empty(), where + ", window 30 while it waited: " + pairWindowProblem);
    // The count and the position of the loco shown are the list's.
    SEQ_ASSERT(plat::gadgetText(1068) == std::to_string(LokDbListe.size()),
               where + ": the count shows " + plat::gadgetText(1068) + " of " +
                   std::to_string(LokDbListe.size()) + " locos");
    std::string position;
    for (size_t i = 0; i < LokDbListe.size(); ++i)
        if (static_cast<int>(LokDbListe[i].recordNumber) == shownLoco()) position = std::to_string(i + 1);
    SEQ_ASSERT(plat::gadgetText(1281) == position, where + ": the position shows '" + plat::gadgetText(1281) +
                                                       "', the shown loco is at '" + position + "'");
    // What a field shows is what its record can hold: no letter outside the file's code page,
    // and a timer correction that is a whole number or on its way to one.
    for (const RecordTextField& f : kRecordTextFields) {
        const std::string t = plat::gadgetText(f.gadget);
        SEQ_ASSERT(plat::cp1252ToUtf8(plat::utf8ToCp1252(t)) == t,
                   where + ": field " + std::to_string(f.gadget) + " shows '" + t + "'");
    }
    const std::string correction = plat::gadgetText(1016);
    SEQ_ASSERT(correction == "-" || (wholeNumber(correction) && correction.find(' ') == std::string::npos),
               where + ": the timer correction shows '" + correction + "'");
    if (rowClicked && listRowClicked.empty())
        SEQ_ASSERT(shownLoco() == b.shown && shown(1000) == b.fields.at(1000),
                   where + ": a row of no loco clicked, the form shows '" + plat::gadgetText(1000) + "'");
    if (s.kind == Kind::ListRow && !listRowClicked.empty()) {
        // A row names a loco: it is shown, unless the user kept the form's input (Cancel, or a
        // save offered that was refused).
        bool kept = false;
        for (const std::string& t : boxes) kept = kept || (t != lokDbText(480) && t != lokDbText(450));
        kept = kept || (!questions.empty() && step.answer == 0);
        // The row of the loco shown leaves the form as it is (a rename typed stays).
        const bool wasShown = LokAngezeigt && LokDbAktuell >= 0 &&
                              LokDbListe[static_cast<size_t>(LokDbAktuell)].recordNumber == b.shown;
        if (!kept)
            SEQ_ASSERT(LokAngezeigt && LokDbAktuell >= 0 &&
                           LokDbListe[static_cast<size_t>(LokDbAktuell)].name == listRowClicked &&
                           (wasShown || plat::gadgetText(1000) == listRowClicked),
                       where + ": the row '" + listRowClicked + "' clicked, the form shows '" +
                           plat::gadgetText(1000) + "'");
    }
    const std::string afterBytes = readFile(locodb::kFileName);
    const std::vector<FileLoco> after = fileLocosOf(afterBytes);
    const std::vector<std::string>& titles = boxes;
    const auto askedTitle = [&titles](int text) {
        return std::find(titles.begin(), titles.end(), lokDbText(text)) != titles.end();
    };
    // Boxes that say why something was not done (not the questions a user answers).
    bool refused = false;
    for (const std::string& t : titles) refused = refused || (t != lokDbText(450) && t != lokDbText(480));
    const bool written = afterBytes != b.bytes;
    // A question about unsaved input answered so that the form went on: the input dropped, or
    // saved (a save it offers may be refused, and the form stays).
    bool left = false, saveOffered = false;
    for (int q : questions) {
        left = left || (q == 3 ? step.answer == 1 : step.answer == 2);
        saveOffered = saveOffered || (q == 3 && step.answer == 2);
    }
    // A save that ran (the file may hold the loco as shown already) shows the loco as read.
    const bool saved = (s.kind == Kind::Save || saveOffered) && !refused;
    const bool deleted = written && s.kind == Kind::Delete && askedTitle(151);
    std::set<std::string> names, namesBefore;
    for (const FileLoco& f : after) names.insert(f.e.name);
    for (const FileLoco& f : b.file) namesBefore.insert(f.e.name);
    const bool pairsBefore = namesBefore.size() != b.file.size();

    if (s.kind == Kind::End) {
        // An end that came asked about everything the user entered and has not stored (one that
        // was kept may stop at the first question); what it saved is in the file, and nothing
        // else was written.
        const bool formAsked = !questions.empty() || !ended;
        std::string typedFields;
        for (const auto& [g, t] : typedBefore) typedFields += " " + std::to_string(g) + "='" + t + "'";
        SEQ_ASSERT(!b.typed || formAsked,
                   where + ": the end dropped the form's input, asking nothing:" + typedFields);
        SEQ_ASSERT(!atEnd.valuesNotSaved || formAsked,
                   where + ": the end dropped decoder values taken over and not saved, asking nothing");
        bool readAsked = false;
        for (const std::string& q : endQuestions)
            readAsked = readAsked || q.find(withHashes(lokDbText(570), {""}).substr(0, 20)) == 0;
        SEQ_ASSERT(!ended || !atEnd.readNotTakenOver || readAsked,
                   where + ": the end dropped values read and not taken over, asking nothing");
        SEQ_ASSERT(ended || !questions.empty() || !endQuestions.empty(),
                   where + ": the program did not end, asking nothing");
        if (ended && saveOffered && !atEnd.readNotTakenOver && !b.oldFile) {
            const LocoParams now = fileParams(after);
            for (const auto& [name, params] : atEnd.params)
                SEQ_ASSERT(now.count(name) == 0 || now.at(name) == params,
                           where + ": the decoder values of " + name + " the end saved are not in the file");
        }
        if (ended && !saveOffered && !b.oldFile)
            SEQ_ASSERT(afterBytes == b.bytes, where + ": the end wrote the database, nobody said save");
    }
    if (reopened && (s.kind == Kind::OldFile || b.oldFile)) {
        // The old file the step put in place, or found at the start it made: converted as the
        // user agreed, or not read and kept.
        const std::string now = readFile(locodb::kFileName);
        if (step.answer == 2) {
            SEQ_ASSERT(now.size() == 2u * locodb::kRecordSize && LokDbListe.size() == 2,
                       where + ": the old file converted into " + std::to_string(now.size()) + " bytes, " +
                           std::to_string(LokDbListe.size()) + " locos");
        } else {
            SEQ_ASSERT(now == readFile(std::string(RXV_FIXTURES_DIR) + "/lokdb_v17_two_records.dat"),
                       where + ": the old file left unconverted changed");
            SEQ_ASSERT(LokDbListe.empty(), where + ": " + std::to_string(LokDbListe.size()) +
                                               " locos read from an old file left unconverted");
        }
        noteAsShown();
        return;
    }
    // An old file left unconverted is never read as locos, nor written over.
    if (b.oldFile && !reopened)
        SEQ_ASSERT(afterBytes == b.bytes, where + ": the old file left unconverted was written over");
    if (reopened && locodb::isV17Size(static_cast<int64_t>(afterBytes.size())))
        SEQ_ASSERT(LokDbListe.empty(), where + ": " + std::to_string(LokDbListe.size()) +
                                           " locos read from an old file left unconverted");

    if (written) SEQ_ASSERT(names.size() == after.size(), where + ": a name stands twice in the file");
    if (written && s.kind == Kind::End && !b.typed) {
        // The end saved the list as the program held it: every loco as it was but for its
        // decoder values (compared above).
        std::multiset<std::string> old, now;
        for (const FileLoco& f : b.file) old.insert(f.bytes);
        for (const FileLoco& f : after) now.insert(f.bytes);
        if (!pairsBefore)
            SEQ_ASSERT(now == old, where + ": the end's save changed a loco, or lost or added one");
    } else if (written && !deleted) {
        // A save: the loco as the form showed it, every other loco as it was, one more only for
        // a new loco.
        auto saved = std::find_if(after.begin(), after.end(),
                                  [&](const FileLoco& f) { return f.e.name == b.expected.first.name; });
        SEQ_ASSERT(saved != after.end(), where + ": no loco '" + b.expected.first.name + "' saved");
        SEQ_ASSERT(b.unfit.empty(), where + ": saved with " + b.unfit + ", which the record cannot hold");
        // A pair settled in window 30 may have taken the shown loco's own entry, as chosen there.
        if (!pairsBefore || namesBefore.count(b.expected.first.name) == 0)
            SEQ_ASSERT(sameFields(saved->e, saved->point2, b.expected.first, b.expected.second),
                       where + ": saved\n  " + describe(saved->e, saved->point2) + "\n  as shown\n  " +
                           describe(b.expected.first, b.expected.second));
        std::multiset<std::string> old, now;
        for (const FileLoco& f : b.file)
            if (b.newLoco || f.e.recordNumber != b.shown) old.insert(f.bytes);
        for (const FileLoco& f : after)
            if (&f != &*saved) now.insert(f.bytes);
        if (pairsBefore) {
            for (const std::string& r : now) SEQ_ASSERT(old.count(r) > 0, where + ": another loco changed");
        } else {
            SEQ_ASSERT(now == old, where + ": another loco changed, or a loco was lost or added");
        }
    } else if (deleted) {
        SEQ_ASSERT(after.size() < b.file.size(), where + ": nothing deleted");
        if (!pairsBefore)
            SEQ_ASSERT(after.size() + 1 == b.file.size(), where + ": more than one loco deleted");
    } else if (s.kind == Kind::Save) {
        // Nothing written: the user was told why, or the file holds the loco as shown already.
        bool same = false;
        for (const FileLoco& f : after)
            same = same || sameFields(f.e, f.point2, b.expected.first, b.expected.second);
        SEQ_ASSERT(refused || same, where + ": nothing written and nothing said");
    }
    if (reopened) {
        RC_ASSERT(LokDbListe.size() == after.size());
        for (const LokDbEintragDaten& e : LokDbListe) RC_ASSERT(names.count(e.name) > 0);
    }

    const int shownNow = shownLoco();
    if (written || left || saved) {
        // Saved, deleted, or gone on as the user said: the form shows what it read.
        noteAsShown();
        return;
    }
    const bool nameStep = s.kind == Kind::Search;
    if (b.typed && !(nameStep && b.nameOnly))
        SEQ_ASSERT(shownNow == b.shown, where + ": the form shows another loco and nobody asked");
    if (shownNow == b.shown && !reopened && s.kind != Kind::NewForm && s.kind != Kind::Delete) {
        // Nobody let the form go: every field shows what it showed, typed or read, but the one
        // the step typed into.
        for (const auto& [g, t] : b.fields)
            if (g != b.typedNow && g != b.typedAlso)
                SEQ_ASSERT(shown(g) == t, where + ": field " + std::to_string(g) + " shows '" + shown(g) +
                                              "', it showed '" + t + "'" + (typed.count(g) ? ", typed" : ""));
    }
    if (shownNow != b.shown || reopened || (s.kind == Kind::NewForm && !b.typed))
        noteAsShown();
    else if (nameStep)
        noteTyped(1000, shown(1000));  // kept: the form's loco's (new) name
}

RC_GTEST_FIXTURE_PROP(DurmaletSequences, WhatIsSavedIsWhatTheFormShowsOrTheUserIsTold, ()) {
    const bool pairs = *rc::gen::weightedElement<bool>({{3, false}, {1, true}});
    // Up to about 8 steps in the first sequences and 28 in the last ones (not none at first, as
    // the size that grows with the sequences would give); each step drawn at full size, so that
    // every field and value is as likely in a short sequence as in a long one.
    const auto steps = *rc::gen::withSize([](int size) {
        return rc::gen::resize(8 + size / 5,
                               rc::gen::container<std::vector<Step>>(rc::gen::resize(100, stepGen())));
    });
    // Mostly a loco shown at start, as the control desk's name starts the program.
    const std::string shownAtStart = *rc::gen::weightedElement<std::string>(
        {{1, "RXVMenu"}, {2, "Alpha"}, {2, "Beta"}, {2, "Genau"}, {2, "Sigma"}});
    // The loco list open from the start in half the sequences: every step is then checked
    // against it.
    const bool listOpen = *rc::gen::arbitrary<bool>();
    std::ofstream(locodb::kFileName, std::ios::binary) << startingFile(pairs);
    startProgram(shownAtStart);
    if (listOpen) openLocoListWindow();
    for (const Step& s : steps) {
        step = s;
        listRowClicked.clear();
        rowClicked = false;
        boxes.clear();
        questions.clear();
        endQuestions.clear();
        pairWindowProblem.clear();
        reopened = false;
        ended = false;
        Before b;
        b.bytes = readFile(locodb::kFileName);
        b.file = fileLocosOf(b.bytes);
        b.expected = expectedRecord(b.file, b.unfit);
        b.newLoco = shownLoco() < 0 || plat::gadgetState(1001);
        b.shown = shownLoco();
        b.typed = !typed.empty();
        typedBefore = typed;
        b.nameOnly = typed.size() == 1 && typed.count(1000);
        b.typedNow = typedGadget(s);
        if (s.kind == Kind::SystemDigits) b.typedAlso = 1002;
        b.refusedLetters = plat::refusedCharacterCount();
        b.windows = openWindows();
        b.values = listValues();
        b.params = memoryParams();
        b.valuesNotSaved = b.params != fileParams(b.file);
        b.readNotTakenOver = readValuesWaiting() && shownLoco() >= 0;
        b.oldFile = locodb::isV17Size(static_cast<int64_t>(b.bytes.size()));
        for (int g : trackedFields()) b.fields[g] = shown(g);
        if (b.typedNow) b.fields[b.typedNow] = shown(b.typedNow);
        take(s);
        if (std::getenv("DSEQ_TRACE")) {
            std::ostringstream o;
            o << s;
            std::string w;
            for (int x : plat::openWindows()) w += " " + std::to_string(x);
            std::fprintf(stderr, "STEP %s windows%s\n", o.str().c_str(), w.c_str());
        }
        // The settings window's take starts the interface thread: the sequences do without it.
        stopInterfaceThread(true);
        noteWhatWasTyped(s, b);
        check(s, b);
    }
}

// The sequences of this run had every window of the program's window table open at a check, or
// while it waited for its own buttons (the progress window 23 is the programming sequences', the
// start notice 68 is open at every start): the generator reaches every view.
TEST_F(DurmaletSequences, TheSequencesOpenedEveryWindow) {
    if (windowsSeen().empty()) GTEST_SKIP() << "the sequences did not run in this process";
    for (const wincheck::WindowOpening& w : durmaletWindows())
        if (w.window > 0 && w.window != 23 && w.window != kStartFenster)
            EXPECT_TRUE(windowsSeen().count(w.window)) << w.name << " (window " << w.window << ")";
}

}  // namespace

RXV_GUI_TEST_MAIN
