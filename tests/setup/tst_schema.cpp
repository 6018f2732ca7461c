/*
 * Checks the register schema on each configured backend, SQLite and PostgreSQL. It covers which
 * tables and views exist, the columns the upgrade adds, the MODFLAG/MODDATE defaults and triggers,
 * the row version, Greek case- and accent-insensitive comparison, seed rows, rollback after a
 * failed build, and the indexes the query plans use. The helpers in the anonymous namespace run
 * SQL through Recordset and turn the first value, the first column or the field names into Qt
 * values the tests compare. init() clears Err() and pins SqliteSupport's clock to kClock before
 * every test, so SQLite's getdate() stamps can be compared exactly. cleanup() releases the clock
 * again.
 */
#include <QTest>
#include <algorithm>

#include "DBHelper.h"
#include "Err.h"
#include "PswFormat.h"
#include "Recordset.h"
#include "RegisterDatabase.h"
#include "SqliteSupport.h"

namespace {

// The fixed time init() installs on SQLite. isNow compares SQLite stamps with it for equality, and
// updateTrigger moves it an hour on to see MODDATE follow.
const QDateTime kClock(QDate(2026, 3, 2), QTime(9, 41, 7));
// A quoted SQL literal that updateTrigger splices into its insert, so MODDATE starts far from
// kClock; it is read back as 2001-02-03 04:05:06.
const QString kOldStamp = QStringLiteral("'2001-02-03 04:05:06'");

// A failed query and a query without rows both give an invalid QVariant. In the callers' toInt()
// and toString() that becomes 0 or an empty string, so checks on counts still fail visibly.
QVariant value(const ConnectionPtr& c, const QString& sql) {
    Recordset rs;
    if (!rs.Open(sql, c) || rs.Eof()) return {};
    return rs.Value(0);
}

// Collects column 0 of every row as text. A failed Open gives a single '<failed: ...>' entry
// carrying the connection's error, so a QCOMPARE against the expected list prints the cause
// instead of a bare empty list.
QStringList firstColumn(const ConnectionPtr& c, const QString& sql) {
    QStringList out;
    Recordset rs;
    if (!rs.Open(sql, c)) return {QStringLiteral("<failed: %1>").arg(c->LastErrorText())};
    for (; !rs.Eof(); rs.MoveNext()) out << rs.Value(0).toString();
    return out;
}

// Tables and views, upper case, sorted.
QStringList objects(const TestDatabase& db) {
    // On PostgreSQL, information_schema.tables lists both tables and views of the public schema.
    // On SQLite, sqlite_master is filtered to tables and views and drops sqlite_sequence, which
    // SQLite makes for AUTOINCREMENT. In the LIKE, ESCAPE '!' makes each underscore literal, since
    // a bare '_' matches any one character.
    QStringList names = firstColumn(
        db.conn(),
        db.backend() == Backend::PostgreSQL
            ? "SELECT upper(table_name) FROM information_schema.tables WHERE table_schema = 'public'"
            // The text index's table and its own tables are an index, as PostgreSQL's are.
            : "SELECT upper(name) FROM sqlite_master WHERE type IN ('table', 'view')"
              " AND name <> 'sqlite_sequence' AND name NOT LIKE 'PROTOCOL!_FOLDS%' ESCAPE '!'");
    // upper() above makes PostgreSQL's lower-case names comparable with SQLite's, and sorting
    // removes any dependence on the catalogue's order.
    names.sort();
    return names;
}

QStringList columns(const ConnectionPtr& c, const QString& table) {
    Recordset rs;
    // WHERE 1 = 0 returns no rows but still describes the result, so the names come from the
    // table's definition in declared order. An unknown table gives an empty list.
    if (!rs.Open("SELECT * FROM " + table + " WHERE 1 = 0", c)) return {};
    QStringList out;
    for (int i = 0; i < rs.FieldCount(); ++i) out << rs.FieldName(i).toUpper();
    return out;
}

// PostgreSQL keeps the length in information_schema.columns under lower-case names, hence the
// toLower(). SQLite keeps only the declared type text, so the number has to be cut out of it.
int declaredLength(const TestDatabase& db, const QString& table, const QString& column) {
    if (db.backend() == Backend::PostgreSQL)
        return value(db.conn(),
                     QStringLiteral("SELECT character_maximum_length FROM information_schema.columns"
                                    " WHERE table_name = '%1' AND column_name = '%2'")
                         .arg(table.toLower(), column.toLower()))
            .toInt();
    const QString type =
        value(db.conn(),
              QStringLiteral("SELECT type FROM pragma_table_info('%1') WHERE name = '%2'").arg(table, column))
            .toString();
    // For the type 'VARCHAR(150)', the section after '(' is '150)' and the part before ')' is
    // '150', giving 150. A type without parentheses yields an empty string and so 0.
    return type.section(QLatin1Char('('), 1).section(QLatin1Char(')'), 0, 0).toInt();
}

// A stamp from getdate(): the fixed clock on SQLite, the server's present time on PostgreSQL.
bool isNow(const TestDatabase& db, const QVariant& stamp) {
    // A value read back as text or as null fails here, so callers also check that the column comes
    // back typed as a date-time.
    if (stamp.metaType().id() != QMetaType::QDateTime) return false;
    // setClock makes SQLite's getdate() return the pinned time, kClock or whatever updateTrigger
    // set, so the match is exact.
    if (db.backend() == Backend::SQLite) return stamp.toDateTime() == kClock;
    const QDateTime now = DBHelper::ServerNow(db.conn()).toDateTime();
    // PostgreSQL's clock cannot be pinned, so the stamp only has to lie within 60 seconds of the
    // server's time, on either side.
    return qAbs(stamp.toDateTime().secsTo(now)) < 60;
}

// Together with PROTOCOL, these tables get one MODFLAG/MODDATE row each in addRowStateRows.
const QStringList kLookupTables{"L_TMHMATA", "L_TYPOI",    "L_APO",     "L_PROS",
                                "L_TOPOS",   "L_ARMODIOS", "L_PHRASES", "L_ARXEIOTHETHSH"};

// The backend rows crossed with the tables that carry MODFLAG and MODDATE.
void addRowStateRows() {
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("insert");  // columns and values, without MODFLAG and MODDATE
    QTest::addColumn<QString>("column");  // a text column to change
    // For each backend this gives one PROTOCOL row plus one row per lookup table, each tagged
    // '<backend tag> <table>'.
    for (const Backend b : TestDatabase::configuredBackends()) {
        const QString tag = TestDatabase::backendTag(b);
        QTest::newRow(qPrintable(tag + " PROTOCOL"))
            << tag << "PROTOCOL"
            << "(HMEROM, ETOS, THEMA, MODUSER) VALUES ('2026-03-02', 2026, 'Θέμα', 1)"
            << "THEMA";
        for (const QString& t : kLookupTables) {
            // Only these two tables are given a CODE in their insert; the others get DESCR and
            // MODUSER alone.
            const bool code = t == "L_TMHMATA" || t == "L_TYPOI";
            QTest::newRow(qPrintable(tag + " " + t))
                << tag << t
                << (code ? "(CODE, DESCR, MODUSER) VALUES ('A1', 'Τιμή', 1)"
                         : "(DESCR, MODUSER) VALUES ('Τιμή', 1)")
                << "DESCR";
        }
    }
}

}  // namespace

