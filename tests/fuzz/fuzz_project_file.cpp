// Feeds bytes as a project file (.spj) and as a template file (.pvd) to
// their readers, with the built-in weighting definitions and services that
// answer like a data block of 2 h and a file list that loads.
#include "support/IniFile.h"
#include "tdeval/WeightDefs.h"
#include "tdview/Projekt.h"

#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const kel::TConfWeightForm weights;
    const kel::IniDocument doc =
        kel::IniDocument::fromBytes(std::string_view(reinterpret_cast<const char*>(data), size));
    kel::TProjectServices services;
    services.Weights = &weights;
    services.BlockExposure = [](const std::string&, double& seconds) {
        seconds = 7200.0;
        return true;
    };
    services.LoadFileList = [](const std::vector<std::string>& files, kel::TMultiFileDataStru& block, std::string&) {
        block.FileCount = static_cast<int32_t>(files.size());
        return 0;
    };
    kel::TProjektData project;
    kel::ReadProjectDocument(doc, "/p/fuzz.spj", project, services);
    kel::EncodeItemKeys(project.Items, project.ItemCount);
    kel::TProjektTemplateData t;
    kel::ReadTemplateDocument(doc, t);
    return 0;
}
