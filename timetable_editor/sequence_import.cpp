// Copying a range of one sequence into another, within the timetable or from another
// timetable file (window 55).
#include <array>
#include <vector>

#include "platform/files.h"
#include "platform/gui.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "timetable_editor/action_grid.h"
#include "timetable_editor/commands.h"
#include "timetable_editor/dialog_loop.h"
#include "timetable_editor/editor_preferences.h"
#include "timetable_editor/editor_state.h"
#include "timetable_editor/frame.h"
#include "timetable_editor/timetable_io.h"
#include "timetable_editor/timetable_model.h"

// The file an import with ausDatei set reads from; it must be set before SequenzImportierenPr is
// called.
std::string SequenzImportQuelle;

namespace {

int lastImportSource = 0;  // the source sequence of the previous import in this run

// The fields start with the options of the previous import, where 0 means none yet: then both
// start actions are 1 and the end is kActionCount.
void openImportWindow(int ausDatei) {
    plat::openWindow(kDialogWindow, 0, 0, 200, 270, fahrplanText(ausDatei ? 166 : 167),
                     plat::WinSystemMenu | plat::WinTitleBar | plat::WinWindowCentered | plat::WinModal,
                     kEditorWindow);
    plat::useGadgetList(kDialogWindow);
    const SequenceImportOptions& k = editorPreferences.kopie;
    const auto field = [](int nr, int x, int y, int w, int length, const std::string& text) {
        plat::stringGadget(nr, x, y, w, 18, text, plat::GfNumeric);
        plat::setStringMaxLength(nr, length);
    };
    plat::textGadget(-1, 10, 10, 90, 16, fahrplanText(168));
    plat::textGadget(-1, 105, 10, 90, 16, fahrplanText(169));
    std::string source, target;
    // From a file the selected sequence is the target; within the timetable it is the source, and
    // the target defaults to the one after it.
    if (ausDatei) {
        target = std::to_string(GewaehlteSequenz);
        if (lastImportSource > 0) source = std::to_string(lastImportSource);
    } else {
        source = std::to_string(GewaehlteSequenz);
        target = std::to_string(k.nachSeq ? k.nachSeq : GewaehlteSequenz + 1);
    }
    field(450, 35, 28, 30, 2, source);
    field(451, 130, 28, 30, 2, target);
    plat::textGadget(-1, 10, 55, 90, 16, fahrplanText(170));
    plat::textGadget(-1, 105, 55, 90, 16, fahrplanText(171));
    plat::textGadget(-1, 10, 110, 80, 16, fahrplanText(172));
    field(452, 30, 73, 40, 4, k.vonAkt ? std::to_string(k.vonAkt) : "1");
    field(453, 125, 73, 40, 4, k.nachAkt ? std::to_string(k.nachAkt) : "1");
    field(454, 30, 128, 40, 4, k.bisAkt ? std::to_string(k.bisAkt) : std::to_string(kActionCount));
    plat::textGadget(-1, 100, 97, 95, 16, fahrplanText(173));
    const auto box = [](int nr, int x, int y, int w, int text, int8_t on) {
        plat::checkBoxGadget(nr, x, y, w, 18, fahrplanText(text));
        plat::setGadgetState(nr, on ? 1 : 0);
    };
    box(455, 100, 115, 90, 174, k.timer);
    box(456, 100, 133, 90, 175, k.zaehler);
    box(457, 100, 151, 90, 176, k.flagge);
    plat::textGadget(-1, 40, 172, 150, 16, fahrplanText(177));
    box(458, 40, 190, 120, 178, k.lokName);
    box(459, 40, 210, 140, 179, k.bezeichnung);
    plat::buttonGadget(460, 10, 238, 80, 26, fahrplanText(156));
    plat::buttonGadget(461, 110, 238, 80, 26, fahrplanText(157));
    plat::useGadgetList(kEditorWindow);
    // The cursor goes to the sequence number that is not taken from the selection.
    plat::setActiveGadget(ausDatei ? 450 : 451);
}

// Gives the sequence's action 0, making it if needed. It can still be null, so callers test it.
ListenVerweis headOf(int sequenz) {
    ListenVerweis h = timetableAction(sequenz, 0);
    if (!h) h = createTimetableAction(sequenz, 0);
    return h;
}

}  // namespace

