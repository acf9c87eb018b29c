#pragma once
// The three active project templates (one per class of vibration) and the
// rules of choosing them: the templates read at start-up, the lists of the
// selection dialog and what its OK does. Template files are the ".pvd"
// files of the program folder; the settings keep, per class, the file name
// of the active one.
//
// programFolder ends with "/". Failures come back for the caller to show
// (text 415, the code's text and the path).

#include "tdview/Projekt.h"

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace kel {

struct TActiveTemplates {
    std::array<TProjektTemplateData, TemplateClassCount> Templates{};
    std::array<std::string, TemplateClassCount> Paths; // full paths of their files
};

struct TTemplateFailure {
    int VibClass = 0;
    int Code = 0;
    std::string Path;
    bool operator==(const TTemplateFailure&) const = default;
};

// Start-up: each class starts with its default template and the default
// file, which is written when it does not exist; a class whose setting
// names a file uses that file instead. Each class's file is read when it
// exists (missing: -9); a failure keeps the default template and is
// returned.
std::vector<TTemplateFailure> InitActiveTemplates(TActiveTemplates& active, const std::string& programFolder,
                                                  const std::array<std::string, TemplateClassCount>& settingNames,
                                                  const TLangTable& texts);

struct TTemplateList {
    std::vector<std::string> Names; // file names, sorted
    int Selected = -1;              // the active template's entry, -1 none
};

// The selection dialog's lists: every regular ".pvd" file of the program
// folder (any letter case) in the list of its [Data] VibClass 0..2; files
// of another class (or none) are not listed.
std::array<TTemplateList, TemplateClassCount> FillTemplateLists(const std::string& programFolder,
                                                                const TActiveTemplates& active);

// OK of the selection dialog with the chosen entry per class ("" for an
// empty list: the class keeps its active template). An entry whose path
// differs from the active one (ignoring case) is read; success makes it
// the active template and calls store(class, name); a failure is returned
// and the dialog stays open.
std::vector<TTemplateFailure> AcceptTemplateChoice(TActiveTemplates& active, const std::string& programFolder,
                                                   const std::array<std::string, TemplateClassCount>& chosen,
                                                   const std::function<void(int vibClass, const std::string& name)>& store);

// A project without a Word template document (one made from a template
// that had none yet): the document of its class's active template, or,
// when that template names none either, the document that template would
// get (its file's stem + ".docx"). Empty for a class outside 0..2.
std::string ClassTemplateDocName(const TActiveTemplates& active, int vibClass);
// p takes ClassTemplateDocName when its TemplateDoc is empty; a document
// the project names is never replaced. True when TemplateDoc changed.
bool AdoptClassTemplateDoc(TProjektData& p, const TActiveTemplates& active);

// Builds one template document (the report module's CreateWordTemplateDoc
// without its boxes): 0 and t.TemplateDoc set, or a code.
using TTemplateDocBuilder = std::function<int(const std::string& templateFile, TProjektTemplateData& t)>;

struct TTemplateDocMaker {
    TTemplateDocBuilder Build;
    // What a document of the class is made from besides its items (the
    // headings in the running language, the table's captions); empty when
    // not given.
    std::function<std::string(TVibClass)> Sources;
};

// The file beside the templates that records what the program made on its
// own: for each default template the items it wrote, and for each of its
// documents the bytes it built and what it built them from.
inline constexpr const char* ProgramMadeTemplatesFile = "default_templates.ini";

// Start-up, under a lock on the program folder:
//  - every default template file (default_gk/ha/bl.pvd) whose Word document
//    is missing gets it built and is written with the document's name (a
//    template that names no document but whose document file exists takes
//    that name without a build);
//  - the two documents of old projects (schwmess_gk, schwmess_ha) are built
//    from the old layout's labels when missing; no template file is
//    written for them;
//  - what the program made and nobody changed since follows the running
//    language (texts) and the table's captions: a default template whose
//    items and document are both as the program made them gets the default
//    items of texts and its document is built again when either differs
//    from what they would be now; an old projects' document as it was built
//    is built again when its sources differ. A template or document a user
//    made or changed is never touched, nor one made before the record was
//    kept;
//  - a default template or document the record lacks (a first start killed
//    before the record was written, or one made before it was kept) is
//    recorded as the program's own when the template holds the default
//    items of texts and its document equals, part for part, what the
//    program builds from them now (built once more in a hidden folder
//    to compare); one that differs stays the user's.
// The active templates in memory follow. Failures (the template file's or
// document's path) are returned, nothing is shown; a failed renewal leaves
// the older document in place.
std::vector<TTemplateFailure> UpdateProgramTemplateDocs(TActiveTemplates& active, const std::string& programFolder,
                                                        const TLangTable& texts, const TTemplateDocMaker& maker);

// After a template file was written: when it is the active template of
// its class, the active template in memory becomes t.
void TemplateWritten(TActiveTemplates& active, const std::string& path, const TProjektTemplateData& t);

} // namespace kel
