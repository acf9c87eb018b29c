/*
 * Builds report templates and reports as .docx documents. CreateWordTemplateDoc lays out a new
 * template from the template's item labels, the fixed #...# placeholder tokens made by the Token
 * helpers, a result table and the default pictures. CreateWordReport opens the template the
 * project names and sets its variables. It then fills the result table, replaces all placeholders
 * in one pass, relinks pictures to the project's photos and freshly exported charts, and passes
 * the document to WriteReport. WriteReport keeps any older report under a numbered second name
 * before the new one takes the project's name. MakeProjectReport wraps this with saving and
 * restoring the chart state and with out-of-memory handling.
 */
#include "tdview/WordReport.h"

#include "support/AtomicFile.h"
#include "support/ErrorCode.h"
#include "support/FileBytes.h"
#include "support/Format.h"
#include "tddata/DataModul.h"
#include "tddata/LoadData.h"
#include "tddata/MainServices.h"
#include "tddata/ProgLog.h"
#include "tddata/Utility.h"
#include "tddocx/DocxBuilder.h"
#include "tddocx/DocxDocument.h"
#include "instrument/KennValRows.h"
#include "tdview/KennValTable.h"
#include "tdview/Projekt.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <new>
#include <optional>
#include <span>

#include <unistd.h>

