// tremoda-cli load FILE | load --list [FILE ...]
//
// Loads a measurement file with its continuation and mask files (a chain),
// or with --list several files or chains of one folder, into a data block,
// as the main program does, and prints:
// {"result": <0 or result code>, "msg": <list message, --list only>,
//  "failedFile": <file a chain failure concerns, on failure>,
//  "messages": [<texts of the error boxes shown>],
//  "block": {FileCount, FilesSummed, Folder, SetName, TotalDuration,
//            AnyNoise, "Files": [per file the record as info prints it]}}
#include "Commands.h"
#include "FileInfoJson.h"
#include "Json.h"

#include "tddata/LoadData.h"
#include "tddata/MainServices.h"

#include <memory>
#include <ostream>
#include <vector>

namespace kel::cli {
namespace {

void block(JsonWriter& w, const TMultiFileDataStru& s)
{
    w.beginObject();
    w.key("FileCount").integer(s.FileCount);
    w.key("FilesSummed").integer(s.FilesSummed);
    w.key("Folder").string(s.Folder);
    w.key("SetName").string(s.SetName);
    w.key("TotalDuration").number(s.TotalDuration);
    w.key("AnyNoise").boolean(s.AnyNoise);
    w.key("Files").beginArray();
    for (int i = 0; i < s.FileCount && i < TMultiFileDataStru::FileCapacity; ++i)
        writeMeasFileInfo(w, s.Files[static_cast<std::size_t>(i)]);
    w.endArray();
    w.endObject();
}

} // namespace

int cmdLoad(std::span<const std::string> args, std::ostream& out, std::ostream& err)
{
    const bool list = !args.empty() && args[0] == "--list";
    if (!list && args.size() != 1) {
        err << "usage: tremoda-cli load FILE | load --list [FILE ...]\n";
        return 2;
    }
    TFakeMainServices mainServices;
    TDataCoreLoadServices services(langTable(), &mainServices);
    TLoadData loader(services);
    auto s = std::make_unique<TMultiFileDataStru>();
    std::string msg;
    std::string failedFile;
    const int result = list ? loader.LoadFileList(std::vector<std::string>(args.begin() + 1, args.end()), *s, msg)
                            : loader.LoadFileChain(args[0], *s, &failedFile);

    JsonWriter w;
    w.beginObject();
    w.key("result").integer(result);
    if (list)
        w.key("msg").string(msg);
    else if (result != 0)
        w.key("failedFile").string(failedFile);
    w.key("messages").beginArray();
    for (const auto& m : mainServices.messages)
        w.string(m.text);
    w.endArray();
    w.key("block");
    block(w, *s);
    w.endObject();
    out << w.text();
    return result < 0 ? 1 : 0;
}

} // namespace kel::cli
