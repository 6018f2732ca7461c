/*
 * Tests MsgBox and CommonDialog: the answer each button set defaults to, the hooks that record
 * calls and serve queued answers while an AnswerQueues object lives, the real QMessageBox answered
 * by a key press, the conversion of VB-style filters, and the Qt file dialog built by
 * CommonDialog::NewQtDialog. Hooked tests create an AnswerQueues first, then call MsgBox, ShowOpen
 * or ShowSave, then read MsgBoxHook::Log or CommonDialogHook::Log. realBox creates no
 * AnswerQueues, so MsgBox shows a modal box; a timer finds it as the active modal widget and
 * presses a key.
 */
#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <memory>

#include "App.h"
#include "CommonDialog.h"
#include "MsgBox.h"
#include "TestSupport.h"

// QTEST_MAIN builds a QApplication, which realBox and qtFileDialog need for their widgets.
class TestMsgBox : public QObject {
    Q_OBJECT

private slots:
    // init runs before every test function, so each one sees the same application title; a box
    // uses it when no title is passed, as with log[0] and log[2] in recorded.
    void init() { App::SetTitle(QStringLiteral("Πρωτόκολλο")); }

    void defaultAnswer_data() {
        QTest::addColumn<int>("buttons");
        // buttons is the sum of a button set, an icon and a default-button flag; answer is the vb
        // constant of the button that this default selects.
        QTest::addColumn<int>("answer");
        QTest::newRow("OK only") << int(vb::vbOKOnly) << int(vb::vbOK);
        // OK only has a single button, so the 2nd-default flag still answers OK.
        QTest::newRow("OK only, 2nd default") << vb::vbOKOnly + vb::vbDefaultButton2 << int(vb::vbOK);
        QTest::newRow("OK Cancel") << int(vb::vbOKCancel) << int(vb::vbOK);
        QTest::newRow("OK Cancel, 2nd") << vb::vbOKCancel + vb::vbDefaultButton2 << int(vb::vbCancel);
        QTest::newRow("Abort Retry Ignore") << int(vb::vbAbortRetryIgnore) << int(vb::vbAbort);
        QTest::newRow("Abort Retry Ignore, 2nd")
            << vb::vbAbortRetryIgnore + vb::vbDefaultButton2 << int(vb::vbRetry);
        QTest::newRow("Abort Retry Ignore, 3rd")
            << vb::vbAbortRetryIgnore + vb::vbDefaultButton3 << int(vb::vbIgnore);
        QTest::newRow("Yes No Cancel") << int(vb::vbYesNoCancel) << int(vb::vbYes);
        QTest::newRow("Yes No Cancel, 2nd, icon")
            << vb::vbYesNoCancel + vb::vbExclamation + vb::vbDefaultButton2 << int(vb::vbNo);
        QTest::newRow("Yes No Cancel, 3rd") << vb::vbYesNoCancel + vb::vbDefaultButton3 << int(vb::vbCancel);
        QTest::newRow("Yes No, question") << vb::vbYesNo + vb::vbQuestion << int(vb::vbYes);
        QTest::newRow("Yes No, 2nd") << vb::vbYesNo + vb::vbDefaultButton2 << int(vb::vbNo);
        // A default beyond the set's buttons falls back to the first one, here Yes.
        QTest::newRow("Yes No, 3rd does not exist") << vb::vbYesNo + vb::vbDefaultButton3 << int(vb::vbYes);
        QTest::newRow("Retry Cancel") << vb::vbRetryCancel + vb::vbCritical << int(vb::vbRetry);
        QTest::newRow("Retry Cancel, 2nd") << vb::vbRetryCancel + vb::vbDefaultButton2 << int(vb::vbCancel);
    }
    void defaultAnswer() {
        QFETCH(int, buttons);
        QFETCH(int, answer);
        // MsgBoxDefaultAnswer gives the answer directly; with the hook installed and nothing
        // queued, MsgBox must return the same answer and log exactly one call.
        QCOMPARE(MsgBoxDefaultAnswer(buttons), answer);
        // Installs the hooks for this scope; with no queued answer, MsgBox answers with the
        // default instead of showing a box.
        AnswerQueues answers;
        QCOMPARE(MsgBox(QStringLiteral("?"), buttons), answer);
        QCOMPARE(MsgBoxHook::Log().size(), 1);
        QCOMPARE(MsgBoxHook::Log().first().answer, answer);
    }