class tst_Schema : public QObject {
    Q_OBJECT
private slots:
    // Runs before every test function, so each test starts with an empty Err() and SQLite's
    // getdate() fixed at kClock.
    void init() {
        Err().Clear();
        SqliteSupport::setClock(kClock);
    }
    // Runs after every test, so a clock that updateTrigger moved does not leak into the next test.
    void cleanup() { SqliteSupport::clearClock(); }

    void objectsExist_data();
    void objectsExist();
    void preUpgradeLacksTheUpgrade_data() { TestDatabase::addBackendRows(); }
    void preUpgradeLacksTheUpgrade();
    void defaults_data() { addRowStateRows(); }
    void defaults();
    void sessionDefaultAndView_data() { TestDatabase::addBackendRows(); }
    void sessionDefaultAndView();
    void updateTrigger_data() { addRowStateRows(); }
    void updateTrigger();
    void rowVersion_data();
    void rowVersion();
    void greekEqualityAndOrder_data() { TestDatabase::addBackendRows(); }
    void greekEqualityAndOrder();
    void greekLike_data() { TestDatabase::addBackendRows(); }
    void greekLike();
    void seedRows_data() { TestDatabase::addBackendRows(); }
    void seedRows();
    void failureLeavesNothing_data() { TestDatabase::addBackendRows(); }
    void failureLeavesNothing();
    void dateRangeReadThroughItsIndex_data();
    void dateRangeReadThroughItsIndex();
    void shortPieceReadThroughItsIndex_data();
    void shortPieceReadThroughItsIndex();
    void commonPieceLeftToTheLike();
};

// Gives two rows per backend: the current schema and the one built with preUpgrade.
void tst_Schema::objectsExist_data() {
    QTest::addColumn<QString>("backend");
    QTest::addColumn<bool>("preUpgrade");
    for (const Backend b : TestDatabase::configuredBackends()) {
        QTest::newRow(qPrintable(TestDatabase::backendTag(b) + " current"))
            << TestDatabase::backendTag(b) << false;
        QTest::newRow(qPrintable(TestDatabase::backendTag(b) + " pre-upgrade"))
            << TestDatabase::backendTag(b) << true;
    }
}

