#pragma once
// Loading measurement files into a data block: one file's header, one file
// with its continuation files (a chain) and mask files, and a list of such
// files or chains from one folder combined into one data block.
//
// The routines belong to the data module (TDataModul forwards its
// ReadFileHeader, LoadFileChain and LoadFileList here). What they need from
// the rest of the program - the data module's clearing routines, the mask
// files, the error box - comes through TLoadServices, so the loader is built
// and tested on its own.
//
// Paths are UTF-8 with "/" separators; a folder string ends with "/".
// Continuation names read from a file are bare names (no separator, no
// control character, not "." or ".."); one that is not gives -5. A continuation name that
// does not exist with its exact spelling is looked up ignoring letter case.
//
// Texts come from the text table given to the loader (the program's table by
// default): 520 "Messdatei nicht vorhanden:", 521 "Messdateien aus
// unterschiedlichen Verzeichnissen!:", 522 "Messdateien mit
// unterschiedlicher Messart!", 523 "Messdateien mit unterschiedlichen
// Kanälen!", 524 "zu viele Messdateien in akt. Auswahl!". A line break in a
// message is CR LF.

#include "instrument/Records.h"
#include "tddata/LanguModul.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kel {

// The services the loader calls. The program implements them with the data
// module, the mask-file routines of the data block editor and the error box.
class TLoadServices {
public:
    virtual ~TLoadServices() = default;
    // Sets the seven channel records to their defaults.
    virtual void InitChanInfoList(TChanInfoList& list) = 0;
    // Clears a data block.
    virtual void InitMultiFileData(TMultiFileDataStru& block) = 0;
    // The mask file name of a measurement file (folder and name).
    virtual std::string GetMaskFileName(const std::string& measFileName) = 0;
    // Loads the mask file into the record: 0 (also when there is none), or a
    // negative result code after the mask routine has shown its own box.
    virtual int LoadMaskFile(const std::string& maskFileName, TMeasFileInfo& info) = 0;
    // Bit (1 << code) for each channel direction code 0..5 of the record.
    virtual uint8_t ChannelAxisMask(const TMeasFileInfo& info) = 0;
    // The shared error box: text, a result code (its text is added for
    // 1 <= |code| <= 20), an optional second line.
    virtual void ShowErrorMsg(const std::string& text, int code, const std::string& detail) = 0;
};

class TMainServices;

// The data core's own services: the data module's channel defaults and
// clearing, the mask files (MaskFile.h) and the error box (TUtility), whose
// boxes - the mask loader's included - go to mainServices (not shown when
// it is null). Neither argument is owned.
class TDataCoreLoadServices final : public TLoadServices {
public:
    TDataCoreLoadServices(const TLangTable& texts, TMainServices* mainServices);
    void InitChanInfoList(TChanInfoList& list) override;
    void InitMultiFileData(TMultiFileDataStru& block) override;
    std::string GetMaskFileName(const std::string& measFileName) override;
    int LoadMaskFile(const std::string& maskFileName, TMeasFileInfo& info) override;
    uint8_t ChannelAxisMask(const TMeasFileInfo& info) override;
    void ShowErrorMsg(const std::string& text, int code, const std::string& detail) override;

private:
    const TLangTable& texts_;
    TMainServices* mainServices_;
};

// At most this many measurement files form one data block.
inline constexpr int MaxBlockFiles = TMultiFileDataStru::FileCapacity;

class TLoadData {
public:
    explicit TLoadData(TLoadServices& services, const TLangTable& texts = langTable());

