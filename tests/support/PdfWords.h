/*
 * Runs pdftotext -bbox through the shell, which writes an HTML file next to the PDF with the same
 * stem. It then reads that file back and pulls out the first page element's size and every word
 * element with regular expressions. Words from all pages come back in document order. A failing
 * command is only recorded as a non-fatal test failure and parsing still goes ahead: an absent
 * HTML file reads as empty, which gives sizes of zero and no words.
 */
#pragma once
// The words of a PDF file with their boxes in points, as poppler's
// `pdftotext -bbox` finds them, and the page's size.

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

namespace kel::test {

// One word element of the HTML; the coordinates are the four attributes as pdftotext wrote them.
struct PdfWord {
    std::string text;
    double xMin, yMin, xMax, yMax;
};

inline std::vector<PdfWord> pdfWords(const std::filesystem::path& pdf, double& pageWidth, double* pageHeight = nullptr)
{
    const std::filesystem::path html = pdf.parent_path() / (pdf.stem().string() + ".html");
    const std::string command = "pdftotext -bbox '" + pdf.string() + "' '" + html.string() + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    const std::string text = readWholeFile(html);
    const std::regex page(R"re(<page width="([0-9.]+)" height="([0-9.]+)")re");
    std::smatch m;
    const bool found = std::regex_search(text, m, page);
    // Only the first page element counts; with none, both sizes are set to zero.
    pageWidth = found ? std::stod(m[1].str()) : 0.0;
    if (pageHeight != nullptr)
        *pageHeight = found ? std::stod(m[2].str()) : 0.0;
    const std::regex word(
        R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="([0-9.]+)">([^<]*)</word>)re");
    std::vector<PdfWord> words;
    // Groups 1 to 4 are the coordinates and group 5 the text. The text is taken verbatim, so
    // entities such as "&amp;" stay undecoded.
    for (auto it = std::sregex_iterator(text.begin(), text.end(), word); it != std::sregex_iterator(); ++it)
        words.push_back({(*it)[5].str(), std::stod((*it)[1].str()), std::stod((*it)[2].str()),
                         std::stod((*it)[3].str()), std::stod((*it)[4].str())});
    return words;
}

} // namespace kel::test
