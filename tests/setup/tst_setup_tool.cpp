/*
 * Runs the setup executable named by PROTOCOL_SETUP_EXE as a child process and checks what it
 * leaves behind: the exit code and messages, the settings read back through SettingsStore, and the
 * register opened from those settings. init() gives every test fresh settings in a TempSettings
 * and a fresh QTemporaryDir for SQLite files. target() records every PostgreSQL database name it
 * hands out, so cleanup() can drop that database and its '__setup' companion. Later tests cover
 * passwords read from standard input, the group and mode the settings file keeps, and how setup
 * treats symbolic links, names replaced while it writes, and a FIFO in place of the settings file.
 */
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QTest>
#include <atomic>
#include <thread>

#include "Connection.h"
#include "Err.h"
#include "PswFormat.h"
#include "Recordset.h"
#include "SettingsStore.h"
#include "TestDatabase.h"
#include "TestSupport.h"

namespace {

// The outcome of one setup run. code stays -1 when the process did not finish normally, and err
// then says why.
struct Run {
    int code = -1;
    QString out;
    QString err;
};

// Waits up to 60 seconds for the start and 120 seconds for the end. A crash or a timeout kills the
// process and returns code -1.
Run runSetup(const QStringList& args, const QByteArray& input = {}) {
    QProcess p;
    p.start(QStringLiteral(PROTOCOL_SETUP_EXE), args);
    if (p.waitForStarted(60000)) {
        p.write(input);
        // Closing standard input lets a child that reads it see end of file instead of blocking
        // until the timeout. Empty input closes it at once, which is the 'nothing to read' case.
        p.closeWriteChannel();
    }
    Run r;
    // A crash counts as not finishing, because exitCode() means nothing after QProcess::CrashExit.
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit) {
        p.kill();
        r.err = QStringLiteral("did not finish: ") + p.errorString();
        return r;
    }
    r.code = p.exitCode();
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// Reads from the '\\Protocol' group and gives '<absent>' for a missing value, so a test can tell
// an absent value from an empty one.
QString setting(const QString& name) {
    return SettingsStore::GetValue(QStringLiteral("\\Protocol"), name, QStringLiteral("<absent>"), false);
}

// The server is taken from PROTOCOL_TEST_PG.
QString pgServer() {
    return qEnvironmentVariable("PROTOCOL_TEST_PG");
}
QString pgUser() {
    const QString u = qEnvironmentVariable("PROTOCOL_TEST_PG_USER");
    return u.isEmpty() ? QStringLiteral("postgres") : u;
}

// Uses the same 'server=...;database=...;' form that setup writes to ConnStr, as installs()
// checks.
ConnectionPtr openPg(const QString& database, const QString& user = pgUser()) {
    auto c = std::make_shared<Connection>();
    c->Provider = QStringLiteral("PostgreSQL");
    c->Open(QStringLiteral("server=%1;database=%2;").arg(pgServer(), database), user,
            qEnvironmentVariable("PROTOCOL_TEST_PG_PASSWORD"));
    return c;
}

// The register the installed settings name, opened as the program opens it.
ConnectionPtr openInstalled() {
    // Takes the provider, ConnStr, and the user and password parsed from L, so a test opens
    // exactly what setup wrote; a wrong setting shows up as a connection that is not open.
    QString user, password;
    PswFormat::ParseL(setting(QStringLiteral("L")), user, password);
    auto c = std::make_shared<Connection>();
    c->Provider = setting(QStringLiteral("Provider"));
    c->Open(setting(QStringLiteral("ConnStr")), user, password);
    return c;
}

QVariant value(const ConnectionPtr& c, const QString& sql) {
    Recordset rs;
    if (!rs.Open(sql, c) || rs.Eof()) return {};
    return rs.Value(0);
}

// A file that cannot be read gives '<unreadable>', so the comparison fails with a visible value.
QByteArray contentOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// A file of root's that another user would have overwritten: its content and mode must stay.
bool writeChosen(const QString& path) {
    // Writes 11 bytes and sets mode 0644, owner read-write and group and others read.
    // settingsThroughNoLink later checks both are unchanged.
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write("root's own\n") == 11 &&
           f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                            QFileDevice::ReadOther);
}

// Reads the table's field list with a query that returns no rows; a missing table fails the Open
// and counts as having no such column.
bool hasColumn(const ConnectionPtr& c, const QString& table, const QString& column) {
    Recordset rs;
    return rs.Open("SELECT * FROM " + table + " WHERE 1 = 0", c) && rs.FieldIndex(column) >= 0;
}

}  // namespace

