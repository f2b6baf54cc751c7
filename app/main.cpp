#include <csignal>
#include <iostream>
#include <string>
#include <vector>

#include "app/AppOptions.h"
#include "app/GameApp.h"
#include "app/HeadlessDriver.h"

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
    if (!options.headless) {
        std::cerr << "ricochet: this build has no window yet; run it with --headless\n";
        return 2;
    }
    std::signal(SIGTERM, OnStopSignal);
    std::signal(SIGINT, OnStopSignal);
    App::HeadlessDriver driver(options.frames, options.seconds, options.realtime);
    return App::RunGame(options, driver, std::cout);
}
