#pragma once

#include <QString>

#include <algorithm>
#include <ctime>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace fb {
class Connection;
class Statement;
}

namespace bench {

// CPU time of the calling thread, in milliseconds: the embedded engine and the painting run in
// this thread, so it is the work itself, whatever else the machine does.
inline double threadCpuMs()
{
    timespec ts {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// Wall time, in milliseconds: what a user waits, the engine's other threads included.
inline double wallMs()
{
    timespec ts {};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

struct Timing
{
    double cpu = 0;
    double wall = 0;
};

inline Timing timed(const std::function<void()> &f)
{
    const double cpu = threadCpuMs();
    const double wall = wallMs();
    f();
    return {threadCpuMs() - cpu, wallMs() - wall};
}

// The median of each kind of time, taken apart.
inline Timing median(std::vector<Timing> times)
{
    std::vector<double> cpu, wall;
    for (const Timing &t : times) {
        cpu.push_back(t.cpu);
        wall.push_back(t.wall);
    }
    std::sort(cpu.begin(), cpu.end());
    std::sort(wall.begin(), wall.end());
    return {cpu.at(cpu.size() / 2), wall.at(wall.size() / 2)};
}

inline Timing medianMs(int runs, const std::function<void()> &f)
{
    std::vector<Timing> times;
    for (int i = 0; i < runs; ++i)
        times.push_back(timed(f));
    return median(times);
}

// Medians of ours and of the baseline, run alternately so both see the same machine state.
inline std::pair<Timing, Timing> pairedMedianMs(int runs, const std::function<void()> &ours,
                                                const std::function<void()> &baseline)
{
    std::vector<Timing> a, b;
    for (int i = 0; i < runs; ++i) {
        a.push_back(timed(ours));
        b.push_back(timed(baseline));
    }
    return {median(a), median(b)};
}

// The first `rows` rows of sql, read with the client library alone: the limit we compare with.
// Each slot keeps its statement prepared until it is given another text, as a dataset keeps its
// select; params fill its parameters (integers only). Returns the first row's first column, an
// integer, or -1.
int rawFirstRows(fb::Connection &connection, const QString &sql, int rows, const std::vector<int> &params = {},
                 int slot = 0);
// Frees what rawFirstRows keeps; before the connection goes.
void forgetPrepared();

long peakRssKb();
// Resident memory now, in kilobytes.
long currentRssKb();
// A timed figure against its baseline, with the ratio it should stay under: a row for the CPU
// time and one for the wall time.
void report(const QString &what, Timing ours, Timing baseline, double target);
// One already measured the same way on both sides (CPU milliseconds).
void report(const QString &what, double ours, double baseline, double target);
// Any figure: a baseline of 0 means none, and the target is then an upper bound on ours itself.
// Every figure also goes, a line each, to the file $VELKORA_BENCH_TABLE when set, for the table
// scripts/bench.sh prints.
void figure(const QString &what, double ours, double baseline, double target, const QString &unit);

// Writes accounts with vouchers of alternating kind (debit, credit), dated over several years.
class BookWriter
{
public:
    explicit BookWriter(fb::Connection &connection);
    ~BookWriter();
    void addAccount(int id, const QString &name, int vouchers);
    int lastSn() const { return m_sn; }

private:
    std::unique_ptr<fb::Statement> m_account;
    std::unique_ptr<fb::Statement> m_voucher;
    int m_sn = 0;
};

// A database with `accounts` accounts (and a few vouchers each when asked), made once per folder.
QString makeBook(const QString &folder, int accounts, int vouchersPerAccount);

}
