/*
 * Exercises the database layer against every configured backend, using its Connection and
 * Recordset classes, the DBHelper insert and clock helpers, and the DbMessages texts. Most test
 * slots take their backend rows from TestDatabase::addBackendRows and open a fresh database for
 * each row. The helpers in the unnamed namespace build a five-row sample table, count rows, and
 * run a two-row save and a given-up save. The point counts of those two saves drive the fault
 * walks, which cut the saves with InjectFault or InjectCall at each numbered occurrence of each
 * point. The shared error state from Err() is cleared before every test function and data row, and
 * the time zone is fixed once at start. main also serves as a child process that opens a register
 * and prints the outcome.
 */
#include <unistd.h>

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <ctime>

#include "DBHelper.h"
#include "DbMessages.h"
#include "Err.h"
#include "OwnCluster.h"
#include "Recordset.h"
#include "TestDatabase.h"

namespace {

// On PostgreSQL the key needs SERIAL to be numbered automatically; on SQLite an INTEGER PRIMARY
// KEY column is the rowid and is filled in whenever an insert leaves it out.
QString autoKey(Backend b) {
    return b == Backend::PostgreSQL ? QStringLiteral("SERIAL PRIMARY KEY")
                                    : QStringLiteral("INTEGER PRIMARY KEY");
}

// T: ID, NAME, D (date), TS (date-time), five rows, one of them all NULL.
bool createT(const TestDatabase& db) {
    const ConnectionPtr c = db.conn();
    // The && chain stops at the first failing statement, so false can leave a table with fewer
    // rows. In a new table the keys come out 1 to 5 in insert order. recordsetWalk,
    // recordsetValues and recordsetFind rely on that numbering, with ID 4 being the all-NULL row.
    return c->Execute("CREATE TABLE T (ID " + autoKey(db.backend()) +
                      ", NAME VARCHAR(50), D DATE, TS TIMESTAMP)") &&
           c->Execute("INSERT INTO T (NAME, D, TS) VALUES ('Άλφα', '2026-12-10', '2026-12-10 09:42:00')") &&
           c->Execute("INSERT INTO T (NAME, D, TS) VALUES ('βήτα', '2026-01-01', '2026-01-01 00:00:00')") &&
           c->Execute("INSERT INTO T (NAME, D, TS) VALUES ('ΓΑΜΜΑ', '2025-12-31', '2025-12-31 23:59:59')") &&
           c->Execute("INSERT INTO T (NAME, D, TS) VALUES (NULL, NULL, NULL)") &&
           c->Execute("INSERT INTO T (NAME, D, TS) VALUES ('δέλτα', '2024-02-29', '2024-02-29 12:00:00')");
}

// The table text is pasted after FROM, so callers may add a WHERE clause to it, as in "K WHERE ID
// IN (10, 11)".
int count(const ConnectionPtr& c, const QString& table) {
    Recordset rs;
    // A query that does not open gives -1, so a comparison with any real row count fails visibly
    // instead of passing as zero.
    if (!rs.Open("SELECT count(*) FROM " + table, c)) return -1;
    return rs.Value(0).toInt();
}

using Point = Connection::Point;
// pointsOfBoth and both walks loop over this list and nothing else, so a point left out of it is
// never counted or cut. Its order is also the order in which the walks visit the points.
const QList<Point> kPoints{Point::Begin,      Point::Savepoint, Point::Statement, Point::Release,
                           Point::RollbackTo, Point::Probe,     Point::Commit,    Point::Rollback};

// The operations a walk cuts at each point: a save of two rows, with a statement on the way that
// fails as the schema upgrade's probes do (on PostgreSQL it runs every savepoint statement), and
// a save that is given up.
bool saveTwo(const ConnectionPtr& c, int first) {
    // When BEGIN fails, nothing else is tried and the save reports false with no rollback issued.
    if (!c->BeginTrans()) return false;
    bool ok = c->Execute(QStringLiteral("INSERT INTO K VALUES (%1)").arg(first));
    // The result of this SELECT is ignored on purpose. Only the two inserts decide ok, so a save
    // normally survives this failing statement and stays whole.
    c->Execute(QStringLiteral("SELECT nosuch FROM K"));
    // Because of the short-circuit, the second insert is skipped once the first has failed, and
    // the save goes straight to the rollback.
    ok = ok && c->Execute(QStringLiteral("INSERT INTO K VALUES (%1)").arg(first + 1));
    if (!ok) {
        // The rollback's own result is not checked. The save reports false either way, because its
        // rows must not be counted as stored.
        c->RollbackTrans();
        return false;
    }
    // The save counts as stored only when the commit says so. A commit whose answer was lost
    // therefore reports false even if the server kept the rows.
    return c->CommitTrans();
}

// Begins a transaction, inserts one value and always rolls back, so that value must never be
// stored. When BEGIN fails it returns without doing anything.
void giveUp(const ConnectionPtr& c, int value) {
    if (!c->BeginTrans()) return;
    c->Execute(QStringLiteral("INSERT INTO K VALUES (%1)").arg(value));
    c->RollbackTrans();
}

// How often each point comes in one save and one given-up save; in `ofSave` those of the save.
QMap<Point, int> pointsOfBoth(const ConnectionPtr& c, int first, QMap<Point, int>* ofSave = nullptr) {
    // PointCount is read as a running total, so each count here is the difference between a
    // snapshot taken now and one taken after the saves.
    QMap<Point, qint64> before;
    for (const Point p : kPoints) before[p] = c->PointCount(p);
    saveTwo(c, first);
    if (ofSave)
        for (const Point p : kPoints) (*ofSave)[p] = int(c->PointCount(p) - before[p]);
    // With first = 1 the save writes 1 and 2 and the given-up save tries 11. The walks later call
    // saveTwo(c, 10) and giveUp(c, 20) themselves, with the same spacing.
    giveUp(c, first + 10);
    QMap<Point, int> out;
    for (const Point p : kPoints) out[p] = int(c->PointCount(p) - before[p]);
    return out;
}

}  // namespace

// Qt Test runs each private slot as a test function. A slot named with _data fills the rows for
// the slot of the same name without the suffix, and that slot then runs once per row.
class tst_Database : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    // Qt Test calls init before every test function and every data row. Clearing the shared error
    // state here means each check of Err() sees only failures of the current row.
    void init() { Err().Clear(); }

    void providerNames_data();
    void providerNames();
    void parseConnStr();
    void openFailures_data();
    void openFailures();

    // These rows come from TestDatabase::addBackendRows, which every slot paired this way shares,
    // so each such test runs once per backend row it supplies.
    void transactions_data() { TestDatabase::addBackendRows(); }
    void transactions();
    void rowsAsTheDriverGivesThem_data() { TestDatabase::addBackendRows(); }
    void rowsAsTheDriverGivesThem();
    void failedStatementKeepsTransaction_data() { TestDatabase::addBackendRows(); }
    void failedStatementKeepsTransaction();
    void executeFailure_data() { TestDatabase::addBackendRows(); }
    void executeFailure();
    void closedConnection_data() { TestDatabase::addBackendRows(); }
    void closedConnection();
    void injectedFailure_data() { TestDatabase::addBackendRows(); }
    void injectedFailure();
    void droppedConnection_data();
    void droppedConnection();
    void reconnectionFails();
    void everyPointRecovers_data();
    void everyPointRecovers();
    void serverStoppedAtEveryPoint();
    void savepointFailureBreaksTransaction_data();
    void savepointFailureBreaksTransaction();
    void failuresSaidInGreek_data() { TestDatabase::addBackendRows(); }
    void failuresSaidInGreek();
    void fileFailuresByPlace_data();
    void fileFailuresByPlace();
    void readOnlyPlaces();

    void recordsetWalk_data() { TestDatabase::addBackendRows(); }
    void recordsetWalk();
    void recordsetValues_data() { TestDatabase::addBackendRows(); }
    void recordsetValues();
    void recordsetFind_data() { TestDatabase::addBackendRows(); }
    void recordsetFind();
    void topIsAdapted_data() { TestDatabase::addBackendRows(); }
    void topIsAdapted();

    void insertedKey_data() { TestDatabase::addBackendRows(); }
    void insertedKey();
    void twoConnections_data() { TestDatabase::addBackendRows(); }
    void twoConnections();
    void secondSqliteWriterWaits();
    void sqliteGreekCollationAndLike();
    void postgresCommandTimeout();
    void postgresSessionSerial();

private:
    // openFailures_data builds its register path inside this directory. The directory and anything
    // left in it are removed when the test object is destroyed.
    QTemporaryDir m_dir;
};

void tst_Database::initTestCase() {
    // A zone away from the servers' UTC shows whether stored wall-clock times are shifted.
    qputenv("TZ", "Europe/Athens");
    // The C library reads TZ only when told to, so without tzset the local-time conversions would
    // keep the zone the process started with.
    tzset();
}

