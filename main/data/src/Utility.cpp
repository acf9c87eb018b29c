/*
 * Helpers behind the user interface. They cover error and file-write failure texts from a language
 * table, number fields read and shown back with the user's decimal separator, key filters for such
 * fields, file name checks, and limits that round an axis range outward to one significant digit.
 * TUtility holds the separator, the language table and an optional link to the main services for
 * message boxes; the free functions take the table they need. File-write reasons come from the
 * system error or, when there is none, from what the target's folder shows.
 */
#include "tddata/Utility.h"

#include "support/ErrorCode.h"
#include "support/Format.h"

#include "tddata/MainServices.h"

#include "TextScan.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string_view>

#include <sys/statvfs.h>
#include <unistd.h>

namespace kel {

namespace {

// Error codes from -20 to 20 have texts, stored at kErrorTextBase plus the code's magnitude.
constexpr int kMaxErrorTextCode = 20;
// Significant digits a float field is shown back with.
constexpr int kFieldFloatDigits = 7;
constexpr double kNiceSnap = 1e11; // 12 significant digits of a mantissa in [1, 10]
// Characters refused in a file's base name.
constexpr std::string_view kForbiddenNameChars = "\"*/:<>?\\|";

// The part of a field's text that is read: trimmed, up to the first blank.
std::string_view fieldNumberText(std::string_view text)
{
    text = trimmedView(text);
    const std::size_t blank = text.find(' ');
    return blank == std::string_view::npos ? text : text.substr(0, blank);
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The runtime's string-to-float conversion: optional sign, digits with an
// optional decimal separator (at least one digit), optional exponent. A value
// beyond the double range does not convert.
bool parseFloat(std::string_view text, char decimalSeparator, double& value)
{
    // Built anew because from_chars accepts only "." as the separator and rejects a leading "+",
    // which is why a plus sign is dropped.
    std::string plain; // the same number with "." for from_chars
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        if (text[i] == '-')
            plain += '-';
        ++i;
    }
    int mantissaDigits = 0;
    while (i < text.size() && isDigit(text[i])) {
        plain += text[i++];
        ++mantissaDigits;
    }
    if (i < text.size() && text[i] == decimalSeparator) {
        plain += '.';
        ++i;
        while (i < text.size() && isDigit(text[i])) {
            plain += text[i++];
            ++mantissaDigits;
        }
    }
    if (mantissaDigits == 0)
        return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        plain += 'e';
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            plain += text[i++];
        // An exponent needs at least one digit.
        if (i >= text.size() || !isDigit(text[i]))
            return false;
        while (i < text.size() && isDigit(text[i]))
            plain += text[i++];
    }
    // Anything left over, such as a unit or a second separator, makes the whole text fail.
    if (i != text.size())
        return false;
    double v = 0;
    const auto [end, ec] = std::from_chars(plain.data(), plain.data() + plain.size(), v);
    // For a value outside the double range, from_chars reports an error, so it fails as well.
    if (ec != std::errc() || end != plain.data() + plain.size() || !std::isfinite(v))
        return false;
    value = v;
    return true;
}

// Gives the next value beyond x, up or down, with one significant digit. x is brought to a
// mantissa m between 1 and 10 in k decade steps, m is rounded outward to a whole number, and a
// whole m moves one step further. Examples: 350 gives 400 up and 300 down; 300 gives 400 and 200;
// 1000 gives 1100 and 900; 0.07 down gives 0.06; 1 down gives 0. Negative values mirror this with
// the direction swapped, so -350 up gives -300. Zero and non-finite values come back as they are.
double niceLimit(double x, bool up)
{
    if (!std::isfinite(x) || x == 0)
        return x == 0 ? 0.0 : x;
    if (x < 0)
        return -niceLimit(-x, !up);
    const bool atLeastOne = x >= 1;
    double m = x;
    int k = 0;
    if (atLeastOne) {
        while (m > 10) {
            m /= 10;
            ++k;
        }
    } else {
        while (m < 1) {
            m *= 10;
            ++k;
        }
    }
    // 0.07 * 10 * 10 is 7.000000000000001; without the snap the "nice" limit
    // below 0.07 would be 0.07 itself.
    m = std::round(m * kNiceSnap) / kNiceSnap;
    const double whole = std::floor(m);
    double n;
    if (m != whole)
        n = up ? whole + 1 : whole;
    else
        n = up ? m + 1 : m - 1;
    const double p = std::pow(10.0, k);
    return atLeastOne ? n * p : n / p;
}

} // namespace

