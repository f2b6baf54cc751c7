#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>

namespace GmServerTests {

// A private PostgreSQL server for one test program: made with initdb in a temporary folder
// on first use and started on a free loopback port (as the "postgres" user when the tests run
// as root, which PostgreSQL refuses). A guard process stops it and removes the folder when the
// program ends, however it ends: it waits on a pipe that closes with the program.
class PostgresCluster {
public:
    static PostgresCluster& Shared();

    bool ok() const { return _port != 0; }
    const std::string& error() const { return _error; }
    // A new, empty database: its connection URI.
    std::string FreshDatabase();

private:
    PostgresCluster();
    ~PostgresCluster();

    std::filesystem::path _dir;
    std::string _error;
    int _port = 0;
    int _guard = -1;  // our end of the guard's pipe
    pid_t _guardPid = -1;
    int _databases = 0;
};

}  // namespace GmServerTests
