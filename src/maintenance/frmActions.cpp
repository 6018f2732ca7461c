/*
 * A window that backs up the database of the installation whose settings section the user types
 * into a zip archive. Typing into txtReg[0] keeps gApp_RegMain and the backend sentence (showKind)
 * current, and showHint lists the sections that hold a connStr. cmdBackup_Click reads that
 * section's connStr, Provider and L settings, and refuses when the server is elsewhere, the
 * Provider is unknown, the medium is missing or a folder is judged risky. It then has
 * cls_SQLServer write a .bak into the backup folder, and has cls_Zip pack it into a timestamped
 * archive on the chosen target. m_running blocks a second run and closing the window until the run
 * ends, and Form_Unload stores the section name once.
 */
#include "frmActions.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include "App.h"
#include "BackupProgress.h"
#include "Connection.h"
#include "FileHelper.h"
#include "FileModes.h"
#include "FolderTrust.h"
#include "KessboPlaces.h"
#include "MsgBox.h"
#include "NetInfo.h"
#include "PswFormat.h"
#include "Screen.h"
#include "SettingsStore.h"
#include "TextHelper.h"
#include "cls_SQLServer.h"
#include "cls_Zip.h"

namespace {
// The settings section that holds RegMain; the missing-medium message names it as well.
const QString kSection = QStringLiteral("\\Kessbo");
const QString kCrLf = QStringLiteral("\r\n");
const QString kTitle = QStringLiteral("Δημιουργία Αντιγράφων Ασφαλείας");

// Why a folder (`role`: what it is for) is refused: who could replace `item` there, and the way out.
QString unsafeFolder(const FolderTrust::Risk& risk, const QString& folder, const QString& role,
                     const QString& item, const QString& elsewhere) {
    QString named = QStringLiteral("Ο ") + role + QLatin1Char(' ') + folder;
    // Judge may report a folder above the one asked about; when risk.folder differs from the
    // folder's canonical path, the sentence names that outer folder first and the folder inside it
    // second.
    if (risk.folder != QFileInfo(folder).canonicalFilePath())
        named = QStringLiteral("Ο φάκελος ") + risk.folder +
                QStringLiteral(", μέσα στον οποίο βρίσκεται ο ") + role + QLatin1Char(' ') + folder +
                QLatin1Char(',');
    // The sentence runs: the named folder, FolderTrust's account of the risk, what another user
    // could replace, then FolderTrust's remedy or the caller's alternative `elsewhere`.
    return named + QLatin1Char(' ') + FolderTrust::Sentence(risk) +
           QStringLiteral(": ένας άλλος χρήστης θα μπορούσε να αντικαταστήσει ") + item +
           QStringLiteral(". ") + FolderTrust::Remedy(risk) + QStringLiteral(" ή ") + elsewhere +
           QLatin1Char('.');
}
}  // namespace

