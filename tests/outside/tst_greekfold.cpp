/*
 * Checks GreekFold's case- and accent-folding, ordering and LIKE matching against tables of Greek
 * and Latin cases, on both the QString entry points and the UTF-8 entry points that take a pointer
 * and a byte length. Each compare row runs with its operands in both orders, and each like row
 * runs on UTF-16 and on UTF-8. likeInStatements registers the functions through SqliteSupport on
 * an in-memory SQLite database and runs the same LIKE table through SQL, once on a UTF-8 and once
 * on a UTF-16 database. malformedUtf8 has SQLite turn raw bytes into text and checks that the
 * UTF-8 entry points agree with the QString ones on SQLite's own UTF-16 of those bytes.
 */
#include <sqlite3.h>

#include <QScopeGuard>
#include <QTest>

#include "GreekFold.h"
#include "SqliteSupport.h"

// A data-driven Qt test: each *_data slot fills a table, and QTest runs the paired slot once per
// row. likeInStatements and malformedUtf8 loop over their own cases instead.
class tst_GreekFold : public QObject {
    Q_OBJECT
private slots:
    void fold_data();
    void fold();
    void compare_data();
    void compare();
    void like_data();
    void like();
    void likeInStatements();
    void malformedUtf8();
};

void tst_GreekFold::fold_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("folded");
    // Capital Σ, including the one at the end of the word, folds to plain σ.
    QTest::newRow("capitals and final sigma") << "ΔΙΑΓΩΝΙΣΜΟΣ"
                                              << "διαγωνισμοσ";
    // The final ς folds to σ as well, so this row gives the same result as the capitals above.
    QTest::newRow("accents and final sigma") << "διαγωνισμός"
                                             << "διαγωνισμοσ";
    QTest::newRow("accented capital") << "Άλφα"
                                      << "αλφα";
    // Both diacritics on the letter are dropped, leaving the bare vowel.
    QTest::newRow("iota with dialytika and tonos") << "ΐ"
                                                   << "ι";
    QTest::newRow("upsilon with dialytika") << "Ϋ"
                                            << "υ";
    QTest::newRow("polytonic") << "ἄνθρωπος"
                               << "ανθρωποσ";
    // Built from UTF-8 bytes as a letter followed by a separate combining accent, which fold
    // drops, so the result equals the precomposed case.
    QTest::newRow("decomposed accent") << QString::fromUtf8("ά") << "α";
    QTest::newRow("latin") << "ABC"
                           << "abc";
    // Folding is not only Greek: Latin accents are stripped and Latin case is lowered too.
    QTest::newRow("latin accents") << "Café Ñ"
                                   << "cafe n";
    // Digits, punctuation and LIKE's wildcards pass through unchanged.
    QTest::newRow("digits and signs") << "12-%_!'"
                                      << "12-%_!'";
    QTest::newRow("empty") << ""
                           << "";
}

void tst_GreekFold::fold() {
    QFETCH(QString, text);
    QFETCH(QString, folded);
    QCOMPARE(GreekFold::fold(text), folded);
}

void tst_GreekFold::compare_data() {
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    // sign is the expected sign of compare(a, b), one of -1, 0 or 1; only the sign is checked,
    // never the magnitude.
    QTest::addColumn<int>("sign");
    QTest::newRow("equal regardless of case and accent") << "ΔΙΑΓΩΝΙΣΜΟΣ"
                                                         << "διαγωνισμός" << 0;
    // Ά folds to α, which precedes β.
    QTest::newRow("alphabet order") << "Άλφα"
                                    << "βήτα" << -1;
    // ω sorts after ψ in the Greek alphabet, so the first text is the greater one once folded.
    QTest::newRow("omega last") << "ωμέγα"
                                << "Ψ" << 1;
    // Folded, "αθηνα" is a proper prefix of "αθηναι", and the shorter text sorts first.
    QTest::newRow("prefix sorts first") << "Αθήνα"
                                        << "ΑΘΗΝΑΙ" << -1;
    QTest::newRow("marks alone count as nothing") << QString::fromUtf8("ά") << "α" << 0;
    QTest::newRow("empty") << ""
                           << "" << 0;
    // Outside the 16-bit plane: two UTF-16 units, compared unit by unit on both entry points.
    QTest::newRow("surrogate pairs") << QString::fromUtf8("\xF0\x90\x85\x80α")
                                     << QString::fromUtf8("\xF0\x90\x85\x81α") << -1;
    // The expected -1 follows UTF-16 unit order: the pair's leading unit is compared against the
    // single unit of the other text.
    QTest::newRow("surrogate pair against a letter above it")
        << QString::fromUtf8("\xF0\x90\x85\x80") << "\uFB00" << -1;
}

