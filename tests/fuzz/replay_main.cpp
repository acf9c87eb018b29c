// Runs a fuzz target without libFuzzer: every file named on the command line,
// or found in a folder named there, is fed to LLVMFuzzerTestOneInput once.
// CTest uses it to replay the inputs that once crashed a reader.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {
void runFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
}
} // namespace

int main(int argc, char** argv)
{
    // A few inputs every reader must survive even with no saved corpus.
    const std::vector<uint8_t> empty;
    LLVMFuzzerTestOneInput(empty.data(), 0);
    std::vector<uint8_t> zeros(4096, 0), ones(4096, 0xFF);
    LLVMFuzzerTestOneInput(zeros.data(), zeros.size());
    LLVMFuzzerTestOneInput(ones.data(), ones.size());

    int count = 3;
    for (int i = 1; i < argc; ++i) {
        const std::filesystem::path arg(argv[i]);
        std::error_code ec;
        if (std::filesystem::is_directory(arg, ec)) {
            for (const auto& entry : std::filesystem::recursive_directory_iterator(arg)) {
                if (entry.is_regular_file()) {
                    runFile(entry.path());
                    ++count;
                }
            }
        } else if (std::filesystem::is_regular_file(arg, ec)) {
            runFile(arg);
            ++count;
        }
    }
    std::printf("replayed %d inputs\n", count);
    return 0;
}