    void recorded() {
        AnswerQueues answers;
        MsgBox(QStringLiteral("Η εφαρμογή \"τρέχει\" ήδη."),
               vb::vbYesNoCancel + vb::vbExclamation + vb::vbDefaultButton2);
        // An explicit title replaces the application title.
        MsgBox(QStringLiteral("Σφάλμα"), vb::vbCritical, QStringLiteral("Kessbo"));
        MsgBox(QStringLiteral("Πληροφορία"));
        const auto& log = MsgBoxHook::Log();
        QCOMPARE(log.size(), 3);
        QCOMPARE(log[0].prompt, QStringLiteral("Η εφαρμογή \"τρέχει\" ήδη."));
        QCOMPARE(log[0].title, QStringLiteral("Πρωτόκολλο"));
        // buttonSet, icon and defaultButton split the logged sum back into its parts:
        // vbYesNoCancel + vbExclamation + vbDefaultButton2 gives each of the three again.
        QCOMPARE(log[0].buttonSet(), int(vb::vbYesNoCancel));
        QCOMPARE(log[0].icon(), int(vb::vbExclamation));
        QCOMPARE(log[0].defaultButton(), int(vb::vbDefaultButton2));
        QCOMPARE(log[1].title, QStringLiteral("Kessbo"));
        QCOMPARE(log[1].icon(), int(vb::vbCritical));
        QCOMPARE(log[1].buttonSet(), int(vb::vbOKOnly));
        QCOMPARE(log[2].title, QStringLiteral("Πρωτόκολλο"));
        // Called without a buttons argument, the logged value is vbOKOnly, with no icon.
        QCOMPARE(log[2].buttons, int(vb::vbOKOnly));
        QCOMPARE(log[2].icon(), 0);
    }

    void queuedAnswers() {
        AnswerQueues answers;
        // Queued answers are served first in, first out, one per call.
        MsgBoxHook::QueueAnswer(vb::vbNo);
        MsgBoxHook::QueueAnswer(vb::vbCancel);
        QCOMPARE(MsgBox(QStringLiteral("1"), vb::vbYesNoCancel), int(vb::vbNo));
        QCOMPARE(MsgBox(QStringLiteral("2"), vb::vbYesNoCancel), int(vb::vbCancel));
        // The queue is empty by now, so this call falls back to its default, No from
        // vbDefaultButton2.
        QCOMPARE(MsgBox(QStringLiteral("3"), vb::vbYesNoCancel + vb::vbDefaultButton2), int(vb::vbNo));
        QCOMPARE(MsgBoxHook::Log().size(), 3);
    }

    // The hooks, with their logs and queues, end with the AnswerQueues object.
    void hooksEndWithScope() {
        {
            AnswerQueues answers;
            // Both hooks count as installed only while answers is alive.
            QVERIFY(MsgBoxHook::Installed());
            QVERIFY(CommonDialogHook::Installed());
            MsgBoxHook::QueueAnswer(vb::vbNo);
            // Answers queued but never used must be discarded when the scope ends.
            CommonDialogHook::QueueAnswer(QStringLiteral("/tmp/a.txt"));
            MsgBox(QStringLiteral("x"));
        }
        QVERIFY(!MsgBoxHook::Installed());
        QVERIFY(!CommonDialogHook::Installed());
        // The log is cleared along with the queues.
        QVERIFY(MsgBoxHook::Log().isEmpty());
        // A new AnswerQueues starts empty: the vbNo queued above is gone, so the default Yes comes
        // back, and ShowOpen with nothing queued reports Canceled.
        AnswerQueues again;
        QCOMPARE(MsgBox(QStringLiteral("y"), vb::vbYesNo), int(vb::vbYes));
        CommonDialog d;
        d.ShowOpen();
        QVERIFY(d.Canceled);
    }