// Each row gives a provider name, whether it should be recognised, and the backend expected back.
// The unknown and empty rows expect the SQLite value, so an unrecognised name must still return
// that backend. The rows also show that case, a version suffix such as ".1" and surrounding spaces
// are tolerated.
void tst_Database::providerNames_data() {
    QTest::addColumn<QString>("provider");
    QTest::addColumn<bool>("known");
    QTest::addColumn<int>("backend");
    QTest::newRow("sqlite") << "SQLite" << true << int(Backend::SQLite);
    QTest::newRow("postgres lower case") << "postgresql" << true << int(Backend::PostgreSQL);
    QTest::newRow("sqloledb versioned") << "SQLOLEDB.1" << true << int(Backend::SqlServer);
    QTest::newRow("msoledbsql") << "MSOLEDBSQL" << true << int(Backend::SqlServer);
    QTest::newRow("sqlncli11") << " sqlncli11 " << true << int(Backend::SqlServer);
    QTest::newRow("unknown") << "Microsoft.Jet.OLEDB.4.0" << false << int(Backend::SQLite);
    QTest::newRow("empty") << "" << false << int(Backend::SQLite);
}

void tst_Database::providerNames() {
    QFETCH(QString, provider);
    QFETCH(bool, known);
    QFETCH(int, backend);
    // The flag starts as the opposite of the expected answer. The comparison below then proves
    // BackendForProvider writes it, rather than passing because it was left untouched.
    bool isKnown = !known;
    QCOMPARE(int(Connection::BackendForProvider(provider, &isKnown)), backend);
    QCOMPARE(isKnown, known);
}

void tst_Database::parseConnStr() {
    // From this string the parser must lower-case and trim keys, trim values, drop the empty part
    // and the part with no '=', and split only at the first '=' so "pwd=a=b" keeps "a=b". That
    // leaves exactly four entries.
    const auto p =
        Connection::ParseConnStr(" Server = db1:5432 ;DATABASE=Protocol; ;junk;Timeout= 5 ;pwd=a=b");
    QCOMPARE(p.value("server"), QString("db1:5432"));
    QCOMPARE(p.value("database"), QString("Protocol"));
    QCOMPARE(p.value("timeout"), QString("5"));
    QCOMPARE(p.value("pwd"), QString("a=b"));
    QCOMPARE(p.size(), 4);
}

void tst_Database::openFailures_data() {
    QTest::addColumn<QString>("provider");
    QTest::addColumn<QString>("connStr");
    // When this column is not empty, its bytes are written first, so the file exists but is not an
    // SQLite database.
    QTest::addColumn<QByteArray>("content");  // written to the SQLite file first, when not empty
    // The "missing file" and "not a database" rows share this path, which is why openFailures
    // deletes it before each row.
    const QString file = m_dir.filePath("register.db");
    QTest::newRow("wrong provider") << "Access"
                                    << "server=;database=x;" << QByteArray();
    QTest::newRow("no database") << "SQLite"
                                 << "server=;" << QByteArray();
    QTest::newRow("missing folder") << "SQLite"
                                    << "server=;database=/nonexistent/dir/register.db;" << QByteArray();
    QTest::newRow("missing file") << "SQLite"
                                  << "database=" + file << QByteArray();
    QTest::newRow("not a database") << "SQLite"
                                    << "database=" + file << QByteArray(4096, 'x');
    QTest::newRow("sql server unreachable")
        << "SQLOLEDB"
        << "server=127.0.0.1,1;database=Protocol;uid=sa;pwd=a;b}" << QByteArray();
    // The PostgreSQL rows exist only when a server is configured. The second of them takes the
    // server from PROTOCOL_TEST_PG and names a database that is not there.
    if (TestDatabase::postgresConfigured()) {
        QTest::newRow("postgres wrong port") << "PostgreSQL"
                                             << "server=127.0.0.1:1;database=postgres;" << QByteArray();
        QTest::newRow("postgres no such database")
            << "PostgreSQL"
            << "server=" + qEnvironmentVariable("PROTOCOL_TEST_PG") + ";database=no_such_db;" << QByteArray();
    }
}

void tst_Database::openFailures() {
    QFETCH(QString, provider);
    QFETCH(QString, connStr);
    QFETCH(QByteArray, content);
    // Rows without a database key give an empty path, so no file is touched for them.
    const QString path = Connection::ParseConnStr(connStr).value("database");
    // The file is removed first so a row never sees what an earlier row left behind, since two
    // rows share the same path.
    if (!path.isEmpty()) QFile::remove(path);
    if (!content.isEmpty()) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    Connection c;
    c.Provider = provider;
    // A short connection limit keeps the rows that reach no server from waiting long.
    c.ConnectionTimeout = 2;
    QVERIFY(!c.Open(connStr, "postgres"));
    QVERIFY(!c.IsOpen());
    QVERIFY(Err().Pending());
    QCOMPARE(Err().Number, ErrNo::DbOpenFailed);
    QVERIFY(!Err().Description.isEmpty());
    // The connection's last error text and the shared error description must be the same string
    // after a failed open.
    QCOMPARE(c.LastErrorText(), Err().Description);
    // A wrong path must not leave an empty database behind.
    if (provider == "SQLite" && !path.isEmpty() && content.isEmpty()) QVERIFY(!QFile::exists(path));
    // The connection can be used again.
    QVERIFY(!c.Execute("SELECT 1"));
    QCOMPARE(Err().Number, ErrNo::DbNotOpen);
}

// The record sets read the drivers' results directly: every value is the driver's own (type
// included), but for SQLite's dates, which come as dates rather than their stored text.
void tst_Database::rowsAsTheDriverGivesThem() {
    TEST_DATABASE(db);
    const ConnectionPtr c = db.conn();
    // The columns cover integers of three widths, fixed and variable text, dates, timestamps,
    // floating and exact numbers, so every driver type is compared below.
    QVERIFY(
        c->Execute("CREATE TABLE V (ID INTEGER, N SMALLINT, T VARCHAR(40), C CHAR(3), X TEXT,"
                   " D DATE, TS TIMESTAMP, R REAL, B BIGINT, F NUMERIC(10,2))"));
    QVERIFY(
        c->Execute("INSERT INTO V VALUES (1, -2, 'Άλφα ς', 'ab', 'x', '2026-03-04',"
                   " '2026-03-04 10:20:30', 1.5, 9000000000, 12.34)"));
    // Row 2 holds NULL in every nullable column but an empty text in X, so NULL and empty text are
    // both compared.
    QVERIFY(c->Execute("INSERT INTO V VALUES (2, NULL, NULL, NULL, '', NULL, NULL, NULL, NULL, NULL)"));
    QVERIFY(
        c->Execute("INSERT INTO V VALUES (3, 0, 'ω', 'ΑΒΓ', 'αβγδεζηθικλμνξοπρστυφχψω', '1999-12-31',"
                   " '2000-01-01 00:00:00', -0.25, -1, 0)"));
    // A time the clocks skip in the test's zone, and one with a fraction of a second.
    QVERIFY(c->Execute("INSERT INTO V (ID, D, TS) VALUES (4, '0099-02-28', '2026-03-29 03:30:00')"));
    // Only ID and TS are given in rows 4 and 5, so their other columns are NULL.
    QVERIFY(c->Execute("INSERT INTO V (ID, TS) VALUES (5, '2026-10-25 03:30:00.25')"));
    const QString sql = QStringLiteral("SELECT * FROM V ORDER BY ID");
    Recordset rs;
    QVERIFY(rs.Open(sql, c));
    // The reference results come from a plain QSqlQuery on the same database handle. Forward-only
    // reading is enough for one pass over the rows.
    QSqlQuery q(c->database());
    q.setForwardOnly(true);
    QVERIFY(q.exec(sql));
    const bool sqlite = c->backend() == Backend::SQLite;
    int row = 0;
    for (; q.next(); ++row) {
        for (int f = 0; f < q.record().count(); ++f) {
            // A driver NULL is turned into an invalid QVariant. recordsetValues checks that the
            // record set reports NULL the same way.
            QVariant want = q.isNull(f) ? QVariant() : q.value(f);
            const QString name = q.record().fieldName(f).toUpper();
            // SQLite hands a DATE column back as text, while the record set gives a QDate, so the
            // expected value is converted before comparing.
            if (sqlite && !want.isNull() && name == QLatin1String("D"))
                want = QDate::fromString(want.toString(), Qt::ISODate);
            // A stored text that is no local time (one the clocks skip) stays a text.
            if (sqlite && !want.isNull() && name == QLatin1String("TS"))
                if (const QDateTime t = QDateTime::fromString(want.toString(), Qt::ISODateWithMs);
                    t.isValid())
                    want = t;
            // ValueAt takes a zero-based row and reads it directly, whatever the cursor's
            // position.
            const QVariant got = rs.ValueAt(row, f);
            // QVariant equality of two QDateTime values compares instants only. A time given in
            // another time spec would still match, so the time spec is compared separately.
            const bool sameZone = got.typeId() != QMetaType::QDateTime ||
                                  got.toDateTime().timeSpec() == want.toDateTime().timeSpec();
            QVERIFY2(got.typeId() == want.typeId() && got == want && sameZone,
                     qPrintable(QStringLiteral("row %1 %2: %3 (%4), the driver %5 (%6)")
                                    .arg(row)
                                    .arg(name, got.toString(), QString::fromLatin1(got.typeName()),
                                         want.toString(), QString::fromLatin1(want.typeName()))));
        }
    }
    // Both the plain query and the record set must see all five rows inserted above.
    QCOMPARE(row, 5);
    QCOMPARE(rs.RecordCount(), 5);
}