class tst_SetupTool : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void installs_data() { TestDatabase::addBackendRows(); }
    void installs();
    void existingDatabase_data() { TestDatabase::addBackendRows(); }
    void existingDatabase();
    void badArguments_data();
    void badArguments();
    void settingsOrDatabaseOnly();
    void postgresFailureRemovesTheDatabase();
    void anyText_data() { TestDatabase::addBackendRows(); }
    void anyText();
    void settingsKeepTheirGroup();
    void passwordsFromStandardInput_data();
    void passwordsFromStandardInput();
    void settingsKeepTheirGroupAndMode_data();
    void settingsKeepTheirGroupAndMode();
    void databasePasswordGivenAndSupervisorsRead();
    void settingsThroughNoLink_data();
    void settingsThroughNoLink();
    void registerThroughNoLink_data();
    void registerThroughNoLink();
    void namesTakenOverMeanwhile();
    void settingsFifoHangsNothing();

private:
    // The backend's --provider, --database and (PostgreSQL) --server and --db-user arguments.
    QStringList target(Backend backend);

    // Replaced in init() and destroyed in cleanup(), so every test starts with its own settings
    // location.
    std::unique_ptr<TempSettings> m_settings;
    // The per-test folder for SQLite registers and link targets; destroying the QTemporaryDir in
    // cleanup() removes it with its contents.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Where the refused runs must not make their database (named by the data rows, made before init()).
    QTemporaryDir m_never;
    // Every PostgreSQL name target() handed out during the current test; cleanup() empties it.
    QStringList m_pgDatabases;
};

void tst_SetupTool::init() {
    Err().Clear();
    m_settings = std::make_unique<TempSettings>();
    m_dir = std::make_unique<QTemporaryDir>();
}

void tst_SetupTool::cleanup() {
    // Each database is dropped only if it exists, because a refused run may have made none. FORCE
    // ends sessions still attached to it so the drop does not wait on them.
    if (!m_pgDatabases.isEmpty()) {
        ConnectionPtr c = openPg(QStringLiteral("postgres"));
        for (const QString& name : std::as_const(m_pgDatabases))
            for (const QString& n : QStringList{name, name + QStringLiteral("__setup")})
                if (value(c, QStringLiteral("SELECT 1 FROM pg_database WHERE datname = '%1'").arg(n))
                        .isValid())
                    c->Execute(QStringLiteral("DROP DATABASE \"%1\" WITH (FORCE)").arg(n));
        m_pgDatabases.clear();
    }
    m_settings.reset();
    m_dir.reset();
}

// For SQLite the target is 'register.db' in m_dir. For PostgreSQL it is a fresh random name, such
// as 'Setup_' followed by 16 hex digits, recorded for cleanup. On either backend the database is
// args[3], which tests read back.
QStringList tst_SetupTool::target(Backend backend) {
    if (backend == Backend::SQLite)
        return {"--provider", "SQLite", "--database", m_dir->filePath("register.db")};
    // Mixed case: the name must reach ConnStr as created.
    const QString name =
        QStringLiteral("Setup_%1").arg(QRandomGenerator::global()->generate64(), 16, 16, QChar('0'));
    m_pgDatabases << name;
    return {"--provider", "PostgreSQL", "--database", name, "--server", pgServer(), "--db-user", pgUser()};
}

// A whole installation with Greek names and a database password holding ';' and '='. It expects
// exit 0, an empty stderr and a single stdout line naming the supervisor.
void tst_SetupTool::installs() {
    const Backend backend = TestDatabase::currentBackend();
    const QStringList where = target(backend);
    const QString docs = m_dir->filePath("έγγραφα");
    const Run r = runSetup(where + QStringList{"--db-password", "pw;x=1", "--admin-user", "Διαχειριστής",
                                               "--admin-password", "Μυστικό1", "--organisation",
                                               "Δήμος Δοκιμής", "--docs-folder", docs});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    QVERIFY(r.err.isEmpty());
    QCOMPARE(r.out.count('\n'), 1);
    QVERIFY(r.out.contains("Διαχειριστής"));

    const QString database = where.at(3);
    // Nothing is left beside the database (the temporary file it was built in is gone).
    if (backend == Backend::SQLite)
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList({"register.db"}));
    QCOMPARE(setting("Provider"), backend == Backend::SQLite ? QString("SQLite") : QString("PostgreSQL"));
    // For SQLite, ConnStr holds the file's absolute path after a 'server=localhost;' part.
    const QString connStr =
        backend == Backend::SQLite
            ? QString("server=localhost;database=" + QFileInfo(database).absoluteFilePath() + ";")
            : QString("server=" + pgServer() + ";database=" + database + ";");
    QCOMPARE(setting("ConnStr"), connStr);
    // The organisation is the first heading, the one every report prints; no second one was asked for.
    QCOMPARE(setting("Logo1"), QString("Δήμος Δοκιμής"));
    QCOMPARE(setting("Logo2"), QString("<absent>"));
    QString user, password;
    PswFormat::ParseL(setting("L"), user, password);
    // SQLite has no log-in user, yet the database password given is still kept in L.
    QCOMPARE(user, backend == Backend::SQLite ? QString() : pgUser());
    // The ';' and '=' survive, so L is not split on them.
    QCOMPARE(password, QString("pw;x=1"));

    const ConnectionPtr c = openInstalled();
    QVERIFY2(c->IsOpen(), qPrintable(c->LastErrorText()));
    Recordset admin;
    QVERIFY(admin.Open("SELECT U_PSW, U_AUTH, U_LNAME FROM USERS WHERE U_NAME = 'ΔΙΑΧΕΙΡΙΣΤΗΣ'", c));
    QCOMPARE(admin.RecordCount(), 1);
    // The users window requires a last name: without one the supervisor could not be saved.
    QCOMPARE(admin.Value("U_LNAME").toString(), QString("Διαχειριστής"));
    // The supervisor's password is stored upper-cased: 'Μυστικό1' reads back as 'ΜΥΣΤΙΚΌ1'.
    QCOMPARE(PswFormat::Read(admin.Value("U_PSW").toString()), QString("ΜΥΣΤΙΚΌ1"));
    QCOMPARE(admin.Value("U_AUTH").toLongLong(), 0x103FFC0LL);
    QCOMPARE(value(c, "SELECT PVAL FROM PARAM WHERE PCODE = 'PFOLD'").toString(), docs);
    QVERIFY(hasColumn(c, "PROTOCOL", "ARXEIOTHETHSH"));
    // SQLite registers are left in WAL journal mode.
    if (backend == Backend::SQLite) QCOMPARE(value(c, "PRAGMA journal_mode").toString(), QString("wal"));
}

