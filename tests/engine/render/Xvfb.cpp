/*
 * Runs an X server as a child process, learns over a pipe which display number it took, and points
 * DISPLAY at it; the destructor ends the process. A failed start leaves a text in _error and
 * _display empty, which running() reports as false.
 */
#include "tests/engine/render/Xvfb.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace TestSupport {

XvfbDisplay::XvfbDisplay() {
    int fds[2];
    if (pipe(fds) != 0) {
        _error = "no pipe";
        return;
    }
    // Xvfb writes the display number it took to the descriptor it is given.
    std::string fd = std::to_string(fds[1]);
    std::vector<std::string> args = {"Xvfb",        "-displayfd", fd,    "-screen", "0",
                                     "600x1000x24", "-nolisten",  "tcp", "-noreset"};
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    // posix_spawnp needs a null after the last pointer. The pointers lead into the strings of
    // args, so args must stay unchanged until the spawn.
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", 0, 0);
    int rc = posix_spawnp(&_pid, "Xvfb", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // With the parent's copy closed, a server that exits early gives end of file at the read
    // instead of a wait for the timeout.
    close(fds[1]);
    if (rc != 0) {
        _pid = -1;
        _error = "Xvfb did not start (is the xvfb package installed? scripts/setup installs it)";
        close(fds[0]);
        return;
    }
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    while (poll(&p, 1, 10000) > 0) {
        char c = 0;
        if (read(fds[0], &c, 1) != 1 || c == '\n') break;
        number += c;
    }
    close(fds[0]);
    if (number.empty()) {
        _error = "Xvfb named no display within 10 s";
        return;
    }
    _display = ":" + number;
    setenv("DISPLAY", _display.c_str(), 1);
}

XvfbDisplay::~XvfbDisplay() {
    // kill with -1 would signal every process it may reach, so a failed start must be skipped.
    if (_pid > 0) {
        kill(_pid, SIGTERM);
        int status = 0;
        waitpid(_pid, &status, 0);
    }
}

}  // namespace TestSupport