void tst_Database::transactions() {
    TEST_DATABASE(db);
    const ConnectionPtr c = db.conn();
    QVERIFY(c->Execute("CREATE TABLE K (ID INTEGER, NAME VARCHAR(20))"));

    // Begin, insert and roll back: nothing is stored and the connection leaves the transaction.
    QVERIFY(c->BeginTrans());
    QVERIFY(c->InTransaction());
    QVERIFY(c->Execute("INSERT INTO K VALUES (1, 'a')"));
    QVERIFY(c->RollbackTrans());
    QVERIFY(!c->InTransaction());
    QCOMPARE(count(c, "K"), 0);

    // Nested levels only count: the inner commit writes nothing, the outer one everything.
    const ConnectionPtr reader = db.openAnother();
    QVERIFY(c->BeginTrans());
    QVERIFY(c->Execute("INSERT INTO K VALUES (2, 'b')"));
    QVERIFY(c->BeginTrans());
    // The second BEGIN only raises the depth to 2; it does not open a separate transaction.
    QCOMPARE(c->TransactionDepth(), 2);
    QVERIFY(c->Execute("INSERT INTO K VALUES (4, 'd')"));
    // The inner commit only lowers the depth back to 1, so the connection is still in a
    // transaction.
    QVERIFY(c->CommitTrans());
    QVERIFY(c->InTransaction());
    // This check runs only on PostgreSQL: the reader must see no rows before the outer commit.
    if (db.backend() == Backend::PostgreSQL) QCOMPARE(count(reader, "K"), 0);
    QVERIFY(c->CommitTrans());
    QVERIFY(!c->InTransaction());
    // The outer commit writes both inserts, 2 and 4, at once.
    QCOMPARE(count(reader, "K"), 2);
    reader->Close();
    // An inner rollback undoes the whole transaction at once.
    QVERIFY(c->BeginTrans());
    QVERIFY(c->Execute("INSERT INTO K VALUES (5, 'e')"));
    QVERIFY(c->BeginTrans());
    // The rollback at depth 2 ends the whole transaction at once. Row 5 is gone and the count
    // stays at 2.
    QVERIFY(c->RollbackTrans());
    QVERIFY(!c->InTransaction());
    QCOMPARE(count(c, "K"), 2);
    // Run outside any transaction, this delete leaves one row, ID 2, which the final check counts.
    QVERIFY(c->Execute("DELETE FROM K WHERE ID = 4"));

    Err().Clear();
    // With no transaction open, commit and rollback both fail, and the commit sets an error.
    QVERIFY(!c->CommitTrans());
    QVERIFY(Err().Pending());
    QVERIFY(!c->RollbackTrans());

    // Closing with a transaction open undoes it.
    QVERIFY(c->BeginTrans());
    QVERIFY(c->Execute("INSERT INTO K VALUES (3, 'c')"));
    c->Close();
    const ConnectionPtr again = db.openAnother();
    // The insert of 3 was undone by Close, so only ID 2 is left.
    QCOMPARE(count(again, "K"), 1);
}

void tst_Database::failedStatementKeepsTransaction() {
    TEST_DATABASE(db);
    const ConnectionPtr c = db.conn();
    QVERIFY(c->Execute("CREATE TABLE K (ID INTEGER)"));
    QVERIFY(c->BeginTrans());
    QVERIFY(c->Execute("INSERT INTO K VALUES (1)"));
    Recordset probe;
    // A failing query and a failing insert inside the transaction must not end it. On PostgreSQL a
    // failed statement otherwise aborts the whole transaction, so the connection has to guard each
    // statement itself.
    QVERIFY(!probe.Open("SELECT MISSING_COLUMN FROM K", c));
    QVERIFY(!c->Execute("INSERT INTO NO_SUCH_TABLE VALUES (1)"));
    QVERIFY(c->Execute("INSERT INTO K VALUES (2)"));
    QVERIFY(c->CommitTrans());
    // Both good inserts, 1 and 2, are committed.
    QCOMPARE(count(c, "K"), 2);
}

void tst_Database::executeFailure() {
    TEST_DATABASE(db);
    const ConnectionPtr c = db.conn();
    QVERIFY(!c->Execute("SELEC nonsense"));
    QCOMPARE(Err().Number, ErrNo::DbCommandFailed);
    // The error source is the name of the connection's SQL dialect.
    QCOMPARE(Err().Source, c->dialect().name());
    QVERIFY(!Err().Description.isEmpty());
    QCOMPARE(c->LastErrorText(), Err().Description);

    Err().Clear();
    QVERIFY(createT(db));
    qint64 affected = -1;
    // Rows 1 and 2 have dates at or after the cutoff. Rows 3 and 5 are earlier, and the NULL date
    // of row 4 compares true with nothing, so the update reports 2 affected rows.
    QVERIFY(c->Execute("UPDATE T SET NAME = 'x' WHERE D >= '2026-01-01'", &affected));
    QCOMPARE(affected, 2);
    // A successful statement must leave no error pending; the error was cleared just above.
    QVERIFY(!Err().Pending());
}

void tst_Database::closedConnection() {
    TEST_DATABASE(db);
    const ConnectionPtr c = db.conn();
    c->Close();
    QVERIFY(!c->IsOpen());
    // After Close the connection no longer holds a valid QSqlDatabase handle.
    QVERIFY(!c->database().isValid());
    Recordset rs;
    QVERIFY(!rs.Open("SELECT 1", c));
    QVERIFY(!rs.IsOpen());
    QCOMPARE(Err().Number, ErrNo::DbNotOpen);
    Err().Clear();
    QVERIFY(!c->BeginTrans());
    QCOMPARE(Err().Number, ErrNo::DbNotOpen);
    // A null connection pointer fails with ObjectNotSet, distinct from the DbNotOpen of a closed
    // one.
    QVERIFY(!rs.Open("SELECT 1", nullptr));
    QCOMPARE(Err().Number, ErrNo::ObjectNotSet);
}

void tst_Database::injectedFailure() {
    TEST_DATABASE(db);
    const ConnectionPtr c = db.conn();
    QVERIFY(c->Execute("CREATE TABLE K (ID INTEGER)"));
    QVERIFY(c->BeginTrans());
    // The second statement-point reached from now on fails, so the first insert passes and the
    // second is cut.
    c->InjectFault(2, Connection::Fault::FailStatement, Point::Statement);
    QVERIFY(c->Execute("INSERT INTO K VALUES (1)"));
    QVERIFY(!c->Execute("INSERT INTO K VALUES (2)"));
    // The failure comes with driver text containing the fault's marker, so callers see a real
    // reason.
    QVERIFY(c->LastErrorText().contains("injected_fault"));  // a real driver error, not an empty one
    QVERIFY(!c->Lost());
    // A failed statement is not a lost connection: the transaction goes on. The commit stores 1
    // and 3, which gives the count of 2.
    QVERIFY(c->Execute("INSERT INTO K VALUES (3)"));  // one statement only, the transaction goes on
    QVERIFY(c->CommitTrans());
    QCOMPARE(count(c, "K"), 2);
    // The commit counts too: its failure keeps its reason and leaves nothing.
    QVERIFY(c->BeginTrans());
    QVERIFY(c->Execute("INSERT INTO K VALUES (4)"));
    // With no point named, the failure lands on the commit here, which the COMMIT in the error
    // text confirms.
    c->InjectFault(1, Connection::Fault::FailStatement);
    Err().Clear();
    QVERIFY(!c->CommitTrans());
    QVERIFY(c->LastErrorText().contains("COMMIT"));
    QCOMPARE(Err().Description, c->LastErrorText());
    // A failed commit still ends the transaction, and row 4 is not stored.
    QVERIFY(!c->InTransaction());
    QCOMPARE(count(c, "K"), 2);
}

void tst_Database::droppedConnection_data() {
    // Each configured backend gets two rows: a drop with no transaction open and a drop inside
    // one.
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<bool>("inTransaction");
    for (const Backend b : TestDatabase::configuredBackends()) {
        const QString tag = TestDatabase::backendTag(b);
        QTest::newRow(qPrintable(tag + " idle")) << b << false;
        QTest::newRow(qPrintable(tag + " in a transaction")) << b << true;
    }
}

// A connection that breaks says so, once, in Greek; a transaction it held is gone and its later
// statements fail without running elsewhere; then the next statement opens it again.
void tst_Database::droppedConnection() {
    QFETCH(Backend, backend);
    QFETCH(bool, inTransaction);
    TestDatabase db(backend);
    QVERIFY(db.ok());
    const ConnectionPtr c = db.conn();
    QVERIFY(c->Execute("CREATE TABLE K (ID INTEGER)"));
    if (inTransaction) {
        QVERIFY(c->BeginTrans());
        QVERIFY(c->Execute("INSERT INTO K VALUES (1)"));
    }
    // The next point reached drops the connection, so the insert of 2 never runs.
    c->InjectFault(1, Connection::Fault::DropConnection);
    QVERIFY(!c->Execute("INSERT INTO K VALUES (2)"));
    QVERIFY(c->Lost());
    // Both the connection's last error and the shared error description start with the
    // lost-connection text.
    QVERIFY(c->LastErrorText().startsWith(Connection::LostText()));
    QVERIFY(Err().Description.startsWith(Connection::LostText()));
    if (inTransaction) {
        Err().Clear();
        // Inside a transaction, later statements fail with the same text instead of running on a
        // new session without the transaction.
        QVERIFY(!c->Execute("INSERT INTO K VALUES (3)"));
        QVERIFY(Err().Description.startsWith(Connection::LostText()));
        QVERIFY(!c->CommitTrans());
        QVERIFY(c->LastErrorText().startsWith(Connection::LostText()));
        // The refused commit still ends the transaction.
        QVERIFY(!c->InTransaction());
    }
    // This statement reconnects and runs, and the connection is no longer marked lost.
    QVERIFY(c->Execute("INSERT INTO K VALUES (9)"));
    QVERIFY(!c->Lost());
    // Only 9 is stored in both rows: 2 never ran, and 1 belonged to the lost transaction. Another
    // connection confirms the same count.
    QCOMPARE(count(c, "K"), 1);
    QCOMPARE(count(db.openAnother(), "K"), 1);
}