void tst_GreekFold::compare() {
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, sign);
    const int c = GreekFold::compare(a, b);
    // (c > 0) - (c < 0) maps any int to -1, 0 or 1; for example -7 gives 0 - 1 = -1.
    QCOMPARE((c > 0) - (c < 0), sign);
    const int r = GreekFold::compare(b, a);
    // Swapping the operands must flip the sign, and 0 stays 0.
    QCOMPARE((r > 0) - (r < 0), -sign);
    // SQLite's own UTF-8 gives the same.
    const QByteArray a8 = a.toUtf8(), b8 = b.toUtf8();
    // The UTF-8 entry point is checked on the same pair after toUtf8, passing byte pointers and
    // sizes.
    const int c8 = GreekFold::compareUtf8(a8.constData(), a8.size(), b8.constData(), b8.size());
    QCOMPARE((c8 > 0) - (c8 < 0), sign);
}

namespace {
// One LIKE row, shared by like_data and likeInStatements: a pattern, a text, and whether the text
// matches.
struct LikeCase {
    const char* name;
    QString pattern, text;
    bool match;
};

// The escape character is '!', as the dialect writes it.
QList<LikeCase> likeCases() {
    // The cases cover folding on both sides (accent, case, final sigma), % with backtracking, _ as
    // exactly one UTF-16 unit, anchoring at both ends, and escapes. For example, "%ab%abd" fails
    // on "xxabyyababc" because the text must end in "abd", and "a!" keeps its trailing escape as a
    // literal '!'.
    return {
        {"different ending", "%διαγωνισμός%", "ΠΡΟΚΗΡΥΞΗ ΔΙΑΓΩΝΙΣΜΟΥ", false},
        {"contains word", "%διαγωνισμ%", "ΠΡΟΚΗΡΥΞΗ ΔΙΑΓΩΝΙΣΜΟΥ", true},
        {"final sigma typed", "%ΜΟΣ", "διαγωνισμός", true},
        {"final sigma typed inside a word", "%ς%", "Σύμβαση", true},
        {"accent typed, none stored", "%ΔΙΑΓΩΝΙΣΜΌΣ%", "διαγωνισμος 2ου", true},
        {"begins with", "αθ%", "Αθήνα", true},
        {"begins with, not inside", "θη%", "Αθήνα", false},
        {"equal without wildcards", "αθηνα", "ΑΘΗΝΑ", true},
        {"equal needs the whole text", "αθην", "ΑΘΗΝΑ", false},
        {"underscore is one letter", "α_ηνα", "Αθήνα", true},
        {"underscore over a decomposed accent", "_", QString::fromUtf8("ά"), true},
        {"underscore needs a letter", "αθηνα_", "Αθήνα", false},
        {"underscore inside contains", "%λ_μ%", "ΚΑΛΑΜΆΚΙ", true},
        {"backtracking %", "%ab%abc", "xxabyyababc", true},
        {"backtracking fails", "%ab%abd", "xxabyyababc", false},
        {"backtracking over a repeated start", "%aab%", "aaab", true},
        {"only %", "%", "", true},
        {"empty pattern", "", "x", false},
        {"escaped percent", "50!%", "50%", true},
        {"escaped percent is literal", "50!%", "500", false},
        {"escaped percent inside contains", "%5!%%", "έκπτωση 5% στα", true},
        {"escaped percent inside contains is literal", "%5!%%", "έκπτωση 50 στα", false},
        {"escaped underscore", "a!_b", "a_b", true},
        {"escaped underscore is literal", "a!_b", "axb", false},
        {"escaped escape", "a!!", "a!", true},
        {"trailing escape is itself", "a!", "a!", true},
        {"quote and backslash", "%o'r\\%", "O'R\\x", true},
        {"underscore is one UTF-16 unit", "_α", QString::fromUtf8("\xF0\x90\x85\x80α"), false},
        {"two underscores for a surrogate pair", "__α", QString::fromUtf8("\xF0\x90\x85\x80α"), true},
    };
}
}  // namespace

void tst_GreekFold::like_data() {
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("match");
    // Row names come straight from the table's C strings.
    for (const LikeCase& c : likeCases()) QTest::newRow(c.name) << c.pattern << c.text << c.match;
}

