#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <cstdlib>

// Every test program runs in folders of its own: what it writes into its HOME, TMPDIR and XDG
// folders lands in a folder that goes when it ends, however it ends.
namespace {

// Run with this variable, the program writes where a test or Qt would, then ends as the value says.
const char* const kWrite = "TST_TESTHOME_WRITE";

int writeEverywhere() {
    QSettings qt(QSettings::UserScope, QStringLiteral("QtProject"));  // the file dialog's history
    qt.setValue(QStringLiteral("FileDialog/lastVisited"), QStringLiteral("file:///tmp"));
    qt.sync();
    const QStringList paths{QDir::homePath() + QStringLiteral("/.cache/dconf/user"),
                            QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + "/x",
                            QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) + "/x.lock"};
    for (const QString& path : paths) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly)) return 1;
    }
    QTemporaryDir left;  // never destroyed: exit() skips it, as it skips a test object's members
    if (!left.isValid()) return 1;
    std::printf("%s\n", qPrintable(QDir::homePath()));
    std::fflush(stdout);
    if (qEnvironmentVariable(kWrite) == QLatin1String("killed"))
        for (;;) ::pause();
    // The folder stays while the program runs.
    if (qEnvironmentVariable(kWrite) == QLatin1String("no input")) {
        ::usleep(500000);
        for (const QString& path : paths)
            if (!QFile::exists(path)) return 1;
    }
    std::exit(0);
}

}  // namespace

class tst_TestHome : public QObject {
    Q_OBJECT
private slots:
    void leavesNothing_data() {
        QTest::addColumn<QString>("end");
        QTest::newRow("exit") << "exit";
        QTest::newRow("killed") << "killed";
        QTest::newRow("listing its functions") << "functions";
        QTest::newRow("started without standard input") << "no input";
    }
    void leavesNothing() {
        QFETCH(QString, end);
        QTemporaryDir home, temp;
        QVERIFY(home.isValid() && temp.isValid());
        QVERIFY(QFile(temp.path()).setPermissions(QFile(temp.path()).permissions() | QFileDevice::ExeOther |
                                                  QFileDevice::WriteOther | QFileDevice::ReadOther));
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* var : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME",
                                "XDG_RUNTIME_DIR", "PROTOCOL_TEST_SHARED_TMP"})
            env.remove(QString::fromLatin1(var));
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("TMPDIR"), temp.path());
        if (end != QLatin1String("functions")) env.insert(QString::fromLatin1(kWrite), end);
        child.setProcessEnvironment(env);
        // The watchdog's pipe then takes descriptor 0: it must still reach the watchdog.
        if (end == QLatin1String("no input")) child.setChildProcessModifier([] { ::close(0); });
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(),
                    end == QLatin1String("functions") ? QStringList{QStringLiteral("-functions")} : QStringList{});
        QVERIFY(child.waitForStarted());
        if (end == QLatin1String("killed")) {
            QTRY_VERIFY_WITH_TIMEOUT(child.canReadLine(), 30000);
            const QString own = QString::fromLocal8Bit(child.readLine()).trimmed();
            QVERIFY2(own.startsWith(temp.path() + QLatin1Char('/')), qPrintable(own));
            child.kill();
        }
        QVERIFY(child.waitForFinished(30000));
        if (end == QLatin1String("exit") || end == QLatin1String("no input")) QCOMPARE(child.exitCode(), 0);
        const auto all = [](const QString& dir) {
            return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        };
        QCOMPARE(all(home.path()), QStringList());
        QTRY_COMPARE_WITH_TIMEOUT(all(temp.path()), QStringList(), 10000);
    }
};

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsSet(kWrite)) {
        QCoreApplication app(argc, argv);
        return writeEverywhere();
    }
    QCoreApplication app(argc, argv);
    tst_TestHome test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_testhome.moc"
