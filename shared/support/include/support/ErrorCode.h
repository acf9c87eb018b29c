#pragma once
// The program-wide result of every operation that can fail: 0 success, a
// negative code for a failure. Codes cross module boundaries as plain ints
// (the return value of the call that failed); exceptions never do.
// The user text of code c is text number 700 + |c| of the text table;
// errChainLoop, which the table's range had no words for, has its own
// (errorCodeText).

namespace kel {

enum TErrorCode : int {
    errOk = 0,
    errGeneral = -1,         // mismatch, invalid argument, no data, stale cache file
    errFileRead = -2,        // read error, short read
    errFileWrite = -3,       // file cannot be created or written
    errFileStructure = -4,   // file shorter than its header, value that cannot be stored
    errFileDamaged = -5,     // CRC-16 mismatch
    errFileVersion = -6,     // file version not supported
    errNoMemory = -7,        // out of memory; too little disk space for a cache file
    errUserAbort = -8,       // cancel pressed in the progress window
    errFileMissing = -9,     // file does not exist (or cannot be opened)
    errNormUnavailable = -10,// evaluation standard not supported by the chosen path
    errDiskFull = -11,       // fewer bytes written than asked
    errNormMismatch = -12,   // standard does not fit the measurement kind
    errWordAccess = -13,     // report document could not be written
    errNoValidData = -14,    // nothing valid to evaluate or show
    errNoCacheFolder = -16,  // the cache folder "WorkTemp" cannot be created
    errChainLoop = -17,      // a chain's continuation leads back to one of its files
};

} // namespace kel
