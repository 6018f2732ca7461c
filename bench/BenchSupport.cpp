/*
 * Shared support for the benchmark programs: one stdout stream and die() for output and fatal
 * errors, memory figures read from /proc, opening connections, checks that a register has the
 * asked size and shape, and the schema-upgrade steps a reused register gets before it is timed.
 * Peak memory comes from a lazily created RssSampler whose thread polls /proc/self/statm into an
 * atomic; resetPeak() goes before a measurement and peakMiB() after it. Each upgrade helper reads
 * the catalogue, asks NewVersionCheckFor or SqliteTextIndex for the missing statements, runs them
 * in one transaction and reports the time through out(). Summary collects figure lines and prints
 * them aligned with the load average at start and end.
 */
#include "BenchSupport.h"

#include <fcntl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

#include "App.h"
#include "Err.h"
#include "NewVersionCheckFor.h"
#include "RegisterSchema.h"
#include "SqliteTextIndex.h"

namespace Bench {

namespace {
// Local times are read as the programs read them (their main() does this first).
const bool g_localZone = (App::UseLocalTimeZoneFile(), true);

// Finds the first line of /proc/self/status that starts with key and returns its first number over
// 1024, turning the kernel's kB into MiB. For "VmRSS:   204800 kB" the rest after the key trims to
// "204800 kB", whose first word gives 200.0. Returns -1 when the file cannot be opened or no line
// matches.
double statusMiB(const char* key) {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(qsizetype(qstrlen(key))).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return -1;
}

// Returns the first three space-separated fields of /proc/loadavg, read afresh on each call, or
// "?" when the file cannot be opened.
QString readLoad() {
    QFile f(QStringLiteral("/proc/loadavg"));
    if (!f.open(QIODevice::ReadOnly)) return QStringLiteral("?");
    return QString::fromLatin1(f.readAll()).section(u' ', 0, 2);
}

// Taken when the program starts, before any work.
const QString g_loadAtStart = readLoad();

// Samples the resident set (/proc/self/statm) every millisecond and keeps the highest since the
// last reset.
class RssSampler {
public:
    // The statm descriptor is opened once and reread with pread at offset 0, so a sample neither
    // reopens the file nor allocates. When the open fails, m_fd stays negative and every method
    // reports unknown. The page size turns statm's page counts into bytes.
    RssSampler() : m_fd(::open("/proc/self/statm", O_RDONLY | O_CLOEXEC)), m_page(sysconf(_SC_PAGESIZE)) {}
    // m_stop is set under the mutex before the notify, so the thread cannot miss the wake between
    // testing m_stop and waiting. The thread is joined before the descriptor it still reads is
    // closed.
    ~RssSampler() {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        if (m_thread.joinable()) m_thread.join();
        if (m_fd >= 0) ::close(m_fd);
    }
    bool ok() const { return m_fd >= 0; }
    // Bytes resident now; -1 when unknown.
    qint64 sample() {
        char buf[128];
        // Reads at most 127 bytes, so one byte is left for the terminator written below.
        const ssize_t n = m_fd >= 0 ? ::pread(m_fd, buf, sizeof buf - 1, 0) : -1;
        if (n <= 0) return -1;
        buf[n] = 0;
        long size = 0, resident = 0;
        // The second field of statm is the resident page count; the first, the total size, is read
        // only to reach it.
        if (std::sscanf(buf, "%ld %ld", &size, &resident) != 2) return -1;
        // Example: 51200 resident pages of 4096 bytes give 209715200 bytes, 200 MiB.
        const qint64 bytes = qint64(resident) * m_page;
        qint64 seen = m_peak.load();
        // Raises m_peak to bytes unless a higher value is already stored. The sampling thread and
        // callers both run this, so compare_exchange_weak reloads seen when it fails, and the loop
        // ends once seen is at least bytes.
        while (bytes > seen && !m_peak.compare_exchange_weak(seen, bytes)) {
        }
        return bytes;
    }
    // Zeroes the peak and samples at once, so the new peak starts at the current resident set
    // rather than at 0 until the thread's next tick. The thread starts on the first successful
    // reset and runs until the sampler is destroyed.
    bool reset() {
        if (!ok()) return false;
        m_peak = 0;
        sample();
        if (!m_thread.joinable()) m_thread = std::thread([this] { run(); });
        return true;
    }
    // A last sample folds in a rise that came after the thread's most recent tick.
    double peakMiB() {
        if (!ok()) return -1;
        sample();
        return double(m_peak.load()) / 1048576.0;
    }

private:
    // The mutex is released around sample() so the destructor can take it to set m_stop while a
    // read is under way. wait_for with the predicate wakes early when m_stop is set, otherwise
    // after 1 ms.
    void run() {
        std::unique_lock lock(m_mutex);
        while (!m_stop) {
            lock.unlock();
            sample();
            lock.lock();
            m_wake.wait_for(lock, std::chrono::milliseconds(1), [this] { return m_stop; });
        }
    }
    const int m_fd;
    const long m_page;
    // The highest resident bytes since the last reset. It is atomic because the thread and the
    // callers of sample() both update it.
    std::atomic<qint64> m_peak{0};
    std::mutex m_mutex;
    std::condition_variable m_wake;
    // Guarded by m_mutex; only the destructor sets it.
    bool m_stop = false;
    std::thread m_thread;
};

// Function-local static, built on first use; its thread begins only with the first reset().
RssSampler& sampler() {
    static RssSampler s;
    return s;
}
}  // namespace

// One stream for all output, so writes from every helper share one buffer and keep their order;
// Qt::endl flushes it.
QTextStream& out() {
    static QTextStream s(stdout);
    return s;
}

// std::exit ends the program without unwinding the callers' frames: static objects such as the
// sampler are destroyed, but local objects such as connections are not.
void die(const QString& text) {
    out() << QFileInfo(QCoreApplication::applicationFilePath()).fileName() << ": " << text << Qt::endl;
    std::exit(1);
}

double peakMiB() {
    return sampler().peakMiB();
}

// Unlike peakMiB this is never reset: VmHWM covers the whole life of the process.
double processPeakMiB() {
    return statusMiB("VmHWM:");
}

QString loadAverage() {
    return readLoad();
}

double residentMiB() {
    return statusMiB("VmRSS:");
}

// false when /proc/self/statm could not be opened; peakMiB then returns -1.
bool resetPeak() {
    return sampler().reset();
}

// CommandTimeout is set before Open. The connection string carries only the server and the
// database, with the user passed apart and an empty password. Failure is not tested here; callers
// check IsOpen().
ConnectionPtr openConn(const QString& provider, const QString& server, const QString& database,
                       const QString& user) {
    auto conn = std::make_shared<Connection>();
    conn->Provider = provider;
    conn->CommandTimeout = 0;
    conn->Open(QStringLiteral("server=%1;database=%2;").arg(server, database), user, QString());
    return conn;
}

ConnectionPtr mustOpen(const QString& provider, const QString& server, const QString& database,
                       const QString& user) {
    ConnectionPtr conn = openConn(provider, server, database, user);
    if (!conn->IsOpen()) die(conn->LastErrorText());
    return conn;
}

// Defaults: db is defaultDb(), pg-user is postgres and pg-db is bench_list. pg has no default, so
// callers test isSet(pg) to decide whether PostgreSQL is timed at all.
ServerOptions serverOptions(const QString& dbHelp) {
    return {QCommandLineOption(QStringLiteral("db"), dbHelp, QStringLiteral("PATH"), defaultDb()),
            QCommandLineOption(QStringLiteral("pg"), QStringLiteral("PostgreSQL server host:port."),
                               QStringLiteral("SERVER")),
            QCommandLineOption(QStringLiteral("pg-user"), QStringLiteral("PostgreSQL user."),
                               QStringLiteral("USER"), QStringLiteral("postgres")),
            QCommandLineOption(QStringLiteral("pg-db"), QStringLiteral("bench_list's PostgreSQL database."),
                               QStringLiteral("NAME"), QStringLiteral("bench_list"))};
}

// When USER is unset, the numeric uid names the file: uid 1000 gives bench_list-1000.db in the
// temporary folder.
QString defaultDb() {
    const QString user = qEnvironmentVariable("USER", QString::number(::getuid()));
    return QDir::tempPath() + QStringLiteral("/bench_list-") + user + QStringLiteral(".db");
}

// Both a failed count and a wrong count end the program. In the message %3 appears twice and rows
// fills both, so finding 500 where 1000000 were asked tells the user to run bench_list --rows
// 1000000.
qint64 requireRows(const ConnectionPtr& conn, qint64 rows) {
    QSqlQuery q(conn->database());
    if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM PROTOCOL")) || !q.next())
        die(QStringLiteral("the register cannot be counted: ") + q.lastError().text());
    const qint64 found = q.value(0).toLongLong();
    if (found != rows)
        die(QStringLiteral("the %1 register holds %2 entries, not %3: make it with bench_list --rows %3"
                           " (and the same --db / --pg-db)")
                .arg(conn->dialect().name())
                .arg(found)
                .arg(rows));
    return found;
}

// The dialect's adapt() rewrites TOP 1 for the backend. A single entry with a non-null HMER_APANT
// is enough, so a register where no entry has an answer date counts as made before them.
bool hasAnswerDates(const ConnectionPtr& conn) {
    QSqlQuery q(conn->database());
    if (!q.exec(conn->dialect().adapt(
            QStringLiteral("SELECT TOP 1 ID FROM PROTOCOL WHERE HMER_APANT IS NOT NULL"))))
        die(q.lastError().text());
    return q.next();
}

// FormSql yields one number. 2 means the index is current and nothing is done; 0 means it is
// absent and CreateSql(true) builds it; any other value runs RemakeSql. q.finish() releases the
// reading statement before the transaction begins, so no read is left open on the connection
// during the DDL.
void addTextIndex(const ConnectionPtr& conn) {
    if (conn->backend() != Backend::SQLite) return;
    QSqlQuery q(conn->database());
    if (!q.exec(SqliteTextIndex::FormSql()) || !q.next()) die(q.lastError().text());
    const int form = q.value(0).toInt();
    q.finish();
    if (form == 2) return;
    QElapsedTimer t;
    t.start();
    if (!conn->BeginTrans()) die(conn->LastErrorText());
    // As the upgrade does: one without the end marks is made again.
    for (const QString& sql : form == 0 ? SqliteTextIndex::CreateSql(true) : SqliteTextIndex::RemakeSql())
        if (!conn->Execute(sql)) die(conn->LastErrorText());
    if (!conn->CommitTrans()) die(conn->LastErrorText());
    out() << "  " << (form == 0 ? "added" : "made again") << " the text index in " << t.elapsed() / 1000.0
          << " s" << Qt::endl;
}

namespace {
// Runs the statements as one upgrade step does, in a transaction of their own; the ms they took.
double runInOneTransaction(const ConnectionPtr& conn, const QStringList& statements) {
    QElapsedTimer t;
    t.start();
    if (!conn->BeginTrans()) die(conn->LastErrorText());
    for (const QString& sql : statements)
        if (!conn->Execute(sql)) die(conn->LastErrorText());
    if (!conn->CommitTrans()) die(conn->LastErrorText());
    // nsecsElapsed keeps fractions of a millisecond: 1234567 ns give 1.234567 ms.
    return t.nsecsElapsed() / 1e6;
}
}  // namespace

// Index names from the catalogue are upper-cased, so the comparison in MissingDateIndexesSql does
// not depend on the case each backend reports. An empty statement list returns -1 without opening
// a transaction.
double addDateIndexes(const ConnectionPtr& conn) {
    const bool pg = conn->backend() == Backend::PostgreSQL;
    QSqlQuery q(conn->database());
    if (!q.exec(NewVersionCheckFor::DateIndexCatalogueSql(conn->backend()))) die(q.lastError().text());
    QStringList have;
    while (q.next()) have << q.value(0).toString().toUpper();
    const QStringList statements = NewVersionCheckFor::MissingDateIndexesSql(have, conn->backend());
    if (statements.isEmpty()) return -1;
    const double ms = runInOneTransaction(conn, statements);
    // Refreshes the planner's statistics after the new indexes; the result of this ANALYZE is
    // ignored.
    if (pg) QSqlQuery(conn->database()).exec(QStringLiteral("ANALYZE PROTOCOL"));
    out() << "  added or widened the date indexes in " << ms / 1000.0 << " s" << Qt::endl;
    return ms;
}

// The lambda runs a catalogue query and returns its first column upper-cased, ending the program
// on failure. It is used twice: for the protocol table's column names and for the names of the
// indexes on it.
double addGramsIndexes(const ConnectionPtr& conn) {
    if (conn->backend() != Backend::PostgreSQL) return -1;
    const auto names = [&conn](const QString& sql) {
        QSqlQuery q(conn->database());
        if (!q.exec(sql)) die(q.lastError().text());
        QStringList out;
        while (q.next()) out << q.value(0).toString().toUpper();
        return out;
    };
    const QStringList statements = NewVersionCheckFor::MissingGramsIndexesSql(
        names(QStringLiteral("SELECT column_name FROM information_schema.columns"
                             " WHERE table_schema = current_schema() AND table_name = 'protocol'")),
        names(QStringLiteral("SELECT c.relname FROM pg_index i JOIN pg_class c ON c.oid = i.indexrelid"
                             " WHERE i.indrelid = to_regclass('protocol')")));
    if (statements.isEmpty()) return -1;
    const double ms = runInOneTransaction(conn, statements);
    SqlDialect::forgetStoredFolds();
    out() << "  added the grams indexes in " << ms / 1000.0 << " s" << Qt::endl;
    return ms;
}

// host:port is split at the first colon, so "db:5433" gives -h db -p 5433. Without a colon the
// port argument is empty.
QStringList psqlArgs(const QString& server, const QString& user, const QString& database) {
    return {QStringLiteral("-h"), server.section(u':', 0, 0),
            QStringLiteral("-p"), server.section(u':', 1),
            QStringLiteral("-U"), user,
            QStringLiteral("-d"), database};
}

// The script goes to psql's stdin. \o sends query rows to the output file, \timing on makes psql
// print one Time line per statement on stdout, and each statement gets its own semicolon. -X skips
// the user's psqlrc, -qAt gives quiet, unaligned, tuples-only output, and ON_ERROR_STOP makes a
// failing statement end psql with a nonzero code, which ends this program.
double psqlMs(const QStringList& connArgs, const QStringList& statements, const QString& output) {
    QByteArray script = "\\o " + QFile::encodeName(output) + "\n\\timing on\n";
    for (const QString& sql : statements) script += sql.toUtf8() + ";\n";
    QProcess p;
    p.start(QStringLiteral("psql"),
            connArgs + QStringList{QStringLiteral("-X"), QStringLiteral("-qAt"), QStringLiteral("-v"),
                                   QStringLiteral("ON_ERROR_STOP=1")});
    // A timeout of -1 waits with no limit, here and for waitForFinished.
    if (!p.waitForStarted(-1)) die(QStringLiteral("psql did not start"));
    p.write(script);
    p.closeWriteChannel();
    if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        die(QStringLiteral("psql: ") + QString::fromLocal8Bit(p.readAllStandardError()));
    // Matches lines that begin "Time: 12.345 ms"; the captured numbers are summed, so 12.3 and 4.5
    // give 16.8.
    static const QRegularExpression time(QStringLiteral("^Time: ([0-9.]+) ms"),
                                         QRegularExpression::MultilineOption);
    double ms = 0;
    int found = 0;
    for (auto it = time.globalMatch(QString::fromUtf8(p.readAllStandardOutput())); it.hasNext(); ++found)
        ms += it.next().captured(1).toDouble();
    // Exactly one Time line per statement is required, so a missing or extra line ends the program
    // instead of returning a partial sum.
    if (found != statements.size())
        die(QStringLiteral("psql printed %1 times for %2 statements").arg(found).arg(statements.size()));
    return ms;
}

void Summary::add(const QString& what, double ms, double referenceMs, const QString& target) {
    m_lines.append({what, ms, referenceMs, target});
}

// The label column is at least 40 characters wide, widened to the longest label; a negative width
// in arg() left-aligns. A referenceMs of 0 or less prints '-' for both the reference and the
// ratio. Otherwise ms 26 against a reference of 20 prints ratio 1.30.
void Summary::print() const {
    int width = 40;
    for (const Line& l : m_lines) width = std::max(width, int(l.what.size()));
    out() << Qt::endl;
    for (const QString& n : m_notes) out() << QStringLiteral("summary ") << n << Qt::endl;
    out()
          << QStringLiteral("summary %1 %2 %3 %4  %5")
                 .arg(QString(), -width)
                 .arg(QStringLiteral("ms"), 9)
                 .arg(QStringLiteral("ref ms"), 9)
                 .arg(QStringLiteral("ratio"), 6)
                 .arg(QStringLiteral("target"))
          << Qt::endl;
    for (const Line& l : m_lines)
        out() << QStringLiteral("summary %1 %2 %3 %4  %5")
                     .arg(l.what, -width)
                     .arg(l.ms, 9, 'f', 1)
                     .arg(l.referenceMs > 0 ? QString::number(l.referenceMs, 'f', 1) : QStringLiteral("-"), 9)
                     .arg(l.referenceMs > 0 ? QString::number(l.ms / l.referenceMs, 'f', 2) : QStringLiteral("-"), 6)
                     .arg(l.target)
              << Qt::endl;
    // The load at start was read during static initialisation, before any work; the load at the
    // end is read now.
    out() << QStringLiteral("summary load average at start %1, at end %2; process peak %3 MiB")
                 .arg(g_loadAtStart, readLoad())
                 .arg(processPeakMiB(), 0, 'f', 1)
          << Qt::endl;
}

// Order: the dialect's support objects, then the schema, then WAL mode; any failure ends the
// program. Err().Clear() then resets the shared error state left by creation.
void makeSchema(const ConnectionPtr& conn) {
    for (const QString& sql : conn->dialect().supportObjectsSql())
        if (!conn->Execute(sql)) die(conn->LastErrorText());
    QString error;
    if (!RegisterSchema::Create(conn, RegisterSchema::Options{}, &error) ||
        !RegisterSchema::UseWal(conn, &error))
        die(QStringLiteral("schema: ") + error);
    Err().Clear();
}

}  // namespace Bench
