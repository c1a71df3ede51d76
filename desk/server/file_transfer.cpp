// File and database transfer from the server. Names the server supplies stay inside the
// installation folder; a file is written only once it arrived completely (temporary file and
// rename), and every file it replaces is kept as a numbered backup.
#include <algorithm>
#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

#include "common/language.h"
#include "common/message_log.h"
#include "desk/base/desk_numbers.h"
#include "desk/base/worker.h"
#include "desk/server/server_link.h"
#include "desk/server/server_protocol.h"
#include "layout/file_names.h"
#include "layout/services.h"
#include "layout/tables.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/gui.h"
#include "platform/paths.h"
#include "platform/text.h"

extern std::recursive_mutex serverReceiveLock;

namespace {

std::vector<uint8_t> locoDbBuffer;
int locoDbPieces = 0;
// The box that a loco database from the server could not be written.
constexpr int kLocoDbNotWritten = 169;
// Log lines of a file from the server that is not taken.
constexpr int kFileNotWritten = 772;
constexpr int kReceptionBroken = 773;
constexpr int kFolderMissing = 774;
constexpr int kLayoutPairKept = 775;

// The installation's own files (data/ as installed), relative to the installation folder.
const char* const kShippedFiles[] = {
#include "shipped_files.inc"
};

bool isShipped(const std::string& pfad) {
    const std::string posix = plat::toPosixPath(pfad);
    for (const char* f : kShippedFiles)
        if (plat::equalsIgnoreCase(posix, f)) return true;
    return false;
}

// Splits "Folder\file" into folder (with its trailing separator) and file.
void splitFolder(const std::string& name, std::string& folder, std::string& file) {
    const size_t pos = name.find_last_of("\\/");
    if (pos == std::string::npos) {
        folder.clear();
        file = name;
    } else {
        folder = name.substr(0, pos + 1);
        file = name.substr(pos + 1);
    }
}

// Every message received during a transfer shows that the server is alive.
void serverAlive() {
    ServerWachhundZeit.setAfter(static_cast<uint64_t>(std::max(0, serverTimes.watchdogAlive)));
}

// Reads one file line. A line comes as "<len>!...!"; the end line "! !" form has no prefix.
// Bytes are read only as far as the form in hand asks for, so that nothing of the message after
// a line is taken with it. Anything else arriving meanwhile (a keep-alive, bus data: whole
// 1024-byte messages) is skipped, never taken for a line. Without a line for fileLineSilence ms
// the transfer has broken off, however much else arrives.
enum class LineResult { Ok, End, Error };
LineResult readLine(std::string& text) {
    std::string buf;
    const plat::DueTime stille =
        plat::DueTime::after(static_cast<uint64_t>(std::max(0, serverTimes.fileLineSilence)));
    plat::MsStamp letzteDaten = plat::MsStamp::now();
    for (;;) {
        size_t digits = 0;
        while (digits < buf.size() && buf[digits] >= '0' && buf[digits] <= '9') ++digits;
        const bool formBekannt = digits < buf.size();
        const bool zeile = formBekannt && buf[digits] == '!';
        size_t soll = buf.size() + 1;  // digits and the first character after them come one by one
        if (zeile && digits > 0) {
            const size_t len = static_cast<size_t>(
                std::min<int64_t>(plat::parseIntPrefix(buf.substr(0, digits)), kServerPaketSize));
            // A count too small still ends the line at its closing "!".
            const bool geschlossen = std::count(buf.begin() + static_cast<long>(digits), buf.end(), '!') >= 2;
            if ((buf.size() >= digits + len && geschlossen) ||
                buf.size() >= static_cast<size_t>(kServerPaketSize)) {
                text = fileLine::text(buf.data(), buf.size());
                serverAlive();
                return LineResult::Ok;
            }
            soll = buf.size() >= digits + len ? buf.size() + 1 : digits + len;
        } else if (formBekannt) {
            soll = kServerPaketSize;  // the end line without prefix, or a whole message
        }
        if (formBekannt && !zeile && buf.size() >= static_cast<size_t>(kServerPaketSize)) {
            buf.clear();  // a message, not a line
            serverAlive();
            continue;
        }
        const int64_t wartend = ServerVerbindung.bytesWaiting();
        if (wartend < 0) return LineResult::Error;  // the connection closed
        if (wartend > 0 && buf.size() < soll) {
            char tmp[kServerPaketSize];
            size_t n = 0;
            const size_t max = std::min(soll - buf.size(), sizeof tmp);
            ServerVerbindung.receive(tmp, sizeof tmp, 0, max, n, 0);
            buf.append(tmp, n);
            letzteDaten = plat::MsStamp::now();
            continue;
        }
        const uint64_t jetzt = plat::msLineRead();
        if (zeile && std::count(buf.begin() + static_cast<long>(digits), buf.end(), '!') >= 2) {
            // A line whose count is off, or the end line without prefix: taken once the sender
            // paused, briefly without a prefix, longer with one.
            const uint64_t pause = digits == 0 ? 20 : 300;
            if (letzteDaten.ageAt(jetzt) >= pause) {
                text = fileLine::text(buf.data(), buf.size());
                serverAlive();
                return LineResult::Ok;
            }
        } else if (!buf.empty() &&
                   letzteDaten.ageAt(jetzt) >= static_cast<uint64_t>(std::max(0, serverTimes.wholeMessage))) {
            buf.clear();  // the rest of something that never became whole
        }
        if (stille.passedAt(jetzt)) return LineResult::Error;
        plat::sleepMs(1);
    }
}

bool acknowledge(char digit) {
    return serverSend(proto::yRequest(digit));
}

bool targetFolderExists(const std::string& pfad) {
    const std::string voll = plat::resolvePath(pfad);
    const size_t slash = voll.find_last_of('/');
    return slash == std::string::npos || plat::folderExists(voll.substr(0, slash));
}

// The new files are written beside the old ones first: a write that fails leaves every old file
// under its name, and only whole new files send the old ones to their backups. The files are put
// in place together (a layout with its route file): when one of them cannot be, none is, and the
// old ones are back. An old file is replaced only once it lies under its backup name; when no
// backup can be made the old files stay.
struct NewFile {
    std::string pfad;
    const std::vector<std::string>* zeilen;
};
bool writeTextFiles(const std::vector<NewFile>& files) {
    struct Step {
        std::string voll, neu, sicherung;
        bool alteDa = false, neuGeschrieben = false, gesichert = false, ersetzt = false;
    };
    std::vector<Step> steps;
    const auto zurueck = [&steps] {
        for (Step& st : steps) {
            if (st.ersetzt) plat::deleteFile(st.voll);
            if (st.gesichert) plat::renameFile(plat::resolvePath(st.sicherung), st.voll);
            if (st.neuGeschrieben && !st.ersetzt) plat::deleteFile(st.neu);
        }
        return false;
    };
    for (const NewFile& f : files) {
        if (!targetFolderExists(f.pfad)) return zurueck();
        Step st;
        st.voll = plat::resolvePath(f.pfad);
        if (plat::pathOccupied(f.pfad) && !plat::fileExists(f.pfad)) return zurueck();  // a folder
        st.alteDa = plat::fileExists(f.pfad);
        st.neu = st.voll + ".neu";
        steps.push_back(st);
        Step& s = steps.back();
        if (plat::writeLines(s.neu, *f.zeilen) != plat::FileStatus::Ok) {
            plat::deleteFile(s.neu);
            return zurueck();
        }
        s.neuGeschrieben = true;
    }
    for (size_t i = 0; i < steps.size(); ++i) {
        Step& st = steps[i];
        if (!st.alteDa) continue;
        st.sicherung = backupName(files[i].pfad);
        if (st.sicherung.empty() || !plat::renameFile(st.voll, plat::resolvePath(st.sicherung))) {
            ProtokollMeldungPr(messageText(180) + files[i].pfad);
            return zurueck();
        }
        st.gesichert = true;
    }
    for (Step& st : steps) {
        if (!plat::renameFile(st.neu, st.voll)) return zurueck();
        st.ersetzt = true;
    }
    return true;
}

bool writeTextFile(const std::string& pfad, const std::vector<std::string>& zeilen) {
    return writeTextFiles({{pfad, &zeilen}});
}

// A layout download that could not be taken whole: the layout and route file stored here and the
// layout loaded stay as they were, and the log says so.
void layoutKept(const std::string& pfad) {
    ProtokollMeldungPr(messageText(kLayoutPairKept) + pfad);
}

}  // namespace

