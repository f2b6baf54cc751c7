/*
 * Passes each line to one process-wide sink, or to standard error while that sink is empty.
 * LogCapture installs its own sink when constructed and puts the previous one back when destroyed,
 * so nested captures must end in reverse order.
 */
#include "engine/platform/Log.h"

#include <cstdio>
#include <utility>

namespace Engine {

namespace {

// Built on first use, so static initialisers in other files can already log.
Log::Sink& CurrentSink() {
    static Log::Sink sink;
    return sink;
}

}  // namespace

const char* ToString(LogChannel channel) {
    switch (channel) {
        case LogChannel::Info:
            return "info";
        case LogChannel::Warning:
            return "warning";
        case LogChannel::Error:
            return "error";
        case LogChannel::Exception:
            return "exception";
    }
    return "?";
}

void Log::Write(LogChannel channel, std::string_view text) {
    if (auto& sink = CurrentSink()) {
        sink(channel, text);
        return;
    }
    // A string_view need not end in a zero byte, so the precision bounds what is read.
    std::fprintf(stderr, "[%s] %.*s\n", ToString(channel), static_cast<int>(text.size()),
                 text.data());
}

Log::Sink Log::SetSink(Sink sink) {
    return std::exchange(CurrentSink(), std::move(sink));
}

LogCapture::LogCapture() {
    // The sink keeps this pointer, so the capture must stay at one address while installed. The
    // text is copied because the view may not outlive the call.
    _previous = Log::SetSink([this](LogChannel c, std::string_view t) {
        _lines.push_back({c, std::string(t)});
    });
}

LogCapture::~LogCapture() {
    Log::SetSink(std::move(_previous));
}

std::vector<std::string> LogCapture::Texts(LogChannel channel) const {
    std::vector<std::string> out;
    for (const auto& l : _lines) {
        if (l.channel == channel) out.push_back(l.text);
    }
    return out;
}

bool LogCapture::Contains(LogChannel channel, std::string_view text) const {
    for (const auto& l : _lines) {
        if (l.channel == channel && l.text.find(text) != std::string::npos) return true;
    }
    return false;
}

}  // namespace Engine