void tst_Schema::objectsExist() {
    QFETCH(bool, preUpgrade);
    TEST_REGISTER(db, .preUpgrade = preUpgrade);
    QStringList expected{"L_APO",     "L_ARMODIOS", "L_ARXEIOTHETHSH", "L_PHRASES",     "L_PROS",
                         "L_TMHMATA", "L_TOPOS",    "L_TYPOI",         "L_USER_GROUPS", "PARAM",
                         "PROTOCOL",  "PROT_FILES", "R_ANTIGRAFA",     "R_YPEYTH",      "USERS",
                         "USER_LOG",  "V_USER_LOG"};
    // This is the upgrade's only new table; its new PROTOCOL columns are checked in
    // preUpgradeLacksTheUpgrade.
    if (preUpgrade) expected.removeOne("L_ARXEIOTHETHSH");
    expected.sort();
    // The comparison is exact, so an extra table or view fails the test as surely as a missing
    // one.
    QCOMPARE(objects(db), expected);
    // The key comes first in every table.
    const QStringList keys{"ID", "PR_ID", "F_ID", "USER_GROUP_ID", "USER_ID", "ULOG_ID", "PCODE"};
    // value(0) of an empty column list is an empty string, which is not among the keys, so a table
    // that columns() cannot read fails as well. The table's name becomes the failure message.
    for (const QString& table : expected)
        QVERIFY2(keys.contains(columns(db.conn(), table).value(0)), qPrintable(table));
}

// Builds two registers on the same backend, with and without the upgrade, and compares PROTOCOL's
// columns between them.
void tst_Schema::preUpgradeLacksTheUpgrade() {
    TEST_REGISTER(current);
    TEST_REGISTER(old, .preUpgrade = true);
    const QStringList now = columns(current.conn(), "PROTOCOL");
    const QStringList before = columns(old.conn(), "PROTOCOL");
    QStringList added;
    for (const QString& c : now)
        if (!before.contains(c)) added << c;
    added.sort();
    QStringList expected{"ARXEIOTHETHSH", "HMER_DIEKP", "PERILIPSI_EIS", "ROWVER",
                         "SAVETOKEN",     "SYSXETIZOMENA", "THEMA_EX"};
    // PostgreSQL's stored folds come with the upgrade too.
    if (current.backend() == Backend::PostgreSQL)
        for (const QString& c : PgFoldedColumns()) expected << PgFoldedColumn(c);
    expected.sort();
    QCOMPARE(added, expected);
    // Together with the exact list of added columns, this shows the upgrade removed none: if now
    // has 20 columns and 7 were added, before must have exactly 13.
    QCOMPARE(before.size(), now.size() - added.size());
    // The upgrade also widens PROS from 50 to 150 characters without renaming it.
    QCOMPARE(declaredLength(old, "PROTOCOL", "PROS"), 50);
    QCOMPARE(declaredLength(current, "PROTOCOL", "PROS"), 150);

    // The old schema numbers and stamps entries as well.
    QVERIFY(
        old.conn()->Execute("INSERT INTO PROTOCOL (HMEROM, THEMA, MODUSER) VALUES ('2026-03-02', 'α', 1)"));
    // PROT_AA is not in the insert, so a value of 1 shows the old schema numbers the first entry
    // itself. MODFLAG 'N' shows the insert did not count as a change.
    QCOMPARE(value(old.conn(), "SELECT PROT_AA FROM PROTOCOL").toInt(), 1);
    QCOMPARE(value(old.conn(), "SELECT MODFLAG FROM PROTOCOL").toString(), QString("N"));
}

// Inserts one row that leaves MODFLAG and MODDATE out, so both must come from the schema: 'N' and
// the current time.
void tst_Schema::defaults() {
    QFETCH(QString, table);
    QFETCH(QString, insert);
    TEST_REGISTER(db);
    QVERIFY2(db.conn()->Execute("INSERT INTO " + table + " " + insert),
             qPrintable(db.conn()->LastErrorText()));
    Recordset rs;
    QVERIFY(rs.Open("SELECT MODFLAG, MODDATE FROM " + table, db.conn()));
    QCOMPARE(rs.RecordCount(), 1);
    // Numbering a new entry must not count as a change.
    QCOMPARE(rs.Value("MODFLAG").toString(), QString("N"));
    QVERIFY2(isNow(db, rs.Value("MODDATE")), qPrintable(rs.Value("MODDATE").toString()));
    if (table == "PROTOCOL") {
        const QVariant day = value(db.conn(), "SELECT HMEROM FROM PROTOCOL");
        // The text '2026-03-02' in the insert must come back typed as a date, not as the string
        // given.
        QCOMPARE(day.metaType().id(), int(QMetaType::QDate));
        QCOMPARE(day.toDate(), QDate(2026, 3, 2));
    }
}

