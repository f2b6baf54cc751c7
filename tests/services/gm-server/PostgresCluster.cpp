/*
 * Starts a throwaway PostgreSQL server for the test program and hands out empty databases on it.
 * The constructor goes step by step: find the server's programs, make a folder, fork the guard,
 * run initdb, start the server. A step that fails leaves its reason in _error and returns with
 * _port still 0, so ok() is false and FreshDatabase() gives an empty string. Closing our end of
 * the guard's pipe sets off the clean-up.
 */
#include "tests/services/gm-server/PostgresCluster.h"

#include <fcntl.h>
#include <libpq-fe.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

namespace GmServerTests {

namespace {

// The newest installed server's programs ("/usr/lib/postgresql/15/bin").
std::filesystem::path ServerPrograms() {
    std::filesystem::path best;
    std::error_code ec;
    // With an error code, a missing folder gives an empty loop instead of an exception, and the
    // result stays empty.
    for (const auto& entry : std::filesystem::directory_iterator("/usr/lib/postgresql", ec)) {
        const auto bin = entry.path() / "bin";
        if (std::filesystem::exists(bin / "initdb") && (best.empty() || bin > best)) best = bin;
    }
    return best;
}

// Binds to port 0, so the system picks a free one, and reads the choice back with getsockname.
// Returns 0 when either call fails.
int FreePort() {
    const int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    if (bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    close(s);
    return port;
}

// The command as the user who may run the server: "postgres" when we are root.
std::vector<std::string> AsServerUser(std::vector<std::string> command) {
    if (geteuid() != 0) return command;
    command.insert(command.begin(), {"runuser", "-u", "postgres", "--"});
    return command;
}

// The pointers lead into the strings of `args`, which must outlive the result unchanged; execvp
// needs the null at the end.
std::vector<char*> Argv(std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    return argv;
}

// Runs the command with its output appended to `log`; true when it exits with 0.
bool Run(std::vector<std::string> args, const std::filesystem::path& log) {
    std::vector<char*> argv = Argv(args);
    const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out, STDOUT_FILENO);
        dup2(out, STDERR_FILENO);
        execvp(argv[0], argv.data());
        // _exit, not exit: the child must not run the test program's own exit handlers. Run()
        // takes the 127 as a failure.
        _exit(127);
    }
    close(out);
    int status = 0;
    return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

std::string Tail(const std::filesystem::path& log) {
    std::ifstream in(log);
    std::ostringstream text;
    text << in.rdbuf();
    const std::string all = text.str();
    return all.size() > 2000 ? all.substr(all.size() - 2000) : all;
}

}  // namespace

PostgresCluster& PostgresCluster::Shared() {
    static PostgresCluster cluster;
    return cluster;
}

PostgresCluster::PostgresCluster() {
    const std::filesystem::path bin = ServerPrograms();
    if (bin.empty()) {
        _error = "no PostgreSQL server in /usr/lib/postgresql (scripts/setup installs it)";
        return;
    }
    std::string pattern = (std::filesystem::temp_directory_path() / "gm-pg-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        _error = "cannot make a temporary folder";
        return;
    }
    _dir = pattern;
    // mkdtemp makes the folder for its owner alone, so as root it must be handed to the user who
    // runs initdb.
    if (geteuid() == 0) {
        const passwd* user = getpwnam("postgres");
        if (user == nullptr || chown(_dir.c_str(), user->pw_uid, user->pw_gid) != 0) {
            _error = "the tests run as root and there is no \"postgres\" user to run the server";
            return;
        }
    }
    const std::filesystem::path data = _dir / "data", log = _dir / "log";
    const int port = FreePort();
    // The guard first: from here on the folder goes when this program does. Its pipe is not
    // inherited by the programs the tests start, so it closes with this process alone.
    int pipeEnds[2];
    if (pipe2(pipeEnds, O_CLOEXEC) != 0) {
        _error = "cannot make the guard's pipe";
        return;
    }
    std::vector<std::string> stop = AsServerUser(
        {(bin / "pg_ctl").string(), "-D", data.string(), "-m", "immediate", "-s", "stop"});
    std::vector<char*> stopArgv = Argv(stop);
    const std::string dir = _dir.string();
    _guardPid = fork();
    if (_guardPid == 0) {
        setpgid(0, 0);  // outlives a signal sent to the tests' process group
        // If the guard kept its copy of the write end, its read would not end when the tests'
        // process goes.
        close(pipeEnds[1]);
        char byte;
        while (read(pipeEnds[0], &byte, 1) > 0) {
        }
        // execvp replaces the process, so a second child runs the stop and the guard stays to
        // remove the folder afterwards, whether or not a server was running.
        if (fork() == 0) {
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, STDOUT_FILENO);
            dup2(null, STDERR_FILENO);
            execvp(stopArgv[0], stopArgv.data());
            _exit(127);
        }
        int status = 0;
        wait(&status);
        const char* rm[] = {"rm", "-rf", dir.c_str(), nullptr};
        execvp("rm", const_cast<char* const*>(rm));
        _exit(127);
    }
    close(pipeEnds[0]);
    // From here the destructor has a guard to wait for, even when initdb or the start fails.
    _guard = pipeEnds[1];
    if (!Run(AsServerUser({(bin / "initdb").string(), "-D", data.string(), "-A", "trust", "-U",
                           "postgres", "-E", "UTF8", "--locale=C", "--no-sync"}),
             log)) {
        _error = "initdb failed: " + Tail(log);
        return;
    }
    // Durability is not what these tests check: no fsync keeps each test's database quick.
    const std::string options = "-k " + _dir.string() + " -h 127.0.0.1 -p " + std::to_string(port) +
                                " -c fsync=off -c synchronous_commit=off -c full_page_writes=off";
    if (!Run(AsServerUser({(bin / "pg_ctl").string(), "-D", data.string(), "-o", options, "-l",
                           (_dir / "server.log").string(), "-w", "-s", "start"}),
             log)) {
        _error = "pg_ctl start failed: " + Tail(log) + Tail(_dir / "server.log");
        return;
    }
    // Set last, so ok() turns true only once the server has started.
    _port = port;
}

PostgresCluster::~PostgresCluster() {
    if (_guard < 0) return;
    close(_guard);
    int status = 0;
    // rm runs under the guard's own process id, so this returns once the removal of the folder has
    // ended.
    waitpid(_guardPid, &status, 0);
}

std::string PostgresCluster::FreshDatabase() {
    if (!ok()) return "";
    const std::string server = "postgresql://postgres@127.0.0.1:" + std::to_string(_port);
    // Process 4321 makes t4321_1, then t4321_2.
    const std::string name = "t" + std::to_string(getpid()) + "_" + std::to_string(++_databases);
    // CREATE DATABASE needs a connection to a database that exists already; initdb makes
    // "postgres".
    PGconn* connection = PQconnectdb((server + "/postgres").c_str());
    PGresult* result = PQexec(connection, ("CREATE DATABASE " + name).c_str());
    const bool made = PQresultStatus(result) == PGRES_COMMAND_OK;
    // Read before PQfinish, which frees the connection and its message. ok() stays true here: the
    // empty result tells of this failure.
    if (!made) _error = "CREATE DATABASE failed: " + std::string(PQerrorMessage(connection));
    PQclear(result);
    PQfinish(connection);
    return made ? server + "/" + name : "";
}

}  // namespace GmServerTests
