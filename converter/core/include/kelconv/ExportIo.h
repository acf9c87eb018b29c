#pragma once
// Plumbing shared by the converter's exports: how an export learns the name
// of its output, where it reads the meter file's samples from, and how it
// writes a file of unknown length so that no half-written file is left where
// a good one was.
//
// Results are kel::TErrorCode values. Nothing here throws.

#include "instrument/Encoding.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <span>
#include <string>

namespace kel {

// The path of an output from its kind and the measurement's start, as the
// main window names them (kind 1 interval table "..._.txt", 2 DIAdem header
// ".dat", 3 DIAdem samples ".i16", 4 KelScope folder). The window binds its
// destination folder into it; tests build the names themselves. Outputs
// are named by the start's calendar date: a start without one (outside the
// years 1..9999, HasCalendarDate) gets the empty name, and the export then
// refuses the file with errFileStructure and writes nothing, rather than
// leave a nameless hidden output.
using TOutputNamer = std::function<std::string(int kind, TDateTime startTime)>;

// True when the start has a calendar date (years 1..9999) to name outputs by.
bool HasCalendarDate(TDateTime startTime);
// Said in the log after the error text of such a refusal.
inline constexpr const char* NoCalendarDateText = "start time outside the years 1 to 9999";
// The same for an output that states the end (KelScope).
inline constexpr const char* NoCalendarEndText = "end time outside the years 1 to 9999";

inline constexpr int OutIntervalTable = 1;
inline constexpr int OutDiademHeader = 2;
inline constexpr int OutDiademSamples = 3;
inline constexpr int OutKelScopeFolder = 4;

// A sequential source of bytes (the sample part of a meter file).
class TByteSource {
public:
    virtual ~TByteSource() = default;
    // Reads up to buffer.size() bytes. Result: bytes read (0 at the end), or
    // -1 on a read error.
    virtual std::ptrdiff_t Read(std::span<uint8_t> buffer) = 0;
};

// Bytes in memory (not owned; they must outlive the source).
class TMemoryByteSource : public TByteSource {
public:
    explicit TMemoryByteSource(std::span<const uint8_t> bytes) : bytes_(bytes) {}
    std::ptrdiff_t Read(std::span<uint8_t> buffer) override;

private:
    std::span<const uint8_t> bytes_;
    std::size_t pos_ = 0;
};

// A file opened read-only and positioned at a byte offset.
class TFileByteSource : public TByteSource {
public:
    TFileByteSource() = default;
    ~TFileByteSource() override;
    TFileByteSource(const TFileByteSource&) = delete;
    TFileByteSource& operator=(const TFileByteSource&) = delete;
    // errOk, or errFileRead when the file cannot be opened or positioned or
    // is no regular file.
    int Open(const std::string& fileName, int64_t offset);
    std::ptrdiff_t Read(std::span<uint8_t> buffer) override;

private:
    std::FILE* file_ = nullptr;
};

// The last component of a path ("a/b.i16" -> "b.i16").
std::string FileNameOf(const std::string& path);

} // namespace kel
