// A small headless GM client for the kill test: it plays levels one after another as fast as it
// can (each a few frames, won or lost at random) against a GM service, and prints
// "stopped <key>" once a step has been stopped, which is when the tracker has stored it ("ready"
// first, after its first frame).
// With --drain it plays nothing and ends once every stored step has been delivered.
//
//   progress_driver --data-dir D --url U --ca C --secret K --seed S [--drain]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>

#include "engine/core/World.h"
#include "engine/platform/DataPaths.h"
#include "engine/platform/HttpClient.h"
#include "engine/platform/Preferences.h"
#include "foundation/routines/CoroutineController.h"
#include "gm/core/KorGm.h"
#include "gm/core/KorGmController.h"
#include "gm/reporting/KorGmPlayerProgress.h"

namespace {

using KorvexGM::KorGm;
using KorvexGM::KorGmPlayerProgress;

struct Options {
    std::string dataDir, url, ca, secret;
    unsigned seed = 1;
    bool drain = false;
};

bool Parse(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--drain") {
            options.drain = true;
            continue;
        }
        if (i + 1 >= argc) return false;
        const std::string value = argv[++i];
        if (arg == "--data-dir") {
            options.dataDir = value;
        } else if (arg == "--url") {
            options.url = value;
        } else if (arg == "--ca") {
            options.ca = value;
        } else if (arg == "--secret") {
            options.secret = value;
        } else if (arg == "--seed") {
            options.seed = static_cast<unsigned>(std::strtoul(value.c_str(), nullptr, 10));
        } else {
            return false;
        }
    }
    return !options.dataDir.empty() && !options.url.empty() && !options.secret.empty();
}

void Print(const std::string& line) {
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

bool Delivered() {
    return !Engine::Preferences::Shared().HasKey(KorGmPlayerProgress::PlayerProgressKey) &&
           !KorvexCoroutine::CoroutineController::IsCoroutineRunning(
               KorGmPlayerProgress::SendCoroutineKey);
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!Parse(argc, argv, options)) {
        std::fputs(
            "usage: progress_driver --data-dir D --url U --ca C --secret K [--seed S] "
            "[--drain]\n",
            stderr);
        return 2;
    }
    Engine::World world;
    Engine::DataPaths::SetUserDataDir(options.dataDir);
    Engine::Preferences::OpenShared(options.dataDir);
    KorGm::Configure({options.url, 42, options.secret, options.ca});
    world.scene().CreateGameObject("GM").AddComponent<KorvexGames::KorGmController>();
    KorGmPlayerProgress& progress = *KorGm::PlayerProgress();
    std::mt19937 random(options.seed);
    world.Step(1.0f / 60.0f);
    Print("ready");

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    int framesLeft = -1;  // of the level being played; -1: none
    while (std::chrono::steady_clock::now() < deadline) {
        world.Step(1.0f / 60.0f);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (options.drain) {
            if (KorGm::IsInitialized() && Delivered()) return 0;
            continue;
        }
        if (framesLeft < 0) {
            const bool gameStart = progress.NonFinalizedProgress().ContainsKey("GameStart");
            progress.StartProgress();
            if (gameStart && !progress.NonFinalizedProgress().ContainsKey("GameStart"))
                Print("stopped GameStart1");
            framesLeft = std::uniform_int_distribution<int>(0, 4)(random);
        } else if (framesLeft-- == 0) {
            const int status = std::uniform_int_distribution<int>(0, 1)(random);
            const std::string name = KorvexGM::Models::PlayerProgress::LevelStepName(
                Engine::Preferences::Shared().GetInt(KorGmPlayerProgress::ProgressLevel, 1));
            progress.StopProgress(status);
            Print("stopped " + name + std::to_string(status));
        }
    }
    return options.drain ? 3 : 0;
}
