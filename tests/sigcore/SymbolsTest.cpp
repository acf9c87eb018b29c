// The shared library must export exactly its fifty entry points: a program
// linked with immediate binding resolves them by name, and nothing else
// (helpers, C++ runtime pieces) may leak into its dynamic symbol table.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

namespace {

const std::set<std::string> kExports = {
    "Abs1D_", "Add1D_", "AllocIIRFilterPtr_", "AutoPowerSpectrum_", "BkmanWin_",
    "BlkHarrisWin_", "CascadeToDirectCoef_", "Clear1D_", "Copy1D_", "CosTaperedWin_",
    "CrossSpectrum_", "Div1D_", "ExBkmanWin_", "ExpWin_", "FFT_", "FHT_",
    "FastHilbertTransform_", "FlatTopWin_", "ForceWin_", "FreeIIRFilterPtr_",
    "GenCosWin_", "GetAnalysisErrorString_", "HamWin_", "HanWin_", "Histogram_",
    "IIRCascadeFiltering_", "InvCh_CascadeCoef_", "InvFFT_", "InvFHT_",
    "InvFastHilbertTransform_", "KsrWin_", "LinEv1D_", "MaxMin1D_", "Mul1D_", "N_Dist_",
    "Prod1D_", "RMS_", "ReFFT_", "ReInvFFT_", "ResetIIRFilter_", "Scale1D_",
    "ScaledWindow_", "Set1D_", "SineWave_", "SpectrumUnitConversion_", "Spectrum_",
    "Sub1D_", "Sum1D_", "TriWin_", "XX_Dist_",
};

TEST(SigcoreSymbols, ExportsExactlyTheFiftyEntryPoints)
{
    ASSERT_EQ(kExports.size(), 50u);
    const char* bin = std::getenv("KEL_TEST_BIN");
    ASSERT_NE(bin, nullptr) << "KEL_TEST_BIN not set";
    const std::string command = "nm -D --defined-only '" + std::string(bin) + "/libsigcore.so'";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::set<std::string> found;
    char line[1024];
    while (std::fgets(line, sizeof line, pipe)) {
        std::string s(line);
        while (!s.empty() && (s.back() == '\n' || s.back() == '\r'))
            s.pop_back();
        const auto space = s.find_last_of(' ');
        found.insert(space == std::string::npos ? s : s.substr(space + 1));
    }
    ASSERT_EQ(pclose(pipe), 0) << command;
    EXPECT_EQ(found, kExports);
}

} // namespace
