/*
 * Checks a list recordset that reads a statement's keys first and then fetches its rows in blocks
 * by key, against plain Recordset reads of the same rows. Most tests fill a register of kEntries
 * PROTOCOL entries with fillRegister, open a ListRecordset with very small blocks, and compare
 * values, field names, block and row counters and statement counts. Some change rows through a
 * second connection between reads and check the row places and values the list then gives. The
 * data functions spread the cases over each configured backend; statementTexts and unconditioned
 * check generated SQL text only. Err() is shared error state, cleared in init and checked as not
 * pending at the end of most tests.
 */
#include <QDate>
#include <QDateTime>
#include <QTest>

#include "Err.h"
#include "ListRecordset.h"
#include "Recordset.h"
#include "RegisterDatabase.h"

namespace {

// The number of PROTOCOL rows fillRegister inserts; rowOfKey_data and the soft-delete step rely on
// their IDs running 1..kEntries.
constexpr int kEntries = 14;

// The LEFT JOIN keeps entries whose type is NULL, and the statement ends in its WHERE condition so
// tests can append " AND ..." or " ORDER BY ..." to it.
const char* const kJoined =
    "SELECT P.*, EIS.CODE as EIS_TYPOS_CODE FROM PROTOCOL P LEFT JOIN L_TYPOI EIS ON EIS.ID = P.EIS_TYPOS_ID"
    " WHERE P.MODFLAG<>'D'";

// kEntries entries three days apart from 20/12/2025, so over two years (IDs 1..kEntries): NULL
// dates and types in some, date-times in others, every fifth one soft-deleted.
bool fillRegister(const ConnectionPtr& c) {
    // The three types go in first; their IDs are read back below rather than assumed, and any
    // failed insert makes the whole fill fail.
    for (const char* code : {"ΕΓΓ", "FAX", "EMAIL"})
        if (!c->Execute(
                QStringLiteral("INSERT INTO L_TYPOI (CODE, DESCR, MODUSER) VALUES ('%1', 'Τύπος %1', 1)")
                    .arg(QString::fromUtf8(code))))
            return false;
    Recordset types;
    // At least three type rows are needed because each entry picks one by i % 3.
    if (!types.Open(QStringLiteral("SELECT ID FROM L_TYPOI ORDER BY ID"), c) || types.RecordCount() < 3)
        return false;
    for (int i = 0; i < kEntries; ++i) {
        // Entries are three days apart, e.g. i = 13 gives 20/12/2025 + 39 days = 28/1/2026, so the
        // register spans 2025 and 2026 and no two entries share a date.
        const QDate day = QDate(2025, 12, 20).addDays(3 * i);
        // Every fourth entry (i = 3, 7, 11) has no type; the others cycle through the three, e.g.
        // i = 4 takes the type in row 1.
        const QString type = i % 4 == 3 ? QStringLiteral("NULL") : types.ValueAt(i % 3, 0).toString();
        // Odd entries get a receipt date one day before their own date; even ones NULL.
        const QString eis = i % 2 ? QStringLiteral("'%1'").arg(day.addDays(-1).toString(Qt::ISODate))
                                  : QStringLiteral("NULL");
        // Entries whose i is a multiple of 3 get a date-time whose minutes are i padded to two
        // digits, e.g. i = 12 gives '2026-01-25 09:12:00'; the rest NULL.
        const QString diekp = i % 3 == 0 ? QStringLiteral("'%1 09:%2:00'")
                                               .arg(day.toString(Qt::ISODate))
                                               .arg(i, 2, 10, QLatin1Char('0'))
                                         : QStringLiteral("NULL");
        // The first arg fills %1 to %3, arg(i) then fills %4 in both places and the type fills %5;
        // the doubled quotes put literal quotes around the number inside APO.
        const QString sql =
            QStringLiteral(
                "INSERT INTO PROTOCOL (HMEROM, HMER_EIS, HMER_DIEKP, APO, EIS_TYPOS_ID, THEMA, MODUSER)"
                " VALUES ('%1', %2, %3, 'Δήμος ''%4''', %5, 'Θέμα %4', 1)")
                .arg(day.toString(Qt::ISODate), eis, diekp)
                .arg(i)
                .arg(type);
        if (!c->Execute(sql)) return false;
    }
    // With IDs 1..14 this marks IDs 5 and 10, leaving 12 entries that meet MODFLAG<>'D'.
    return c->Execute(QStringLiteral("UPDATE PROTOCOL SET MODFLAG = 'D' WHERE ID % 5 = 0"));
}

// Every value of every row, as the reference snapshot holds it (type included: dates stay dates).
void compareRows(const ListRecordset& list, const Recordset& ref, const QList<int>& rows) {
    // Rows are read in the order given, so the caller's order decides which blocks the list has to
    // read and drop.
    for (int r : rows)
        for (int f = 0; f < ref.FieldCount(); ++f) {
            const QVariant got = list.value(r, f), want = ref.ValueAt(r, f);
            // The type is compared as well as the value, so a date that came back as a string or
            // date-time fails even when its text matches.
            if (got.typeId() != want.typeId() || got != want)
                QFAIL(
                    qPrintable(QStringLiteral("row %1 %2: %3 (%4), expected %5 (%6)")
                                   .arg(r)
                                   .arg(ref.FieldName(f), got.toString(), QString::fromLatin1(got.typeName()),
                                        want.toString(), QString::fromLatin1(want.typeName()))));
        }
}

}  // namespace

// QtTest runs each private slot once per row of its _data function, calling init before each run.
class tst_ListRecordset : public QObject {
    Q_OBJECT
private slots:
    // Clearing here keeps an error left by an earlier test from failing the Err().Pending() checks
    // of the next one.
    void init() { Err().Clear(); }
    void statementTexts_data();
    void statementTexts();
    void unconditioned_data();
    void unconditioned();
    void firstKeysFirst_data();
    void firstKeysFirst();
    void listChangedBetweenReads_data() { TestDatabase::addBackendRows(); }
    void listChangedBetweenReads();
    void blocksKeepNoCondition_data() { TestDatabase::addBackendRows(); }
    void blocksKeepNoCondition();
    void keyListedTwice_data() { TestDatabase::addBackendRows(); }
    void keyListedTwice();
    void sameAsRecordset_data();
    void sameAsRecordset();
    void wholeReadInOneStatement_data() { TestDatabase::addBackendRows(); }
    void wholeReadInOneStatement();
    void walkReadsTheRestOfTheKeysWithItsRows_data();
    void walkReadsTheRestOfTheKeysWithItsRows();
    void rowOfKey_data();
    void rowOfKey();
    void changesByAnotherUser_data() { TestDatabase::addBackendRows(); }
    void changesByAnotherUser();
    void walkFallsBack_data() { TestDatabase::addBackendRows(); }
    void walkFallsBack();
    void emptyResult_data() { TestDatabase::addBackendRows(); }
    void emptyResult();
    void withoutKeyColumn_data() { TestDatabase::addBackendRows(); }
    void withoutKeyColumn();
    void blockFailure_data() { TestDatabase::addBackendRows(); }
    void blockFailure();
    void failing_data();
    void failing();
};

