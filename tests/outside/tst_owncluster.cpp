#include <signal.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>

#include "OwnCluster.h"

namespace {

// Run with this variable, the program only starts a cluster, names its folder and waits to be
// killed; with "starting" it names the folder just before the start, to be killed during it.
const char* const kHold = "TST_OWNCLUSTER_HOLD";

int hold() {
    const bool killedStarting = qEnvironmentVariable(kHold) == QLatin1String("starting");
    OwnCluster cluster;
    if (!cluster.init()) return 1;
    const auto name = [&] {
        std::printf("%s\n", qPrintable(cluster.folder()));
        std::fflush(stdout);
    };
    if (killedStarting) name();
    if (!cluster.start()) return 1;
    if (!killedStarting) name();
    for (;;) ::pause();
}

// A zombie no one reaps counts as gone.
bool running(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return false;
    const QByteArray line = stat.readAll();
    const qsizetype close = line.lastIndexOf(')');
    return close > 0 && line.mid(close + 2, 1) != "Z";
}


// Processes whose command line names the folder.
QList<qint64> processesIn(const QString& folder) {
    QList<qint64> found;
    const QByteArray needle = QFile::encodeName(folder);
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool numeric = false;
        const qint64 pid = entry.toLongLong(&numeric);
        if (!numeric) continue;
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
        if (cmdline.open(QIODevice::ReadOnly) && cmdline.readAll().contains(needle) && running(pid))
            found << pid;
    }
    return found;
}

QString startHolder(QProcess& holder, const QString& mode, const QString& pgBin = {}) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kHold), mode);
    if (!pgBin.isEmpty()) env.insert(QStringLiteral("PROTOCOL_TEST_PG_BIN"), pgBin);
    holder.setProcessEnvironment(env);
    holder.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    holder.start(QCoreApplication::applicationFilePath(), {});
    if (!holder.waitForStarted()) return {};
    QDeadlineTimer deadline(90000);
    while (!holder.canReadLine() && holder.state() == QProcess::Running && !deadline.hasExpired())
        holder.waitForReadyRead(100);
    return QString::fromLocal8Bit(holder.readLine()).trimmed();
}

}  // namespace

class tst_OwnCluster : public QObject {
    Q_OBJECT
private slots:
    // A test killed while its cluster runs leaves neither the server nor its folder.
    void killedTestStopsItsCluster() {
        if (const QString why = OwnCluster::unavailable(); !why.isEmpty()) QSKIP(qPrintable(why));
        QProcess holder;
        const QString folder = startHolder(holder, QStringLiteral("started"));
        QVERIFY2(!folder.isEmpty(), "the cluster did not start");
        QFile pidFile(folder + QStringLiteral("/data/postmaster.pid"));
        QVERIFY(pidFile.open(QIODevice::ReadOnly));
        const qint64 postmaster = pidFile.readLine().trimmed().toLongLong();
        pidFile.close();
        QVERIFY(postmaster > 0);
        QVERIFY(running(postmaster));

        holder.kill();
        QVERIFY(holder.waitForFinished());
        QTRY_VERIFY_WITH_TIMEOUT(!running(postmaster), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(folder), 15000);
    }

    // Killed while the cluster starts (a start slowed to two seconds here): the start ends first,
    // then the watchdog stops what it started and removes the folder, so that no start outlives
    // the clean-up and makes its log or its server again.
    void killedDuringTheStart() {
        if (const QString why = OwnCluster::unavailable(); !why.isEmpty()) QSKIP(qPrintable(why));
        QTemporaryDir bin;
        QVERIFY(bin.isValid());
        QVERIFY(QFile(bin.path()).setPermissions(QFile(bin.path()).permissions() | QFileDevice::ExeOther));
        const QString real = QStringLiteral("/usr/lib/postgresql/15/bin/");
        QVERIFY(QFile::link(real + "initdb", bin.filePath("initdb")));
        QFile slow(bin.filePath("pg_ctl"));
        QVERIFY(slow.open(QIODevice::WriteOnly));
        slow.write("#!/bin/sh\ncase \" $* \" in *\" start \"*) sleep 2;; esac\nexec " + QFile::encodeName(real) +
                   "pg_ctl \"$@\"\n");
        slow.close();
        QVERIFY(slow.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                    QFileDevice::ReadOther | QFileDevice::ExeOther));

        QProcess holder;
        const QString folder = startHolder(holder, QStringLiteral("starting"), bin.path());
        QVERIFY2(!folder.isEmpty(), "the cluster was not made");
        QTest::qWait(300);  // into the start
        holder.kill();
        QVERIFY(holder.waitForFinished());
        QTest::qWait(500);
        QVERIFY2(QFileInfo::exists(folder), "removed while its start was under way");
        QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(folder) && processesIn(folder).isEmpty(), 60000);
    }
};

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsSet(kHold)) return hold();
    QCoreApplication app(argc, argv);
    tst_OwnCluster test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_owncluster.moc"
