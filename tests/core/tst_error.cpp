/*
 * Tests how cls_Error reports errors: the log file name, the exact bytes of each entry (CP1253
 * text, CR LF line ends), the message box recorded by MsgBoxHook, and where the log goes when the
 * program folder cannot take it. init() gives every test the same start: the temporary folder
 * m_dir as program folder, name and title "Protocol", version 1.5.0, no old log, no pending Err,
 * no last database error and no connection. A test raises an error with Err().Raise or
 * DBHelper::SetLastError, reports it with ErrorMsg or DBErrorMsg, then reads back logBytes() and
 * MsgBoxHook::Log(). The state-folder tests plant links, FIFOs and loosely moded files in place of
 * the log. StateHome points XDG_STATE_HOME at a test folder, and FifoWatch catches a report that
 * blocks on a FIFO.
 */
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "App.h"
#include "Cp1253.h"
#include "DBHelper.h"
#include "Err.h"
#include "MsgBox.h"
#include "SqliteSupport.h"
#include "TestDatabase.h"
#include "TestSupport.h"
#include "VbFormat.h"
#include "cls_Error.h"
#include "modDeclare.h"

namespace {
// Keeps a report from hanging the test on a FIFO: when it has not returned within a few seconds,
// the FIFOs get a reader, which frees a writer stuck in open(); released() then tells of the hang.
class FifoWatch {
public:
    // The thread starts in the initializer list, so m_thread must stay the last member declared:
    // members are built in declaration order, so everything watch() reads already exists when it
    // runs.
    explicit FifoWatch(QStringList fifos) : m_fifos(std::move(fifos)), m_thread([this] { watch(); }) {}
    // Joining here keeps the thread from outliving the members it uses, and lets it close any
    // readers it opened.
    ~FifoWatch() { finish(); }
    // Stops watching; true when the FIFOs had to be opened to free the report.
    bool released() {
        // finish() can run twice, here and in the destructor; the second time the thread is no
        // longer joinable, so only the flag is set again.
        finish();
        return m_released;
    }

private:
    // Waits up to five seconds for finish(). On time-out it opens each FIFO for reading without
    // blocking, which lets a writer stuck in open() on that FIFO return. It keeps the readers
    // until finish(), then closes those that opened (fd >= 0).
    void watch() {
        std::unique_lock lock(m_mutex);
        // The predicate also covers a finish() that ran before this thread reached the wait, so a
        // quick report never leads to the FIFOs being opened.
        if (m_done.wait_for(lock, std::chrono::seconds(5), [this] { return m_finished; })) return;
        m_released = true;
        for (const QString& f : m_fifos)
            m_readers << ::open(QFile::encodeName(f).constData(), O_RDONLY | O_NONBLOCK);
        // Readers stay open until the test stops watching; closing them sooner would leave the
        // FIFO without a reader while the freed report may still be writing to it.
        m_done.wait(lock, [this] { return m_finished; });
        for (const int fd : std::as_const(m_readers))
            if (fd >= 0) ::close(fd);
    }
    // The flag is set under the mutex before the notify, so watch() cannot test the predicate, see
    // false and then miss the wake-up.
    void finish() {
        {
            std::lock_guard lock(m_mutex);
            m_finished = true;
        }
        m_done.notify_all();
        if (m_thread.joinable()) m_thread.join();
    }

    QStringList m_fifos;
    QList<int> m_readers;
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_finished = false;
    std::atomic<bool> m_released = false;
    std::thread m_thread;
};

// Owner that chown gives to planted files and folders in the rows that run as root, so that their
// owner differs from the test's effective uid 0.
const uid_t kNobody = 65534;

// Points XDG_STATE_HOME at a folder for the lifetime of the object.
class StateHome {
public:
    // qgetenv returns a null array when the variable is unset; the destructor uses this to unset
    // it again, rather than leave it set but empty.
    explicit StateHome(const QString& dir) : m_old(qgetenv("XDG_STATE_HOME")) {
        qputenv("XDG_STATE_HOME", QFile::encodeName(dir));
    }
    ~StateHome() { m_old.isNull() ? qunsetenv("XDG_STATE_HOME") : qputenv("XDG_STATE_HOME", m_old); }

private:
    QByteArray m_old;
};
}  // namespace