void refuseServerFileName(const std::string& name) {
    ProtokollMeldungPr(messageText(562) + name);
}

std::string serverFilePath(const std::string& name, ServerFileKind kind, bool toWrite) {
    const std::string ordner = kind == ServerFileKind::Timetable ? "Fahrplan" : "Stellwerk";
    const std::string endung = kind == ServerFileKind::Layout   ? ".bws"
                               : kind == ServerFileKind::Routes ? ".fs"
                                                                : ".fp3";
    if (name.empty() || name[0] == '\\' || name[0] == '/') return {};
    for (unsigned char ch : name)
        if (ch < 32 || ch == 127 || ch == ':') return {};  // ':' also ends a drive letter
    std::vector<std::string> teile;
    if (name.find_first_of("\\/") == std::string::npos) teile.push_back(ordner);
    for (size_t i = 0; i <= name.size();) {
        size_t e = name.find_first_of("\\/", i);
        if (e == std::string::npos) e = name.size();
        const std::string teil = name.substr(i, e - i);
        if (teil == "..") return {};
        if (!teil.empty() && teil != ".") teile.push_back(teil);
        i = e + 1;
    }
    if (teile.size() < 2 || !plat::equalsIgnoreCase(teile.front(), ordner)) return {};
    const std::string& datei = teile.back();
    if (datei.size() <= endung.size() ||
        !plat::equalsIgnoreCase(datei.substr(datei.size() - endung.size()), endung))
        return {};
    std::string pfad = teile.front();
    for (size_t i = 1; i < teile.size(); ++i) pfad += "\\" + teile[i];
    if (toWrite && isShipped(pfad)) return {};
    return pfad;
}

