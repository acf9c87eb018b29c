#pragma once
// The decisions of the program's file dialogs that need no widget: the
// folder rule (a dialog confined to the folder of a given file name refuses
// a file chosen elsewhere), its message, and the file kinds of the project
// dialogs with their default extensions and filters.
//
// Paths are UTF-8 with "/" separators; a folder ends with "/". Filters are
// pieces "description|patterns|description|patterns|...". Texts are UTF-8
// from the text table given.

#include "tddata/LanguModul.h"

#include <cstdint>
#include <string>

namespace kel {

// The folder of a file name, with a trailing "/" (a name without folder
// gives "/", as TUtility::AddTrailingBackslash of the empty folder).
std::string FolderOfFileName(const std::string& fileName);

// The preset folder of a dialog confined to the folder of fileName: the
// folder of its absolute, lexically normal form ("./" and ".." resolved
// against the working folder), with a trailing "/". The dialogs give
// absolute names, so a relative preset must be made absolute to compare.
std::string PresetFolderOf(const std::string& fileName);

// True when a and b are the same text apart from letter case: ASCII and the
// Latin-1 letters (U+00C0..U+00DE except U+00D7) are folded, every other
// character compares exactly (so two different non-Latin names never pass
// as one folder).
bool SameTextIgnoringCase(const std::string& a, const std::string& b);

// The folder rule of a running dialog: true when another folder is allowed,
// or when the folder of chosenFile equals presetFolder exactly (letter case
// included). A sub-folder of the preset folder is another folder.
bool FolderChoiceAllowed(const std::string& chosenFile, const std::string& presetFolder, bool allowOtherFolder);

// The error box text of a refused choice: text 250, CR LF, presetLabel,
// " = " and the preset folder. The measurement-file dialogs pass "Vorgabe",
// the project dialogs text 251.
std::string FolderChangeMessage(const TLangTable& texts, const std::string& presetLabel,
                                const std::string& presetFolder);

// File kinds of the project dialogs.
enum TProjectFileKind : uint8_t {
    pfkProject = 0,  // ".spj"
    pfkTemplate = 1, // ".pvd"
};

// "spj" for kind 0, "pvd" for kind 1, empty for any other kind.
std::string ProjectDefaultExt(uint8_t kind);
// Text 252 + " (*.spj)|*.spj" for kind 0, text 253 + " (*.pvd)|*.pvd" for
// kind 1, empty for any other kind.
std::string ProjectFilter(uint8_t kind, const TLangTable& texts);

} // namespace kel