// KeySql adds the key to the order unless it is already there in any case, as in P.id; a limit of
// 0 drops TOP, an empty order drops ORDER BY, and a trailing ";" is removed. BlockSql drops the
// statement's condition and writes whole doubles as integers (2.0 as 2), skips null keys and
// repeated keys, and quotes text as N'...' with doubled quotes. On SQLite it joins a VALUES list
// instead, with VALUES (NULL) when no key is left; on PostgreSQL whole numbers go as one array.
void tst_ListRecordset::statementTexts_data() {
    // SQL Server runs them as written; the others after the dialect's rewrite of TOP.
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("expected");
    const QString st = QStringLiteral("SELECT * FROM PROTOCOL WHERE ETOS=2026");
    const SqlDialect& mssql = SqlDialect::forBackend(Backend::SqlServer);
    const SqlDialect& lite = SqlDialect::forBackend(Backend::SQLite);
    QTest::newRow("keys")
        << ListRecordset::KeySql(st, "ID", "PROT_AA", 20000)
        << "SELECT TOP 20000 ID FROM (SELECT * FROM PROTOCOL WHERE ETOS=2026) q ORDER BY PROT_AA, ID";
    QTest::newRow("keys, ordered by the key already")
        << ListRecordset::KeySql(st, "ID", "PROT_AA, P.id DESC", 5)
        << "SELECT TOP 5 ID FROM (SELECT * FROM PROTOCOL WHERE ETOS=2026) q ORDER BY PROT_AA, P.id DESC";
    // The limit is 0 and the order is empty, so neither TOP nor ORDER BY is written, and the
    // trailing " ;" is gone from the inner statement.
    QTest::newRow("keys, no limit, no order") << ListRecordset::KeySql(st + " ;", "ID", "", 0)
                                              << "SELECT ID FROM (SELECT * FROM PROTOCOL WHERE ETOS=2026) q";
    // The final false keeps the key out of the order, so ORDER BY holds only DESCR DESC.
    QTest::newRow("keys in the order alone")
        << ListRecordset::KeySql("SELECT DESCR as Descr, ID AS Id FROM L_PHRASES", "Id", "DESCR DESC", 0,
                                 false)
        << "SELECT Id FROM (SELECT DESCR as Descr, ID AS Id FROM L_PHRASES) q ORDER BY DESCR DESC";
    // adapt turns the TOP 50 of the SQL Server text into a trailing LIMIT 50.
    QTest::newRow("keys on SQLite")
        << lite.adapt(ListRecordset::KeySql(st, "ID", "ETOS, PROT_AA", 50))
        << "SELECT ID FROM (SELECT * FROM PROTOCOL WHERE ETOS=2026) q ORDER BY ETOS, "
           "PROT_AA, ID LIMIT 50";
    QTest::newRow("snapshot")
        << ListRecordset::SnapshotSql(st, "PROT_AA DESC", 7)
        << "SELECT TOP 7 * FROM (SELECT * FROM PROTOCOL WHERE ETOS=2026) q ORDER BY PROT_AA DESC";
    QTest::newRow("snapshot, no limit") << ListRecordset::SnapshotSql(st, "", -1)
                                        << "SELECT * FROM (SELECT * FROM PROTOCOL WHERE ETOS=2026) q";
    // The condition ETOS=2026 is gone from the inner statement: blocks select by key alone.
    QTest::newRow("numeric keys") << ListRecordset::BlockSql(st, "ID", {3, qlonglong(10), 2.0, 2.5}, mssql)
                                  << "SELECT * FROM (SELECT * FROM PROTOCOL) q WHERE ID IN (3,10,2,2.5)";
    QTest::newRow("text keys") << ListRecordset::BlockSql(st, "CODE",
                                                          {QStringLiteral("Α'Β"), QVariant(), "7"}, mssql)
                               << "SELECT * FROM (SELECT * FROM PROTOCOL) q WHERE CODE IN (N'Α''Β',N'7')";
    // 3.0 repeats the key 3, so the VALUES list holds only (3),(10).
    QTest::newRow("keys joined on SQLite") << ListRecordset::BlockSql(st, "ID", {3, 10, 3.0}, lite)
                                           << "SELECT q.* FROM (VALUES (3),(10)) list_keys CROSS JOIN "
                                              "(SELECT * FROM PROTOCOL) q "
                                              "WHERE q.ID = list_keys.column1";
    QTest::newRow("no key to ask for on SQLite")
        << ListRecordset::BlockSql(st, "ID", {}, lite)
        << "SELECT q.* FROM (VALUES (NULL)) list_keys CROSS JOIN (SELECT * FROM PROTOCOL) q "
           "WHERE q.ID = list_keys.column1";
    // The key column is put first and "id" matches it regardless of case, so it is not asked for
    // twice.
    QTest::newRow("some columns") << ListRecordset::BlockSql(st, "ID", {3}, mssql, {"THEMA", "id"})
                                  << "SELECT q.ID, q.THEMA FROM (SELECT * FROM PROTOCOL) q WHERE ID IN (3)";
    QTest::newRow("some columns on SQLite")
        << ListRecordset::BlockSql(st, "ID", {3}, lite, {"THEMA"})
        << "SELECT q.ID, q.THEMA FROM (VALUES (3)) list_keys CROSS JOIN (SELECT * FROM PROTOCOL) q "
           "WHERE q.ID = list_keys.column1";
    QTest::newRow("no key to ask for") << ListRecordset::BlockSql(st, "ID", {QVariant()}, mssql)
                                       << "SELECT * FROM (SELECT * FROM PROTOCOL) q WHERE ID IN (NULL)";
    const SqlDialect& pg = SqlDialect::forBackend(Backend::PostgreSQL);
    // The repeated 3 is dropped and the negative key kept inside the array literal.
    QTest::newRow("whole-number keys as one array on PostgreSQL")
        << ListRecordset::BlockSql(st, "ID", {3, qlonglong(10), 3, -4}, pg, {"THEMA"})
        << "SELECT q.ID, q.THEMA FROM (SELECT * FROM PROTOCOL) q WHERE ID = ANY('{3,10,-4}')";
    // A fraction or a text key sends the whole list back to IN, with the text 3 kept apart from
    // the number 3.
    QTest::newRow("other keys listed on PostgreSQL")
        << ListRecordset::BlockSql(st, "ID", {3, 2.5, QStringLiteral("3")}, pg)
        << "SELECT * FROM (SELECT * FROM PROTOCOL) q WHERE ID IN (3,2.5,'3')";
}