std::string backupName(const std::string& path) {
    std::string folder, file;
    splitFolder(path, folder, file);
    const size_t dot = file.find_last_of('.');
    const std::string stamm = dot == std::string::npos ? file : file.substr(0, dot);
    const std::string ext = dot == std::string::npos ? "" : plat::toLowerAscii(file.substr(dot));
    for (int i = 1; i <= 999; ++i) {
        const std::string kandidat = folder + stamm + "_SV" + plat::zeroPad(i, 3) + ext;
        if (!plat::pathOccupied(kandidat)) return kandidat;  // a folder takes the name too
    }
    return {};
}

int requestServerFile(int menu, int value, bool fragen) {
    if (trackPowerOn()) {
        showMessageBox(languageText(485), languageText(484));
        return 0;
    }
    // The menu command, the file it asks the server for and the question put first.
    struct Request {
        int menu, kind, question;
    };
    static constexpr Request requests[] = {{648, fileSub::LayoutRequest, 487},
                                           {650, fileSub::TimetableRequest, 488},
                                           {652, fileSub::LocoDbRequest, 489}};
    const Request* r = std::find_if(std::begin(requests), std::end(requests),
                                    [menu](const Request& q) { return q.menu == menu; });
    if (r == std::end(requests)) return 0;
    if (fragen && !askYesNo(languageText(485), languageText(r->question))) return 0;
    serverSend(proto::fileRequest(r->kind, value));
    return 0;
}

int ServerDateiAnfordernPr(int menu, int value) {
    return requestServerFile(menu, value, true);
}

