// The handhelds and the other clients of the server. The desk fills neither list and opens no
// handheld port, so everything here finds nothing to do; the windows show empty lists.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "common/views.h"
#include "platform/clock.h"

struct HandreglerDaten {
    plat::DueTime naechsteAuffrischung;  // the next refresh (not set: at once)
    int64_t verbindung = 0;
    int8_t aktiv = 0;
    int16_t lokAdresse = 0;
    int16_t letzterLokWert = -1;
    int8_t bus = 0;
    int16_t adresse = -1;  // -1 = watches no second address
    int16_t letzterAdressWert = -1;
    std::string name;
};
struct ClientDaten {
    std::string name;
    int64_t verbindung = 0;
    int8_t flag = 0;  // 1 = marked
};
struct HandreglerMeldungDaten {
    uint8_t code = 0;  // 120 turnout .. 127 timetable
    int16_t objekt = 0;
    uint8_t zwei = 2;
    uint8_t zustand = 0;
};
struct BluetoothHandregler {
    int64_t port = 0;  // 0 = not open
    int8_t aktiviert = 0;
    int16_t lokAdresse = 0;
    int16_t letzterLokWert = -1;
    plat::DueTime haltezeit;  // a changed loco byte is taken from then on (not set: at once)
    int8_t bus = 0;
    int16_t adresse = -1;
    int16_t letzterAdressWert = -1;
};

// Life: a new run; the desk never fills the lists nor opens a handheld port.
extern std::vector<HandreglerDaten> HandreglerListe;
extern std::vector<ClientDaten> ClientListe;
extern std::vector<HandreglerMeldungDaten> HandreglerMeldungListe;
extern std::vector<HandreglerMeldungDaten> ClientMeldungListe;
extern BluetoothHandregler bluetoothHandregler;
// The handheld in the current entry of HandreglerListe (-1 = none).
extern int aktuellerHandregler;

int HandreglerLokMeldenPr(int flag, int address, int value);
int HandreglerAdresseMeldenPr(int64_t connection, int address, int bus, int force);
int ClientMarkierenPr(int64_t connection, const std::string& name);
int ClientListeFensterPr();
// Window 4's texts, when open, in the current language (a language switch).
void setClientListTexts();
int HandreglerInfoFensterPr();
// Window 25's texts, when open, in the current language (a language switch).
void setHandheldInfoTexts();
int ClientWeiterleitenPr();
// Fills list 91 with the clients (mode 1: with their check boxes).
int ClientListeFuellenPr(int mode);
// The views of the client list and the handheld list.
std::vector<views::View> handheldViews();
// The central unit's state to the TCP handhelds and the remote clients bound to controllers.
void centralUnitToHandhelds(int state);
// A KCU slot log-in made for a handheld, the Bluetooth handheld or a remote client: the slot's
// state goes to each binding it names.
struct KcuSlotState {
    int64_t connection = 0;  // TCP handheld (0: none)
    int bluetooth = 0;
    int32_t client = 0;  // remote client (0: none)
    int slot = 0, format = 0, controller = 0, address = 0;
    int speed = 0, functions1 = 0, functions2 = 0, light = 0;
};
void kcuSlotToHandhelds(const KcuSlotState& k);
// A handheld holds a slot when it drives the slot's loco (its watched loco address).
bool handheldHoldsSlot(int slot);
// The slot's state to the handhelds that hold it.
void slotStateToHandhelds(int slot);
// Appends a state notification for the handhelds (a newer one of the same object replaces it).
void handheldNotify(int code, int object, int state);

// Stores the window's place and closes it.
int ClientListeFensterSchliessenPr();