// Unconditioned cuts the statement at its top-level WHERE and drops a trailing ";", and returns an
// empty string in the cases listed after the comment below.
void tst_ListRecordset::unconditioned_data() {
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("expected");
    QTest::newRow("no condition") << "SELECT * FROM PROTOCOL;"
                                  << "SELECT * FROM PROTOCOL";
    // The WHERE inside a bracketed sub-select is left alone; the cut is made at the one outside
    // all brackets.
    QTest::newRow("sub-selects stay in their brackets")
        << "SELECT P.*, (SELECT MAX(ID) FROM L_TYPOI WHERE ID = 1) X FROM PROTOCOL P LEFT JOIN L_TYPOI EIS "
           "ON "
           "EIS.ID = P.EIS_TYPOS_ID WHERE P.ID in (select PR_ID FROM R_YPEYTH WHERE TM_ID IN (1,2)) AND "
           "ETOS=2026"
        << "SELECT P.*, (SELECT MAX(ID) FROM L_TYPOI WHERE ID = 1) X FROM PROTOCOL P LEFT JOIN L_TYPOI EIS "
           "ON "
           "EIS.ID = P.EIS_TYPOS_ID";
    // Words inside single quotes, double quotes, square brackets and a -- comment are skipped, so
    // the cut falls at the where after the newline and the comment text stays.
    QTest::newRow("quoted words are no clause")
        << "SELECT 'a WHERE b' AS \"where\", [group] FROM T -- where\nwhere x = ') union ('"
        << "SELECT 'a WHERE b' AS \"where\", [group] FROM T -- where";
    QTest::newRow("lower case") << "select * from PROTOCOL where ETOS=2026"
                                << "select * from PROTOCOL";
    // The rows would not be the same without their condition, or the condition is not alone.
    QTest::newRow("grouped") << "SELECT ETOS, MAX(ID) ID FROM PROTOCOL WHERE ETOS>1 GROUP BY ETOS"
                             << "";
    QTest::newRow("top") << "SELECT TOP 5 * FROM PROTOCOL WHERE ETOS=1"
                         << "";
    QTest::newRow("union") << "SELECT ID FROM A WHERE X=1 UNION SELECT ID FROM B"
                           << "";
    QTest::newRow("ordered") << "SELECT * FROM PROTOCOL WHERE ETOS=1 ORDER BY ID"
                             << "";
    QTest::newRow("not a select") << "EXEC something WHERE"
                                  << "";
    // With tables listed by comma the condition holds the join, so dropping it would multiply the
    // rows.
    QTest::newRow("tables joined by the condition")
        << "SELECT P.ID, T.CODE FROM PROTOCOL P, L_TYPOI T WHERE T.ID = P.EIS_TYPOS_ID"
        << "";
    // Only a comma in the FROM list counts; commas inside the condition's brackets or quotes do
    // not.
    QTest::newRow("commas elsewhere") << "SELECT A, B FROM T WHERE X IN (1, 2) AND Y = 'a,b'"
                                      << "SELECT A, B FROM T";
}

// Unconditioned is static and opens no database, so its data has no backend column.
void tst_ListRecordset::unconditioned() {
    QFETCH(QString, statement);
    QFETCH(QString, expected);
    QCOMPARE(ListRecordset::Unconditioned(statement), expected);
}

// The SQL text was built in the data function; this only compares it with the expected text.
void tst_ListRecordset::statementTexts() {
    QFETCH(QString, sql);
    QFETCH(QString, expected);
    QCOMPARE(sql, expected);
}

// Each row's reference is the same statement with its order and limit done by the database in one
// Recordset read; the list's order lacks the ID tie-break, which KeySql adds.
void tst_ListRecordset::sameAsRecordset_data() {
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("order");
    QTest::addColumn<int>("maxRows");
    QTest::addColumn<QString>("reference");
    QTest::addColumn<bool>("inTransaction");
    for (const Backend b : TestDatabase::configuredBackends()) {
        const QString tag = TestDatabase::backendTag(b);
        // The lambda prefixes the backend tag to the row name and fills the backend column,
        // returning the row so the other columns follow in declared order.
        const auto row = [&](const char* name) -> QTestData& {
            return QTest::newRow(qPrintable(tag + " " + name)) << tag;
        };
        row("whole register") << "SELECT * FROM PROTOCOL"
                              << "ETOS DESC, PROT_AA DESC" << 0
                              << "SELECT * FROM PROTOCOL ORDER BY ETOS DESC, PROT_AA DESC" << false;
        row("joined, aliased") << kJoined << "HMEROM" << 20000 << QString(kJoined) + " ORDER BY HMEROM"
                               << false;
        row("cut at maxRows")
            << "SELECT * FROM PROTOCOL WHERE (ETOS=2026) AND ((MODFLAG<>'D'))"
            << "PROT_AA" << 4
            << "SELECT TOP 4 * FROM PROTOCOL WHERE (ETOS=2026) AND ((MODFLAG<>'D')) ORDER BY PROT_AA"
            << false;
        // PostgreSQL runs each statement under a savepoint there.
        row("in a transaction") << kJoined << "HMEROM DESC" << 0 << QString(kJoined) + " ORDER BY HMEROM DESC"
                                << true;
    }
}

