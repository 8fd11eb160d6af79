// An office's book through the server: the list's open, a search keystroke, a voucher saved and
// an account's statement rows, each through a relay of our own that delays every packet by a
// fixed time (0 ms: the loopback itself; 1 ms: a LAN; 20 ms: a branch office over a VPN), against
// the raw Firebird API doing the same statements over the same relay. Reports time and the
// packets the relay carried (round trips).
// Needs a server: VELKORA_BENCH_SERVER (e.g. 127.0.0.1) and ISC_USER / ISC_PASSWORD; without it
// the benchmark says so and ends.
#include "common.h"

#include <data/statements.h>
#include <db/field.h>
#include <db/query.h>
#include <fb/client.h>
#include <fb/codec.h>
#include <fb/connection.h>
#include <fb/statement.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <list>
#include <mutex>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Forwards TCP connections to the server's port, holding every chunk it reads for a fixed time
// before passing it on, and counts the chunks.
class Relay
{
public:
    // Binds the listening socket to loopback with port 0, so the system picks a free port, which
    // getsockname then reads back. The accept thread starts at once.
    explicit Relay(quint16 target)
        : m_target(target)
    {
        m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(m_listen, reinterpret_cast<sockaddr *>(&address), length) != 0 || ::listen(m_listen, 16) != 0)
            qFatal("the relay cannot listen");
        ::getsockname(m_listen, reinterpret_cast<sockaddr *>(&address), &length);
        m_port = ntohs(address.sin_port);
        m_accept = std::thread([this] { acceptLoop(); });
    }

    // Shutting down the listening socket makes the blocked accept fail, which ends acceptLoop. The
    // pumps are joined after that. Each pump ends only when its source gives end of file or an
    // error, so the relayed connections must already be closed, as main does before this runs.
    ~Relay()
    {
        m_stop = true;
        ::shutdown(m_listen, SHUT_RDWR);
        ::close(m_listen);
        m_accept.join();
        const std::lock_guard lock(m_lock);
        for (std::thread &pump : m_pumps)
            pump.join();
    }

    // Both values are read while pumps run; they are atomics, so no lock is taken.
    quint16 port() const { return m_port; }
    long packets() const { return m_packets; }
    // Each pump picks up the new delay at its next chunk, so connections already open are affected
    // too.
    void setDelay(int ms) { m_delayMs = ms; }

private:
    // Each accepted client gets its own connection to the target port on loopback. If that connect
    // fails, both sockets are closed and the loop waits for the next client. A failing accept, as
    // after the destructor's shutdown, ends the loop.
    void acceptLoop()
    {
        for (;;) {
            const int client = ::accept(m_listen, nullptr, nullptr);
            if (client < 0)
                return;
            const int server = ::socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in address {};
            address.sin_family = AF_INET;
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            address.sin_port = htons(m_target);
            if (::connect(server, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
                ::close(client);
                ::close(server);
                continue;
            }
            // Nagle batching is turned off on both sockets, so small messages pass on at once and
            // only the chosen delay is added.
            for (int socket : {client, server}) {
                const int on = 1;
                ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
            }
            // The lock is needed because the destructor walks the list, and std::list keeps
            // existing thread objects in place as more are added. Each connection gets two pumps,
            // one per direction.
            const std::lock_guard lock(m_lock);
            m_pumps.emplace_back([this, client, server] { pump(client, server); });
            m_pumps.emplace_back([this, client, server] { pump(server, client); });
        }
    }

    // Carries one direction of one connection. Each read counts as one packet, whatever it holds:
    // several protocol messages or part of one. A request and its reply each cross a pump, so a
    // round trip pays the delay twice, e.g. 40 ms at a 20 ms setting. At the end, the
    // destination's writing side is shut so its peer sees end of file.
    void pump(int from, int to)
    {
        char buffer[65536];
        for (;;) {
            const ssize_t got = ::read(from, buffer, sizeof buffer);
            if (got <= 0)
                break;
            // The delay is read once per chunk, and zero skips the sleep.
            if (const int delay = m_delayMs)
                std::this_thread::sleep_for(std::chrono::milliseconds(delay));
            ++m_packets;
            // Loops because write may accept only part of the chunk. A failed write abandons the
            // rest of that chunk.
            for (ssize_t sent = 0; sent < got;) {
                const ssize_t wrote = ::write(to, buffer + sent, size_t(got - sent));
                if (wrote <= 0)
                    break;
                sent += wrote;
            }
        }
        ::shutdown(to, SHUT_WR);
        ::shutdown(from, SHUT_RD);
    }

    quint16 m_target;
    quint16 m_port = 0;
    int m_listen = -1;
    std::atomic<bool> m_stop = false;
    // Chunks carried in both directions over all connections since start. Callers take
    // differences.
    std::atomic<long> m_packets = 0;
    std::atomic<int> m_delayMs = 0;
    std::thread m_accept;
    std::mutex m_lock;
    std::list<std::thread> m_pumps;
};

