/*
 * Spawns a program in a process group of its own, with an environment rewritten for headless Qt
 * and a throwaway XDG data folder, and tracks its pid. Start first removes any earlier data
 * folder. Stop and Kill signal the whole group, reap the child, set the pid back to -1 and delete
 * the folder, so a later Start begins afresh.
 */
#include "ClientProcess.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <thread>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

bool TClientProcess::Start(const std::string& program, const std::vector<std::string>& args)
{
    // Inherited entries for the three variables set below are dropped, so they never appear twice
    // with differing values.
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry(*e);
        if (entry.rfind("QT_QPA_PLATFORM=", 0) != 0 && entry.rfind("QTWEBENGINE_CHROMIUM_FLAGS=", 0) != 0 &&
            entry.rfind("XDG_DATA_HOME=", 0) != 0)
            env.push_back(entry);
    }
    // The user's own data file goes to a folder of this run, never to the
    // home folder of whoever runs the suite.
    RemoveDataHome();
    char dataHome[] = "/tmp/pallido-client-data-XXXXXX";
    // If mkdtemp fails, the program runs with no XDG_DATA_HOME at all, because the inherited one
    // was filtered out above.
    if (mkdtemp(dataHome)) {
        dataHome_ = dataHome;
        env.push_back("XDG_DATA_HOME=" + dataHome_);
    }
    env.push_back("QT_QPA_PLATFORM=offscreen");
    env.push_back("QTWEBENGINE_CHROMIUM_FLAGS=--disable-gpu");
    if (geteuid() == 0)
        env.push_back("QTWEBENGINE_DISABLE_SANDBOX=1");
    // These pointers point into `env`, which must stay alive and unchanged until posix_spawn has
    // used them.
    std::vector<char*> envp;
    for (auto& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string path = program;
    std::vector<std::string> argStore = args;
    std::vector<char*> argv = {path.data()};
    for (auto& a : argStore)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
    // Group 0 makes the child the leader of a new group whose id equals its pid, which is what
    // kill(-pid_, ...) relies on.
    posix_spawnattr_setpgroup(&attr, 0);
    const int rc = posix_spawn(&pid_, path.c_str(), nullptr, &attr, argv.data(), envp.data());
    posix_spawnattr_destroy(&attr);
    if (rc != 0)
        pid_ = -1;
    return rc == 0;
}

bool TClientProcess::Running()
{
    if (pid_ <= 0)
        return false;
    int status = 0;
    // Once it is reaped here, pid_ is -1, so a later Stop only removes the data folder and Kill
    // does nothing.
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return false;
    }
    return true;
}

void TClientProcess::RemoveDataHome()
{
    if (dataHome_.empty())
        return;
    std::error_code ec;
    std::filesystem::remove_all(dataHome_, ec);
    dataHome_.clear();
}

void TClientProcess::Stop()
{
    if (pid_ <= 0) {
        RemoveDataHome();
        return;
    }
    ::kill(-pid_, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    int status = 0;
    while (waitpid(pid_, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(-pid_, SIGKILL);
            waitpid(pid_, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Helpers that outlived the client belong to its group.
    ::kill(-pid_, SIGKILL);
    pid_ = -1;
    RemoveDataHome();
}

void TClientProcess::Kill()
{
    if (pid_ <= 0)
        return;
    ::kill(-pid_, SIGKILL);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    RemoveDataHome();
}