std::string errorCodeText(int code, const TLangTable& texts)
{
    // Codes outside the table give an empty text. The sign is ignored, and the chain-loop code has
    // its own text.
    if (code < -kMaxErrorTextCode || code > kMaxErrorTextCode)
        return std::string();
    if (code == errChainLoop || code == -errChainLoop)
        return texts.text(kTextChainLoop);
    return texts.text(kErrorTextBase + (code < 0 ? -code : code));
}

std::string errorBoxMessage(const std::string& text, int code, const std::string& detail,
                            const TLangTable& texts)
{
    std::string message = text;
    // The code's text is added in parentheses only for a nonzero code that has a text. The detail
    // follows on a line of its own, after a CRLF.
    if (code != 0 && code >= -kMaxErrorTextCode && code <= kMaxErrorTextCode)
        message += "  (" + errorCodeText(code, texts) + ")";
    if (!detail.empty())
        message += "\r\n" + detail;
    return message;
}

std::string formatGeneral(double x, int digits, char decimalSeparator)
{
    return FloatToStrF(x, TFloatFormat::ffGeneral, digits, 0, decimalSeparator);
}

TUtility::TUtility(const TLangTable& texts, TMainServices* mainServices, char decimalSeparator)
    : DecimalSeparator(decimalSeparator)
    , texts_(texts)
    , mainServices_(mainServices)
{
}

void TUtility::ShowErrorMsg(const std::string& text, int code, const std::string& detail) const
{
    // Without main services no message is shown.
    if (mainServices_ != nullptr)
        mainServices_->MessageDialog(errorBoxMessage(text, code, detail, texts_), mkError, mbOK);
}

std::string TUtility::GetFileFilter(uint8_t kind) const
{
    // Texts 750 and 751 name the two sorts of file, and the result is a file dialog filter made of
    // description|patterns pairs. Kind 1 offers .vmd, .hhd and .mfl, kind 2 adds .vlt, and any
    // other kind matches every file.
    const std::string& files = texts_.text(750);
    const std::string& lists = texts_.text(751);
    switch (kind) {
    case 1:
        return files + ", " + lists + " (*.vmd;*.hhd;*.mfl)|*.VMD;*.HHD;*.MFL|" + files + " (*.vmd)|*.VMD|" + files +
               " (*.hhd)|*.HHD|" + lists + " (*.mfl)|*.MFL";
    case 2:
        return files + ", " + lists + " (*.vmd;*.vlt;*.hhd;*.mfl)|*.VMD;*.VLT;*.HHD;*.MFL|" + files +
               " (*.vmd)|*.VMD|" + files + " (*.vlt)|*.VLT|" + files + " (*.hhd)|*.HHD|" + lists +
               " (*.mfl)|*.MFL";
    default:
        return "*.*";
    }
}

std::string TUtility::FormatG(int digits, double x) const
{
    return formatGeneral(x, digits, DecimalSeparator);
}

double TUtility::ParseFloatField(const std::string& text, std::string& shown) const
{
    double value = 0;
    // An unreadable field reads as 0 and shows "0". A readable one is shown back as the value that
    // will be used, in general format with 7 digits.
    if (!TryParseFloatField(text, value)) {
        shown = "0";
        return 0;
    }
    shown = FormatG(kFieldFloatDigits, value);
    return value;
}

bool TUtility::TryParseFloatField(const std::string& text, double& value) const
{
    // value is left as it was when the text does not read as a number.
    double parsed = 0;
    if (!parseFloat(fieldNumberText(text), DecimalSeparator, parsed))
        return false;
    value = parsed;
    return true;
}

int TUtility::ParseIntField(const std::string& text, std::string& shown) const
{
    int value = 0;
    if (!parseDecimal(fieldNumberText(text), value)) {
        shown = "0";
        return 0;
    }
    // The shown text is the plain decimal form of the value read.
    shown = std::to_string(value);
    return value;
}

char32_t TUtility::FloatKeyFilter(char32_t key) const
{
    // Control keys such as backspace pass unchanged, both "," and "." type the decimal separator,
    // and a return of 0 drops the key.
    if (key < 32)
        return key;
    if (key == ',' || key == '.')
        return static_cast<unsigned char>(DecimalSeparator);
    if (key == ' ' || key == '+' || key == '-' || (key >= '0' && key <= '9'))
        return key;
    return 0;
}

char32_t TUtility::IntKeyFilter(char32_t key)
{
    // Only digits and control keys pass, so no sign can be typed.
    if (key < 32 || (key >= '0' && key <= '9'))
        return key;
    return 0;
}

bool TUtility::IsValidFileName(const std::string& name)
{
    // Only the last path component is checked, without its last extension. "dir/" and ".cfg" have
    // empty base names and are refused.
    const std::size_t slash = name.rfind('/');
    std::string_view base = std::string_view(name).substr(slash == std::string::npos ? 0 : slash + 1);
    const std::size_t dot = base.rfind('.');
    if (dot != std::string_view::npos)
        base = base.substr(0, dot);
    return !base.empty() && base.find_first_of(kForbiddenNameChars) == std::string_view::npos;
}