// The raw API reading the first rows of a select as a list does: the statement kept prepared,
// the cursor kept open while the rows are on screen and closed when the next search runs (closed
// at once, the remote client first drains the rows it had asked ahead for).
class RawList
{
public:
    // Encodes and prepares the text once and sizes one output buffer from its metadata. Every
    // firstRows call reuses all three.
    RawList(fb::Connection &connection, const QString &sql)
        : m_connection(connection)
    {
        fb::Status status;
        const QByteArray text = fb::cp1254::encode(sql, QStringLiteral("SQL"));
        m_statement = connection.attachment()->prepare(&status, connection.transaction(), 0, text.constData(), SQL_DIALECT_V6,
                                                       Firebird::IStatement::PREPARE_PREFETCH_METADATA);
        m_out = m_statement->getOutputMetadata(&status);
        m_buffer.resize(m_out->getMessageLength(&status));
    }
    // The cursor is closed before its metadata is released and the statement freed.
    ~RawList()
    {
        fb::Status status;
        closeCursor();
        m_out->release();
        m_statement->free(&status);
    }

    // Each call closes the previous cursor, opens a new one and fetches up to `rows` rows into the
    // one buffer, discarding the values. It stops early at the end of the result.
    void firstRows(int rows)
    {
        fb::Status status;
        closeCursor();
        m_cursor = m_statement->openCursor(&status, m_connection.transaction(), nullptr, nullptr, m_out, 0);
        for (int i = 0; i < rows && m_cursor->fetchNext(&status, m_buffer.data()) == Firebird::IStatus::RESULT_OK; ++i)
            ;
    }

private:
    // Does nothing without a cursor, and nulls the pointer so a second call also does nothing.
    void closeCursor()
    {
        if (!m_cursor)
            return;
        fb::Status status;
        m_cursor->close(&status);
        m_cursor = nullptr;
    }