void tst_Database::reconnectionFails() {
    TestDatabase db(Backend::SQLite);
    QVERIFY(db.ok());
    const ConnectionPtr c = db.conn();
    // The database name is the SQLite file path, which is moved aside below so that reopening
    // fails.
    const QString path = c->DatabaseName();
    c->InjectFault(1, Connection::Fault::DropConnection);
    QVERIFY(!c->Execute("SELECT 1"));
    // With the file gone, the reconnection that the next statement attempts cannot succeed.
    QVERIFY(QFile::rename(path, path + ".away"));
    Recordset rs;
    QVERIFY(!rs.Open("SELECT 1", c));
    // A failed reconnection uses its own text, distinct from the one for a lost connection.
    QVERIFY(Err().Description.startsWith(Connection::NotRestoredText()));
    // DBHelper::ServerNow returns an invalid value through the same failed reconnection and keeps
    // the same reason in DBHelper::LastError.
    QVERIFY(!DBHelper::ServerNow(c).isValid());
    QVERIFY(DBHelper::LastError().startsWith(Connection::NotRestoredText()));
    QVERIFY(QFile::rename(path + ".away", path));
    // Once the file is back, the next statement reconnects and runs.
    QVERIFY(rs.Open("SELECT 1", c));
    QCOMPARE(rs.Value(0).toInt(), 1);
}

void tst_Database::everyPointRecovers_data() {
    QTest::addColumn<Backend>("backend");
    // The three kinds of fault, run on every configured backend: a statement that fails, a
    // connection dropped before the statement, and an answer lost after the server ran it.
    QTest::addColumn<int>("fault");
    for (const Backend b : TestDatabase::configuredBackends()) {
        const QString tag = TestDatabase::backendTag(b);
        QTest::newRow(qPrintable(tag + " fails")) << b << int(Connection::Fault::FailStatement);
        QTest::newRow(qPrintable(tag + " drops before")) << b << int(Connection::Fault::DropConnection);
        QTest::newRow(qPrintable(tag + " loses the answer")) << b << int(Connection::Fault::LoseAnswer);
    }
}

// A fault at any point the connection talks to the server (every transaction statement, every
// savepoint statement, the probe): every transaction level ends, a save is stored whole or not at
// all, a given-up save never, and the next save on the same connection succeeds.
void tst_Database::everyPointRecovers() {
    QFETCH(Backend, backend);
    QFETCH(int, fault);
    TestDatabase db(backend);
    QVERIFY(db.ok());
    const ConnectionPtr c = db.conn();
    const ConnectionPtr other = db.openAnother();
    QVERIFY(c->Execute("CREATE TABLE K (ID INTEGER)"));
    // The counts come from one uncut save (1 and 2) and one given-up save (11). Two transactions
    // mean two BEGINs, one COMMIT and one ROLLBACK. On PostgreSQL each of the four statements
    // inside them gets a SAVEPOINT. The three that succeed each get a RELEASE, and the failing
    // SELECT gets the one ROLLBACK TO.
    const QMap<Point, int> points = pointsOfBoth(c, 1);
    const bool pg = backend == Backend::PostgreSQL;
    QCOMPARE(points[Point::Begin], 2);
    QCOMPARE(points[Point::Commit], 1);
    QCOMPARE(points[Point::Rollback], 1);
    QCOMPARE(points[Point::Probe], 1);
    QCOMPARE(points[Point::Savepoint], pg ? 4 : 0);
    QCOMPARE(points[Point::Release], pg ? 3 : 0);
    QCOMPARE(points[Point::RollbackTo], pg ? 1 : 0);
    QCOMPARE(count(other, "K"), 2);

    // Every occurrence of every point is cut once: n runs from 1 to the number of times that point
    // came up in the uncut saves.
    for (const Point p : kPoints) {
        for (int n = 1; n <= points[p]; ++n) {
            const QString at = Connection::PointName(p) + QStringLiteral(" #%1").arg(n);
            // Each cut starts from an empty table. A failing DELETE reports the point being
            // walked.
            QVERIFY2(c->Execute("DELETE FROM K"), qPrintable(at + ": " + c->LastErrorText()));
            // The fault fires at the nth occurrence of point p counted from now. The save then
            // uses 10 and 11, and the given-up save uses 20.
            c->InjectFault(n, Connection::Fault(fault), p);
            const bool saved = saveTwo(c, 10);
            giveUp(c, 20);
            // Any fault not reached during the two saves is removed so it cannot fire in the
            // checks that follow.
            c->ClearFault();
            QVERIFY2(!c->InTransaction(), qPrintable(at));
            const int stored = count(other, "K WHERE ID IN (10, 11)");
            // Rows 10 and 11 are either both stored or both absent. They may be stored with the
            // save reporting failure only when the connection marks the commit as uncertain.
            QVERIFY2(stored == (saved ? 2 : 0) || (!saved && stored == 2 && c->CommitUncertain()),
                     qPrintable(at + QStringLiteral(": %1 stored").arg(stored)));
            QCOMPARE(count(other, "K WHERE ID = 20"), 0);
            // A drop before the commit means the server never committed, so 0 rows are stored. A
            // lost answer means the server committed, so 2 are stored. In both cases the
            // connection cannot know which, so it reports failure and marks the commit uncertain.
            if (p == Point::Commit && fault != int(Connection::Fault::FailStatement)) {
                // The commit's fate is not known to the connection; what the server did is.
                QVERIFY2(!saved && c->CommitUncertain(), qPrintable(at));
                QCOMPARE(stored, fault == int(Connection::Fault::LoseAnswer) ? 2 : 0);
            }
            // The same connection must save again, as 30 and 31, without any reopening by the
            // test, and not stay marked as lost.
            QVERIFY2(saveTwo(c, 30), qPrintable(at + ", saved again: " + c->LastErrorText()));
            QVERIFY2(!c->Lost(), qPrintable(at));
            QCOMPARE(count(other, "K WHERE ID IN (30, 31)"), 2);
        }
    }
}

// The same walk with the server really stopped (as a crash stops it) right before each point and
// started again: the session recovers by itself, nothing is half-written.
void tst_Database::serverStoppedAtEveryPoint() {
    // The test is skipped with the reason OwnCluster gives when a private cluster cannot be run.
    if (const QString why = OwnCluster::unavailable(); !why.isEmpty()) QSKIP(qPrintable(why));
    OwnCluster cluster;
    QVERIFY(cluster.init());
    QVERIFY(cluster.start());
    // The lambda returns the connection even when opening fails, so every caller checks IsOpen
    // itself.
    const auto open = [&cluster] {
        auto conn = std::make_shared<Connection>();
        conn->Provider = QStringLiteral("PostgreSQL");
        conn->ConnectionTimeout = 5;
        conn->Open(cluster.connStr(), QStringLiteral("postgres"));
        return conn;
    };
    const ConnectionPtr c = open();
    QVERIFY2(c->IsOpen(), qPrintable(c->LastErrorText()));
    QVERIFY(c->Execute("CREATE TABLE K (ID INTEGER)"));
    QMap<Point, int> ofSave;
    // `ofSave` gets the counts of the two-row save alone; `points` gets those of both saves.
    const QMap<Point, int> points = pointsOfBoth(c, 1, &ofSave);
    int walked = 0;
    for (const Point p : kPoints) {
        for (int n = 1; n <= points[p]; ++n) {
            const QString at = Connection::PointName(p) + QStringLiteral(" #%1").arg(n);
            QVERIFY2(c->Execute("DELETE FROM K"), qPrintable(at + ": " + c->LastErrorText()));
            bool stopped = false;
            // At the nth occurrence of p the callback stops the server at once. `stopped` records
            // whether that stop succeeded.
            c->InjectCall(n, p, [&] { stopped = cluster.stop(QStringLiteral("immediate")); });
            const bool saved = saveTwo(c, 10);
            giveUp(c, 20);
            c->ClearFault();
            QVERIFY2(stopped, qPrintable(at));
            // The save succeeds exactly when the stop came after it, in the given-up save. With
            // two BEGINs and one of them in the save, n = 1 cuts the save and n = 2 cuts the
            // given-up save.
            QVERIFY2(saved == (n > ofSave[p]), qPrintable(at));  // stopped in the given-up save
            QVERIFY2(!c->InTransaction(), qPrintable(at));
            // The cut is reported either as a lost connection or as a reconnection that failed,
            // depending on where the stop landed.
            QVERIFY2(c->LastErrorText().startsWith(Connection::LostText()) ||
                         c->LastErrorText().startsWith(Connection::NotRestoredText()),
                     qPrintable(at + ": " + c->LastErrorText()));
            // While the server is away the session says so and does not stick.
            QVERIFY(!c->Execute("DELETE FROM K"));
            QVERIFY2(c->LastErrorText().startsWith(Connection::NotRestoredText()),
                     qPrintable(c->LastErrorText()));
            QVERIFY2(cluster.start(), qPrintable(at));
            // A fresh connection checks what the server really holds after its restart.
            const ConnectionPtr other = open();
            QVERIFY2(other->IsOpen(), qPrintable(other->LastErrorText()));
            QCOMPARE(count(other, "K WHERE ID IN (10, 11)"), saved ? 2 : 0);
            QCOMPARE(count(other, "K WHERE ID = 20"), 0);
            // The old connection, used again without reopening by the test, must recover on its
            // own and save 30 and 31.
            QVERIFY2(saveTwo(c, 30), qPrintable(at + ", saved again: " + c->LastErrorText()));
            QCOMPARE(count(other, "K WHERE ID IN (30, 31)"), 2);
            ++walked;
        }
    }
    // Every listed point occurs at least once in the two saves on PostgreSQL, so fewer cuts than
    // points means the counts came back too small.
    QVERIFY(walked >= int(kPoints.size()));
}

