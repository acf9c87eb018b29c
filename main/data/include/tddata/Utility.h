#pragma once
// Result-code texts, the shared error box and the small routines every
// window of the main program uses: number fields, key filters of numeric
// edit fields, file-name checks, axis limits with one significant digit,
// the trailing separator of folder names and the filters of file dialogs.
//
// Texts are UTF-8 and come from the text table given to TUtility (the
// program's table by default). The decimal separator is a parameter: the
// program sets it from the user's locale, tests pin it.

#include "tddata/LanguModul.h"

#include <cstdint>
#include <initializer_list>
#include <string>

namespace kel {

class TMainServices;

// Text number of the text of result code c: 700 + |c|.
constexpr int kErrorTextBase = 700;

// Text number of the words of errChainLoop (in place of 717's bare number).
constexpr int kTextChainLoop = 3587;

// The text of a result code: text 700 + |code| for |code| <= 20 (errChainLoop:
// kTextChainLoop), else empty.
std::string errorCodeText(int code, const TLangTable& texts);

// The message the error box shows: text; for 1 <= |code| <= 20 two blanks
// and the code's text in parentheses; for a non-empty detail CR LF and the
// detail. Code 0 and codes beyond +-20 add nothing.
std::string errorBoxMessage(const std::string& text, int code, const std::string& detail,
                            const TLangTable& texts);

// Why `file` could not be written, as the user can mend it, from the
// system's error number of the failure: text 711 ("zu wenig
// Festplatten-Speicher") for a full disk or quota, 3000 ("keine
// Schreibberechtigung") for a refused folder, 3002 for a read-only drive,
// 3001 for a missing folder, 3003 for a folder in the file's place. Without
// an error number (0: a library wrote by name and did not say) the file's
// folder is examined for the same causes. Text 703 ("Fehler bei
// Datei-Schreiben") when nothing explains it.
std::string fileWriteReason(int systemError, const TLangTable& texts, const std::string& file = {});

// The box after a failed write: the text, two blanks and the reason in
// parentheses, CR LF and the file.
std::string fileWriteFailureMessage(const std::string& text, const std::string& file, const std::string& reason);

// The box at start-up when the program folder in use cannot be written:
// text 3420, the reason (fileWriteReason of systemError), the folder, and
// text 3421.
std::string programFolderNotWritableMessage(const std::string& folder, int systemError, const TLangTable& texts);

// A text of the table with its places filled: "%1" becomes args[0], "%2"
// args[1], ... (at most nine); what a place has no argument for stays.
std::string textWithArgs(const std::string& text, std::initializer_list<std::string> args);

// The result code of a write failure: -11 for a full disk or quota, else -3.
int fileWriteCode(int systemError);

// x in the general float format with at most `digits` (1..18) significant
// digits, rounded half away from zero on the decimal digits, trailing zeros
// dropped. With x written as 0.ddd * 10^E it is fixed notation for
// -3 <= E <= digits, else "d.dddE<exponent>" with no "+" and no leading
// zeros in the exponent ("1E15", "1,5E-5"). Zero gives "0", NaN "NAN",
// infinities "INF" and "-INF".
std::string formatGeneral(double x, int digits, char decimalSeparator);

class TUtility {
public:
    explicit TUtility(const TLangTable& texts = langTable(), TMainServices* mainServices = nullptr,
                      char decimalSeparator = '.');

    // Where ShowErrorMsg shows its box; without one the box is not shown.
    void SetMainServices(TMainServices* mainServices) { mainServices_ = mainServices; }

    char DecimalSeparator;

    // Shows errorBoxMessage as an error box with the OK button only.
    void ShowErrorMsg(const std::string& text, int code, const std::string& detail) const;

    // Filter of a file dialog, pieces "description|patterns|..." (kind 1: the
    // measurement-file dialogs, kind 2: the evaluation's open dialog, any
    // other kind "*.*").
    std::string GetFileFilter(uint8_t kind) const;

    // formatGeneral with this DecimalSeparator.
    std::string FormatG(int digits, double x) const;

    // A number typed into an edit field: trimmed, only the part before the
    // first blank read. Gives the value and sets `shown` to what the field
    // shall show (FormatG with 7 digits, or the integer); what does not
    // convert gives 0 and "0". Floats use DecimalSeparator.
    double ParseFloatField(const std::string& text, std::string& shown) const;
    int ParseIntField(const std::string& text, std::string& shown) const;
    // The same reading, without the 0 for text that does not convert: false
    // then, and value is left alone.
    bool TryParseFloatField(const std::string& text, double& value) const;

    // Key filters of numeric fields: the key itself, or 0 when it is refused.
    // Keys below 32 always pass. The float filter passes blank, "+", ",",
    // "-", "." and digits, and turns "," and "." into DecimalSeparator; the
    // integer filter passes digits only.
    char32_t FloatKeyFilter(char32_t key) const;
    static char32_t IntKeyFilter(char32_t key);

    // False when the file name (after the last "/") without its extension is
    // empty or holds one of  " * / : < > ? \ |
    static bool IsValidFileName(const std::string& name);
    // IsValidFileName and the file exists (a folder does not count).
    static bool ValidFileExists(const std::string& name);

    // Axis limits with one significant digit, always strictly below (above)
    // x; 0 gives 0; 35 gives 30 / 40, 10 gives 9 / 11, 0.25 gives 0.2 / 0.3.
    // The mantissa is taken to 12 significant digits before it is tested for
    // a whole number, so 0.07 gives 0.06 / 0.08. NaN and infinities come
    // back unchanged.
    static double RoundDownNice(double x);
    static double RoundUpNice(double x);

    // The path with one trailing "/" (an empty path gives "/").
    static std::string AddTrailingBackslash(const std::string& path);

private:
    const TLangTable& texts_;
    TMainServices* mainServices_;
};

} // namespace kel
