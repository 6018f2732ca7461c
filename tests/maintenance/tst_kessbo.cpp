// The backup utility's window and its backup flow, on real SQLite and PostgreSQL registers.
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHostAddress>
#include <QLabel>
#include <QLineEdit>
#include <QMutex>
#include <QNetworkInterface>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSqlError>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <csignal>
#include <ctime>
#include <utility>

#include "App.h"
#include "AppIcons.h"
#include "Connection.h"
#include "FileModes.h"
#include "KessboPlaces.h"
#include "Leftovers.h"
#include "ModMain.h"
#include "MsgBox.h"
#include "NetInfo.h"
#include "OwnCluster.h"
#include "PgServer.h"
#include "PrivateFolder.h"
#include "PswFormat.h"
#include "RegisterDatabase.h"
#include "SettingsStore.h"
#include "TestSupport.h"
#include "cls_SQLServer.h"
#include "frmActions.h"

namespace {
const QString kCrLf = QStringLiteral("\r\n");
// Every refusal box starts with this headline. The tests compare the whole prompt as kRefused
// followed by the reason, so the closing CRLF is what separates the headline from the reason.
const QString kRefused = QStringLiteral("Πρόβλημα: Δεν δημιουργήθηκε το Αντίγραφο Ασφαλείας !\r\n");
// Folder of the real PostgreSQL programs. Restored runs pg_restore and psql from it. The scripted
// install roots built by the tests copy its last two parts as "15/bin", so PgServer finds their
// programs in the same place.
const QString kPgBin = QStringLiteral("/usr/lib/postgresql/15/bin/");

// An installation of Protocol with Kessbo's folders, all in a temporary folder.
struct Installation {
    // Members are built in declaration order, so the temporary settings exist before the
    // constructor body writes to them. They are destroyed last, after the temporary folder has
    // gone.
    TempSettings settings;
    QTemporaryDir dir;
    AnswerQueues answers;
    // The constructor never creates the backup folder. Tests use its absence to show that a
    // refused backup wrote nothing, and that Kessbo makes the folder itself with mode 0700.
    QString backupFolder() const { return dir.filePath(QStringLiteral("dbBackup")); }
    QString appFolder() const { return dir.filePath(QStringLiteral("app")); }
    QString floppy() const { return dir.filePath(QStringLiteral("floppy")); }

    // Only the application and floppy folders are made here. App::SetPath points the
    // "application's folder" choice (optZip[1]) at the temporary app folder. RegMain is saved with
    // the last flag true, the same flag settingsNameRemembered reads it back with; the folder
    // settings use false.
    Installation() {
        QDir().mkpath(appFolder());
        QDir().mkpath(floppy());
        App::SetPath(appFolder());
        SettingsStore::SaveValue(QStringLiteral("\\Kessbo"), QStringLiteral("BackupFolder"), backupFolder(), false);
        SettingsStore::SaveValue(QStringLiteral("\\Kessbo"), QStringLiteral("FloppyFolder"), floppy(), false);
        SettingsStore::SaveValue(QStringLiteral("\\Kessbo"), QStringLiteral("RegMain"), QStringLiteral("Protocol"), true);
    }
    // Clearing the path stops a later test from writing archives into a folder that no longer
    // exists.
    ~Installation() { App::SetPath(QString()); }

    // A previous backup of the database, "OLD"; its path.
    QString oldBackup(const QString& label) const {
        // Makes the backup folder on demand and writes exactly the three bytes "OLD". Tests can
        // then prove byte for byte that a failed backup kept the previous file. A failed write
        // only warns, so the test goes on and fails at its later comparison.
        QDir().mkpath(backupFolder());
        const QString bak = backupFolder() + "/" + label + ".bak";
        QFile old(bak);
        if (!old.open(QIODevice::WriteOnly) || old.write("OLD") != 3) qWarning("cannot write %s", qPrintable(bak));
        return bak;
    }

    void protocol(const QString& provider, const QString& connStr, const QString& user = {},
                  const QString& password = {}) const {
        // Writes the three values of the Protocol section that the utility reads: the connection
        // string, the provider, and L, which PswFormat composes from user and password. With the
        // defaults, user and password are empty.
        SettingsStore::SaveValue(QStringLiteral("\\Protocol"), QStringLiteral("ConnStr"), connStr, false);
        SettingsStore::SaveValue(QStringLiteral("\\Protocol"), QStringLiteral("Provider"), provider, false);
        SettingsStore::SaveValue(QStringLiteral("\\Protocol"), QStringLiteral("L"), PswFormat::ComposeL(user, password),
                                 false);
    }
    // The installation of a test database, as protocol-setup writes it (SQLite: server=localhost).
    void protocol(const TestDatabase& db) const {
        // SQLite test databases come with an empty server field. That field is set to localhost
        // because the utility refuses an empty server (see the "empty server" row of
        // refusedBeforeTheBackup). The PostgreSQL password is taken from the environment for
        // either backend.
        QString conn = db.connStr();
        if (db.backend() == Backend::SQLite) conn.replace(QStringLiteral("server=;"), QStringLiteral("server=localhost;"));
        protocol(db.provider(), conn, db.user(), qEnvironmentVariable("PROTOCOL_TEST_PG_PASSWORD"));
    }
};

// Runs the backup as the user does: the backup tab, the chosen target, "Έναρξη".
void runBackup(int target = 1) {
    // The form lives only for this call. The tests read the message boxes as soon as runBackup
    // returns, so the whole backup flow runs inside click(). Target 0 is the removable-medium
    // choice and 1 the application folder, as windowAsGiven shows from their texts.
    frmActions form;
    form.Init();
    form.SSTab1->setCurrentIndex(1);
    form.optZip[target]->setChecked(true);
    form.cmdBackup->click();
}

QStringList prompts() {
    // The prompt of each box MsgBoxHook recorded, in the order the boxes were shown.
    QStringList out;
    for (const MsgBoxHook::Shown& s : MsgBoxHook::Log()) out << s.prompt;
    return out;
}

QString databaseName(const TestDatabase& db) {
    const QString conn = db.connStr();
    // 9 is the length of "database=". For "server=localhost;database=/tmp/r.db;" the result is
    // "/tmp/r.db". Without a closing ';' the length goes negative, and QString::mid then takes the
    // rest of the string.
    const qsizetype at = conn.indexOf(QStringLiteral("database=")) + 9;
    return conn.mid(at, conn.indexOf(QLatin1Char(';'), at) - at);
}

int run(const QString& program, const QStringList& args, QByteArray* out = nullptr) {
    QProcess p;
    // Standard error is merged into the output so that a failing tool's message reaches the
    // caller's warning. A process that does not end within 120 s, or that crashes, gives -1.
    // Output is read only when the caller asks for it.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    if (!p.waitForFinished(120000)) return -1;
    if (out) *out = p.readAll();
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// Rows and a checksum of PROTOCOL up to an ID (all rows when maxId < 0).
struct Digest {
    // rows counts the rows read. maxId is the ID of the last row, which is the largest because the
    // query orders by ID; it stays 0 on an empty result. hash is SHA-1 over the four columns of
    // every row.
    qint64 rows = 0;
    qint64 maxId = 0;
    QByteArray hash;
};
// Ordering by ID makes two databases holding the same rows give the same hash, whatever their
// storage order. Each value is followed by '|', so "ab","c" and "a","bc" hash differently. A
// failed query only warns and returns zero rows with an empty hash, so the caller's comparisons
// then fail.
Digest digestOf(const QSqlDatabase& db, qint64 maxId = -1) {
    Digest d;
    QCryptographicHash h(QCryptographicHash::Sha1);
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // With maxId set, the live table is cut at the copy's last ID. Rows saved after the backup
    // then drop out, and the digest can be compared with the copy's.
    const QString where = maxId >= 0 ? QStringLiteral(" WHERE ID <= %1").arg(maxId) : QString();
    if (!q.exec(QStringLiteral("SELECT ID, ETOS, PROT_AA, THEMA FROM PROTOCOL") + where + QStringLiteral(" ORDER BY ID"))) {
        qWarning("%s", qPrintable(q.lastError().text()));
        return d;
    }
    while (q.next()) {
        ++d.rows;
        d.maxId = q.value(0).toLongLong();
        for (int i = 0; i < 4; ++i) h.addData((q.value(i).toString() + QLatin1Char('|')).toUtf8());
    }
    d.hash = h.result();
    return d;
}

// Another user saving entries, two in each transaction, on its own thread and connection.
class Writer : public QThread {
public:
    // Only the backend, connection string and user are copied, so the thread never touches the
    // TestDatabase object.
    explicit Writer(const TestDatabase& db) : m_backend(db.backend()), m_connStr(db.connStr()), m_user(db.user()) {}
    // Polled once per transaction. The test sets it after the backup, then waits for the thread to
    // end.
    std::atomic<bool> stop{false};
    // Incremented only after a commit of both rows succeeds. The test samples it before and after
    // the backup to know the writer is really saving meanwhile.
    std::atomic<int> commits{0};
    // Written on the writer's thread, read on the test's.
    QString error() const {
        // Locked because setError runs on the writer's thread while the test reads from its own.
        const QMutexLocker locker(&m_mutex);
        return m_error;
    }

protected:
    void run() override {
        // The thread opens a connection of its own, since a Qt SQL connection may only be used by
        // the thread that created it. The inner block ends db and q before removeDatabase, which
        // Qt expects to be called with no handle to the connection left in use.
        const QString name = QStringLiteral("writer");
        {
            const SqlDialect& dialect = SqlDialect::forBackend(m_backend);
            QSqlDatabase db = QSqlDatabase::addDatabase(dialect.driverName(), name);
            const QMap<QString, QString> p = Connection::ParseConnStr(m_connStr);
            // For PostgreSQL the server field is "host:port", split at the colon. SQLite instead
            // gets a 30 s busy timeout, so the writer's inserts wait out the backup's lock rather
            // than failing at once as busy.
            if (m_backend == Backend::PostgreSQL) {
                const QString server = p.value(QStringLiteral("server"));
                db.setHostName(server.section(QLatin1Char(':'), 0, 0));
                db.setPort(server.section(QLatin1Char(':'), 1, 1).toInt());
                db.setUserName(m_user);
                db.setPassword(qEnvironmentVariable("PROTOCOL_TEST_PG_PASSWORD"));
            } else {
                db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=30000"));
            }
            db.setDatabaseName(p.value(QStringLiteral("database")));
            QString why;
            // The dialect's preparation runs only on an open connection. Its reason is appended to
            // the driver's error text, so either side's failure shows up in error().
            if (!db.open() || !dialect.prepare(db, &why)) {
                setError(db.lastError().text() + why);
                return;
            }
            QSqlQuery q(db);
            // Each transaction inserts two rows numbered n*2+k (n=3 gives "Θέμα 6" and "Θέμα 7"),
            // so every subject is distinct. Saves come in pairs, so any consistent snapshot holds
            // an even number of writer rows; backupWhileAnotherUserWrites checks exactly that
            // against fill's even 20000.
            for (int n = 0; !stop; ++n) {
                bool ok = db.transaction();
                for (int k = 0; k < 2 && ok; ++k)
                    ok = q.exec(QStringLiteral("INSERT INTO PROTOCOL (HMEROM, APO, THEMA, MODUSER) "
                                               "VALUES ('2026-03-02', 'Δήμος', 'Θέμα %1', 1)")
                                    .arg(n * 2 + k));
                // A failed insert or commit records the error, rolls back and ends the thread. The
                // test then fails on error() instead of hanging on commits that never come.
                if (ok && db.commit()) {
                    ++commits;
                } else {
                    setError(q.lastError().text());
                    db.rollback();
                    return;
                }
            }
        }
        QSqlDatabase::removeDatabase(name);
    }

private:
    void setError(const QString& text) {
        const QMutexLocker locker(&m_mutex);
        m_error = text;
    }
    Backend m_backend;
    QString m_connStr, m_user;
    // Mutable so that the const error() can lock it.
    mutable QMutex m_mutex;
    QString m_error;
};

bool fill(const ConnectionPtr& conn, int rows) {
    // All rows go into one transaction, so 20000 inserts cost a single commit. The result is false
    // as soon as the begin, any insert or the commit fails.
    if (!conn->BeginTrans()) return false;
    for (int i = 0; i < rows; ++i)
        if (!conn->Execute(QStringLiteral("INSERT INTO PROTOCOL (HMEROM, APO, THEMA, MODUSER) VALUES "
                                          "('2026-01-05', 'Υπουργείο Εσωτερικών', 'Θέμα πρώτης φόρτωσης %1', 1)")
                               .arg(i)))
            return false;
    return conn->CommitTrans();
}

// A fresh PostgreSQL database with the dump restored into it; dropped with the object.
struct Restored {
    // name is also the Qt connection name, so the destructor can remove the connection by it.
    QString name;
    QString host, port;
    QSqlDatabase db;
    explicit Restored(const QString& dump) {
        const QString server = qEnvironmentVariable("PROTOCOL_TEST_PG");
        host = server.section(QLatin1Char(':'), 0, 0);
        port = server.section(QLatin1Char(':'), 1, 1);
        // A random 32-bit suffix, zero-padded to 8 hex digits (0x1a2b gives
        // "kessbo_restore_00001a2b"), keeps concurrent runs on one server apart.
        name = QStringLiteral("kessbo_restore_%1").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
        // template0 is used because PostgreSQL only lets a new database choose its own encoding
        // and collation when it is copied from template0.
        psql(QStringLiteral("CREATE DATABASE %1 ENCODING 'UTF8' LC_CTYPE 'C.UTF-8' LC_COLLATE 'C.UTF-8' TEMPLATE template0")
                 .arg(name));
        QByteArray out;
        // --no-owner makes the restoring user own the objects rather than the roles named in the
        // dump. --exit-on-error turns any partial restore into a nonzero exit code.
        const int rc = run(kPgBin + QStringLiteral("pg_restore"),
                           {QStringLiteral("-h"), host, QStringLiteral("-p"), port, QStringLiteral("-U"), user(),
                            QStringLiteral("--no-owner"), QStringLiteral("--exit-on-error"), QStringLiteral("-d"), name, dump},
                           &out);
        if (rc != 0) qWarning("pg_restore: %s", out.constData());
        db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        db.setHostName(host);
        db.setPort(port.toInt());
        db.setUserName(user());
        db.setDatabaseName(name);
        // On any failure the handle is left invalid, so the test's isOpen check fails with
        // pg_restore's output already in the warnings.
        if (rc != 0 || !db.open()) db = QSqlDatabase();
    }
    ~Restored() {
        // The order matters: the handle is closed and released before removeDatabase, and only
        // then is the database dropped. WITH (FORCE) ends any sessions left on it, and IF EXISTS
        // tolerates a CREATE that never succeeded.
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
        psql(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name));
    }
    static QString user() {
        // Without PROTOCOL_TEST_PG_USER the server's usual superuser name is used.
        const QString u = qEnvironmentVariable("PROTOCOL_TEST_PG_USER");
        return u.isEmpty() ? QStringLiteral("postgres") : u;
    }
    static void psql(const QString& sql) {
        // Connects to the maintenance database postgres, because a database cannot be dropped from
        // a session connected to it. Output and exit code are ignored.
        const QString server = qEnvironmentVariable("PROTOCOL_TEST_PG");
        const QString host = server.section(QLatin1Char(':'), 0, 0), port = server.section(QLatin1Char(':'), 1, 1);
        run(kPgBin + QStringLiteral("psql"), {QStringLiteral("-h"), host, QStringLiteral("-p"), port, QStringLiteral("-U"),
                                             user(), QStringLiteral("-d"), QStringLiteral("postgres"),
                                             QStringLiteral("-c"), sql});
    }
};
// Each configured backend twice, the flag false then true, each row named by its backend and label.
void addBackendFlagRows(const char* flag, const char* whenFalse, const char* whenTrue) {
    // With two configured backends this makes four rows, such as "<tag>, file-size limit" and
    // "<tag>, full disk" for each one. The flag column is named by the caller.
    QTest::addColumn<QString>("backend");
    QTest::addColumn<bool>(flag);
    for (const Backend b : TestDatabase::configuredBackends()) {
        const QString tag = TestDatabase::backendTag(b);
        QTest::addRow("%s, %s", qPrintable(tag), whenFalse) << tag << false;
        QTest::addRow("%s, %s", qPrintable(tag), whenTrue) << tag << true;
    }
}

// Closes the windows ModMain::Main() showed and lets them go, as the program's end does.
void closeKessbo() {
    // Closing alone may only queue deletions. Sending the deferred-delete events runs them now,
    // which is the point where secondCopyRefused expects the single-copy lock to have been
    // released.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* f = qobject_cast<frmActions*>(w)) f->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}


// Gives the folder an access (or default) ACL: its mode's entries and one entry for the user or
// group `id`, with the permissions `perm` and the mask `mask`, in the form the kernel keeps it.
enum AclKind : quint16 { AclUser = 0x02, AclGroup = 0x08 };
// Builds the extended attribute's bytes: a 4-byte header of 2, then 8-byte entries (2-byte tag,
// 2-byte permissions, 4-byte id), all written lowest byte first. Entries go in ascending tag
// order: the owner from mode bits 6-8, the optional named user, the owning group from bits 3-5,
// the optional named group, the mask, and the others from bits 0-2. For mode 0755 with user 65534,
// perm 7 and mask 5, that is 4+5*8 = 44 bytes.
bool setAcl(const QString& path, mode_t mode, AclKind kind, quint32 id, quint16 perm, quint16 mask,
            const char* which = "system.posix_acl_access") {
    QByteArray acl;
    const auto put = [&acl](quint64 v, int bytes) {
        for (int i = 0; i < bytes; ++i) acl += char((v >> (8 * i)) & 0xFF);
    };
    put(2, 4);
    const auto entry = [&](quint16 tag, quint16 p, quint32 who) {
        put(tag, 2);
        put(p, 2);
        put(who, 4);
    };
    // quint32(-1) fills the id of every entry that names no particular user or group.
    entry(0x01, (mode >> 6) & 7, quint32(-1));
    if (kind == AclUser) entry(AclUser, perm, id);
    entry(0x04, (mode >> 3) & 7, quint32(-1));
    if (kind == AclGroup) entry(AclGroup, perm, id);
    // The mask caps what named entries and the owning group actually get. The "acl-masked" rows
    // pass 5 here, so the named user's write bit has no effect.
    entry(0x10, mask, quint32(-1));
    entry(0x20, mode & 7, quint32(-1));
    // Flags 0 creates or replaces the attribute. Passing "system.posix_acl_default" instead sets
    // the ACL that new files in the folder inherit.
    return ::setxattr(QFile::encodeName(path).constData(), which, acl.constData(), size_t(acl.size()), 0) ==
           0;
}
}  // namespace

// Each slot builds its own installation and database, so slots do not depend on one another's
// order. A slot ending in _data feeds rows to the slot of the same name.
class TestKessbo : public QObject {
    Q_OBJECT

private slots:
    // The refusal boxes carry this program title, as refusedBeforeTheBackup checks.
    void initTestCase() { App::SetTitle(QStringLiteral("Kessbo")); }