void tst_ListRecordset::sameAsRecordset() {
    QFETCH(QString, statement);
    QFETCH(QString, order);
    QFETCH(int, maxRows);
    QFETCH(QString, reference);
    QFETCH(bool, inTransaction);
    TEST_REGISTER(db);
    QVERIFY(fillRegister(db.conn()));
    // With the transaction open, every statement the list runs below runs inside it until the
    // commit at the end.
    if (inTransaction) QVERIFY(db.conn()->BeginTrans());
    Recordset ref;
    QVERIFY(ref.Open(reference, db.conn()));
    QVERIFY(ref.RecordCount() > 3);

    ListRecordset list({.blockSize = 3, .keptBlocks = 2});
    QVERIFY2(list.Open(db.conn(), statement, "ID", order, maxRows), qPrintable(Err().Description));
    QVERIFY(list.keyed());
    // Open reads one block, so the field names checked next need no further read.
    QCOMPARE(list.blocksRead(), 1);  // the first block, for the field names
    QCOMPARE(list.rowCount(), ref.RecordCount());
    QCOMPARE(list.fieldCount(), ref.FieldCount());
    for (int f = 0; f < ref.FieldCount(); ++f) QCOMPARE(list.fieldName(f), ref.FieldName(f));
    // The lower-case name is given on purpose: fieldIndex finds the field whatever its case.
    QCOMPARE(list.fieldIndex("hmerom"), ref.FieldIndex("HMEROM"));
    for (int r = 0; r < ref.RecordCount(); ++r) QCOMPARE(list.key(r), ref.ValueAt(r, ref.FieldIndex("ID")));

    // Forward as a grid scrolls (the event loop turning between reads), each row read once, more
    // blocks to a statement as it goes; then back: the early blocks were dropped and are read
    // again, one to a statement.
    QList<int> rows;
    for (int r = 0; r < ref.RecordCount(); ++r) {
        rows << r;
        compareRows(list, ref, {r});
        // Turning the event loop between reads is what lets the list put more blocks into one
        // statement, so the forward block count checked below depends on it.
        QCoreApplication::processEvents();
    }
    // Blocks of 3 rounded up, e.g. 14 rows give (14 + 2) / 3 = 5 blocks.
    const int blocks = (ref.RecordCount() + 2) / 3;
    QCOMPARE(list.rowsRead(), qint64(ref.RecordCount()));
    const int forward = list.blocksRead();
    // After the block Open read, the remaining blocks come two to a statement, rounded up: for 14
    // rows, 1 + (5 - 1 + 1) / 2 = 3.
    QCOMPARE(forward, 1 + (blocks - 1 + 1) / 2);
    std::reverse(rows.begin(), rows.end());
    compareRows(list, ref, rows);
    // Only the last two blocks are kept, so reading back re-reads each earlier one: for 5 blocks,
    // 3 more.
    QCOMPARE(list.blocksRead(), forward + qMax(0, blocks - 2));
    // Two kept blocks of three rows each bound the rows held at six.
    QVERIFY(list.mostRowsHeld() <= 6);
    // Each re-read block is a full block of 3 rows, e.g. 14 + 3 × 3 = 23 rows for the whole
    // register.
    QCOMPARE(list.rowsRead(), qint64(ref.RecordCount() + 3 * qMax(0, blocks - 2)));
    QCOMPARE(list.value(0, ref.FieldIndex("HMEROM")).typeId(), QMetaType::QDate);
    // A row or field out of range gives an invalid QVariant, not a null one.
    QVERIFY(!list.value(-1, 0).isValid());
    QVERIFY(!list.value(ref.RecordCount(), 0).isValid());
    QVERIFY(!list.value(0, ref.FieldCount()).isValid());
    QVERIFY(!Err().Pending());
    if (inTransaction) QVERIFY(db.conn()->CommitTrans());
}

// Read whole within one turn of the event loop, the rows after the first block come from one
// ordered statement, with the places and values a read by key gives: a row another user removed
// reads empty, a changed one as stored now, and a statement run on the connection meanwhile (which
// drops a streamed PostgreSQL result) changes nothing.
void tst_ListRecordset::walkReadsTheRestOfTheKeysWithItsRows_data() {
    QTest::addColumn<QString>("backend");
    // The %1 in the DELETE below is filled with the key of the list's first row.
    QTest::addColumn<QString>("meanwhile");  // another user's change after the first screen
    for (const Backend b : TestDatabase::configuredBackends()) {
        const QString tag = TestDatabase::backendTag(b);
        QTest::newRow(qPrintable(tag + " unchanged")) << tag << QString();
        QTest::newRow(qPrintable(tag + " entry before the first screen"))
            << tag << QStringLiteral("INSERT INTO PROTOCOL (HMEROM, THEMA, MODUSER) VALUES ('2020-01-02', 'Πρώτο', 2)");
        QTest::newRow(qPrintable(tag + " first entry removed")) << tag << QStringLiteral("DELETE FROM PROTOCOL WHERE ID = %1");
        QTest::newRow(qPrintable(tag + " entry at the end"))
            << tag << QStringLiteral("INSERT INTO PROTOCOL (HMEROM, THEMA, MODUSER) VALUES ('2099-01-02', 'Τελευταίο', 2)");
    }
}

// The export's walk of a list whose keys are not all read: the rest come with the rows of its one
// statement, and every entry is given once, in the list's order, whatever another user did first.
void tst_ListRecordset::walkReadsTheRestOfTheKeysWithItsRows() {
    QFETCH(QString, meanwhile);
    TEST_REGISTER(db);
    QVERIFY(fillRegister(db.conn()));
    const QString statement = QStringLiteral("SELECT * FROM PROTOCOL WHERE MODFLAG<>'D'");
    ListRecordset list({.blockSize = 3, .keptBlocks = 2});
    QVERIFY(list.Open(db.conn(), statement, "ID", "ETOS, PROT_AA", 0));
    // Only the first block of three rows is available after Open.
    QCOMPARE(list.rowsAvailable(), 3);
    int grown = 0;
    // The hook is called whenever the list grows, so the walk must report at least one growth.
    list.setGrowthHook([&grown](bool) { ++grown; });
    if (!meanwhile.isEmpty()) {
        ConnectionPtr other = db.openAnother();
        QVERIFY(other && other->IsOpen());
        // The change runs on a second connection after Open, between the first screen and the
        // walk.
        QVERIFY(other->Execute(meanwhile.arg(list.key(0).toString())));
    }
    // The expected IDs are read after the change, with ID as the last sort key as KeySql adds it.
    const QStringList expected = [&] {
        QStringList ids;
        Recordset rs;
        if (rs.Open(statement + " ORDER BY ETOS, PROT_AA, ID", db.conn()))
            for (; !rs.Eof(); rs.MoveNext()) ids << rs.Value("ID").toString();
        return ids;
    }();
    QVERIFY(expected.size() >= 10);
    // Statements on the connection are counted from here so the walk's own can be told apart.
    const qint64 before = db.conn()->StatementCount();
    QStringList walked;
    const int id = list.fieldIndex("ID");
    QVERIFY(list.Walk(
        [&](int row, const QVector<QVariant>& values) {
            // A removed row's place would read with a null ID; expected holds IDs only, so any
            // such place fails the comparison.
            walked << (values.at(id).isNull() ? QString::number(row) + ":empty" : values.at(id).toString());
            return true;
        },
        4, {id}));
    QVERIFY(!Err().Pending());
    QVERIFY(grown > 0);
    // Counted before rowCount below, so the next check shows that rowCount issued no statement of
    // its own.
    const qint64 statements = db.conn()->StatementCount() - before;
    QCOMPARE(list.rowCount(), int(walked.size()));
    QCOMPARE(db.conn()->StatementCount() - before, statements);  // the keys were all read
    QCOMPARE(walked, expected);
    for (int r = 0; r < list.rowCount(); ++r) QCOMPARE(list.key(r).toString(), expected.at(r));
    // Unless the first screen's places changed (then the keys are read again and the rest by key),
    // the list's own statement alone.
    if (!meanwhile.contains(QLatin1String("2020")) && !meanwhile.startsWith(QLatin1String("DELETE")))
        QCOMPARE(statements, 1);
}