// Works in three stages: the loop checks the input and changes no timetable action, then the range
// is copied, then the head's loco and sequence names. The result is 0 for success, cancel and
// failure alike.
int SequenzImportierenPr(int ausDatei) {
    if (plat::windowExists(kDialogWindow)) return 0;
    openImportWindow(ausDatei);
    int source = 0, target = 0, von = 0, nach = 0, bis = 0;
    // From a file: the records of the source sequence, by action number, and the loco name
    // (L) and sequence name (N) of its action 0.
    std::array<const FahrplanAktionDaten*, kTimetableIndexActions> imported{};
    std::string importedLoco, importedName;
    // Reads the file anew at each accepted OK, since the source sequence may have changed after a
    // refusal. All earlier results are emptied first, as imported points into SequenzImportListe.
    const auto readImport = [&]() {
        std::vector<std::string> lines;
        SequenzImportListe.clear();
        SequenzImportAktuell = nullptr;
        imported.fill(nullptr);
        importedLoco.clear();
        importedName.clear();
        if (plat::readLines(plat::resolvePath(SequenzImportQuelle), lines) != plat::FileStatus::Ok)
            return false;
        // Must be set before the lines are read: FahrplanZeileLesenPr in import mode drops each
        // line of another sequence.
        ImportSequenz = source;
        for (const std::string& line : lines) FahrplanZeileLesenPr(line, 1);
        bool first = true;
        for (const FahrplanAktionDaten& a : SequenzImportListe) {
            // Action 0 counts as the head only when it is the first record of the sequence.
            if (first && a.aktion == 0) {
                importedLoco = a.gruppe;
                importedName = a.kommandoText;
            }
            first = false;
            // If an action number occurs twice, the later line wins.
            if (a.aktion > 0 && a.aktion < kTimetableIndexActions) imported[size_t(a.aktion)] = &a;
        }
        return true;
    };
    // One way to the source for both cases; null means that there is no such action.
    const auto sourceAction = [&](int h) -> const FahrplanAktionDaten* {
        if (h < 0 || h >= kTimetableIndexActions) return nullptr;
        return ausDatei ? imported[size_t(h)] : timetableAction(source, h);
    };
    const auto outside = [](int n, int hi) { return n < 1 || n > hi; };
    for (;;) {
        int gadget = -1;
        const DialogEvent e = waitDialogEvent(kDialogWindow, 460, 461, gadget);
        if (e == DialogEvent::Cancel) {
            if (plat::windowExists(kDialogWindow)) plat::closeWindow(kDialogWindow);
            return 0;
        }
        if (e != DialogEvent::Ok) continue;
        source = fieldNumber(450);
        target = fieldNumber(451);
        von = fieldNumber(452);
        nach = fieldNumber(453);
        bis = fieldNumber(454);
        // Each check overwrites the one before, so with several wrong fields only the last is
        // reported: source 0 and end 0 together report the end.
        int field = 0;
        std::string reason;
        if (outside(source, kEditorSequences))
            field = 450, reason = outsideRange(182, plat::gadgetText(450), kEditorSequences);
        if (outside(target, kEditorSequences))
            field = 451, reason = outsideRange(183, plat::gadgetText(451), kEditorSequences);
        // The same number is allowed from a file, where source and target are different sequences.
        // A source out of range keeps its own message.
        if (!ausDatei && !outside(source, kEditorSequences) && source == target)
            field = 451, reason = fahrplanText(184) + "\n" + fahrplanText(185);
        if (outside(von, kActionCount))
            field = 452, reason = outsideRange(186, plat::gadgetText(452), kActionCount);
        if (outside(nach, kActionCount))
            field = 453, reason = outsideRange(187, plat::gadgetText(453), kActionCount);
        if (outside(bis, kActionCount))
            field = 454, reason = outsideRange(188, plat::gadgetText(454), kActionCount);
        if (field) {
            refuseField(field, reason);
            continue;
        }
        // A file that cannot be read (any more) imports nothing and changes nothing.
        if (ausDatei && !readImport()) {
            plat::closeWindow(kDialogWindow);
            return 0;
        }
        // Shifted jump targets (JA, NEIN, an action number in value 1) must stay actions of
        // the target sequence.
        const int d = nach - von;
        bool leaves = false;
        for (int h = von; h <= bis && d != 0 && !leaves; ++h) {
            const FahrplanAktionDaten* a = sourceAction(h);
            // Actions that would land outside the target are not copied, so their jumps need no
            // check.
            if (!a || outside(h + d, kActionCount)) continue;
            // JA and NEIN move together; a NEIN of 0 is no target and stays 0.
            if (a->ja > 0 &&
                (outside(a->ja + d, kActionCount) || (a->nein > 0 && outside(a->nein + d, kActionCount))))
                leaves = true;
            // With d = -5, a value of 3 would become -2 and the import is refused.
            if (a->bezeichnung1 == "Akt" && outside(editorNumber(a->wert1Text) + d, kActionCount))
                leaves = true;
        }
        if (leaves) {
            // The window stays open, so the user can choose another start in the target.
            refuseField(453, fahrplanText(391), true);
            continue;
        }
        break;
    }
    // Kept only after all checks have passed, and before the window closes, because the check
    // boxes are read from it.
    SequenceImportOptions& k = editorPreferences.kopie;
    k.nachSeq = int8_t(target);
    k.vonAkt = int16_t(von);
    k.nachAkt = int16_t(nach);
    k.bisAkt = int16_t(bis);
    k.timer = plat::gadgetState(455) != 0;
    k.zaehler = plat::gadgetState(456) != 0;
    k.flagge = plat::gadgetState(457) != 0;
    k.lokName = plat::gadgetState(458) != 0;
    k.bezeichnung = plat::gadgetState(459) != 0;
    lastImportSource = source;
    plat::closeWindow(kDialogWindow);
    plat::pauseKeepingEvents(0);
    const int d = nach - von;
    const FahrplanAktionDaten* targetHead = timetableAction(target, 0);
    // Starts as the target's own loco name, blank if the target has no head yet.
    std::string loco = targetHead ? targetHead->gruppe : std::string(), name;
    if (ausDatei) {
        loco = importedLoco;
        name = importedName;
    }
    // Must come before the first deletion below.
    rememberSequenceForUndo(target);
    std::vector<FahrplanAktionDaten> sources;  // copies: the target may be the source's neighbour
    // Gaps in the source keep their place as empty records marked false, so that index h - von
    // always belongs to action h.
    std::vector<bool> present;
    for (int h = von; h <= bis; ++h) {
        const FahrplanAktionDaten* a = sourceAction(h);
        present.push_back(a != nullptr);
        sources.push_back(a ? *a : FahrplanAktionDaten{});
    }
    for (int h = von; h <= bis; ++h) {
        const int t = h + d;
        // What falls beyond the target's last action is dropped: 1 to 3 copied to kActionCount
        // leaves only the first.
        if (t < 1 || t > kActionCount) continue;
        // The old action goes even where the source has none, so gaps are copied as gaps.
        deleteTimetableAction(target, t);
        if (!present[size_t(h - von)]) continue;
        ListenVerweis a = createTimetableAction(target, t);
        if (!a) continue;
        *a = sources[size_t(h - von)];
        // The copied record still carries the source's sequence and number; both must name its new
        // place.
        a->sequenz = int16_t(target);
        a->aktion = int16_t(t);
        // The loop above has already made sure that the shifted targets stay in range.
        if (d != 0 && a->ja > 0) {
            a->ja = int16_t(a->ja + d);
            if (a->nein > 0) a->nein = int16_t(a->nein + d);
        }
        // With its box ticked, such an action refers to the target sequence: copied to sequence 7,
        // its value 1 becomes "7".
        if ((a->bezeichnung1 == "Tmr" && k.timer) || (a->bezeichnung1 == "Zlr" && k.zaehler) ||
            (a->bezeichnung1 == "Flg" && k.flagge))
            a->wert1Text = std::to_string(target);
        else if (a->bezeichnung1 == "Akt" && d != 0)
            a->wert1Text = std::to_string(plat::parseIntPrefix(a->wert1Text) + d);
        if (a->bezeichnung2 == "Lok" && !k.lokName) a->parameterWert2 = loco;
    }
    if (k.lokName) {
        if (!ausDatei) {
            if (const FahrplanAktionDaten* sh = timetableAction(source, 0)) {
                // The name is copied out before headOf may create a record.
                const std::string l = sh->gruppe;
                if (ListenVerweis th = headOf(target)) th->gruppe = l;
            }
        } else if (ListenVerweis th = headOf(target)) {
            th->gruppe = loco;
        }
    }
    if (k.bezeichnung) {
        // Within the timetable a source without a head leaves the target's name as it is, rather
        // than blanking it.
        bool have = ausDatei != 0;
        if (!ausDatei)
            if (const FahrplanAktionDaten* sh = timetableAction(source, 0))
                have = true, name = sh->kommandoText;
        if (have)
            if (ListenVerweis th = timetableAction(target, 0)) th->kommandoText = name;
    }
    FahrplanGeaendert = 1;
    // The grid and the chooser's list follow the timetable as views.
    if (target == GewaehlteSequenz) SequenzAnzeigenPr();
    return 0;
}
