/*
 * Writes a starter gm.json for the local GM service: the text is built in memory, with the CA path
 * under ServiceHome, then written to a file that must not exist yet.
 */
#include "app/GmTemplate.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "engine/platform/DataPaths.h"
#include "foundation/json/JsonText.h"

namespace App {

namespace {

// Where services/gm-server/run keeps the service's state: $GM_SERVER_HOME, else beside the
// game's own data folder.
std::filesystem::path ServiceHome() {
    // A variable set to nothing counts as unset.
    if (const char* home = std::getenv("GM_SERVER_HOME"); home && *home) return home;
    // A default of ~/.local/share/ricochet, for instance, gives ~/.local/share/ricochet-gm-server.
    return Engine::DataPaths::DefaultUserDataDir().parent_path() / "ricochet-gm-server";
}

}  // namespace

bool WriteGmTemplate(const std::filesystem::path& file, std::string& message) {
    const std::filesystem::path home = ServiceHome();
    std::string text =
        "{\n  \"url\": \"https://127.0.0.1:8443/gm\",\n  \"gameId\": 1,\n"
        "  \"secretKey\": \"\",\n  \"caFile\": ";
    // Appended as a JSON string, quotes included, so that a quote or backslash in the path does
    // not break the file.
    KorvexUtils::JsonText::AppendString(text, (home / "tls" / "ca.pem").string());
    text += "\n}\n";
    // Readable by the user only: the file is meant to hold the secret key.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    // O_CREAT with O_EXCL makes open itself fail with EEXIST on an existing file, leaving no gap
    // between a check and the creation.
    if (fd < 0) {
        message = "no GM template written to " + file.string() + ": " +
                  (errno == EEXIST ? std::string("the file exists already") : std::strerror(errno));
        return false;
    }
    const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    // Closed before either result is tested, so the descriptor is released on failure too; close
    // may also report an error that write did not.
    const bool closed = ::close(fd) == 0;
    if (!written || !closed) {
        message = "the GM template " + file.string() + " could not be written whole";
        return false;
    }
    message = "wrote " + file.string() + ": copy the secretKey of game 1 from " +
              (home / "config.json").string() +
              " into it (and the port, when the service runs with PORT=N); use it with "
              "--gm-config, or as gm.json in the data folder";
    return true;
}

}  // namespace App
