/*
 * Turns the command line into one run of the game. Help and the GM template end the program early;
 * otherwise the data folder is settled first, then the stop signals, and last the driver, headless
 * or windowed, that RunGame plays on. The options are changed along the way, so the data folder
 * must be chosen before RunGame reads them.
 */
#include <csignal>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "app/AppOptions.h"
#include "app/GameApp.h"
#include "app/GmTemplate.h"
#include "app/HeadlessDriver.h"
#include "app/ThrowawayDataDir.h"
#include "app/WindowDriver.h"
#include "engine/platform/DataPaths.h"
#include "gm/core/KorGmHostConfig.h"

namespace {

void OnStopSignal(int) {
    App::RequestStop();
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    App::AppOptions options;
    std::string error;
    if (!App::ParseOptions(args, options, error)) {
        std::cerr << "ricochet: " << error << '\n';
        return 2;
    }
    if (options.help) {
        std::cout << App::HelpText();
        return 0;
    }
    if (options.gmTemplate) {
        std::string message;
        // The message is printed either way: to standard output when the template was written, to
        // standard error when it was not.
        const bool written = App::WriteGmTemplate(*options.gmTemplate, message);
        (written ? std::cout : std::cerr) << "ricochet: " << message << '\n';
        return written ? 0 : 1;
    }
    // A demo or a picture keeps the player's level and coins as they were: without --data-dir
    // it plays on a throwaway folder, still with the player's GM settings.
    std::optional<App::ThrowawayDataDir> throwaway;
    // An explicit --data-dir skips all of this. `throwaway` is declared in main's own scope
    // because its destructor deletes the folder, which has to last until RunGame has returned.
    if (!options.dataDir && (options.autoplay || options.screenshot)) {
        if (!throwaway.emplace().path().empty()) {
            std::error_code ec;
            std::filesystem::path gm =
                Engine::DataPaths::DefaultUserDataDir() / KorvexGM::KorGmHostConfig::FileName;
            // The settings file is looked up in the player's default folder because the data
            // folder is about to point elsewhere. A --gm-config already given wins, and an error
            // from `exists` counts as no file.
            if (!options.gmConfig && std::filesystem::exists(gm, ec)) options.gmConfig = gm;
            options.dataDir = throwaway->path();
            std::cout << "ricochet: this run keeps its data in a throwaway folder (--data-dir DIR "
                         "keeps them)\n";
        } else {
            std::cerr << "ricochet: " << throwaway->error() << '\n';
            return 1;
        }
    }
    // Installed before either driver is made, so a stop asked for during startup also goes through
    // RequestStop.
    std::signal(SIGTERM, OnStopSignal);
    std::signal(SIGINT, OnStopSignal);
    // This branch returns before a window is opened, so a headless run needs no display.
    if (options.headless) {
        App::HeadlessDriver driver(options.frames, options.seconds, options.realtime);
        return App::RunGame(options, driver, std::cout);
    }
    std::string windowError;
    auto window = App::WindowDriver::Open(options.frames, options.seconds, windowError);
    if (!window) {
        std::cerr << "ricochet: " << windowError << " (--headless plays without a window)\n";
        return 1;
    }
    if (options.screenshot) window->SetScreenshot(*options.screenshot);
    return App::RunGame(options, *window, std::cout);
}