    fb::Connection &m_connection;
    Firebird::IStatement *m_statement = nullptr;
    Firebird::IMessageMetadata *m_out = nullptr;
    Firebird::IResultSet *m_cursor = nullptr;
    std::vector<unsigned char> m_buffer;
};

}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString server = qEnvironmentVariable("VELKORA_BENCH_SERVER");
    // Without the variable nothing is measured, and the exit code is still 0.
    if (server.isEmpty()) {
        std::printf("VELKORA_BENCH_SERVER is not set (a Firebird server, e.g. 127.0.0.1, with ISC_USER / ISC_PASSWORD): "
                    "nothing measured.\n");
        return 0;
    }
    QTemporaryDir folder;
    QFile(folder.path()).setPermissions(QFileDevice::Permissions(0x7777));
    std::printf("Making a book of 2,000 accounts with 10 vouchers each on an embedded file...\n");
    std::fflush(stdout);
    // The book is made through the embedded engine, then opened through the server.
    const QString local = bench::makeBook(folder.path(), 2000, 10);
    // The server's account opens the file the embedded engine made.
    QFile(local).setPermissions(QFileDevice::Permissions(0x6666));

    // 3050 is Firebird's default server port. The relay forwards there and the client connects to
    // the relay's own port.
    Relay relay(3050);
    // The connection string takes the form host/port:path, e.g. server/41234:/tmp/xyz/book.fdb, so
    // every packet of this connection crosses the relay.
    const QString book = QStringLiteral("%1/%2:%3").arg(server).arg(relay.port()).arg(local);
    fb::Connection connection;
    connection.setDatabaseName(book);
    // One transaction serves every path; saves use commitRetaining, so it stays usable afterwards.
    connection.ensureTransaction();

    // kAccount is the account whose vouchers are read and saved; kRows is how many rows a list
    // shows.
    constexpr int kAccount = 1000;
    constexpr int kRows = 50;
    db::Query list(&connection, QStringLiteral("Q_Cari"));
    db::Query search(&connection, QStringLiteral("Q_Arama"));
    db::Query statement(&connection, QStringLiteral("Q_Extre"));
    db::Query vouchers(&connection, QStringLiteral("Q_CariHareket"));
    // Kept open on kAccount and given insert, refresh and generator settings, so append and post
    // can write a new row.
    vouchers.setSelectSql(data::accountVouchers());
    vouchers.setParam(QStringLiteral("CARI_ID"), kAccount);
    vouchers.open();
    vouchers.setInsertSql(QStringLiteral("insert into CARI_HAREKET (SN, CARI_ID, BORC, TURU_ID, ACIKLAMA, TARIH) "
                                         "values (:SN, :CARI_ID, :BORC, :TURU_ID, :ACIKLAMA, :TARIH)"));
    vouchers.setRefreshSql(QStringLiteral("select * from CARI_HAREKET where SN = :SN"));
    vouchers.setGenerator(QStringLiteral("CARI_HAREKET_SN_GEN"), QStringLiteral("SN"));

    const QString typed = data::accountSearch(QStringLiteral("yıl"), false, 50);
    // Close, new SQL, open and fetch, so every call does the full reopen a list does.
    const auto firstRows = [](db::Query &query, const QString &sql, int rows) {
        query.close();
        query.setSelectSql(sql);
        query.open();
        query.fetchMore(rows);
    };
    const auto oursList = [&] { firstRows(list, data::accountList(), kRows); };
    auto rawListRows = std::make_unique<RawList>(connection, data::accountList());
    auto rawSearchRows = std::make_unique<RawList>(connection, typed);
    const auto rawList = [&] { rawListRows->firstRows(kRows); };
    const auto oursSearch = [&] { firstRows(search, typed, kRows); };
    const auto rawSearch = [&] { rawSearchRows->firstRows(kRows); };
    // Fetches in chunks of 1000 until allFetched, so every row of the statement is read.
    const auto oursStatement = [&] {
        statement.close();
        statement.setSelectSql(data::accountVouchers());
        statement.setParam(QStringLiteral("CARI_ID"), kAccount);
        statement.open();
        while (!statement.allFetched())
            statement.fetchMore(1000);
    };
    // 1 << 30 as the row limit reads to the end of the result.
    const auto rawStatement = [&] { bench::rawFirstRows(connection, data::accountVouchers(), 1 << 30, {kAccount}, 3); };
    // A voucher as the window saves it: its key from the generator, the row, the row read back
    // with what the triggers wrote, the commit.
    const auto oursSave = [&] {
        // commitRetaining at the end keeps the transaction, and the queries opened in it, usable
        // for the next call.
        vouchers.append();
        vouchers.fieldByName(QStringLiteral("CARI_ID"))->setValue(kAccount);
        vouchers.fieldByName(QStringLiteral("BORC"))->setValue(125.5);
        vouchers.fieldByName(QStringLiteral("TURU_ID"))->setValue(QStringLiteral("1"));
        vouchers.fieldByName(QStringLiteral("ACIKLAMA"))->setValue(QStringLiteral("Ölçüm"));
        vouchers.fieldByName(QStringLiteral("TARIH"))->setValue(QDateTime(QDate(2026, 12, 1), QTime()));
        vouchers.post();
        connection.commitRetaining();
    };
    fb::Statement key(&connection, QStringLiteral("SELECT GEN_ID(CARI_HAREKET_SN_GEN, 1) FROM RDB$DATABASE"));
    fb::Statement insert(&connection, QStringLiteral(
        "INSERT INTO CARI_HAREKET (SN, CARI_ID, BORC, TURU_ID, ACIKLAMA, TARIH) VALUES (:SN, :CARI_ID, :BORC, :TURU_ID, "
        ":ACIKLAMA, :TARIH)"));
    fb::Statement reread(&connection, QStringLiteral("SELECT * FROM CARI_HAREKET WHERE SN = :SN"));
    // Does by hand what oursSave does through the query. Each cursor is closed after its single
    // fetch so the statement can be opened again on the next call.
    const auto rawSave = [&] {
        key.open();
        key.fetch();
        const qint64 sn = key.value(0).toLongLong();
        key.closeCursor();
        insert.setParameter(QStringLiteral("SN"), sn);
        insert.setParameter(QStringLiteral("CARI_ID"), kAccount);
        insert.setParameter(QStringLiteral("BORC"), 125.5);
        insert.setParameter(QStringLiteral("TURU_ID"), QStringLiteral("1"));
        insert.setParameter(QStringLiteral("ACIKLAMA"), QStringLiteral("Ölçüm"));
        insert.setParameter(QStringLiteral("TARIH"), QDateTime(QDate(2026, 12, 1), QTime()));
        insert.execute();
        reread.setParameter(QStringLiteral("SN"), sn);
        reread.open();
        reread.fetch();
        reread.closeCursor();
        connection.commitRetaining();
    };

    struct Path
    {
        const char *name;
        std::function<void()> ours;
        std::function<void()> raw;
    };
    const Path paths[] = {{"list open, first 50 rows", oursList, rawList},
                          {"search keystroke, first 50 rows", oursSearch, rawSearch},
                          {"voucher saved", oursSave, rawSave},
                          {"an account's statement rows", oursStatement, rawStatement}};
    // The delay changes on the running relay; the same connection and statements are measured at
    // every delay.
    for (const int delay : {0, 1, 20}) {
        relay.setDelay(delay);
        for (const Path &path : paths) {
            // Each side once before timing: statements prepared, pages cached alike.
            path.ours();
            path.raw();
            // Fewer runs at 20 ms, where each run takes far longer.
            const int runs = delay >= 20 ? 5 : 9;
            // The counters start after the warm-up, so warm-up packets are not counted.
            long oursPackets = 0;
            long rawPackets = 0;
            // Wraps f so that each call adds the relay's packet count difference to `packets`. f
            // is copied in, while the relay and the counter are referenced.
            const auto counted = [&](const std::function<void()> &f, long &packets) {
                return [&, f] {
                    const long before = relay.packets();
                    f();
                    packets += relay.packets() - before;
                };
            };
            const auto [ours, raw] = bench::pairedMedianMs(runs, counted(path.ours, oursPackets), counted(path.raw, rawPackets));
            const QString what = QStringLiteral("server, %1 ms per packet: %2").arg(delay).arg(QString::fromLatin1(path.name));
            bench::report(what, ours, raw, 1.2);
            // Packets summed over the timed calls are divided by runs to give the per-run figure.
            bench::figure(what + QStringLiteral(" (packets)"), double(oursPackets) / runs, double(rawPackets) / runs, 1.2,
                          QStringLiteral("packets"));
        }
    }
    // Teardown runs in dependency order: prepared statements forgotten, raw cursors and statements
    // freed, queries closed, then disconnect and client shutdown. The relay, declared before the
    // connection, is destroyed last, after its pumps have seen the sockets close.
    bench::forgetPrepared();
    rawListRows.reset();
    rawSearchRows.reset();
    key.closeCursor();
    list.close();
    search.close();
    statement.close();
    vouchers.close();
    connection.disconnect();
    fb::shutdownClient();
    return 0;
}
