// The command numbers of the timetable's actions and the bits of an action's mask, as the
// timetable file carries them (field 15 and field 16 of an action line), and the timetable
// editor's command table: groups, commands, their texts, parameters and masks.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>

enum KommandoNummer : int16_t {
    KommandoKeins = 0,  // action 0 of a sequence carries no command
    KommandoSxBitLoeschen = 1,
    KommandoSxBitSetzen = 2,
    KommandoSxBitUmschalten = 3,
    KommandoSxWertSetzen = 4,
    KommandoBlockAnfordern = 5,
    KommandoBlockFreigeben = 6,
    KommandoBlockAnfordernMitLokhalt = 7,
    KommandoBlockAnfordernMitLokhaltUndFreigabe = 8,
    KommandoBlockAnfordernMitFreigabe = 9,
    KommandoBlockNamenSetzen = 10,
    KommandoFahrstromAus = 11,
    KommandoFahrstromEin = 12,
    KommandoSoundAus = 13,
    KommandoSoundLaden = 14,
    KommandoPieps = 15,
    KommandoFahrstrasseAnfordern = 16,
    KommandoFahrstrasseDirektAnfordern = 17,
    KommandoFahrstrasseFreigeben = 18,
    KommandoFahrstrasseDirektFreigeben = 19,
    KommandoFahrstrasseAnfordernMitLokhalt = 20,
    KommandoFlaggeSetzen = 21,
    KommandoFlaggeLoeschen = 22,
    KommandoGeheZuAktion = 23,
    KommandoUnterprogramm = 24,
    KommandoZurueckVonUnterprogramm = 25,
    KommandoHilfeTextAusgeben = 26,
    KommandoTimerSekundenAbsetzen = 27,
    KommandoTimerMillisekundenWarten = 28,
    KommandoTimerLokanpassungAbwarten = 29,
    KommandoTimerSekundenWarten = 30,
    KommandoKommentar = 31,
    KommandoLokLichtAus = 32,
    KommandoLokBeschleunigung = 33,
    KommandoLokHornEin = 34,
    KommandoLokFahrstufe = 35,
    KommandoLokBlockGeschwindigkeit = 36,
    KommandoLokNothalt = 37,
    KommandoLokLichtEin = 38,
    KommandoLokRichtungUmschalten = 39,
    KommandoLokHornAus = 40,
    KommandoLokPfiff = 41,
    KommandoLokRueckwaerts = 42,
    KommandoLokHornUmschalten = 43,
    KommandoLokLichtUmschalten = 44,
    KommandoLokVorwaerts = 45,
    KommandoMarkierungFreigeben = 46,
    KommandoMarkierungSetzen = 47,
    KommandoMarkierungZuruecksetzen = 48,
    KommandoFahrplanNachladen = 49,
    KommandoSequenzNachladen = 50,
    KommandoLoknameUeberBlock = 51,
    KommandoLoknameDirekt = 52,
    KommandoLoknameUeberTastatur = 53,
    KommandoLoknameUeberVAnzeige = 54,
    KommandoBildAnzeigen = 55,
    KommandoTasterAus = 56,
    KommandoTasterEin = 57,
    KommandoSignalHp0 = 58,
    KommandoSignalHp1 = 59,
    KommandoSignalHp2 = 60,
    KommandoSignalSh1 = 61,
    KommandoSignalAnfordern = 62,
    KommandoSignalFreigeben = 63,
    KommandoTesteSxBit = 64,
    KommandoTesteBlock = 65,
    KommandoTesteCentrale = 66,
    KommandoTesteZaehlerNull = 67,
    KommandoTesteFahrstrasseGestellt = 68,
    KommandoTesteLokFahrstufe = 69,
    KommandoTesteLokHorn = 70,
    KommandoTesteTimer = 71,
    KommandoTesteFlagge = 72,
    KommandoTesteLokLicht = 73,
    KommandoTesteLoknameAufBlock = 74,
    KommandoTesteTaster = 75,
    KommandoTesteSignal = 76,
    KommandoTesteTaste = 77,
    KommandoTesteUhrzeit = 78,
    KommandoTesteLokVorwaerts = 79,
    KommandoTesteWeiche = 80,
    KommandoTesteDrehscheibe = 81,
    KommandoTesteZaehlerstand = 82,
    KommandoUhrAus = 83,
    KommandoUhrSetzen = 84,
    KommandoVAnzeigeVonBlock = 85,
    KommandoVAnzeigeVonTastatur = 86,
    KommandoVAnzeigeWert = 87,
    KommandoWeicheAnfordern = 88,
    KommandoWeicheFreigeben = 89,
    KommandoWeicheGerade = 90,
    KommandoWeicheRund = 91,
    KommandoWeicheUmschalten = 92,
    KommandoDrehscheibe180Rechts = 93,
    KommandoDrehscheibe180Links = 94,
    KommandoDrehscheibeStopp = 95,
    KommandoDrehscheibeSynchronisieren = 96,
    KommandoDrehscheibePosition = 97,
    KommandoLedAus = 98,
    KommandoLedEin = 99,
    KommandoZaehlerSetzen = 100,
    KommandoZaehlerPlus = 101,
    KommandoZaehlerMinus = 102,
    KommandoAutoBlinkerLinksEin = 103,
    KommandoAutoBeschleunigen = 104,
    KommandoAutoBlinkerRechtsEin = 105,
    KommandoAutoFunktionEin = 106,
    KommandoAutoDirektFahren = 107,
    KommandoAutoBlinkerRechtsAus = 108,
    KommandoAutoBlinkerLinksAus = 109,
    KommandoAutoStarkBeschleunigen = 110,
    KommandoAutoLichtEin = 111,
    KommandoAutoStarkBremsen = 112,
    KommandoAutoNothalt = 113,
    KommandoAutoStopp = 114,
    KommandoAutoBremsen = 115,
    KommandoAutoFunktionAus = 116,
    KommandoAutoLichtAus = 117,
    KommandoAutoWarnblinkerAus = 118,
    KommandoAutoWarnblinkerEin = 119,
    KommandoLautstaerke = 120,
    KommandoLokAnhalten = 121,
    KommandoTesteSound = 122,
    KommandoLokHoechstgeschwindigkeit = 123,
    KommandoFahrstrasseAnfordernWarte = 124,
    KommandoFahrstrasseAnfordernMitLokhaltWarte = 125,
    KommandoLokZusatzfunktion = 126,
    KommandoTesteLokKategorie = 127,
    KommandoSchrankeAuf = 128,
    KommandoSchrankeZu = 129,
    KommandoLokEntkuppeln = 130,
    KommandoTesteLed = 131,
    KommandoTimerZufaelligWarten = 132,
    KommandoZaehlerZufallswert = 133,
    KommandoTesteZaehlerZufallswert = 134,
    KommandoZaehlerPlusWennKleiner = 135,
    KommandoZaehlerMinusWennGroesser = 136,
    KommandoLokDirektAutofahrt = 137,
    KommandoLokSx2Abmelden = 138,
    KommandoReden = 139,
    KommandoTesteWochentag = 140,
    KommandoFahrstrasseFreigebenOhneZielblock = 141,
    KommandoFahrstrasseFreigebenUeberZaehler = 142,
    KommandoFahrstrasseAnfordernUeberZaehler = 143,
    KommandoFahrstrasseErsteAlleFreigeben = 144,
    KommandoTesteFahrstrassenNummer = 145,
    KommandoTesteLokFormat = 146,
};
constexpr int kKommandoNummerHoechste = 146;

