#pragma once
// The Word report of a project: the template document a project template
// gets (CreateWordTemplateDoc) and the report filled from it after the
// project's evaluation (CreateWordReport). Both are .docx files written by
// our own layer (tddocx), without any office program.
//
// Template document (in the program folder, beside its .pvd): a heading,
// the project items as "#DataVal_n#" placeholders, the general and the
// whole-measurement placeholders, an 8 x 8 result table whose rows are the
// quantities 0..7 and whose columns are the axes X2, Y2, Z2, X1, Y1, Z1,
// six pictures (drawing names = ReportPictureFiles) and four Boolean
// document variables. The user may restyle it in a word processor as long as
// the placeholders and the pictures' names stay. The pictures are the six
// stand-in PNG files of the program folder (WriteDefaultReportPictures).
//
// Report (in the project's folder, named after the project file with the
// extension ".docx"): every placeholder replaced in one pass, so a value
// that looks like a placeholder is never replaced again; document variables
// and their fields set; photos put in, or their pictures deleted when a
// project has none; the four diagram pictures exported fresh by the program
// (TWordReportHost) as PNG at 300 dpi and put in at the size the template
// gave them. A diagram picture that cannot be made (the host's box names
// the picture's file and why) ends the picture relinking: the pictures not
// relinked yet stay as the template has them, and the report is still
// written. The template's main part becomes a document's and its macros are
// left out (TDocxDocument::MakePlainDocument): a .docx holds none. The
// report is then opened with the desktop's default application when there
// is one.
//
// An older document of the same name (template or report) is kept under
// base name + "_" + n (first n = 1, 2, ... that is free), never
// overwritten. A template document's older one is moved aside before the
// new one is built. A report is written to a temporary file first; the
// older report then gets its second name (a hard link, a copy where the
// file system has none) and the new report is renamed over the name, so
// that a run ended at any moment leaves the older or the new report under
// the project's name and, once the folder is written into again, nothing
// hidden (kel::removeDeadTemporaries). An older report already kept under
// an "_n" name by such a run is not kept twice.
//
// Texts by number from the text table (404..414, 420, 108, 713,
// ReportNotWrittenText, ReportWrittenText, the reasons of DocxFailureText);
// messages go through TMainServices::MessageDialog. A template refused, a
// template document or a report that cannot be written is named with the
// reason (the disk's, or what is wrong with the document, or the bound it
// would outgrow); a written report that no application opens, or that
// moved an older one aside, is named in an information box
// (MakeProjectReport). Result codes (kel::TErrorCode):
// CreateWordTemplateDoc 0, -3 (move aside cancelled, document not written)
// or -9 (stand-in picture missing); CreateWordReport 0, -9 (template
// document missing), -5 (template document name not a bare file name), -4
// (template document is not a Word document), -3 (an older report could not
// be kept) or -13 (report not written).

#include "instrument/Records.h"
#include "tddata/LanguModul.h"
#include "tddocx/DocxFailure.h"
#include "tdview/Projekt.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kel {

class TDocxDocument;

class TDataModul;
class TMainServices;
class TProgLog;

// "Der Bericht konnte nicht geschrieben werden:"
inline constexpr int ReportNotWrittenText = 3300;

// Why the Word layer refused a template or a report, in the words of the
// text table: text DocxReasonTextBase + reason for each reason of
// TDocxReason ("%1" the part or file, "%2" the bound), DocxBytesText for a
// size that is no whole number of megabytes ("%1 Bytes").
inline constexpr int DocxBytesText = 3018;
inline constexpr int DocxReasonTextBase = 3018; // 3019 .. 3038
// The reasons added later have numbers of their own (3039 was taken).
inline constexpr int DocxReasonTextNumber(TDocxReason reason)
{
    switch (reason) {
    case TDocxReason::PartPackedUnknown: return 3103;
    case TDocxReason::EmptyFile: return 3310;
    case TDocxReason::Encrypted: return 3311;
    default: return DocxReasonTextBase + static_cast<int>(reason);
    }
}
std::string DocxFailureText(const TDocxFailure& failure, const TLangTable& texts);

inline constexpr int ReportValueTokenCount = 7;
inline constexpr std::array<const char*, ReportValueTokenCount> ReportValueTokens = {
    "ProjectFullName", "DataBlockName", "MeasTime", "BewertNorm", "WeightingXYZ", "MaskID", "Ti_rms"};
// By direction code 0..5.
inline constexpr std::array<const char*, 6> ReportAxisNames = {"X2", "Y2", "Z2", "X1", "Y1", "Z1"};
inline constexpr int QuantityTokenCount = 26;
inline constexpr std::array<const char*, QuantityTokenCount> QuantityNames = {
    "Chan",          "aw",            "MtvvVal",      "MtvvTime",     "Vdv",         "VdVRatio",   "MtvvRatio",
    "Crest",         "aw_vect",       "T_einw",       "A8_1",         "A8_2",        "MinderungZ", "A8Norm",
    "LimitAction_1", "LimitAction_2", "LimitExpos_1", "LimitExpos_2", "awMax_1",     "awMax_2",    "OrientMax_1",
    "OrientMax_2",   "t_expos_1",     "t_expos_2",    "t_action_1",   "t_action_2"};