    // The first tab names the kind of database of the installation typed, and follows the typing.
    void kindNamed_data() {
        // The rows show that the SQL Server wording is the fallback. It appears with the SQLOLEDB
        // provider, with no provider, with a typed section other than Protocol, and with nothing
        // typed.
        QTest::addColumn<QString>("provider");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kind");
        const QString sqlServer = QStringLiteral("μία SQL Server Database. ");
        QTest::newRow("SQLite") << "SQLite" << "Protocol" << "μία SQLite Database, ένα αρχείο σε αυτόν τον υπολογιστή. ";
        QTest::newRow("PostgreSQL") << "PostgreSQL" << "Protocol" << "μία PostgreSQL Database. ";
        QTest::newRow("SQL Server") << "SQLOLEDB" << "Protocol" << sqlServer;
        QTest::newRow("no provider: the system's server") << "" << "Protocol" << sqlServer;
        QTest::newRow("another section") << "SQLite" << "Other" << sqlServer;
        QTest::newRow("nothing typed") << "SQLite" << "" << sqlServer;
    }
    // The connection string is fixed, so only the provider and the typed section choose the
    // sentence. The label changes on setText alone, with no button pressed. The expected text
    // keeps the two blanks before the kind exactly as the form writes them.
    void kindNamed() {
        QFETCH(QString, provider);
        QFETCH(QString, typed);
        QFETCH(QString, kind);
        Installation inst;
        inst.protocol(provider, QStringLiteral("server=localhost;database=/tmp/x.db;"));
        frmActions form;
        form.Init();
        form.txtReg[0]->setText(typed);
        QCOMPARE(form.lblPath[1]->text(),
                 QStringLiteral("Με την επιλογή αυτή, δηλώνετε την ονομασία της Βάσης Δεδομένων της εφαρμογής σας. "
                                "Η βάση αυτή είναι  ") +
                     kind);
    }

    void windowAsGiven() {
        // No Protocol section is written here, so the label shows the SQL Server fallback. The
        // removable-medium target is checked by default.
        Installation inst;
        frmActions form;
        form.Init();
        QCOMPARE(form.windowTitle(), QStringLiteral("Συντήρηση Βάσης Δεδομένων"));
        QCOMPARE(
            form.windowIcon().pixmap(32, 32).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied),
            AppIcons::Draw(AppIcons::Program::Kessbo, 32));
        QCOMPARE(form.SSTab1->currentIndex(), 0);
        QCOMPARE(form.SSTab1->tabText(0), QStringLiteral("Εντοπισμός Βάσης Δεδομένων"));
        QCOMPARE(form.SSTab1->tabText(1), QStringLiteral("&Αντίγραφα Ασφαλείας"));
        QCOMPARE(form.Label2->text(), QStringLiteral("Βάση δεδομένων"));
        QCOMPARE(form.lblPath[1]->text(),
                 QStringLiteral("Με την επιλογή αυτή, δηλώνετε την ονομασία της Βάσης Δεδομένων της εφαρμογής σας. "
                                "Η βάση αυτή είναι  μία SQL Server Database. "));
        QVERIFY(form.optZip[0]->isChecked());
        QCOMPARE(form.optZip[0]->text(), QStringLiteral("Δισκέτα στο drive Α:"));
        QCOMPARE(form.optZip[1]->text(), QStringLiteral("Ο κατάλογος της εφαρμογής (") + inst.appFolder() + ")");
        QCOMPARE(form.lblBackup[1]->text(),
                 QStringLiteral("2. Πατώντας το κουμπί 'Εναρξη' θα δημιουργηθεί ένα συμπιεσμένο (ZIP) αντίγραφο της "
                                "βάσης δεδομένων στον κατάλογο που έχετε επιλέξει παραπάνω."));
        QCOMPARE(form.cmdBackup->text(), QStringLiteral("Έναρξη"));
        QCOMPARE(form.cmdCancel->text(), QStringLiteral("Έξοδος"));
        QCOMPARE(form.gMachine, NetInfo().ComputerName());
        QVERIFY(unnamedInputs(&form).isEmpty());
    }

    // The field is cleared before typing so the typed text does not join the "Protocol" already
    // loaded. gApp_RegMain keeps the text trimmed of its outer blanks. The setting is read only
    // after the form's block has ended.
    void settingsNameRemembered() {
        Installation inst;
        {
            frmActions form;
            form.Init();
            QCOMPARE(form.txtReg[0]->text(), QStringLiteral("Protocol"));
            form.show();
            form.txtReg[0]->clear();
            typeText(form.txtReg[0], QStringLiteral("  Πρωτόκολλο 2 "));
            QCOMPARE(form.gApp_RegMain, QStringLiteral("Πρωτόκολλο 2"));
            form.cmdCancel->click();
            QVERIFY(!form.isVisible());
        }
        QCOMPARE(SettingsStore::GetValue("\\Kessbo", "RegMain", "", true), QStringLiteral("Πρωτόκολλο 2"));
    }