// USER_LOG rows are inserted with only USER_ID, so LOGIN_TIME comes from its default. V_USER_LOG
// adds the user's name and keeps sessions whose user is gone, with a null U_NAME.
void tst_Schema::sessionDefaultAndView() {
    TEST_REGISTER(db, .supervisorName = "ADMIN", .supervisorPassword = "ADMIN1");
    const ConnectionPtr c = db.conn();
    // Only the supervisor exists in this register, so this is its id.
    const int admin = value(c, "SELECT USER_ID FROM USERS").toInt();
    QVERIFY(c->Execute(QStringLiteral("INSERT INTO USER_LOG (USER_ID) VALUES (%1)").arg(admin)));
    // A session of a user deleted since.
    QVERIFY(c->Execute("INSERT INTO USER_LOG (USER_ID) VALUES (999)"));

    Recordset rs;
    QVERIFY(rs.Open("SELECT * FROM V_USER_LOG ORDER BY ULOG_ID", c));
    QStringList names;
    for (int i = 0; i < rs.FieldCount(); ++i) names << rs.FieldName(i).toUpper();
    // The view's columns, in exactly this order.
    QCOMPARE(names, QStringList({"ULOG_ID", "USER_ID", "U_NAME", "LOGIN_TIME", "LOGOUT_TIME"}));
    // Both sessions are listed, so the view does not drop the session of user 999, who has no row
    // in USERS.
    QCOMPARE(rs.RecordCount(), 2);
    QCOMPARE(rs.Value("U_NAME").toString(), QString("ADMIN"));
    QVERIFY(isNow(db, rs.Value("LOGIN_TIME")));
    QVERIFY(rs.Value("LOGOUT_TIME").isNull());
    rs.MoveNext();
    QCOMPARE(rs.Value("USER_ID").toInt(), 999);
    QVERIFY(rs.Value("U_NAME").isNull());

    // The connected-users list: open sessions only, once one is closed.
    QVERIFY(c->Execute(
        QStringLiteral("UPDATE USER_LOG SET LOGOUT_TIME = getdate() WHERE USER_ID = %1").arg(admin)));
    // After the admin's session is closed, only the orphan's session is still open. Its first
    // column, ULOG_ID, is compared with the id read from USER_LOG directly.
    QCOMPARE(firstColumn(c, " SELECT * FROM V_USER_LOG  WHERE LOGOUT_TIME IS NULL ORDER BY U_NAME"),
             QStringList({value(c, "SELECT ULOG_ID FROM USER_LOG WHERE USER_ID = 999").toString()}));
}

// Takes one row through new, modified, soft-deleted and restored, checking MODFLAG and MODDATE
// after each statement the triggers see.
void tst_Schema::updateTrigger() {
    QFETCH(QString, table);
    QFETCH(QString, insert);
    QFETCH(QString, column);
    TEST_REGISTER(db);
    const ConnectionPtr c = db.conn();
    // The triggers must not rely on SQLite's default of no trigger recursion.
    if (db.backend() == Backend::SQLite) QVERIFY(c->Execute("PRAGMA recursive_triggers = ON"));
    // An entry written long ago: the insert gives MODDATE itself, which an update cannot.
    QString old = insert;
    // Turns '(HMEROM, ...) VALUES ('2026-03-02', ...)' into '(MODDATE, HMEROM, ...) VALUES
    // ('2001-02-03 04:05:06', '2026-03-02', ...)'. replace(0, 1, ...) swaps the opening
    // parenthesis, and the second replace puts the stamp first among the values.
    old.replace(0, 1, "(MODDATE, ").replace("VALUES (", "VALUES (" + kOldStamp + ", ");
    QVERIFY2(c->Execute("INSERT INTO " + table + " " + old), qPrintable(c->LastErrorText()));
    // The insert keeps the MODDATE it was given, and MODFLAG still starts as 'N'.
    QCOMPARE(value(c, "SELECT MODFLAG FROM " + table).toString(), QString("N"));
    QCOMPARE(value(c, "SELECT MODDATE FROM " + table).toDateTime(),
             QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6)));

    // An ordinary update that does not name MODFLAG must set it to 'M' and restamp MODDATE.
    QVERIFY(c->Execute("UPDATE " + table + " SET " + column + " = 'Άλλο', MODUSER = 2"));
    QCOMPARE(value(c, "SELECT MODFLAG FROM " + table).toString(), QString("M"));
    QVERIFY(isNow(db, value(c, "SELECT MODDATE FROM " + table)));

    // A soft delete stays a delete, also through later updates that leave MODFLAG alone.
    QVERIFY(c->Execute("UPDATE " + table + " SET MODFLAG = 'D', MODDATE = getdate(), MODUSER = 3"));
    QCOMPARE(value(c, "SELECT MODFLAG FROM " + table).toString(), QString("D"));
    // Moves SQLite's clock an hour on, so a restamped MODDATE can be told apart from the one just
    // written.
    SqliteSupport::setClock(kClock.addSecs(3600));
    // This update leaves MODFLAG out, which in the step above turned 'N' into 'M'; a 'D' must stay
    // 'D'.
    QVERIFY(c->Execute("UPDATE " + table + " SET MODUSER = 4"));
    QCOMPARE(value(c, "SELECT MODFLAG FROM " + table).toString(), QString("D"));
    // Only SQLite's clock can be set, so only there is the restamp checked as kClock plus 3600
    // seconds.
    if (db.backend() == Backend::SQLite)
        QCOMPARE(value(c, "SELECT MODDATE FROM " + table).toDateTime(), kClock.addSecs(3600));

    // The register's own update writes MODFLAG='M' and brings the entry back.
    QVERIFY(c->Execute("UPDATE " + table + " SET MODFLAG = 'M', MODUSER = 5"));
    QCOMPARE(value(c, "SELECT MODFLAG FROM " + table).toString(), QString("M"));
}

