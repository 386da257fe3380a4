// A program's start to its first painted frame, and the floor under it.
//
// Each program is started as a script runner starts it, with first_frame.script, whose one
// command is "layout". A script's first command runs once the program waits for input with its
// main form shown and painted: on the stand-in the headless runner is asked for input only when
// no message, paints included, is waiting; on Windows the script driver runs on a timer message,
// which the system hands out only when no paint is due. "layout" answers at once, so the time
// from starting the process to its line is the time to the first frame. (The Windows driver's
// timer ticks every 10 ms: a first frame sooner than that would be counted late.)
//
// The floor is the same program started with an option it refuses: the process, the loader and
// the runtime, and nothing of the form. Both run in the classic look, the Wine prefix's.
#include "bench_desktop.h"
#include "bench_programs.h"
#include "child_process.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using kivo::bench::ChildProcess;
using kivo::bench::kPrograms;

const kivo::bench::BenchProgram& ProgramArgument(benchmark::State& AState) {
    const kivo::bench::BenchProgram& program = kPrograms[AState.range(0)];
    AState.SetLabel(program.Name);
    return program;
}

double SecondsSince(Clock::time_point AStart) {
    return std::chrono::duration<double>(Clock::now() - AStart).count();
}

void BM_StartToFirstFrame(benchmark::State& AState) {
    const kivo::bench::BenchProgram& program = ProgramArgument(AState);
    std::vector<std::string> args;
    std::string whyNot;
    if (!kivo::bench::ProgramLookOptions(kivo::bench::Look::Classic, args, whyNot)) {
        AState.SkipWithError(whyNot.c_str());
        return;
    }
    args.insert(args.end(), {"--headless", "--script", kivo::bench::kFirstFrameScript});
    for (auto _ : AState) {
        const Clock::time_point start = Clock::now();
        ChildProcess child(program.Path, args);
        std::string line;
        const bool answered = child.ReadLine(line);
        AState.SetIterationTime(SecondsSince(start));
        // Only a program that showed its form and then ended well has given a first frame.
        if (!answered || line.rfind("layout: window ", 0) != 0 || child.Wait() != 0) {
            AState.SkipWithError(("no first frame; the program's first line: " + line).c_str());
            break;
        }
    }
}

void BM_StartRefused(benchmark::State& AState) {
    const kivo::bench::BenchProgram& program = ProgramArgument(AState);
    for (auto _ : AState) {
        const Clock::time_point start = Clock::now();
        ChildProcess child(program.Path, {"--no-such-option"});
        const int status = child.Wait();
        AState.SetIterationTime(SecondsSince(start));
        if (status != 2) {
            AState.SkipWithError("the program did not refuse the option");
            break;
        }
    }
}

// A start takes a good part of a second on Wine: enough of them to make a mean of, after the
// first ones (the warm-up), which also load the system's files from disk.
void EachProgram(benchmark::internal::Benchmark* ABenchmark) {
    ABenchmark->ArgName("program")->UseManualTime()->Unit(benchmark::kMillisecond);
    ABenchmark->MinWarmUpTime(1)->MinTime(3);
    for (std::size_t i = 0; i < std::size(kPrograms); ++i)
        ABenchmark->Arg(static_cast<int>(i));
}

} // namespace

BENCHMARK(BM_StartToFirstFrame)->Apply(EachProgram);
BENCHMARK(BM_StartRefused)->Apply(EachProgram);

BENCHMARK_MAIN();