    void secondCopyRefused() {
        Installation inst;
        // A lock folder of its own, so that other runs of this test (or a running Kessbo) do not meet it.
        const QByteArray oldRuntime = qgetenv("XDG_RUNTIME_DIR");
        const bool hadRuntime = qEnvironmentVariableIsSet("XDG_RUNTIME_DIR");
        QTemporaryDir runtime;
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
        // The guard tells an unset variable from an empty one, which qgetenv alone cannot. The
        // caller's XDG_RUNTIME_DIR therefore comes back exactly as it was.
        const auto restore = qScopeGuard([&] { hadRuntime ? qputenv("XDG_RUNTIME_DIR", oldRuntime) : qunsetenv("XDG_RUNTIME_DIR"); });
        QVERIFY(ModMain::Main());
        auto* first = qobject_cast<frmActions*>(QApplication::topLevelWidgets().value(0));
        // The loop leaves the last frmActions among the top-level widgets in first. If there is
        // none, the value(0) cast may be null, and the next check fails.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* f = qobject_cast<frmActions*>(w)) first = f;
        QVERIFY(first && first->isVisible());
        QVERIFY(MsgBoxHook::Log().isEmpty());
        QVERIFY(!ModMain::Main());
        QCOMPARE(MsgBoxHook::Log().size(), 1);
        QCOMPARE(MsgBoxHook::Log().at(0).prompt, QStringLiteral("Η εφαρμογή \"τρέχει\" ήδη!"));
        QCOMPARE(MsgBoxHook::Log().at(0).icon(), int(vb::vbExclamation));
        // The lock goes with the window, not with the process.
        closeKessbo();
        // Main succeeds again once the first window is closed, with no new box. The last check
        // then shows the lock left no file, hidden or not, in the runtime folder.
        QVERIFY(ModMain::Main());
        closeKessbo();
        QCOMPARE(MsgBoxHook::Log().size(), 1);
        QVERIFY(QDir(runtime.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    }

    void archiveName() {
        // Names are the label, a dash, then the date and a six-digit time, all zero-padded:
        // 9:05:07 becomes 090507.
        QCOMPARE(frmActions::ArchiveName("Prot", QDateTime(QDate(2024, 2, 3), QTime(9, 5, 7))),
                 QStringLiteral("Prot-2024-02-03_090507.zip"));
        QCOMPARE(frmActions::ArchiveName("Prot", QDateTime(QDate(2024, 12, 31), QTime(23, 59, 58))),
                 QStringLiteral("Prot-2024-12-31_235958.zip"));
    }

    // A run names its archive by the local time: under a zone other than UTC a name by UTC is off.
    void archiveNamedByLocalTime() {
        // isNull tells an unset TZ from an empty one. tzset runs after each change so the C
        // library reloads the zone the Qt clock reads.
        const QByteArray oldTz = qgetenv("TZ");
        const auto restoreTz = qScopeGuard([&] {
            oldTz.isNull() ? qunsetenv("TZ") : qputenv("TZ", oldTz);
            tzset();
        });
        qputenv("TZ", "Europe/Athens");
        tzset();
        // The zone is two or three hours ahead of UTC depending on the season, so an offset of at
        // least two hours proves the zone really took effect.
        QVERIFY(QDateTime::currentDateTime().offsetFromUtc() >= 2 * 3600);  // the zone is in force
        TestDatabase db(Backend::SQLite);
        QVERIFY(createRegister(db));
        Installation inst;
        inst.protocol(db);
        // Names have one-second precision, so "before" is taken a second early to allow for
        // truncation.
        const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
        runBackup(1);
        const QDateTime after = QDateTime::currentDateTime();
        const QStringList zips = QDir(inst.appFolder()).entryList({"register-*.zip"});
        QCOMPARE(zips.size(), 1);
        // "register-" is 9 characters and the stamp 17: "register-2026-03-02_101500.zip" gives
        // "2026-03-02_101500".
        const QDateTime stamp = QDateTime::fromString(zips.first().mid(9, 17), "yyyy-MM-dd_HHmmss");
        QVERIFY2(stamp >= before && stamp <= after, qPrintable(zips.first()));
    }

    void hostIsThisComputer_data() {
        // Each row pairs a host as typed in a connection string with whether it must count as this
        // machine.
        QTest::addColumn<QString>("host");
        QTest::addColumn<bool>("local");
        const QString machine = NetInfo().ComputerName();
        QTest::newRow("own name, other case") << machine.toUpper() << true;
        QTest::newRow("localhost") << "LocalHost" << true;
        QTest::newRow("dot") << "." << true;
        QTest::newRow("(local)") << "(local)" << true;
        QTest::newRow("loopback with port") << "127.0.0.1:5432" << true;
        QTest::newRow("ipv6 loopback") << "[::1]:5432" << true;
        // A path before the port stands for a local socket folder, so it counts as this machine.
        QTest::newRow("socket folder") << "/var/run/postgresql:5432" << true;
        // Only the first non-loopback IPv4 address is added. On a machine without one this row is
        // simply absent.
        for (const QHostAddress& a : QNetworkInterface::allAddresses())
            if (!a.isLoopback() && a.protocol() == QAbstractSocket::IPv4Protocol) {
                QTest::newRow("own address") << a.toString() << true;
                break;
            }
        QTest::newRow("other host") << "SRV-OTHER" << false;
        // An address from a block reserved for documentation, so it is never one of this
        // machine's.
        QTest::newRow("other address") << "192.0.2.7" << false;
        QTest::newRow("empty") << "" << false;
    }
    void hostIsThisComputer() {
        QFETCH(QString, host);
        QFETCH(bool, local);
        QCOMPARE(KessboPlaces::IsThisComputer(host, NetInfo().ComputerName()), local);
    }

    void databaseLabel() {
        QCOMPARE(KessboPlaces::DatabaseLabel("Prot"), QStringLiteral("Prot"));
        QCOMPARE(KessboPlaces::DatabaseLabel("/srv/Πρωτόκολλο/μητρώο.2024.db"), QStringLiteral("μητρώο.2024"));
        QCOMPARE(KessboPlaces::DatabaseLabel("C:\\data\\Prot.mdf"), QStringLiteral("Prot"));
    }

    // Each failure of steps 3 to 7: its reason in the one box, and nothing written.
    void refusedBeforeTheBackup_data() {
        // The rows show that fields are taken by position: the first must be server, the second
        // database. "Provider=..." in front leaves the server empty. In "server=local;host;..."
        // the second field "host" is not a database, so the database counts as empty.
        QTest::addColumn<QString>("regMain");
        QTest::addColumn<QString>("connStr");
        QTest::addColumn<QString>("reason");
        const QString machine = NetInfo().ComputerName().toUpper();
        QTest::newRow("empty section name") << "" << "server=localhost;database=Prot" << "Δεν βρέθηκαν στοιχεία για την ΒΔ.";
        QTest::newRow("unknown section") << "Άλλο" << "server=localhost;database=Prot" << "Δεν βρέθηκαν στοιχεία για την ΒΔ.";
        QTest::newRow("provider first") << "Protocol" << "Provider=SQLOLEDB;server=localhost;database=Prot"
                                        << "Το όνομα του db Server είναι κενό";
        QTest::newRow("empty server") << "Protocol" << " server = ;database=Prot" << "Το όνομα του db Server είναι κενό";
        QTest::newRow("no second field") << "Protocol" << "server=localhost" << "Το όνομα της database είναι κενό";
        QTest::newRow("empty second field") << "Protocol" << "server=localhost;;database=Prot"
                                            << "Το όνομα της database είναι κενό";
        QTest::newRow("semicolon in the server") << "Protocol" << "server=local;host;database=Prot"
                                                 << "Το όνομα της database είναι κενό";
        // The reason names the server upper-cased and without its instance part:
        // "srv-other\SQLEXPRESS" becomes SRV-OTHER, next to this machine's upper-cased name.
        QTest::newRow("another host") << "Protocol" << "server=srv-other\\SQLEXPRESS;database=Prot"
                                      << "O db Server πρέπει να βρίσκεται σε αυτόν τον υπολογιστή.\r\n"
                                         "dbServer:SRV-OTHER\r\ngMachine:" +
                                             machine;
    }
    void refusedBeforeTheBackup() {
        QFETCH(QString, regMain);
        QFETCH(QString, connStr);
        QFETCH(QString, reason);
        Installation inst;
        // The provider is SQLite throughout, so only the section name and the connection string
        // decide the refusal.
        inst.protocol("SQLite", connStr);
        frmActions form;
        form.Init();
        // The typed section name, not the saved RegMain, picks the section that is read.
        form.txtReg[0]->setText(regMain);
        form.SSTab1->setCurrentIndex(1);
        form.cmdBackup->click();
        QCOMPARE(prompts(), QStringList{kRefused + reason});
        QCOMPARE(MsgBoxHook::Log().at(0).icon(), int(vb::vbCritical));
        QCOMPARE(MsgBoxHook::Log().at(0).title, QStringLiteral("Kessbo"));
        // Only a section that was not found sends the user back to the first tab. Every row checks
        // that the backup folder was never created.
        if (reason.startsWith(QStringLiteral("Δεν βρέθηκαν"))) QCOMPARE(form.SSTab1->currentIndex(), 0);
        QVERIFY(!QFileInfo::exists(inst.backupFolder()));
    }

    // A whole run on each backend while another user keeps saving: the archive holds the one
    // backup file under its name alone, and the backup restores to one consistent state.
    void backupWhileAnotherUserWrites_data() { TestDatabase::addBackendRows(); }
    void backupWhileAnotherUserWrites() {
        TEST_REGISTER(db);
        // 20000 rows make the backup take long enough for the writer's commits to fall during it.
        QVERIFY(fill(db.conn(), 20000));
        Installation inst;
        inst.protocol(db);
        const QString label = KessboPlaces::DatabaseLabel(databaseName(db));
        // Read-only for the owner, so the test shows that the backup replaces the old file even
        // without write permission on it.
        QFile(inst.oldBackup(label)).setPermissions(QFileDevice::ReadOwner);  // replaced even when read-only

        Writer writer(db);
        writer.start();
        // Either the writer has more than ten commits before the backup starts, or it failed
        // early; a failure is reported further on instead of stalling here.
        QTRY_VERIFY(writer.commits > 10 || !writer.error().isEmpty());
        const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
        runBackup(1);
        const int commitsAfter = writer.commits;
        // New commits after the backup returns show the writer was not left blocked by it.
        QTRY_VERIFY(writer.commits > commitsAfter || !writer.error().isEmpty());  // still writing after the backup
        writer.stop = true;
        writer.wait();
        QVERIFY2(writer.error().isEmpty(), qPrintable(writer.error()));

        QCOMPARE(MsgBoxHook::Log().size(), 1);
        const MsgBoxHook::Shown done = MsgBoxHook::Log().at(0);
        QCOMPARE(done.icon(), int(vb::vbInformation));
        QCOMPARE(done.title, QStringLiteral("Δημιουργία Αντιγράφων Ασφαλείας"));
        const QStringList zips = QDir(inst.appFolder()).entryList({label + "-*.zip"});
        QCOMPARE(zips.size(), 1);
        const QString zip = inst.appFolder() + "/" + zips.first();
        // The stamp starts right after the label and its dash, and must fall between just before
        // the run and now.
        const QDateTime stamp = QDateTime::fromString(zips.first().mid(label.size() + 1, 17), "yyyy-MM-dd_HHmmss");
        QVERIFY(stamp >= before && stamp <= QDateTime::currentDateTime());
        QVERIFY2(done.prompt.startsWith("Η διαδικασία ολοκληρώθηκε επιτυχώς!\r\n\r\nΤο Backup αρχείο που "
                                        "δημιουργήθηκε είναι το: " + zip + "\r\nΜέγεθος σε KBytes: "),
                 qPrintable(done.prompt));
        QVERIFY(done.prompt.contains(" -Ποσοστό συμπίεσης: ") && done.prompt.endsWith('%'));

        QByteArray out;
        // -tq tests the archive's integrity. -Z1 then lists entry names only, which must be the
        // bare .bak name with no folder part.
        QCOMPARE(run("unzip", {"-tq", zip}, &out), 0);
        QCOMPARE(run("unzip", {"-Z1", zip}, &out), 0);
        QCOMPARE(out.trimmed(), (label + ".bak").toUtf8());
        const QString bak = inst.backupFolder() + "/" + label + ".bak";
        QFile bakFile(bak);
        QVERIFY(bakFile.open(QIODevice::ReadOnly));
        // -p extracts to standard output, which must equal the .bak on disk byte for byte.
        QCOMPARE(run("unzip", {"-p", zip}, &out), 0);
        QVERIFY(out == bakFile.readAll());
        // The backup folder holds nothing but the .bak, so no temporary is left behind.
        QCOMPARE(QDir(inst.backupFolder()).entryList(QDir::Files), QStringList{label + ".bak"});

        const Digest now = digestOf(db.conn()->database());
        Digest copy;
        // The SQLite copy is opened as a database of its own and must pass integrity_check. The
        // PostgreSQL dump is restored into a fresh database and read from there.
        if (db.backend() == Backend::SQLite) {
            Connection c;
            c.Provider = "SQLite";
            QVERIFY(c.Open("server=localhost;database=" + bak + ";"));
            QSqlQuery q(c.database());
            QVERIFY(q.exec("PRAGMA integrity_check") && q.next());
            QCOMPARE(q.value(0).toString(), QStringLiteral("ok"));
            copy = digestOf(c.database());
        } else {
            Restored restored(bak);
            QVERIFY(restored.db.isOpen());
            copy = digestOf(restored.db);
        }
        // At least the 20000 filled rows plus ten of the writer's two-row saves, which it had made
        // before the backup began.
        QVERIFY(copy.rows >= 20000 + 20);
        QCOMPARE(copy.rows % 2, 0);  // never half of a save
        // Fewer rows than now, because the writer kept saving after the copy was taken.
        QVERIFY(copy.rows < now.rows);
        // The live table cut at the copy's highest ID must match the copy in count and hash, so
        // the copy is one moment's state with no row missing or changed.
        const Digest sameRows = digestOf(db.conn()->database(), copy.maxId);
        QCOMPARE(copy.rows, sameRows.rows);
        QCOMPARE(copy.hash, sameRows.hash);
    }

    // What the installation program writes is what the utility reads: a register on a path with
    // Greek letters and blanks, or on the PostgreSQL server, backed up as it stands.
    void backupOfAnInstallation_data() { TestDatabase::addBackendRows(); }
    void backupOfAnInstallation() {
        Installation inst;
        const bool pg = TestDatabase::currentBackend() == Backend::PostgreSQL;
        // The PostgreSQL database name carries the process id, so parallel runs on one server do
        // not meet. The SQLite name has a blank and Greek letters, like its folder.
        const QString name = pg ? QStringLiteral("kessbo_setup_%1").arg(QCoreApplication::applicationPid())
                                : QStringLiteral("Μητρώο γραφείου");
        QStringList args{"--admin-user", "ADMIN", "--admin-password", "ADMIN1"};
        if (pg)
            args << "--provider" << "PostgreSQL" << "--server" << qEnvironmentVariable("PROTOCOL_TEST_PG") << "--db-user"
                 << Restored::user() << "--database" << name << "--force";
        else
            args << "--database" << inst.dir.filePath("Πρωτόκολλο 2024/" + name + ".db");
        if (!pg) QDir().mkpath(inst.dir.filePath("Πρωτόκολλο 2024"));
        QByteArray out;
        // The setup program writes the settings that Installation's temporary store holds, and the
        // utility then reads them.
        QCOMPARE(run(PROTOCOL_SETUP_EXE, args, &out), 0);
        // Blanks typed around the keys and values by hand change nothing.
        const QString conn = SettingsStore::GetValue("\\Protocol", "ConnStr", "", false);
        QVERIFY(conn.startsWith("server="));
        // "server=a;database=b;" becomes "server = a ; database = b ; ".
        SettingsStore::SaveValue("\\Protocol", "ConnStr", QString(conn).replace("=", " = ").replace(";", " ; "), false);
        runBackup(1);
        // The database is dropped before any check, because a failing QCOMPARE returns at once and
        // would otherwise leave it on the server.
        if (pg) Restored::psql(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name));
        QCOMPARE(MsgBoxHook::Log().size(), 1);
        QVERIFY2(prompts().at(0).startsWith("Η διαδικασία ολοκληρώθηκε επιτυχώς!"), qPrintable(prompts().at(0)));
        // The .bak is named after the database itself.
        QCOMPARE(QDir(inst.backupFolder()).entryList(QDir::Files), QStringList{name + ".bak"});
        QCOMPARE(QDir(inst.appFolder()).entryList({name + "-*.zip"}).size(), 1);
    }

    // A backup that meets a full disk or the file-size limit says so, keeps the previous .bak and
    // leaves no temporary file behind.
    void failedBackupKeepsThePrevious_data() { addBackendFlagRows("fullDisk", "file-size limit", "full disk"); }
    void failedBackupKeepsThePrevious() {
        QFETCH(bool, fullDisk);
        TEST_REGISTER(db);
        // 3000 rows make the backup larger than 16 KiB under either limit.
        QVERIFY(fill(db.conn(), 3000));
        Installation inst;
        inst.protocol(db);
        const QString label = KessboPlaces::DatabaseLabel(databaseName(db));

        // A disk of 16 KiB, the old .bak taking its first 4 KiB.
        QDir().mkpath(inst.backupFolder());
        const QByteArray folder = QFile::encodeName(inst.backupFolder());
        // Mounting needs privilege, so the full-disk row is skipped where it is not allowed. The
        // mount comes before oldBackup, so the "OLD" file sits on the small disk itself.
        if (fullDisk &&
            ::mount("tmpfs", folder.constData(), "tmpfs", MS_NOSUID | MS_NODEV, "size=16k,mode=0700") != 0)
            QSKIP(qPrintable(QStringLiteral("no small file system can be mounted here: ") +
                             qt_error_string(errno)));
        // MNT_DETACH detaches the mount even if something still holds a file there, so the guard
        // cannot fail on a busy folder.
        const auto unmount = qScopeGuard([&] {
            if (fullDisk) ::umount2(folder.constData(), MNT_DETACH);
        });
        const QString bak = inst.oldBackup(label);

        // A file-size limit of 16 KiB: writes beyond it fail (EFBIG) as on a full disk.
        std::signal(SIGXFSZ, SIG_IGN);
        // Exceeding RLIMIT_FSIZE raises SIGXFSZ, which ends the process by default. With the
        // signal ignored, the write fails with EFBIG. The limit is inherited by programs started
        // during the run, such as pg_dump.
        rlimit saved{};
        getrlimit(RLIMIT_FSIZE, &saved);
        rlimit small = saved;
        small.rlim_cur = 16 * 1024;
        if (!fullDisk) setrlimit(RLIMIT_FSIZE, &small);
        runBackup(1);
        // Restored right after the run, so the test's own file checks are not held to 16 KiB.
        setrlimit(RLIMIT_FSIZE, &saved);

        QCOMPARE(MsgBoxHook::Log().size(), 1);
        const MsgBoxHook::Shown box = MsgBoxHook::Log().at(0);
        // Both rows must give the same reason, naming the .bak that was kept.
        QCOMPARE(box.prompt,
                 "b3 Δεν δημιουργήθηκε με το Αντίγραφο Ασφαλείας.\r\nΑιτία: 61 - Δεν υπάρχει αρκετός "
                 "ελεύθερος χώρος στο δίσκο: " +
                     bak);
        QCOMPARE(box.icon(), int(vb::vbInformation));
        QFile kept(bak);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("OLD"));
        // Hidden entries are listed too, so a leftover temporary would show. The empty app folder
        // shows that no archive was made.
        QCOMPARE(QDir(inst.backupFolder()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{label + ".bak"});
        QVERIFY(QDir(inst.appFolder()).entryList(QDir::Files).isEmpty());
    }

    // With the usual umask 022, the .bak (and its temporary), the archive and its entry are the
    // owner's alone, or the group's too when the register is shared through its group; another
    // user cannot read a private archive even through open folders.
    void backupFilesArePrivate_data() {
        QTest::addColumn<bool>("shared");
        QTest::newRow("private register") << false;
        QTest::newRow("register shared with its group") << true;
    }
    void backupFilesArePrivate() {
        QFETCH(bool, shared);
        // Under umask 022, files made without Kessbo's own care would be 0644. The guard restores
        // the caller's mask.
        const mode_t savedMask = ::umask(022);
        const auto restoreMask = qScopeGuard([&] { ::umask(savedMask); });
        TestDatabase db(Backend::SQLite);
        QVERIFY(createRegister(db));
        const QString file = databaseName(db);
        const gid_t nogroup = 65534;
        // A shared register is 0660 and belongs to the group nogroup. Changing the group needs
        // this user to belong to it, or to have privilege.
        QCOMPARE(::chmod(QFile::encodeName(file).constData(), shared ? 0660 : 0600), 0);
        if (shared) QCOMPARE(::chown(QFile::encodeName(file).constData(), uid_t(-1), nogroup), 0);
        Installation inst;
        inst.protocol(db);
        // Folders whose default ACL would give the user nobody what they make: nothing reaches the
        // backup or the archive.
        QVERIFY(QDir().mkpath(inst.backupFolder()));
        // A default ACL granting nobody rwx would hand new files an access ACL. The checks below
        // show that the .bak and the archive carry none.
        for (const QString& f : {inst.backupFolder(), inst.appFolder()})
            QVERIFY(setAcl(f, 0700, AclUser, 65534, 7, 7, "system.posix_acl_default"));
        runBackup(1);
        QVERIFY2(prompts().value(0).startsWith("Η διαδικασία ολοκληρώθηκε επιτυχώς!"),
                 qPrintable(prompts().value(0)));
        const QString bak = inst.backupFolder() + "/register.bak";
        const QStringList zips = QDir(inst.appFolder()).entryList({"register-*.zip"});
        QCOMPARE(zips.size(), 1);
        const QString zip = inst.appFolder() + "/" + zips.first();
        const int mode = shared ? 0660 : 0600;
        for (const QString& f : {bak, zip}) {
            QCOMPARE(int(FileModes::ModeOf(f)), mode);
            // A size query answers below zero when the attribute is absent.
            QVERIFY(::getxattr(QFile::encodeName(f).constData(), "system.posix_acl_access", nullptr, 0) < 0);
            QCOMPARE(QFileInfo(f).groupId() == nogroup, shared);
        }
        QByteArray out;
        // zipinfo prints each entry's stored Unix mode, so the permissions inside the archive are
        // checked as well as the file's.
        QCOMPARE(run("zipinfo", {zip}, &out), 0);
        QVERIFY2(out.contains(shared ? "-rw-rw---- " : "-rw------- "), out.constData());

        // The temporary .bak is private while the backup writes it.
        QList<int> seen;
        // Backup_db is called directly with a Progress callback. Each progress report scans the
        // whole temporary folder for *.tmp files and records their modes, which must all be 0600
        // even for a shared register.
        cls_SQLServer sql(Backend::SQLite);
        sql.Sharing = FileModes::SharingOf(file);
        sql.Progress = [&](qint64, qint64) {
            QDirIterator it(inst.dir.path(), {"*.tmp"}, QDir::Files | QDir::Hidden,
                            QDirIterator::Subdirectories);
            while (it.hasNext()) seen << int(FileModes::ModeOf(it.next()));
        };
        QVERIFY(sql.Backup_db("localhost", "", file, inst.dir.filePath("again.bak"), ""));
        // A non-empty list shows the callback ran while a temporary existed.
        QVERIFY(!seen.isEmpty());
        QCOMPARE(seen, QList<int>(seen.size(), 0600));

        if (shared) return;
        // The other-user check runs only for a private register, and only where runuser can start
        // a process as nobody.
        if (run("runuser", {"-u", "nobody", "--", "true"}) != 0)
            QSKIP("cannot run as another user here; modes checked");
        // Open folders all the way: only the archive's own mode may keep it from others.
        for (QString d = inst.appFolder(); d != QDir::rootPath() && d != QDir::tempPath();
             d = QFileInfo(d).absolutePath())
            QFile(d).setPermissions(QFile(d).permissions() | QFileDevice::ExeOther | QFileDevice::ReadOther);
        // The control file is made under umask 022, so it is 0644. If nobody cannot read it, the
        // folders are still closed to that user, and the archive check would prove nothing.
        QFile control(inst.appFolder() + "/open.txt");
        QVERIFY(control.open(QIODevice::WriteOnly) && control.write("x") == 1);
        control.close();
        if (run("runuser", {"-u", "nobody", "--", "cat", control.fileName()}) != 0)
            QSKIP("the other user cannot reach this temporary folder; modes checked");
        // With every folder open, only the archive's own mode can stop nobody from reading it.
        QVERIFY(run("runuser", {"-u", "nobody", "--", "cat", zip}) != 0);
    }

    // A fresh installation under the usual umask 022: the backup folder Kessbo makes is its user's
    // alone, and the .bak's temporary is private while it is written.
    void freshInstallationUnderUsualUmask() {
        const mode_t savedMask = ::umask(022);
        const auto restoreMask = qScopeGuard([&] { ::umask(savedMask); });
        TestDatabase db(Backend::SQLite);
        QVERIFY(createRegister(db));
        Installation inst;
        inst.protocol(db);
        // The folder must not exist yet, so its mode is the one Kessbo gives it when making it.
        QVERIFY(!QFileInfo::exists(inst.backupFolder()));
        QList<int> tempModes;
        QTimer watch;
        // A zero-interval timer fires on each turn of the event loop. It therefore samples the
        // temporaries only while the backup flow processes events.
        watch.setInterval(0);
        connect(&watch, &QTimer::timeout, [&] {
            QDirIterator it(inst.backupFolder(), {"*.tmp"}, QDir::Files | QDir::Hidden,
                            QDirIterator::Subdirectories);
            while (it.hasNext()) tempModes << int(FileModes::ModeOf(it.next()));
        });
        watch.start();
        runBackup(1);
        watch.stop();
        QVERIFY2(prompts().value(0).startsWith("Η διαδικασία ολοκληρώθηκε επιτυχώς!"),
                 qPrintable(prompts().value(0)));
        // Made by Kessbo under umask 022, the backup folder is 0700 rather than 0755.
        QCOMPARE(int(FileModes::ModeOf(inst.backupFolder())), 0700);
        QVERIFY(!tempModes.isEmpty());
        QCOMPARE(tempModes, QList<int>(tempModes.size(), 0600));
    }

    // A backup folder, or the archive's folder, that another user could rename in (everyone or a
    // group with another member without the sticky bit, an ACL entry, another owner, a folder above
    // it) is refused with its reason before anything is written; the sticky bit (as /tmp has), a
    // group of this user's alone or an ACL entry its mask keeps from writing are no such folder.
    void folderOthersCanRenameIn_data() {
        // An empty sentence and remedy mean the backup must succeed. The other rows name the
        // refusal's wording and its suggested remedy.
        QTest::addColumn<bool>("archive");  // the program's folder rather than the backup folder
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("how");  // "group", "acl-user", "acl-group", "acl-masked", "owner", "above"
        QTest::addColumn<QString>("sentence");
        QTest::addColumn<QString>("remedy");
        const QString all = "επιτρέπει σε κάθε χρήστη να σβήνει και να αντικαθιστά αρχεία του";
        const QString group =
            "επιτρέπει στα μέλη της ομάδας «nogroup» να σβήνουν και να αντικαθιστούν αρχεία του";
        const QString aclUser =
            "επιτρέπει με καταχώριση ACL στον χρήστη «nobody» να σβήνει και να αντικαθιστά αρχεία του";
        const QString aclGroup =
            "επιτρέπει με καταχώριση ACL στα μέλη της ομάδας «nogroup» να σβήνουν και να "
            "αντικαθιστούν αρχεία του";
        const QString owner =
            "ανήκει στον χρήστη «nobody», που μπορεί να σβήνει και να αντικαθιστά αρχεία του";
        const QString chmodO = "Αφαιρέστε την εγγραφή από τους άλλους χρήστες (chmod o-w)";
        const QString chmodG = "Αφαιρέστε την εγγραφή από την ομάδα (chmod g-w)";
        const QString chown = "Κάντε τον φάκελο δικό σας (chown)";
        for (const bool archive : {false, true}) {
            const char* where = archive ? "archive folder" : "backup folder";
            QTest::addRow("%s 0777", where) << archive << 0777 << "" << all << chmodO;
            QTest::addRow("%s 0775, a group with another member", where)
                << archive << 0775 << "group" << group << chmodG;
            QTest::addRow("%s 0755, ACL write for another user", where)
                << archive << 0755 << "acl-user" << aclUser
                << "Αφαιρέστε την καταχώριση ACL (setfacl -x u:nobody)";
            QTest::addRow("%s owned by another user", where) << archive << 0755 << "owner" << owner << chown;
            QTest::addRow("%s under a folder open to all", where)
                << archive << 0700 << "above" << all << chmodO;
        }
        // 0773 leaves the group without write, so only the others' write bit refuses the folder.
        QTest::newRow("backup folder 0773") << false << 0773 << "" << all << chmodO;
        QTest::newRow("backup folder 0755, ACL write for a group")
            << false << 0755 << "acl-group" << aclGroup
            << "Αφαιρέστε την καταχώριση ACL (setfacl -x g:nogroup)";
        // The sticky bit lets only a file's owner rename or remove it, so these rows must be
        // accepted.
        QTest::newRow("backup folder 1777") << false << 01777 << ""
                                            << ""
                                            << "";
        QTest::newRow("backup folder 1775, a group with another member") << false << 01775 << "group"
                                                                         << ""
                                                                         << "";
        // No chown here, so the folder keeps this user's own group.
        QTest::newRow("backup folder 0775, this user's group") << false << 0775 << ""
                                                               << ""
                                                               << "";
        QTest::newRow("backup folder 0755, ACL write masked") << false << 0755 << "acl-masked"
                                                              << ""
                                                              << "";
        QTest::newRow("archive folder 1777") << true << 01777 << ""
                                             << ""
                                             << "";
    }
    void folderOthersCanRenameIn() {
        QFETCH(bool, archive);
        QFETCH(int, mode);
        QFETCH(QString, how);
        QFETCH(QString, sentence);
        QFETCH(QString, remedy);
        TestDatabase db(Backend::SQLite);
        QVERIFY(createRegister(db));
        Installation inst;
        inst.protocol(db);
        const QString above = inst.dir.filePath("open");
        // "above" puts the folder inside a 0777 folder named open. The archive folder moves
        // through App::SetPath and the backup folder through its setting, so the refusal comes
        // from the parent folder.
        QString folder = archive ? inst.appFolder() : inst.backupFolder();
        if (how == "above") {
            folder = above + (archive ? "/app" : "/dbBackup");
            QVERIFY(QDir().mkpath(above));
            QCOMPARE(::chmod(QFile::encodeName(above).constData(), 0777), 0);
            if (archive)
                App::SetPath(folder);
            else
                SettingsStore::SaveValue("\\Kessbo", "BackupFolder", folder, false);
        }
        QVERIFY(QDir().mkpath(folder));
        const QByteArray path = QFile::encodeName(folder);
        const uid_t nobody = 65534;
        const gid_t nogroup = 65534;  // nobody's own group
        // The mode goes on first. A group or owner change, or an ACL built from that same mode,
        // then adds the one way in that the row tests.
        QCOMPARE(::chmod(path.constData(), mode_t(mode)), 0);
        if (how == "group") QCOMPARE(::chown(path.constData(), uid_t(-1), nogroup), 0);
        if (how == "owner") QCOMPARE(::chown(path.constData(), nobody, gid_t(-1)), 0);
        // acl-masked grants nobody rwx but sets mask 5, so the named write is not in force and the
        // folder must be accepted.
        if (how.startsWith("acl"))
            QVERIFY2(setAcl(folder, mode_t(mode), how == "acl-group" ? AclGroup : AclUser, 65534, 7,
                            how == "acl-masked" ? 5 : 7),
                     qPrintable(qt_error_string(errno)));
        runBackup(1);
        if (sentence.isEmpty()) {
            QVERIFY2(prompts().value(0).startsWith("Η διαδικασία ολοκληρώθηκε επιτυχώς!"),
                     qPrintable(prompts().value(0)));
            return;
        }
        // The refusal names the folder by its role. For "above" it names the open parent as the
        // folder the other one lies in.
        const QString role = archive ? "φάκελος του αρχείου ZIP " : "φάκελος των αντιγράφων ";
        const QString named =
            how == "above"
                ? QString("Ο φάκελος " + above + ", μέσα στον οποίο βρίσκεται ο " + role + folder + ",")
                : QString("Ο " + role + folder);
        // The remedy ends with the other choice: the removable medium for the archive, or another
        // BackupFolder for the .bak.
        QCOMPARE(prompts(), QStringList{kRefused + named + " " + sentence +
                                        ": ένας άλλος χρήστης θα μπορούσε να αντικαταστήσει " +
                                        (archive ? "το αρχείο ZIP. " : "το αντίγραφο. ") + remedy + " ή " +
                                        (archive ? "επιλέξτε «Δισκέτα στο drive Α:»."
                                                 : "ορίστε άλλον φάκελο (BackupFolder).")});
        // Hidden entries are listed too, so no private folder or temporary was made in any of the
        // three folders.
        for (const QString& f : {inst.backupFolder(), inst.appFolder(), folder})
            QVERIFY2(QDir(f).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty(),
                     qPrintable(f));
    }

    // Another user who could rename in the backup folder puts a fake of theirs at the finished
    // .bak's name before the archive is made: the archive still holds the backup Kessbo wrote.
    void archiveHoldsTheBackupItWrote_data() { TestDatabase::addBackendRows(); }
    void archiveHoldsTheBackupItWrote() {
        TEST_REGISTER(db);
        Installation inst;
        inst.protocol(db);
        const QString label = KessboPlaces::DatabaseLabel(databaseName(db));
        // The finished .bak's path, whose name the fake will take.
        const QString bak = inst.backupFolder() + "/" + label + ".bak";
        const QString fake = inst.dir.filePath("fake");
        QFile f(fake);
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write("FAKE") == 4);
        f.close();
        // The moment after the .bak is in place and before the archive is written (done here as
        // this user, who may rename in any folder).
        PrivateFolder::AfterMake() = [&](const QString& path) {
            // AfterMake is called with each private folder Kessbo makes. On the archive's folder,
            // the .bak is already finished, so the fake is renamed over its name at that point.
            if (path.contains("/.kessbo-zip-"))
                QCOMPARE(::rename(QFile::encodeName(fake).constData(), QFile::encodeName(bak).constData()),
                         0);
        };
        // The hook is cleared however the test ends, so later tests run without it.
        const auto unhook = qScopeGuard([] { PrivateFolder::AfterMake() = nullptr; });
        runBackup(1);
        QVERIFY2(prompts().value(0).startsWith("Η διαδικασία ολοκληρώθηκε επιτυχώς!"),
                 qPrintable(prompts().value(0)));
        QVERIFY(!QFileInfo::exists(fake));  // the fake took the .bak's name
        const QStringList zips = QDir(inst.appFolder()).entryList({label + "-*.zip"});
        QCOMPARE(zips.size(), 1);
        QByteArray out;
        QCOMPARE(run("unzip", {"-p", inst.appFolder() + "/" + zips.first()}, &out), 0);
        // The archive must begin with the SQLite header or pg_dump's "PGDMP" mark, not "FAKE". Its
        // contents come from the backup Kessbo wrote, not from whatever the name holds when
        // archiving.
        QVERIFY2(out.startsWith(db.backend() == Backend::SQLite ? QByteArray("SQLite format 3") : "PGDMP"),
                 out.left(16).constData());
    }