// Every table a window saves carries a row version: 0 for a new row (numbering a new entry is no
// change), greater with every update, also one that writes the same values.
void tst_Schema::rowVersion_data() {
    // Reuses the MODFLAG/MODDATE rows and adds USERS for each backend, changing U_PHONE1.
    addRowStateRows();
    for (const Backend b : TestDatabase::configuredBackends())
        QTest::newRow(qPrintable(TestDatabase::backendTag(b) + " USERS"))
            << TestDatabase::backendTag(b) << "USERS"
            << "(U_NAME, U_AUTH, MODUSER) VALUES ('maria', 128, 1)"
            << "U_PHONE1";
}

void tst_Schema::rowVersion() {
    QFETCH(QString, table);
    QFETCH(QString, insert);
    QFETCH(QString, column);
    TEST_REGISTER(db);
    const ConnectionPtr c = db.conn();
    // Recursive triggers are switched on, as in updateTrigger, so the version rule must hold when
    // the MODDATE trigger's own update fires the triggers again.
    if (db.backend() == Backend::SQLite) QVERIFY(c->Execute("PRAGMA recursive_triggers = ON"));
    QVERIFY2(c->Execute("INSERT INTO " + table + " " + insert), qPrintable(c->LastErrorText()));
    int version = value(c, "SELECT ROWVER FROM " + table).toInt();
    // A freshly inserted row starts at version 0.
    QCOMPARE(version, 0);
    for (int i = 0; i < 3; ++i) {
        // Every pass writes the same text, so from the second pass on the update changes nothing,
        // yet the version must still rise.
        QVERIFY(c->Execute("UPDATE " + table + " SET " + column + " = 'Ίδιο'"));
        // On SQLite the MODDATE trigger's own update counts as well: what matters is the change.
        const int now = value(c, "SELECT ROWVER FROM " + table).toInt();
        // Only 'greater' is required, not a step of 1, because on SQLite one UPDATE may raise the
        // version more than once.
        QVERIFY2(now > version, qPrintable(QString::number(now)));
        version = now;
    }
}

// Rows are inserted in an order different from the one expected back, so ORDER BY has to do the
// sorting.
void tst_Schema::greekEqualityAndOrder() {
    TEST_REGISTER(db, .supervisorName = "Διαχειριστής", .supervisorPassword = "κωδικός");
    const ConnectionPtr c = db.conn();
    for (const char* d : {"Ωμέγα", "άλφα", "Βήτα", "γάμμα", "ΑΛΦΑΒΗΤΟ"})
        QVERIFY(
            c->Execute(QStringLiteral("INSERT INTO L_TMHMATA (CODE, DESCR, MODUSER) VALUES ('C', '%1', 1)")
                           .arg(QString::fromUtf8(d))));
    // Case and accents do not split the order: 'άλφα' sorts as 'αλφα', a prefix of 'αλφαβητο', so
    // it comes first, and the capitals of 'Ωμέγα' still sort last.
    QCOMPARE(firstColumn(c, "SELECT DESCR FROM L_TMHMATA ORDER BY DESCR"),
             QStringList({"άλφα", "ΑΛΦΑΒΗΤΟ", "Βήτα", "γάμμα", "Ωμέγα"}));
    QCOMPARE(firstColumn(c, "SELECT DESCR FROM L_TMHMATA WHERE DESCR = 'ΒΗΤΑ'"), QStringList({"Βήτα"}));
    QCOMPARE(firstColumn(c, "SELECT DESCR FROM L_TMHMATA WHERE DESCR = 'αλφα'"), QStringList({"άλφα"}));
    // The log-in finds its user whatever the case and accents typed.
    QCOMPARE(firstColumn(c, "SELECT U_NAME FROM USERS WHERE U_NAME = 'ΔΙΑΧΕΙΡΙΣΤΗΣ'"),
             QStringList({"Διαχειριστής"}));
}