void tst_GreekFold::like() {
    QFETCH(QString, pattern);
    QFETCH(QString, text);
    QFETCH(bool, match);
    // The QString entry point is given the escape as a QChar.
    QCOMPARE(GreekFold::likeMatch(pattern, text, QLatin1Char('!')), match);
    const QByteArray p8 = pattern.toUtf8(), t8 = text.toUtf8();
    // The UTF-8 entry point is given the escape as a UTF-16 unit; the last argument is true here,
    // while malformedUtf8 passes false with escape 0.
    QCOMPARE(GreekFold::likeMatchUtf8(p8.constData(), p8.size(), t8.constData(), t8.size(), u'!', true),
             match);
}

// The register's LIKE in statements, where SQLite keeps a parsed pattern across rows: a pattern that
// changes from row to row, an escape that does, and one pattern over every row, each on a UTF-8 and
// a UTF-16 database.
void tst_GreekFold::likeInStatements() {
    const QList<LikeCase> cases = likeCases();
    for (const char* encoding : {"UTF-8", "UTF-16"}) {
        sqlite3* db = nullptr;
        QCOMPARE(sqlite3_open(":memory:", &db), SQLITE_OK);
        // The guard closes the database on every exit, including a failing QCOMPARE that returns
        // from the slot early.
        const auto cleanup = qScopeGuard([db] { sqlite3_close(db); });
        // Registers the application's SQL functions on this connection before any statement is
        // prepared.
        QCOMPARE(SqliteSupport::registerFunctions(db), SQLITE_OK);
        const QByteArray setup = QByteArray("PRAGMA encoding = '") + encoding +
                                 "'; CREATE TABLE c (p TEXT, t TEXT, e TEXT, m INTEGER, literal TEXT)";
        QCOMPARE(sqlite3_exec(db, setup.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_stmt* ins = nullptr;
        QCOMPARE(sqlite3_prepare_v2(db, "INSERT INTO c VALUES (?, ?, ?, ?, ?)", -1, &ins, nullptr),
                 SQLITE_OK);
        for (int i = 0; i < cases.size(); ++i) {
            const LikeCase& c = cases.at(i);
            // Every other row with '#' for the escape, written for it in the pattern and the text.
            const bool hash = i % 2;
            QString pattern = c.pattern, text = c.text;
            if (hash) {
                // Replacing in the text too keeps each row meaning the same; for example, "a!!"
                // against "a!" becomes "a##" against "a#".
                pattern.replace(QLatin1Char('!'), QLatin1Char('#'));
                text.replace(QLatin1Char('!'), QLatin1Char('#'));
            }
            const QByteArray p = pattern.toUtf8(), t = text.toUtf8(), e = hash ? "#" : "!";
            // Resetting before rebinding lets one prepared insert serve every row.
            sqlite3_reset(ins);
            // SQLITE_TRANSIENT makes SQLite copy the bytes, since p, t and e are destroyed at the
            // end of this iteration.
            sqlite3_bind_text(ins, 1, p.constData(), int(p.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(ins, 2, t.constData(), int(t.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(ins, 3, e.constData(), int(e.size()), SQLITE_TRANSIENT);
            sqlite3_bind_int(ins, 4, c.match);
            // The expected value for the fixed SQL pattern is computed by GreekFold on the
            // unedited text, since "%ΔΙΑΓΩΝΙΣΜ%" folds to this pattern and contains no escape.
            sqlite3_bind_int(ins, 5, GreekFold::likeMatch(QStringLiteral("%διαγωνισμ%"), c.text));
            QCOMPARE(sqlite3_step(ins), SQLITE_DONE);
        }
        sqlite3_finalize(ins);
        // Runs a query and collects its first column as ints; a statement that fails to prepare
        // yields {-1}, which makes the mismatch visible.
        const auto column = [db](const char* sql) {
            QList<int> values;
            sqlite3_stmt* stmt = nullptr;
            if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) return QList<int>{-1};
            while (sqlite3_step(stmt) == SQLITE_ROW) values << sqlite3_column_int(stmt, 0);
            sqlite3_finalize(stmt);
            return values;
        };
        const QList<int> expected = column("SELECT m FROM c ORDER BY rowid");
        // Both the pattern and the escape change from row to row, so each row's LIKE must parse
        // its own pattern.
        QCOMPARE(column("SELECT t LIKE p ESCAPE e FROM c ORDER BY rowid"), expected);
        // The escape is constant and the pattern varies, over the rows stored with '!'.
        QCOMPARE(column("SELECT t LIKE p ESCAPE '!' FROM c WHERE e = '!' ORDER BY rowid"),
                 column("SELECT m FROM c WHERE e = '!' ORDER BY rowid"));
        // One constant pattern runs over every row and is compared with the literal column.
        QCOMPARE(column("SELECT t LIKE '%ΔΙΑΓΩΝΙΣΜ%' FROM c ORDER BY rowid"),
                 column("SELECT literal FROM c ORDER BY rowid"));
        // One pattern, the escape changing.
        QCOMPARE(column("SELECT column1 LIKE '50!%' ESCAPE column2 FROM (VALUES ('50%', '!'), ('50%', '#'),"
                        " ('50!x', '#'), ('50!x', '!'))"),
                 (QList<int>{1, 0, 1, 0}));
    }
}

// Bytes that are not well-formed UTF-8 compare on the UTF-8 entry point as their UTF-16 by
// SQLite's own conversion (what the UTF-16 entry point is handed) compares.
void tst_GreekFold::malformedUtf8() {
    // Byte strings, some not well-formed UTF-8, plus an empty and a plain ASCII one; no expected
    // output is written for them, because SQLite's conversion supplies it.
    const QList<QByteArray> texts{"\xC3",
                                  "\xE2\x82",
                                  "\x80",
                                  "\xED\xA0\x80",
                                  "\xEF\xBF\xBE",
                                  "\xC0\xAF",
                                  "\xF0\x90\x85\x80",
                                  "\xF4\x90\x80\x80",
                                  "\xF0\x90\x80\x80\x80\x80\x80",
                                  "\xF8\x88\x80",
                                  "\xFF",
                                  "\xCE\xB1",
                                  "\xC3\xA9\xCC",
                                  "",
                                  "z"};
    sqlite3* db = nullptr;
    QCOMPARE(sqlite3_open(":memory:", &db), SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    // Binding as a blob and casting to TEXT keeps the bytes as they are, and appending 'α' puts
    // well-formed text after each of them.
    QCOMPARE(sqlite3_prepare_v2(db, "SELECT CAST(?1 AS TEXT) || 'α'", -1, &stmt, nullptr), SQLITE_OK);
    QList<QByteArray> utf8;
    QList<QString> utf16;
    for (const QByteArray& t : texts) {
        sqlite3_reset(stmt);
        sqlite3_bind_blob(stmt, 1, t.constData(), int(t.size()), SQLITE_TRANSIENT);
        QCOMPARE(sqlite3_step(stmt), SQLITE_ROW);
        // Read as a blob, the value comes back as the stored UTF-8 bytes, before
        // sqlite3_column_text16 converts it.
        utf8 << QByteArray(static_cast<const char*>(sqlite3_column_blob(stmt, 0)),
                           sqlite3_column_bytes(stmt, 0));
        // column_bytes16 is called after column_text16, so it counts bytes of the UTF-16 form;
        // halving that count gives UTF-16 units.
        const auto* u = static_cast<const char16_t*>(sqlite3_column_text16(stmt, 0));
        utf16 << QString::fromUtf16(u, sqlite3_column_bytes16(stmt, 0) / 2);
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    const auto sign = [](int c) { return (c > 0) - (c < 0); };
    for (int i = 0; i < utf8.size(); ++i) {
        // fromSqliteUtf8 must reproduce exactly SQLite's UTF-16 of the same bytes.
        QCOMPARE(GreekFold::fromSqliteUtf8(utf8[i].constData(), utf8[i].size()), utf16[i]);
        for (int j = 0; j < utf8.size(); ++j) {
            // Every ordered pair, including each text with itself, must compare with the same sign
            // on both entry points.
            QCOMPARE(sign(GreekFold::compareUtf8(utf8[i].constData(), utf8[i].size(), utf8[j].constData(),
                                                 utf8[j].size())),
                     sign(GreekFold::compare(utf16[i], utf16[j])));
            // As a LIKE pattern, each text runs with escape 0 and false on the UTF-8 side, and
            // with no escape argument on the QString side.
            QCOMPARE(GreekFold::likeMatchUtf8(utf8[i].constData(), utf8[i].size(), utf8[j].constData(),
                                              utf8[j].size(), 0, false),
                     GreekFold::likeMatch(utf16[i], utf16[j]));
        }
    }
}

QTEST_APPLESS_MAIN(tst_GreekFold)
#include "tst_greekfold.moc"