namespace kel {

namespace {

constexpr const char* Crlf = "\r\n";
constexpr const char* DocExtension = ".docx";

std::string lowerAscii(std::string s)
{
    // Only A-Z are folded, so other bytes keep their case.
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// Diagram kind of a report picture, -1 for a photo, -2 for another name.
int pictureRole(const std::string& drawingName, int& photo)
{
    // Matched by the name's stem, ignoring case, so a picture a user renamed
    // to "A_T.wmf" (as older templates had it) is still found.
    const std::string stem = lowerAscii(drawingName.substr(0, drawingName.rfind('.')));
    // Entries 0 and 1 of ReportPictureFiles are photos and yield -1; entry i from 2 on yields
    // diagram kind i-2. photo receives the table index and is left alone for an unmatched name; a
    // name without a dot is compared whole, since rfind gives npos and substr then takes all.
    for (int i = 0; i < static_cast<int>(ReportPictureFiles.size()); ++i) {
        const std::string name = ReportPictureFiles[static_cast<std::size_t>(i)];
        if (stem == name.substr(0, name.rfind('.'))) {
            photo = i;
            return i < 2 ? -1 : i - 2;
        }
    }
    return -2;
}

std::string pathText(const std::filesystem::path& p) { return p.string(); }

constexpr int kTextTemplateHeading = 411;
constexpr int kTextTemplateName = 412;
// "Die Word-Vorlage des Berichts kann nicht gelesen werden:"
constexpr int kTextTemplateUnreadable = 3102;

std::string templateClassText(int vibClass, const TLangTable& texts)
{
    // Class 2 and any other value give an empty text.
    return vibClass == 0 ? texts.text(409) : vibClass == 1 ? texts.text(410) : std::string();
}

// A folder as findCaseInsensitive wants it: with one trailing separator.
std::string folderText(const std::string& folder)
{
    // An empty folder becomes "/".
    return !folder.empty() && folder.back() == '/' ? folder : folder + "/";
}

} // namespace

std::string DocxFailureText(const TDocxFailure& failure, const TLangTable& texts)
{
    TDocxWording wording;
    // Reason 0 gets no wording; each other reason gets its language text by number before the
    // shared formatter builds the message.
    for (std::size_t i = 1; i < DocxReasonCount; ++i)
        wording.Reasons[i] = texts.text(DocxReasonTextNumber(static_cast<TDocxReason>(i)));
    wording.Bytes = texts.text(DocxBytesText);
    return DocxFailureText(failure, wording);
}

namespace {

// Every caption set the result table shows, in the running language and in
// German (a template document the program built before the language was
// changed still carries the program's captions, not a user's): the
// standard codes are bytes and the kinds a handful, so all are tried.
std::vector<std::vector<std::array<std::string, 2>>> programResultCaptions(const TLangTable& running)
{
    // The built-in table is loaded on each call; the loops build 2 x 256 x 7 x 2 x 4 = 28672
    // caption sets and keep each distinct one once, in the order first seen.
    TLangTable german;
    german.LoadBuiltin();
    std::vector<std::vector<std::array<std::string, 2>>> sets;
    for (const TLangTable* texts : {&running, static_cast<const TLangTable*>(&german)}) {
        for (int standard = 0; standard <= 255; ++standard) {
            for (TMeasKind kind = 0; kind <= 6; ++kind) {
                for (const bool vdv : {false, true}) {
                    for (const int figures : {0, 1, 2, 3}) {
                        // Bit 0 of figures selects the level form and bit 1 the velocity channels,
                        // so all four combinations are built.
                        const bool level = (figures & 1) != 0;
                        const bool velocityChannels = (figures & 2) != 0;
                        TTableCells cells(KennValRowCount);
                        KennValCaptionRows(cells, static_cast<uint8_t>(standard), kind, vdv, *texts, level,
                                           velocityChannels);
                        std::vector<std::array<std::string, 2>> set;
                        for (std::size_t r = 0; r < ResultTableCaptionRows; ++r)
                            set.push_back({cells[r][0], cells[r][1]});
                        // Whole sets are compared by a linear scan over the sets kept so far.
                        if (std::find(sets.begin(), sets.end(), set) == sets.end())
                            sets.push_back(std::move(set));
                    }
                }
            }
        }
    }
    return sets;
}

// Whether the job's table has exposure rows and a sensor was evaluated.
bool ExposureEvaluated(const TMultiFileDataStru& block, TMeasKind kind)
{
    // The rows are those of the block's first file; the table has exposure rows when it lists a
    // norm name quantity.
    const auto rows = KennValRows(block.NormCode, kind, block.A8.VdvMode, block.Files[0].IsLongTimeFile,
                                  KennValHasVelocityChannel(block.Files[0]));
    return FindKennValQuantity(rows, TKennQuantity::NormName) != nullptr &&
           (block.A8.SensorPresent[0] || block.A8.SensorPresent[1]);
}

} // namespace

TReportResultTable ReportResultTable(TDataModul& data, const TMultiFileDataStru& block, const TLangTable& texts)
{
    TKennValTable table(data, texts, data.DecimalSeparator);
    // The table reads the data module's current file, so file 0 is selected before building and
    // again afterwards.
    data.SetCurrentFile(0);
    table.BuildRows(block);
    table.FillValues(block, -1);
    TReportResultTable out;
    for (std::size_t r = 0; r < ResultTableCaptionRows; ++r)
        out.Captions.push_back({table.Cells[r][0], table.Cells[r][1]});
    // Channels from NoiseChanIndex on are left out.
    const int32_t channels = std::min<int32_t>(data.GetChannelCount(), NoiseChanIndex);
    for (int32_t i = 0; i < channels; ++i) {
        const int axis = data.GetChannelDirection(i);
        const int32_t display = TDataModul::DirectionToDisplayIndex(static_cast<uint8_t>(axis));
        // A channel whose direction or display column lies outside 0..5 adds no column, so its
        // axis stays unset.
        if (axis < 0 || axis > 5 || display < 0 || display > 5)
            continue;
        std::vector<std::string> cells;
        for (std::size_t r = 0; r < ResultTableCaptionRows; ++r)
            cells.push_back(table.Cells[r][static_cast<std::size_t>(display) + 2]);
        out.Axes[static_cast<std::size_t>(axis)] = std::move(cells);
    }
    data.SetCurrentFile(0);
    return out;
}

int FillResultTable(TDocxDocument& doc, const TReportResultTable& job,
                    const std::vector<std::vector<std::array<std::string, 2>>>& programCaptions)
{
    int taken = 0;
    // A row counts as quantity row q when its six axis cells hold exactly QuantityToken(axis, q),
    // e.g. the tokens of quantity 3 on all six axes mark row 3.
    const auto rows = doc.TableRows();
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const std::vector<std::string>& cells = rows[r];
        // Only rows of eight cells are examined: two captions and six axes.
        if (cells.size() != 8)
            continue;
        // Row 0 holds the channels' captions, which every job states alike.
        for (std::size_t q = 1; q < job.Captions.size() && q < ResultTableCaptionRows; ++q) {
            bool quantityRow = true;
            for (int axis = 0; axis < 6 && quantityRow; ++axis)
                quantityRow = cells[static_cast<std::size_t>(axis) + 2] == QuantityToken(axis, static_cast<int>(q));
            if (!quantityRow)
                continue;
            const std::array<std::string, 2> held = {cells[0], cells[1]};
            // A row is taken only if its captions are empty or match some program-made caption set
            // at that row; a row with captions a user typed is left whole, and its tokens remain
            // for the text replacement.
            const bool programs = (held[0].empty() && held[1].empty()) ||
                                  std::any_of(programCaptions.begin(), programCaptions.end(),
                                              [&](const auto& set) { return q < set.size() && set[q] == held; });
            if (!programs)
                break;
            // Caption cells are rewritten only where they differ from the job's.
            if (held != job.Captions[q]) {
                doc.SetTableCellText(r, 0, job.Captions[q][0]);
                doc.SetTableCellText(r, 1, job.Captions[q][1]);
            }
            // An axis without a channel keeps its placeholder, as everywhere.
            for (std::size_t axis = 0; axis < 6; ++axis)
                if (job.Axes[axis] && q < job.Axes[axis]->size())
                    doc.SetTableCellText(r, axis + 2, (*job.Axes[axis])[q]);
            // The count of rows filled is returned.
            ++taken;
            break;
        }
    }
    return taken;
}

std::string ReportWrittenBoxText(const TReportWritten& written, const TLangTable& texts)
{
    // Each path sits indented on its own line below its caption.
    std::string text = texts.text(ReportWrittenText) + Crlf + "    " + pathText(written.Report);
    if (!written.MovedAside.empty())
        text += Crlf + texts.text(414) + Crlf + "    " + pathText(written.MovedAside);
    return text;
}

std::string TemplateDocSources(int vibClass, const std::vector<std::array<std::string, 2>>& captions,
                               const TLangTable& texts)
{
    // The heading, class and name lines come first, then one tab-separated caption row per line.
    std::string sources = texts.text(kTextTemplateHeading) + '\n' + templateClassText(vibClass, texts) + '\n' +
                          texts.text(kTextTemplateName) + '\n';
    for (const auto& row : captions)
        sources += row[0] + '\t' + row[1] + '\n';
    return sources;
}

std::string QuantityToken(int axis, int quantity)
{
    // A quantity or axis out of range gives an empty token; axis -1 gives the token without an
    // axis suffix.
    if (quantity < 0 || quantity >= QuantityTokenCount)
        return {};
    const std::string name = QuantityNames[static_cast<std::size_t>(quantity)];
    if (axis == -1)
        return "#" + name + "#";
    if (axis < 0 || axis > 5)
        return {};
    return "#" + name + "_" + ReportAxisNames[static_cast<std::size_t>(axis)] + "#";
}

std::string GeneralToken(int index)
{
    if (index < 0 || index >= ReportValueTokenCount)
        return {};
    return std::string("#") + ReportValueTokens[static_cast<std::size_t>(index)] + "#";
}

// Numbered from 1: index 0 gives #DataVal_1#.
std::string DataValToken(int index) { return "#DataVal_" + std::to_string(index + 1) + "#"; }

int WriteDefaultReportPictures(const std::filesystem::path& programFolder)
{
    int rc = errOk;
    for (std::size_t i = 0; i < ReportPictureFiles.size(); ++i) {
        const std::filesystem::path file = programFolder / ReportPictureFiles[i];
        std::error_code ec;
        // Existing pictures are kept and only missing ones are written; if any write fails, the
        // result is errFileWrite, but the remaining pictures are still tried.
        if (std::filesystem::exists(file, ec))
            continue;
        // 8 x 6 cm photos, 16 x 9 cm diagrams at 96 dpi.
        const std::string png = i < 2 ? MakePlainPng(302, 227, 96.0) : MakePlainPng(605, 340, 96.0);
        if (writeFileAtomically(file, png) != errOk)
            rc = errFileWrite;
    }
    return rc;
}

TWordReport::TWordReport(std::filesystem::path programFolder, TMainServices& services, TWordReportHost& host,
                         TProgLog* log, const TLangTable& texts)
    : programFolder_(std::move(programFolder)), services_(services), host_(host), log_(log), texts_(texts)
{
}

void TWordReport::Log(const std::string& line)
{
    // Without a log nothing is written.
    if (log_)
        log_->WriteProgLog(line);
}

void TWordReport::LogReplace(const std::string& find)
{
    if (!log_)
        return;
    // This only logs; the replacements themselves are made later in one pass.
    for (int step = 1; step <= 13; ++step)
        Log("replace: " + std::to_string(step));
    Log("before replace \"" + find + "\"");
    Log("after replace \"" + find + "\"");
}

std::string TWordReport::SaveFailureReason(int rc, const std::filesystem::path& file,
                                           const TDocxFailure& failure) const
{
    // Only a failed write has its cause on the disk; a refusal names its own.
    return rc == errFileWrite ? WriteFailureReason(pathText(file), texts_) : DocxFailureText(failure, texts_);
}

int TWordReport::MoveAside(const std::filesystem::path& file, std::filesystem::path& movedTo, bool quiet)
{
    movedTo.clear();
    std::error_code ec;
    // A missing file needs no move and leaves movedTo empty.
    if (!std::filesystem::exists(file, ec))
        return errOk;
    const std::string base = pathText(file.parent_path() / file.stem());
    std::filesystem::path target;
    // The first free numbered name is taken: with report_1.docx already present, report.docx goes
    // to report_2.docx.
    for (int n = 1;; ++n) {
        target = base + "_" + std::to_string(n) + pathText(file.extension());
        if (!std::filesystem::exists(target, ec))
            break;
    }
    for (;;) {
        // A failed rename asks the user whether to retry unless quiet; cancel or quiet returns
        // errFileWrite with the file still in place.
        std::filesystem::rename(file, target, ec);
        if (!ec) {
            movedTo = target;
            return errOk;
        }
        const std::string text = T(406) + Crlf + "    " + pathText(file) + Crlf + T(407) + Crlf + "    "
                                 + pathText(target) + Crlf + T(408);
        if (quiet || services_.MessageDialog(text, mkError, mbRetry | mbCancel) != mrRetry)
            return errFileWrite;
    }
}

int TWordReport::CreateWordTemplateDoc(const std::filesystem::path& templateFile, TProjektTemplateData& t,
                                       const std::vector<std::array<std::string, 2>>& captions, bool quiet)
{
    // Messages are shown only when not quiet.
    const auto tell = [&](const std::string& text, uint8_t kind) {
        if (!quiet)
            services_.MessageDialog(text, kind, mbOK);
    };
    std::filesystem::path document = templateFile;
    document.replace_extension(DocExtension);

    std::vector<std::string> pictures(ReportPictureFiles.size());
    for (std::size_t i = 0; i < ReportPictureFiles.size(); ++i) {
        const std::filesystem::path file = programFolder_ / ReportPictureFiles[i];
        // No picture larger than a document part may be is read into memory.
        bool tooLarge = false;
        // Each default picture must exist, be readable within the part size limit and be PNG;
        // otherwise errFileMissing is returned before anything is moved.
        const auto bytes = readFileBytes(pathText(file), TDocxLimits{}.MaxPartBytes, tooLarge);
        if (!bytes || DetectImageKind(std::string(bytes->begin(), bytes->end())) != TDocxImageKind::Png) {
            tell(T(404) + Crlf + "    " + pathText(file) + Crlf + T(405), mkError);
            return errFileMissing;
        }
        pictures[i].assign(bytes->begin(), bytes->end());
    }

    std::filesystem::path movedTo;
    // An older template document is moved to a numbered name before building; if saving then
    // fails, it is renamed back.
    if (const int rc = MoveAside(document, movedTo, quiet); rc != errOk)
        return rc;

    if (!quiet)
        host_.SetBusyCursor(true);
    TDocxBuilder b;
    b.SetAlignment(TDocxAlignment::Center);
    b.SetFont({14.0, true, true});
    b.TypeText(">>   " + T(kTextTemplateHeading) + " " + templateClassText(t.VibClass, texts_) + "  <<");
    b.TypeParagraph();
    b.TypeText(T(kTextTemplateName) + "  \"" + pathText(document.stem()) + "\"");
    b.TypeParagraph();

    b.SetAlignment(TDocxAlignment::Left);
    b.TypeParagraph();
    b.SetFont({12.0, false, false});
    b.TypeParagraphs(6);
    // One line per item label, with its #DataVal_n# token after a tab.
    for (int i = 0; i < std::clamp(t.ItemCount, 0, MaxReportItems); ++i) {
        b.TypeText("\t" + t.Items[static_cast<std::size_t>(i)].Key + "\t" + DataValToken(i));
        b.TypeParagraph();
    }
    b.TypeParagraphs(5);
    for (int i = 0; i < ReportValueTokenCount; ++i) {
        b.TypeText(GeneralToken(i));
        b.TypeParagraph();
    }

    b.PageBreak();
    b.TypeParagraphs(2);
    // Quantities 9..23 are the axis-free tokens that ResultValues fills.
    for (int q = 9; q <= 23; ++q) {
        b.TypeText(QuantityToken(-1, q));
        b.TypeParagraph();
    }
    b.TypeParagraphs(4);

    b.SetFont({10.0, false, false});
    // An 8 x 8 table: the caption columns take the given captions where present, and each axis
    // column holds the token of its row's quantity, e.g. row 2, column 4 holds QuantityToken(2,
    // 2), which FillResultTable later recognises.
    std::vector<std::vector<std::string>> cells(8, std::vector<std::string>(8));
    for (std::size_t r = 0; r < 8; ++r) {
        if (r < captions.size()) {
            cells[r][0] = captions[r][0];
            cells[r][1] = captions[r][1];
        }
        for (int c = 2; c < 8; ++c)
            cells[r][static_cast<std::size_t>(c)] = QuantityToken(c - 2, static_cast<int>(r));
    }
    b.AddTable(cells, 8, 60.0, 25.0);
    b.SetFont({12.0, false, false});
    b.TypeParagraphs(5);
    b.PageBreak();

    // Diagrams two to a page, then the photos.
    for (const std::size_t i : {2u, 3u, 0xFFu, 4u, 5u, 0xFFu, 0u, 1u}) {
        if (i == 0xFF) {
            b.PageBreak();
            continue;
        }
        b.AddPicture(ReportPictureFiles[i], pictures[i]);
        b.TypeParagraphs(3);
    }
    // Each report variable starts as False; CreateWordReport sets them from the results.
    for (const char* name : ReportVariableNames)
        b.AddVariable(name, "False");

    TDocxFailure failure;
    const int rc = b.Build().Save(document, failure);
    if (!quiet)
        host_.SetBusyCursor(false);
    if (rc != errOk) {
        // Give the older document its name back: nothing new was written.
        std::error_code ec;
        if (!movedTo.empty())
            std::filesystem::rename(movedTo, document, ec);
        tell(T(405) + Crlf + "    " + pathText(document) + Crlf + SaveFailureReason(rc, document, failure),
             mkError);
        return errFileWrite;
    }
    // Only the file name is stored, matching the bare names CreateWordReport accepts.
    t.TemplateDoc = pathText(document.filename());
    if (quiet)
        return errOk;
    std::string info = T(413) + Crlf + "    " + pathText(document);
    if (!movedTo.empty())
        info += Crlf + T(414) + Crlf + "    " + pathText(movedTo);
    services_.MessageDialog(info, mkInformation, mbOK);
    // This is skipped when quiet, so a quiet run neither shows nor opens the document.
    host_.OpenDocument(document);
    return errOk;
}

std::vector<std::pair<std::string, std::string>> TWordReport::GeneralValues(const TProjektData& project,
                                                                           const TDataModul& data,
                                                                           const TMultiFileDataStru& block) const
{
    std::vector<std::pair<std::string, std::string>> out;
    std::string text;
    // One buffer is reused: each data call fills it before it is copied into its pair. The project
    // folder and file name are joined as stored, so Dir carries its separator.
    out.emplace_back(GeneralToken(0), project.Dir + project.FileName);
    out.emplace_back(GeneralToken(1), block.SetName);
    data.FormatDuration(text, block.TotalDuration);
    out.emplace_back(GeneralToken(2), text);
    data.GetWeightConfName(text);
    out.emplace_back(GeneralToken(3), text);
    data.GetWeightingXYZText(text);
    out.emplace_back(GeneralToken(4), text);
    data.GetMaskIDText(text);
    out.emplace_back(GeneralToken(5), text);
    data.GetTiRmsText(text);
    out.emplace_back(GeneralToken(6), text);
    return out;
}

std::vector<std::pair<std::string, std::string>> TWordReport::ResultValues(TDataModul& data,
                                                                          const TMultiFileDataStru& block) const
{
    std::vector<std::pair<std::string, std::string>> out;
    const char sep = data.DecimalSeparator;
    // general uses the given number of significant digits; fixed2 writes two decimals.
    const auto general = [&](double v, int digits) { return FloatToStrF(v, TFloatFormat::ffGeneral, digits, 0, sep); };
    const auto fixed2 = [&](double v) { return FloatToStrF(v, TFloatFormat::ffFixed, 6, 2, sep); };

    data.SetCurrentFile(0);
    const TMeasKind kind = data.GetMeasKind();
    const int32_t channels = std::min<int32_t>(data.GetChannelCount(), NoiseChanIndex);
    for (int32_t i = 0; i < channels; ++i) {
        const int axis = data.GetChannelDirection(i);
        if (axis > 5)
            continue; // a channel without a direction has no placeholders
        const TChanInfoStru& c = block.SumChanInfo[static_cast<std::size_t>(i)];
        std::string caption;
        data.GetChannelCaption(i, block, caption);
        out.emplace_back(QuantityToken(axis, 0), caption);
        // Quantity 1 takes value slot 2, quantity 2 slot 0 and quantity 3 slot 1.
        out.emplace_back(QuantityToken(axis, 1), general(c.Values[2], 4));
        out.emplace_back(QuantityToken(axis, 2), general(c.Values[0], 4));
        out.emplace_back(QuantityToken(axis, 3), general(c.Values[1], 4));
        // Where the window's table leaves a value empty (KennValQuantityEmpty:
        // no VDV of a velocity or of a channel that took no part, ...), its
        // placeholder reads a blank.
        const auto shown = [&](TKennQuantity q, double v, int digits) {
            return KennValQuantityEmpty(q, c, kind) ? std::string(" ") : general(v, digits);
        };
        out.emplace_back(QuantityToken(axis, 4), shown(TKennQuantity::Vdv, c.Values[4], 4));
        out.emplace_back(QuantityToken(axis, 5), shown(TKennQuantity::VdvRatio, c.Values[5], 3));
        out.emplace_back(QuantityToken(axis, 6), shown(TKennQuantity::MtvvRatio, c.Values[6], 3));
        out.emplace_back(QuantityToken(axis, 7), shown(TKennQuantity::Crest, c.CrestFactor, 4));
    }

    const TA8Data& a8 = block.A8;
    // As the window's exposure rows: only a standard with an exposure
    // evaluation, and only once a sensor was evaluated, states one; a
    // building job never shows the regulation or the days' minutes.
    const bool on = a8.ExposureEntered && ExposureEvaluated(block, data.GetMeasKind());
    const bool vdv = a8.VdvMode;
    const auto sensor = [&](int s) { return on && a8.SensorPresent[static_cast<std::size_t>(s)]; };
    // The dominant axis picks per-axis values; one outside x..z has none.
    const auto dominant = [&](int s) { return a8.DominantAxis[static_cast<std::size_t>(s)]; };
    // A per-axis value needs an evaluated sensor and a dominant axis of 0..2; otherwise the
    // placeholder reads a blank.
    const auto perAxis = [&](int s, const std::array<double, 3>& values) {
        const int ax = dominant(s);
        return sensor(s) && ax >= 0 && ax <= 2 ? general(values[static_cast<std::size_t>(ax)], 6) : std::string(" ");
    };
    const auto exposure = [&](int s) {
        const std::size_t si = static_cast<std::size_t>(s);
        return vdv ? a8.VdvExpValues[si] : a8.A8Values[si];
    };
    // Under the VDV regulation the value that entered VDV(te) is the
    // dominant axis's VDV over the measured duration; the evaluation keeps
    // it only scaled to 8 h.
    const auto entered = [&](int s) {
        const std::size_t si = static_cast<std::size_t>(s);
        // For a 2 h run, (7200 / 28800)^0.25 = 0.707, so an 8 h VDV of 10 gives 7.07; a negative
        // duration counts as zero.
        return vdv ? a8.Vdv8hValues[si] * std::pow(std::max(block.TotalDuration, 0.0) / 28800.0, 0.25)
                   : a8.EvalValues[si];
    };
    // This list fixes the order of the pairs; each q gets one pair, holding " - " or " " where no
    // value applies.
    for (const int q : {9, 10, 11, 12, 13, 18, 20, 14, 16, 22, 19, 21, 15, 17, 23}) {
        std::string v;
        switch (q) {
        // Seconds are turned into rounded minutes, e.g. 5400 s gives 90 min.
        case 9: v = on ? std::to_string(Round(block.ExposureTime / 60.0)) + " min" : " - "; break;
        case 10:
        // q 10 and 11 belong to sensors 0 and 1; each pair below likewise maps q minus its first
        // case to the sensor.
        case 11: v = sensor(q - 10) ? fixed2(exposure(q - 10)) : " - "; break;
        // As the result table shows the reduction: four digits, one decimal.
        case 12: v = a8.PairValid[2] ? FloatToStrF(a8.Reduction[2], TFloatFormat::ffFixed, 4, 1, sep) + " %" : " - "; break;
        case 13: v = on ? a8.NormName : " - "; break;
        case 14:
        case 15: v = perAxis(q - 14, vdv ? a8.VdvActionValues : a8.ActionValues); break;
        case 16:
        case 17: v = perAxis(q - 16, vdv ? a8.VdvLimitValues : a8.LimitValues); break;
        case 18:
        case 19: v = sensor(q - 18) ? fixed2(entered(q - 18)) : " "; break;
        case 20:
        case 21: {
            const int ax = dominant(q - 20);
            // Axis 0..2 is written as the letter X, Y or Z.
            v = sensor(q - 20) && ax >= 0 && ax <= 2 ? std::string(1, static_cast<char>('X' + ax)) : " ";
            break;
        }
        case 22:
        case 23:
            v = sensor(q - 22) ? std::to_string(a8.TimeToLimit[static_cast<std::size_t>(q - 22)] / 60) + " min" : " ";
            break;
        }
        out.emplace_back(QuantityToken(-1, q), v);
    }
    return out;
}

std::array<bool, 4> TWordReport::ResultVariables(const TMultiFileDataStru& block, bool exposureEvaluated)
{
    const TA8Data& a8 = block.A8;
    std::array<bool, 4> flags{};
    for (std::size_t s = 0; s < 2; ++s) {
        // Flags 0 and 1 are the action verdicts of sensors 0 and 1, flags 2 and 3 their limit
        // verdicts; a sensor that was not evaluated leaves both false.
        if (!exposureEvaluated || !a8.SensorPresent[s])
            continue;
        if (!a8.VdvMode) {
            flags[s] = a8.ActionKept[s];
            flags[2 + s] = a8.LimitKept[s];
            continue;
        }
        // The VDV evaluation leaves the A(8) verdicts as they were.
        const int32_t ax = a8.DominantAxis[s];
        if (ax < 0 || ax > 2)
            continue;
        // Under VDV, each verdict is recomputed as the exposure being at or below the dominant
        // axis's action or limit value; without a dominant axis both stay false.
        flags[s] = a8.VdvExpValues[s] <= a8.VdvActionValues[static_cast<std::size_t>(ax)];
        flags[2 + s] = a8.VdvExpValues[s] <= a8.VdvLimitValues[static_cast<std::size_t>(ax)];
    }
    return flags;
}

int TWordReport::CreateWordReport(const TProjektData& project, TDataModul& data,
                                  const TMultiFileDataStru& block, std::filesystem::path* reportFile,
                                  TReportWritten* written)
{
    Log("1");
    std::string templateName = project.TemplateDoc;
    // A .doc name in any case is read as its .docx, e.g. "Report.DOC" becomes "Report.DOCx"; a
    // name of four characters or fewer is left as is.
    if (templateName.size() > 4 && lowerAscii(templateName.substr(templateName.size() - 4)) == ".doc")
        templateName += 'x';
    const std::filesystem::path templatePath = programFolder_ / templateName;
    // Only a bare file name is accepted: an empty name reports a missing file, a name with a path
    // a damaged one.
    if (!IsBareFileName(templateName)) {
        services_.MessageDialog(T(420) + Crlf + "   " + pathText(templatePath), mkError, mbOK);
        return templateName.empty() ? errFileMissing : errFileDamaged;
    }
    // The name is looked up in the program folder ignoring case.
    const std::filesystem::path found = findCaseInsensitive(folderText(pathText(programFolder_)), templateName);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(found, ec)) {
        services_.MessageDialog(T(420) + Crlf + "   " + pathText(templatePath), mkError, mbOK);
        return errFileMissing;
    }
    Log("2");
    host_.SetBusyCursor(true);
    Log("3");
    TDocxDocument doc;
    TDocxFailure failure;
    const int opened = doc.Open(found, failure);
    Log("4");
    if (opened != errOk) {
        host_.SetBusyCursor(false);
        services_.MessageDialog(T(kTextTemplateUnreadable) + Crlf + DocxFailureText(failure, texts_), mkError, mbOK);
        Log("17");
        // Open errors other than a missing file are reported as structure errors.
        return opened == errFileMissing ? errFileMissing : errFileStructure;
    }
    // The report is a new document based on the template, not a copy of
    // its macros: a .docx holds none.
    doc.MakePlainDocument();
    Log("5");
    Log("6");
    Log("7");