// The dialect's like() must match across case and accents: '%διαγωνισμός%' finds the capitals and
// the lower-case forms, but not 'διαγωνισμοί', whose last letter differs.
void tst_Schema::greekLike() {
    TEST_REGISTER(db);
    const ConnectionPtr c = db.conn();
    for (const char* t : {"ΔΙΑΓΩΝΙΣΜΟΣ ΠΡΟΜΗΘΕΙΑΣ", "Αίτηση άδειας", "Νέος διαγωνισμός", "διαγωνισμοί 2025"})
        QVERIFY(c->Execute(
            QStringLiteral(
                "INSERT INTO PROTOCOL (HMEROM, THEMA, APO, MODUSER) VALUES ('2026-03-02', '%1', '%1', 1)")
                .arg(QString::fromUtf8(t))));
    const SqlDialect& d = c->dialect();
    QCOMPARE(firstColumn(c, "SELECT THEMA FROM PROTOCOL WHERE " + d.like("THEMA", "'%διαγωνισμός%'") +
                                " ORDER BY ID"),
             QStringList({"ΔΙΑΓΩΝΙΣΜΟΣ ΠΡΟΜΗΘΕΙΑΣ", "Νέος διαγωνισμός"}));
    // The column here carries a table alias, and a pattern anchored at the start must still ignore
    // the capital and the accent of 'Αίτηση'.
    QCOMPARE(firstColumn(c, "SELECT APO FROM PROTOCOL P WHERE " + d.like("P.APO", "'αιτηση%'")),
             QStringList({"Αίτηση άδειας"}));
}

// Each block builds its own register through TEST_REGISTER with different options: with a
// supervisor and parameters, with nothing given, and with demo samples.
void tst_Schema::seedRows() {
    {
        TEST_REGISTER(db, .supervisorName = "ADMIN", .supervisorPassword = "admin1",
                      .docsFolder = "/srv/έγγραφα", .passwordWarningDays = 7);
        const ConnectionPtr c = db.conn();
        Recordset u;
        QVERIFY(u.Open("SELECT * FROM USERS", c));
        QCOMPARE(u.RecordCount(), 1);
        QCOMPARE(u.Value("U_NAME").toString(), QString("ADMIN"));
        // The supervisor's password is stored upper-cased, so 'admin1' reads back as 'ADMIN1'.
        QCOMPARE(PswFormat::Read(u.Value("U_PSW").toString()), QString("ADMIN1"));
        QCOMPARE(u.Value("U_AUTH").toLongLong(), 0x103FFC0LL);
        QCOMPARE(u.Value("USER_GROUP_ID").toInt(), 1);
        QCOMPARE(u.Value("U_EXP_DAYS").toInt(), 0);
        // The expiry a new user gets in the users window, which requires one.
        QCOMPARE(u.Value("U_EXP_DATE").toDate(), DBHelper::ServerDate(c).toDate().addDays(30));
        // The seed row records the supervisor itself as the user who made it.
        QCOMPARE(u.Value("MODUSER").toInt(), u.Value("USER_ID").toInt());
        QCOMPARE(
            firstColumn(
                c, "SELECT USER_GROUP_DESCR FROM L_USER_GROUPS WHERE MODFLAG <> 'D' ORDER BY USER_GROUP_ID"),
            QStringList({"Διαχειριστές", "Χρήστες"}));
        // docsFolder and passwordWarningDays end up as the PARAM rows PFOLD and PCHK; the Greek
        // folder name must survive unchanged.
        QCOMPARE(DBHelper::LookupValue(c, "PARAM", "PCODE='PFOLD'", "PVAL", 0, ","), QString("/srv/έγγραφα"));
        QCOMPARE(DBHelper::LookupValue(c, "PARAM", "PCODE='PCHK'", "PVAL", 0, ","), QString("7"));
    }
    {
        TEST_REGISTER(db);
        // Without a supervisor no user is seeded, and PARAM holds only PCHK with 10, the value
        // when passwordWarningDays is not given.
        QCOMPARE(value(db.conn(), "SELECT count(*) FROM USERS").toInt(), 0);
        QCOMPARE(firstColumn(db.conn(), "SELECT PCODE || '=' || PVAL FROM PARAM"), QStringList({"PCHK=10"}));
        // A real register starts without sample lists.
        QCOMPARE(value(db.conn(), "SELECT count(*) FROM L_TMHMATA").toInt() +
                     value(db.conn(), "SELECT count(*) FROM L_TYPOI").toInt(),
                 0);
    }
    {
        TEST_REGISTER(db, .supervisorName = "ADMIN", .supervisorPassword = "ADMIN1", .demoSamples = true);
        const ConnectionPtr c = db.conn();
        QCOMPARE(
            firstColumn(c, "SELECT CODE || '=' || DESCR FROM L_TMHMATA ORDER BY ID"),
            QStringList({"ΓΡΑΜ=Γραμματεία", "ΛΟΓ=Λογιστήριο", "ΠΡΟΜ=Προμήθειες", "ΤΕΧΝ=Τεχνική Υπηρεσία"}));
        // Only rows still at 'N' are listed, ordered by ID, so all four samples must be unmodified
        // and kept in insertion order.
        QCOMPARE(firstColumn(c, "SELECT CODE FROM L_TYPOI WHERE MODFLAG = 'N' ORDER BY ID"),
                 QStringList({"ΕΓΓ", "ΑΙΤ", "ΔΙΑΒ", "EMAIL"}));
        // All four sample types are stamped with the id of the only user, the supervisor.
        QCOMPARE(value(c, "SELECT count(*) FROM L_TYPOI WHERE MODUSER = (SELECT USER_ID FROM USERS)").toInt(),
                 4);
    }
}