// Without processEvents between reads, every row after the first block comes from a single extra
// statement, while no more than two blocks of three are held.
void tst_ListRecordset::wholeReadInOneStatement() {
    TEST_REGISTER(db);
    QVERIFY(fillRegister(db.conn()));
    const QString statement = QStringLiteral("SELECT * FROM PROTOCOL WHERE MODFLAG<>'D'");
    ListRecordset list({.blockSize = 3, .keptBlocks = 2});
    QVERIFY(list.Open(db.conn(), statement, "ID", "ETOS, PROT_AA", 0));
    const int count = list.rowCount();
    QVERIFY(count >= 12);
    const int first = list.blocksRead();
    for (int r = 0; r < count; ++r) QVERIFY(list.fetchRow(r));
    QCOMPARE(list.blocksRead(), first + 1);
    QVERIFY(list.mostRowsHeld() <= 6);

    // Opening again starts from fresh keys and counters, with the rows read above discarded.
    QVERIFY(list.Open(db.conn(), statement, "ID", "ETOS, PROT_AA", 0));
    QCOMPARE(list.rowCount(), count);
    // Row 5 ends a block: the row read in its place belongs to the next one.
    const QVariant gone = list.key(7), lastGone = list.key(5), changed = list.key(10), deleted = list.key(11);
    ConnectionPtr other = db.openAnother();
    QVERIFY(other && other->IsOpen());
    QVERIFY(other->Execute("DELETE FROM PROTOCOL WHERE ID = " + gone.toString()));
    QVERIFY(other->Execute("DELETE FROM PROTOCOL WHERE ID = " + lastGone.toString()));
    QVERIFY(other->Execute("UPDATE PROTOCOL SET THEMA = 'Αλλαγμένο' WHERE ID = " + changed.toString()));
    QVERIFY(other->Execute("UPDATE PROTOCOL SET MODFLAG = 'D' WHERE ID = " + deleted.toString()));
    Recordset stored;
    QVERIFY(stored.Open("SELECT * FROM PROTOCOL", db.conn()));
    // Maps each stored ID, taken from column 0, to its row in the stored snapshot.
    QHash<qlonglong, int> rowOf;
    for (int r = 0; r < stored.RecordCount(); ++r) rowOf[stored.ValueAt(r, 0).toLongLong()] = r;
    const int before = list.blocksRead();
    for (int r = 0; r < count; ++r) {
        // At row 9 a statement is run on the same connection in the middle of the read, which must
        // leave the rows that follow unchanged.
        if (r == 9) {
            // On SQLite the statement lists the keys, so the rows read so far, the removed one
            // among them, came from that one statement (elsewhere a missing row ends it).
            if (db.backend() == Backend::SQLite) QCOMPARE(list.blocksRead(), before + 1);
            Recordset meanwhile;
            QVERIFY(meanwhile.Open("SELECT COUNT(*) FROM L_TYPOI", db.conn()));
        }
        const bool removed = r == 5 || r == 7;
        QCOMPARE(list.fetchRow(r), !removed);
        // Removed rows are compared with the stored snapshot at row -1, so the list must give for
        // them the same value and type as an out-of-range Recordset read.
        const int s = removed ? -1 : rowOf.value(list.key(r).toLongLong(), -1);
        for (int f = 0; f < list.fieldCount(); ++f) {
            const QVariant got = list.value(r, f),
                           want = stored.ValueAt(s, stored.FieldIndex(list.fieldName(f)));
            QVERIFY2(
                got.typeId() == want.typeId() && got == want,
                qPrintable(QStringLiteral("row %1 %2: %3").arg(r).arg(list.fieldName(f), got.toString())));
        }
    }
    QCOMPARE(list.value(10, list.fieldIndex("THEMA")).toString(), QStringLiteral("Αλλαγμένο"));
    // Trimmed so that a value padded by its column type still compares.
    QCOMPARE(list.value(11, list.fieldIndex("MODFLAG")).toString().trimmed(), QStringLiteral("D"));
    QVERIFY(!Err().Pending());
}

void tst_ListRecordset::rowOfKey_data() {
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QVariant>("key");
    // Keys of several types: int, long long and a whole double find their row; a fraction, an
    // absent key and a null give -1.
    QTest::addColumn<int>("row");
    // Listed by ID DESC: ID n stands in row kEntries - n.
    for (const Backend b : TestDatabase::configuredBackends()) {
        const QString tag = TestDatabase::backendTag(b);
        const auto row = [&](const char* name) -> QTestData& {
            return QTest::newRow(qPrintable(tag + " " + name)) << tag;
        };
        row("int") << QVariant(5) << kEntries - 5;
        row("long long") << QVariant(qlonglong(kEntries)) << 0;
        row("whole double") << QVariant(1.0) << kEntries - 1;
        row("fraction") << QVariant(1.5) << -1;
        row("absent") << QVariant(kEntries + 1) << -1;
        row("null") << QVariant() << -1;
    }
}

// Blocks of 4 with one kept; ordered by ID DESC, so ID 5 sits in row 9 and ID 14 in row 0.
void tst_ListRecordset::rowOfKey() {
    QFETCH(QVariant, key);
    QFETCH(int, row);
    TEST_REGISTER(db);
    QVERIFY(fillRegister(db.conn()));
    ListRecordset list({.blockSize = 4, .keptBlocks = 1});
    QVERIFY(list.Open(db.conn(), "SELECT * FROM PROTOCOL", "ID", "ID DESC", 0));
    QCOMPARE(list.rowOfKey(key), row);
    // Only Open's first block has been read, so the row was found from the keys alone.
    QCOMPARE(list.blocksRead(), 1);  // found without reading rows
}

