#pragma once

#include <memory>
#include <string>

#include "services/gm-server/SqlDatabase.h"

namespace GmServer {

// A PostgreSQL server through libpq, given a connection URI ("postgresql://user@host:port/db").
// A pool of up to `connections` connections, opened as they are needed (the first at once, so
// a wrong URI is reported here), each with its own prepared statements; a connection that
// broke is reset before it is used again.
std::unique_ptr<SqlDatabase> OpenPostgres(const std::string& uri, int connections,
                                          std::string& error);

}  // namespace GmServer