// Used only as the caller passed to ErrorMsg: the tests expect the entry header to name this class
// as "#frmSample -> ".
class frmSample : public QObject {
    Q_OBJECT
};

class TestError : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Made anew by init() and dropped by cleanup(), so no test sees another test's AnswerQueues.
    std::unique_ptr<AnswerQueues> m_answers;

    // Path the tests expect the program to log to: folder m_dir, name "Protocol", version 1.5,
    // which logFileName() shows becomes m_dir/Protocol.1.05.err.
    QString logPath() const { return cls_Error::LogFileName(m_dir.path(), QStringLiteral("Protocol"), 1, 5); }
    // Gives an empty array when the log is missing or cannot be opened, so a comparison with the
    // expected bytes fails instead of erroring out.
    QByteArray logBytes() const {
        QFile f(logPath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // The log is compared byte for byte, so expected Greek text is encoded to CP1253, as the log
    // is expected to hold it.
    static QByteArray cp(const QString& s) { return Cp1253::encode(s); }
    // lstat reports a symbolic link itself instead of its target. Masking with 07777 drops the
    // file type and keeps the permission bits, so a plain owner-only file gives 0600. A missing
    // path gives -1.
    static int modeOf(const QString& path) {
        struct stat st {};
        return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
    }

    // The state folder's log took the entries "first" and "second" of the source "a", after the
    // note that says why the log in the program's folder was not used.
    void stateLogHolds(const cls_Error& err, const QString& stateLog, const QString& why) {
        // The report must have switched its LogFile to the log in the state folder.
        QCOMPARE(err.LogFile(), stateLog);
        QFile log(stateLog);
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QByteArray bytes = log.readAll();
        // The note names the program folder's log and the reason it was passed over. It must open
        // the file and appear only once, although two entries were written after it.
        const QByteArray note = cp("Το αρχείο καταγραφής " + logPath() + why +
                                   " και δεν χρησιμοποιείται· οι καταχωρίσεις γράφονται εδώ.\r\n");
        QVERIFY2(bytes.startsWith(note), bytes.constData());
        QCOMPARE(bytes.count(note), 1);
        // Entries keep the order in which they were reported.
        QVERIFY(bytes.indexOf("#a\r\nfirst\r\n") < bytes.indexOf("#a\r\nsecond\r\n"));
        // The state folder's log is created readable and writable by its owner alone.
        QCOMPARE(modeOf(stateLog), 0600);
    }

private slots:
    // With no connection set, entries are stamped with local time and carry an empty header (see
    // entryBytesDuringLogin). Removing the log makes every test start from a missing file.
    void init() {
        App::SetPath(m_dir.path());
        App::SetEXEName(QStringLiteral("Protocol"));
        App::SetVersion(1, 5, 0);
        App::SetTitle(QStringLiteral("Protocol"));
        QFile::remove(logPath());
        Err().Clear();
        DBHelper::SetLastError(QString());
        modDeclare::gConn.reset();
        m_answers = std::make_unique<AnswerQueues>();
    }
    // clearClock undoes the fixed time that stampUsesServerTime sets for SQLite; resetting gConn
    // drops the test database's connection.
    void cleanup() {
        m_answers.reset();
        SqliteSupport::clearClock();
        modDeclare::gConn.reset();
    }

    // The minor version is printed with at least two digits and the major as it is: 5 gives "05",
    // 12 stays "12", 0 gives "00" and 123 keeps all three digits.
    void logFileName_data() {
        QTest::addColumn<int>("major");
        QTest::addColumn<int>("minor");
        QTest::addColumn<QString>("name");
        QTest::newRow("one digit minor") << 1 << 5 << "Protocol.1.05.err";
        QTest::newRow("two digit minor") << 1 << 12 << "Protocol.1.12.err";
        QTest::newRow("zero") << 3 << 0 << "Protocol.3.00.err";
        QTest::newRow("three digit minor") << 2 << 123 << "Protocol.2.123.err";
    }
    void logFileName() {
        QFETCH(int, major);
        QFETCH(int, minor);
        QFETCH(QString, name);
        QCOMPARE(
            cls_Error::LogFileName(QStringLiteral("/opt/prog"), QStringLiteral("Protocol"), major, minor),
            QStringLiteral("/opt/prog/") + name);
        // A trailing slash on the folder must not be doubled: "/opt/prog/" gives the same path as
        // "/opt/prog".
        QCOMPARE(
            cls_Error::LogFileName(QStringLiteral("/opt/prog/"), QStringLiteral("Protocol"), major, minor),
            QStringLiteral("/opt/prog/") + name);
    }

    // With no error raised, ErrorMsg returns false, shows no box and does not even create the log.
    void noPendingErrorDoesNothing() {
        cls_Error err;
        err.Init(true);
        QVERIFY(!err.ErrorMsg(QStringLiteral("step"), true));
        QVERIFY(MsgBoxHook::Log().isEmpty());
        QVERIFY(!QFile::exists(logPath()));
    }

    // The whole entry, byte for byte: stamp with the local time (no connection, as during the log-in),
    // header with the class, three message lines, dashes; Greek in CP1253, CR LF.
    void entryBytesDuringLogin() {
        cls_Error err;
        err.Init(true);
        frmSample caller;
        Err().Raise(5, QStringLiteral("Πηγή"), QStringLiteral("Λάθος 'x'"));
        // The stamp is taken inside ErrorMsg, so the expected stamp is built from times read just
        // before and just after the call; accepting either covers a second that ticks over during
        // the call.
        const QDateTime before = QDateTime::currentDateTime();
        QVERIFY(err.ErrorMsg(QStringLiteral("Η προσθήκη δεν έγινε."), true, &caller));
        const QDateTime after = QDateTime::currentDateTime();
        // ErrorMsg clears the pending error once it has reported it.
        QVERIFY(!Err().Pending());

        const QByteArray bytes = logBytes();
        const QByteArray body =
            cp(QStringLiteral("#frmSample -> Η προσθήκη δεν έγινε.\r\nΠροέλευση: Πηγή\r\nΚωδικός  : "
                              "5\r\nΠεριγραφή: Λάθος 'x'\r\n"
                              "------------------------------\r\n"));
        // Expected layout: "#", the caller's class, " -> " and the message, then lines for the
        // Source, Number and Description given to Raise, then thirty dashes.
        QVERIFY2(bytes.endsWith(body), bytes.constData());
        // What remains in front of the body is the stamp line.
        const QByteArray stamp = bytes.left(bytes.size() - body.size());
        // Empty header during the log-in: the stamp ends with " # ".
        QVERIFY(stamp == cp("# " + VbFormat::GeneralDate(before) + " # \r\n") ||
                stamp == cp("# " + VbFormat::GeneralDate(after) + " # \r\n"));

        // The box holds the entry's text without the stamp line, the dashes and the final CR LF,
        // with a critical icon, only an OK button and the program title.
        QCOMPARE(MsgBoxHook::Log().size(), 1);
        const auto& box = MsgBoxHook::Log().first();
        QCOMPARE(box.icon(), int(vb::vbCritical));
        QCOMPARE(box.buttonSet(), int(vb::vbOKOnly));
        QCOMPARE(box.title, QStringLiteral("Protocol"));
        QCOMPARE(box.prompt, QStringLiteral("#frmSample -> Η προσθήκη δεν έγινε.\r\nΠροέλευση: Πηγή\r\n"
                                            "Κωδικός  : 5\r\nΠεριγραφή: Λάθος 'x'"));
    }

    // Runs once for each backend row that addBackendRows adds.
    void stampUsesServerTime_data() { TestDatabase::addBackendRows(); }
    void stampUsesServerTime() {
        TEST_DATABASE(db);
        // On SQLite, setClock fixes the time the server reports, which is checked below. Other
        // backends report their own time, so the expected stamp is built from whatever ServerNow
        // returned.
        const QDateTime fixed(QDate(2026, 3, 4), QTime(10, 11, 12));
        SqliteSupport::setClock(fixed);
        modDeclare::gConn = db.conn();
        const QVariant server = DBHelper::ServerNow(db.conn());
        QVERIFY(!server.isNull());

        cls_Error err;
        err.Init(true);
        // With a connection and a header set, the stamp line carries the server's time followed by
        // the header.
        err.setHeader(QStringLiteral("v.1.5.0 - MARIA - PC7"));
        DBHelper::SetLastError(QStringLiteral("το κείμενο του λάθους"));
        // With false as the second argument no box is shown and only the log is written. With no
        // caller the header is just "#" and the source; the next line is the last database error
        // text.
        QVERIFY(!err.DBErrorMsg(QStringLiteral("Logout_User"), false));
        QVERIFY(MsgBoxHook::Log().isEmpty());

        const QString stampTime = VbFormat::GeneralDate(server.toDateTime());
        if (db.backend() == Backend::SQLite) QCOMPARE(server.toDateTime(), fixed);
        QCOMPARE(logBytes(), cp("# " + stampTime +
                                " # v.1.5.0 - MARIA - PC7\r\n#Logout_User\r\n"
                                "το κείμενο του λάθους\r\n------------------------------\r\n"));
    }

    // The header is the 14 characters of "#frmSample -> " plus 300 letters. The box keeps its
    // first 200 characters and no more; the log keeps the header whole.
    void boxCutsLongHeader() {
        cls_Error err;
        err.Init(true);
        frmSample caller;
        const QString source = QString(300, QChar(u'α'));
        Err().Raise(7, QStringLiteral("src"), QStringLiteral("desc"));
        QVERIFY(err.ErrorMsg(source, true, &caller));
        const QString header = QStringLiteral("#frmSample -> ") + source;
        const QString prompt = MsgBoxHook::Log().first().prompt;
        QVERIFY(prompt.startsWith(header.left(200) + QStringLiteral("\r\nΠροέλευση: src")));
        QVERIFY(!prompt.contains(header.left(201)));
        QVERIFY(logBytes().contains(cp(header + "\r\n")));
    }

    // An empty last database error still gives a box and an entry: the source line followed by an
    // empty text line. The Err raised beforehand is cleared too.
    void emptyDbErrorStillReported() {
        cls_Error err;
        err.Init(true);
        Err().Raise(3, QStringLiteral("s"), QStringLiteral("d"));
        QVERIFY(!err.DBErrorMsg(QStringLiteral("Psw Days"), true));
        QVERIFY(!Err().Pending());
        QCOMPARE(MsgBoxHook::Log().size(), 1);
        QCOMPARE(MsgBoxHook::Log().first().prompt, QStringLiteral("#Psw Days\r\n"));
        QVERIFY(logBytes().endsWith(cp("#Psw Days\r\n\r\n------------------------------\r\n")));
    }

    // The log starts as a read-only file holding "earlier". Init must make it writable again
    // (checked below), and new entries are appended after the old content.
    void appendsAndReadOnlyLog() {
        {
            QFile f(logPath());
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("earlier\r\n");
            f.close();
            QVERIFY(f.setPermissions(QFile::ReadOwner | QFile::ReadUser));
        }
        cls_Error err;
        err.Init(true);
        QVERIFY(QFileInfo(logPath()).isWritable());
        DBHelper::SetLastError(QStringLiteral("one"));
        err.DBErrorMsg(QStringLiteral("a"), false);
        DBHelper::SetLastError(QStringLiteral("two"));
        err.DBErrorMsg(QStringLiteral("b"), false);
        const QByteArray bytes = logBytes();
        QVERIFY(bytes.startsWith("earlier\r\n"));
        QVERIFY(bytes.indexOf("#a\r\none\r\n") < bytes.indexOf("#b\r\ntwo\r\n"));
        // Two reports give exactly two dash lines; the old content has none.
        QCOMPARE(bytes.count("------------------------------\r\n"), 2);
    }

    // With logging off, Init leaves LogFile empty and DBErrorMsg creates no file.
    void loggingOffAndUnwritableLog() {
        cls_Error off;
        off.Init(false);
        QVERIFY(off.LogFile().isEmpty());
        DBHelper::SetLastError(QStringLiteral("x"));
        off.DBErrorMsg(QStringLiteral("a"), false);
        QVERIFY(!QFile::exists(logPath()));

        // A log that cannot be opened loses the entry quietly.
        cls_Error err;
        err.Init(true);
        // One path lies in a folder that does not exist and the other is empty; both calls need
        // only return, and the text is dropped.
        err.Msg_2_TxtFile(m_dir.path() + QStringLiteral("/missing/dir/x.err"), QStringLiteral("t"), false, 30,
                          QStringLiteral("-"));
        err.Msg_2_TxtFile(QString(), QStringLiteral("t"), false, 30, QStringLiteral("-"));
    }

    // A program folder this user cannot write (an installed program): the entry goes to the same
    // name in the user's state folder, and none is lost.
    void logInTheStateFolder_data() {
        // "@T@" is replaced with the test's temporary folder. A relative XDG_STATE_HOME is ignored
        // like an unset one, so the log falls back to HOME/.local/state; "Protocol" is appended in
        // every case.
        QTest::addColumn<QString>("stateHome");
        QTest::addColumn<QString>("folder");
        QTest::newRow("XDG_STATE_HOME") << "@T@/state"
                                        << "@T@/state/Protocol";
        QTest::newRow("no XDG_STATE_HOME") << ""
                                           << "@T@/home/.local/state/Protocol";
        QTest::newRow("relative XDG_STATE_HOME") << "state"
                                                 << "@T@/home/.local/state/Protocol";
    }
    void logInTheStateFolder() {
        QFETCH(QString, stateHome);
        QFETCH(QString, folder);
        QTemporaryDir t;
        stateHome.replace("@T@", t.path());
        folder.replace("@T@", t.path());
        const QString program = t.filePath("bin");
        QVERIFY(QDir().mkpath(program));
        // Root writes through any mode: a read-only file system stands for the installed folder.
        const QByteArray programPath = QFile::encodeName(program);
        // Root writes through any mode bits, so the folder is covered with a read-only tmpfs, and
        // the test is skipped when that mount fails. Any other user just loses write permission on
        // the folder.
        if (::geteuid() == 0) {
            if (::mount("tmpfs", programPath.constData(), "tmpfs", MS_RDONLY | MS_NOSUID | MS_NODEV,
                        "size=4k") != 0)
                QSKIP("no read-only file system can be mounted here");
        } else {
            QVERIFY(QFile::setPermissions(program, QFile::ReadOwner | QFile::ExeOwner));
        }
        // Declared after t, so it runs first: the mount is detached before the temporary folder is
        // removed.
        const auto unmount = qScopeGuard([&] {
            if (::geteuid() == 0) ::umount2(programPath.constData(), MNT_DETACH);
        });
        const QByteArray oldHome = qgetenv("HOME"), oldState = qgetenv("XDG_STATE_HOME");
        const auto restore = qScopeGuard([&] {
            qputenv("HOME", oldHome);
            oldState.isNull() ? qunsetenv("XDG_STATE_HOME") : qputenv("XDG_STATE_HOME", oldState);
        });
        qputenv("HOME", QFile::encodeName(t.filePath("home")));
        stateHome.isEmpty() ? qunsetenv("XDG_STATE_HOME")
                            : qputenv("XDG_STATE_HOME", QFile::encodeName(stateHome));
        // The program folder is now the unwritable one, so Init has to choose the state folder.
        App::SetPath(program);

        cls_Error err;
        err.Init(true);
        QCOMPARE(err.LogFile(), folder + "/Protocol.1.05.err");
        DBHelper::SetLastError(QStringLiteral("Η σύνδεση χάθηκε"));
        err.DBErrorMsg(QStringLiteral("Logout_User"), true);
        QCOMPARE(MsgBoxHook::Log().size(), 1);
        QFile log(folder + "/Protocol.1.05.err");
        QVERIFY(log.open(QIODevice::ReadOnly));
        QVERIFY(log.readAll().contains(cp("#Logout_User\r\nΗ σύνδεση χάθηκε\r\n")));
        // 0x0077 covers the group and other bits of QFileDevice::Permissions; none may be set on
        // the state folder.
        QCOMPARE(QFileInfo(folder).permissions() & 0x0077, QFileDevice::Permissions());  // the user's alone
        // Nothing may have been written into the program folder.
        QVERIFY(QDir(program).entryList(QDir::Files).isEmpty());

        // A writable program folder keeps the log beside the program.
        QCOMPARE(cls_Error::LogFolder(m_dir.path()), m_dir.path());
    }

    // The log in the program's folder is created for its user alone; a link planted in its place
    // is not followed, its target neither written nor opened up: the entries go to the state
    // folder's log, which says why.
    void logFollowsNoLink_data() {
        QTest::addColumn<bool>("planted");
        QTest::addColumn<bool>("atInit");  // planted before Init, else after it
        QTest::newRow("no link") << false << false;
        QTest::newRow("link before the start") << true << true;
        QTest::newRow("link after the start") << true << false;
    }
    void logFollowsNoLink() {
        QFETCH(bool, planted);
        QFETCH(bool, atInit);
        // Umask 022 would leave new files readable by group and others; the log is still expected
        // to be 0600, so the mode must come from the code and not from the umask.
        const mode_t savedMask = ::umask(022);
        const auto restoreMask = qScopeGuard([&] { ::umask(savedMask); });
        QTemporaryDir t;
        const QString target = t.filePath("victim.txt");
        // The target is empty and made read-only for its owner, mode 0400; a followed link would
        // grow it or change its mode.
        QVERIFY(QFile(target).open(QIODevice::WriteOnly));
        QVERIFY(QFile::setPermissions(target, QFile::ReadOwner | QFile::ReadUser));
        const StateHome stateHome(t.filePath("state"));
        const QString stateLog = t.filePath("state/Protocol/Protocol.1.05.err");

        cls_Error err;
        // The link is planted either before Init or between Init and the first write, so a check
        // made only at Init would not pass both rows.
        if (planted && atInit) QVERIFY(QFile::link(target, logPath()));
        err.Init(true);
        if (planted && !atInit) QVERIFY(QFile::link(target, logPath()));
        for (const char* text : {"first", "second"}) {
            DBHelper::SetLastError(QString::fromLatin1(text));
            err.DBErrorMsg(QStringLiteral("a"), false);
        }
        if (!planted) {
            QCOMPARE(modeOf(logPath()), 0600);
            QVERIFY(logBytes().contains("#a\r\nsecond\r\n"));
            QVERIFY(!QFileInfo::exists(stateLog));
            return;
        }
        // The target must keep its size and its mode.
        QCOMPARE(QFileInfo(target).size(), qint64(0));
        QCOMPARE(modeOf(target), 0400);
        QVERIFY(QFileInfo(logPath()).isSymLink());
        stateLogHolds(err, stateLog, " είναι συμβολικός σύνδεσμος");
    }

    // Only a regular file of the user's own, that no one else can write, takes the entries: a FIFO
    // (read by someone or not), another user's file open to all, the user's own file open to all
    // or with a second name elsewhere. The entries go to the state folder's log, with a note, and
    // nothing reaches what was planted; the report never waits on a FIFO.
    void logIsTheUsersAlone_data() {
        QTest::addColumn<QString>("planted");
        QTest::newRow("FIFO") << "fifo";
        QTest::newRow("FIFO with a reader") << "read fifo";
        QTest::newRow("another user's file open to all") << "nobody 0666";
        QTest::newRow("own file open to all") << "own 0666";
        QTest::newRow("own file with a second name") << "own linked";
    }
    void logIsTheUsersAlone() {
        QFETCH(QString, planted);
        QTemporaryDir t;
        const StateHome stateHome(t.filePath("state"));
        const QString stateLog = t.filePath("state/Protocol/Protocol.1.05.err");
        // Raw path bytes for the POSIX calls below.
        const QByteArray log = QFile::encodeName(logPath());
        int reader = -1;
        const auto closeReader = qScopeGuard([&] {
            if (reader >= 0) ::close(reader);
        });
        if (planted.endsWith("fifo")) {
            // In the "read fifo" row a reader is held open without blocking, so a writer could
            // open the FIFO; the test later checks that no byte arrived.
            QCOMPARE(::mkfifo(log.constData(), 0666), 0);
            if (planted == "read fifo")
                QVERIFY((reader = ::open(log.constData(), O_RDONLY | O_NONBLOCK)) >= 0);
        } else {
            QFile f(logPath());
            // 9 is the length of "planted\r\n".
            QVERIFY(f.open(QIODevice::WriteOnly) && f.write("planted\r\n") == 9);
            f.close();
            // The user's own files get 0600 unless the row asks for 0666.
            QCOMPARE(::chmod(log.constData(), planted.endsWith("0666") ? 0666 : 0600), 0);
            if (planted.startsWith("nobody")) {
                if (::geteuid() != 0) QSKIP("giving the file to another user needs root");
                QCOMPARE(::chown(log.constData(), kNobody, gid_t(-1)), 0);
            }
            // A hard link gives the file a second name; it must be refused even though it is the
            // user's own and has mode 0600.
            if (planted == "own linked")
                QCOMPARE(::link(log.constData(), QFile::encodeName(t.filePath("second")).constData()), 0);
        }

        cls_Error err;
        err.Init(true);
        // Started after Init, so only the reports below are timed. For rows without a FIFO the
        // list is empty, and the watch just waits until finish().
        FifoWatch watch(planted.endsWith("fifo") ? QStringList{logPath()} : QStringList{});
        for (const char* text : {"first", "second"}) {
            DBHelper::SetLastError(QString::fromLatin1(text));
            err.DBErrorMsg(QStringLiteral("a"), false);
        }
        // released() is true only when the reports took long enough that the watch had to open the
        // FIFO for them.
        QVERIFY2(!watch.released(), "the report waited on a FIFO");

        if (reader >= 0) {
            char byte = 0;
            // A non-blocking read that returns 0 or -1 means nothing was written into the FIFO.
            QVERIFY(::read(reader, &byte, 1) <= 0);
        } else if (!planted.endsWith("fifo")) {
            // A planted regular file must still hold only its planted line.
            QCOMPARE(logBytes(), QByteArray("planted\r\n"));
        }
        stateLogHolds(err, stateLog, " δεν είναι κανονικό αρχείο που γράφει μόνο ο χρήστης");
    }

    // The state folder's log is held to the same rule, and its folder must be the user's alone:
    // when even that log cannot be used, the entry is lost, but the program never hangs.
    void stateLogIsTheUsersAlone_data() {
        QTest::addColumn<QString>("state");
        QTest::newRow("FIFO in the own folder") << "own";
        QTest::newRow("FIFO in another user's folder") << "nobody";
        QTest::newRow("link to another user's folder") << "nobody link";
    }
    // The program folder's log is a link, so the entries go to the state folder, but there the log
    // is a FIFO: in the user's own folder, in a folder owned by another uid that everyone can
    // write, or reached through a link to such a folder.
    void stateLogIsTheUsersAlone() {
        QFETCH(QString, state);
        if (state.startsWith("nobody") && ::geteuid() != 0)
            QSKIP("giving a folder to another user needs root");
        QTemporaryDir t;
        const StateHome stateHome(t.filePath("state"));
        QVERIFY(QDir().mkpath(t.filePath("state")));
        const QString folder = t.filePath("state/Protocol");
        // The folder that holds the FIFO: the state folder itself, or one the state folder links to.
        const QString fifoFolder = state.endsWith("link") ? t.filePath("elsewhere") : folder;
        const QString fifo = fifoFolder + "/Protocol.1.05.err";
        QVERIFY(QDir().mkpath(fifoFolder));
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0666), 0);
        if (state.startsWith("nobody")) {
            // Mode 0777, then chown: the folder is writable by everyone but belongs to another
            // uid.
            QCOMPARE(::chmod(QFile::encodeName(fifoFolder).constData(), 0777), 0);
            QCOMPARE(::chown(QFile::encodeName(fifoFolder).constData(), kNobody, gid_t(-1)), 0);
        }
        if (state == "nobody link") QVERIFY(QFile::link(fifoFolder, folder));
        const QString target = t.filePath("victim.txt");
        QVERIFY(QFile(target).open(QIODevice::WriteOnly));
        QVERIFY(QFile::link(target, logPath()));  // sends the entries to the state folder's log

        cls_Error err;
        err.Init(true);
        // Watches the FIFO both at its real path and through the state folder's "Protocol" entry;
        // the two are the same path except in the link row.
        FifoWatch watch({fifo, folder + "/Protocol.1.05.err"});
        DBHelper::SetLastError(QStringLiteral("lost"));
        err.DBErrorMsg(QStringLiteral("a"), false);
        QVERIFY2(!watch.released(), "the report waited on a FIFO");
        QCOMPARE(QFileInfo(target).size(), qint64(0));
        QVERIFY(QFileInfo(fifo).exists());
    }

    // A count of 0 writes no separator line. A count of 3 with "*=" writes a line of three "*", so
    // only the first character is repeated.
    void msgToTextFileOptions() {
        cls_Error err;
        const QString path = m_dir.path() + QStringLiteral("/plain.txt");
        err.Msg_2_TxtFile(path, QStringLiteral("γραμμή"), true, 0, QStringLiteral("-"));
        err.Msg_2_TxtFile(path, QStringLiteral("x"), true, 3, QStringLiteral("*="));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), cp("γραμμή\r\nx\r\n***\r\n"));
    }

    // A non-zero number raises with source and description wrapped as "[x] ". Zero re-raises the
    // pending error, wrapping its own fields the same way and keeping its number; the arguments
    // are not used.
    void errRaiseWraps() {
        cls_Error err;
        err.ErrRaise(17, QStringLiteral("src"), QStringLiteral("desc"));
        QCOMPARE(Err().Number, 17L);
        QCOMPARE(Err().Source, QStringLiteral("[src] "));
        QCOMPARE(Err().Description, QStringLiteral("[desc] "));
        Err().Raise(9, QStringLiteral("own"), QStringLiteral("text"));
        err.ErrRaise(0, QStringLiteral("ignored"), QStringLiteral("ignored"));
        QCOMPARE(Err().Number, 9L);
        QCOMPARE(Err().Source, QStringLiteral("[own] "));
        QCOMPARE(Err().Description, QStringLiteral("[text] "));
        Err().Clear();
    }
};

QTEST_MAIN(TestError)
#include "tst_error.moc"