    // The real box, answered by a key press: default button and close box.
    void realBox_data() {
        QTest::addColumn<int>("buttons");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("defaultCaption");
        // key is the key sent to the box, and defaultCaption is the text of the box's default
        // button.
        QTest::newRow("Enter on 2nd of Yes No") << vb::vbYesNo + vb::vbQuestion + vb::vbDefaultButton2
                                                << int(Qt::Key_Return) << int(vb::vbNo) << "Όχι";
        QTest::newRow("Enter on Yes No Cancel")
            << int(vb::vbYesNoCancel) << int(Qt::Key_Return) << int(vb::vbYes) << "Ναι";
        // Escape answers the set's Cancel button, even with the first button as default.
        QTest::newRow("Esc on Yes No Cancel")
            << vb::vbYesNoCancel + vb::vbDefaultButton1 << int(Qt::Key_Escape) << int(vb::vbCancel) << "Ναι";
        // An OK-only box has no Cancel button, and Escape still gives OK.
        QTest::newRow("Esc on OK only")
            << vb::vbOKOnly + vb::vbCritical << int(Qt::Key_Escape) << int(vb::vbOK) << "OK";
        QTest::newRow("Enter on 3rd of Abort Retry Ignore")
            << vb::vbAbortRetryIgnore + vb::vbDefaultButton3 << int(Qt::Key_Return) << int(vb::vbIgnore)
            << "Παράβλεψη";
    }
    void realBox() {
        QFETCH(int, buttons);
        QFETCH(int, key);
        QFETCH(int, answer);
        QFETCH(QString, defaultCaption);
        QString title, text, shownDefault;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QTimer timer;
        timer.setInterval(10);
        // Fires every 10 ms inside MsgBox's modal loop until the box is visible, then records its
        // state and presses the key. Stopping the timer first keeps later ticks from pressing
        // again.
        connect(&timer, &QTimer::timeout, this, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible()) return;
            timer.stop();
            title = box->windowTitle();
            text = box->text();
            icon = box->icon();
            // defaultButton may be null, in which case shownDefault stays empty.
            if (box->defaultButton()) shownDefault = box->defaultButton()->text();
            QTest::keyClick(box, Qt::Key(key));
        });
        timer.start();
        // MsgBox blocks in the box's event loop until the timer's key press closes it.
        QCOMPARE(MsgBox(QStringLiteral("Ερώτηση;"), buttons), answer);
        QCOMPARE(title, QStringLiteral("Πρωτόκολλο"));
        QCOMPARE(text, QStringLiteral("Ερώτηση;"));
        QCOMPARE(shownDefault, defaultCaption);
        // Maps each vb icon flag to the icon QMessageBox shows; 0 means no icon.
        const QMap<int, QMessageBox::Icon> icons{{0, QMessageBox::NoIcon},
                                                 {vb::vbCritical, QMessageBox::Critical},
                                                 {vb::vbQuestion, QMessageBox::Question},
                                                 {vb::vbExclamation, QMessageBox::Warning},
                                                 {vb::vbInformation, QMessageBox::Information}};
        // The mask keeps only the icon flag of the sum, dropping the set and default bits.
        QCOMPARE(icon, icons.value(buttons & 0x70));
    }

    void qtFilter_data() {
        QTest::addColumn<QString>("vbFilter");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("patterns");
        // The VB filter alternates name|pattern, while Qt's joins entries with ";;".
        QTest::newRow("two pairs") << "Κείμενο (*.txt)|*.txt|Όλα (*.*)|*.*"
                                   << QStringList{"Κείμενο (*.txt)", "Όλα (*.*)"}
                                   << QStringList{"*.txt", "*.*"};
        // Patterns separated by semicolons become space-separated inside the parentheses.
        QTest::newRow("several patterns")
            << "Έγγραφα|*.doc;*.rtf" << QStringList{"Έγγραφα"} << QStringList{"*.doc *.rtf"};
        // A trailing name with no pattern after it is dropped.
        QTest::newRow("name without pattern dropped")
            << "CSV|*.csv|Μόνο όνομα" << QStringList{"CSV"} << QStringList{"*.csv"};
        QTest::newRow("empty") << "" << QStringList{} << QStringList{};
    }
    void qtFilter() {
        QFETCH(QString, vbFilter);
        QFETCH(QStringList, names);
        QFETCH(QStringList, patterns);
        const QString qt = CommonDialog::QtFilter(vbFilter);
        // Splitting an empty string would yield one empty entry, so an empty result maps to no
        // entries.
        const QStringList entries = qt.isEmpty() ? QStringList() : qt.split(QStringLiteral(";;"));
        QCOMPARE(entries.size(), names.size());
        // Qt reads the patterns from the last parentheses of each entry.
        for (int i = 0; i < entries.size(); ++i) {
            QVERIFY2(entries[i].startsWith(names[i]), qPrintable(entries[i]));
            QVERIFY2(entries[i].endsWith(QLatin1Char('(') + patterns[i] + QLatin1Char(')')),
                     qPrintable(entries[i]));
        }
    }

    void commonDialogHook() {
        AnswerQueues answers;
        // The queued path replaces whatever FileName proposed.
        CommonDialogHook::QueueAnswer(QStringLiteral("/tmp/ProtocolExport-20240101-0930.csv"));
        CommonDialog save;
        save.DialogTitle = QStringLiteral("Εξαγωγή");
        save.Filter = QStringLiteral("CSV (*.csv)|*.csv");
        save.InitDir = QStringLiteral("/tmp");
        save.FileName = QStringLiteral("ProtocolExport-20240101-0930.csv");
        // The hook logs the dialog's settings and returns the queued path instead of showing a
        // dialog.
        save.ShowSave();
        QVERIFY(!save.Canceled);
        QCOMPARE(save.FileName, QStringLiteral("/tmp/ProtocolExport-20240101-0930.csv"));

        CommonDialogHook::QueueAnswer(QString());  // the user cancels
        CommonDialog open;
        open.FileName = QStringLiteral("old.doc");
        // Cancelling clears FileName as well as setting Canceled.
        open.ShowOpen();
        QVERIFY(open.Canceled);
        QVERIFY(open.FileName.isEmpty());

        open.ShowOpen();  // nothing queued: cancelled too
        QVERIFY(open.Canceled);

        const auto& log = CommonDialogHook::Log();
        // All three calls are logged, including the last one, which had nothing queued.
        QCOMPARE(log.size(), 3);
        QVERIFY(log[0].save);
        QCOMPARE(log[0].title, QStringLiteral("Εξαγωγή"));
        QCOMPARE(log[0].filter, QStringLiteral("CSV (*.csv)|*.csv"));
        QCOMPARE(log[0].initDir, QStringLiteral("/tmp"));
        QCOMPARE(log[0].fileName, QStringLiteral("ProtocolExport-20240101-0930.csv"));
        QVERIFY(!log[1].save);
        // The log records FileName as it was before the call cleared it.
        QCOMPARE(log[1].fileName, QStringLiteral("old.doc"));
    }

    // Qt's own file dialog: opened where the start path says, with the proposed name, its dates
    // in the regional patterns rather than the system locale's ("3 Feb 2024" under C) and its sizes
    // with a decimal comma ("17.03 KiB" under C).
    void qtFileDialog_data() {
        // save selects a save dialog instead of an open one.
        QTest::addColumn<bool>("save");
        QTest::newRow("open") << false;
        QTest::newRow("save") << true;
    }
    void qtFileDialog() {
        QFETCH(bool, save);
        TempSettings settings;
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("έγγραφο.pdf"));
        QFile file(path);
        // 1048000 bytes is 1048000 / 1024 = 1023.4375 KiB, shown below as "1.023,44" with a dot
        // for thousands and a comma for decimals.
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(QByteArray(1048000, 'x')) == 1048000 &&
                file.flush());
        // This modification time is the one the date column must show.
        QVERIFY(file.setFileTime(QDateTime(QDate(2024, 2, 3), QTime(9, 5, 7)),
                                 QFileDevice::FileModificationTime));
        file.close();
        // A long name, beside the sizes and dates, reads whole too.
        QFile named(dir.filePath(QStringLiteral("Αίτηση για χορήγηση άδειας διαμονής.pdf")));
        QVERIFY(named.open(QIODevice::WriteOnly));
        named.close();

        // The dialog has no parent, so the unique_ptr deletes it.
        const std::unique_ptr<QFileDialog> dialog(CommonDialog::NewQtDialog(
            nullptr, QStringLiteral("Άνοιγμα"), path, QStringLiteral("PDF (*.pdf)"), save));
        // Forces Qt's widget dialog, whose tree view the test looks up below.
        dialog->setOption(QFileDialog::DontUseNativeDialog);
        QCOMPARE(dialog->acceptMode(), save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        QCOMPARE(dialog->fileMode(), save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        // Paths are compared canonically, because the temporary directory may be reached through
        // symbolic links.
        QCOMPARE(QDir(dialog->directory()).canonicalPath(), QDir(dir.path()).canonicalPath());
        // The start path is split into the directory to open and the proposed file name.
        QCOMPARE(QFileInfo(dialog->selectedFiles().value(0)).fileName(), QStringLiteral("έγγραφο.pdf"));
        dialog->setViewMode(QFileDialog::Detail);
        dialog->resize(620, 420);  // the size Qt opens it at under X11
        dialog->show();
        // "treeView" is the object name of the detail view inside Qt's file dialog.
        auto* view = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
        QVERIFY(view);
        const auto rowOf = [view](const QString& name) {
            const QModelIndex root = view->rootIndex();
            for (int r = 0; r < view->model()->rowCount(root); ++r)
                if (view->model()->index(r, 0, root).data().toString() == name)
                    return view->model()->index(r, 0, root);
            return QModelIndex();
        };
        const QString longName = QStringLiteral("Αίτηση για χορήγηση άδειας διαμονής.pdf");
        // QTRY waits, because the file system model fills its rows asynchronously.
        QTRY_VERIFY(rowOf(QStringLiteral("έγγραφο.pdf")).isValid() && rowOf(longName).isValid());
        const QModelIndex row = rowOf(QStringLiteral("έγγραφο.pdf"));
        QCOMPARE(row.siblingAtColumn(3).data().toString(), QStringLiteral("03/02/2024 09:05:07"));
        // Just under 1 MiB: longer than the sizes Qt gives the column room for.
        QCOMPARE(row.siblingAtColumn(1).data().toString(), QStringLiteral("1.023,44 KiB"));
        // At its opening size every column reads whole, side by side in sight: the text and the
        // cell's margins (and the icon beside a name).
        const QRect seen = view->viewport()->rect();
        // Columns 0 to 3 are name, size, type and date, checked for both files.
        for (const QModelIndex& at : {row, rowOf(longName)})
            for (int c = 0; c < 4; ++c) {
                const QModelIndex cell = at.siblingAtColumn(c);
                const QRect r = view->visualRect(cell);
                // The width needed is the text's advance plus 6 px of cell margin, or plus 24 for
                // the name column with its icon; a 100 px name needs 124.
                const int text = view->fontMetrics().horizontalAdvance(cell.data().toString()) + (c ? 6 : 24);
                QVERIFY2(seen.contains(r) && r.width() >= text,
                         qPrintable(QStringLiteral("column %1 '%2': %3 px wide of %4 needed, at %5..%6 in %7")
                                        .arg(c)
                                        .arg(cell.data().toString())
                                        .arg(r.width())
                                        .arg(text)
                                        .arg(r.left())
                                        .arg(r.right())
                                        .arg(seen.width())));
            }
    }
};

QTEST_MAIN(TestMsgBox)
#include "tst_msgbox.moc"
