#include "cls_SQLServer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <utility>

#include "App.h"
#include "Err.h"
#include "FolderTrust.h"
#include "ModMain.h"
#include "MsgBox.h"
#include "PrivateFolder.h"
#include "Screen.h"

namespace {
const QString kCrLf = QStringLiteral("\r\n");

// A folder of this user's alone inside the backup's folder, and the temporary backup in it. Both
// folders are held open; a run that fails removes what it made.
struct PrivatePlace {
    int folder = -1, file = -1;
    PrivateFolder own;
    FolderTrust::Risk risk;
    QByteArray fileName, targetName;
    QString path;
    bool ownFile = true;  // the file is the one made here, not one the server put in its place

    bool open(const QString& target) {
        const QFileInfo info(target);
        targetName = QFile::encodeName(info.fileName());
        QString folderPath;
        folder = FolderTrust::Open(info.absolutePath(), &risk, &folderPath);
        if (folder < 0 || !own.Make(folder, folderPath, ".kessbo-dump-")) return false;
        fileName = targetName + ".tmp";
        file = own.Create(fileName);
        if (file < 0) return false;
        path = own.Path() + QLatin1Char('/') + QFile::decodeName(fileName);
        return true;
    }

    // The size of the backup this one replaces, the best guess of how large it grows (0: none).
    qint64 previousSize() const {
        struct stat st {};
        return ::fstatat(folder, targetName.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode)
                   ? qint64(st.st_size)
                   : 0;
    }

