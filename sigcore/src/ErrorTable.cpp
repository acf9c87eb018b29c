// The library's table of result codes and their texts.
#include "sigcore/sigcore.h"

namespace {

// Pairs one numeric result code with the text reported for it.
struct ErrorRow {
    // Compared for equality with the caller's int, which need not be a known code.
    int code;
    // Points to a string literal, so the pointer stays valid for the whole program and is never
    // freed.
    const char* text;
};

// Searched from the first row on; each code appears once.
constexpr ErrorRow kErrorTable[] = {
    {0, "No error"},
    {-20008, "Array size error"},
    {-20028, "Attenuation must be greater than the ripple amplitude"},
    {-20025, "Attenuation must be positive"},
    {-20047, "Data is unbalanced"},
    {-20023, "Invalid band specification"},
    {-20101, "Base must be less than top"},
    {-20057, "Invalid parameter to beta function"},
    {-20055, "Invalid number of categories or samples"},
    {-20051, "First column in the X matrix must be all ones"},
    {-20012, "Number of cycles must be greater than zero and less than or equal to the number of samples"},
    {-20045, "Invalid total number of data points"},
    {-20022, "Invalid decimating factor"},
    {-20014, "Delay width error"},
    {-20058, "Invalid number of dimensions or dependent variables"},
    {-20049, "X values must be distinct"},
    {-20060, "Divide by zero"},
    {-20016, "dt or dx must be greater than zero"},
    {-20031, "Filter cannot be designed with given parameters"},
    {-20002, "Input sequences must be the same size"},
    {-20033, "Number of coefficients must be odd"},
    {-20043, "The level of factor is outside allowable range"},
    {-20052, "Invalid degrees of freedom"},
    {-20017, "Index must be greater than zero and less than the number of samples"},
    {-20018, "Index length error"},
    {-20061, "Invalid selection"},
    {-20042, "Number of levels is outside allowable range"},
    {-20062, "Maximum iteration exceeded"},
    {-20036, "Second array must be all positive or negative and nonzero"},
    {-20048, "Fixed Effect model is required"},
    {-20020, "Nyquist error"},
    {-20044, "All the levels of a factor must have at least one observation"},
    {-20034, "Number of coefficients must be even"},
    {-20103, "Order must be greater than or equal to zero"},
    {-20021, "Order must be positive"},
    {-20001, "Insufficient memory"},
    {-20050, "Interpolating function has a pole at the requested value"},
    {-20063, "Invalid polynomial"},
    {-20009, "Array size is not a power of 2"},
    {-20053, "Probability must be between 0 and 1"},
    {-20024, "Ripple must be positive"},
    {-20007, "Number of samples must be greater than or equal to three"},
    {-20006, "Number of samples must be greater than or equal to two"},
    {-20004, "Number of samples must be greater than or equal to zero"},
    {-20003, "Number of samples must be greater than zero"},
    {-20102, "Shift range error"},
    {-20041, "Input matrix is singular"},
    {-20037, "Array size must be greater than the order"},
    {-20040, "Input matrix must be a square matrix"},
    {-20056, "Contigency table has a negative number"},
    {-20019, "Upper value must be greater than or equal to the lower value"},
    {-20065, "The elements of the vector can not be all zero"},
    {-20066, "The information in IIR filter structure is not correct"},
};
// Pins the row count at 53, so adding or removing a row fails to compile until this number is
// changed with it.
static_assert(sizeof(kErrorTable) / sizeof(kErrorTable[0]) == 53);

} // namespace

// Walks the table linearly, since the rows are not sorted by code, and returns the text of the
// first row whose code matches; code 0 gives "No error".
extern "C" const char* GetAnalysisErrorString_(int code)
{
    // Row order affects only how long the search takes, not which text is returned.
    for (const ErrorRow& row : kErrorTable) {
        if (row.code == code)
            return row.text;
    }
    // Any code outside the table, positive values included, gets this fixed text, so the result is
    // never null.
    return "Unknown error number";
}
