#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "services/gm-server/SqlDatabase.h"

namespace GmServer {

// An SQLite file (made when missing), WAL with synchronous=NORMAL: a stored row survives a
// crash of the process. One connection used under a lock, its statements prepared once.
std::unique_ptr<SqlDatabase> OpenSqlite(const std::filesystem::path& file, std::string& error);

}  // namespace GmServer
