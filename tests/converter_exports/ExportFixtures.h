/*
 * Turns lists of key=value items into synthetic meter files in a test folder and supplies what the
 * export tests compare against. Items go through describe, then writeMeterFile picks the file kind
 * from the extension, synthesizes and writes the bytes. MemorySource feeds sample bytes from
 * memory and can fail at a chosen byte, and splitCrLf and rtrim turn padded CR LF text into
 * comparable lines.
 */
#pragma once
// Meter files written by kelsynth into a test's folder, and the output
// names the main window would give (built here from the start time alone).
#include "kelconv/ExportIo.h"
#include "kelsynth/Synth.h"
#include "support/Format.h"

#include "../support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace exports {

// Items are applied in list order on top of the default description, so one a test appends is
// applied after the base list's. The first non-empty error string throws, which fails the calling
// test.
inline kel::synth::Description describe(const std::vector<std::string>& items)
{
    kel::synth::Description d = kel::synth::DefaultDescription();
    for (const std::string& item : items) {
        const std::string err = kel::synth::ApplyItem(d, item);
        if (!err.empty())
            throw std::runtime_error(err);
    }
    return d;
}

inline std::string writeMeterFile(const std::filesystem::path& path, const std::vector<std::string>& items)
{
    kel::synth::Description d = describe(items);
    // Set after the items are applied, so a .vlt path always gives a long-term level file whatever
    // the items say.
    d.longTime = path.extension() == ".vlt";
    const std::vector<uint8_t> bytes = kel::synth::Synthesize(d);
    kel::test::writeWholeFile(path, std::string(bytes.begin(), bytes.end()));
    return path.string();
}

// dest/yymmdd_hhnnss plus the kind's ending.
inline kel::TOutputNamer namerFor(const std::filesystem::path& dest)
{
    // Captures dest by value, so the namer stays valid after the caller's path is gone. A start
    // with no calendar date yields an empty name. For example, start 2011-03-05 14:07:09 and kind
    // 2 give dest/110305_140709.dat. Kind 4 gives the bare base, and unknown kinds get .txt.
    return [dest](int kind, kel::TDateTime start) {
        if (!kel::HasCalendarDate(start))
            return std::string();
        const std::string base = (dest / kel::FormatDateTime("yymmdd_hhnnss", start)).string();
        switch (kind) {
        case 1: return base + "_.txt";
        case 2: return base + ".dat";
        case 3: return base + ".i16";
        case 4: return base;
        default: return base + ".txt";
        }
    };
}

// A byte source over memory that fails after failAfter bytes (or never).
class MemorySource : public kel::TByteSource {
public:
    explicit MemorySource(std::string bytes, std::ptrdiff_t failAfter = -1) : bytes_(std::move(bytes)), failAfter_(failAfter) {}
    std::ptrdiff_t Read(std::span<uint8_t> buffer) override
    {
        // A failAfter of -1 never fails, and at the end a read returns 0. Otherwise reads are cut
        // short so pos_ lands exactly on failAfter, and every later read returns -1. With
        // failAfter 300 and a 256-byte buffer the reads give 256, 44, then -1. With failAfter 0
        // the first read fails.
        if (failAfter_ >= 0 && pos_ >= static_cast<std::size_t>(failAfter_))
            return -1;
        std::size_t n = std::min(buffer.size(), bytes_.size() - pos_);
        if (failAfter_ >= 0)
            n = std::min(n, static_cast<std::size_t>(failAfter_) - pos_);
        std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(pos_), n, buffer.begin());
        pos_ += n;
        return static_cast<std::ptrdiff_t>(n);
    }

private:
    std::string bytes_;
    std::ptrdiff_t failAfter_;
    std::size_t pos_ = 0;
};

// Empty text gives no lines, and text ending in CR LF gives no empty last line. An unterminated
// tail is kept with a marker appended, so the missing terminator shows in the comparison.
inline std::vector<std::string> splitCrLf(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find("\r\n", start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start) + "<no CR LF>");
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

// Removes only trailing spaces, not tabs.
inline std::string rtrim(std::string s)
{
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

} // namespace exports
