// Runs a fuzz target's entry point over files without libFuzzer. The normal
// build links every target with this driver and replays the generated seeds
// as tests, so the targets keep compiling and their invariants hold on every
// test run (under ASan and UBSan in the sanitizer pass), not only when
// someone starts a fuzzing session.
//
//   TARGET_replay PATH...     PATH: a file, or a folder whose files are read
//                             in name order
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size);

namespace {

std::vector<std::filesystem::path> InputsOf(const std::filesystem::path& Path)
{
    if (!std::filesystem::is_directory(Path))
        return {Path};
    std::vector<std::filesystem::path> Files;
    for (const auto& Entry : std::filesystem::directory_iterator(Path))
        if (Entry.is_regular_file())
            Files.push_back(Entry.path());
    std::sort(Files.begin(), Files.end());
    return Files;
}

}  // namespace

int main(int argc, char** argv)
{
    LLVMFuzzerInitialize(&argc, &argv);
    size_t Count = 0;
    for (int I = 1; I < argc; ++I) {
        for (const auto& File : InputsOf(argv[I])) {
            std::ifstream In(File, std::ios::binary);
            if (!In) {
                std::fprintf(stderr, "cannot read %s\n", File.c_str());
                return 1;
            }
            const std::vector<uint8_t> Bytes{std::istreambuf_iterator<char>(In), {}};
            LLVMFuzzerTestOneInput(Bytes.data(), Bytes.size());
            ++Count;
        }
    }
    std::printf("%zu inputs replayed\n", Count);
    // No inputs means the seed generator wrote nothing: that is a fault too.
    return Count > 0 ? 0 : 1;
}