    // A server that writes the file under its own account makes a new one under the name: that
    // one, in the folder no one else can write, is the backup.
    bool adoptWritten() {
        struct stat held {};
        struct stat named {};
        if (::fstat(file, &held) != 0 ||
            ::fstatat(own.Fd(), fileName.constData(), &named, AT_SYMLINK_NOFOLLOW) != 0)
            return false;
        if (held.st_dev == named.st_dev && held.st_ino == named.st_ino) return true;
        const int written = ::openat(own.Fd(), fileName.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (written < 0) return false;
        ::close(file);
        file = written;
        ownFile = false;
        return true;
    }

    // Syncs the finished file and renames it over the backup: a power cut after the rename must
    // not leave a name that points at unwritten data.
    bool putInPlace() { return ::fsync(file) == 0 && own.MoveOut(fileName, targetName); }

    // The backup's descriptor, now the caller's.
    int take() { return std::exchange(file, -1); }

    ~PrivatePlace() {
        if (file >= 0) ::close(file);
        if (folder >= 0) ::close(folder);
    }
};
}  // namespace

cls_SQLServer::cls_SQLServer(Backend backend, const QString& storedUser, const QString& storedPassword)
    : oSQLServer(DbServer::ForBackend(backend, storedUser, storedPassword)) {}

cls_SQLServer::~cls_SQLServer() {
    if (m_backupFile >= 0) ::close(m_backupFile);
}

bool cls_SQLServer::TurnOn_and_Connect_SQLServer(QString dbServerName, QString dbInstanceName, QString saPassword) {
    oSQLServer->LoginTimeout = 90;
    const QString fullName =
        dbInstanceName.isEmpty() ? dbServerName : dbServerName + QLatin1Char('\\') + dbInstanceName;

    msStep = QStringLiteral("1");
    oSQLServer->DisConnect();
    Err().Clear();

    msStep = QStringLiteral("2");
    oSQLServer->Start(fullName);
    if (Err().Number == ServiceErr::ServiceRunning) Err().Clear();
    if (Err().Number == ServiceErr::ServiceMissing) {
        Err().Clear();
        MsgBox(QStringLiteral("Πρέπει να εγκαταστήσετε τον SQL Server (MSDE2000)"), vb::vbCritical, App::Title());
        return false;
    }
    if (Err().Number != 0) {
        ModMain::ShowErr(QStringLiteral("Server_start ") + msStep);
        return false;
    }

    msStep = QStringLiteral("3");
    oSQLServer->Connect(fullName, QStringLiteral("sa"), saPassword);
    if (Err().Number == 0) return true;
    ModMain::ShowErr(QStringLiteral("Server_connect ") + msStep);
    return false;
}

bool cls_SQLServer::Backup_db(QString dbServerName, QString dbInstanceName, QString dbName,
                              QString dbBackup_FileName, QString saPassword) {
    Screen::SetMousePointer(Screen::vbHourglass);
    // The temporary file, the dump the server's program writes: the owner's alone from the start.
    const FileModes::Private privateFiles;
    if (m_backupFile >= 0) ::close(std::exchange(m_backupFile, -1));
    bool result = false;
    QString reason;
    QString temp;
    if (!TurnOn_and_Connect_SQLServer(dbServerName, dbInstanceName, saPassword)) {
        reason = QStringLiteral("Αδύνατη η σύνδεση με τον db Server");
    } else {
        msStep = QStringLiteral("b1");
        oSQLServer->FindDatabase(dbName);
        if (Err().Number != 0) {
            reason = QStringLiteral("Ανύπαρκτη database: ") + dbName;
        } else {
            msStep = QStringLiteral("b2");
            // The backup goes to a new file beside the old one; the old stays until this one is whole.
            // It is written in a folder of this user's alone, made inside the backup folder and held
            // open: the file is created, given its mode and renamed into place through descriptors,
            // never reopened by name in a folder others may write.
            PrivatePlace place;
            if (place.open(dbBackup_FileName)) {
                temp = place.path;
            } else if (!place.risk.ok()) {
                Err().Raise(ErrNo::PermissionDenied, QStringLiteral("Kessbo"),
                            QStringLiteral("Ο φάκελος ") + place.risk.folder + QLatin1Char(' ') +
                                FolderTrust::Sentence(place.risk) + QLatin1Char('.'));
            } else if (place.own.Replaced()) {
                Err().Raise(ErrNo::PermissionDenied, QStringLiteral("Kessbo"),
                            QStringLiteral("Ο προσωρινός φάκελος ") + place.own.Path() +
                                QStringLiteral(" αντικαταστάθηκε από φάκελο που δεν είναι μόνο δικός σας."));
            } else {
                RaiseFileError(errno, QStringLiteral("Kessbo"), dbBackup_FileName);
            }
            oSQLServer->Progress = Progress;
            oSQLServer->Output = place.file;
            oSQLServer->ExpectedSize = place.folder >= 0 ? place.previousSize() : 0;

            msStep = QStringLiteral("b3");
            if (Err().Number == 0) oSQLServer->Backup(dbName, temp);
            oSQLServer->Output = -1;
            if (Err().Number == 0 && !place.adoptWritten())
                RaiseFileError(errno, QStringLiteral("Kessbo"), dbBackup_FileName);
            if (Err().Number == 0 && place.ownFile && !FileModes::Apply(place.file, Sharing))
                RaiseFileError(errno, QStringLiteral("Kessbo"), dbBackup_FileName);
            if (Err().Number == 0 && !place.putInPlace())
                RaiseFileError(errno, QStringLiteral("Kessbo"), dbBackup_FileName);
            // The archive reads the backup through this descriptor: the name in the folder is not
            // proof that the file is still the one written.
            if (Err().Number == 0) m_backupFile = place.take();
            if (Err().Number == 0) {
                result = true;
            } else {
                // The user knows the backup by its own name, not by the temporary one.
                QString description = Err().Description;
                if (!temp.isEmpty()) description.replace(temp, dbBackup_FileName);
                reason = QString::number(Err().Number) + QStringLiteral(" - ") + description;
            }
        }
    }
    if (!result) {
        Err().Clear();
        MsgBox(msStep + QStringLiteral(" Δεν δημιουργήθηκε με το Αντίγραφο Ασφαλείας.") + kCrLf +
                   QStringLiteral("Αιτία: ") + reason,
               vb::vbInformation, App::Title());
    }
    Screen::SetMousePointer(Screen::vbDefault);
    return result;
}

QString cls_SQLServer::SQL_Info() const {
    return QString::number(oSQLServer->VersionMajor()) + QLatin1Char('.') +
           QString::number(oSQLServer->VersionMinor()) + QLatin1Char('.') + oSQLServer->VersionString();
}
