/*
 * Creates, compares, copies and removes timetable records, and prepares numbers and texts for
 * their fields. The list owns the records, while the index and FahrplanAktuelleAktion only point
 * into it, so every removal here must also clear or redirect those pointers. GewaehlteSequenz and
 * AktionsGitterZeile decide what the copy and the one-sequence deletion act on.
 */
#include "timetable_editor/timetable_model.h"

#include <algorithm>
#include <tuple>

#include "layout/services.h"
#include "platform/text.h"
#include "timetable_editor/action_grid.h"
#include "timetable_editor/editor_state.h"

ListenVerweis createTimetableAction(int sequenz, int aktion) {
    if (sequenz < 0 || sequenz >= kTimetableIndexSequences || aktion < 0 || aktion >= kTimetableIndexActions)
        return nullptr;
    FahrplanAktionListe.emplace_back();
    FahrplanAktionDaten& a = FahrplanAktionListe.back();
    a.sequenz = static_cast<int16_t>(sequenz);
    a.aktion = static_cast<int16_t>(aktion);
    // Only the record is passed, so its sequence and action must be set before this call.
    indexTimetableAction(&a);
    FahrplanAktuelleAktion = &a;
    return &a;
}

int editorNumber(const std::string& text) {
    // Clamped while still 64 bits wide: "4294967297" gives 1000000000, where narrowing first would
    // give 1.
    const int64_t v = plat::parseIntPrefix(text);
    return static_cast<int>(std::clamp<int64_t>(v, -kEditorNumberBound, kEditorNumberBound));
}

std::string textWithoutCommas(std::string text) {
    std::replace(text.begin(), text.end(), ',', ' ');
    return text;
}

bool sameAction(const FahrplanAktionDaten& x, const FahrplanAktionDaten& y) {
    const auto fields = [](const FahrplanAktionDaten& a) {
        // The tuples hold references, so no strings are copied. A field added to the record must
        // be added here too, or differences in it go unnoticed.
        return std::tie(a.sequenz, a.aktion, a.kommando, a.maske, a.ja, a.nein, a.gruppe, a.kommandoText,
                        a.buchstabe1, a.buchstabe2, a.bezeichnung1, a.wert1, a.objektName, a.wert1Text,
                        a.bezeichnung2, a.parameterWert2, a.bezeichnung3, a.wert3, a.kommentar);
    };
    return fields(x) == fields(y);
}

namespace {

void emptyIndexEntry(int sequenz, int aktion) {
    if (sequenz < 0 || sequenz >= kTimetableIndexSequences || aktion < 0 || aktion >= kTimetableIndexActions)
        return;
    // One flat row per sequence: sequence 2, action 5 lies at 2 * kTimetableIndexActions + 5.
    // Without the range test above, a large action would clear an entry of a later sequence.
    FahrplanAktionIndex[static_cast<size_t>(sequenz * kTimetableIndexActions + aktion)] = nullptr;
}

}  // namespace

void deleteTimetableAction(int sequenz, int aktion) {
    ListenVerweis a = timetableAction(sequenz, aktion);
    if (!a) return;
    emptyIndexEntry(sequenz, aktion);
    // Searches by address, so a second record with the same numbers stays in the list.
    for (auto it = FahrplanAktionListe.begin(); it != FahrplanAktionListe.end(); ++it)
        if (&*it == a) {
            FahrplanAktionListe.erase(it);
            break;
        }
    if (FahrplanAktuelleAktion == a)
        FahrplanAktuelleAktion = FahrplanAktionListe.empty() ? nullptr : &FahrplanAktionListe.front();
}

int AktionenLoeschenPr(uint8_t nur_aktuelle) {
    if (nur_aktuelle) {
        for (auto it = FahrplanAktionListe.begin(); it != FahrplanAktionListe.end();) {
            if (it->sequenz != GewaehlteSequenz) {
                ++it;
                continue;
            }
            emptyIndexEntry(GewaehlteSequenz, it->aktion);
            // Tested before the erase, while the element still exists. The replacement waits until
            // after the loop, since the front record may itself be about to go.
            if (FahrplanAktuelleAktion == &*it) FahrplanAktuelleAktion = nullptr;
            it = FahrplanAktionListe.erase(it);
        }
        // A header made for a sequence without action 0 keeps sequence 0 in its record.
        emptyIndexEntry(GewaehlteSequenz, 0);
        if (!FahrplanAktuelleAktion && !FahrplanAktionListe.empty())
            FahrplanAktuelleAktion = &FahrplanAktionListe.front();
        showTimetableAgain();  // the sequence's name goes from the chooser's list too
        return 0;
    }
    clearTimetable();
    ++FahrplanSerie;
    // Undo kept nothing of a timetable that is gone.
    forgetUndo();
    // The list always keeps a current element.
    FahrplanAktionListe.emplace_back();
    FahrplanAktuelleAktion = &FahrplanAktionListe.back();
    showTimetableAgain();
    return 0;
}

int AktionKopierenPr() {
    // Grid rows count from 0 and actions from 1 here, so row 0 copies action 1; action 0 is the
    // sequence's header.
    ListenVerweis a = timetableAction(GewaehlteSequenz, AktionsGitterZeile + 1);
    if (!a) return 0;
    FahrplanAktuelleAktion = a;
    FahrplanAktionDaten& c = AktionZwischenablage;
    c.sequenz = a->sequenz;
    c.aktion = a->aktion;
    c.kommando = a->kommando;
    c.maske = a->maske;
    c.ja = a->ja;
    c.nein = a->nein;
    c.gruppe = a->gruppe;
    c.kommandoText = a->kommandoText;
    c.buchstabe1 = a->buchstabe1;
    c.buchstabe2 = a->buchstabe2;
    c.bezeichnung1 = a->bezeichnung1;
    c.wert1Text = a->wert1Text;
    c.bezeichnung2 = a->bezeichnung2;
    c.parameterWert2 = a->parameterWert2;
    c.bezeichnung3 = a->bezeichnung3;
    c.wert3 = a->wert3;
    c.kommentar = a->kommentar;
    return 0;
}

void setSequenceLocoNames() {
    int previous = 0;
    for (const FahrplanAktionDaten& a : FahrplanAktionListe) {
        if (a.gruppe.empty()) continue;
        // Only the first record of a run with a group text counts: (1,0,"A"), (1,1,"B"), (2,0,"C")
        // name sequence 1 "A" and sequence 2 "C". A run whose first such record is action 1 sets
        // no name.
        if (a.sequenz != previous && a.aktion == 0 && a.sequenz >= 0 && a.sequenz <= kEditorSequences)
            SequenzTabelle[static_cast<size_t>(a.sequenz)].lokName = a.gruppe;
        previous = a.sequenz;
    }
}
