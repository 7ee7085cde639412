/*
 * Starts other programs and, except for detached ones, collects them when they end. Each start
 * turns the argument strings into a null-terminated pointer array that borrows from the caller's
 * vector, which must stay unchanged until the spawn returns. A child from startChild is tracked by
 * its id: childHasEnded polls it, waitForChild repeats that poll up to a time limit, and stopChild
 * kills it. Each of them sets the id back to -1 once the child is collected, because the system
 * may then give the number to another process.
 */
#include "platform/process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <sstream>

#include "platform/environment.h"

extern char** environ;

namespace tamsel {

bool startDetached(const std::vector<std::string>& argv) {
  if (argv.empty()) return false;
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);

  // A double fork leaves the program an orphan, so no zombie waits for us.
  const pid_t middle = fork();
  if (middle < 0) return false;
  if (middle == 0) {
    // A session of its own detaches the program from our controlling terminal and the signals sent
    // from there.
    setsid();
    pid_t child;
    const int rc = posix_spawnp(&child, args[0], nullptr, nullptr, args.data(), environ);
    // _exit skips the exit handlers and stdio buffers copied from the parent, which would
    // otherwise run or be written twice.
    _exit(rc == 0 ? 0 : 127);
  }
  int status = 0;
  // The middle process ends right after the spawn, so this wait is short. Success means that the
  // program was started and says nothing about how it ends.
  waitpid(middle, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

int runAndWait(const std::vector<std::string>& argv) {
  if (argv.empty()) return -1;
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t child = -1;
  if (posix_spawnp(&child, args[0], nullptr, nullptr, args.data(), environ) != 0) return -1;
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    // A signal handled by this program can interrupt the wait while the child still runs, so EINTR
    // only repeats it.
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool programExists(const std::string& program) { return !findProgram(program).empty(); }

std::string findProgram(const std::string& program) {
  if (program.empty()) return "";
  // A name with a slash is tested as given and never looked up on PATH.
  if (program.find('/') != std::string::npos) return access(program.c_str(), X_OK) == 0 ? program : "";
  std::stringstream path(environmentValue("PATH"));
  std::string folder;
  while (std::getline(path, folder, ':')) {
    const std::string candidate = folder + "/" + program;
    if (!folder.empty() && access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return "";
}

bool programOutput(const std::vector<std::string>& argv, size_t limit, std::string& output) {
  output.clear();
  if (argv.empty()) return false;
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  int pipeEnds[2];
  // O_CLOEXEC keeps both pipe ends from leaking into started programs. The copy that dup2 makes as
  // standard output does not inherit the flag and stays open.
  if (pipe2(pipeEnds, O_CLOEXEC) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
  pid_t id = -1;
  const int rc = posix_spawnp(&id, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // Our copy of the write end has to be closed, or the read loop would never see the end of the
  // output.
  close(pipeEnds[1]);
  if (rc != 0) {
    close(pipeEnds[0]);
    return false;
  }
  char buffer[4096];
  for (;;) {
    const ssize_t got = read(pipeEnds[0], buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    // Reading on past the limit lets the program finish writing and end.
    if (output.size() < limit) output.append(buffer, std::min(static_cast<size_t>(got), limit - output.size()));
  }
  close(pipeEnds[0]);
  int status = 0;
  // The wait comes after the pipe is drained, since a program blocked on a full pipe would never
  // end.
  while (waitpid(id, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool startChild(ChildProcess& child, const std::vector<std::string>& argv, const std::string& folder,
                const std::vector<std::pair<std::string, std::string>>& environment) {
  child.id = -1;
  if (argv.empty()) return false;
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);

  // The environment is built here, before the child exists: between fork and exec
  // only the simplest calls are safe in a program with threads.
  std::vector<std::string> variables;
  // The given variables go in first, and inherited ones of the same name are left out below, so an
  // override never competes with the old value.
  for (const auto& [name, value] : environment) variables.push_back(name + "=" + value);
  for (char** entry = environ; *entry; ++entry) {
    bool replaced = false;
    for (const auto& [name, value] : environment) {
      // The test for '=' right after the name makes it a whole-name match: HOME replaces HOME=/x
      // but leaves HOMEPAGE=/x alone.
      replaced = replaced || (std::strncmp(*entry, name.c_str(), name.size()) == 0 && (*entry)[name.size()] == '=');
    }
    if (!replaced) variables.emplace_back(*entry);
  }
  // These pointers lead into the strings of variables, so they are taken only once that vector has
  // stopped growing.
  std::vector<char*> envp;
  for (std::string& v : variables) envp.push_back(v.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The folder change happens in the child before the program is loaded, so a relative argv[0] is
  // looked up from the new folder.
  if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  pid_t id = -1;
  const int rc = posix_spawn(&id, args[0], &actions, nullptr, args.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return false;
  child.id = id;
  return true;
}

bool childHasEnded(ChildProcess& child, int& exitStatus) {
  exitStatus = -1;
  // A child that was already collected counts as ended, but its status is no longer known and
  // stays -1.
  if (child.id < 0) return true;
  int status = 0;
  pid_t done;
  do {
    done = waitpid(child.id, &status, WNOHANG);
  } while (done < 0 && errno == EINTR);
  // With WNOHANG, 0 means that the child is still running.
  if (done == 0) return false;
  child.id = -1;
  if (done > 0 && WIFEXITED(status)) exitStatus = WEXITSTATUS(status);
  return true;
}

bool waitForChild(ChildProcess& child, unsigned timeoutMs, int& exitStatus) {
  constexpr unsigned kStepMs = 5;
  // Time is counted in sleep steps, not read from a clock. A limit of 12 ms polls at 0, 5, 10 and
  // 15 and then gives up; a limit of 0 polls once without sleeping. After a timeout the child goes
  // on running and keeps its id.
  for (unsigned waited = 0;; waited += kStepMs) {
    if (childHasEnded(child, exitStatus)) return true;
    if (waited >= timeoutMs) return false;
    timespec step{0, static_cast<long>(kStepMs) * 1000000L};
    nanosleep(&step, nullptr);
  }
}

void stopChild(ChildProcess& child) {
  if (child.id < 0) return;
  // SIGKILL cannot be caught or ignored, so the wait that follows needs no time limit.
  kill(child.id, SIGKILL);
  int status = 0;
  while (waitpid(child.id, &status, 0) < 0 && errno == EINTR) {
  }
  child.id = -1;
}

int currentProcessId() { return static_cast<int>(getpid()); }

}  // namespace tamsel
