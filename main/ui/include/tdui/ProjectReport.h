#pragma once
// The Word report's two entry points with the program's own objects, for the
// project windows: the template document of a project template (its table
// captions from the result table window as it stands) and the report of the
// evaluated current block, made between saving and restoring the diagram's
// state. Both run on the globals of the start-up (MainForm, DataModul,
// DiaForm, KennValForm, ConfigForm), which must exist.
//
// log: the program log the report steps go to (the project template form
// starts it); may be null.

#include "tdview/Projekt.h"

#include <array>
#include <filesystem>
#include <string>
#include <vector>

namespace kel {

class TLangTable;
class TProgLog;

// The caption and unit columns of the result table window's rows 0..7.
std::vector<std::array<std::string, 2>> ResultTableCaptions();

// The caption and unit columns as the result table shows them for a
// class's active weighting definition (whole-body and hand-arm: the
// class's default definition; buildings: the first building definition),
// without an evaluation, in the language of texts (the start-up's table,
// which need not be the process-wide one).
std::vector<std::array<std::string, 2>> ClassResultTableCaptions(int vibClass, const TLangTable& texts);

// TWordReport::CreateWordTemplateDoc in the program folder (quiet: the
// program's own documents at start-up, without boxes), its table captions
// from the result table window, or `captions` when given.
int CreateProjectTemplateDoc(const std::filesystem::path& templateFile, TProjektTemplateData& t, TProgLog* log,
                             bool quiet = false,
                             const std::vector<std::array<std::string, 2>>* captions = nullptr);

// SaveChartState, CreateWordReport for the data module's current block,
// RestoreChartState.
int MakeProjectWordReport(const TProjektData& project, TProgLog* log);

} // namespace kel
