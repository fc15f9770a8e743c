// SPDX-License-Identifier: GPL-3.0-or-later

// Starts the two start-up probes in turn (table, plain, plain, table, ...), on
// the offscreen platform, and prints the median time to the first finished
// paint and the median peak resident memory of each, with their ratios.
//
//   bench_startup_runner <table probe> <plain probe> [runs per probe, at least 20]
//
// Output lines are "RESULT <name> <value>".

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

long long monotonicNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1'000'000'000LL + now.tv_nsec;
}

// The milestones a probe reports, in the order it reaches them.
constexpr std::array<const char *, 4> milestones{"main", "application", "window", "first_paint"};

struct Sample
{
    std::array<double, milestones.size()> milliseconds{};
    std::array<double, milestones.size()> residentKb{};
    long peakRssKb = 0;
    double cpuMs = 0; // user + system, less shaken by other load than the clock
};

// The number after "<key> " at the start of a line of the probe's output, or -1.
long long valueOf(const std::string &text, const std::string &key)
{
    const std::string lines = "\n" + text;
    const auto at = lines.find("\n" + key + " ");
    return at == std::string::npos ? -1 : std::atoll(lines.c_str() + at + key.size() + 2);
}

// Runs the probe once; false if it did not report a first paint.
bool runProbe(const char *path, Sample &sample)
{
    int output[2];
    if (pipe(output) != 0)
        return false;

    std::vector<std::string> environment;
    for (char **variable = environ; *variable; ++variable)
        if (std::strncmp(*variable, "QT_QPA_PLATFORM=", 16) != 0 &&
            std::strncmp(*variable, "BLACKJACK_BENCH_SPAWN_NS=", 25) != 0)
            environment.emplace_back(*variable);
    environment.emplace_back("QT_QPA_PLATFORM=offscreen");
    const std::size_t stampAt = environment.size();
    environment.emplace_back();

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Qt's notices too: they are shown only if the probe fails.
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, output[0]);
    posix_spawn_file_actions_addclose(&actions, output[1]);

    char *arguments[] = {const_cast<char *>(path), nullptr};
    environment[stampAt] = "BLACKJACK_BENCH_SPAWN_NS=" + std::to_string(monotonicNanoseconds());
    std::vector<char *> envp;
    for (std::string &variable : environment)
        envp.push_back(variable.data());
    envp.push_back(nullptr);

    pid_t child = 0;
    const int spawned = posix_spawn(&child, path, &actions, nullptr, arguments, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(output[1]);
    if (spawned != 0) {
        close(output[0]);
        std::fprintf(stderr, "cannot start %s: %s\n", path, std::strerror(spawned));
        return false;
    }

    std::string text;
    char buffer[512];
    for (ssize_t n; (n = read(output[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(n));
    close(output[0]);

    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);

    bool complete = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    for (std::size_t m = 0; m < milestones.size(); ++m) {
        const long long ns = valueOf(text, std::string(milestones[m]) + "_ns");
        complete = complete && ns > 0;
        sample.milliseconds[m] = static_cast<double>(ns) / 1e6;
        sample.residentKb[m] =
            static_cast<double>(valueOf(text, std::string(milestones[m]) + "_kb"));
    }
    if (!complete) {
        std::fprintf(stderr, "%s did not report its first paint:\n%s\n", path, text.c_str());
        return false;
    }
    sample.peakRssKb = usage.ru_maxrss;
    const auto ms = [](const timeval &t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
    sample.cpuMs = ms(usage.ru_utime) + ms(usage.ru_stime);
    return true;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <table probe> <plain probe> [runs]\n", argv[0]);
        return 2;
    }
    const int runs = std::max(20, argc > 3 ? std::atoi(argv[3]) : 25);
    const char *probes[2] = {argv[1], argv[2]};

    // One unmeasured start of each fills the system's file and font caches.
    Sample sample;
    for (const char *probe : probes)
        if (!runProbe(probe, sample))
            return 1;

    std::array<std::vector<double>, milestones.size()> times[2];
    std::array<std::vector<double>, milestones.size()> resident[2];
    std::vector<double> memory[2];
    std::vector<double> cpu[2];
    for (int run = 0; run < runs; ++run) {
        // table, plain, plain, table, ...: neither always goes first.
        for (int turn = 0; turn < 2; ++turn) {
            const int which = (run % 2 == 0) ? turn : 1 - turn;
            if (!runProbe(probes[which], sample))
                return 1;
            for (std::size_t m = 0; m < milestones.size(); ++m) {
                times[which][m].push_back(sample.milliseconds[m]);
                resident[which][m].push_back(sample.residentKb[m]);
            }
            memory[which].push_back(static_cast<double>(sample.peakRssKb));
            cpu[which].push_back(sample.cpuMs);
        }
    }

    constexpr std::size_t firstPaint = milestones.size() - 1;
    const double tableMs = median(times[0][firstPaint]);
    const double plainMs = median(times[1][firstPaint]);
    const double tableKb = median(memory[0]);
    const double plainKb = median(memory[1]);
    std::printf("RESULT startup_runs %d\n", runs);
    std::printf("RESULT startup_table_ms %.1f\n", tableMs);
    std::printf("RESULT startup_plain_ms %.1f\n", plainMs);
    std::printf("RESULT startup_ratio %.3f\n", tableMs / plainMs);
    std::printf("RESULT startup_cpu_table_ms %.1f\n", median(cpu[0]));
    std::printf("RESULT startup_cpu_plain_ms %.1f\n", median(cpu[1]));
    std::printf("RESULT startup_cpu_ratio %.3f\n", median(cpu[0]) / median(cpu[1]));
    std::printf("RESULT rss_table_kb %.0f\n", tableKb);
    std::printf("RESULT rss_plain_kb %.0f\n", plainKb);
    std::printf("RESULT rss_ratio %.3f\n", tableKb / plainKb);
    // Medians at each milestone (process start to main(), QApplication made,
    // window built, first paint finished): time since the start, resident memory.
    for (int which = 0; which < 2; ++which)
        for (std::size_t m = 0; m < milestones.size(); ++m) {
            const char *probe = which == 0 ? "table" : "plain";
            std::printf("RESULT at_%s_%s_ms %.1f\n", milestones[m], probe, median(times[which][m]));
            std::printf("RESULT at_%s_%s_kb %.0f\n", milestones[m], probe,
                        median(resident[which][m]));
        }
    return 0;
}
