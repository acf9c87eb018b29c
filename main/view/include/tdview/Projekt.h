#pragma once
// Projects: one measurement job (class of vibration, project folder, the
// measurement data, photographs, weighting definition, daily exposure time,
// up to 40 labelled report items, five comment lines, the Word template
// document) and its project file (".spj", ini format).
//
// Project file, section [Data] (string values in double quotes, which the
// ini reader removes again):
//   Version      201 (files below 200 are the old layout, below)
//   MeasFile1..3 old layout's measurement files, written when not empty
//   PictureFile1, PictureFile2   written when not empty
//   MflFile      the data: a data block description ".mfl" or one
//                measurement file, in the project folder
//   TemplateDoc  the Word template document (in the program folder)
//   VibClass     0 whole-body, 1 hand-arm, 2 building
//   WeightID     decimal Int64 of the weighting definition
//   Comment1..5  written when not empty
//   UseA8        "1"/"0";  TiA8s  daily exposure in s
// Section [Items]: one key per report item, the key its label, the value
// its text, in item order.
//
// Old layout (version below 200): [Data] ProjectTyp gives the class,
// MeasFile1..3 the data, [Items] holds fixed labels per class; the
// weighting is the class's default.
//
// Names read from a file (data file, pictures, template document) are
// reduced to bare file names: a name holding a control character, or "."
// or "..", reads as empty.
//
// Item labels are ini keys. So that labels which the ini format would
// read differently ("=", a leading ";" or "[", blanks at either end, equal
// labels in any letter case) survive a save, such characters are written
// as "%" and two hex digits ("%" itself as "%25") and a label equal to an
// earlier one gets a suffix "%-n" that reading drops. Ordinary labels are
// written as they are, so files of older programs read unchanged.
//
// Paths are UTF-8 with "/" separators; Dir ends with "/". Results are
// kel::TErrorCode values. Nothing here shows a window: what the caller must
// say comes back in results and out parameters.

#include "instrument/Records.h"
#include "tddata/LanguModul.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace kel {

class IniDocument;
class TConfWeightForm;

struct TReportToken {
    std::string Key;   // the item's label
    std::string Value; // the item's text
    bool operator==(const TReportToken&) const = default;
};

inline constexpr int MaxReportItems = 40;
using TReportTokenList = std::array<TReportToken, MaxReportItems>;

inline constexpr int32_t ProjectFileVersion = 201;
// From this version on the file has the current layout.
inline constexpr int32_t ProjectLayoutVersion = 200;
inline constexpr int32_t DefaultExposureSeconds = 28800; // 8 h
inline constexpr int CommentLines = 5;

// The Word template documents of projects of the old layout.
inline constexpr const char* OldTemplateDocWholeBody = "schwmess_gk.doc";
inline constexpr const char* OldTemplateDocHandArm = "schwmess_ha.doc";
// The fixed item labels of old projects of class c (hand-arm for 1, else
// whole-body), in item order.
std::span<const char* const> OldLayoutLabels(TVibClass c);

struct TProjektData {
    bool Valid = false;
    bool Modified = false;
    int32_t Version = 0;
    std::string FileName; // without folder
    std::string Dir;      // with trailing "/"
    std::string TemplateDoc;
    bool IsBlockFile = false;
    std::string MflFile;
    std::string PictureFile1;
    std::string PictureFile2;
    TVibClass VibClass = 0;
    int64_t WeightID = 0;
    int32_t ItemCount = 0;
    TReportTokenList Items{};
    std::string MeasFile1;
    std::string MeasFile2;
    std::string MeasFile3;
    // The data block of an old project's several measurement files; null
    // stands for a cleared block. Shared between copies: it is never
    // changed once built.
    std::shared_ptr<const TMultiFileDataStru> OldBlock;
    std::array<std::string, CommentLines> Comment{}; // lines 1..5
    bool UseA8 = false;
    int32_t TiA8s = 0;
};

