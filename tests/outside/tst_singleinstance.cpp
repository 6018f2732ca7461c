#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>

#include "NetInfo.h"
#include "SingleInstance.h"

namespace {
// A name of its own per run, so that parallel test runs do not meet.
QString programName(const char* what) {
    return QStringLiteral("tst_si_%1_%2").arg(QLatin1String(what)).arg(QCoreApplication::applicationPid());
}

QString lockPath(const QString& folder, const QString& program) {
    return folder + QLatin1Char('/') + program + QLatin1Char('-') + NetInfo().NetUserName() +
           QStringLiteral(".lock");
}

// Points XDG_RUNTIME_DIR at a folder (or removes it) for the lifetime of the object.
class RuntimeDir {
public:
    explicit RuntimeDir(const QString& dir)
        : m_old(qgetenv("XDG_RUNTIME_DIR")), m_had(qEnvironmentVariableIsSet("XDG_RUNTIME_DIR")) {
        dir.isEmpty() ? qunsetenv("XDG_RUNTIME_DIR") : qputenv("XDG_RUNTIME_DIR", QFile::encodeName(dir));
    }
    ~RuntimeDir() { m_had ? qputenv("XDG_RUNTIME_DIR", m_old) : qunsetenv("XDG_RUNTIME_DIR"); }

private:
    QByteArray m_old;
    bool m_had;
};

const uid_t kNobody = 65534;

// A file of another user's at the path, as a planted lock.
bool plant(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && ::fchown(f.handle(), kNobody, gid_t(-1)) == 0;
}
}  // namespace

class TestSingleInstance : public QObject {
    Q_OBJECT

    QTemporaryDir m_state;
    QString stateFolder() const { return m_state.filePath("Protocol"); }

private slots:
    // The state folder of the tests' own, and no runtime folder unless a test gives one.
    void initTestCase() {
        qputenv("XDG_STATE_HOME", QFile::encodeName(m_state.path()));
        qunsetenv("XDG_RUNTIME_DIR");
    }

    void secondCopySeesFirst() {
        const QString name = programName("second");
        auto first = std::make_unique<SingleInstance>(name);
        QVERIFY(!first->PrevInstance());
        QVERIFY(!first->PrevInstance());  // asking again does not see itself
        {
            SingleInstance second(name);
            QVERIFY(second.PrevInstance());
            SingleInstance otherProgram(programName("other"));
            QVERIFY(!otherProgram.PrevInstance());
        }
        first.reset();
        SingleInstance third(name);
        QVERIFY(!third.PrevInstance());
    }

    // Another process: seen while it runs, even after days; its lock no longer counts once it is killed.
    void copyInAnotherProcess() {
        RuntimeDir env{QString()};
        const QString name = programName("process");
        int ready[2];
        QCOMPARE(pipe(ready), 0);
        const pid_t child = fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            SingleInstance running(name);
            const char ok = running.PrevInstance() ? 'n' : 'y';
            if (write(ready[1], &ok, 1) != 1) _exit(1);
            for (;;) pause();
        }
        // Killed however the test ends, so that a failure never leaves it running.
        bool reaped = false;
        const auto reap = qScopeGuard([&] {
            if (reaped) return;
            kill(child, SIGKILL);
            waitpid(child, nullptr, 0);
        });
        char ok = 0;
        QCOMPARE(read(ready[0], &ok, 1), ssize_t(1));
        close(ready[0]);
        close(ready[1]);
        QCOMPARE(ok, 'y');

        SingleInstance second(name);
        QVERIFY(second.PrevInstance());
        QFile lock(lockPath(stateFolder(), name));
        QVERIFY(lock.open(QIODevice::ReadWrite));
        QVERIFY(
            lock.setFileTime(QDateTime::currentDateTime().addDays(-3), QFileDevice::FileModificationTime));
        lock.close();
        QVERIFY(SingleInstance(name).PrevInstance());

        kill(child, SIGKILL);
        int status = 0;
        QCOMPARE(waitpid(child, &status, 0), child);
        reaped = true;
        QVERIFY(QFile::exists(lock.fileName()));  // left behind
        SingleInstance next(name);
        QVERIFY(!next.PrevInstance());
        QVERIFY(SingleInstance(name).PrevInstance());
    }

    // The lock lies where only this user can write: the runtime folder when it is the user's alone,
    // else the state folder (made for the user alone).
    void lockPlace_data() {
        QTest::addColumn<QString>("runtime");  // the runtime folder's owner and mode, "" for none
        QTest::addColumn<bool>("inRuntime");
        QTest::newRow("own runtime folder") << "own 0700" << true;
        QTest::newRow("no runtime folder") << "" << false;
        QTest::newRow("runtime folder open to all") << "own 1777" << false;
        QTest::newRow("another user's runtime folder") << "nobody 0700" << false;
    }
    void lockPlace() {
        QFETCH(QString, runtime);
        QFETCH(bool, inRuntime);
        if (runtime.startsWith("nobody") && ::geteuid() != 0)
            QSKIP("giving a folder to another user needs root");
        QTemporaryDir t;
        const QByteArray dir = QFile::encodeName(t.path());
        QCOMPARE(::chmod(dir.constData(), runtime.endsWith("1777") ? 01777 : 0700), 0);
        if (runtime.startsWith("nobody")) QCOMPARE(::chown(dir.constData(), kNobody, gid_t(-1)), 0);
        RuntimeDir env(runtime.isEmpty() ? QString() : t.path());
        const QString name = programName("place");
        const QString lock = lockPath(inRuntime ? t.path() : stateFolder(), name);
        {
            SingleInstance running(name);
            QVERIFY(!running.PrevInstance());
            QVERIFY2(QFile::exists(lock), qPrintable(lock));
            QVERIFY(SingleInstance(name).PrevInstance());
            QCOMPARE(QDir(t.path()).entryList(QDir::Files).isEmpty(), !inRuntime);
        }
        QVERIFY(!QFile::exists(lock));
        QCOMPARE(QFileInfo(stateFolder()).permissions() & 0x0077, QFileDevice::Permissions());
    }

    // A lock file another user made, in the temporary folder that served when there was no runtime
    // folder, or even in the lock's own folder, is never taken for a running copy.
    void plantedLockStopsNothing_data() {
        QTest::addColumn<bool>("inTemp");
        QTest::newRow("in the temporary folder") << true;
        QTest::newRow("in the lock's folder") << false;
    }
    void plantedLockStopsNothing() {
        QFETCH(bool, inTemp);
        if (::geteuid() != 0) QSKIP("planting another user's file needs root");
        RuntimeDir env{QString()};
        const QString name = programName("planted");
        QVERIFY(QDir().mkpath(stateFolder()));
        const QString planted = lockPath(inTemp ? QDir::tempPath() : stateFolder(), name);
        QVERIFY(plant(planted));
        const auto removePlanted = qScopeGuard([&] { QFile::remove(planted); });
        SingleInstance running(name);
        QVERIFY(!running.PrevInstance());
        QVERIFY(SingleInstance(name).PrevInstance());  // this copy's own lock still counts
    }
};

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