    // Every replacement is collected first and made in one pass, so a value
    // that happens to look like a placeholder stays as the user typed it.
    std::vector<TTextReplacement> replacements;
    // Item values take the #DataVal_n# tokens the template was built with.
    for (int i = 0; i < std::clamp(project.ItemCount, 0, MaxReportItems); ++i) {
        Log("7.2 /" + std::to_string(i));
        replacements.emplace_back(DataValToken(i), project.Items[static_cast<std::size_t>(i)].Value);
        LogReplace(replacements.back().first);
    }
    Log("8");
    // FillResultValues: the variables and their fields, then the values.
    data.SetCurrentFile(0);
    // File 0 is selected before the measurement kind is read.
    const std::array<bool, 4> flags = ResultVariables(block, ExposureEvaluated(block, data.GetMeasKind()));
    for (std::size_t i = 0; i < ReportVariableNames.size(); ++i)
        doc.SetVariable(ReportVariableNames[i], flags[i] ? "True" : "False");
    // Fields are updated right after the variables change so they show the new values.
    doc.UpdateVariableFields();
    // The table rows the program labelled state the window's rows; what is
    // left of the placeholders gets the quantities their names give.
    FillResultTable(doc, ReportResultTable(data, block, texts_), programResultCaptions(texts_));
    for (auto& r : ResultValues(data, block)) {
        LogReplace(r.first);
        replacements.push_back(std::move(r));
    }
    Log("9");
    for (auto& r : GeneralValues(project, data, block)) {
        LogReplace(r.first);
        replacements.push_back(std::move(r));
    }
    // One pass over all pairs, in the order of item values, result values and general values.
    doc.ReplaceAll(replacements);
    Log("10");

