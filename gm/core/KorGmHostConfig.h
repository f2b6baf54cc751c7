#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace KorvexGM {

// What the host application tells the GM client: where the service is and who the game is.
// None of it is built in. The app reads it from the GM config file in its data folder and
// lets the command line override the URL and the CA file:
//
//     {"url": "https://gm.example.com/api", "gameId": 42, "secretKey": "...",
//      "caFile": "/path/ca.pem"}
//
// The secret key is only ever sent to the service: never logged, shown or written elsewhere.
struct KorGmHostConfig {
    static constexpr const char* FileName = "gm.json";

    std::string url;  // the base URL, without a trailing slash
    int32_t gameId = 0;
    std::string secretKey;
    std::string caFile;  // a PEM bundle to trust instead of the system's; empty: the system's

    // The file's settings; nothing, with `error` set, when it is missing or not valid. Members
    // it does not have stay empty.
    static std::optional<KorGmHostConfig> ReadFile(const std::filesystem::path& file,
                                                   std::string& error);

    // Whether the service can be called at this URL: https anywhere, plain http only on
    // loopback (127.0.0.0/8, localhost, [::1]), which keeps the key off the open network.
    static bool IsAllowedUrl(std::string_view url, std::string& error);
    // Whether the URL's host is this machine.
    static bool IsLoopback(std::string_view url);
};

}  // namespace KorvexGM