// A second run on an existing register must be refused with exit 1 and a hint at --force, touching
// neither the register's rows nor the settings; with --force it then rebuilds the register.
void tst_SetupTool::existingDatabase() {
    const Backend backend = TestDatabase::currentBackend();
    const QStringList args =
        target(backend) + QStringList{"--admin-user", "ADMIN", "--admin-password", "ADMIN1"};
    QCOMPARE(runSetup(args).code, 0);
    {
        const ConnectionPtr c = openInstalled();
        QVERIFY(c->Execute("INSERT INTO L_APO (DESCR, MODUSER) VALUES ('Κρατημένο', 1)"));
    }
    // A marker in the settings that the refused run must leave unchanged.
    QVERIFY(SettingsStore::SaveValue("\\Protocol", "Logo2", "unchanged", false));

    const Run refused = runSetup(args);
    QCOMPARE(refused.code, 1);
    QVERIFY2(refused.err.contains("--force"), qPrintable(refused.err));
    QCOMPARE(setting("Logo2"), QString("unchanged"));
    {
        const ConnectionPtr c = openInstalled();
        QCOMPARE(value(c, "SELECT count(*) FROM L_APO").toInt(), 1);
    }

    // --force replaces it, here with the schema from before the upgrade.
    const Run replaced = runSetup(args + QStringList{"--force", "--pre-upgrade"});
    QVERIFY2(replaced.code == 0, qPrintable(replaced.err));
    const ConnectionPtr c = openInstalled();
    QVERIFY2(c->IsOpen(), qPrintable(c->LastErrorText()));
    // The row inserted earlier is gone, so --force made a new register rather than keeping the old
    // one.
    QCOMPARE(value(c, "SELECT count(*) FROM L_APO").toInt(), 0);
    QVERIFY(hasColumn(c, "PROTOCOL", "PROS"));
    for (const char* column : {"PERILIPSI_EIS", "THEMA_EX", "ARXEIOTHETHSH", "SYSXETIZOMENA", "HMER_DIEKP"})
        QVERIFY2(!hasColumn(c, "PROTOCOL", column), column);
    // The table that only the upgrade adds does not exist.
    QVERIFY(!Recordset().Open("SELECT * FROM L_ARXEIOTHETHSH", c));
}