    // RelinkPictures, from the last picture to the first so that removing
    // one leaves the indexes of those still to come.
    const std::string projectFolder = folderText(project.Dir.empty() ? pathText(programFolder_) : project.Dir);
    const auto pictures = doc.Pictures();
    // The index counts down from the last picture; k-- > 0 stops after k = 0 without wrapping.
    for (std::size_t k = pictures.size(); k-- > 0;) {
        int which = -1;
        const int kind = pictureRole(pictures[k].Name, which);
        if (kind == -2)
            continue;
        std::optional<std::vector<uint8_t>> bytes;
        if (kind == -1) {
            // A photo with no usable name, no readable file or bytes the document rejects is
            // removed.
            const std::string& name = which == 0 ? project.PictureFile1 : project.PictureFile2;
            if (IsBareFileName(name))
                bytes = readFileBytes(findCaseInsensitive(projectFolder, name));
            if (!bytes || !doc.ReplacePicture(k, std::string(bytes->begin(), bytes->end())))
                doc.RemovePicture(k);
            continue;
        }
        // Exported charts are written to the program folder as Report_ followed by the picture's
        // name.
        const std::filesystem::path file = programFolder_ / (std::string("Report_") + ReportPictureFiles[static_cast<std::size_t>(which)]);
        // Sizes go from EMU to whole points, then to inches at 72 points each, e.g. 5080000 EMU is
        // 400 points, about 5.56 in.
        const double widthInch = std::lround(pictures[k].Cx / double(EmuPerPoint)) / 72.0;
        const double heightInch = std::lround(pictures[k].Cy / double(EmuPerPoint)) / 72.0;
        std::filesystem::remove(file, ec); // never put in a picture of an earlier report
        // A failed export (the host's box says why) ends the relinking: the
        // pictures not yet relinked stay as the template has them.
        if (host_.ExportChartForReport(kind, true, file, widthInch, heightInch, false) != errOk)
            break;
        bytes = readFileBytes(pathText(file));
        // A chart file that cannot be read leaves the template's picture in place.
        if (bytes)
            doc.ReplacePicture(k, std::string(bytes->begin(), bytes->end()));
    }
    Log("11");

