// The server receive step: the fuzz bytes as one received message (cut or filled with zeros
// to its 1024 bytes), applied to the sample layout drawn into the diagram image; then the
// decoders the fetch routines use read the same message.
#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "desk/base/globals.h"
#include "desk/base/worker.h"
#include "desk/server/server_link.h"
#include "desk/server/server_protocol.h"
#include "fuzz/fuzz_support.h"
#include "layout/draw_diagram.h"
#include "layout/draw_settings.h"
#include "platform/image.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::enterInstallFolder(argc, argv);
    fuzz::startGui();
    createGlobalTables();
    drawSettingsDefaults();
    fuzz::loadSampleLayout();
    plat::createImage(kDiagramImage, 1000, 600, 0xFFFFFF);
    BildNeuZeichnenPr();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ServerPaket p;
    std::memcpy(p.b.data(), data, std::min(size, p.b.size()));
    applyServerPaket(p);
    // What the message queued for the worker is not part of the receive step.
    clearCommandLists();
    clearDrawQueue();

    proto::LogInAnswer antwort;
    proto::logInAnswer(p, antwort);
    std::array<uint8_t, 9 * 112> busWerte;
    proto::busImage(p, busWerte);
    proto::BlockStates bloecke;
    proto::blockStates(p, bloecke);
    int start = 0;
    const uint8_t* zustaende = nullptr;
    proto::statesFrom(p, code::TasterZustaende, start, zustaende);
    fuzz::removeNewFiles();
    return 0;
}