// What reading a project needs from the rest of the program; each may be
// empty (null weights: identifiers 0 and no migration).
struct TProjectServices {
    const TConfWeightForm* Weights = nullptr;
    // TEditFileListForm::GetBlockExposure: the exposure of a data block
    // description in s; false when it cannot be read.
    std::function<bool(const std::string& fileName, double& seconds)> BlockExposure;
    // TDataModul::LoadFileList: several files of one folder into a block;
    // a non-zero code with its message.
    std::function<int(const std::vector<std::string>& files, TMultiFileDataStru& block, std::string& message)>
        LoadFileList;
    // Shows the loader's message as an error.
    std::function<void(const std::string& message)> ShowError;
};

// A string value as projects and templates write it: in double quotes,
// kept whole whatever its characters (the stored-name form of iniPathValue:
// Windows-1252 text as the files have always held it, other text marked),
// cut so that it fits the ini layer's 255 characters with its quotes.
std::string QuotedIniValue(const std::string& value);
// The characters a quoted value keeps.
inline constexpr std::size_t ProjectTextRoom = 253;
// True when a text typed for a project or a template (an item, a comment
// line, a label) comes back from its file as it is: within the room above,
// on one line, and valid UTF-8.
bool ProjectTextFits(const std::string& text);
// True when a project folder typed for a new project comes back whole from
// the settings (PathProjectData keeps 255 characters, its trailing
// separator included).
bool ProjectFolderFits(const std::string& folder);
// The same for the comment box: each of its first five lines (the rest are
// not kept) fits as a comment line.
bool ProjectCommentFits(const std::string& text);

// The file name part of a name read from a file ("\" and "/" both end a
// folder); "" when it is ".", ".." or holds a control character.
std::string BareFileName(const std::string& name);

// Valid false, Version 201, every string empty, IsBlockFile false, class 0,
// WeightID the definition at DefaultWholeBody (0 without weights), no items,
// no comments, OldBlock cleared. Modified, UseA8 and TiA8s stay.
void ClearProject(TProjektData& p, const TConfWeightForm* weights);

// Reads a project file into p: 0; errFileMissing (-9) when it does not
// exist; errFileRead when it cannot be read; -1 when the data block's
// exposure cannot be read; the loader's code when an old project's files
// cannot be combined (after ShowError with its message). On success Valid
// is set and Modified cleared.
//
// A current-layout file without MflFile but with MeasFile1..3 (an old
// project saved by this program) reads them as the old layout does, so a
// save never loses the project's data.
int LoadProjectFile(const std::string& fileName, TProjektData& p, const TProjectServices& services);
// The reading behind LoadProjectFile, on the file's text (fileName gives
// FileName and Dir).
int ReadProjectDocument(const IniDocument& doc, const std::string& fileName, TProjektData& p,
                        const TProjectServices& services);

// Writes p to fileName (other sections of an existing file are kept, the
// file is replaced atomically): FileName and Dir are set from the path
// first; 0 and Modified false, or errFileWrite (-3) with the system's error
// number of the failure in systemError when given (0 when it is unknown).
int SaveProjectFile(const std::string& fileName, TProjektData& p, int* systemError = nullptr);

// For the current layout: IsBlockFile from MflFile, and for a data block
// TiA8s from its description (Dir + MflFile); -1 when that cannot be read.
int ReadBlockExposure(TProjektData& p, const TProjectServices& services);

// Files below version 201: switches WeightID between the standard and the
// older instrument's (Qv9) variant of the class's built-in definition, to
// fit the data (below version 200, or a single ".hhd" file: Qv9).
void MigrateWeighting(TProjektData& p, const TConfWeightForm& weights);

// The block takes the project's exposure: ExposureTime := TiA8s unless the
// data are a data block description, then the exposure is distributed over
// the block's files.
void ApplyProjectExposure(const TProjektData& p, TMultiFileDataStru& block);