// The pictures of a template document: the photos 1 and 2, then the diagram
// kinds 0..3 (time signal, running r.m.s., amplitude spectrum, power density
// spectrum). Files in the program folder and drawing names in the document.
inline constexpr std::array<const char*, 6> ReportPictureFiles = {"pic_1.png", "pic_2.png", "a_t.png",
                                                                  "a_eff.png", "fft.png",   "pds.png"};
inline constexpr std::array<const char*, 4> ReportVariableNames = {"ResultAction_1", "ResultAction_2",
                                                                   "ResultExpos_1", "ResultExpos_2"};

// "#" + name + "_" + axis name + "#" for axis 0..5, "#" + name + "#" for
// axis -1, "" for another axis or a quantity outside 0..25.
std::string QuantityToken(int axis, int quantity);
// "#" + token + "#" for 0..6, else "".
std::string GeneralToken(int index);
// "#DataVal_" + (index + 1) + "#".
std::string DataValToken(int index);

// Writes the six stand-in pictures that the program folder lacks (light grey
// PNG at 96 dpi: photos 8 x 6 cm, diagrams 16 x 9 cm). Result errOk or
// errFileWrite.
int WriteDefaultReportPictures(const std::filesystem::path& programFolder);

// The program's side of a report: diagram pictures, cursor, desktop.
class TWordReportHost {
public:
    virtual ~TWordReportHost() = default;
    // Shows diagram kind 0..3 and writes it as a PNG of the given size at
    // 300 dpi; on failure shows text 108 with the file name and returns the
    // code (TMainForm.ExportChartForReport).
    virtual int ExportChartForReport(int kind, bool weighted, const std::filesystem::path& file, double widthInch,
                                     double heightInch, bool extra) = 0;
    // Keep and restore the diagram's set-up and place around a report.
    virtual void SaveChartState() = 0;
    virtual void RestoreChartState() = 0;
    virtual void SetBusyCursor(bool busy) = 0;
    // Opens a document with the desktop's default application; false when
    // there is none (a normal case, no message).
    virtual bool OpenDocument(const std::filesystem::path& file) = 0;
};

// What CreateWordTemplateDoc writes into a document of the class besides
// its items and placeholders: the headings in the language of texts and
// the table's captions. The program builds its own documents again when
// these change.
std::string TemplateDocSources(int vibClass, const std::vector<std::array<std::string, 2>>& captions,
                               const TLangTable& texts);

// The result table as the window shows it for the report's job: captions
// and units of rows 0..ResultTableCaptionRows-1 and, per axis (direction
// code 0..5), the cells of those rows of the channel with that direction;
// none for an axis without a channel.
struct TReportResultTable {
    std::vector<std::array<std::string, 2>> Captions;
    std::array<std::optional<std::vector<std::string>>, 6> Axes;
};
// Built by the window's own table (TKennValTable, the summary), so that the
// report states what the window states. The data module's current file is
// 0 afterwards.
TReportResultTable ReportResultTable(TDataModul& data, const TMultiFileDataStru& block,
                                     const TLangTable& texts = langTable());

// The report's result table as the template document holds it: the rows
// whose six value cells are the placeholders of one quantity 1..7 (the rows
// CreateWordTemplateDoc writes). Where such a row's caption and unit cells
// still read as the program wrote them for some standard (one of
// `programCaptions`, or empty), the row becomes the job's row: its caption,
// its unit and, for each axis with a channel, the window's cell, empty
// where the window's is (a row the job's standard does not caption is
// emptied whole). A row whose caption a user typed is left to its
// placeholders, which then carry the quantity their names give. Without
// this a job under another standard would be filled into a table labelled
// for the standard the template was built under. Returns the rows taken.
int FillResultTable(TDocxDocument& doc, const TReportResultTable& job,
                    const std::vector<std::vector<std::array<std::string, 2>>>& programCaptions);

// How a written report went: where it is, where an older report of that
// name went (empty: there was none), and whether an application opened it.
struct TReportWritten {
    std::filesystem::path Report;
    std::filesystem::path MovedAside;
    bool Opened = false;
};

// Test hook: called at each step of writing a report, in order: the new
// report complete in its temporary file, the older report kept under its
// "_n" name (also when there was none), the new report under the project's
// name. A test ends the process there to see what a run ended at that
// moment leaves. An empty function clears it. Not thread-safe; tests only.
enum class TReportWriteStep { Written, OlderKept, Published };
using TReportWriteHook = std::function<void(TReportWriteStep)>;
void setReportWriteHook(TReportWriteHook hook);