// A PARAM table made in advance makes RegisterSchema::Create fail. Afterwards the connection must
// be outside any transaction, and only that PARAM may remain.
void tst_Schema::failureLeavesNothing() {
    TEST_DATABASE(db);
    const ConnectionPtr c = db.conn();
    // PARAM comes last: everything before it has been made when its CREATE fails.
    QVERIFY(c->Execute("CREATE TABLE PARAM (X INTEGER)"));
    QString error;
    // The error text must name PARAM, the object that stopped the build.
    QVERIFY(!RegisterSchema::Create(c, {.supervisorName = "ADMIN", .supervisorPassword = "ADMIN1"}, &error));
    QVERIFY2(error.contains("PARAM", Qt::CaseInsensitive), qPrintable(error));
    QVERIFY(!c->InTransaction());
    QCOMPARE(objects(db), QStringList({"PARAM"}));
    if (db.backend() == Backend::SQLite) {
        // Exactly one entry in sqlite_master means no index, trigger or view survived either, not
        // only no table.
        QCOMPARE(value(c, "SELECT count(*) FROM sqlite_master").toInt(), 1);
    } else {
        // Functions and the collation live outside the tables, so on PostgreSQL they are counted
        // separately.
        QCOMPARE(
            value(c, "SELECT count(*) FROM pg_proc WHERE proname IN ('protocol_number', 'set_row_modified')")
                .toInt(),
            0);
        QCOMPARE(value(c, "SELECT count(*) FROM pg_collation WHERE collname = 'greek_ci_ai'").toInt(), 0);
    }
    // Once the obstacle is gone the same connection makes the register.
    QVERIFY(c->Execute("DROP TABLE PARAM"));
    // An empty option set builds a register without a supervisor on the same connection.
    QVERIFY2(RegisterSchema::Create(c, {}, &error), qPrintable(error));
    QVERIFY(objects(db).contains("PROTOCOL"));
}

// A range of each date the search page asks for is read through that date's index, also in the
// order no index gives (PROT_AA+0, a range late in a year): not by reading every entry. On SQLite
// the keys are read from the index alone.
void tst_Schema::dateRangeReadThroughItsIndex_data() {
    // Three date columns for each backend; the plan must name each column's index as
    // IX_PROTOCOL_<column>.
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("column");
    for (const Backend b : TestDatabase::configuredBackends())
        for (const char* column : {"HMEROM", "HMER_EIS", "HMER_APANT"})
            QTest::newRow(qPrintable(TestDatabase::backendTag(b) + " " + column))
                << TestDatabase::backendTag(b) << QString::fromLatin1(column);
}

void tst_Schema::dateRangeReadThroughItsIndex() {
    QFETCH(QString, column);
    TEST_REGISTER(db);
    const ConnectionPtr c = db.conn();
    const bool pg = db.backend() == Backend::PostgreSQL;
    // The table is empty: PostgreSQL would rightly read it whole.
    if (pg) QVERIFY(c->Execute("SET enable_seqscan = off"));
    const QString sql = QStringLiteral(
                            "SELECT ID FROM PROTOCOL WHERE %1 >= '2024-12-01' AND %1 < '2025-01-01'"
                            " ORDER BY PROT_AA+0, ID LIMIT 100")
                            .arg(column);
    QStringList plan;
    Recordset rs;
    // PostgreSQL's EXPLAIN and SQLite's EXPLAIN QUERY PLAN both put the plan's text in their last
    // column, which the loop collects one line per row.
    QVERIFY(rs.Open((pg ? "EXPLAIN " : "EXPLAIN QUERY PLAN ") + sql, c));
    for (; !rs.Eof(); rs.MoveNext()) plan << rs.Value(rs.FieldCount() - 1).toString();
    // On SQLite the plan must say 'COVERING INDEX', meaning the keys come from the index without
    // reading the table. PostgreSQL only has to name the index.
    QVERIFY2(plan.join('\n').contains(QString(pg ? "" : "COVERING INDEX ") + "IX_PROTOCOL_" + column,
                                        Qt::CaseInsensitive),
             qPrintable(plan.join('\n')));
}

