#pragma once

// The test's own process tree, for programs that outlive the child the test started (a
// restart hands the program over to a new process that is not the test's child).

#include <chrono>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tessaryn::e2e {

// Makes orphaned descendants of this process its children (PR_SET_CHILD_SUBREAPER), so a
// restarted program can be waited for and stopped by its PID.
[[nodiscard]] bool become_child_subreaper();

struct ProcessInfo {
    int pid { 0 };
    int parent { 0 };
    char state { '?' };
};

// Reads /proc/<pid>/stat; none once the process has gone (a zombie is still there).
std::optional<ProcessInfo> process_info(int pid);
// Every process below `root`, children before their own children; zombies included.
std::vector<ProcessInfo> descendants_of(int root);
// The target of /proc/<pid>/exe, and the arguments of /proc/<pid>/cmdline.
std::string executable_of(int pid);
std::vector<std::string> arguments_of(int pid);
// The sockets and pipes ("socket:[inode]", "pipe:[inode]") the process holds open beyond
// its standard streams: two processes that list one of them share it.
std::set<std::string> shared_streams_of(int pid);
// One field of /proc/<pid>/status (for example "SigIgn"), or "" when it is missing.
std::string status_field(int pid, std::string const& name);

// The exit status of this process's child `pid` (128 + signal when a signal ended it), or
// none when it still runs after the timeout.
std::optional<int> wait_for_child_exit(int pid, std::chrono::milliseconds timeout);

// On destruction stops, by PID, every process still running below this one, and reaps
// those that are its children except `left_to_owner` (an AppProcess that waits for its
// own child; 0 leaves none): a failed test leaves nothing behind.
class StrayProcessGuard {
public:
    explicit StrayProcessGuard(int left_to_owner)
        : m_left_to_owner(left_to_owner)
    {
    }
    ~StrayProcessGuard();
    StrayProcessGuard(StrayProcessGuard const&) = delete;
    StrayProcessGuard& operator=(StrayProcessGuard const&) = delete;

private:
    int m_left_to_owner;
};

}
