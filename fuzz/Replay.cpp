// SPDX-License-Identifier: MIT
// Runs a fuzz target's entry point once on every file of the folders given, as
// an ordinary test: a crash input kept in the tree fails the build that brings
// the crash back.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    size_t count = 0;
    for (int i = 1; i < argc; ++i) {
        std::error_code ec;
        if (!fs::exists(argv[i], ec))
            continue; // no crash kept for this target yet
        std::vector<fs::path> files;
        for (const auto& e : fs::directory_iterator(argv[i], ec))
            if (e.is_regular_file())
                files.push_back(e.path());
        if (ec) {
            std::fprintf(stderr, "cannot read %s: %s\n", argv[i], ec.message().c_str());
            return 1;
        }
        for (const fs::path& f : files) {
            std::ifstream in(f, std::ios::binary);
            std::string data((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
            // A copy of exactly the input's size, so an overread shows under ASan.
            std::vector<uint8_t> bytes(data.begin(), data.end());
            LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
            ++count;
        }
    }
    std::printf("replayed %zu inputs\n", count);
    return count > 0 ? 0 : 1;
}
