// Child processes of the test support: servers (Xvfb, compositors, a D-Bus daemon)
// and their tools, started and waited for by the classes that drive them (Xvfb.cpp,
// Weston.cpp, Sway.cpp, KWin.cpp).
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

// Starts `argv` in `cwd` with this process's environment plus `extra` (which replaces
// entries of the same name); standard output and error go to `logPath`. The child gets
// SIGTERM if the test process dies.
pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& extra, const std::string& cwd,
            const std::string& logPath);

// Waits for the child to end; its exit status, or -1 after the timeout (it is then killed).
int WaitFor(pid_t pid, std::chrono::steady_clock::duration timeout);

// The text of the file at `path` (a log, say); empty when there is none.
std::string ReadFile(const std::string& path);

// Whether the Unix socket at `path` accepts connections.
bool AcceptsConnections(const std::string& path);

// A server the tests start as a child process: started as Spawn starts a child, waited
// for until it is ready, and stopped with SIGTERM when this object is destroyed.
class ServerProcess {
 public:
  ServerProcess() = default;
  ~ServerProcess() { Stop(); }
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;

  // Starts the server as Spawn does; its output goes to `logPath`.
  void Start(const std::vector<std::string>& argv, const std::vector<std::string>& extra, const std::string& cwd,
             const std::string& logPath);

  // Waits until `ready()` returns true, asking every 20 ms. When the server ends first
  // or `deadline` passes, stops it and throws std::runtime_error: `failure`, then the
  // server's log.
  void AwaitReady(const std::function<bool()>& ready, std::chrono::steady_clock::time_point deadline,
                  const std::string& failure);

  // Sends the server SIGTERM and waits for it to end, at most 10 seconds (then kills
  // it); nothing when it is not running.
  void Stop();

  // The server's output so far.
  std::string Log() const;

 private:
  pid_t pid_ = -1;
  std::string logPath_;
};