    // The report goes into the project folder as <project stem>.docx, or as Report.docx when the
    // project has no file name.
    std::filesystem::path report = std::filesystem::path(projectFolder)
                                   / (project.FileName.empty() ? std::string("Report")
                                                               : pathText(std::filesystem::path(project.FileName).stem()));
    report += DocExtension;
    std::filesystem::path movedTo;
    const int rc = WriteReport(doc, report, movedTo);
    if (rc == errOk) {
        Log("12");
        Log("13");
        Log("14");
        // Whether it opened is recorded, so MakeProjectReport can tell the user where the report
        // is.
        const bool opened = host_.OpenDocument(report);
        Log("15");
        Log("16");
        if (reportFile)
            *reportFile = report;
        if (written)
            *written = {report, movedTo, opened};
    }
    // Reached after the write, whether it succeeded or not.
    host_.SetBusyCursor(false);
    Log("17");
    return rc;
}

namespace {

TReportWriteHook& reportWriteHook()
{
    // A function-local static, so the hook exists before it is first set or called.
    static TReportWriteHook hook;
    return hook;
}

void reportStep(TReportWriteStep step)
{
    // An empty hook is skipped.
    if (reportWriteHook())
        reportWriteHook()(step);
}

// Where a file system gives a file no second name.
bool noHardLinks(int error)
{
    return error == EPERM || error == ENOTSUP || error == EOPNOTSUPP || error == ENOSYS || error == EMLINK
           || error == EXDEV;
}

} // namespace

