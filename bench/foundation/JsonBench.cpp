// The JSON reader and writer against nlohmann-json on texts shaped like GM replies: an envelope
// with ids, an embedded game-settings text and remote settings holding a list of level
// configurations. Arguments are the approximate text size in bytes.
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>
#include <string>

#include "engine/core/StrictJson.h"
#include "foundation/json/Json.h"
#include "foundation/json/JsonText.h"

namespace {

// Builds the same text for the same target, so all the benchmarks given one size work on equal
// input. Whole level entries are appended until head, list and ending together reach the target,
// so the result can pass it by part of an entry. A target smaller than head plus ending gives an
// empty levels list.
std::string MakeReply(std::size_t targetBytes) {
    std::string text =
        R"({"ServerReturnCode":0,"playerId":8812345678,"abTestId":3,"abTestGroup":1,)"
        R"("serverTime":1767225600000,"gameSettings":"{\"trackProgress\":true,)"
        R"(\"pushEnabled\":false,\"liveTuneEnabled\":true,\"minClientVersion\":1.2,)"
        R"(\"appStoreId\":\"1234567890\"}","settings":{"interstitialFrequency":3,)"
        R"("rewardMultiplier":2.5,"welcomeText":"Welcome back, \u00e9lite player!","levels":[)";
    // Closes the list, then the settings object and the envelope. It is made before the loop
    // because its length counts towards the target.
    const std::string ending = R"(],"features":{"tutorial":true,"vibration":false,"sale":null}}})";
    for (int i = 0; text.size() + ending.size() < targetBytes; ++i) {
        // The comma goes before each entry but the first, since JSON allows none after the last.
        if (i > 0) text += ',';
        // For i = 8 this gives enemies 2, speed 14.500000 (to_string writes six decimals), bumpers
        // 3, 8 and -8, coins 108 and gems 2.
        text += R"({"name":"Level_)" + std::to_string(i) + R"(","enemies":)" +
                std::to_string(i % 7 + 1) + R"(,"speed":)" + std::to_string(12.5 + i * 0.25) +
                R"(,"bumpers":[)" + std::to_string(i % 5) + "," + std::to_string(i % 11) + "," +
                std::to_string(-i) + R"(],"tags":["boss","night \"shift\""],)" +
                R"("reward":{"coins":)" + std::to_string(100 + i) + R"(,"gems":)" +
                std::to_string(i % 3) + "}}";
    }
    text += ending;
    return text;
}

// Counts the bytes read and shows the text's size next to the timings.
void Report(benchmark::State& state, std::size_t textBytes) {
    // Each iteration reads the whole text once, so the total is iterations times its length.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * textBytes));
    // The real length, which differs from the requested argument when the last entry overshoots.
    state.counters["text_bytes"] = static_cast<double>(textBytes);
}

void BM_JsonDeserialize(benchmark::State& state) {
    const std::string text = MakeReply(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(KorvexUtils::Json::Deserialize(text));
    Report(state, text.size());
}

void BM_NlohmannParse(benchmark::State& state) {
    const std::string text = MakeReply(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(nlohmann::json::parse(text));
    Report(state, text.size());
}

// nlohmann's variant that keeps member order, as Deserialize does.
void BM_NlohmannOrderedParse(benchmark::State& state) {
    const std::string text = MakeReply(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(nlohmann::ordered_json::parse(text));
    Report(state, text.size());
}

void BM_StrictJsonRead(benchmark::State& state) {
    const std::string text = MakeReply(static_cast<std::size_t>(state.range(0)));
    // Shared by all iterations, so constructing it is not timed.
    std::string error;
    for (auto _ : state)
        benchmark::DoNotOptimize(Engine::StrictJson::Read(text, "reply", error));
    Report(state, text.size());
}

void BM_JsonTextWrite(benchmark::State& state) {
    // Parsed once before the loop, so only the writing is timed.
    const auto value = KorvexUtils::Json::Deserialize(MakeReply(state.range(0)));
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::string text = KorvexUtils::JsonText::Write(*value);
        // Sums the output's own length, as the written text need not be as long as the one parsed.
        bytes += text.size();
        benchmark::DoNotOptimize(text);
    }
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
}

void BM_NlohmannDump(benchmark::State& state) {
    const auto value = nlohmann::json::parse(MakeReply(state.range(0)));
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::string text = value.dump();
        bytes += text.size();
        benchmark::DoNotOptimize(text);
    }
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
}

constexpr int64_t OneKilobyte = 1024;
constexpr int64_t HundredKilobytes = 100 * 1024;

}  // namespace

// Each Arg is a separate run and arrives as state.range(0).
BENCHMARK(BM_JsonDeserialize)->Arg(OneKilobyte)->Arg(HundredKilobytes);
BENCHMARK(BM_NlohmannParse)->Arg(OneKilobyte)->Arg(HundredKilobytes);
BENCHMARK(BM_NlohmannOrderedParse)->Arg(OneKilobyte)->Arg(HundredKilobytes);
BENCHMARK(BM_StrictJsonRead)->Arg(OneKilobyte)->Arg(HundredKilobytes);
BENCHMARK(BM_JsonTextWrite)->Arg(OneKilobyte)->Arg(HundredKilobytes);
BENCHMARK(BM_NlohmannDump)->Arg(OneKilobyte)->Arg(HundredKilobytes);