namespace {

// Whole messages are taken until the acknowledgement "Y<digit>" comes or `ms` have passed.
bool awaitAcknowledgement(char digit, int ms) {
    const plat::DueTime ende = plat::DueTime::after(static_cast<uint64_t>(std::max(0, ms)));
    while (!ende.passed()) {
        if (ServerBlockLesenPr() == 1) {
            if (Empfangspuffer.u8(0) == 'Y' && Empfangspuffer.u8(1) == static_cast<uint8_t>(digit))
                return true;
            continue;
        }
        plat::sleepMs(1);
    }
    return false;
}

// Every line framed, or none: a line the frame cannot carry (a "!" in it, too long) would
// arrive as another text, so such a file is refused (logged) and nothing of it is sent.
bool framedLines(const std::string& pfad, std::vector<std::string>& out) {
    std::vector<std::string> zeilen;
    if (plat::readLines(pfad, zeilen) != plat::FileStatus::Ok) return false;
    out.clear();
    for (const std::string& z : zeilen) {
        std::string f;
        if (!fileLine::encode(z, f)) {
            ProtokollMeldungPr(messageText(560) + pfad);
            return false;
        }
        out.push_back(std::move(f));
    }
    return true;
}

// The lines one at a time, each waiting for its acknowledgement; none after a missing one.
bool sendFramedLines(const std::vector<std::string>& zeilen, char ack) {
    for (const std::string& z : zeilen)
        if (!serverSendRaw(z) || !awaitAcknowledgement(ack, 1500)) return false;
    return true;
}

}  // namespace

int ServerDateiSendenPr(int display, const std::string& nameOrText, int mode) {
    if (mode == 2) return sendDisplayText(display, nameOrText) ? 1 : 0;
    if (mode != 0 && mode != 1) return 0;
    std::lock_guard<std::recursive_mutex> r(serverReceiveLock);
    std::vector<std::string> zeilen;
    if (!framedLines(nameOrText, zeilen)) return 0;
    // The route file goes with a layout: it is checked before the first line goes out, so that
    // a route file that cannot be carried stops the whole transfer instead of being left out.
    std::string route, routeDatei;
    std::vector<std::string> routeZeilen;
    if (mode == 0 && fileNameHolds(nameOrText, ".BWS")) {
        route = companionFileName(nameOrText, ".BWS", ".FS");
        if (plat::fileExists(route)) {
            std::string ordner;
            splitFolder(route, ordner, routeDatei);
            if (routeDatei.find('!') != std::string::npos) {
                ProtokollMeldungPr(messageText(560) + route);
                return 0;
            }
            if (!framedLines(route, routeZeilen)) return 0;
        }
    }
    const char ack = mode == 0 ? request::StellwerkQuittung : request::FahrplanQuittung;
    bool ganz = sendFramedLines(zeilen, ack);
    const int64_t erstellt = plat::fileCreationDate(nameOrText);
    const int64_t geaendert = plat::fileModificationDate(nameOrText);
    if (mode == 1) return serverSendRaw(fileLine::timetableEndLine(erstellt, geaendert)) && ganz ? 1 : 0;
    if (route.empty()) return ganz ? 1 : 0;
    if (routeDatei.empty()) {
        ganz = serverSendRaw(fileLine::layoutEndLine(erstellt, geaendert, "")) && ganz;
        plat::sleepMs(500);
        return ganz ? 1 : 0;
    }
    ganz = serverSendRaw(fileLine::layoutEndLine(erstellt, geaendert, routeDatei)) && ganz;
    plat::sleepMs(500);
    ganz = sendFramedLines(routeZeilen, request::StellwerkQuittung) && ganz;
    return serverSendRaw(fileLine::routesEndLine(erstellt, geaendert)) && ganz ? 1 : 0;
}

int ServerDateiEmpfangenPr(const std::string& name, int mode) {
    std::lock_guard<std::recursive_mutex> r(serverReceiveLock);
    const int ganz =
        receiveServerFile(name, mode, [](std::string& text) { return readLine(text) == LineResult::Ok; });
    if (ganz == 1 && mode == 0) ++serverLayoutEvents;  // the server's layout is here now
    return ganz;
}