// Replaces the hook that WriteReport calls at each of its steps.
void setReportWriteHook(TReportWriteHook hook) { reportWriteHook() = std::move(hook); }

bool TWordReport::KeepOlderReport(const std::filesystem::path& report, std::filesystem::path& keptAs,
                                  bool& madeNow, int& systemError) const
{
    keptAs.clear();
    madeNow = false;
    std::error_code ec;
    // symlink_status does not follow links, so a link in the report's place is not a regular file
    // and is left alone.
    const auto status = std::filesystem::symlink_status(report, ec);
    // A folder in the report's place stays; writing the report fails then.
    if (ec || !std::filesystem::is_regular_file(status))
        return true;
    const std::string base = pathText(report.parent_path() / report.stem());
    for (int n = 1;; ++n) {
        const std::filesystem::path target = base + "_" + std::to_string(n) + pathText(report.extension());
        // A numbered name already taken is skipped unless it is already the same file as the
        // report.
        if (std::filesystem::exists(std::filesystem::symlink_status(target, ec))) {
            // A run that ended before its report took the name kept the
            // older one already.
            if (std::filesystem::equivalent(report, target, ec)) {
                keptAs = target;
                return true;
            }
            continue;
        }
        // A hard link gives the older report a second name without copying, while its own name
        // stays for the new report to take over.
        if (::link(report.c_str(), target.c_str()) == 0) {
            keptAs = target;
            madeNow = true;
            return true;
        }
        systemError = errno;
        // A name taken between the check and the link moves on to the next number.
        if (systemError == EEXIST)
            continue;
        if (!noHardLinks(systemError))
            return false;
        // Where links are not possible, the older report is copied atomically to the numbered name
        // instead; a file that cannot be read reports EIO.
        const auto older = readFileBytes(pathText(report));
        if (!older) {
            systemError = EIO;
            return false;
        }
        if (writeFileAtomically(target, std::span<const uint8_t>(older->data(), older->size()), &systemError)
            != errOk)
            return false;
        keptAs = target;
        madeNow = true;
        return true;
    }
}