void tst_Schema::shortPieceReadThroughItsIndex_data() {
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("piece");
    // QSKIP in a data function skips the whole test, all of its rows.
    if (!TestDatabase::configuredBackends().contains(Backend::PostgreSQL)) QSKIP("PostgreSQL only");
    QTest::newRow("subject, one letter") << "THEMA" << "%Ξ%";
    QTest::newRow("subject, two letters") << "THEMA" << "%ξΥ%";
    QTest::newRow("recipient, two pieces") << "PROS" << "%Ψ%ξυ%";
}

// Pieces under three characters, which the trigram indexes cannot serve, are read through the
// grams index of the stored fold, without waiting for the table's figures.
void tst_Schema::shortPieceReadThroughItsIndex() {
    QFETCH(QString, column);
    QFETCH(QString, piece);
    // The rows carry no backend column, so the database is opened on PostgreSQL directly and the
    // register is made with createRegister.
    TestDatabase db(Backend::PostgreSQL);
    QVERIFY(db.ok());
    const ConnectionPtr c = db.conn();
    QVERIFY(createRegister(db));
    // As in dateRangeReadThroughItsIndex, the empty table would otherwise simply be read whole.
    QVERIFY(c->Execute("SET enable_seqscan = off"));
    const QString sql = QStringLiteral("SELECT ID FROM PROTOCOL P WHERE %1 ORDER BY PROT_AA, ID LIMIT 100")
                            .arg(c->dialect().searchLike("P." + column, c->dialect().textLiteral(piece)));
    QStringList plan;
    Recordset rs;
    QVERIFY(rs.Open("EXPLAIN " + sql, c));
    for (; !rs.Eof(); rs.MoveNext()) plan << rs.Value(0).toString();
    // PgGramsIndex gives the index name that the plan must mention.
    QVERIFY2(plan.join('\n').contains(PgGramsIndex(column), Qt::CaseInsensitive), qPrintable(plan.join('\n')));
}

// Once the table's figures count a letter as common, its grams are not tested: the walk in the
// list's order finds it at once.
void tst_Schema::commonPieceLeftToTheLike() {
    // This test reads the condition searchLike builds rather than a plan: the condition contains
    // 'greek_grams' when the grams test is added.
    if (!TestDatabase::configuredBackends().contains(Backend::PostgreSQL)) QSKIP("PostgreSQL only");
    TestDatabase db(Backend::PostgreSQL);
    QVERIFY(db.ok());
    const ConnectionPtr c = db.conn();
    QVERIFY(createRegister(db));
    // Inserts 300 subjects, 'Θέμα 1' to 'Θέμα 300'. Once ANALYZE counts them, ε and θ are common,
    // while ξ appears in none.
    QVERIFY(c->Execute("INSERT INTO PROTOCOL (HMEROM, THEMA, MODUSER) SELECT '2026-01-02', 'Θέμα ' || i, 1"
                       " FROM generate_series(1, 300) i"));
    const SqlDialect& d = c->dialect();
    const auto narrowed = [&d](const char* pattern) {
        return d.searchLike("P.THEMA", d.textLiteral(QString::fromUtf8(pattern))).contains("greek_grams");
    };
    // Before ANALYZE there are no figures, so both the common and the rare letter get the grams
    // test.
    QVERIFY(narrowed("%Ε%") && narrowed("%ξ%"));
    QVERIFY(c->Execute("ANALYZE PROTOCOL"));
    // After ANALYZE, pieces made only of common letters drop the test, whatever their case or
    // accent, as 'Ε' and 'θέ' show.
    QVERIFY(!narrowed("%Ε%"));
    QVERIFY(!narrowed("%θέ%"));
    QVERIFY(narrowed("%ξ%"));
    // One rare piece among common ones is enough to keep the grams test.
    QVERIFY(narrowed("%ε%ξ%"));
}

// Supplies main() with a QCoreApplication; the .moc include provides the meta-object code for a
// QObject class declared in this .cpp.
QTEST_GUILESS_MAIN(tst_Schema)
#include "tst_schema.moc"