// Every row must fail validation with exit 2 and with the given piece of text in stderr. The
// SQLite rows point at a file that badArguments then checks was never created.
void tst_SetupTool::badArguments_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message");  // a piece of what stderr says
    const QStringList admin{"--admin-user", "ADMIN", "--admin-password", "ADMIN1"};
    const QString file = m_never.filePath("protocol-setup-never.db");
    const QStringList sqlite{"--database", file};
    const QStringList pg{"--provider", "PostgreSQL", "--database", "reg", "--db-user", "u"};
    QTest::newRow("no database") << admin << "--database";
    QTest::newRow("no supervisor") << sqlite << "--admin-user";
    QTest::newRow("short password") << sqlite + QStringList{"--admin-user", "A", "--admin-password", "abcd"}
                                    << "--admin-password";
    QTest::newRow("password with a blank")
        << sqlite + QStringList{"--admin-user", "A", "--admin-password", "abc def"} << "--admin-password";
    // A 21-letter name against a 20-letter limit; the message must name the limit.
    QTest::newRow("long user name") << sqlite + QStringList{"--admin-user", QString(21, 'a'),
                                                            "--admin-password", "ADMIN1"}
                                    << "20";
    // A 31-letter last name against a 30-letter limit.
    QTest::newRow("long last name") << sqlite + admin + QStringList{"--admin-last-name", QString(31, 'a')}
                                    << "30";
    QTest::newRow("blank last name") << sqlite + admin + QStringList{"--admin-last-name", " "}
                                     << "--admin-last-name";
    QTest::newRow("unknown option") << sqlite + admin + QStringList{"--colour"} << "colour";
    QTest::newRow("stray argument") << sqlite + admin + QStringList{"extra"} << "extra";
    QTest::newRow("unknown provider") << QStringList{"--provider", "SQLOLEDB"} + sqlite + admin << "SQLOLEDB";
    QTest::newRow("server for sqlite") << sqlite + admin + QStringList{"--server", "db1"} << "--server";
    QTest::newRow("missing folder") << QStringList{"--database", "/nonexistent/dir/r.db"} + admin
                                    << "nonexistent";
    QTest::newRow("samples without a database")
        << sqlite + admin + QStringList{"--settings-only", "--demo-samples"} << "--demo-samples";
    QTest::newRow("both only options")
        << sqlite + admin + QStringList{"--settings-only", "--no-settings"} << "exclude";
    QTest::newRow("pg without server") << pg + admin << "--server";
    // '?' as the server names no server to connect to, which is accepted only with
    // --settings-only, and the message points there.
    QTest::newRow("pg unknown server") << pg + admin + QStringList{"--server", "?"} << "--settings-only";
    QTest::newRow("pg without log-in")
        << QStringList{"--provider", "PostgreSQL", "--database", "reg", "--server", "db1"} + admin
        << "--db-user";
    // A database name with ';' and a blank is refused during validation.
    QTest::newRow("pg bad name") << QStringList{"--provider", "PostgreSQL", "--database", "reg; drop",
                                                "--server",   "db1",        "--db-user",  "u"} +
                                        admin
                                 << "--database";
}

// A validation failure prints nothing on stdout and creates neither the settings file nor the
// database.
void tst_SetupTool::badArguments() {
    QFETCH(QStringList, args);
    QFETCH(QString, message);
    const Run r = runSetup(args);
    QCOMPARE(r.code, 2);
    QVERIFY(r.out.isEmpty());
    QVERIFY2(r.err.contains(message), qPrintable(r.err));
    QVERIFY(!QFileInfo::exists(m_settings->machineFile()));
    QVERIFY(!QFileInfo::exists(m_never.filePath("protocol-setup-never.db")));
}

// --settings-only writes only settings, here with '?' as the server; --no-settings builds a
// register, with the demo samples, and writes no settings.
void tst_SetupTool::settingsOrDatabaseOnly() {
    // A workstation of a shared installation: the first start asks for the server.
    const Run settings = runSetup({"--provider", "PostgreSQL", "--database", "Register", "--server", "?",
                                   "--db-user", "clerk", "--db-password", "secret", "--settings-only"});
    QVERIFY2(settings.code == 0, qPrintable(settings.err));
    QCOMPARE(setting("ConnStr"), QString("server=?;database=Register;"));
    QCOMPARE(setting("Logo1"), QString("<absent>"));
    QCOMPARE(setting("Logo2"), QString("<absent>"));
    QString user, password;
    PswFormat::ParseL(setting("L"), user, password);
    QCOMPARE(user, QString("clerk"));
    QCOMPARE(password, QString("secret"));

    // Removes the file the first run wrote, so the check at the end shows that the second run
    // wrote none.
    QFile::remove(m_settings->machineFile());
    const Run database =
        runSetup(target(Backend::SQLite) + QStringList{"--admin-user", "ADMIN", "--admin-password", "ADMIN1",
                                                       "--no-settings", "--demo-samples"});
    QVERIFY2(database.code == 0, qPrintable(database.err));
    QVERIFY(QFileInfo::exists(m_dir->filePath("register.db")));
    {
        auto c = std::make_shared<Connection>();
        c->Provider = "SQLite";
        QVERIFY(c->Open("server=localhost;database=" + m_dir->filePath("register.db") + ";"));
        // The four departments that --demo-samples adds, as in seedRows.
        QCOMPARE(value(c, "SELECT count(*) FROM L_TMHMATA").toInt(), 4);
        c->Close();
    }
    QVERIFY(!QFileInfo::exists(m_settings->machineFile()));
}

