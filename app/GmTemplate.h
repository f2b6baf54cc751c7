#pragma once

#include <filesystem>
#include <string>

namespace App {

// Writes a gm.json for the local GM service (services/gm-server/run) to `file`: its URL and CA
// file, game id 1 and an empty secret key for the player to copy from the service's
// config.json. An existing file is never replaced. `message` says what was written and what is
// left to fill in, or why nothing was.
bool WriteGmTemplate(const std::filesystem::path& file, std::string& message);

}  // namespace App
