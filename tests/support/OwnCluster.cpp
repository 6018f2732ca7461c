#include "OwnCluster.h"

#include <poll.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <string>
#include <vector>

#include "Connection.h"
#include "RegisterSchema.h"

namespace {

// PROTOCOL_TEST_PG_BIN lets a test put stand-ins in place of the server's programs.
QString binary(const char* name) {
    QString dir = qEnvironmentVariable("PROTOCOL_TEST_PG_BIN");
    if (dir.isEmpty()) dir = QStringLiteral("/usr/lib/postgresql/15/bin");
    return dir + QLatin1Char('/') + QLatin1String(name);
}

// scripts/test names a folder of its run for the clusters, so that its exit stops any left over.
QString clusterTemplate() {
    QString base = qEnvironmentVariable("PROTOCOL_TEST_CLUSTERS");
    if (base.isEmpty() || !QDir().mkpath(base)) base = qEnvironmentVariable("PROTOCOL_TEST_SHARED_TMP");
    if (base.isEmpty()) base = QDir::tempPath();
    return QDir(base).filePath(QStringLiteral("owncluster-XXXXXX"));
}

QString shellQuoted(const QString& s) {
    QString out = s;
    out.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + out + QLatin1Char('\'');
}

}  // namespace

OwnCluster::OwnCluster() : m_dir(clusterTemplate()) {}

OwnCluster::~OwnCluster() {
    if (m_started) stop(QStringLiteral("immediate"));
    // It finds the cluster stopped; waited for so that it removes nothing after we return.
    m_watchdog.finish();
}

QString OwnCluster::unavailable() {
    if (qEnvironmentVariableIsEmpty("PROTOCOL_TEST_PG"))
        return QStringLiteral("PROTOCOL_TEST_PG is not set: the PostgreSQL tests do not run here");
    if (!QFileInfo::exists(QStringLiteral("/usr/lib/postgresql/15/bin/initdb")))
        return QStringLiteral("PostgreSQL 15 is not installed");
    return {};
}

QString OwnCluster::lockFolder() {
    return QStringLiteral("/tmp");
}

bool OwnCluster::init() {
    if (!m_dir.isValid()) return false;
    if (::geteuid() == 0 &&
        QProcess::execute(QStringLiteral("chown"), {QStringLiteral("postgres:"), m_dir.path()}) != 0)
        return false;
    if (!startWatchdog()) return false;
    return run(binary("initdb"),
               {QStringLiteral("-D"), data(), QStringLiteral("-U"), QStringLiteral("postgres"),
                QStringLiteral("-A"), QStringLiteral("trust"), QStringLiteral("--locale=C.UTF-8"),
                QStringLiteral("-E"), QStringLiteral("UTF8")});
}

// Every command on the cluster runs in the watchdog, one at a time, so that a command under way
// when the test dies (a start that would make a log or a server in a removed folder) ends before
// the watchdog stops the cluster and removes its folder.
bool OwnCluster::startWatchdog() {
    QString stopCmd = shellQuoted(binary("pg_ctl")) + QStringLiteral(" -D ") + shellQuoted(data()) +
                      QStringLiteral(" -m immediate -w stop");
    if (::geteuid() == 0) stopCmd = QStringLiteral("runuser -u postgres -- ") + stopCmd;
    const QString dir = shellQuoted(m_dir.path());
    // A result nobody reads any more (the test is gone) must not end the shell by SIGPIPE.
    // "lock FILE" takes the port's lock on descriptor 8 of the shell itself (a new one lets the
    // last go). The server inherits it, so the port stays taken while the shell or the server
    // lives: a start that ends after the test died never finds its port given to another test.
    const QString text =
        QStringLiteral("trap '' PIPE; cd ") + dir +
        QStringLiteral(" || exit; while IFS= read -r line; do case $line in "
                       "'lock '*) f=${line#lock }; exec 8>&-; "
                       // a redirection that fails on exec would end the shell: try only a file it may open
                       "if [ -w \"$f\" ] || { [ ! -e \"$f\" ] && [ -w \"${f%/*}\" ]; }; "
                       "then exec 8>>\"$f\"; flock -n 8; echo $? >&3; else echo 1 >&3; fi;; "
                       "*) (eval \"$line\") </dev/null 3>&-; echo $? >&3;; esac; done; ") +
        stopCmd + QStringLiteral("; cd / && rm -rf ") + dir;
    return m_watchdog.start(text.toLocal8Bit().constData(), true);
}