// When the schema fails after the database was created, setup must remove that database and its
// '__setup' name too, exit 1, and write no settings.
void tst_SetupTool::postgresFailureRemovesTheDatabase() {
    if (!TestDatabase::postgresConfigured()) QSKIP("PROTOCOL_TEST_PG names no PostgreSQL server");
    // A log-in that may create databases but whose search path names no schema: the schema's
    // first table fails, after the database has been created.
    const QString role =
        QStringLiteral("setup_%1").arg(QRandomGenerator::global()->generate(), 8, 16, QChar('0'));
    ConnectionPtr admin = openPg("postgres");
    QVERIFY(admin->Execute(QStringLiteral("CREATE ROLE %1 LOGIN CREATEDB").arg(role)));
    QVERIFY(admin->Execute(QStringLiteral("ALTER ROLE %1 SET search_path = nowhere").arg(role)));
    QStringList args = target(Backend::PostgreSQL);
    // Puts the new role in place of the user that follows --db-user.
    args[args.indexOf("--db-user") + 1] = role;
    const Run r = runSetup(args + QStringList{"--admin-user", "ADMIN", "--admin-password", "ADMIN1"});
    const QString name = args.at(3);
    const int left =
        value(
            admin,
            QStringLiteral("SELECT count(*) FROM pg_database WHERE datname IN ('%1', '%1__setup')").arg(name))
            .toInt();
    // The role is dropped before the checks, because a failing QCOMPARE returns from the test and
    // would otherwise leave the role behind.
    admin->Execute(QStringLiteral("DROP ROLE %1").arg(role));
    QCOMPARE(r.code, 1);
    QVERIFY2(r.err.contains("cannot create the register"), qPrintable(r.err));
    QCOMPARE(left, 0);
    QVERIFY(!QFileInfo::exists(m_settings->machineFile()));
}

// Placeholders, quotes and Greek in every text argument are stored as typed, and the files that
// hold the log-in or the register are the owner's alone.
void tst_SetupTool::anyText() {
    // '%1' and '%3' would be replaced if a value went through QString::arg, and quotes would break
    // SQL built by concatenation; each value must be read back unchanged.
    const Backend backend = TestDatabase::currentBackend();
    QStringList args = target(backend);
    if (backend == Backend::SQLite) args[3] = m_dir->filePath(QStringLiteral("μητρώο %1'%3\".db"));
    const QString docs = m_dir->filePath(QStringLiteral("έγγραφα%3 %1'\""));
    const QString adminUser = QStringLiteral("adm%3in'\"Ω%1");
    const QString adminPassword = QStringLiteral("%1'\"Π%3x");
    const QString organisation = QStringLiteral("Δήμος «%1» '%3' \"x\"");
    const QString heading = QStringLiteral("Διεύθυνση %2 'Β'");
    const QString dbPassword = QStringLiteral("%3;'\"%1=Σ");
    const QString lastName = QStringLiteral("Ο'Νίλ %1\"%3");
    const Run r = runSetup(args + QStringList{"--db-password", dbPassword, "--admin-user", adminUser,
                                              "--admin-password", adminPassword, "--organisation",
                                              organisation, "--second-heading", heading, "--docs-folder",
                                              docs, "--admin-last-name", lastName});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    QCOMPARE(setting("Logo1"), organisation);
    QCOMPARE(setting("Logo2"), heading);
    QString user, password;
    PswFormat::ParseL(setting("L"), user, password);
    QCOMPARE(password, dbPassword);
    const ConnectionPtr c = openInstalled();
    QVERIFY2(c->IsOpen(), qPrintable(c->LastErrorText()));
    QCOMPARE(value(c, "SELECT PVAL FROM PARAM WHERE PCODE = 'PFOLD'").toString(), docs);
    Recordset admin;
    QVERIFY(admin.Open("SELECT U_NAME, U_PSW, U_AUTH, U_LNAME FROM USERS", c));
    QCOMPARE(admin.RecordCount(), 1);
    QCOMPARE(admin.Value("U_NAME").toString(), adminUser);
    QCOMPARE(admin.Value("U_LNAME").toString(), lastName);
    // Only the password is upper-cased; the name and last name come back as typed.
    QCOMPARE(PswFormat::Read(admin.Value("U_PSW").toString()), adminPassword.toUpper());
    QCOMPARE(admin.Value("U_AUTH").toLongLong(), 0x103FFC0LL);

    // All group and other bits. The mask must come out empty for the settings file and for every
    // file in the SQLite folder.
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                            QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                            QFileDevice::WriteOther | QFileDevice::ExeOther;
    QCOMPARE(QFile::permissions(m_settings->machineFile()) & others, QFileDevice::Permissions());
    if (backend == Backend::SQLite) {
        c->Close();
        const QStringList files = QDir(m_dir->path()).entryList(QDir::Files);
        // The register itself must be listed, so the loop below checks at least one file.
        QVERIFY(!files.isEmpty());
        for (const QString& f : files)
            QCOMPARE(QFile::permissions(m_dir->filePath(f)) & others, QFileDevice::Permissions());
    }
}