frmActions::frmActions(QWidget* parent) : QWidget(parent) {
    buildControls();
    // Each keystroke re-reads the section name and refreshes the backend sentence.
    connect(txtReg[0], &QLineEdit::textChanged, this, [this] { txtReg_Change(0); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
    connect(cmdBackup, &QPushButton::clicked, this, [this] { cmdBackup_Click(); });
}

frmActions::~frmActions() {
    // Form_Unload is guarded by m_unloaded, so closing the window and then destroying it saves
    // RegMain only once.
    Form_Unload();
}

void frmActions::Init() {
    SSTab1->setCurrentIndex(0);
    gMachine = NetInfo().ComputerName();
    gApp_RegMain = SettingsStore::GetValue(kSection, QStringLiteral("RegMain"), QString(), true);
    // setText fires textChanged only when the text actually changes, so an empty stored name never
    // reaches txtReg_Change; the explicit showKind below covers that case.
    txtReg[0]->setText(gApp_RegMain);
    lblBackup[0]->setText(QStringLiteral("1. Επιλέξτε τον κατάλογο προορισμού, όπου θα αντιγραφεί ") +
                          QStringLiteral("το συμπιεσμένο (ZIP) αντίγραφο της βάσης δεδομένων."));
    optZip[1]->setText(QStringLiteral("Ο κατάλογος της εφαρμογής (") + KessboPlaces::ProgramFolder() +
                       QLatin1Char(')'));
    lblBackup[1]->setText(QStringLiteral("2. Πατώντας το κουμπί 'Εναρξη' θα δημιουργηθεί ") +
                          QStringLiteral("ένα συμπιεσμένο (ZIP) αντίγραφο της βάσης δεδομένων ") +
                          QStringLiteral("στον κατάλογο που έχετε επιλέξει παραπάνω."));
    // optZip[0] is the removable medium, which is preselected; cmdBackup_Click treats it as the
    // FloppyFolder target.
    optZip[0]->setChecked(true);
    showHint();
    showKind();
}

void frmActions::showHint() {
    const QString file = SettingsStore::MachineFile();
    const QStringList sections = SettingsStore::SectionsWith(QStringLiteral("connStr"), false);
    QString text = QStringLiteral(
        "Πληκτρολογήστε το όνομα της ενότητας των ρυθμίσεων της εφαρμογής, χωρίς την "
        "αρχική «\\» (συνήθως «Protocol»).");
    // With sections A and B, the hint ends with «A», «B», so the user can copy a name exactly.
    if (sections.isEmpty())
        text +=
            QStringLiteral(" Το αρχείο ρυθμίσεων %1 δεν έχει καμία ενότητα με στοιχεία σύνδεσης (ConnStr).")
                .arg(file);
    else
        text += QStringLiteral(" Ενότητες με στοιχεία σύνδεσης στο %1: «%2».")
                    .arg(file, sections.join(QStringLiteral("», «")));
    lblHint->setText(text);
}

QString frmActions::ArchiveName(const QString& database, const QDateTime& localTime) {
    // Database "reg" gives "reg-yyyy-MM-dd_HHmmss.zip" in local time. The name resolves to
    // seconds, so two archives made within the same second share a name.
    return database + QLatin1Char('-') + localTime.toString(QStringLiteral("yyyy-MM-dd_HHmmss")) +
           QStringLiteral(".zip");
}

void frmActions::closeEvent(QCloseEvent* event) {
    // Nothing may unload the window under a running backup; once it ends the window closes freely.
    if (m_running) {
        event->ignore();
        return;
    }
    Form_Unload();
    QWidget::closeEvent(event);
}

void frmActions::Form_Unload() {
    // The closeEvent path and the destructor both reach here.
    if (m_unloaded) return;
    m_unloaded = true;
    SettingsStore::SaveValue(kSection, QStringLiteral("RegMain"), gApp_RegMain, true);
}

void frmActions::txtReg_Change(int index) {
    // Trimmed, so surrounding spaces never change the section that is read or saved.
    gApp_RegMain = txtReg[index]->text().trimmed();
    showKind();
}

void frmActions::showKind() {
    // The sentence names the kind of database of the installation typed; one without a Provider,
    // or not found, is the system's SQL Server.
    const QString section = QLatin1Char('\\') + gApp_RegMain;
    const QString provider = gApp_RegMain.isEmpty()
                                 ? QString()
                                 : SettingsStore::GetValue(section, QStringLiteral("Provider"), QString(), false).trimmed();
    bool known = true;
    // BackendForProvider sets known to false for an unrecognised Provider. Both tests below
    // require known, so such a Provider falls back to the SQL Server sentence. "SQLOLEDB.1" gives
    // SQL Server, and "sqlite" gives the SQLite sentence.
    const Backend backend = provider.isEmpty() ? Backend::SqlServer : Connection::BackendForProvider(provider, &known);
    QString kind = QStringLiteral("μία SQL Server Database. ");
    if (known && backend == Backend::SQLite)
        kind = QStringLiteral("μία SQLite Database, ένα αρχείο σε αυτόν τον υπολογιστή. ");
    else if (known && backend == Backend::PostgreSQL)
        kind = QStringLiteral("μία PostgreSQL Database. ");
    lblPath[1]->setText(QStringLiteral("Με την επιλογή αυτή, δηλώνετε την ονομασία της Βάσης Δεδομένων της "
                                       "εφαρμογής σας. Η βάση αυτή είναι  ") +
                        kind);
}

void frmActions::cmdCancel_Click() {
    close();
}

void frmActions::backupRefused(const QString& reason) {
    // Undoes the hourglass set at the start of cmdBackup_Click. Every refusal returns before
    // m_running is set, so nothing else needs resetting.
    Screen::SetMousePointer(Screen::vbDefault);
    MsgBox(QStringLiteral("Πρόβλημα: Δεν δημιουργήθηκε το Αντίγραφο Ασφαλείας !") + kCrLf + reason, vb::vbCritical,
           App::Title());
}

void frmActions::cmdBackup_Click() {
    // The button is also disabled during a run; this guard covers any other route back into this
    // handler.
    if (m_running) return;
    Screen::SetMousePointer(Screen::vbHourglass);
    const QString section = QLatin1Char('\\') + gApp_RegMain;
    const QString connection = SettingsStore::GetValue(section, QStringLiteral("connStr"), QString(), false);
    if (connection.isEmpty()) {
        SSTab1->setCurrentIndex(0);
        txtReg[0]->setFocus();
        backupRefused(QStringLiteral("Δεν βρέθηκαν στοιχεία για την ΒΔ."));
        return;
    }

    // The first two fields by position: "server=host[\instance]" then "database=name".
    const QStringList fields = connection.split(QLatin1Char(';'));
    QString server, database;
    TextHelper::KeyValue(fields.value(0), QStringLiteral("server"), server, QStringLiteral("="));
    if (server.isEmpty()) return backupRefused(QStringLiteral("Το όνομα του db Server είναι κενό"));
    // QStringList::value gives an empty string for a missing first field, and a missing second
    // field leaves database empty; both then refuse below.
    if (fields.size() > 1) TextHelper::KeyValue(fields.at(1), QStringLiteral("database"), database, QStringLiteral("="));
    if (database.isEmpty()) return backupRefused(QStringLiteral("Το όνομα της database είναι κενό"));

    // With server "HOST\SQLEXPRESS\x", slash is 4, host is "HOST" and instance is "SQLEXPRESS",
    // because section keeps only the first part after the slash. Without a backslash, the instance
    // stays empty.
    const qsizetype slash = server.indexOf(QLatin1Char('\\'));
    const QString host = slash < 0 ? server : server.left(slash);
    const QString instance = slash < 0 ? QString() : server.mid(slash + 1).section(QLatin1Char('\\'), 0, 0);
    if (!KessboPlaces::IsThisComputer(host, gMachine))
        return backupRefused(QStringLiteral("O db Server πρέπει να βρίσκεται σε αυτόν τον υπολογιστή.") + kCrLf +
                             QStringLiteral("dbServer:") + host.toUpper() + kCrLf + QStringLiteral("gMachine:") +
                             gMachine.toUpper());

    // The installation's backend; an installation without one is the system's SQL Server.
    const QString provider = SettingsStore::GetValue(section, QStringLiteral("Provider"), QString(), false).trimmed();
    bool known = true;
    const Backend backend = provider.isEmpty() ? Backend::SqlServer : Connection::BackendForProvider(provider, &known);
    // Unlike showKind, which only describes an unknown Provider as SQL Server, a backup refuses
    // it.
    if (!known) return backupRefused(QStringLiteral("Άγνωστος τύπος βάσης δεδομένων (Provider): ") + provider);
    QString dbUser, dbPassword;
    const QString l = SettingsStore::GetValue(section, QStringLiteral("L"), QString(), false);
    // Without an L setting, the user and password stay empty.
    if (!l.isEmpty()) PswFormat::ParseL(l, dbUser, dbPassword);

    // Without a medium the archive has nowhere to go: say so before anything is done.
    if (optZip[0]->isChecked() && !KessboPlaces::HasFloppy()) {
        SSTab1->setCurrentIndex(1);
        optZip[1]->setFocus();
        return backupRefused(
            QStringLiteral("Δεν βρέθηκε αφαιρούμενο μέσο (δισκέτα). Αναζητήθηκαν: η ρύθμιση FloppyFolder της "
                           "ενότητας «\\Kessbo» στο %1 (δεν υπάρχει) και τα μέσα στους φακέλους %2 (κανένα).")
                .arg(SettingsStore::MachineFile(), KessboPlaces::MediaFolders().join(QStringLiteral(", "))) +
            kCrLf + QStringLiteral("Τοποθετήστε ένα μέσο, ή επιλέξτε «") + optZip[1]->text() +
            QStringLiteral("»."));
    }

    // Backups hold the whole register: their folders and files are made for this user alone.
    const FileModes::Private privateFiles;
    // The object is held until the function returns, so it is in force while the folder, the .bak
    // and the archive below are created.
    const QString backupFolder = KessboPlaces::BackupFolder();
    if (!FileHelper::FileSystem().FolderExists(backupFolder) && !FileHelper::FileSystem().CreateFolder(backupFolder))
        return backupRefused(QStringLiteral("Δεν δημιουργήθηκε ο φάκελος των αντιγράφων: ") + backupFolder);
    // Another user who may rename in the folder (or in one above it) could take the finished .bak
    // or archive away or put a file of theirs in its place.
    const FolderTrust::Risk backupRisk = FolderTrust::Judge(backupFolder);
    if (!backupRisk.ok())
        return backupRefused(unsafeFolder(backupRisk, backupFolder, QStringLiteral("φάκελος των αντιγράφων"),
                                          QStringLiteral("το αντίγραφο"),
                                          QStringLiteral("ορίστε άλλον φάκελο (BackupFolder)")));
    // `other` is the index of the option that is not chosen. With the medium checked, other is 1,
    // the target is FloppyFolder, and a refusal suggests optZip[1], the program folder; the
    // reverse holds when the program folder is chosen.
    const int other = optZip[0]->isChecked() ? 1 : 0;
    const QString target = other == 1 ? KessboPlaces::FloppyFolder() : KessboPlaces::ProgramFolder();
    // Only the program folder is created here; the medium's folder is left as it is.
    if (other == 0) FileHelper::FileSystem().CreateFolder(target);
    // A missing medium is the zip object's to report, as the system does.
    const FolderTrust::Risk targetRisk = FolderTrust::Judge(target);
    if (!targetRisk.ok())
        return backupRefused(unsafeFolder(
            targetRisk, target, QStringLiteral("φάκελος του αρχείου ZIP"), QStringLiteral("το αρχείο ZIP"),
            QStringLiteral("επιλέξτε «") + optZip[other]->text() + QStringLiteral("»")));
    const QString label = KessboPlaces::DatabaseLabel(database);
    // The .bak is named after the database label, so each run for the same database writes to the
    // same path.
    const QString bak = FileHelper::BuildPath(backupFolder, label + QStringLiteral(".bak"));
    // The previous .bak stays until the new one is complete: the backup replaces it in one step.

    m_running = true;
    cmdBackup->setEnabled(false);
    // Parented to this window and deleted explicitly after the run.
    m_progress = new BackupProgress(this);
    // It lives to the end of the run: the archive reads the backup through the descriptor it keeps.
    cls_SQLServer sql(backend, dbUser, dbPassword);
    // An SQLite register shared through its group has its backups shared the same way.
    if (backend == Backend::SQLite) sql.Sharing = FileModes::SharingOf(database);
    sql.Progress = [this](qint64 done, qint64 total) {
        m_progress->Show(QStringLiteral("Αντίγραφο ασφαλείας της βάσης δεδομένων..."), done, total);
    };
    m_progress->Show(QStringLiteral("Σύνδεση με τον db Server..."), 0, 0);
    if (sql.Backup_db(host, instance, database, bak, QString())) {
        // The archive is named from the label and the local time taken once the .bak is finished.
        const QString zipName = FileHelper::BuildPath(target, ArchiveName(label, QDateTime::currentDateTime()));
        cls_Zip zip;
        // The descriptor that cls_SQLServer holds open is passed on; per cls_Zip, -1 would mean
        // opening the file by name.
        zip.SourceFile = sql.BackupFile();
        zip.Progress = [this](qint64 done, qint64 total) {
            m_progress->Show(QStringLiteral("Συμπίεση του αντιγράφου (ZIP)..."), done, total);
        };
        const bool zipped = zip.ZipFile(bak, zipName, QString());
        // Hidden before the message box, so the box does not appear under a stale progress window.
        m_progress->hide();
        if (zipped) {
            MsgBox(QStringLiteral("Η διαδικασία ολοκληρώθηκε επιτυχώς!") + kCrLf + kCrLf +
                       QStringLiteral("Το Backup αρχείο που δημιουργήθηκε είναι το: ") + zipName + kCrLf + zip.ZipInfo(),
                   vb::vbInformation, kTitle);
        } else {
            MsgBox(QStringLiteral("Η διαδικασία δεν ολοκληρώθηκε επιτυχώς!"), vb::vbCritical, kTitle);
        }
    }
    delete m_progress;
    m_progress = nullptr;
    cmdBackup->setEnabled(true);
    m_running = false;
    Screen::SetMousePointer(Screen::vbDefault);
}