void tst_ListRecordset::changesByAnotherUser() {
    TEST_REGISTER(db);
    QVERIFY(fillRegister(db.conn()));
    // Blocks of 3 with only one kept, so row 4 shares its block with rows 3 and 5.
    ListRecordset list({.blockSize = 3, .keptBlocks = 1});
    QVERIFY(list.Open(db.conn(), "SELECT * FROM PROTOCOL WHERE ETOS=2026", "ID", "PROT_AA", 0));
    const int count = list.rowCount();
    QVERIFY(count > 6);
    const int thema = list.fieldIndex("THEMA");
    const QVariant gone = list.key(4);

    ConnectionPtr other = db.openAnother();
    QVERIFY(other && other->IsOpen());
    QVERIFY(other->Execute("DELETE FROM PROTOCOL WHERE ID = " + gone.toString()));
    QVERIFY(other->Execute("INSERT INTO PROTOCOL (HMEROM, THEMA, MODUSER) VALUES ('2026-12-31', 'Νέο', 1)"));

    // The row's place stays, empty; its neighbours in the same block read as before.
    QVERIFY(!list.fetchRow(4));
    QVERIFY(list.value(4, thema).isNull());
    QCOMPARE(list.key(4), gone);
    QVERIFY(list.fetchRow(3));
    QVERIFY(list.fetchRow(5));
    QVERIFY(!list.value(5, thema).toString().isEmpty());
    // The inserted row is not seen until Requery; the count stays as opened.
    QCOMPARE(list.rowCount(), count);
    QVERIFY(!Err().Pending());

    // A walk (the export) gives the list's places: the removed row empty, the rows after it and a
    // changed one as they are stored now.
    QVERIFY(other->Execute("UPDATE PROTOCOL SET THEMA = 'Αλλαγμένο' WHERE ID = " + list.key(6).toString()));
    Recordset stored;
    QVERIFY(stored.Open("SELECT ID, THEMA FROM PROTOCOL", db.conn()));
    QHash<qlonglong, QString> themaOf;
    for (; !stored.Eof(); stored.MoveNext())
        themaOf[stored.Value(0).toLongLong()] = stored.Value(1).toString();
    QStringList walked, expected;
    const int id = list.fieldIndex("ID");
    // The walk gives every place with only ID and THEMA read, the removed one with null values.
    QVERIFY(list.Walk(
        [&](int row, const QVector<QVariant>& values) {
            walked << QString::number(row) + u':' + values.at(id).toString() + u':' +
                          values.at(thema).toString();
            return true;
        },
        2, {id, thema}));
    for (int r = 0; r < count; ++r) {
        const qlonglong key = list.key(r).toLongLong();
        expected << QString::number(r) + u':' +
                        (r == 4 ? QString() : QString::number(key) + u':' + themaOf.value(key));
        // A null ID and THEMA make the walk write "4::", so the expected entry gets a second
        // colon.
        if (r == 4) expected.last() += u':';
    }
    QCOMPARE(walked, expected);
    QVERIFY(!Err().Pending());

    // Requery reads the keys anew: one row gone and one new leave the count as it was, with the
    // new entry last.
    QVERIFY(list.Requery());
    QCOMPARE(list.rowCount(), count);  // one gone, one new
    QCOMPARE(list.rowOfKey(gone), -1);
    QCOMPARE(list.value(count - 1, thema).toString(), QStringLiteral("Νέο"));
    QCOMPARE(list.value(count - 1, list.fieldIndex("HMEROM")).toDate(), QDate(2026, 12, 31));
    for (int r = 0; r < count; ++r) QVERIFY(list.fetchRow(r));
}

void tst_ListRecordset::firstKeysFirst_data() {
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("order");
    QTest::addColumn<int>("maxRows");
    QTest::addColumn<QString>("reference");
    for (const Backend b : TestDatabase::configuredBackends()) {
        const QString tag = TestDatabase::backendTag(b);
        const auto row = [&](const char* name) -> QTestData& {
            return QTest::newRow(qPrintable(tag + " " + name)) << tag;
        };
        // HMEROM DESC ties on no day, MODFLAG on many: the key orders the ties alike in both reads.
        row("by date") << "HMEROM DESC" << 0 << QString(kJoined) + " ORDER BY HMEROM DESC";
        // MODFLAG ties on many rows, so the reference orders the ties by ID as KeySql does, under
        // the same TOP 8.
        row("ties broken by the key")
            << "MODFLAG, EIS_TYPOS_ID DESC" << 8
            << "SELECT TOP 8 * FROM (" + QString(kJoined) + ") q ORDER BY MODFLAG, EIS_TYPOS_ID DESC, ID";
    }
}

// Open reads the first keys only; whatever needs more reads the rest, and the list is the one a
// single read gives.
void tst_ListRecordset::firstKeysFirst() {
    QFETCH(QString, order);
    QFETCH(int, maxRows);
    QFETCH(QString, reference);
    TEST_REGISTER(db);
    QVERIFY(fillRegister(db.conn()));
    Recordset ref;
    QVERIFY(ref.Open(reference, db.conn()));
    QVERIFY(ref.RecordCount() > 4);
    // Every reader starts from the same state: three keys, one block read, the list not complete.
    const auto open = [&](ListRecordset& list) {
        QVERIFY2(list.Open(db.conn(), kJoined, "ID", order, maxRows), qPrintable(Err().Description));
        QCOMPARE(list.rowsAvailable(), 3);
        QVERIFY(!list.IsComplete());
        QCOMPARE(list.blocksRead(), 1);
    };
    // Open reads three keys with blocks of two, so the first block holds rows 0 and 1 and row 2 is
    // known by key alone.
    const ListRecordset::Options options{.blockSize = 2, .keptBlocks = 2, .firstKeys = 3};

    // Each reader that needs the rest, on a list of its own.
    int hooks = 0;
    {
        ListRecordset list(options);
        open(list);
        // A reset adds 100, so hooks == 1 below means one growth and no reset.
        list.setGrowthHook([&](bool reset) { hooks += reset ? 100 : 1; });
        QCOMPARE(list.value(1, list.fieldIndex("ID")), ref.Value("ID").isNull() ? QVariant() : list.key(1));
        QVERIFY(!list.IsComplete());  // a row among the first needs no more
        // rowCount needs every key, so it reads the rest and completes the list.
        QCOMPARE(list.rowCount(), ref.RecordCount());
        QVERIFY(list.IsComplete());
        QCOMPARE(hooks, 1);
        QList<int> rows;
        for (int r = ref.RecordCount() - 1; r >= 0; --r) rows << r;
        compareRows(list, ref, rows);
    }
    {
        ListRecordset list(options);
        open(list);
        // Asking for the last row's key reads the rest of the keys.
        QCOMPARE(list.key(ref.RecordCount() - 1), ref.ValueAt(ref.RecordCount() - 1, ref.FieldIndex("ID")));
    }
    {
        ListRecordset list(options);
        open(list);
        // Finding the last key's row reads the rest of the keys too.
        QCOMPARE(list.rowOfKey(ref.ValueAt(ref.RecordCount() - 1, ref.FieldIndex("ID"))),
                 ref.RecordCount() - 1);
    }
    {
        ListRecordset list(options);
        open(list);
        // The first block, cut short by the first keys, is whole once the rest is in.
        QVERIFY(list.fetchRow(2));
        QVERIFY(list.fetchRow(3));
        compareRows(list, ref, {3, 2});
    }
    {
        ListRecordset list(options);
        open(list);
        // Only the fields asked for are read; the others stay null.
        const int id = ref.FieldIndex("ID"), date = ref.FieldIndex("HMEROM"), thema = ref.FieldIndex("THEMA");
        QList<QVariant> ids, dates;
        bool others = false;
        // The date field is asked for twice; it is read once, and THEMA, not asked for, must stay
        // null.
        QVERIFY(list.Walk(
            [&](int row, const QVector<QVariant>& values) {
                ids << values.at(id);
                dates << values.at(date);
                others = others || !values.at(thema).isNull();
                return row >= 0;
            },
            4, {date, id, date}));
        QCOMPARE(ids.size(), ref.RecordCount());
        QVERIFY(!others);
        for (int r = 0; r < ref.RecordCount(); ++r) {
            QCOMPARE(ids.at(r), ref.ValueAt(r, id));
            QCOMPARE(dates.at(r), ref.ValueAt(r, date));
        }
    }
    QVERIFY(!Err().Pending());
}