int receiveServerFile(const std::string& name, int mode,
                      const std::function<bool(std::string& text)>& nextLine) {
    const std::string pfad =
        serverFilePath(name, mode == 0 ? ServerFileKind::Layout : ServerFileKind::Timetable, true);
    if (pfad.empty()) {
        const std::string lesbar = serverFilePath(name, ServerFileKind::Layout, false);
        if (mode == 0 && !lesbar.empty())
            refuseShippedLayout(name, lesbar, false);  // asked for or announced, whatever its date
        else
            refuseServerFileName(name);
        return 0;
    }
    std::string folder, file;
    splitFolder(pfad, folder, file);
    const char ack = mode == 0 ? request::StellwerkQuittung : request::FahrplanQuittung;
    // A file that cannot be created is refused before any line is acknowledged, so the
    // sender stops after its wait instead of sending the whole file for nothing.
    if (!targetFolderExists(pfad)) {
        // The log line shows in the status bar too.
        ProtokollMeldungPr(messageText(kFolderMissing) + pfad);
        return 0;
    }

    std::vector<std::string> zeilen;
    bool signatur = false;
    std::string endZeile;
    for (;;) {
        std::string text;
        if (!nextLine(text)) {
            if (mode == 0)
                layoutKept(pfad);
            else
                ProtokollMeldungPr(messageText(kReceptionBroken) + pfad);
            return 0;  // nothing written: the old file stays as it was
        }
        const std::string line = fileLine::nthField(text, 2);
        if (mode == 0 && line.compare(0, 6, "S-ENDE") == 0) {
            endZeile = text;
            break;
        }
        if (mode == 1 && line.compare(0, 6, "P-ENDE") == 0) {
            endZeile = text;
            break;
        }
        if (mode == 0) {
            if (!signatur && line.compare(0, 3, "RXV") == 0) signatur = true;
            if (signatur) zeilen.push_back(line);
        } else if (plat::parseIntPrefix(line.substr(0, line.find(','))) > 0) {
            zeilen.push_back(line);
        }
        acknowledge(ack);
    }
    if (mode == 1) {
        if (!writeTextFile(pfad, zeilen)) {
            ProtokollMeldungPr(messageText(kFileNotWritten) + pfad);
            return 0;
        }
        // A timetable received is a file on disk, not the loaded timetable: its name becomes the
        // current one only when the user loads it.
        return 1;
    }

    // The route file that follows is received whole before either file is put in place: a layout
    // and its route file are stored together or not at all.
    const std::string route = plat::trimBlanks(fileLine::nthField(endZeile, 5));
    std::string fsPfad;
    std::vector<std::string> fsZeilen;
    if (route.size() > 3) {
        // A route file the server may not name is still taken line by line, so that the transfer
        // ends as the server expects, but neither file is stored.
        fsPfad = serverFilePath(folder + route, ServerFileKind::Routes, true);
        if (fsPfad.empty()) refuseServerFileName(route);
        for (;;) {
            std::string text;
            if (!nextLine(text)) {
                layoutKept(pfad);
                return 0;
            }
            const std::string line = fileLine::nthField(text, 2);
            if (line.compare(0, 6, "F-ENDE") == 0) break;
            fsZeilen.push_back(line);
            acknowledge(request::StellwerkQuittung);
        }
        if (fsPfad.empty()) {
            layoutKept(pfad);
            return 0;
        }
    }
    std::vector<NewFile> files{{pfad, &zeilen}};
    if (!fsPfad.empty()) files.push_back({fsPfad, &fsZeilen});
    if (!writeTextFiles(files)) {
        ProtokollMeldungPr(messageText(kFileNotWritten) + pfad);
        layoutKept(pfad);
        return 0;
    }
    const int64_t erstellt = plat::parseIntPrefix(fileLine::nthField(endZeile, 3));
    const int64_t geaendert = plat::parseIntPrefix(fileLine::nthField(endZeile, 4));
    plat::setFileDates(plat::resolvePath(pfad), erstellt, geaendert);
    setLayoutFileName(pfad);
    if (!fsPfad.empty()) onWindowThread([fsPfad] { FahrstrassenDateiName = fsPfad; });
    BusAbbildHolenPr();
    ServerStatusHolenPr();
    FahrplanNameHolenPr();
    BlockZustaendeHolenPr();
    TasterZustaendeHolenPr();
    return 1;
}