    // The backup's private folder is not this user's alone when it is opened (another folder was
    // put in its place after it was made): the backup is refused, nothing is written, the old
    // .bak stays and the folder found there is left as it is.
    void privateFolderReplaced_data() {
        addBackendFlagRows("otherOwner", "a folder of mode 0755", "another user's folder");
    }
    void privateFolderReplaced() {
        QFETCH(bool, otherOwner);
        TEST_REGISTER(db);
        Installation inst;
        inst.protocol(db);
        const QString label = KessboPlaces::DatabaseLabel(databaseName(db));
        const QString bak = inst.oldBackup(label);
        QString swapped;
        // Only the dump's private folder is replaced. The made folder is moved out to inst.dir,
        // and a new folder takes its path: 0755, or 0700 and owned by nobody, which needs
        // privilege.
        PrivateFolder::AfterMake() = [&](const QString& path) {
            if (!path.contains("/.kessbo-dump-")) return;
            swapped = path;
            QVERIFY(QFile::rename(path, inst.dir.filePath("made")));
            QVERIFY(QDir().mkdir(path));
            const QByteArray name = QFile::encodeName(path);
            QCOMPARE(::chmod(name.constData(), otherOwner ? 0700 : 0755), 0);
            if (otherOwner) QCOMPARE(::chown(name.constData(), 65534, 65534), 0);
        };
        const auto unhook = qScopeGuard([] { PrivateFolder::AfterMake() = nullptr; });
        runBackup(1);
        // Reason 70 names the swapped path, and that box is the only one.
        QCOMPARE(prompts(),
                 QStringList{"b3 Δεν δημιουργήθηκε με το Αντίγραφο Ασφαλείας.\r\nΑιτία: 70 - Ο "
                             "προσωρινός φάκελος " +
                             swapped + " αντικαταστάθηκε από φάκελο που δεν είναι μόνο δικός σας."});
        QFile kept(bak);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("OLD"));
        // Only the swapped folder and the old .bak remain. The moved original sits outside, in
        // inst.dir, and the app folder stays empty, so no archive was made.
        QCOMPARE(QDir(inst.backupFolder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 (QStringList{QFileInfo(swapped).fileName(), label + ".bak"}));
        // The swapped-in folder is left as found: empty and not removed.
        QVERIFY(QDir(swapped).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
        QVERIFY(QDir(inst.appFolder())
                    .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
                    .isEmpty());
    }

    // A server of the test's own that asks for passwords (scram-sha-256): the backup logs in with
    // the installation's password, which no process shows on its command line. In a backup folder
    // open to all (with the sticky bit), the user nobody put a link where the .bak goes, and the
    // temporary's folder is swapped just before pg_dump starts: nothing of the dump reaches
    // nobody's file and no file of this user's is overwritten.
    void postgresBackupWithAPassword() {
        const QString why = OwnCluster::unavailable();
        if (!why.isEmpty()) QSKIP(qPrintable(why));
        // When runuser works, the link and the receiving file are planted as nobody; otherwise
        // they are planted as this user.
        const bool asNobody = run("runuser", {"-u", "nobody", "--", "true"}) == 0;
        OwnCluster cluster;
        QVERIFY(cluster.init());
        QVERIFY(cluster.start());
        // A random 64-bit value in base 36, so no fixed password can appear on any command line by
        // chance.
        const QString password = QStringLiteral("Pw-%1").arg(QRandomGenerator::global()->generate64(), 0, 36);
        const QString server = cluster.connStr().section(';', 0, 0).mid(7);
        {
            Connection c;
            c.Provider = "PostgreSQL";
            QVERIFY(c.Open(cluster.connStr(), "postgres", ""));
            // Roles and data are made while the cluster still lets postgres in without a password.
            // Passwords are required only from the restart below.
            QVERIFY(c.Execute("CREATE ROLE kessbo_owner LOGIN SUPERUSER PASSWORD '" + password + "'"));
            QVERIFY(c.Execute("CREATE DATABASE pwdb OWNER kessbo_owner"));
            c.Close();
            Connection d;
            d.Provider = "PostgreSQL";
            QVERIFY(d.Open("server=" + server + ";database=pwdb;", "postgres", ""));
            // Enough rows for pg_dump to run a while.
            QVERIFY(
                d.Execute("CREATE TABLE t AS SELECT g, md5(g::text) AS h FROM generate_series(1, 400000) g"));
            d.Close();
        }
        // The new password rule takes effect through the stop and start that follow.
        QVERIFY(cluster.requirePasswords());
        QVERIFY(cluster.stop());
        QVERIFY(cluster.start());

        Installation inst;
        inst.protocol("PostgreSQL", "server=" + server + ";database=pwdb;", "kessbo_owner", password);
        // Open folders down to the backup folder, which every user may write in.
        for (QString d = inst.dir.path(); d != QDir::rootPath() && d != QDir::tempPath();
             d = QFileInfo(d).absolutePath())
            QFile(d).setPermissions(QFile(d).permissions() | QFileDevice::ExeOther);
        QVERIFY(QDir().mkpath(inst.backupFolder()));
        QCOMPARE(::chmod(QFile::encodeName(inst.backupFolder()).constData(), 01777), 0);
        const QString bak = inst.backupFolder() + "/pwdb.bak";
        // A file of the backing-up user's own, and one of nobody's that would receive the dump.
        const QString mine = inst.dir.filePath("mine.txt"), loot = inst.backupFolder() + "/loot";
        QFile m(mine);
        QVERIFY(m.open(QIODevice::WriteOnly) && m.write("MINE") == 4);
        m.close();
        // nobody's file that would receive the dump, and its link where the .bak is to go.
        const QByteArray plant =
            "F=\"$1\"; : > \"$F/loot\"; chmod 666 \"$F/loot\"; ln -s \"$2\" \"$F/pwdb.bak\"\n";
        // The temporary's folder swapped for one holding a link to that file, as another user could in
        // a folder without protection (here done as this user, who may in any folder).
        const QByteArray swap =
            "F=\"$1\"; for d in \"$F\"/.kessbo-dump-*; do\n"
            "  mv \"$d\" \"$F/.gone\" && mkdir \"$d\" && ln -s \"$F/loot\" \"$d/pwdb.bak.tmp\"\n"
            "done\n";
        // The swap comes just before pg_dump starts, where a run that reopens the file by name would
        // follow it: pg_dump here swaps, then runs the server's own pg_dump.
        QTemporaryDir root;
        // The fake install root links to the real postgres and pg_isready. Only pg_dump is a
        // script: it runs the swap and then execs the real pg_dump with the same arguments,
        // keeping its process id.
        QVERIFY(QDir().mkpath(root.filePath("15/bin")));
        for (const char* name : {"postgres", "pg_isready"})
            QVERIFY(QFile::link(kPgBin + name, root.filePath(QString("15/bin/") + name)));
        QFile dumpScript(root.filePath("15/bin/pg_dump"));
        // In sh -c, "sh" becomes $0 and the backup folder $1, which is the F the swap script
        // reads.
        const QByteArray script = "#!/bin/sh\nsh -c \"$KESSBO_SWAP\" sh \"$KESSBO_FOLDER\"\nexec " +
                                  QFile::encodeName(kPgBin) + "pg_dump \"$@\"\n";
        QVERIFY(dumpScript.open(QIODevice::WriteOnly) && dumpScript.write(script) == script.size());
        dumpScript.close();
        QVERIFY(dumpScript.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                          QFileDevice::ExeOwner));
        const QString savedRoot = PgServer::InstallRoot();
        // The guard restores the install root and removes both variables however the test ends.
        PgServer::InstallRoot() = root.path();
        qputenv("KESSBO_SWAP", swap);
        qputenv("KESSBO_FOLDER", QFile::encodeName(inst.backupFolder()));
        const auto restore = qScopeGuard([&] {
            PgServer::InstallRoot() = savedRoot;
            for (const char* v : {"KESSBO_SWAP", "KESSBO_FOLDER"}) qunsetenv(v);
        });
        // $0 is "sh", $1 the backup folder and $2 mine.txt, as the plant script expects.
        const QStringList planting{"-c", plant, "sh", inst.backupFolder(), mine};
        QCOMPARE(asNobody ? run("runuser", QStringList{"-u", "nobody", "--", "sh"} + planting)
                          : run("sh", planting),
                 0);

        bool sawDump = false;
        QStringList shown;
        QTimer watch;
        watch.setInterval(0);
        // Each turn of the event loop scans every process's command line. One naming pg_dump shows
        // the dump was seen running; any holding the password is recorded. Arguments are
        // NUL-separated, so they are joined with blanks for the message.
        connect(&watch, &QTimer::timeout, [&] {
            for (const QString& pid : QDir("/proc").entryList({"[0-9]*"}, QDir::Dirs)) {
                QFile f("/proc/" + pid + "/cmdline");
                if (!f.open(QIODevice::ReadOnly)) continue;
                const QByteArray cmd = f.readAll();
                if (cmd.contains("pg_dump")) sawDump = true;
                if (cmd.contains(password.toUtf8())) shown << QString::fromUtf8(cmd).replace('\0', ' ');
            }
        });
        watch.start();
        runBackup(1);
        watch.stop();
        QVERIFY2(prompts().value(0).startsWith("Η διαδικασία ολοκληρώθηκε επιτυχώς!"),
                 qPrintable(prompts().value(0)));
        QVERIFY(sawDump);
        QVERIFY2(shown.isEmpty(), qPrintable(shown.join('\n')));
        // The .bak is the dump, a regular file of this user's alone, where a link stood.
        QFileInfo b(bak);
        // More than a million bytes from the 400000-row table. It is a real file, not the planted
        // link.
        QVERIFY(!b.isSymLink() && b.isFile() && b.size() > 1000000);
        QCOMPARE(int(FileModes::ModeOf(bak)), 0600);
        QFile dump(bak);
        QVERIFY(dump.open(QIODevice::ReadOnly));
        QCOMPARE(dump.read(5), QByteArray("PGDMP"));
        QVERIFY(QFileInfo::exists(inst.backupFolder() + "/.gone"));  // the swap took place
        // mine.txt still holds its four bytes and loot is still empty, so the dump went to
        // neither.
        QCOMPARE(QFileInfo(mine).size(), qint64(4));
        QCOMPARE(QFileInfo(loot).size(), qint64(0));
    }