// Another user adds a row among the first ones before the rest is read: the list is the new one,
// and its reader is told that the rows moved.
void tst_ListRecordset::listChangedBetweenReads() {
    TEST_REGISTER(db);
    QVERIFY(fillRegister(db.conn()));
    // Open reads only two keys, so the list is not complete when the other user inserts.
    ListRecordset list({.blockSize = 2, .keptBlocks = 2, .firstKeys = 2});
    QVERIFY(list.Open(db.conn(), "SELECT * FROM PROTOCOL", "ID", "HMEROM", 0));
    const int count = kEntries;
    QVERIFY(!list.IsComplete());
    ConnectionPtr other = db.openAnother();
    QVERIFY(other && other->IsOpen());
    // The new entry is dated before every filled entry (all from 20/12/2025 on), so it takes row 0
    // under the HMEROM order.
    QVERIFY(
        other->Execute("INSERT INTO PROTOCOL (HMEROM, THEMA, MODUSER) VALUES ('2020-01-01', 'Πρώτο', 1)"));
    int reset = 0, grown = 0;
    list.setGrowthHook([&](bool r) { (r ? reset : grown)++; });
    // Reading the rest of the keys finds the first ones moved, so the list is rebuilt and the hook
    // reports a reset instead of a growth.
    QVERIFY(list.CompleteKeys());
    QCOMPARE(reset, 1);
    QCOMPARE(grown, 0);
    QCOMPARE(list.rowCount(), count + 1);
    QCOMPARE(list.value(0, list.fieldIndex("THEMA")).toString(), QStringLiteral("Πρώτο"));
    QVERIFY(list.CompleteKeys());  // once only
    QCOMPARE(reset, 1);
}

// The keys decided the rows: a block reads them by key alone, so a row that another user changed
// shows its new values even when they no longer meet the list's condition, and the condition's
// sub-select does not run for the blocks (its table can even be gone).
void tst_ListRecordset::blocksKeepNoCondition() {
    TEST_REGISTER(db);
    QVERIFY(fillRegister(db.conn()));
    // PICKED keeps the IDs whose remainder by 4 is not 1, e.g. 2, 3, 4, 6 but not 5 or 9.
    QVERIFY(db.conn()->Execute("CREATE TABLE PICKED (PR_ID int)"));
    QVERIFY(db.conn()->Execute("INSERT INTO PICKED SELECT ID FROM PROTOCOL WHERE ID % 4 <> 1"));
    const QString statement = QString(kJoined) + " AND P.ID in (select PR_ID FROM PICKED)";
    Recordset ref;
    QVERIFY(ref.Open(statement + " ORDER BY PROT_AA, ID", db.conn()));
    ListRecordset list({.blockSize = 3, .keptBlocks = 1});
    QVERIFY(list.Open(db.conn(), statement, "ID", "PROT_AA", 0));
    QCOMPARE(list.rowCount(), ref.RecordCount());
    QVERIFY(ref.RecordCount() > 6);
    // The table is dropped after Open; a block that ran the condition's sub-select would fail.
    QVERIFY(db.conn()->Execute("DROP TABLE PICKED"));

    ConnectionPtr other = db.openAnother();
    QVERIFY(other && other->IsOpen());
    // The change puts row 5 outside the list's condition, yet its block still reads it by key.
    QVERIFY(other->Execute("UPDATE PROTOCOL SET THEMA = 'Άλλο', MODFLAG = 'D' WHERE ID = " +
                           list.key(5).toString()));
    QList<int> rows;
    for (int r = 0; r < ref.RecordCount(); ++r)
        if (r != 5) rows << r;
    compareRows(list, ref, rows);
    QCOMPARE(list.value(5, list.fieldIndex("THEMA")).toString(), QStringLiteral("Άλλο"));
    QCOMPARE(list.value(5, list.fieldIndex("MODFLAG")).toString(), QStringLiteral("D"));
    QVERIFY(!Err().Pending());
}

// A statement whose rows repeat a key (a join that doubles them): each place gets a row of its own
// key, in blocks that split a key's places and in blocks that hold both.
void tst_ListRecordset::keyListedTwice() {
    TEST_REGISTER(db);
    QVERIFY(fillRegister(db.conn()));
    const QString statement =
        "SELECT P.*, D.N FROM PROTOCOL P JOIN (SELECT 1 AS N UNION ALL SELECT 2 AS N) D ON 1=1";
    Recordset ref;
    QVERIFY(ref.Open(statement + " ORDER BY HMEROM, ID", db.conn()));
    // The join doubles each entry, so 28 rows ordered by date and ID with each ID on two adjacent
    // rows.
    QCOMPARE(ref.RecordCount(), 2 * kEntries);
    // With blocks of 3, the two places of the ID in rows 2 and 3 fall in different blocks; with
    // blocks of 4, each block holds two IDs twice over.
    for (const int size : {3, 4}) {
        ListRecordset list({.blockSize = size, .keptBlocks = 2});
        QVERIFY(list.Open(db.conn(), statement, "ID", "HMEROM", 0));
        QCOMPARE(list.rowCount(), ref.RecordCount());
        const int id = list.fieldIndex("ID"), date = list.fieldIndex("HMEROM");
        for (int r = 0; r < ref.RecordCount(); ++r) {
            QVERIFY2(list.fetchRow(r), qPrintable(QString::number(r)));
            // Only ID and HMEROM are compared: the order does not decide which copy of N comes
            // first.
            QCOMPARE(list.value(r, id), ref.ValueAt(r, ref.FieldIndex("ID")));
            QCOMPARE(list.value(r, date), ref.ValueAt(r, ref.FieldIndex("HMEROM")));
        }
    }
    QVERIFY(!Err().Pending());
}