int TWordReport::WriteReport(TDocxDocument& doc, const std::filesystem::path& report, std::filesystem::path& keptAs)
{
    keptAs.clear();
    const auto notWritten = [&](const std::string& reason, int rc) {
        services_.MessageDialog(T(ReportNotWrittenText) + Crlf + "    " + pathText(report) + Crlf + reason, mkError,
                                mbOK);
        return rc;
    };
    std::string bytes;
    TDocxFailure failure;
    // Serialising fails before any file is touched.
    if (doc.ToBytes(bytes, failure) != errOk)
        return notWritten(DocxFailureText(failure, texts_), errWordAccess);
    TAtomicFileWriter writer;
    // Open, Write and Prepare must all succeed; Publish follows only once the older report has
    // been kept.
    if (writer.Open(report) != errOk || writer.Write(bytes) != errOk || writer.Prepare() != errOk)
        return notWritten(fileWriteReason(writer.SystemError(), texts_, pathText(report)), errWordAccess);
    // The hook hears Written, OlderKept and Published in this order, each only as that step
    // succeeds.
    reportStep(TReportWriteStep::Written);
    // The older report keeps its name until the new one takes it over: it
    // gets its second name first, so that a run ended at any moment leaves
    // a report under the project's name.
    bool madeNow = false;
    int systemError = 0;
    if (!KeepOlderReport(report, keptAs, madeNow, systemError)) {
        writer.Discard();
        return notWritten(fileWriteReason(systemError, texts_, pathText(report)), errFileWrite);
    }
    reportStep(TReportWriteStep::OlderKept);
    if (writer.Publish() != errOk) {
        // The older report still stands under its name.
        std::error_code ec;
        // Only a second name made by this run is removed; one found from an earlier run stays.
        if (madeNow)
            std::filesystem::remove(keptAs, ec);
        keptAs.clear();
        return notWritten(fileWriteReason(writer.SystemError(), texts_, pathText(report)), errWordAccess);
    }
    reportStep(TReportWriteStep::Published);
    return errOk;
}

int TWordReport::MakeProjectReport(const TProjektData& project, TDataModul& data,
                                   const TMultiFileDataStru& block, std::filesystem::path* reportFile)
{
    host_.SaveChartState();
    // rc starts as errNoMemory, so an allocation failure inside the call returns that code.
    int rc = errNoMemory;
    TReportWritten written;
    try {
        rc = CreateWordReport(project, data, block, reportFile, &written);
    } catch (const std::bad_alloc&) {
        // The cursor may still be busy when allocation failed in the middle of the report.
        host_.SetBusyCursor(false);
        try {
            services_.MessageDialog(T(ReportNotWrittenText) + Crlf + T(707), mkError, mbOK);
        } catch (const std::bad_alloc&) {
            // Not even the box could be made; the code still tells.
        }
    }
    // The chart state is restored whether or not the report was made.
    host_.RestoreChartState();
    // Without an application for it the user still learns where it is, and
    // where the older report went.
    if (rc == errOk && (!written.Opened || !written.MovedAside.empty()))
        services_.MessageDialog(ReportWrittenBoxText(written, texts_), mkInformation, mbOK);
    return rc;
}

} // namespace kel
