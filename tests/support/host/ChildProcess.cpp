/*
 * Starts child processes with a chosen environment, folder and log file, and ends them again.
 * ServerProcess builds on the free functions: Start calls Spawn, AwaitReady polls a caller's test
 * such as AcceptsConnections, and Stop signals the child and reaps it through WaitFor. pid_ is
 * above 0 only while there is a child left to reap.
 */
#include "ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& extra, const std::string& cwd,
            const std::string& logPath) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string entry(*e);
    bool replaced = false;
    // Compares names including the '=', so an extra "HOME=/x" replaces "HOME=/root" but not
    // "HOMEDIR=/y". Entries in `extra` must contain an '='.
    for (const std::string& x : extra) replaced |= entry.compare(0, x.find('=') + 1, x, 0, x.find('=') + 1) == 0;
    if (!replaced) env.push_back(entry);
  }
  env.insert(env.end(), extra.begin(), extra.end());

  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    // The death signal covers only a parent that dies after prctl; this catches one that died
    // before it.
    if (getppid() != parent) _exit(1);
    if (chdir(cwd.c_str()) != 0) _exit(126);
    const int null = open("/dev/null", O_RDONLY);
    if (null >= 0) dup2(null, STDIN_FILENO);
    // Opened after chdir, so a relative path would count from `cwd` here but from the test's own
    // folder in ReadFile. Appending keeps the output of earlier runs with the same path.
    const int log = open(logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    if (log >= 0) {
      dup2(log, STDOUT_FILENO);
      dup2(log, STDERR_FILENO);
    }
    std::vector<char*> args, envp;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    execvpe(args[0], args.data(), envp.data());
    // Reached only when execvpe fails; _exit skips the exit handlers copied from the parent.
    _exit(127);
  }
  return pid;
}

int WaitFor(pid_t pid, std::chrono::steady_clock::duration timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) != pid) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      // SIGKILL cannot be caught, so this wait is for reaping the child, which would otherwise
      // stay a zombie.
      waitpid(pid, nullptr, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // A child ended by a signal gives 128 plus its number, as in a shell: SIGTERM (15) gives 143.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::string ReadFile(const std::string& path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

bool AcceptsConnections(const std::string& path) {
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // Copies one byte less than fits, so the zeroed last byte ends the string.
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  const bool ok = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  close(fd);
  return ok;
}

void ServerProcess::Start(const std::vector<std::string>& argv, const std::vector<std::string>& extra,
                          const std::string& cwd, const std::string& logPath) {
  Stop();
  logPath_ = logPath;
  pid_ = Spawn(argv, extra, cwd, logPath);
}

void ServerProcess::AwaitReady(const std::function<bool()>& ready, std::chrono::steady_clock::time_point deadline,
                               const std::string& failure) {
  while (!ready()) {
    const bool ended = pid_ <= 0 || waitpid(pid_, nullptr, WNOHANG) == pid_;
    // waitpid has reaped the child, so its number may be reused; -1 keeps Stop() from signalling a
    // stranger.
    if (ended) pid_ = -1;
    if (ended || std::chrono::steady_clock::now() > deadline) {
      std::string message = failure;
      const std::string log = Log();
      if (!log.empty()) message.append("; its log:\n").append(log);
      Stop();
      throw std::runtime_error(message);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

void ServerProcess::Stop() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  WaitFor(pid_, std::chrono::seconds(10));  // kills it if it does not end by then
  pid_ = -1;
}

std::string ServerProcess::Log() const { return ReadFile(logPath_); }