    // Reads one file's header into info. ".vmd" and ".vlt" (any case) go to
    // the meters' header reader and give its codes; every other name is read
    // as a 400-byte header file (OldFileHeader.h), whose codes are -2 (the
    // file is missing, unreadable or shorter than 400 bytes), -5 (CRC
    // mismatch) and -4 (a value the record cannot hold). For a 400-byte file
    // info is written only on success: its channel list reset by the
    // services, then the header's fields. A 400-byte file's sample count is
    // at most the frames the file holds: of a header that claims more, the
    // count taken is the frames held, without a box (the roads that use the
    // data tell, EvalNotices.h). nextFileName gets the continuation
    // name as stored (empty for the meters' files and the last file of a
    // chain). A file whose frames end before its header's count holds the
    // frames there are (SampleCount), AnnouncedSamples the header's count.
    // Result: the sample count (>= 0) or the negative code. detail,
    // when given, gets the failed check on failure.
    int ReadFileHeader(const std::string& fileName, TMeasFileInfo& info, std::string& nextFileName,
                       std::string* detail = nullptr);

    // Clears block, then loads fileName and the continuation files its
    // headers name (in the folder of fileName), at most 60, then each file's
    // mask file. Sets FileCount, FilesSummed, TotalDuration (the sum of the
    // files' Duration), AnyNoise, CurrentFile 0, Folder (the folder of
    // fileName with "/"), SetName (the name of fileName) and MinutesEntered
    // false. A name without a folder has the empty folder (the working
    // folder). A first file that does not exist gives an empty block and 0.
    // Result 0, or:
    //   a header code of ReadFileHeader: the block holds the files before;
    //   -5  a continuation name that is not a bare name;
    //   -17 (errChainLoop) a continuation that names a file of the chain
    //       again (the chain loops back; failedFile is the file naming it);
    //   the mask loader's code (or -1 when it gave a positive value) when a
    //       mask file fails; the block keeps its files.
    // failedFile, when given, gets the path of the file a failure concerns
    // (the measurement file, or the mask file).
    // The user is told, and the result stays 0, when the chain is cut short:
    // a missing continuation file gives the error box 520 with -9 and the
    // missing path; a chain of more than 60 files gives the box 524 with the
    // path of the first file left out.
    int LoadFileChain(const std::string& fileName, TMultiFileDataStru& block, std::string* failedFile = nullptr);

    // After a failed LoadFileChain: true when the failure has already been
    // shown through the services (a mask file's box names the file and the
    // reason), so the caller adds no box of its own.
    bool FailureTold() const { return failureTold_; }

    // Clears block and appends the chain of every name in turn. Every name
    // must exist (-9, msg 520 + " " + CR LF + the name), lie in the folder of
    // the first (-1, msg 521 + CR LF + first folder + CR LF + this folder,
    // compared as texts), have a measurement kind compatible with the first
    // file's (-1, msg 522: kinds 1 and 4 go together, 0 and 3 together, 5
    // alone, a first file of kind 2 takes any), carry the same channel axes
    // (-1, msg 523), and the block must not exceed 60 files (-1, msg 524).
    // A failing chain ends the load with its code; msg stays empty when the
    // failure was told (FailureTold), else it gets the box text 300 with the
    // code and the path of the failed file. The first
    // failure ends the load; block keeps the entries appended before it.
    // On success: Folder := the first folder, SetName := "(" + the set names
    // joined by ", " + ")", CurrentFile 0, MinutesEntered false; result 0.
    int LoadFileList(const std::vector<std::string>& list, TMultiFileDataStru& block, std::string& msg);

private:
    TLoadServices& services_;
    const TLangTable& texts_;
    // LoadFileList's block for the chains, kept for the loader's life (a new
    // 280 KB block per list cost more than the loading under the
    // sanitizers). LoadFileChain clears it and reads every file into a fresh
    // entry, so nothing of one list reaches the next.
    std::unique_ptr<TMultiFileDataStru> chain_;
    bool failureTold_ = false;
};

// True when a name read from a file can be used as a file name inside a
// folder (support's isBareFileName): not empty, not "." or "..", and
// holding no "/", "\" or control character (below 32, or 127); two dots
// inside a name are harmless.
bool IsBareFileName(const std::string& name);

} // namespace kel