// The project's exposure settings go into the current block:
// A8.ExposureEntered := UseA8, ExposureTime := TiA8s; a value that changes
// clears SumValid.
void SetBlockExposureFromProject(const TProjektData& p, TMultiFileDataStru& block);

// The item labels as the keys they are written under, and back.
std::vector<std::string> EncodeItemKeys(const TReportTokenList& items, int count);
std::string DecodeItemKey(const std::string& key);

// The class names of the dialogs: "Ganzkörper", "Hand-Arm", "Gebäude" in
// the built-in German, else "whole-body", "hand-arm", "buildings"; "? ? ?"
// for any other class.
std::string VibClassName(int vibClass, bool german);
inline constexpr const char* UnknownText = "? ? ?";

// The caption of the project dialog: text 336 + two blanks + FileName, or
// for an unsaved project text 336 + three blanks + text 100.
std::string ProjectDialogCaption(const TProjektData& p, const TLangTable& texts);

// What the project dialog's data field shows: MflFile; below version 200
// without MflFile the three old file names joined by two blanks.
std::string ProjectDataFieldText(const TProjektData& p);

// The comment memo's lines: the five lines without trailing empty ones.
std::vector<std::string> ProjectCommentLines(const TProjektData& p);

// The project dialog's weighting list: the names of the definitions of the
// project's class in definition order, their definition indexes, and the
// entry of the project's definition. A project whose definition is not
// among them (deleted, or of another class) has no entry selected: taking
// the first in its place would evaluate it with a definition it does not
// name, so the user has to choose one (the checks refuse no choice).
struct TProjectWeightList {
    std::vector<std::string> Names;
    std::vector<int> Indexes;
    int Selected = -1;
};
TProjectWeightList ProjectWeightList(const TProjektData& p, const TConfWeightForm& weights);

// The definition a new project of the class starts with: the one at
// DefaultWholeBody (whole-body), DefaultHandArm (hand-arm), the first
// building definition (building); 0 when there is none.
int64_t NewProjectWeightId(TVibClass vibClass, const TConfWeightForm& weights);

// ---- The project dialog's checks ----

struct TProjectCheckInput {
    int32_t Version = ProjectFileVersion;
    std::string Dir;           // the path field, with trailing "/"
    std::string DataFile;      // the data field
    TVibClass VibClass = 0;
    std::string ClassText;     // what the class field shows
    bool WeightSelected = true;
    std::vector<std::string> Pictures;
    std::string TemplateDocPath;
};

struct TProjectCheckServices {
    std::function<bool(const std::string& path)> FileExists;
    // Loads a measurement file or data block into a scratch block (0: ok);
    // a failure's reason (the loader's box texts, which it does not show
    // itself) goes into why, so that the check's one box carries it.
    std::function<int(const std::string& path, TMultiFileDataStru& block, std::string& why)> LoadData;
};

struct TProjectCheckResult {
    bool Acceptable = true;
    std::string Message; // empty: nothing to say
    // The box to show: warning (acceptable) or error (stays open); empty
    // when there is no message.
    std::string BoxText;
};

// The checks before the dialog closes with "Übernehmen" or "Auswerten".
// An unacceptable input stays unacceptable whatever later checks find; its
// message tells every unacceptable check's reason in check order (a blank
// line between them), each missing file (the data file, every picture) by
// its path on a line of its own; else it is the missing template
// document's warning.
TProjectCheckResult CheckProjectInput(const TProjectCheckInput& input, const TProjectCheckServices& services,
                                      const TLangTable& texts);

// ---- Keeping projects ----

// A project the program holds that no file holds as it is: valid, and
// modified or never written (currentFile empty). Quitting asks first.
bool ProjectUnsaved(const TProjektData& p, const std::string& currentFile);

// The question before the program ends with an unsaved project (Yes: save,
// No: end without saving, Cancel: stay): names the project (its file, or
// text 100 for one that has none) and its folder.
std::string UnsavedProjectQuestion(const TProjektData& p, const std::string& currentFile, const TLangTable& texts);