// A shared installation opened the settings to its group: a later run keeps that, but takes away
// what others could read.
void tst_SetupTool::settingsKeepTheirGroup() {
    QVERIFY(SettingsStore::SaveValue("\\Protocol", "Logo2", "x", false));
    const QString file = m_settings->machineFile();
    // Mode 0644 beforehand, so group and others may read.
    QVERIFY(QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                            QFileDevice::ReadGroup | QFileDevice::ReadOther));
    const Run r = runSetup({"--provider", "PostgreSQL", "--database", "Register", "--server", "?",
                            "--db-user", "clerk", "--db-password", "secret", "--settings-only"});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    // ReadUser and WriteUser are masked off along with the owner's bits, because Qt reports them
    // for the current user. What remains must be owner read-write and group read, with others'
    // read taken away.
    QCOMPARE(QFile::permissions(file) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
             QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup);
}

// The slots defined further down still belong to the class declared above, so their place after
// main() and the .moc include makes no difference.
QTEST_GUILESS_MAIN(tst_SetupTool)
#include "tst_setup_tool.moc"

void tst_SetupTool::passwordsFromStandardInput_data() {
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("refusal");  // empty: installed
    for (const Backend b : TestDatabase::configuredBackends()) {
        const QString tag = TestDatabase::backendTag(b);
        // PostgreSQL reads two lines, the database password and then the supervisor's, here with
        // CRLF endings and a colon and a blank inside; SQLite reads only the supervisor's line.
        const QByteArray both = b == Backend::PostgreSQL ? "κωδ:ικός 1\r\nΜυστικό1\r\n" : "Μυστικό1\n";
        QTest::addRow("%s, read", qPrintable(tag)) << tag << both << "";
        // Empty input means standard input is closed at once.
        QTest::addRow("%s, nothing to read", qPrintable(tag)) << tag << QByteArray() << "no password of the";
        // The supervisor's password is 3 characters, and the refusal names the 5-character
        // minimum.
        QTest::addRow("%s, short", qPrintable(tag))
            << tag << QByteArray(b == Backend::PostgreSQL ? "x\nabc\n" : "abc\n") << "5 characters";
    }
}

// Passwords given on standard input instead of the command line, where every local user sees
// them; the options say so in the help.
void tst_SetupTool::passwordsFromStandardInput() {
    QFETCH(QByteArray, input);
    QFETCH(QString, refusal);
    const Backend backend = TestDatabase::currentBackend();
    const Run r = runSetup(target(backend) + QStringList{"--admin-user", "ADMIN", "--password-stdin"}, input);
    if (!refusal.isEmpty()) {
        QCOMPARE(r.code, 2);
        QVERIFY2(r.err.contains(refusal), qPrintable(r.err));
        QVERIFY(!QFileInfo::exists(m_settings->machineFile()));
        return;
    }
    QVERIFY2(r.code == 0, qPrintable(r.err));
    QString user, password;
    PswFormat::ParseL(setting("L"), user, password);
    // The line ending is not kept, while the colon and the blank are. SQLite reads no database
    // password, so L holds an empty one.
    QCOMPARE(password, backend == Backend::PostgreSQL ? QString("κωδ:ικός 1") : QString());
    const ConnectionPtr c = openInstalled();
    QVERIFY2(c->IsOpen(), qPrintable(c->LastErrorText()));
    QCOMPARE(PswFormat::Read(value(c, "SELECT U_PSW FROM USERS WHERE U_NAME = 'ADMIN'").toString()),
             QString("ΜΥΣΤΙΚΌ1"));

    const Run help = runSetup({"--help"});
    // simplified() joins the help's wrapped lines, so the warning is counted once for each of the
    // two password options.
    QCOMPARE(help.out.simplified().count(
                 "Visible to every local user while the program runs: prefer --password-stdin."),
             2);
    // Without a password and without standard input to read it from, nothing is guessed.
    const Run none = runSetup(target(Backend::SQLite) + QStringList{"--admin-user", "ADMIN"});
    QCOMPARE(none.code, 2);
    QVERIFY2(none.err.contains("--admin-password or --password-stdin is required."), qPrintable(none.err));
}