void tst_Database::savepointFailureBreaksTransaction_data() {
    QTest::addColumn<int>("pointNumber");
    // For SAVEPOINT, the savepoint before the second insert fails. For ROLLBACK TO SAVEPOINT, the
    // SELECT fails by itself and then the injected fault cuts the rollback to its savepoint.
    QTest::addColumn<QString>("statement");  // the statement the failure cuts
    QTest::newRow("SAVEPOINT") << int(Point::Savepoint) << "INSERT INTO K VALUES (2)";
    QTest::newRow("ROLLBACK TO SAVEPOINT") << int(Point::RollbackTo) << "SELECT nosuch FROM K";
}

// Inside a PostgreSQL transaction a savepoint statement that fails leaves the fate of the
// statement it guards unknown: that statement and every later one fail without running, with the
// broken-transaction reason (never the server's own "current transaction is aborted"), the commit
// is refused with it, nothing of the transaction is stored, and the connection goes on.
void tst_Database::savepointFailureBreaksTransaction() {
    if (!TestDatabase::postgresConfigured()) QSKIP("PostgreSQL is not configured");
    QFETCH(int, pointNumber);
    const Point point = Point(pointNumber);
    QFETCH(QString, statement);
    TestDatabase db(Backend::PostgreSQL);
    QVERIFY(db.ok());
    const ConnectionPtr c = db.conn();
    const ConnectionPtr other = db.openAnother();
    QVERIFY(c->Execute("CREATE TABLE K (ID INTEGER)"));
    // Sequence steps are not undone by a rollback, so the value other draws at the end shows
    // whether any nextval ran on c.
    QVERIFY(c->Execute("CREATE SEQUENCE S"));  // a step of it is never undone: it shows what ran
    const QString injected = QStringLiteral("Injected fault at ") + Connection::PointName(point);
    // Each refusal must start with the broken-transaction sentence and carry the injected fault as
    // its driver part. It must match the shared error description and leave the connection usable,
    // not lost.
    const auto refused = [&](const QString& text) {
        QVERIFY2(text.startsWith(QStringLiteral(
                     "Η εργασία στη βάση δεδομένων διακόπηκε και τίποτα από αυτήν δεν γράφτηκε.")),
                 qPrintable(text));
        QVERIFY2(DbMessages::DriverPart(text).startsWith(injected), qPrintable(text));
        QCOMPARE(Err().Description, text);
        QVERIFY(!c->Lost());
    };

    QVERIFY(c->BeginTrans());
    QVERIFY(c->Execute("INSERT INTO K VALUES (1)"));
    c->InjectFault(1, Connection::Fault::FailStatement, point);
    // The first cut fails the statement itself; the fault is then cleared, so later refusals come
    // from the connection, not from a second injected fault.
    QVERIFY(!c->Execute(statement));
    c->ClearFault();
    refused(c->LastErrorText());
    Err().Clear();
    // This nextval is refused without reaching the server. That is why other's first step below
    // gives 1.
    QVERIFY(!c->Execute("SELECT nextval('S')"));
    refused(c->LastErrorText());
    Err().Clear();
    Recordset rs;
    QVERIFY(!rs.Open("SELECT count(*) FROM K", c));
    refused(c->LastErrorText());
    Err().Clear();
    QVERIFY(!c->CommitTrans());
    refused(c->LastErrorText());
    // The refused commit still ends the transaction, and the earlier insert of 1 is not stored.
    QVERIFY(!c->InTransaction());
    QCOMPARE(count(other, "K"), 0);
    Recordset step;
    QVERIFY(step.Open("SELECT nextval('S')", other));
    QCOMPARE(step.Value(0).toInt(), 1);

    // The same connection starts and commits a new transaction normally.
    QVERIFY(c->BeginTrans());
    QVERIFY(c->Execute("INSERT INTO K VALUES (3)"));
    QVERIFY(c->CommitTrans());
    QCOMPARE(count(other, "K"), 1);
}

// The failures a clerk meets say in Greek what happened and what to do; the driver's own text
// follows for the administrator.
void tst_Database::failuresSaidInGreek() {
    TEST_DATABASE(db);
    const ConnectionPtr c = db.conn();
    // Every message starts with the expected Greek sentence, carries a CRLF and the administrator
    // line, and includes the driver's words in any case. It must also be what the shared error
    // description holds.
    const auto check = [](const QString& text, const QString& greek, const QString& driver) {
        QVERIFY2(text.startsWith(greek), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("\r\n") + DbMessages::AdministratorLine()), qPrintable(text));
        QVERIFY2(text.contains(driver, Qt::CaseInsensitive), qPrintable(text));
        QCOMPARE(Err().Description, text);
    };
    // The closed connection.
    {
        // A Connection that was never opened gives the closed-connection message.
        Connection closed;
        QVERIFY(!closed.Execute("SELECT 1"));
        check(closed.LastErrorText(), QStringLiteral("Η σύνδεση με τη βάση δεδομένων είναι κλειστή"),
              QStringLiteral("Operation is not allowed when the object is closed."));
    }
    // A key stored twice names what clashed, as the clerk knows it; the server's own words follow.
    {
        // Both duplicate-key messages end with this shared sentence; only what comes before it
        // differs.
        const QString sentence = QStringLiteral(
            " υπάρχει ήδη στη βάση δεδομένων και δεν καταχωρίζεται δεύτερη φορά· η αλλαγή δεν αποθηκεύτηκε.");
        const QString driver = db.backend() == Backend::SQLite ? QStringLiteral("UNIQUE constraint failed")
                                                               : QStringLiteral("duplicate key value");
        QVERIFY(
            c->Execute("CREATE TABLE R_YPEYTH (PR_ID INTEGER, TM_ID INTEGER, PRIMARY KEY (PR_ID, TM_ID))"));
        QVERIFY(c->Execute("CREATE TABLE R_YPEYTH2 (PR_ID INTEGER PRIMARY KEY)"));
        QVERIFY(c->Execute("INSERT INTO R_YPEYTH VALUES (1, 2)"));
        QVERIFY(c->Execute("INSERT INTO R_YPEYTH2 VALUES (1)"));
        // A duplicate on R_YPEYTH gets a message naming the clashing records by the label the
        // clerk uses.
        QVERIFY(!c->Execute("INSERT INTO R_YPEYTH VALUES (1, 2)"));
        check(c->LastErrorText(), QStringLiteral("Ένα από τα «Υπεύθυνα τμήματα» της εγγραφής") + sentence,
              driver);
        // Not a table the clerk knows by name (nor one whose name only begins like one).
        QVERIFY(!c->Execute("INSERT INTO R_YPEYTH2 VALUES (1)"));
        check(c->LastErrorText(), QStringLiteral("Μια τιμή που πρέπει να είναι μοναδική") + sentence, driver);
        // Explained is called directly on SQL Server wording, so the unique-index case is checked
        // without a SQL Server connection.
        QVERIFY(
            DbMessages::Explained(
                QStringLiteral("Cannot insert duplicate key row in object 'dbo.PROTOCOL' with unique index "
                               "'UX_PROTOCOL_ETOS_AA'. (2601)"))
                .startsWith(QStringLiteral("Ο Α/Α Πρωτοκόλλου της χρονιάς") + sentence));
    }
    if (db.backend() == Backend::SQLite) {
        QVERIFY(c->Execute("CREATE TABLE BIG (V TEXT)"));
        // A full disk, as a register that may grow no further meets it.
        Recordset pages;
        QVERIFY(pages.Open("PRAGMA page_count", c));
        // The page limit is set one page above the current size, so the 100000-character text
        // below cannot fit and the driver reports a full disk.
        QVERIFY(c->Execute(QStringLiteral("PRAGMA max_page_count = %1").arg(pages.Value(0).toInt() + 1)));
        QVERIFY(!c->Execute("INSERT INTO BIG VALUES (printf('%.*c', 100000, 'x'))"));
        check(c->LastErrorText(), QStringLiteral("Ο δίσκος της βάσης δεδομένων γέμισε"),
              QStringLiteral("database or disk is full"));
        // A register opened for reading only.
        Connection reader;
        reader.Provider = db.provider();
        // Mode 1 opens the register for reading only, so the DELETE is refused by the driver.
        reader.Mode = 1;
        QVERIFY(reader.Open(db.connStr()));
        QVERIFY(!reader.Execute("DELETE FROM BIG"));
        check(reader.LastErrorText(), QStringLiteral("Η βάση δεδομένων είναι μόνο για ανάγνωση"),
              QStringLiteral("attempt to write a readonly database"));
        // A register file that is not there.
        Connection missing;
        missing.Provider = db.provider();
        // No file exists at the name with ".away" added, so the open fails as missing.
        QVERIFY(!missing.Open(QStringLiteral("database=") + c->DatabaseName() + QStringLiteral(".away")));
        check(missing.LastErrorText(), QStringLiteral("Το αρχείο της βάσης δεδομένων δεν βρέθηκε"),
              QStringLiteral("The database file does not exist: "));
    } else {
        // A server that does not listen.
        Connection refused;
        refused.Provider = db.provider();
        refused.ConnectionTimeout = 2;
        // Nothing listens on port 1, so the connection is refused at once.
        QVERIFY(!refused.Open(QStringLiteral("server=127.0.0.1:1;database=postgres;"), db.user()));
        check(refused.LastErrorText(), QStringLiteral("Ο διακομιστής της βάσης δεδομένων δεν απαντά"),
              QStringLiteral("Connection refused"));
    }
    // What the server says while it starts (no test makes it say so on cue).
    QVERIFY(DbMessages::Explained(QStringLiteral("FATAL:  the database system is starting up"))
                .startsWith(QStringLiteral("Ο διακομιστής της βάσης δεδομένων ξεκινά")));
}

