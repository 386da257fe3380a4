#pragma once
// A program started by a benchmark, its standard output on a pipe and its standard error
// discarded, for timing how soon it answers. The destructor waits for it to end.

#include <memory>
#include <string>
#include <vector>

namespace kivo::bench {

class ChildProcess {
public:
    ChildProcess(const std::string& AProgram, const std::vector<std::string>& AArgs);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool Started() const;
    // The next line of its standard output, without the line break; false at the end of it.
    bool ReadLine(std::string& ALine) {
        std::size_t end;
        while ((end = FPending.find('\n')) == std::string::npos)
            if (!ReadMore())
                return false;
        ALine = FPending.substr(0, end);
        if (!ALine.empty() && ALine.back() == '\r')
            ALine.pop_back();
        FPending.erase(0, end + 1);
        return true;
    }
    // Waits for the program to end and returns its exit status (-1 when it did not start or
    // did not end normally).
    int Wait();

private:
    bool ReadMore(); // appends what the pipe has to FPending; false at its end

    struct Handles; // the platform's process and pipe
    std::unique_ptr<Handles> FHandles;
    std::string FPending; // read past the last line handed out
    int FStatus = -1;
};

} // namespace kivo::bench
