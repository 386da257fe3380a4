// A benchmark's child program on the stand-in's system: posix_spawn with a pipe, no shell in
// between whose start would be timed too.
#include "child_process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace kivo::bench {

struct ChildProcess::Handles {
    pid_t Pid = -1;
    int Output = -1; // the pipe's reading end
};

ChildProcess::ChildProcess(const std::string& AProgram, const std::vector<std::string>& AArgs)
    : FHandles(std::make_unique<Handles>()) {
    int pipeEnds[2];
    if (pipe2(pipeEnds, O_CLOEXEC) != 0)
        return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv{const_cast<char*>(AProgram.c_str())};
    for (const std::string& arg : AArgs)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    if (posix_spawn(&FHandles->Pid, AProgram.c_str(), &actions, nullptr, argv.data(), environ) != 0)
        FHandles->Pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[1]);
    FHandles->Output = pipeEnds[0];
}

ChildProcess::~ChildProcess() {
    Wait();
}

bool ChildProcess::Started() const {
    return FHandles->Pid > 0;
}

bool ChildProcess::ReadMore() {
    char buffer[4096];
    const ssize_t got = FHandles->Output >= 0 ? read(FHandles->Output, buffer, sizeof buffer) : 0;
    if (got <= 0)
        return false;
    FPending.append(buffer, static_cast<std::size_t>(got));
    return true;
}

int ChildProcess::Wait() {
    if (FHandles->Output >= 0) {
        // Read to the end, so that a child still writing meets neither a full pipe nor a
        // closed one.
        while (ReadMore()) {
        }
        close(FHandles->Output);
        FHandles->Output = -1;
    }
    if (FHandles->Pid > 0) {
        int status = 0;
        if (waitpid(FHandles->Pid, &status, 0) == FHandles->Pid)
            FStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        FHandles->Pid = -1;
    }
    return FStatus;
}

} // namespace kivo::bench