namespace {

// The loco database that arrived whole. A real copy of the old database stays beside it, written
// as a new data file, so that it never takes over an execute bit; without that copy the old
// database stays and the new one is not taken. The box that the new file was taken over comes
// once it is written; a database that could not be written leaves the old one, and the box says so.
// The copy made for it goes again then, as the old database is still in its place: failed
// downloads never fill the backup names, so a later one can still be taken over.
void takeLocoDb(int32_t date) {
    std::string sicherung;
    if (plat::fileExists(locoDbFileName)) {
        sicherung = backupName(locoDbFileName);
        std::string alt;
        if (sicherung.empty() ||
            plat::readBytes(plat::resolvePath(locoDbFileName), alt) != plat::FileStatus::Ok ||
            plat::writeBytes(plat::resolvePath(sicherung), alt) != plat::FileStatus::Ok) {
            ProtokollMeldungPr(messageText(180) + locoDbFileName);
            showMessageBox(languageText(485), languageText(180) + locoDbFileName);
            return;
        }
    }
    const std::string pfad = plat::resolvePath(locoDbFileName);
    if (plat::writeBytes(pfad, std::string(locoDbBuffer.begin(), locoDbBuffer.end())) !=
        plat::FileStatus::Ok) {
        ProtokollMeldungPr(messageText(kFileNotWritten) + locoDbFileName);
        if (!sicherung.empty()) plat::deleteFile(plat::resolvePath(sicherung));
        showMessageBox(languageText(485), languageText(kLocoDbNotWritten) + "\n\n   " + locoDbFileName);
        return;
    }
    plat::setFileDates(pfad, date, date);
    if (!sicherung.empty()) showMessageBox(languageText(485), languageText(482) + "\n\n   " + sicherung);
    postMainWindowMessage(FensterMeldungLokDbGeladen, 0);
}

}  // namespace

void serverFileMessage(const ServerPaket& p) {
    proto::FileMessage m;
    proto::fileMessage(p, m);
    switch (m.sub) {
        case fileSub::LayoutAvailable:
        case fileSub::TimetableAvailable: {
            // The tables stay until the new file arrived; the window thread reloads it with the
            // worker stopped.
            ServerDateiName = m.name;
            const int mode = m.sub == fileSub::LayoutAvailable ? 0 : 1;
            serverDownloadAnnounced = true;  // the lines that follow are the command's
            queueCommand(AuftragServerDateiLaden, mode, mode);
            return;
        }
        case fileSub::LocoDbFollows: {
            // Also unasked: the server is the peer the desk logged in to.
            locoDbPieces = m.pieces;
            locoDbBuffer.assign(static_cast<size_t>(locoDbPieces) * lay::Datei::RecordSize, 0);
            serverSend(proto::fileReady(p, locoDbPieces > 0));
            return;
        }
        case fileSub::LocoDbPiece: {
            if (!m.end) {
                if (!locoDbBuffer.empty() && m.index < locoDbPieces)
                    std::copy(m.data, m.data + lay::Datei::DataLength,
                              locoDbBuffer.begin() + static_cast<long>(m.index) * lay::Datei::RecordSize);
                serverSend(proto::filePieceReceived(p));
                return;
            }
            if (m.complete && !locoDbBuffer.empty()) takeLocoDb(m.date);
            locoDbBuffer.clear();
            locoDbPieces = 0;
            return;
        }
        default:
            return;
    }
}

int32_t serverFileChoice = 0;
std::string serverFileChosen;

void serverFileOfferClear() {
    onWindowThread([] {
        serverFileChoice = 0;
        serverFileChosen.clear();
        if (plat::gadgetExists(kServerDateiCombo)) plat::clearGadgetItems(kServerDateiCombo);
    });
}