bool OwnCluster::start() {
    for (int port = m_port ? m_port : 54600; port < 54700; ++port) {
        if (!m_port &&
            !ask(QStringLiteral("lock ") +
                 QDir(lockFolder()).filePath(QStringLiteral("protocol-owncluster-%1.lock").arg(port))))
            continue;
        const QString options = QStringLiteral("-p %1 -k %2 -c listen_addresses=127.0.0.1 -c fsync=off")
                                    .arg(port)
                                    .arg(m_dir.path());
        if (run(binary("pg_ctl"), {QStringLiteral("-D"), data(), QStringLiteral("-w"), QStringLiteral("-l"),
                                   m_dir.path() + QStringLiteral("/log"), QStringLiteral("-o"), options,
                                   QStringLiteral("start")})) {
            m_port = port;
            m_started = true;
            return true;
        }
        if (m_port) return false;  // the port it had must serve again
    }
    return false;
}

bool OwnCluster::stop(const QString& mode) {
    m_started = false;
    return run(binary("pg_ctl"), {QStringLiteral("-D"), data(), QStringLiteral("-m"), mode,
                                  QStringLiteral("-w"), QStringLiteral("stop")});
}

bool OwnCluster::requirePasswords() {
    QFile hba(data() + QStringLiteral("/pg_hba.conf"));
    return hba.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           hba.write("local all all scram-sha-256\nhost all all 127.0.0.1/32 scram-sha-256\n") > 0;
}

QString OwnCluster::connStr() const {
    return QStringLiteral("server=127.0.0.1:%1;database=postgres;").arg(m_port);
}

QString OwnCluster::data() const {
    return m_dir.path() + QStringLiteral("/data");
}

bool OwnCluster::run(const QString& program, const QStringList& args) const {
    QString line = ::geteuid() == 0 ? QStringLiteral("runuser -u postgres -- ") : QString();
    line += shellQuoted(program);
    for (const QString& a : args) line += QLatin1Char(' ') + shellQuoted(a);
    return ask(line);
}

bool OwnCluster::ask(const QString& line) const {
    const QByteArray bytes = line.toLocal8Bit() + '\n';
    if (m_outOfStep || m_watchdog.input < 0 ||
        ::write(m_watchdog.input, bytes.constData(), bytes.size()) != bytes.size())
        return false;
    // Its exit status, as a line; a command still running after a minute counts as failed, and
    // so does every later one: its status, when it comes, would be read as theirs.
    QByteArray status;
    for (;;) {
        pollfd p{m_watchdog.results, POLLIN, 0};
        char c;
        if (::poll(&p, 1, 60000) <= 0 || ::read(m_watchdog.results, &c, 1) != 1) {
            m_outOfStep = true;
            return false;
        }
        if (c == '\n') break;
        status += c;
    }
    return status == "0";
}

std::shared_ptr<Connection> OwnCluster::openRegister(QString* error,
                                                     const RegisterSchema::Options& options) const {
    auto conn = std::make_shared<Connection>();
    conn->Provider = QStringLiteral("PostgreSQL");
    conn->ConnectionTimeout = 5;
    if (!conn->Open(connStr(), QStringLiteral("postgres"))) {
        *error = conn->LastErrorText();
        return nullptr;
    }
    if (!RegisterSchema::Create(conn, options, error)) return nullptr;
    return conn;
}