// "Der Bericht wurde geschrieben:"
inline constexpr int ReportWrittenText = 3305;
// The box after a report: text ReportWrittenText, the report's path, and
// where the older report went (text 414) when one was moved aside.
std::string ReportWrittenBoxText(const TReportWritten& written, const TLangTable& texts);

class TWordReport {
public:
    // Nothing is owned; all must outlive the object. log may be null.
    TWordReport(std::filesystem::path programFolder, TMainServices& services, TWordReportHost& host,
                TProgLog* log = nullptr, const TLangTable& texts = langTable());

    // Builds the template document of the template file templateFile (its
    // name with the extension ".docx") from the template's class (0
    // whole-body, 1 hand-arm, other: no class text) and item labels;
    // captions are the caption and unit columns of the result table's rows
    // 0..7 as they stand (missing rows or cells stay empty). On success the
    // template's TemplateDoc := the document's file name (no folder). The
    // document is opened afterwards. quiet (the program's own documents at
    // start-up): no box at all, no busy cursor, nothing opened; an older
    // document that cannot be moved aside gives -3 at once.
    int CreateWordTemplateDoc(const std::filesystem::path& templateFile, TProjektTemplateData& t,
                              const std::vector<std::array<std::string, 2>>& captions, bool quiet = false);

    // Fills the project's template document (program folder + TemplateDoc;
    // a name ending in ".doc", as older projects have it, stands for the
    // ".docx" of the same stem) with the project and the block and writes
    // the report. data is the data module whose current block
    // `block` is; its current file becomes file 0. reportFile gets the
    // report's path on success, written how it went. No box on success.
    int CreateWordReport(const TProjektData& project, TDataModul& data, const TMultiFileDataStru& block,
                         std::filesystem::path* reportFile = nullptr, TReportWritten* written = nullptr);

    // SaveChartState, CreateWordReport, RestoreChartState: the report step of
    // a project's evaluation. Memory that runs out on the way (a large photo,
    // a diagram picture) ends it with texts 713 and 707 in a message box and
    // -7 (errNoMemory); the program goes on. A written report that no
    // application opened, or that moved an older one aside, is told
    // (ReportWrittenBoxText) once the diagram is back as it was, so the box
    // never stands over a report picture.
    int MakeProjectReport(const TProjektData& project, TDataModul& data, const TMultiFileDataStru& block,
                          std::filesystem::path* reportFile = nullptr);

    // The replacements of FillGeneralValues and FillResultValues, in the
    // order they are logged (exposed for the tests). The per-axis
    // placeholders carry the quantities their names give (what a row with
    // a typed caption shows); the whole-measurement ones follow the job:
    // a standard without exposure evaluation, or no sensor evaluated, reads
    // as A(8) off; under the VDV regulation A8_n is VDV(te), awMax_n the
    // dominant axis's VDV that entered it, LimitAction_n / LimitExpos_n the
    // VDV action and limit values.
    std::vector<std::pair<std::string, std::string>> GeneralValues(const TProjektData& project,
                                                                  const TDataModul& data,
                                                                  const TMultiFileDataStru& block) const;
    std::vector<std::pair<std::string, std::string>> ResultValues(TDataModul& data,
                                                                 const TMultiFileDataStru& block) const;

    // The document variables ResultAction_1, ResultAction_2, ResultExpos_1,
    // ResultExpos_2 of the job: the sensor's exposure does not exceed its
    // action (limit) value, judged from this evaluation's values (A(8), or
    // VDV(te) under the VDV regulation); false where none was evaluated.
    static std::array<bool, 4> ResultVariables(const TMultiFileDataStru& block, bool exposureEvaluated);

private:
    void Log(const std::string& line);
    void LogReplace(const std::string& find);
    // Moves an existing `file` aside (Retry/Cancel on failure); -3 when
    // cancelled. movedTo gets the new name, or stays empty.
    int MoveAside(const std::filesystem::path& file, std::filesystem::path& movedTo, bool quiet);
    // Writes the filled report under `report`, keeping an older one
    // (keptAs: where; empty when there was none). A report that cannot be
    // written is told with its path and why: -13, or -3 when the older
    // report could not be kept.
    int WriteReport(TDocxDocument& doc, const std::filesystem::path& report, std::filesystem::path& keptAs);
    // Gives the older report at `report` its "_n" name beside the one it
    // has; false with the system's error when that fails. madeNow: the
    // name was made here (not found from an earlier run).
    bool KeepOlderReport(const std::filesystem::path& report, std::filesystem::path& keptAs, bool& madeNow,
                         int& systemError) const;
    // Why a document could not be saved to file (Save's result rc).
    std::string SaveFailureReason(int rc, const std::filesystem::path& file, const TDocxFailure& failure) const;
    const std::string& T(int number) const { return texts_.text(number); }

    std::filesystem::path programFolder_;
    TMainServices& services_;
    TWordReportHost& host_;
    TProgLog* log_;
    const TLangTable& texts_;
};

} // namespace kel