namespace {
// These sentences are shared by fileFailuresByPlace_data, which feeds them to
// DbMessages::Explained, and readOnlyPlaces, which meets them on real files.
const QString kReadOnlyMedium =
    QStringLiteral("Η βάση δεδομένων βρίσκεται σε δίσκο που είναι μόνο για ανάγνωση");
const QString kReadOnlyFolder = QStringLiteral("Ο φάκελος της βάσης δεδομένων είναι μόνο για ανάγνωση");
const QString kCannotOpen =
    QStringLiteral("Το αρχείο της βάσης δεδομένων υπάρχει, αλλά δεν ήταν δυνατό να ανοιχτεί");
const QString kNotFound = QStringLiteral("Το αρχείο της βάσης δεδομένων δεν βρέθηκε");
const QString kReadOnlyFile =
    QStringLiteral("Η βάση δεδομένων είναι μόνο για ανάγνωση και η αλλαγή δεν αποθηκεύτηκε");
const QString kDiskFull = QStringLiteral("Ο δίσκος της βάσης δεδομένων γέμισε");

// The child of readOnlyPlaces: opens the register and reads it, and prints how that went.
int openRegister(const QString& path) {
    Connection c;
    c.Provider = QStringLiteral("SQLite");
    const bool ok =
        c.Open(QStringLiteral("database=") + path) && c.Execute(QStringLiteral("SELECT count(*) FROM T"));
    // Newlines are replaced with spaces so the parent receives the whole outcome on a single line.
    printf("%s\n", ok ? "read" : qPrintable(c.LastErrorText().replace(QLatin1Char('\n'), QLatin1Char(' '))));
    // The exit code is always 0, so the parent's exit-code check catches only a crash or a
    // timeout. The outcome itself is in the printed text.
    return 0;
}
}  // namespace

// An SQLite register whose file cannot be opened or written is told apart by where it lies.
void tst_Database::fileFailuresByPlace_data() {
    QTest::addColumn<QString>("driver");
    QTest::addColumn<bool>("exists");
    QTest::addColumn<bool>("mediumReadOnly");
    QTest::addColumn<QString>("sentence");
    // The rows that share wording differ in the SQLite result code in parentheses. The folder
    // row's code is what sets it apart from the read-only file row.
    const QString cantOpen = QStringLiteral("unable to open database file (14)");
    const QString readOnly = QStringLiteral("attempt to write a readonly database (8)");
    const QString folder = QStringLiteral("attempt to write a readonly database (1544)");
    // Whether the file exists and whether its medium is read-only decide the sentence. A read-only
    // medium outranks the file-level reasons, but a full disk still reads as a full disk there.
    QTest::newRow("cannot open, read-only medium") << cantOpen << true << true << kReadOnlyMedium;
    QTest::newRow("cannot open, file there") << cantOpen << true << false << kCannotOpen;
    QTest::newRow("cannot open, no file") << cantOpen << false << false << kNotFound;
    QTest::newRow("read-only folder") << folder << true << false << kReadOnlyFolder;
    QTest::newRow("read-only file") << readOnly << true << false << kReadOnlyFile;
    QTest::newRow("read-only file, read-only medium") << readOnly << true << true << kReadOnlyMedium;
    QTest::newRow("full disk, read-only medium")
        << QStringLiteral("database or disk is full (13)") << true << true << kDiskFull;
}

void tst_Database::fileFailuresByPlace() {
    QFETCH(QString, driver);
    QFETCH(bool, exists);
    QFETCH(bool, mediumReadOnly);
    QFETCH(QString, sentence);
    // Explained picks the sentence from the driver text together with the file facts.
    const QString text = DbMessages::Explained(driver, DbMessages::FileFacts{exists, mediumReadOnly});
    QVERIFY2(text.startsWith(sentence), qPrintable(text));
    // The driver text must be kept whole at the very end, after CRLF and the administrator line.
    QVERIFY2(text.endsWith(QStringLiteral("\r\n") + DbMessages::AdministratorLine() + driver),
             qPrintable(text));
}

// The same with real places: a register on a file system mounted read-only (in a mount namespace
// of its own), and one in a folder its user may not write to (as another user when run as root).
void tst_Database::readOnlyPlaces() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString source = dir.filePath(QStringLiteral("source.db"));
    {
        // An empty file is made first because opening fails when the file is missing, as
        // openFailures shows.
        QFile(source).open(QIODevice::WriteOnly);
        Connection c;
        c.Provider = QStringLiteral("SQLite");
        QVERIFY(c.Open(QStringLiteral("database=") + source));
        Recordset mode;
        // Recordset::Open takes a shared pointer, so the stack Connection is wrapped with a
        // deleter that does nothing and c is not freed by it. In WAL mode even a reader needs the
        // write-ahead and shared-memory files beside the database, so reading in a place that
        // cannot be written fails.
        QVERIFY(mode.Open(QStringLiteral("PRAGMA journal_mode = WAL"),
                          std::shared_ptr<Connection>(&c, [](Connection*) {})));
        mode.Close();
        QVERIFY(c.Execute(QStringLiteral("CREATE TABLE T (A int)")));
        c.Close();
    }
    const QString self = QCoreApplication::applicationFilePath();
    // The child's trimmed output is returned, or an empty string if it does not finish within 30 s
    // or exits with a non-zero code.
    const auto child = [](const QString& program, const QStringList& args) {
        QProcess p;
        p.start(program, args);
        if (!p.waitForFinished(30000) || p.exitCode() != 0) return QString();
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    };

    // The medium: the register copied into a tmpfs that is then made read-only.
    const QString medium = dir.filePath(QStringLiteral("medium"));
    QVERIFY(QDir().mkpath(medium));
    // unshare -rm gives the shell its own user and mount namespace. The shell mounts a tmpfs on
    // the folder, copies the register in, remounts the folder read-only and replaces itself with
    // this program in child mode. The arguments after "-c" become $0 to $3. An empty result means
    // unshare is missing or any step failed.
    const QString shown =
        QStandardPaths::findExecutable(QStringLiteral("unshare")).isEmpty()
            ? QString()
            : child(QStringLiteral("unshare"),
                    {QStringLiteral("-rm"), QStringLiteral("sh"), QStringLiteral("-c"),
                     QStringLiteral("mount -t tmpfs none \"$1\" && cp \"$2\" \"$1/r.db\" && "
                                    "mount -o remount,ro \"$1\" && exec \"$3\" --open-register \"$1/r.db\""),
                     QStringLiteral("sh"), medium, source, self});
    if (shown.isEmpty()) {
        qWarning("no mount namespace here: the read-only medium is not tried");
    } else {
        QVERIFY2(shown.startsWith(kReadOnlyMedium), qPrintable(shown));
        QVERIFY2(shown.contains(QStringLiteral("unable to open database file")), qPrintable(shown));
    }

    // The folder.
    const QString folder = dir.filePath(QStringLiteral("folder"));
    QVERIFY(QDir().mkpath(folder));
    const QString inFolder = folder + QStringLiteral("/r.db");
    QVERIFY(QFile::copy(source, inFolder));
    // The file itself stays writable for its owner and others, so only the folder's lack of write
    // permission can make it read-only.
    QVERIFY(QFile::setPermissions(inFolder, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                                QFile::ReadOther | QFile::WriteOther));
    // Others may pass through the temporary directory but not list it, which is enough for another
    // user to reach the folder.
    QVERIFY(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                  QFile::ExeGroup | QFile::ExeOther));
    // No one may write to the folder, so the files SQLite creates beside the register cannot be
    // made.
    QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup |
                                              QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther));
    QString fromFolder;
    // Root passes permission checks, so as root the open must run as another user through runuser.
    // Without runuser the result stays empty and the test is skipped.
    if (geteuid() != 0) {
        Connection c;
        c.Provider = QStringLiteral("SQLite");
        const bool ok = c.Open(QStringLiteral("database=") + inFolder) &&
                        c.Execute(QStringLiteral("SELECT count(*) FROM T"));
        fromFolder = ok ? QStringLiteral("read") : c.LastErrorText();
    } else if (!QStandardPaths::findExecutable(QStringLiteral("runuser")).isEmpty()) {
        fromFolder = child(QStringLiteral("runuser"),
                           {QStringLiteral("-u"), QStringLiteral("nobody"), QStringLiteral("--"), self,
                            QStringLiteral("--open-register"), inFolder});
    }
    // Write permission is given back so QTemporaryDir can remove the folder, even when the test
    // then skips.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (fromFolder.isEmpty()) QSKIP("no other user to try the read-only folder as");
    QVERIFY2(fromFolder.startsWith(kReadOnlyFolder), qPrintable(fromFolder));
    QVERIFY2(fromFolder.contains(QStringLiteral("readonly database")), qPrintable(fromFolder));
}