// The settings file is written anew on every run: a reinstall gives it back the group and mode of
// the file it replaces, never more than the group's reading.
void tst_SetupTool::settingsKeepTheirGroupAndMode_data() {
    QTest::addColumn<bool>("force");
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("after");
    // 664 comes back as 640, dropping group write and others' read; 600 stays 600, because no
    // group read is added.
    QTest::newRow("settings only, 640") << false << 0640 << 0640;
    QTest::newRow("reinstall, 640") << true << 0640 << 0640;
    QTest::newRow("reinstall, 664") << true << 0664 << 0640;
    QTest::newRow("reinstall, 600") << true << 0600 << 0600;
}
void tst_SetupTool::settingsKeepTheirGroupAndMode() {
    QFETCH(bool, force);
    QFETCH(int, before);
    QFETCH(int, after);
    // Giving a file a group its user is not in needs root.
    if (::geteuid() != 0) QSKIP("giving the file another group needs root here");
    const gid_t group = 65534;  // not the writer's
    const QStringList install =
        target(Backend::SQLite) + QStringList{"--admin-user", "ADMIN", "--admin-password", "Μυστικό1"};
    Run r = runSetup(install);
    QVERIFY2(r.code == 0, qPrintable(r.err));
    const QByteArray file = QFile::encodeName(m_settings->machineFile());
    // uid_t(-1) leaves the owner unchanged and changes only the group.
    QCOMPARE(::chown(file.constData(), uid_t(-1), group), 0);
    QCOMPARE(::chmod(file.constData(), mode_t(before)), 0);
    r = runSetup(force ? install + QStringList{"--force"}
                       : target(Backend::SQLite) + QStringList{"--settings-only"});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    struct stat st {};
    QCOMPARE(::stat(file.constData(), &st), 0);
    QCOMPARE(st.st_gid, group);
    // 07777 keeps the permission, setuid, setgid and sticky bits and drops the file-type bits.
    QCOMPARE(int(st.st_mode & 07777), after);
}

// Both a database password on the command line and --password-stdin: the option is the database
// log-in's, the line read is the supervisor's.
void tst_SetupTool::databasePasswordGivenAndSupervisorsRead() {
    if (!TestDatabase::postgresConfigured()) QSKIP("PROTOCOL_TEST_PG names no PostgreSQL server");
    // Uses the environment's password when one is set, so that openInstalled can log in; otherwise
    // a literal one.
    const QString dbPassword = qEnvironmentVariable("PROTOCOL_TEST_PG_PASSWORD", "given-on-the-line");
    const Run r =
        runSetup(target(Backend::PostgreSQL) +
                     QStringList{"--db-password", dbPassword, "--admin-user", "ADMIN", "--password-stdin"},
                 "Μυστικό1\n");
    QVERIFY2(r.code == 0, qPrintable(r.err));
    QString user, password;
    PswFormat::ParseL(setting("L"), user, password);
    QCOMPARE(password, dbPassword);
    const ConnectionPtr c = openInstalled();
    QVERIFY2(c->IsOpen(), qPrintable(c->LastErrorText()));
    QCOMPARE(PswFormat::Read(value(c, "SELECT U_PSW FROM USERS WHERE U_NAME = 'ADMIN'").toString()),
             QString("ΜΥΣΤΙΚΌ1"));
}

// A link planted at machine.ini (by a user who may write the configuration folder) is refused,
// before anything is made: neither the file it names nor a new one where it points is written.
void tst_SetupTool::settingsThroughNoLink_data() {
    QTest::addColumn<bool>("whole");  // a whole installation, else --settings-only
    QTest::addColumn<bool>("chosenExists");
    QTest::newRow("settings only, link to a file") << false << true;
    QTest::newRow("settings only, link to a missing path") << false << false;
    QTest::newRow("installation, link to a file") << true << true;
}
void tst_SetupTool::settingsThroughNoLink() {
    QFETCH(bool, whole);
    QFETCH(bool, chosenExists);
    const QString chosen = m_dir->filePath("chosen.conf");
    if (chosenExists) QVERIFY(writeChosen(chosen));
    // machine.ini becomes a link to chosen.conf, which does or does not exist depending on the
    // row.
    QVERIFY(QFile::link(chosen, m_settings->machineFile()));
    const Run r = runSetup(target(Backend::SQLite) +
                           (whole ? QStringList{"--admin-user", "ADMIN", "--admin-password", "ADMIN1"}
                                  : QStringList{"--settings-only"}));
    QCOMPARE(r.code, 1);
    // Refused with exit 1, and the link itself stays in place.
    QVERIFY2(r.err.contains(m_settings->machineFile() + " is a symbolic link"), qPrintable(r.err));
    QVERIFY(QFileInfo(m_settings->machineFile()).isSymLink());
    if (chosenExists) {
        QCOMPARE(contentOf(chosen), QByteArray("root's own\n"));
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(chosen).constData(), &st), 0);
        // Both the content and the 0644 mode that writeChosen set are unchanged.
        QCOMPARE(int(st.st_mode & 07777), 0644);
    } else {
        QVERIFY(!QFileInfo::exists(chosen));
    }
    // Refused before any register was made.
    QVERIFY(!QFileInfo::exists(m_dir->filePath("register.db")));
}

