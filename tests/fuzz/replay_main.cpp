// The main() of a fuzzer built without libFuzzer: runs every file of the folders (and files) it is given
// through LLVMFuzzerTestOneInput once, as libFuzzer does when it replays a corpus. An input that crashes,
// aborts or wakes a sanitizer ends the process with an error; the last "Running:" line names it.
//   FUZZER PATH...
// A path that does not exist is passed over (a fuzzer may have no kept crashers yet), but finding no
// input at all is an error, so that a wrong path cannot make an empty replay pass.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
// Optional, as for libFuzzer: set-up that a fuzzer needs once before its first input.
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace {

namespace fs = std::filesystem;

// Folders are read recursively and in name order, so a failure repeats in the same place.
bool CollectInputs(const fs::path& path, std::vector<fs::path>& inputs) {
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    if (!fs::exists(status)) {
        std::fprintf(stderr, "replay: %s does not exist; passed over\n", path.c_str());
        return true;
    }
    if (fs::is_regular_file(status)) {
        inputs.push_back(path);
        return true;
    }
    if (!fs::is_directory(status)) {
        std::fprintf(stderr, "replay: %s is neither a file nor a folder\n", path.c_str());
        return false;
    }
    std::vector<fs::path> found;
    for (fs::recursive_directory_iterator it(path, error), end; !error && it != end; it.increment(error))
        if (it->is_regular_file()) found.push_back(it->path());
    if (error) {
        std::fprintf(stderr, "replay: cannot list %s: %s\n", path.c_str(), error.message().c_str());
        return false;
    }
    std::sort(found.begin(), found.end());
    inputs.insert(inputs.end(), found.begin(), found.end());
    return true;
}

bool ReadInput(const fs::path& path, std::vector<char>& bytes) {
    std::ifstream file(path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return !file.bad();
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<fs::path> inputs;
    for (int i = 1; i < argc; ++i)
        if (!CollectInputs(argv[i], inputs)) return 1;
    if (inputs.empty()) {
        std::fprintf(stderr, "replay: no inputs found in the %d path(s) given\n", argc - 1);
        return 1;
    }
    if (LLVMFuzzerInitialize) LLVMFuzzerInitialize(&argc, &argv);
    std::vector<char> bytes;
    for (const fs::path& path : inputs) {
        if (!ReadInput(path, bytes)) {
            std::fprintf(stderr, "replay: cannot read %s\n", path.c_str());
            return 1;
        }
        std::fprintf(stderr, "Running: %s\n", path.c_str());
        // A buffer of exactly the input's size, as libFuzzer gives, so that the address sanitizer sees a
        // read one byte past the end.
        const std::unique_ptr<uint8_t[]> data(new uint8_t[bytes.size()]);
        std::copy(bytes.begin(), bytes.end(), data.get());
        LLVMFuzzerTestOneInput(data.get(), bytes.size());
    }
    std::fprintf(stderr, "replay: executed %zu inputs\n", inputs.size());
    return 0;
}