bool TUtility::ValidFileExists(const std::string& name)
{
    if (!IsValidFileName(name))
        return false;
    std::error_code ec;
    // The error_code form does not throw. An error, a missing file or a directory all give false.
    const auto status = std::filesystem::status(std::filesystem::path(name), ec);
    return !ec && std::filesystem::exists(status) && !std::filesystem::is_directory(status);
}

double TUtility::RoundDownNice(double x)
{
    return niceLimit(x, false);
}

double TUtility::RoundUpNice(double x)
{
    return niceLimit(x, true);
}

std::string TUtility::AddTrailingBackslash(const std::string& path)
{
    // A slash is appended unless the path already ends in one, so an empty path becomes "/".
    if (!path.empty() && path.back() == '/')
        return path;
    return path + '/';
}

namespace {

// Text numbers of the file-write reasons.
constexpr int kTextNoPermission = 3000;
constexpr int kTextNoFolder = 3001;
constexpr int kTextReadOnlyDrive = 3002;
constexpr int kTextFolderInPlace = 3003;

bool isDiskFull(int systemError)
{
    // Quota and file size limits are reported as a full disk too.
    return systemError == ENOSPC || systemError == EDQUOT || systemError == EFBIG;
}

// The error number that explains why nothing could be written to file, as
// far as its folder shows it; 0 when it shows nothing.
int examineWriteTarget(const std::string& file)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path parent = fs::path(file).parent_path();
    // A bare file name is checked in the current folder.
    const std::string folder = parent.empty() ? std::string(".") : parent.string();
    if (!fs::is_directory(folder, ec))
        return ENOENT;
    if (fs::is_directory(file, ec))
        return EISDIR;
    if (::access(folder.c_str(), W_OK) != 0)
        return errno == EROFS ? EROFS : EACCES;
    struct statvfs fsInfo {};
    // The root user may use the blocks reserved on the file system, so its check counts all free
    // blocks, while other users count only the blocks available to them.
    if (::statvfs(folder.c_str(), &fsInfo) == 0 && (::geteuid() == 0 ? fsInfo.f_bfree : fsInfo.f_bavail) == 0)
        return ENOSPC;
    return 0;
}

} // namespace

std::string fileWriteReason(int systemError, const TLangTable& texts, const std::string& file)
{
    // Without a system error the target is examined. A target that shows nothing wrong gets the
    // generic file-write text.
    if (systemError == 0 && !file.empty())
        systemError = examineWriteTarget(file);
    if (isDiskFull(systemError))
        return errorCodeText(errDiskFull, texts);
    switch (systemError) {
    case EACCES:
    case EPERM:
        return texts.text(kTextNoPermission);
    case EROFS:
        return texts.text(kTextReadOnlyDrive);
    case ENOENT:
    case ENOTDIR:
        return texts.text(kTextNoFolder);
    case EISDIR:
        return texts.text(kTextFolderInPlace);
    default:
        return errorCodeText(errFileWrite, texts);
    }
}

std::string fileWriteFailureMessage(const std::string& text, const std::string& file, const std::string& reason)
{
    // The text is followed by two blanks and the reason in parentheses, then a CRLF and the file
    // name. With no reason the parentheses are left out.
    return text + (reason.empty() ? "" : "  (" + reason + ")") + "\r\n" + file;
}

std::string programFolderNotWritableMessage(const std::string& folder, int systemError, const TLangTable& texts)
{
    // Texts 3420 and 3421 frame the message, and the folder takes the place of the file name.
    return fileWriteFailureMessage(texts.text(3420), folder, fileWriteReason(systemError, texts, folder)) + "\r\n" +
           texts.text(3421);
}

std::string textWithArgs(const std::string& text, std::initializer_list<std::string> args)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // %1 to %9 stand for the arguments in order, and n is the following character minus '1'. A
        // character below '1' wraps to a huge size_t and leaves the '%' as it is, as do a '%' at
        // the end and a number beyond the arguments. Example: "%1 of %2" with {"3", "5"} gives "3
        // of 5".
        const std::size_t n = i + 1 < text.size() ? static_cast<std::size_t>(text[i + 1] - '1') : args.size();
        if (text[i] == '%' && n < args.size() && n < 9) {
            out += *(args.begin() + n);
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

int fileWriteCode(int systemError)
{
    // Error code for a failed write: errDiskFull for the disk-full system errors, errFileWrite for
    // any other.
    return isDiskFull(systemError) ? errDiskFull : errFileWrite;
}

} // namespace kel
