// Every file of tests/corpus/<target>/ (the fuzz targets' seeds and every input that once crashed
// one) through the same reader and the same uses as the fuzz target of that name, in the normal
// build, so a fixed crash stays fixed without clang.
#include "../fuzz/FuzzPaths.h"
#include "TestSupport.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace kelmorra::test {
namespace {

namespace fs = std::filesystem;

using Path = void (*)(std::string_view);

const std::map<std::string, Path>& Paths()
{
    static const std::map<std::string, Path> paths = {
        {"fuzz_namedaydb", fuzz::RunNameDayDb}, {"fuzz_settings", fuzz::RunSettings},
        {"fuzz_people", fuzz::RunPeople},       {"fuzz_greatdays", fuzz::RunGreatDays},
        {"fuzz_import", fuzz::RunImport},       {"fuzz_strtoint", fuzz::RunStrToInt},
    };
    return paths;
}

fs::path CorpusFolder()
{
    return fs::path(KELMORRA_SOURCE_DIR) / "tests" / "corpus";
}

struct CorpusFile {
    std::string target; // the folder: the fuzz target's name
    fs::path path;
    std::string name; // target and file name, for the test's name
};

void PrintTo(const CorpusFile& file, std::ostream* out)
{
    *out << file.path;
}

std::vector<CorpusFile> CorpusFiles()
{
    std::vector<CorpusFile> files;
    std::error_code missing;
    for (const auto& folder : fs::directory_iterator(CorpusFolder(), missing)) {
        if (!folder.is_directory())
            continue;
        const std::string target = folder.path().filename().string();
        for (const auto& file : fs::directory_iterator(folder.path()))
            if (file.is_regular_file())
                files.push_back({target, file.path(), target + "_" + file.path().filename().string()});
    }
    std::sort(files.begin(), files.end(), [](const CorpusFile& a, const CorpusFile& b) { return a.name < b.name; });
    return files;
}

class CorpusTest : public EngineTest, public ::testing::WithParamInterface<CorpusFile> {};

TEST_P(CorpusTest, PassesThroughItsReaderAndTheSummary)
{
    const CorpusFile& file = GetParam();
    const auto path = Paths().find(file.target);
    ASSERT_NE(path, Paths().end()) << "tests/corpus/" << file.target << " names no fuzz target";

    std::ifstream in(file.path, std::ios::binary);
    ASSERT_TRUE(in) << file.path;
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    try {
        path->second(bytes);
    } catch (const std::exception& e) {
        FAIL() << file.path << ": " << e.what();
    }
}

INSTANTIATE_TEST_SUITE_P(Corpus, CorpusTest, ::testing::ValuesIn(CorpusFiles()), RowName());

TEST(Corpus, EveryFuzzTargetHasSeeds)
{
    for (const auto& [target, path] : Paths()) {
        std::error_code missing;
        const auto files = fs::directory_iterator(CorpusFolder() / target, missing);
        EXPECT_TRUE(!missing && files != fs::directory_iterator()) << "no seeds in tests/corpus/" << target;
    }
}

} // namespace
} // namespace kelmorra::test
