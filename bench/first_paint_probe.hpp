// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Shared by the two start-up probes. Watches a window's client area, and once
// its first paint has finished (the children paint in the same pass, so a
// zero timer set during that paint runs after the whole frame), prints how long
// the process took to get there and ends it on the spot.
//
// The runner passes the moment it started the process in
// BLACKJACK_BENCH_SPAWN_NS, read from CLOCK_MONOTONIC, which all processes share.

#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include <sys/resource.h>
#include <unistd.h>

inline long long monotonicNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1'000'000'000LL + now.tv_nsec;
}

// Resident memory now, in KiB.
inline long residentKb()
{
    long pages = 0, resident = 0;
    if (FILE *statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

inline long long sinceSpawn()
{
    const char *spawned = std::getenv("BLACKJACK_BENCH_SPAWN_NS");
    return spawned ? monotonicNanoseconds() - std::atoll(spawned) : -1LL;
}

class FirstPaintProbe : public QObject
{
public:
    explicit FirstPaintProbe(QWidget *client) { client->installEventFilter(this); }

    // Milestones on the way, with the resident memory there: where time and
    // memory go.
    static void mark(const char *milestone)
    {
        const long long elapsed = sinceSpawn();
        std::printf("%s_ns %lld\n%s_kb %ld\n", milestone, elapsed, milestone, residentKb());
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !m_seen) {
            m_seen = true;
            QTimer::singleShot(0, &FirstPaintProbe::report);
        }
        return false;
    }

private:
    static void report()
    {
        const long long elapsed = sinceSpawn();
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        std::printf("first_paint_ns %lld\nfirst_paint_kb %ld\nmax_rss_kb %ld\n", elapsed,
                    residentKb(), usage.ru_maxrss);
        std::fflush(stdout);
        // Nothing after the first frame is measured: skip the teardown.
        _exit(0);
    }

    bool m_seen = false;
};