void tst_Database::recordsetWalk() {
    TEST_DATABASE(db);
    const ConnectionPtr c = db.conn();
    QVERIFY(createT(db));
    Recordset rs;
    // A record set that was never opened has no count (-1) and is at both ends.
    QCOMPARE(rs.RecordCount(), -1);
    QVERIFY(rs.Eof() && rs.Bof());
    QVERIFY(rs.Open("SELECT ID, NAME FROM T ORDER BY ID", c));
    QCOMPARE(rs.RecordCount(), 5);
    // Positions start at 1 on the first row, and AbsolutePosition reads 0 once past the end.
    QCOMPARE(rs.AbsolutePosition(), 1);
    QVERIFY(!rs.Eof() && !rs.Bof());
    int seen = 0;
    for (; !rs.Eof(); rs.MoveNext()) ++seen;
    QCOMPARE(seen, 5);
    QCOMPARE(rs.AbsolutePosition(), 0);
    rs.MoveNext();  // stays at the end
    QVERIFY(rs.Eof());
    rs.MoveLast();
    QCOMPARE(rs.Value("ID").toInt(), 5);
    // Moving ten back from the last row goes no further than the start.
    rs.Move(-10);
    QVERIFY(rs.Bof());
    rs.SetAbsolutePosition(3);
    QCOMPARE(rs.Value(0).toInt(), 3);
    // Three steps back from row 3 pass row 1 and reach the start.
    rs.MovePrevious();
    rs.MovePrevious();
    rs.MovePrevious();
    QVERIFY(rs.Bof());
    // ValueAt ignores the cursor: zero-based row 4 is the fifth row even while the cursor sits at
    // the start. Row 5 is past the end and gives an invalid value.
    QCOMPARE(rs.ValueAt(4, 1).toString(), QString("δέλτα"));
    QVERIFY(!rs.ValueAt(5, 1).isValid());

    // Requery sees rows written since, and starts over.
    QVERIFY(c->Execute("INSERT INTO T (NAME) VALUES ('έψιλον')"));
    rs.MoveLast();
    // Requery runs the query again, sees the sixth row and puts the cursor back on the first row.
    QVERIFY(rs.Requery());
    QCOMPARE(rs.RecordCount(), 6);
    QCOMPARE(rs.AbsolutePosition(), 1);

    // Opening the same record set again replaces the earlier result. An empty result is at both
    // ends and has no values.
    QVERIFY(rs.Open("SELECT ID FROM T WHERE ID < 0", c));
    QCOMPARE(rs.RecordCount(), 0);
    QVERIFY(rs.Eof() && rs.Bof());
    QVERIFY(!rs.Value(0).isValid());
    // Close brings the count back to -1, as before any open.
    rs.Close();
    QVERIFY(!rs.IsOpen());
    QCOMPARE(rs.RecordCount(), -1);
}

void tst_Database::recordsetValues() {
    TEST_DATABASE(db);
    const ConnectionPtr c = db.conn();
    QVERIFY(createT(db));
    Recordset rs;
    QVERIFY(rs.Open("SELECT ID, NAME, D, TS FROM T ORDER BY ID", c));
    // Names match without regard to case (PostgreSQL reports them in lower case).
    QCOMPARE(rs.FieldIndex("name"), 1);
    QCOMPARE(rs.FieldIndex("Ts"), 3);
    QCOMPARE(rs.FieldIndex("nothing"), -1);
    QVERIFY(!rs.Value("nothing").isValid());

    QCOMPARE(rs.Value("NAME").toString(), QString("Άλφα"));
    QCOMPARE(rs.Value("D").metaType().id(), int(QMetaType::QDate));
    QCOMPARE(rs.Value("D").toDate(), QDate(2026, 12, 10));
    QCOMPARE(rs.Value("TS").metaType().id(), int(QMetaType::QDateTime));
    // The stored wall-clock time comes back unchanged in the local zone set at start, so no shift
    // from the servers' UTC shows.
    QCOMPARE(rs.Value("TS").toDateTime(), QDateTime(QDate(2026, 12, 10), QTime(9, 42)));
    rs.SetAbsolutePosition(3);
    QCOMPARE(rs.Value("TS").toDateTime(), QDateTime(QDate(2025, 12, 31), QTime(23, 59, 59)));
    // Row 4 is the all-NULL row, so fields 1 to 3 are null and invalid.
    rs.SetAbsolutePosition(4);
    for (int i = 1; i < 4; ++i) {
        QVERIFY2(rs.Value(i).isNull(), qPrintable(rs.FieldName(i)));
        QVERIFY(!rs.Value(i).isValid());
    }
}

void tst_Database::recordsetFind() {
    TEST_DATABASE(db);
    const ConnectionPtr c = db.conn();
    QVERIFY(createT(db));
    Recordset rs;
    QVERIFY(rs.Open("SELECT ID, NAME, D FROM T ORDER BY ID", c));
    // The search starts at the current row and ignores case and accents: 'ΒΗΤΑ' finds 'βήτα'.
    QVERIFY(rs.Find("NAME = 'ΒΗΤΑ'"));
    QCOMPARE(rs.Value("ID").toInt(), 2);
    // From row 2, which has ID 2 and fails the test, the next match is ID 3.
    QVERIFY(rs.Find("ID > 2"));
    QCOMPARE(rs.Value("ID").toInt(), 3);
    // Skipping the current row finds the next one.
    QVERIFY(rs.Find("ID >= 3", 1));
    QCOMPARE(rs.Value("ID").toInt(), 4);
    // '*' is the wildcard in Find patterns. The NULL name of row 4 matches nothing, so row 5 is
    // found.
    QVERIFY(rs.Find("NAME LIKE 'Δ*'"));
    QCOMPARE(rs.Value("ID").toInt(), 5);
    // With the third argument false the search goes backward, from row 5 down to ID 2.
    QVERIFY(rs.Find("ID < 3", 0, false));
    QCOMPARE(rs.Value("ID").toInt(), 2);
    // Dates are written between '#' signs. Searching backward from row 2 finds row 1.
    QVERIFY(rs.Find("D = #2026-12-10#", 0, false));
    QCOMPARE(rs.Value("ID").toInt(), 1);
    // A backward search that skips row 1 finds nothing and leaves the cursor at the start.
    QVERIFY(!rs.Find("ID = 2", 1, false));
    QVERIFY(rs.Bof());
    rs.MoveFirst();
    // A search that finds nothing leaves the cursor at the end and raises no error.
    QVERIFY(!rs.Find("NAME = 'ωμέγα'"));
    QVERIFY(rs.Eof());
    QVERIFY(!Err().Pending());
    // An unknown field in the condition is an error, InvalidUse, unlike a plain miss.
    QVERIFY(!rs.Find("NO_SUCH = 1"));
    QCOMPARE(Err().Number, ErrNo::InvalidUse);
}

void tst_Database::topIsAdapted() {
    TEST_DATABASE(db);
    const ConnectionPtr c = db.conn();
    QVERIFY(createT(db));
    Recordset rs;
    // Neither SQLite nor PostgreSQL accepts TOP, so the record set and Execute must rewrite it,
    // whatever its case or a trailing semicolon. The result then has two rows.
    QVERIFY(rs.Open("Select top 2 NAME From T order by ID;", c));
    QCOMPARE(rs.RecordCount(), 2);
    QVERIFY(c->Execute("select top 1 ID from T"));
}

void tst_Database::insertedKey() {
    TEST_DATABASE(db);
    const ConnectionPtr c = db.conn();
    QVERIFY(c->Execute("CREATE TABLE NUMS (ID " + autoKey(db.backend()) + ", V VARCHAR(10))"));
    QVERIFY(c->Execute("CREATE TABLE CODES (PCODE VARCHAR(10) PRIMARY KEY, PVAL VARCHAR(10))"));
    QVERIFY(c->Execute("CREATE TABLE LINKS (PR_ID INTEGER, TM_ID INTEGER)"));

    QVERIFY(c->Execute("INSERT INTO NUMS (V) VALUES ('a'), ('b')"));
    // The two rows above took keys 1 and 2, so the new row's key, 3, is returned.
    const QVariant id = DBHelper::InsertRec(c, "NUMS", 0, "", "V", "'c'", {});
    QCOMPARE(id.toInt(), 3);
    // The table name matches in any case, and the values may be given as "name=value" assignments.
    // That row gets key 4.
    QCOMPARE(DBHelper::InsertRec(c, "nums", 0, "", "", "", {"V='d'"}).toInt(), 4);

    // For a text key the key's own value is returned.
    QCOMPARE(DBHelper::InsertRec(c, "CODES", 0, "", "PCODE,PVAL", "'PFOLD','x'", {}).toString(),
             QString("PFOLD"));
    // No key column: the row is still reported as inserted.
    const QVariant link = DBHelper::InsertRec(c, "LINKS", 0, "", "PR_ID,TM_ID", "1,2", {});
    QVERIFY(!link.isNull());
    QCOMPARE(count(c, "LINKS"), 1);

    // A duplicate key fails: null, with the error kept.
    DBHelper::SetLastError(QString());
    QVERIFY(DBHelper::InsertRec(c, "CODES", 0, "", "PCODE", "'PFOLD'", {}).isNull());
    QVERIFY(!DBHelper::LastError().isEmpty());
    QCOMPARE(Err().Number, ErrNo::DbCommandFailed);
    QVERIFY(DBHelper::InsertRec(c, "NO_SUCH", 0, "", "A", "1", {}).isNull());
}

