// Operating-state files: the fuzz bytes as every state file of the sample layout at once
// ("_BlS.dat" ... "_Lok.dat"), read back with every autoload switch on and the loco
// exchange question answered "Yes". A seed of one kind exercises that kind's reader; the
// others see the same lines as damage.
#include "fuzz/fuzz_support.h"
#include "layout/operation_state.h"
#include "layout/services.h"
#include "layout/state_files.h"
#include "layout/tables.h"

namespace {

const char* const kKinds[] = {"_BlS", "_WeS", "_SiS", "_TaS", "_FsS", "_FpS", "_ZaS", "_TiS",
                              "_FlS", "_UpS", "_UHR", "_Lok", "_SxS", "_Sx2", "_LeD"};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::enterInstallFolder(argc, argv);
    createLayoutTables();
    ListenAnlegenPr();
    fuzz::loadSampleLayout();
    StateFileSwitches& a = autoloadStateSwitches;
    a.block = a.weiche = a.signal = a.taster = a.fahrstrasse = a.fahrplan = a.uhr = a.bus = a.led = true;
    services.askYesNo = [](const std::string&, const std::string&) { return true; };
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    for (const char* kind : kKinds)
        fuzz::writeFile(std::string("Stellwerk/Bahnhof") + kind + ".dat", data, size);
    // Each input starts from the same timetable state: one loco, one sequence running it.
    createOperationStateTables();
    LokListe.assign(1, LokDaten{});
    LokListe[0].name = "V 200";
    SequenzTabelle[1].lokName = "BR 218";
    FahrplanAktionDaten action;
    action.sequenz = action.aktion = action.kommando = 1;
    action.parameterWert2 = "BR 218";
    FahrplanAktionListe.assign(1, action);
    ZustandLadenPr();
    return 0;
}
