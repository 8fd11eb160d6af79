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

// CPU time of the calling thread, in milliseconds. The embedded engine and the painting run in
// this thread, so it measures the work itself, not what else the machine is doing.
inline double threadCpuMs()
{
    timespec ts {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// Median CPU time of runs of f, in milliseconds.
inline double medianMs(int runs, const std::function<void()> &f)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const double start = threadCpuMs();
        f();
        times.push_back(threadCpuMs() - start);
    }
    std::sort(times.begin(), times.end());
    return times.at(times.size() / 2);
}

// Medians of ours and of the baseline, run alternately so both see the same machine state.
inline std::pair<double, double> pairedMedianMs(int runs, const std::function<void()> &ours,
                                                const std::function<void()> &baseline)
{
    std::vector<double> a, b;
    for (int i = 0; i < runs; ++i) {
        a.push_back(medianMs(1, ours));
        b.push_back(medianMs(1, baseline));
    }
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    return {a.at(a.size() / 2), b.at(b.size() / 2)};
}

// The first `rows` rows of sql, read with the client library alone: the limit we compare with.
void rawFirstRows(fb::Connection &connection, const QString &sql, int rows);

long peakRssKb();
// Resident memory now, in kilobytes.
long currentRssKb();
// A timed figure against its baseline (CPU milliseconds), with the ratio it should stay under.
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
