/*
 * Starts the program: reads the arguments, picks the headless or the windowed driver and returns
 * the status of RunGame. A bad command line gives 2, and a window that does not open gives 1.
 */
#include <csignal>
#include <iostream>
#include <string>
#include <vector>

#include "app/AppOptions.h"
#include "app/GameApp.h"
#include "app/HeadlessDriver.h"
#include "app/WindowDriver.h"

namespace {

// Only raises a flag, so an interrupted run still goes through Finish.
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
    std::signal(SIGTERM, OnStopSignal);
    std::signal(SIGINT, OnStopSignal);
    if (options.headless) {
        App::HeadlessDriver driver(options.frames, options.seconds, options.realtime);
        return App::RunGame(options, driver, std::cout);
    }
    std::string windowError;
    // Created before RunGame and destroyed after it, so the window outlasts the world drawn in it.
    auto window = App::WindowDriver::Open(options.frames, options.seconds, windowError);
    if (!window) {
        std::cerr << "ricochet: " << windowError << " (--headless plays without a window)\n";
        return 1;
    }
    if (options.screenshot) window->SetScreenshot(*options.screenshot);
    return App::RunGame(options, *window, std::cout);
}
