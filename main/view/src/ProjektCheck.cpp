#include "tdview/Projekt.h"

#include "tddata/DataModul.h"

#include <memory>

namespace kel {

namespace {
constexpr int kTextBadData = 339;
constexpr int kTextDataClass = 340;
constexpr int kTextBadWeighting = 341;
constexpr int kTextBadPicture = 342;
constexpr int kTextNoTemplateDoc = 343;
constexpr int kTextTemplateHint = 344;
constexpr int kTextWarning = 345;
constexpr int kTextError = 346;
} // namespace

TProjectCheckResult CheckProjectInput(const TProjectCheckInput& input, const TProjectCheckServices& services,
                                      const TLangTable& texts)
{
    TProjectCheckResult r;
    const auto exists = [&](const std::string& path) { return services.FileExists && services.FileExists(path); };
    // Every reason is told, each missing file by its path: a box that says
    // only the last reason leaves the user to guess which file to look for.
    const auto refuse = [&](const std::string& message) {
        r.Acceptable = false;
        r.Message += (r.Message.empty() ? "" : "\r\n\r\n   ") + message;
    };
    const std::string fileLine = "\r\n   ";

    if (input.Version >= ProjectLayoutVersion) {
        const std::string path = input.Dir + input.DataFile;
        auto block = std::make_unique<TMultiFileDataStru>();
        TDataModul::InitMultiFileData(*block);
        std::string why;
        if (input.DataFile.empty())
            refuse(texts.text(kTextBadData));
        else if (!exists(path))
            refuse(texts.text(kTextBadData) + fileLine + path);
        else if (!services.LoadData || services.LoadData(path, *block, why) != 0 || block->FileCount <= 0)
            refuse(why.empty() ? texts.text(kTextBadData) + fileLine + path
                               : texts.text(kTextBadData) + "\r\n\r\n" + why); // why names the file
        else if (TDataModul::MeasKindToVibClass(block->Files[0].MeasKind) != input.VibClass)
            refuse(texts.text(kTextDataClass) + " " + input.ClassText);
    }
    if (!input.WeightSelected)
        refuse(texts.text(kTextBadWeighting));
    std::string missingPictures;
    for (const std::string& picture : input.Pictures)
        if (!exists(input.Dir + picture))
            missingPictures += fileLine + input.Dir + picture;
    if (!missingPictures.empty())
        refuse(texts.text(kTextBadPicture) + missingPictures);
    // A missing template document only warns; it never makes a refused
    // input acceptable, nor hides why it was refused.
    if (r.Acceptable && !exists(input.TemplateDocPath))
        r.Message = texts.text(kTextNoTemplateDoc) + "\r\n   " + input.TemplateDocPath + "\r\n\r\n" +
                    texts.text(kTextTemplateHint);
    if (!r.Message.empty())
        r.BoxText = texts.text(r.Acceptable ? kTextWarning : kTextError) + "\r\n   " + r.Message;
    return r;
}

} // namespace kel