void tst_ListRecordset::emptyResult() {
    TEST_REGISTER(db);
    QVERIFY(fillRegister(db.conn()));
    Recordset ref;
    QVERIFY(ref.Open(QString(kJoined) + " ORDER BY ID", db.conn()));
    ListRecordset list;
    // No entry is from 1990, so the list is empty.
    QVERIFY(list.Open(db.conn(), QString(kJoined) + " AND P.ETOS = 1990", "ID", "PROT_AA", 20000));
    QVERIFY(list.IsOpen());
    QVERIFY(list.keyed());
    QCOMPARE(list.rowCount(), 0);
    QCOMPARE(list.fieldCount(), ref.FieldCount());
    QVERIFY(list.fieldIndex("EIS_TYPOS_CODE") >= 0);
    QCOMPARE(list.fieldName(list.fieldCount() - 1), ref.FieldName(ref.FieldCount() - 1));
    // The field names come without a block being read.
    QCOMPARE(list.blocksRead(), 0);
    QVERIFY(!list.fetchRow(0));
    QVERIFY(!list.value(0, 0).isValid());
}

void tst_ListRecordset::withoutKeyColumn() {
    TEST_REGISTER(db);
    QVERIFY(fillRegister(db.conn()));
    Recordset ref;
    QVERIFY(ref.Open("SELECT TOP 5 THEMA, HMEROM, HMER_EIS FROM PROTOCOL ORDER BY HMEROM DESC", db.conn()));
    ListRecordset list;
    // The statement does not select ID, so the list is not keyed and reads the first five rows
    // whole.
    QVERIFY(list.Open(db.conn(), "SELECT THEMA, HMEROM, HMER_EIS FROM PROTOCOL", "ID", "HMEROM DESC", 5));
    QVERIFY(!Err().Pending());
    QVERIFY(!list.keyed());
    QCOMPARE(list.rowCount(), 5);
    QCOMPARE(list.fieldCount(), 3);
    compareRows(list, ref, {0, 1, 2, 3, 4});
    QVERIFY(list.fetchRow(4));
    QVERIFY(!list.fetchRow(5));
    QVERIFY(!list.key(0).isValid());
    QCOMPARE(list.rowOfKey(1), -1);
    // All five rows are held at once, with no block read.
    QCOMPARE(list.mostRowsHeld(), 5);
    QCOMPARE(list.blocksRead(), 0);
}

// A block that cannot be read fails once and then reads empty; the list is whole again once read anew.
void tst_ListRecordset::blockFailure() {
    TEST_REGISTER(db);
    QVERIFY(fillRegister(db.conn()));
    QVERIFY(db.conn()->Execute("CREATE TABLE EXTRA (ID int, NOTE varchar(10))"));
    QVERIFY(db.conn()->Execute("INSERT INTO EXTRA SELECT ID, 'x' FROM PROTOCOL"));
    // Positional options: blocks of 2, two kept.
    ListRecordset list(ListRecordset::Options{2, 2});
    QVERIFY(list.Open(db.conn(), "SELECT P.*, E.NOTE FROM PROTOCOL P JOIN EXTRA E ON E.ID = P.ID", "ID", "ID",
                      0));
    QVERIFY(list.rowCount() >= 4);
    const int blocks = list.blocksRead();
    // Dropped after Open, so the block holding rows 2 and 3 can no longer be read.
    QVERIFY(db.conn()->Execute("DROP TABLE EXTRA"));
    Err().Clear();
    QVERIFY(!list.fetchRow(3));
    QVERIFY(Err().Pending());
    Err().Clear();
    // Repeated reads of the failed block give null without another attempt or another error.
    for (int i = 0; i < 5; ++i) QVERIFY(list.value(3, 0).isNull());
    QVERIFY(!list.fetchRow(2));
    QVERIFY(!Err().Pending());  // asked once, not at every read
    QCOMPARE(list.blocksRead(), blocks);
    // Row 0 came in the block Open read, which is still held.
    QVERIFY(list.fetchRow(0));  // a block read before stays
    // Requery runs the statement again, and the dropped table makes it fail.
    QVERIFY(!list.Requery());
}

// The walk's one statement fails or loses its connection: the rows come by key, in the list's
// order, and nothing is left pending.
void tst_ListRecordset::walkFallsBack() {
    TEST_REGISTER(db);
    QVERIFY(fillRegister(db.conn()));
    for (const auto fault : {Connection::Fault::FailStatement, Connection::Fault::DropConnection}) {
        ListRecordset list({.blockSize = 3, .keptBlocks = 1});
        QVERIFY(list.Open(db.conn(), "SELECT * FROM PROTOCOL", "ID", "PROT_AA", 0));
        // All keys are read first, so the statement the walk runs is for its rows alone.
        QVERIFY(list.CompleteKeys());
        const int id = list.fieldIndex("ID");
        QStringList walked, expected;
        for (int r = 0; r < list.rowCount(); ++r) expected << list.key(r).toString();
        // The fault is injected just before the walk and cleared after it, so the next pass and
        // the next test start clean.
        db.conn()->InjectFault(1, fault);
        QVERIFY(list.Walk(
            [&](int, const QVector<QVariant>& v) {
                walked << v.at(id).toString();
                return true;
            },
            2, {id}));
        db.conn()->ClearFault();
        QCOMPARE(walked, expected);
        QVERIFY(!Err().Pending());
    }
}

void tst_ListRecordset::failing_data() {
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("order");
    for (const Backend b : TestDatabase::configuredBackends()) {
        const QString tag = TestDatabase::backendTag(b);
        // One case names a missing table, the other orders by a missing column.
        QTest::newRow(qPrintable(tag + " no such table")) << tag << "SELECT * FROM NO_SUCH_TABLE"
                                                          << "ID";
        QTest::newRow(qPrintable(tag + " no such order")) << tag << "SELECT * FROM PROTOCOL"
                                                          << "NO_SUCH_COLUMN";
    }
}

void tst_ListRecordset::failing() {
    QFETCH(QString, statement);
    QFETCH(QString, order);
    TEST_REGISTER(db);
    QVERIFY(fillRegister(db.conn()));
    ListRecordset list;
    // A list already open with rows makes sure that the failed Open below leaves nothing of it
    // behind.
    QVERIFY(list.Open(db.conn(), "SELECT * FROM PROTOCOL", "ID", "ID", 0));
    QVERIFY(!list.Open(db.conn(), statement, "ID", order, 100));
    QVERIFY(Err().Pending());
    QCOMPARE(Err().Number, ErrNo::DbCommandFailed);
    QVERIFY(!list.IsOpen());
    QCOMPARE(list.rowCount(), 0);
    QCOMPARE(list.fieldCount(), 0);
    QVERIFY(!list.value(0, 0).isValid());
    QVERIFY(!list.fetchRow(0));
    QVERIFY(!list.key(0).isValid());
}

// QTEST_MAIN creates the application object whose event loop sameAsRecordset turns with
// processEvents.
QTEST_MAIN(tst_ListRecordset)
#include "tst_listrecordset.moc"