void tst_Database::twoConnections() {
    TEST_DATABASE(db);
    const ConnectionPtr a = db.conn();
    const ConnectionPtr b = db.openAnother();
    QVERIFY(b->IsOpen());
    // Each connection gets its own QSqlDatabase connection name; Qt shares one connection between
    // handles of the same name.
    QVERIFY(a->database().connectionName() != b->database().connectionName());
    QVERIFY(a->Execute("CREATE TABLE K (ID INTEGER)"));
    QVERIFY(a->BeginTrans());
    QVERIFY(a->Execute("INSERT INTO K VALUES (1)"));
    // The uncommitted insert is invisible to b until a commits.
    QCOMPARE(count(b, "K"), 0);  // not before the commit
    QVERIFY(a->CommitTrans());
    QCOMPARE(count(b, "K"), 1);
    // b's write, made with no transaction open, is visible to a at once.
    QVERIFY(b->Execute("INSERT INTO K VALUES (2)"));
    QCOMPARE(count(a, "K"), 2);
}

void tst_Database::secondSqliteWriterWaits() {
    TestDatabase db(Backend::SQLite);
    QVERIFY(db.ok());
    QVERIFY(db.conn()->BeginTrans());
    Connection other;
    other.Provider = db.provider();
    // The one-second command limit is what the 900 ms check below relies on.
    other.CommandTimeout = 1;
    QVERIFY(other.Open(db.connStr()));
    QElapsedTimer clock;
    clock.start();
    // The write lock is taken at the begin, so the second writer waits there and then gives up.
    QVERIFY(!other.BeginTrans());
    QVERIFY(clock.elapsed() >= 900);
    QVERIFY(!other.InTransaction());
    QVERIFY(db.conn()->CommitTrans());
    // Once the first connection commits, the second can take the write lock.
    QVERIFY(other.BeginTrans());
    QVERIFY(other.RollbackTrans());
}

void tst_Database::sqliteGreekCollationAndLike() {
    TestDatabase db(Backend::SQLite);
    QVERIFY(db.ok());
    const ConnectionPtr c = db.conn();
    QVERIFY(
        c->Execute(QString("CREATE TABLE G (ID INTEGER, NAME VARCHAR(20) COLLATE %1)").arg(kGreekCollation)));
    QVERIFY(
        c->Execute("INSERT INTO G VALUES (1, 'βήτα'), (2, 'Άλφα'), (3, 'ΓΑΜΜΑ'), (4, 'αλφα'), (5, NULL)"));
    Recordset rs;
    // Under the Greek collation 'ΑΛΦΑ' equals both 'Άλφα' and 'αλφα', so IDs 2 and 4 match.
    QVERIFY(rs.Open("SELECT ID FROM G WHERE NAME = 'ΑΛΦΑ' ORDER BY ID", c));
    QCOMPARE(rs.RecordCount(), 2);
    // Those two names count as one distinct value, with βήτα and ΓΑΜΜΑ making three; NULL is not
    // counted.
    QVERIFY(rs.Open("SELECT count(DISTINCT NAME) FROM G", c));
    QCOMPARE(rs.Value(0).toInt(), 3);
    QVERIFY(rs.Open("SELECT NAME FROM G WHERE NAME IS NOT NULL ORDER BY NAME, ID", c));
    QStringList order;
    for (; !rs.Eof(); rs.MoveNext()) order << rs.Value(0).toString();
    // The two equal names keep ID order, 2 before 4, because of the second sort key.
    QCOMPARE(order, QStringList({"Άλφα", "αλφα", "βήτα", "ΓΑΜΜΑ"}));
    // LIKE ignores case and accents on any column; NULL matches nothing.
    QVERIFY(rs.Open("SELECT ID FROM G WHERE ID || NAME LIKE '%ΛΦ%' ORDER BY ID", c));
    QCOMPARE(rs.RecordCount(), 2);
    // LIKE '%' matches every name except the NULL one, so 4 of the 5 rows.
    QVERIFY(rs.Open("SELECT count(*) FROM G WHERE NAME LIKE '%'", c));
    QCOMPARE(rs.Value(0).toInt(), 4);
    // An escape of more than one character is rejected, so the query fails to open.
    QVERIFY(!rs.Open("SELECT ID FROM G WHERE NAME LIKE 'a' ESCAPE '!!'", c));
    // A non-ASCII escape: the wildcards stay wildcards, and the escaped one is taken literally.
    QVERIFY(c->Execute("INSERT INTO G VALUES (6, 'α%β'), (7, 'ά')"));
    const auto ids = [&](const QString& where) {
        QList<int> found;
        if (!rs.Open("SELECT ID FROM G WHERE " + where + " ORDER BY ID", c)) return QList<int>{-1};
        for (; !rs.Eof(); rs.MoveNext()) found << rs.Value(0).toInt();
        return found;
    };
    // ά only escapes, so a lone '%' still matches every non-NULL name.
    QCOMPARE(ids("NAME LIKE '%' ESCAPE 'ά'"), (QList<int>{1, 2, 3, 4, 6, 7}));
    // 'ά%' is a literal percent sign, so only 'α%β' contains one.
    QCOMPARE(ids("NAME LIKE '%ά%%' ESCAPE 'ά'"), QList<int>{6});
    // '_' stays a wildcard and case is ignored, so 'α%β' matches 'Α_Β'.
    QCOMPARE(ids("NAME LIKE 'Α_Β' ESCAPE 'ά'"), QList<int>{6});
    // An escaped ά stands for itself, so only the one-letter name 'ά' matches.
    QCOMPARE(ids("NAME LIKE 'άά' ESCAPE 'ά'"), QList<int>{7});
}

// The program's PostgreSQL sessions plan without parallel workers, except while whole tables are
// read; a session whose setting cannot be put back is opened again, serial.
void tst_Database::postgresSessionSerial() {
    if (!TestDatabase::postgresConfigured()) QSKIP("PROTOCOL_TEST_PG is not set");
    TestDatabase db(Backend::PostgreSQL);
    QVERIFY(db.ok());
    const ConnectionPtr c = db.conn();
    const auto setting = [&](const char* sql) {
        Recordset rs;
        return rs.Open(sql, c) ? rs.Value(0).toString() : QStringLiteral("failed");
    };
    const auto workers = [&] { return setting("SHOW max_parallel_workers_per_gather"); };
    // The server's own default must be non-zero, or the switches below could not be told from it.
    const QString serverDefault =
        setting("SELECT reset_val FROM pg_settings WHERE name = 'max_parallel_workers_per_gather'");
    QVERIFY(serverDefault != "0" && serverDefault != "failed");
    // A session of the program starts with no parallel workers.
    QCOMPARE(workers(), QString("0"));
    {
        // While this object exists, the session uses the server's default; leaving the scope puts
        // the zero back.
        const ParallelReads parallel(c);
        QCOMPARE(workers(), serverDefault);
    }
    QCOMPARE(workers(), QString("0"));

    QVERIFY(c->AllowParallelReads(true));
    // The statement that would put the zero back is made to fail.
    c->InjectFault(1, Connection::Fault::FailStatement, Connection::Point::Statement);
    QVERIFY(!c->AllowParallelReads(false));
    // The switch fails, yet the setting reads zero, so the session was opened again serial, and it
    // is not marked lost.
    QCOMPARE(workers(), QString("0"));
    QVERIFY(!c->Lost());
}

void tst_Database::postgresCommandTimeout() {
    if (!TestDatabase::postgresConfigured()) QSKIP("PROTOCOL_TEST_PG is not set");
    TestDatabase db(Backend::PostgreSQL);
    QVERIFY(db.ok());
    Connection c;
    c.Provider = db.provider();
    c.CommandTimeout = 1;
    QVERIFY(c.Open(db.connStr(), db.user()));
    // With a one-second limit, a 0.2 s sleep finishes and a 3 s sleep is cut as a failed command.
    // The connection still runs statements afterwards.
    QVERIFY(c.Execute("SELECT pg_sleep(0.2)"));
    QVERIFY(!c.Execute("SELECT pg_sleep(3)"));
    QCOMPARE(Err().Number, ErrNo::DbCommandFailed);
    QVERIFY(c.Execute("SELECT 1"));
}

int main(int argc, char* argv[]) {
    // Child mode, used by readOnlyPlaces: it opens and reads the given register and exits without
    // running any test.
    if (argc > 2 && qstrcmp(argv[1], "--open-register") == 0) {
        QCoreApplication app(argc, argv);
        return openRegister(QString::fromLocal8Bit(argv[2]));
    }
    // The usual Qt Test startup steps follow, written out so the child mode can be checked before
    // them.
    TESTLIB_SELFCOVERAGE_START("tst_Database")
    QTest::Internal::callInitMain<tst_Database>();
    QCoreApplication app(argc, argv);
    tst_Database tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}
#include "tst_database.moc"
