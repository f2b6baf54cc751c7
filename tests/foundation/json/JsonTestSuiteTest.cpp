// Runs the parsing cases of JSONTestSuite (y_ valid, n_ invalid, i_ either) through the readers.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "engine/core/StrictJson.h"
#include "foundation/json/Json.h"
#include "foundation/json/JsonText.h"
#include "tests/foundation/json/ValuePrinter.h"
#include "tests/support/TempDir.h"

using Engine::Value;
using JsonTestValues::L;
using KorvexUtils::Json;
namespace JsonText = KorvexUtils::JsonText;

namespace {

struct SuiteFile {
    std::string name;
    std::string text;
};

// The suite's parsing cases, kept in the tree beside this test (MIT, see its LICENSE).
const std::filesystem::path kSuiteFolder = std::filesystem::path("tests") / "foundation" / "json" /
                                           "data" / "JSONTestSuite" / "test_parsing";

std::vector<SuiteFile> ReadSuite() {
    const auto folder = TestSupport::SourceDir() / kSuiteFolder;
    std::vector<SuiteFile> files;
    if (!std::filesystem::is_directory(folder)) return files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        std::ifstream in(entry.path(), std::ios::binary);
        files.push_back({entry.path().filename().string(),
                         std::string(std::istreambuf_iterator<char>(in), {})});
    }
    std::sort(files.begin(), files.end(),
              [](const SuiteFile& a, const SuiteFile& b) { return a.name < b.name; });
    return files;
}

bool StartsWith(const std::string& text, const char* start) {
    // Searching backwards from position 0 can match only at the start, so the rest of the text is
    // not scanned.
    return text.rfind(start, 0) == 0;
}

// Valid documents that the lenient reader reads differently from the standard, on purpose: a
// number without a "." is an integer even with an exponent, and 0 when it is not a whole
// number that fits in 64 bits.
struct Difference {
    Value lenient;
    const char* reason;
};
// Keyed by file name. An entry replaces the comparison with the strict reader:
// y_number_int_with_exp.json must give the integer 200 for 20e1.
const std::map<std::string, Difference> ReadDifferently = {
    {"y_number.json", {L({0}), "123e65 is too large for an integer"}},
    {"y_number_0e+1.json", {L({0}), "0e+1 is the integer 0"}},
    {"y_number_0e1.json", {L({0}), "0e1 is the integer 0"}},
    {"y_number_int_with_exp.json", {L({200}), "20e1 is the integer 200"}},
    {"y_number_real_capital_e.json", {L({0}), "1E22 is too large for an integer"}},
    {"y_number_real_capital_e_neg_exp.json", {L({0}), "1E-2 is not a whole number"}},
    {"y_number_real_capital_e_pos_exp.json", {L({100}), "1E+2 is the integer 100"}},
    {"y_number_real_exponent.json", {L({0}), "123e45 is too large for an integer"}},
    {"y_number_real_neg_exp.json", {L({0}), "1e-2 is not a whole number"}},
    {"y_number_real_pos_exponent.json", {L({100}), "1e+2 is the integer 100"}},
};

TEST(JsonTestSuite, EveryFileGetsAnAnswerAndValidFilesAValue) {
    const std::vector<SuiteFile> files = ReadSuite();
    ASSERT_LT(300u, files.size()) << "the suite's cases are missing from "
                                  << (TestSupport::SourceDir() / kSuiteFolder);
    for (const SuiteFile& file : files) {
        const std::optional<Value> lenient = Json::Deserialize(file.text);
        if (!lenient) {
            EXPECT_FALSE(StartsWith(file.name, "y_")) << file.name << " cannot be parsed";
            continue;
        }
        // Whatever was read writes as standard JSON that reads back the same, both ways.
        const std::string written = JsonText::Write(*lenient);
        EXPECT_EQ(Json::Deserialize(written), lenient) << file.name << ": " << written;
        std::string error;
        EXPECT_EQ(Engine::StrictJson::Read(written, file.name, error), lenient)
            << file.name << ": " << written;

        if (const auto difference = ReadDifferently.find(file.name);
            difference != ReadDifferently.end()) {
            EXPECT_EQ(*lenient, difference->second.lenient)
                << file.name << ": " << difference->second.reason;
        } else if (StartsWith(file.name, "y_")) {
            const auto strict = Engine::StrictJson::Read(file.text, file.name, error);
            ASSERT_TRUE(strict.has_value()) << file.name << ": " << error;
            EXPECT_EQ(*lenient, *strict) << file.name;
        }
    }
}

}  // namespace
