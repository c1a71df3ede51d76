// The editors' own drawers: the diagram as edited, without operating states. The track-diagram
// editor, the route editor and the timetable editor share them; their differences are the
// switches below, set by each program at start.
#pragma once
#include <cstdint>

enum class EditorZeichnerArt { Gleisbild, Fahrstrassen, Fahrplan };
extern EditorZeichnerArt editorZeichnerArt;
// Set by the block list's row click around the drawing of that row's block: the view centres
// on the block's first segment.
extern int8_t BlockZentrierenAnfrage;

int GleisbildBlockZeichnenPr(int32_t block, int32_t farbe, int8_t eigen);
void SignalZellenZeichnenPr(int32_t signal, int8_t eigen);
// Draws the LED cell at position `zelle` of LedZellenListe with its label.
void LedSymbolZeichnenPr(int32_t led, int8_t eigen, int32_t zelle);
// Arrow glyph of a block's arrow position (kinds 1..12) into the caller's drawing pass.
void BlockPfeilZeichnenPr(int32_t block, int32_t x, int32_t y, int32_t art, int32_t p5, int32_t p6);
// The editors' forms of WeichenZeichnenEinzelnPr and TasterZeichnenEinzelnPr, which the
// editors connect in place of the desk's (layout/services.h): a turnout is grey unless asked
// coloured and addressed 1..128, a push button shows its stored state and its label.
int editorTurnoutSingle(int turnout, int eigen, int nachAdresse, int farbig);
int editorButtonSingle(int button, int eigen);
// Connects those two in place of the desk's; the whole-diagram forms stay as they are.
void connectEditorObjectDrawers();
// Set by the caller around editorButtonSingle: two red diagonals cross out each cell drawn
// (the route editor's mark of a push button to be switched off or a barrier to be opened).
extern int8_t buttonRedCross;
// The editors' whole diagram: symbols, blocks in the no-address or free colour by the editors'
// block drawer, displays, texts, barriers, signals, turntables; push buttons, LEDs, turnouts
// by the editors' forms (the route editor: by the operating passes, from the bus image). The
// redraw fills the image with the background colour first and shows the result.
int drawEditorWholeDiagram();
int redrawEditorWholeDiagram();
// Connects those two as the program's whole-diagram drawing (the route editor; the
// track-diagram editor lays its grid and rubber band around its own).
void connectEditorWholeDiagram();
// Set while the arrow tool moves a glyph: glyphs are drawn as outlines only.
extern int8_t PfeilNurUmriss;