// Why writing `file` failed, as the user can mend it (fileWriteReason of
// what the file's folder shows): a missing folder, a folder without write
// permission or on a read-only drive, a full disk, a folder in the file's
// place; else a general text.
std::string WriteFailureReason(const std::string& file, const TLangTable& texts = langTable());

// The box after a failed project write (Retry, Cancel): text 348, the file
// and the reason.
std::string ProjectSaveErrorText(const std::string& file, const std::string& reason, const TLangTable& texts);

// The folder the new-project dialog proposes: the open project's folder;
// else the folder of the measurement data in the program; else the last
// project folder (setting PathProjectData); else the last measurement
// folder (setting PathMeasData); else the user's home folder (the caller
// passes only folders that exist). The program
// folder is never proposed on its own: the data of a project lie in the
// project's folder, and they never lie beside the program. Each folder
// ends with "/" (empty: none).
struct TProjectFolderCandidates {
    std::string OpenProject;
    std::string LoadedData;
    std::string LastProject;
    std::string LastMeasurement;
    std::string Home;
    // The two settings are passed over when they lie in this folder (their
    // defaults do: a user who never chose a folder gets the home folder).
    std::string ProgramFolder;
};
std::string ProposedProjectFolder(const TProjectFolderCandidates& c);

// The line the new-project dialog and the refusal of a file from another
// folder show: the measurement data (and photographs) of a project must lie
// in the project folder (text 3015).
std::string ProjectFolderRuleText(const TLangTable& texts);
// The question before data chosen in another folder make that folder the
// project's: the rule, then text 3016 and the folder.
std::string ProjectFolderMoveQuestion(const std::string& folder, const TLangTable& texts);

// ---- Templates ----

inline constexpr int32_t TemplateVersion = 100;

struct TProjektTemplateData {
    int32_t Version = TemplateVersion;
    std::string TemplateDoc;
    TVibClass VibClass = 0;
    int32_t ItemCount = 0;
    TReportTokenList Items{}; // labels in Key
    bool operator==(const TProjektTemplateData&) const = default;
};

// Version 100, no document, class 0, no labels.
void ClearTemplate(TProjektTemplateData& t);
// Class c with ten labels: text 402 + " " + n.
void MakeDefaultTemplate(TVibClass c, TProjektTemplateData& t, const TLangTable& texts);
// 0 or errFileMissing; errFileRead when the file cannot be read. The labels
// "Item_1".."Item_40" that are not empty, in order (gaps close up).
int LoadTemplateFile(const std::string& fileName, TProjektTemplateData& t);
// A template file beyond this (a few kilobytes of settings) is refused
// unread, as a damaged one.
inline constexpr std::uintmax_t TemplateFileMaxBytes = 1u << 20;
int ReadTemplateDocument(const IniDocument& doc, TProjektTemplateData& t);
// 0 or errFileWrite. Other keys of [Data] survive; [Items] is rewritten.
int SaveTemplateFile(const std::string& fileName, const TProjektTemplateData& t);

// "default_gk.pvd", "default_ha.pvd", "default_bl.pvd" (class 0..2).
std::string DefaultTemplateFileName(int vibClass);
inline constexpr int TemplateClassCount = 3;

// The Word document that belongs to a template file: the same stem with
// ".docx".
std::string TemplateWordDocName(const std::string& templateFile);
// The document a project's TemplateDoc names, in the program folder; a
// name of the older ".doc" documents keeps its stem with ".docx".
std::string GetTemplateDocPath(const std::string& programFolder, const std::string& templateDoc);

// The item labels of a new project from the active template of its class.
void TakeTemplateItems(const TProjektTemplateData& t, TProjektData& p);

// The template dialog's value list on leaving it: trims every value and
// moves the non-empty ones up over empty rows. Result: how many are
// non-empty.
int CloseTemplateGaps(std::vector<std::string>& values);

} // namespace kel
