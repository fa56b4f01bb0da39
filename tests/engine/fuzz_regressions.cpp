// SPDX-License-Identifier: GPL-3.0-or-later
// Every file of tests/corpus/<target>/ (the fuzz targets' seeds and every input that once crashed
// one) through the same reader and the same uses as the fuzz target of that name, in the normal
// build, so a fixed crash stays fixed without clang.
#include "../fuzz/DataToolCases.h"
#include "../fuzz/FuzzPaths.h"
#include "TestSupport.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace kelmorra::test {
namespace {

namespace fs = std::filesystem;

using Path = void (*)(std::string_view);

// The data tool's target, through kelmorra-data itself: it ends with 0, or with 1 and its own
// message naming the file, and then prints nothing else.
void RunDataToolProgram(std::string_view input)
{
    const fuzz::DataToolCase& c = fuzz::DataToolCaseOf(input);
    WriteFile("input", fuzz::DataToolFileOf(input));
    const std::string command = std::string("'") + KELMORRA_DATA_TOOL + "' " + c.group + " " + c.action + " input" +
                                (c.writes ? " -o output" : "") + " >tool.out 2>tool.err </dev/null";
    const int raw = std::system(command.c_str());
    const int status = raw != -1 && WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    const std::string out = ReadFile("tool.out");
    const std::string err = ReadFile("tool.err");
    const std::string what = std::string(c.group) + " " + c.action + ": ";
    fuzz::Require(status == 0 || status == 1, what + "status " + std::to_string(status) + ", " + err);
    if (status == 1) {
        fuzz::Require(err.starts_with("kelmorra-data: input:"), what + "the message does not name the file: " + err);
        fuzz::Require(out.empty(), what + "output before the error");
    }
}

const std::map<std::string, Path>& Paths()
{
    static const std::map<std::string, Path> paths = {
        {"fuzz_namedaydb", fuzz::RunNameDayDb}, {"fuzz_settings", fuzz::RunSettings},
        {"fuzz_people", fuzz::RunPeople},       {"fuzz_greatdays", fuzz::RunGreatDays},
        {"fuzz_import", fuzz::RunImport},       {"fuzz_strtoint", fuzz::RunStrToInt},
        {"fuzz_files", fuzz::RunFileLayer},     {"fuzz_data_tool", RunDataToolProgram},
    };
    return paths;
}

fs::path CorpusFolder() { return fs::path(KELMORRA_SOURCE_DIR) / "tests" / "corpus"; }

struct CorpusFile {
    std::string target; // the folder: the fuzz target's name
    fs::path path;
    std::string name; // target and file name, for the test's name
};

void PrintTo(const CorpusFile& file, std::ostream* out) { *out << file.path; }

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
