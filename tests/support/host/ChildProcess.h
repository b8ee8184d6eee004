// Child processes of the test support: compositors and their tools, started and
// waited for by the classes that drive them (Weston.cpp, Sway.cpp).
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

// Starts `argv` in `cwd` with this process's environment plus `extra` (which replaces
// entries of the same name); standard output and error go to `logPath`. The child gets
// SIGTERM if the test process dies.
pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& extra, const std::string& cwd,
            const std::string& logPath);

// Waits for the child to end; its exit status, or -1 after the timeout (it is then killed).
int WaitFor(pid_t pid, std::chrono::steady_clock::duration timeout);

// Whether the Unix socket at `path` accepts connections.
bool AcceptsConnections(const std::string& path);
