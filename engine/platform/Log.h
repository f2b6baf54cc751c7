#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

// The engine's log channels.
enum class LogChannel { Info, Warning, Error, Exception };

const char* ToString(LogChannel channel);

// The process-wide log sink. Lines go to standard error unless a capture is installed;
// tests install one to read what was written.
class Log {
public:
    using Sink = std::function<void(LogChannel, std::string_view)>;

    static void Info(std::string_view text) { Write(LogChannel::Info, text); }
    static void Warning(std::string_view text) { Write(LogChannel::Warning, text); }
    static void Error(std::string_view text) { Write(LogChannel::Error, text); }
    static void Exception(std::string_view text) { Write(LogChannel::Exception, text); }
    static void Write(LogChannel channel, std::string_view text);

    // Replaces the sink; an empty function restores standard error. Returns the previous sink.
    static Sink SetSink(Sink sink);
};

// Records every line written while it lives, and restores the previous sink afterwards.
class LogCapture {
public:
    struct Line {
        LogChannel channel;
        std::string text;
    };

    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<Line>& Lines() const { return _lines; }
    // The texts written on one channel, in order.
    std::vector<std::string> Texts(LogChannel channel) const;
    bool Contains(LogChannel channel, std::string_view text) const;
    void Clear() { _lines.clear(); }

private:
    std::vector<Line> _lines;
    Log::Sink _previous;
};

}  // namespace Engine
