// SPDX-License-Identifier: GPL-3.0-or-later
// Every file of tests/interchange/corpus/<target>/ (the vCard fuzz target's seeds and every input
// that once crashed it) through the fuzz target's code path, in the normal build.
#include "FuzzVCard.h"

#include "TestSupport.h"

#include <fstream>

namespace kelmorra::test {
namespace {

namespace fs = std::filesystem;

struct CorpusFile {
    fs::path path;
    std::string name;
    friend void PrintTo(const CorpusFile& file, std::ostream* out) { *out << file.path; }
};

std::vector<CorpusFile> CorpusFiles()
{
    std::vector<CorpusFile> files;
    const fs::path folder = fs::path(KELMORRA_SOURCE_DIR) / "tests" / "interchange" / "corpus" / "fuzz_vcard";
    std::error_code missing;
    for (const auto& file : fs::directory_iterator(folder, missing))
        if (file.is_regular_file())
            files.push_back({file.path(), file.path().filename().string()});
    std::sort(files.begin(), files.end(), [](const CorpusFile& a, const CorpusFile& b) { return a.name < b.name; });
    return files;
}

class VCardCorpus : public EngineTest, public ::testing::WithParamInterface<CorpusFile> {};

TEST_P(VCardCorpus, PassesThroughTheReaderAndTheExport)
{
    std::ifstream in(GetParam().path, std::ios::binary);
    ASSERT_TRUE(in);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    try {
        fuzz::RunVCard(bytes);
    } catch (const std::exception& e) {
        FAIL() << e.what();
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, VCardCorpus, ::testing::ValuesIn(CorpusFiles()), RowName());

TEST(VCardCorpusSeeds, AreThere) { EXPECT_GE(CorpusFiles().size(), 5u); }

} // namespace
} // namespace kelmorra::test
