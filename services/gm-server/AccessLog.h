#pragma once

#include <chrono>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace GmServer {

// One line per request, written whole:
//   2027-01-04T04:05:06.123Z POST /gm/initialize 200 1.234 87
// the time it arrived (UTC), the method, the path (no query, no form field; bytes outside
// printable ASCII as %XX), the status ("-" when the connection was closed unanswered), the
// milliseconds until the answer was sent and the body's bytes.
class AccessLog {
public:
    using Clock = std::chrono::system_clock;

    // "-" writes to standard output; anything else names a file, appended to.
    static std::unique_ptr<AccessLog> Open(const std::string& target, std::string& error);
    ~AccessLog();
    AccessLog(const AccessLog&) = delete;
    AccessLog& operator=(const AccessLog&) = delete;

    void Write(Clock::time_point arrived, std::string_view method, std::string_view path,
               int status, double milliseconds, std::size_t bytes);

    static std::string Line(Clock::time_point arrived, std::string_view method,
                            std::string_view path, int status, double milliseconds,
                            std::size_t bytes);

private:
    AccessLog(std::FILE* file, bool owned) : _file(file), _owned(owned) {}

    std::FILE* _file;
    bool _owned;
    std::mutex _mutex;
};

}  // namespace GmServer
