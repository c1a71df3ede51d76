// Shared by the tests that start the control desk: a temporary installation folder with the
// shipped data, the desk's state back at its start values, and the sample layout served by
// the scripted server with the shared preferences pointing at it.
#pragma once
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "desk/globals.h"
#include "desk/shared/desk_preferences.h"
#include "desk/shared/language.h"
#include "desk/shared/shared_preferences.h"
#include "desk/shell.h"
#include "desk/server_link.h"
#include "platform/paths.h"
#include "tests/support/server_peer.h"

extern int KommandostationWarteMs;

namespace desktest {

inline std::string readFile(const std::string& name) {
    std::ifstream f(name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

// Copies data/ into a new temporary folder and makes it the current and base folder.
inline std::string enterInstallFolder(const std::string& prefix) {
    std::string tmpl = "/tmp/" + prefix + "_XXXXXX";
    const std::string folder = mkdtemp(tmpl.data());
    std::filesystem::copy(std::string(RXV_SOURCE_DIR) + "/data", folder,
                          std::filesystem::copy_options::recursive);
    std::filesystem::current_path(folder);
    plat::setBaseFolder(folder);
    return folder;
}

// What a fresh process would have before MainStartPr runs.
inline void resetDeskState() {
    AlleEinstellungenStartwertePr();
    ZozuriridEinstellungenStartwertePr();
    for (auto& t : TextTabelle) t.clear();
    for (auto& t : MenueTextTabelle) t.clear();
    Sprache = 1;
    GlobaleTabellenAnlegenPr();
    GleisbildGelesen = false;
    for (auto& h : FensterTabelle) h = 0;
    ProgrammBeendet = false;
    KommandostationWarteMs = 0;
    ProzessBeendenAktion = [](int) {};
}

// The server holds the installed sample layout, older than the local one (nothing is
// downloaded), and the shared preferences name the server. False when the preference file
// does not have the shipped [Client] group or the server does not start.
inline bool serveInstalledSample(testpeer::ServerPeer& peer) {
    testpeer::TextFile layout, route;
    layout.name = "Bahnhof.bws";
    route.name = "BAHNHOF.FS";
    std::ifstream in("Stellwerk/Bahnhof.bws", std::ios::binary);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        layout.lines.push_back(line);
    }
    layout.created = layout.modified = 1600000000;
    peer.setLayout(layout, route);
    peer.setStatus(0, 0, 0);
    if (!peer.start()) return false;
    std::string prefs = readFile("RX_PREF_Alle_Client_V3.pref");
    const std::string client = "[Client]\r\nName = \r\nPort = 6666\r\n";
    const size_t at = prefs.find(client);
    if (at == std::string::npos) return false;
    prefs.replace(at, client.size(),
                  "[Client]\r\nName = 127.0.0.1\r\nPort = " + std::to_string(peer.port()) + "\r\n");
    std::ofstream("RX_PREF_Alle_Client_V3.pref", std::ios::binary) << prefs;
    serverZeiten.abholen = 300;
    return true;
}

}  // namespace desktest
