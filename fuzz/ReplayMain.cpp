// Runs a fuzz target over saved inputs without libFuzzer, so the ordinary test build (any
// compiler, with its sanitizers) replays every seed. Arguments are files or folders; a
// folder stands for the regular files directly inside it. Finding no input at all is an
// error, so a lost seed folder cannot pass unnoticed.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

bool RunOne(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in),
                                  std::istreambuf_iterator<char>()};
    if (in.bad()) {
        std::fprintf(stderr, "cannot read %s\n", path.c_str());
        return false;
    }
    // Exactly the input's bytes on the heap, as libFuzzer does, so a read one past the end
    // is caught by the address sanitizer.
    std::vector<std::uint8_t> input(bytes.begin(), bytes.end());
    const std::uint8_t* data = input.empty() ? nullptr : input.data();
    LLVMFuzzerTestOneInput(data, input.size());
    return true;
}

} // namespace

int main(int argc, char** argv) {
    int nRun = 0;
    bool bOk = true;
    for (int i = 1; i < argc; ++i) {
        const std::filesystem::path arg = argv[i];
        std::error_code ec;
        if (std::filesystem::is_directory(arg, ec)) {
            for (const auto& entry : std::filesystem::directory_iterator(arg, ec))
                if (entry.is_regular_file()) {
                    bOk = RunOne(entry.path()) && bOk;
                    ++nRun;
                }
        } else if (std::filesystem::is_regular_file(arg, ec)) {
            bOk = RunOne(arg) && bOk;
            ++nRun;
        } else {
            std::fprintf(stderr, "no such file or folder: %s\n", argv[i]);
            bOk = false;
        }
    }
    std::printf("%d inputs replayed\n", nRun);
    if (nRun == 0) {
        std::fprintf(stderr, "no inputs found\n");
        return 1;
    }
    return bOk ? 0 : 1;
}
