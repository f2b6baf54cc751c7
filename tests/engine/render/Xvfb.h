#pragma once

#include <sys/types.h>
#include <string>

namespace TestSupport {

// An X server of our own on a free display (Xvfb), for tests of the real window; it stops
// with the object. DISPLAY is set to it while it runs.
class XvfbDisplay {
public:
    XvfbDisplay();
    ~XvfbDisplay();
    XvfbDisplay(const XvfbDisplay&) = delete;
    XvfbDisplay& operator=(const XvfbDisplay&) = delete;

    bool running() const { return _pid > 0 && !_display.empty(); }
    const std::string& error() const { return _error; }
    const std::string& display() const { return _display; }

private:
    pid_t _pid = -1;
    std::string _display;
    std::string _error;
};

}  // namespace TestSupport