    // What the start removes: the temporaries of an unfinished run, never a finished archive or
    // volume, the .bak itself or a file of the user's own.
    void leftoverNames_data() {
        // A name counts as a leftover only in the full shape a run gives it. The user's
        // look-alikes, with another suffix, extra text or no timestamp, are kept.
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("removed");
        QTest::newRow("the .bak's temporary") << "register.bak.Ab12Cd.tmp" << true;
        QTest::newRow("the deflated stream") << ".kessbo-Ab12Cd.deflate" << true;
        QTest::newRow("libzip's unfinished archive") << "db-2026-12-11_101500.zip.Ab12Cd" << true;
        QTest::newRow("a volume in progress") << "db-2026-12-11_101500.z01.tmp" << true;
        QTest::newRow("a finished archive") << "db-2026-12-11_101500.zip" << false;
        QTest::newRow("a finished volume") << "db-2026-12-11_101500.z01" << false;
        QTest::newRow("a finished volume, two digits") << "db-2026-12-11_101500.z12" << false;
        QTest::newRow("the .bak") << "db.bak" << false;
        QTest::newRow("a user's temporary file") << "notes.tmp" << false;
        QTest::newRow("a user's .bak copy") << "register.bak.old.tmp" << false;
        QTest::newRow("a user's archive copy") << "db-2026-12-11_101500 (2).zip" << false;
        QTest::newRow("an archive of another name") << "notes.zip.Ab12Cd" << false;
    }
    void leftoverNames() {
        QFETCH(QString, name);
        QFETCH(bool, removed);
        QCOMPARE(Leftovers::IsLeftover(name), removed);
    }