// Which parts of an action its command uses. Bits 1 and 2 are written as the table has them but mean
// nothing to any reader: 1 is in every mask, 2 in every mask but DP's and DR's.
enum KommandoMaske : uint8_t {
    KommandoMaskeImmer = 1,
    KommandoMaskeAusserDpDr = 2,
    KommandoMaskeParameter1 = 4,
    KommandoMaskeParameter2 = 8,
    KommandoMaskeParameter3 = 16,
    KommandoMaskeJa = 32,
    KommandoMaskeNein = 64,
};

// ---- the command table -------------------------------------------------------------------
// Cells of KommandoTabelle by (group letter 65..90, second index, column): the second index
// is 0 for the group row, else the character code of the command's second letter ("A".."Z",
// "0".."2"). Every cell is a text; numbers are decimal text.
enum KommandoSpalte : int {
    KommandoSpalteGruppenName = 0,     // group row: group name
    KommandoSpalteText = 1,            // group row: key position; command row: command text
    KommandoSpalteHinweis1 = 2,        // group row: description; command row: help of parameter 1
    KommandoSpalteTastenPosition = 3,  // position (1-based) of the second letter in the text
    KommandoSpalteBezeichnung1 = 4,
    KommandoSpalteMinimum1 = 5,
    KommandoSpalteMaximum1 = 6,
    KommandoSpalteHinweis2 = 8,
    KommandoSpalteBezeichnung2 = 9,
    KommandoSpalteTyp2 = 10,  // KommandoParameterTyp
    KommandoSpalteHinweis3 = 11,
    KommandoSpalteBezeichnung3 = 12,
    KommandoSpalteMinimum3 = 13,
    KommandoSpalteMaximum3 = 14,
    KommandoSpalteOptional3 = 15,    // "1": parameter 3 may stay empty
    KommandoSpalteVerzweigung = 16,  // "1": the action takes a JA and a NEIN target
    KommandoSpalteNummer = 18,       // KommandoNummer
    KommandoSpalteMaske = 19,        // KommandoMaske
    KommandoSpalteTooltip = 20,
};
constexpr int kKommandoSpalten = 21;