// Links at the register's names: the temporary name that setup once used is not used, and a
// link at the register's own name is refused, even with --force.
void tst_SetupTool::registerThroughNoLink_data() {
    QTest::addColumn<QString>("at");
    QTest::newRow("temporary's name, to a missing path") << "register.db.setup";
    QTest::newRow("register's name, to a file") << "register.db";
}
void tst_SetupTool::registerThroughNoLink() {
    QFETCH(QString, at);
    const bool final = at == "register.db";
    const QString chosen = m_dir->filePath("chosen.db");
    if (final) QVERIFY(writeChosen(chosen));
    QVERIFY(QFile::link(chosen, m_dir->filePath(at)));
    const Run r = runSetup(target(Backend::SQLite) +
                           QStringList{"--admin-user", "ADMIN", "--admin-password", "ADMIN1", "--force"});
    QVERIFY(QFileInfo(m_dir->filePath(at)).isSymLink());
    if (final) {
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(m_dir->filePath(at) + " is a symbolic link"), qPrintable(r.err));
        QCOMPARE(contentOf(chosen), QByteArray("root's own\n"));
        QVERIFY(!QFileInfo::exists(m_settings->machineFile()));
        return;
    }
    QVERIFY2(r.code == 0, qPrintable(r.err));
    // The link at 'register.db.setup' pointed at a missing path, and that path is still missing,
    // so setup did not create a file through it.
    QVERIFY(!QFileInfo::exists(chosen));
    const QFileInfo made(m_dir->filePath("register.db"));
    QVERIFY(made.isFile() && !made.isSymLink());
    const ConnectionPtr c = openInstalled();
    QVERIFY2(c->IsOpen(), qPrintable(c->LastErrorText()));
    QCOMPARE(value(c, "SELECT count(*) FROM USERS").toInt(), 1);
}

// In a register folder that others may write (a shared installation's group folder), another
// user takes over every new name as it appears: moves the file away and puts a link in its place.
// Setup never writes through one: it finishes, or says the folder changed under it.
void tst_SetupTool::namesTakenOverMeanwhile() {
    // An empty file of root's: SQLite takes it for an empty database and would write the register
    // into it through a link.
    const QString chosen = m_dir->filePath("chosen.db");
    // Created empty; the test ends by checking that it is still 0 bytes.
    QVERIFY(QFile(chosen).open(QIODevice::WriteOnly));
    const QByteArray folder = QFile::encodeName(m_dir->path());
    std::atomic<bool> stop = false;
    std::atomic<int> taken = 0;
    // Scans the folder over and over while setup runs. Each new entry other than chosen.db is
    // renamed to '<name>.taken', and a link to chosen.db is put at its name. seen makes it take
    // each name only once, so it never takes its own links again.
    std::thread planter([&] {
        QSet<QByteArray> seen;
        while (!stop) {
            DIR* d = ::opendir(folder.constData());
            // The thread stops if the folder can no longer be opened.
            if (!d) return;
            while (const dirent* e = ::readdir(d)) {
                const QByteArray name(e->d_name);
                if (name == "." || name == ".." || name == "chosen.db" || name.endsWith(".taken") ||
                    seen.contains(name))
                    continue;
                const QByteArray path = folder + '/' + name;
                // Counted only when both the rename and the symlink succeed; a name that setup
                // removed in the meantime fails the rename.
                if (::rename(path.constData(), QByteArray(path + ".taken").constData()) == 0 &&
                    ::symlink(QFile::encodeName(chosen).constData(), path.constData()) == 0)
                    ++taken;
                seen.insert(name);
            }
            ::closedir(d);
        }
    });
    const Run r = runSetup(target(Backend::SQLite) + QStringList{"--admin-user", "ADMIN", "--admin-password",
                                                                 "ADMIN1", "--no-settings"});
    // stop is atomic so that the thread sees it. Joining before the checks makes taken final.
    stop = true;
    planter.join();
    // At least one name was taken over, so the run did meet a link.
    QVERIFY(taken > 0);
    QCOMPARE(QFileInfo(chosen).size(), qint64(0));
    // Either outcome is accepted, but chosen.db must stay empty in both.
    QVERIFY2(r.code == 0 || r.err.contains("was changed while it was written: another user can write in"),
             qPrintable(r.err));
}

// A FIFO at machine.ini is no settings file: refused at once, never waited on.
void tst_SetupTool::settingsFifoHangsNothing() {
    // A FIFO opened for writing blocks until a reader appears, so a setup that opened it would
    // hang until runSetup's timeout.
    QCOMPARE(::mkfifo(QFile::encodeName(m_settings->machineFile()).constData(), 0666), 0);
    const Run r = runSetup(target(Backend::SQLite) + QStringList{"--settings-only"});
    QCOMPARE(r.code, 1);
    QVERIFY2(r.err.contains("cannot write the settings file " + m_settings->machineFile()),
             qPrintable(r.err));
    // The FIFO is left where it was: it still exists and is still not a regular file.
    QVERIFY(QFileInfo(m_settings->machineFile()).exists() && !QFileInfo(m_settings->machineFile()).isFile());
}