    // A start with finished archives in the program's folder and on the medium, and an unfinished
    // backup's and archive's private folders: only the unfinished is removed, never a folder of the
    // user's whose name only holds a private folder's.
    void startKeepsFinishedArchives() {
        Installation inst;
        QVERIFY(QDir().mkpath(inst.backupFolder() + "/.kessbo-dump-Ab12Cd"));
        // Names that only contain a private folder's name: one with text before it, one with a
        // seventh character in its random part. Both must be kept with their contents.
        const QStringList users{"keep.kessbo-dump-Ab12Cd", ".kessbo-dump-Ab12Cd7"};
        for (const QString& d : users) QVERIFY(QDir().mkpath(inst.backupFolder() + "/" + d));
        QVERIFY(QDir().mkpath(inst.appFolder() + "/.kessbo-zip-Xy98Zw"));
        const QStringList finished{"db-2026-12-11_101500.zip", "db-2026-12-11_101500.z01",
                                   "db-2026-12-11_101500.z02"};
        const auto write = [](const QString& path) {
            QFile f(path);
            return f.open(QIODevice::WriteOnly) && f.write("x") == 1;
        };
        for (const QString& folder : {inst.appFolder(), inst.floppy()})
            for (const QString& f : finished) QVERIFY(write(folder + "/" + f));
        // An unfinished archive next to the finished ones, plus a private archive folder holding
        // both a finished-looking and an unfinished zip. The whole folder goes.
        QVERIFY(write(inst.appFolder() + "/db-2026-12-11_101500.zip.Xy98Zw"));
        QVERIFY(write(inst.backupFolder() + "/db.bak"));
        QVERIFY(write(inst.backupFolder() + "/.kessbo-dump-Ab12Cd/db.bak.tmp"));
        for (const QString& d : users) QVERIFY(write(inst.backupFolder() + "/" + d + "/db.bak.tmp"));
        QVERIFY(write(inst.appFolder() + "/.kessbo-zip-Xy98Zw/db-2026-12-11_101501.zip"));
        QVERIFY(write(inst.appFolder() + "/.kessbo-zip-Xy98Zw/db-2026-12-11_101501.zip.Ab12Cd"));
        const QByteArray oldRuntime = qgetenv("XDG_RUNTIME_DIR");
        QTemporaryDir runtime;
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
        // A fresh runtime folder gives this start its own lock. The variable is put back before
        // any check, so a failing check cannot leave it changed.
        const bool started = ModMain::Main();
        oldRuntime.isNull() ? qunsetenv("XDG_RUNTIME_DIR") : qputenv("XDG_RUNTIME_DIR", oldRuntime);
        QVERIFY(started);
        closeKessbo();
        const auto all = [](const QString& folder) {
            return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        };
        QStringList sorted = finished;
        sorted.sort();
        QCOMPARE(all(inst.appFolder()), sorted);
        QCOMPARE(all(inst.floppy()), sorted);
        // The private dump folder is gone with its temporary. The .bak and the user's two
        // look-alike folders remain.
        QCOMPARE(all(inst.backupFolder()),
                 (QStringList{".kessbo-dump-Ab12Cd7", "db.bak", "keep.kessbo-dump-Ab12Cd"}));
        for (const QString& d : users)
            QCOMPARE(all(inst.backupFolder() + "/" + d), QStringList{"db.bak.tmp"});
    }

