#pragma once
// The "Auswertung" menu's chart items and the diagram's result-table button,
// bound to the measurement diagram (global DiaForm) and the result tables.

namespace kel {

class TMainForm;

// The result table of the current block: the KB-F table for DIN 4150-2
// (standard 100), else the table of characteristic values.
void ShowResultTableOfCurrentBlock();

// Hides both result tables: their values belong to an evaluation that a new
// one or another block replaces.
void HideResultTables();

// Brings the measurement diagram in front of the other windows of the frame
// (a result table left open would hide the chart just asked for). Called
// after a chart was shown.
void ShowDiagramInFront();

// Binds "a(t)", "RMS", "Frequenzspektrum" and "Leistungsdichte" to the
// diagram's chart actions and its result-table button to
// ShowResultTableOfCurrentBlock.
void BindDiagramMenu(TMainForm& mainForm);

} // namespace kel