// The kind of parameter 2 (column 10); VW's free value has no type (empty cell).
enum KommandoParameterTyp : int {
    KommandoParameterTypLok = 2,
    KommandoParameterTypSounddatei = 3,
    KommandoParameterTypFahrplandatei = 4,
    KommandoParameterTypBus = 5,
    KommandoParameterTypBlockzustand = 6,
    KommandoParameterTypLokOptional = 7,
    KommandoParameterTypSignalzustand = 8,
    KommandoParameterTypWeichenzustand = 9,
    KommandoParameterTypVergleich = 10,
    KommandoParameterTypText = 11,
    KommandoParameterTypWochentag = 12,
};

// The table as a sparse store of its given cells: the full table would be 256 x 256 x 21
// texts of which about 2500 are ever given.
class CommandTable {
  public:
    // The cell's text; empty when it is not given or lies outside 0..255 x 0..255 x 0..20.
    const std::string& cell(int letter, int second, int column) const;
    // The cell read as a number (0 for an empty or non-numeric text).
    int number(int letter, int second, int column) const;
    // Sets a cell; false (nothing set) outside the table's bounds.
    bool set(int letter, int second, int column, const std::string& text);
    // A group exists when its name is given, a command when its text is.
    bool groupExists(int letter) const { return !cell(letter, 0, KommandoSpalteGruppenName).empty(); }
    bool commandExists(int letter, int second) const {
        return second != 0 && !cell(letter, second, KommandoSpalteText).empty();
    }
    void clear() { cells_.clear(); }

  private:
    std::unordered_map<uint32_t, std::string> cells_;
};

extern CommandTable KommandoTabelle;
// The mask of each command number 0..147, for the file writer.
constexpr int kKommandoMaskeEintraege = 148;
extern std::array<int32_t, kKommandoMaskeEintraege> KommandoMaskeTabelle;

// Writes the built-in German definitions into KommandoTabelle (emptied first); the limits of
// blocks, turnouts and signals and the help texts that name them take the counts given.
void fillBuiltInCommands(int blocks, int turnouts, int signalCount);

// One line of the command-text language file ("a§b§c§ text", "§" as read from cp1252):
// sets KommandoTabelle(a, b, c) to field 4 from its second character, at most 360
// characters. Lines whose a is below 1 (comments, empty lines) are passed over; so are lines
// whose indexes lie outside a 65..90, b 0 or 48..90, c 0..20, which no cell of the table has.
// True when a cell was set.
bool applyCommandTextLine(const std::string& line);

// Builds KommandoMaskeTabelle from the table: for every command row whose column 18 reads
// 1..146, the entry of that number := column 19. Other entries are 0.
void buildCommandMaskTable();

// The mask the writer gives a command number: 0 outside 0..147.
int commandMask(int nummer);

// The fixed inverse of the number column: the two letters of a command number (31 gives
// "K" with second 0, 95 "XS"); false with both 0 for numbers without a row. It does not
// consult KommandoTabelle, so language-file changes do not move it.
bool commandLetters(int nummer, uint8_t& first, uint8_t& second);

// Sets the letters of the action the line parser has just created from its command number:
// selector not 0 the current action of FahrplanAktionListe, 0 that of SequenzImportListe.
int KommandoBuchstabenSetzenPr(uint8_t selector);
