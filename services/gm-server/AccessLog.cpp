/*
 * Formats one text line per request and appends it to a stdio stream. Line builds the complete
 * text from its arguments alone; Write then takes the mutex for output, so lines from several
 * threads do not mix. Open picks the stream and records whether the destructor has to close it.
 */
#include "services/gm-server/AccessLog.h"

#include <cerrno>
#include <cstring>
#include <ctime>

namespace GmServer {

namespace {

// Keeps a line one line, and a terminal's escapes out of it.
void AppendPrintable(std::string& out, std::string_view text) {
    static constexpr char Hex[] = "0123456789ABCDEF";
    for (const char c : text) {
        // Where char is signed, bytes from 0x80 up are negative and would give a wrong index into
        // Hex.
        const auto byte = static_cast<unsigned char>(c);
        // The space is escaped too, because it separates the fields of a line. A newline, 0x0A,
        // becomes %0A: high half 0, low half 10. A percent sign passes unchanged.
        if (byte > 0x20 && byte < 0x7f) {
            out += c;
        } else {
            out += '%';
            out += Hex[byte >> 4];
            out += Hex[byte & 15];
        }
    }
}

}  // namespace

std::unique_ptr<AccessLog> AccessLog::Open(const std::string& target, std::string& error) {
    // Standard output is not owned, so the destructor leaves it open. The constructor is private,
    // which rules out make_unique.
    if (target == "-") return std::unique_ptr<AccessLog>(new AccessLog(stdout, false));
    std::FILE* file = std::fopen(target.c_str(), "a");
    if (file == nullptr) {
        error = "cannot open the access log " + target + ": " + std::strerror(errno);
        return nullptr;
    }
    return std::unique_ptr<AccessLog>(new AccessLog(file, true));
}

AccessLog::~AccessLog() {
    if (_owned) std::fclose(_file);
}

std::string AccessLog::Line(Clock::time_point arrived, std::string_view method,
                            std::string_view path, int status, double milliseconds,
                            std::size_t bytes) {
    const auto sinceEpoch =
        std::chrono::duration_cast<std::chrono::milliseconds>(arrived.time_since_epoch());
    const std::time_t seconds = static_cast<std::time_t>(sinceEpoch.count() / 1000);
    std::tm utc{};
    // gmtime_r fills the caller's struct instead of a shared one, so threads can format lines at
    // the same time.
    gmtime_r(&seconds, &utc);
    char time[64];
    // tm_year counts from 1900 and tm_mon from 0. An arrival 1500 ms after the epoch gives second
    // 1 and the fraction .500.
    std::snprintf(time, sizeof time, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900,
                  utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec,
                  static_cast<int>(sinceEpoch.count() % 1000));
    std::string line = time;
    line += ' ';
    AppendPrintable(line, method);
    line += ' ';
    AppendPrintable(line, path);
    line += ' ';
    line += status > 0 ? std::to_string(status) : "-";
    char tail[64];
    std::snprintf(tail, sizeof tail, " %.3f %zu\n", milliseconds, bytes);
    return line + tail;
}

void AccessLog::Write(Clock::time_point arrived, std::string_view method, std::string_view path,
                      int status, double milliseconds, std::size_t bytes) {
    const std::string line = Line(arrived, method, path, status, milliseconds, bytes);
    std::lock_guard lock(_mutex);
    std::fwrite(line.data(), 1, line.size(), _file);
    // Flushed per line, so an entry does not sit in the stdio buffer until later requests fill it.
    std::fflush(_file);
}

}  // namespace GmServer