    // In a folder another user can rename in, what looks like a leftover may stand for something
    // else by the time it is removed: the start leaves such a folder alone.
    void startLeavesFoldersOthersCanRenameIn() {
        Installation inst;
        QVERIFY(QDir().mkpath(inst.backupFolder() + "/.kessbo-dump-Ab12Cd"));
        QFile left(inst.backupFolder() + "/.kessbo-dump-Ab12Cd/db.bak.tmp");
        QVERIFY(left.open(QIODevice::WriteOnly) && left.write("x") == 1);
        left.close();
        // With write for all, the backup folder is one another user could rename in, so the start
        // must not remove anything from it.
        QVERIFY(::chmod(QFile::encodeName(inst.backupFolder()).constData(), 0777) == 0);
        const QByteArray oldRuntime = qgetenv("XDG_RUNTIME_DIR");
        QTemporaryDir runtime;
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
        const bool started = ModMain::Main();
        oldRuntime.isNull() ? qunsetenv("XDG_RUNTIME_DIR") : qputenv("XDG_RUNTIME_DIR", oldRuntime);
        QVERIFY(started);
        closeKessbo();
        QVERIFY(QFile::exists(left.fileName()));
    }

    // Kessbo killed while pg_dump runs: pg_dump ends with it, no file holds the password, and
    // the next start removes the unfinished backup (and an older version's password file).
    void killedDuringTheDump() {
        if (!TestDatabase::postgresConfigured()) QSKIP("PROTOCOL_TEST_PG is not set");
        TestDatabase db(Backend::PostgreSQL);
        QVERIFY(createRegister(db));
        Installation inst;
        inst.protocol(db);
        const QString bak = inst.oldBackup(KessboPlaces::DatabaseLabel(databaseName(db)));
        QTemporaryDir root, state, temp;
        QVERIFY(QDir().mkpath(root.filePath("15/bin")));
        // The scripted pg_dump prints "partial" into its output, which is the .bak's temporary. It
        // writes its pid to a file and renames it into place, so the test never reads half a
        // number. exec then keeps that pid for a long sleep.
        const QByteArray dump =
            "#!/bin/sh\n"
            "printf partial\n"  // its standard output is the file
            "echo $$ > \"$KESSBO_TEST_STATE/pid.new\" && mv \"$KESSBO_TEST_STATE/pid.new\" "
            "\"$KESSBO_TEST_STATE/pid\"\n"
            "exec sleep 600\n";
        // Each install root program is written and made executable by its owner alone. postgres
        // and pg_isready just succeed, so the flow reaches pg_dump.
        for (const auto& [name, text] : {std::pair<QString, QByteArray>{"postgres", "#!/bin/sh\nexit 0\n"},
                                         {"pg_isready", "#!/bin/sh\nexit 0\n"},
                                         {"pg_dump", dump}}) {
            QFile f(root.filePath("15/bin/" + name));
            QVERIFY(f.open(QIODevice::WriteOnly) && f.write(text) == text.size());
            QVERIFY(
                f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        }

        // Gone or a zombie waiting to be reaped: either way it runs no more.
        const auto running = [](qint64 pid) {
            // The state follows ") " after the command name in /proc/<pid>/stat. lastIndexOf
            // allows for a ')' inside the name: "123 (sleep) S ..." gives 'S', and a zombie gives
            // 'Z'. A missing file means the process is gone.
            QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
            if (!stat.open(QIODevice::ReadOnly)) return false;
            const QByteArray line = stat.readAll();
            return line.mid(line.lastIndexOf(')') + 2, 1) != "Z";
        };
        // The stand-in pg_dump is killed however the test ends, once it has said who it is.
        const auto reap = qScopeGuard([&] {
            // The pid file may never be written, in which case nothing is killed.
            QFile f(state.filePath("pid"));
            const qint64 pid = f.open(QIODevice::ReadOnly) ? f.readAll().trimmed().toLongLong() : 0;
            if (pid > 0 && running(pid)) ::kill(pid_t(pid), SIGKILL);
        });
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // KESSBO_TEST_ROOT lets killedRun run and points its PgServer at the scripted root. TMPDIR
        // sends any password file into a folder the test can check.
        env.insert("KESSBO_TEST_ROOT", root.path());
        env.insert("KESSBO_TEST_STATE", state.path());
        env.insert("TMPDIR", temp.path());
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        // The same test program, started with only the killedRun slot named, so the backup runs in
        // a process that can be killed.
        child.start(QCoreApplication::applicationFilePath(), {"killedRun"});
        // Waits up to a minute for pg_dump to report its pid. If the child ended first, the next
        // check fails and shows its output.
        QTRY_VERIFY_WITH_TIMEOUT(
            QFileInfo::exists(state.filePath("pid")) || child.state() == QProcess::NotRunning, 60000);
        QVERIFY2(child.state() == QProcess::Running, child.readAll().constData());
        QFile pidFile(state.filePath("pid"));
        QVERIFY(pidFile.open(QIODevice::ReadOnly));
        const qint64 dumpPid = pidFile.readAll().trimmed().toLongLong();
        QVERIFY(dumpPid > 0);
        // On Unix this is SIGKILL, so Kessbo cannot tidy up. pg_dump must still stop within 30 s.
        child.kill();
        QVERIFY(child.waitForFinished(30000));
        QTRY_VERIFY_WITH_TIMEOUT(!running(dumpPid), 30000);
        QVERIFY(QDir(temp.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());  // no password file
        // Exactly one private dump folder survives the kill, holding only the .bak's temporary.
        const QStringList left =
            QDir(inst.backupFolder()).entryList({".kessbo-dump-*"}, QDir::Dirs | QDir::Hidden);
        QCOMPARE(left.size(), 1);
        QCOMPARE(QDir(inst.backupFolder() + "/" + left.first()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QFileInfo(bak).fileName() + ".tmp"});

        // The next start, with a password file of an older version lying about.
        QFile oldPass(temp.filePath("kessbo-pgpass-Ab12Cd"));
        // A password file in the shape of an older version's, in TMPDIR, where the next start must
        // remove it.
        QVERIFY(oldPass.open(QIODevice::WriteOnly) && oldPass.write("*:*:*:u:secret\n") > 0);
        oldPass.close();
        QFile other(inst.backupFolder() + "/notes.tmp");  // not Kessbo's: stays
        QVERIFY(other.open(QIODevice::WriteOnly));
        other.close();
        const QByteArray oldRuntime = qgetenv("XDG_RUNTIME_DIR"), oldTmp = qgetenv("TMPDIR");
        QTemporaryDir runtime;
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
        qputenv("TMPDIR", QFile::encodeName(temp.path()));
        // TMPDIR and the runtime folder point at the test's folders for this start only, and are
        // put back before the checks.
        const bool started = ModMain::Main();
        oldRuntime.isNull() ? qunsetenv("XDG_RUNTIME_DIR") : qputenv("XDG_RUNTIME_DIR", oldRuntime);
        oldTmp.isNull() ? qunsetenv("TMPDIR") : qputenv("TMPDIR", oldTmp);
        QVERIFY(started);
        closeKessbo();
        // Only the user's notes.tmp and the old .bak remain, so the unfinished dump folder was
        // removed.
        QCOMPARE(QDir(inst.backupFolder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 (QStringList{"notes.tmp", QFileInfo(bak).fileName()}));
        QVERIFY(QDir(temp.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    }
    // The run that killedDuringTheDump starts as a process of its own and kills.
    void killedRun() {
        const QString root = qEnvironmentVariable("KESSBO_TEST_ROOT");
        // Skipped in a normal run of the whole suite, where the variable is not set.
        if (root.isEmpty()) QSKIP("run by killedDuringTheDump only");
        AnswerQueues answers;
        PgServer::InstallRoot() = root;
        runBackup(1);
        // Reached only if the backup returned instead of being killed while pg_dump slept.
        QFAIL("the backup was to be killed");
    }

    // pg_dump writes the backup in steps into the descriptor Kessbo holds: while it runs the bar
    // counts the bytes written against the previous backup's size, or, without one, the step names
    // the amount written.
    void postgresProgressWhileDumping_data() {
        QTest::addColumn<bool>("previous");
        QTest::newRow("a previous backup") << true;
        QTest::newRow("the first backup") << false;
    }
    void postgresProgressWhileDumping() {
        QFETCH(bool, previous);
        if (!TestDatabase::postgresConfigured()) QSKIP("PROTOCOL_TEST_PG is not set");
        TestDatabase db(Backend::PostgreSQL);
        QVERIFY(createRegister(db));
        Installation inst;
        inst.protocol(db);
        const QString label = KessboPlaces::DatabaseLabel(databaseName(db));
        if (previous) {
            QDir().mkpath(inst.backupFolder());
            QFile old(inst.backupFolder() + "/" + label + ".bak");
            // 8 × 65536 bytes: the previous backup is 512 KiB.
            QVERIFY(old.open(QIODevice::WriteOnly) && old.write(QByteArray(8 * 65536, 'o')) == 8 * 65536);
        }
        QTemporaryDir root, state;
        QVERIFY(QDir().mkpath(root.filePath("15/bin")));
        // Writes eight 64 KiB blocks of zeros, the previous backup's total, with 0.2 s pauses so
        // progress can be seen between them. It marks "done" only after its last write.
        const QByteArray dump =
            "#!/bin/sh\n"
            "i=0; while [ $i -lt 8 ]; do head -c 65536 /dev/zero; sleep 0.2; i=$((i+1)); done\n"
            ": > \"$KESSBO_TEST_STATE/done\"\n";
        for (const auto& [name, text] : {std::pair<QString, QByteArray>{"postgres", "#!/bin/sh\nexit 0\n"},
                                         {"pg_isready", "#!/bin/sh\nexit 0\n"},
                                         {"pg_dump", dump}}) {
            QFile f(root.filePath("15/bin/" + name));
            QVERIFY(f.open(QIODevice::WriteOnly) && f.write(text) == text.size());
            QVERIFY(
                f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        }
        const QString savedRoot = PgServer::InstallRoot();
        PgServer::InstallRoot() = root.path();
        qputenv("KESSBO_TEST_STATE", QFile::encodeName(state.path()));
        const auto restore = qScopeGuard([&] {
            PgServer::InstallRoot() = savedRoot;
            qunsetenv("KESSBO_TEST_STATE");
        });
        // What the progress window showed while pg_dump had not yet ended.
        QList<std::pair<int, int>> bar;
        QStringList steps;
        QTimer watch;
        watch.setInterval(0);
        connect(&watch, &QTimer::timeout, [&] {
            // Once pg_dump has finished, samples stop, so the bar's final full value does not
            // count as progress while dumping.
            if (QFileInfo::exists(state.filePath("done"))) return;
            for (QWidget* w : QApplication::allWidgets()) {
                // The widgets are found by object name among all widgets, since the progress
                // window belongs to the flow and not to the test.
                if (auto* b = qobject_cast<QProgressBar*>(w); b && b->objectName() == "barProgress")
                    bar << std::pair{b->value(), b->maximum()};
                if (auto* l = qobject_cast<QLabel*>(w); l && l->objectName() == "lblProgress")
                    steps << l->text();
            }
        });
        watch.start();
        runBackup(1);
        watch.stop();
        QVERIFY2(prompts().value(0).startsWith("Η διαδικασία ολοκληρώθηκε επιτυχώς!"),
                 qPrintable(prompts().value(0)));
        // With a previous size, some sample must lie strictly between 0 and the maximum. Without
        // one, some step text must carry an amount after the fixed wording.
        if (previous) {
            QVERIFY(std::any_of(bar.cbegin(), bar.cend(), [](const std::pair<int, int>& v) {
                return v.first > 0 && v.first < v.second;
            }));
        } else {
            const QString dumping = "Αντίγραφο ασφαλείας της βάσης δεδομένων... ";
            QVERIFY2(std::any_of(steps.cbegin(), steps.cend(),
                                 [&](const QString& t) {
                                     return t.startsWith(dumping) && t.size() > dumping.size();
                                 }),
                     qPrintable(steps.join('\n')));
        }
    }

    void missingDatabase_data() { TestDatabase::addBackendRows(); }
    void missingDatabase() {
        TEST_DATABASE(db);
        Installation inst;
        inst.protocol(db);
        QString conn = db.connStr();
        const QString name = databaseName(db);
        const QString missing = db.backend() == Backend::SQLite ? inst.dir.filePath("Ανύπαρκτο μητρώο.db")
                                                                : QStringLiteral("kessbo_no_such_db");
        // Only the database name is swapped. The SQLite server is then set to localhost, so the
        // refusal can only be the missing database.
        conn.replace(name, missing);
        if (db.backend() == Backend::SQLite) conn.replace("server=;", "server=localhost;");
        // No password is passed, so the failure is the missing database and not the log-in.
        inst.protocol(db.provider(), conn, db.user());
        runBackup(1);
        QCOMPARE(prompts(), QStringList{"b1 Δεν δημιουργήθηκε με το Αντίγραφο Ασφαλείας.\r\nΑιτία: Ανύπαρκτη database: " +
                                        missing});
        QCOMPARE(MsgBoxHook::Log().at(0).icon(), int(vb::vbInformation));
        QVERIFY(QDir(inst.backupFolder()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    }

    // Neither a FloppyFolder setting nor a medium: the box names the places looked in and the
    // other choice, and nothing is done.
    void noMediumSaysWhereItLooked() {
        TestDatabase db(Backend::SQLite);
        QVERIFY(createRegister(db));
        Installation inst;
        inst.protocol(db);
        // An empty FloppyFolder, so only mounted media could serve.
        SettingsStore::SaveValue("\\Kessbo", "FloppyFolder", "", false);
        if (KessboPlaces::HasFloppy()) QSKIP("a removable medium is mounted on this machine");
        frmActions form;
        form.Init();
        // The first tab is current when Έναρξη is pressed. The default target, the removable
        // medium, is kept.
        form.SSTab1->setCurrentIndex(0);
        form.cmdBackup->click();
        QCOMPARE(
            prompts(),
            QStringList{kRefused +
                        "Δεν βρέθηκε αφαιρούμενο μέσο (δισκέτα). Αναζητήθηκαν: η ρύθμιση FloppyFolder της "
                        "ενότητας «\\Kessbo» στο " +
                        inst.settings.machineFile() +
                        " (δεν υπάρχει) και τα μέσα στους φακέλους /media, /run/media (κανένα).\r\n"
                        "Τοποθετήστε ένα μέσο, ή επιλέξτε «Ο κατάλογος της εφαρμογής (" +
                        inst.appFolder() + ")»."});
        QCOMPARE(MsgBoxHook::Log().at(0).icon(), int(vb::vbCritical));
        // After the refusal the form is on the backup tab. No backup folder was made.
        QCOMPARE(form.SSTab1->currentIndex(), 1);
        QVERIFY(!QFileInfo::exists(inst.backupFolder()));
    }

    // The demo installation of scripts/run, found as scripts/run-kessbo finds it (scripts/demo),
    // backed up under the section name the first tab tells the newcomer to type.
    void demoInstallationBackedUp() {
        AnswerQueues answers;
        QTemporaryDir data, app;
        // Each variable's "was set" flag is saved with its value, so the guard can tell unset from
        // empty.
        const char* vars[] = {"XDG_DATA_HOME", "PROTOCOL_CONFIG_DIR", "PROTOCOL_SETUP"};
        QList<std::pair<bool, QByteArray>> old;
        for (const char* v : vars) old.append({qEnvironmentVariableIsSet(v), qgetenv(v)});
        const auto restore = qScopeGuard([&] {
            for (int i = 0; i < 3; ++i) old[i].first ? qputenv(vars[i], old[i].second) : qunsetenv(vars[i]);
            App::SetPath(QString());
        });
        qputenv("XDG_DATA_HOME", QFile::encodeName(data.path()));
        qunsetenv("PROTOCOL_CONFIG_DIR");
        qputenv("PROTOCOL_SETUP", PROTOCOL_SETUP_EXE);
        QProcess demo;
        // scripts/demo prints the installation folder it made under XDG_DATA_HOME on its standard
        // output.
        demo.start("bash", {PROTOCOL_SOURCE_DIR "/scripts/demo"});
        QVERIFY(demo.waitForFinished(120000));
        QVERIFY2(demo.exitCode() == 0, demo.readAllStandardError().constData());
        const QString folder = QString::fromUtf8(demo.readAllStandardOutput()).trimmed();
        QCOMPARE(folder, data.filePath("Protocol-demo"));

        // Points the utility at the demo's configuration, where the hint must name the section
        // «Protocol» and the machine.ini in that folder.
        qputenv("PROTOCOL_CONFIG_DIR", QFile::encodeName(folder));
        App::SetPath(app.path());
        frmActions form;
        form.Init();
        QVERIFY2(form.lblHint->text().contains("«Protocol»") &&
                     form.lblHint->text().contains(folder + "/machine.ini"),
                 qPrintable(form.lblHint->text()));
        form.show();
        typeText(form.txtReg[0], QStringLiteral("Protocol"));
        form.SSTab1->setCurrentIndex(1);
        form.optZip[1]->setChecked(true);
        form.cmdBackup->click();
        QCOMPARE(MsgBoxHook::Log().size(), 1);
        QVERIFY2(prompts().at(0).startsWith("Η διαδικασία ολοκληρώθηκε επιτυχώς!"),
                 qPrintable(prompts().at(0)));
        QCOMPARE(QDir(app.path()).entryList({"protocol-*.zip"}).size(), 1);

        Connection c;
        c.Provider = "SQLite";
        // Without a BackupFolder setting, the .bak lies in Kessbo/dbBackup under XDG_DATA_HOME,
        // and is opened there as a SQLite database.
        QVERIFY(c.Open("server=localhost;database=" + data.filePath("Kessbo/dbBackup/protocol.bak") + ";"));
        QSqlQuery q(c.database());
        QVERIFY(q.exec("SELECT U_NAME, U_LNAME FROM USERS") && q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("ADMIN"));
        QCOMPARE(q.value(1).toString(), QStringLiteral("Διαχειριστής"));
        // The demo's four departments are in the copy.
        QVERIFY(q.exec("SELECT count(*) FROM L_TMHMATA") && q.next());
        QCOMPARE(q.value(0).toInt(), 4);
    }

    // The archive cannot be written (no removable medium): the zip box, then the flow's own; the
    // new .bak stays.
    void zipFailureReported() {
        TestDatabase db(Backend::SQLite);
        QVERIFY(createRegister(db));
        Installation inst;
        inst.protocol(db);
        // The medium's folder does not exist, so the archive cannot be written while the .bak
        // already has been.
        SettingsStore::SaveValue("\\Kessbo", "FloppyFolder", inst.dir.filePath("no-medium"), false);
        runBackup(0);
        QCOMPARE(MsgBoxHook::Log().size(), 2);
        const QString zip = inst.dir.filePath("no-medium") + "/register-";
        QVERIFY2(prompts().at(0).startsWith("Σημειώθηκε σφάλμα κατά τη δημιουργία του αρχείου: " + zip), qPrintable(prompts().at(0)));
        // The zip error ends with the reason in brackets after a blank line.
        QVERIFY(prompts().at(0).endsWith(".zip\r\n\r\n[Ο φάκελος προορισμού δεν υπάρχει.]"));
        QCOMPARE(MsgBoxHook::Log().at(0).icon(), int(vb::vbCritical));
        QCOMPARE(prompts().at(1), QStringLiteral("Η διαδικασία δεν ολοκληρώθηκε επιτυχώς!"));
        QCOMPARE(MsgBoxHook::Log().at(1).icon(), int(vb::vbCritical));
        QVERIFY(QFileInfo(inst.backupFolder() + "/register.bak").size() > 0);
    }

    // PostgreSQL's service: not installed, not running and not startable, log-in refused.
    void postgresServiceFailures_data() {
        // The first column names the failure. The second holds the first box's prefix and the
        // second box's exact text, numbered 2 for start failures and 3 for log-in.
        QTest::addColumn<QString>("what");
        QTest::addColumn<QStringList>("expected");
        const QString noConnection = "Δεν δημιουργήθηκε με το Αντίγραφο Ασφαλείας.\r\nΑιτία: Αδύνατη η σύνδεση με τον db Server";
        QTest::newRow("not installed") << "not installed"
                                       << QStringList{"Πρέπει να εγκαταστήσετε τον SQL Server (MSDE2000)", "2 " + noConnection};
        QTest::newRow("not running") << "not running"
                                     << QStringList{"### Server_start 2 ###\r\nΠροέλευση : PostgreSQL\r\nΚωδικός   : ",
                                                    "2 " + noConnection};
        QTest::newRow("log-in refused") << "login"
                                        << QStringList{"### Server_connect 3 ###\r\nΠροέλευση : ", "3 " + noConnection};
    }
    void postgresServiceFailures() {
        QFETCH(QString, what);
        QFETCH(QStringList, expected);
        if (!TestDatabase::postgresConfigured()) QSKIP("PROTOCOL_TEST_PG is not set");
        Installation inst;
        QTemporaryDir empty;
        const QString root = PgServer::InstallRoot();
        const QStringList start = PgServer::StartCommand();
        QString server = qEnvironmentVariable("PROTOCOL_TEST_PG");
        QString user = Restored::user();
        // An empty install root has no server programs, so the service counts as not installed.
        if (what == "not installed") PgServer::InstallRoot() = empty.path();
        if (what == "not running") {
            // Port 1 on loopback has no server, and "false" as the start command always fails, so
            // the service can neither be reached nor started.
            server = "127.0.0.1:1";
            PgServer::StartCommand() = {"false"};
        }
        if (what == "login") user = "kessbo_no_such_role";
        inst.protocol("PostgreSQL", "server=" + server + ";database=postgres;", user);
        runBackup(1);
        // Restored before any check, because a failing QCOMPARE returns at once and would leave
        // later tests with these settings.
        PgServer::InstallRoot() = root;
        PgServer::StartCommand() = start;
        QCOMPARE(MsgBoxHook::Log().size(), 2);
        QVERIFY2(prompts().at(0).startsWith(expected.at(0)), qPrintable(prompts().at(0)));
        QCOMPARE(MsgBoxHook::Log().at(0).icon(), int(vb::vbCritical));
        QCOMPARE(prompts().at(1), expected.at(1));
        QCOMPARE(MsgBoxHook::Log().at(1).icon(), int(vb::vbInformation));
    }
};

// Runs every slot in order. A slot name given on the command line runs that slot alone, which is
// how killedDuringTheDump starts killedRun.
QTEST_MAIN(TestKessbo)
#include "tst_kessbo.moc"
