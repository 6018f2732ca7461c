/*
 * Removes files whose whole names match fixed patterns of unfinished work, in the given folders
 * and in the system temporary folder, and returns the removed paths. A given folder is scanned
 * only when FolderTrust::Judge finds that no other user can rename in it. Each file must also be a
 * regular file owned by the effective user, checked with lstat just before removal. Matching
 * private folders are emptied of matching files, then removed if rmdir succeeds.
 */
#include "Leftovers.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include "FolderTrust.h"

namespace Leftovers {
namespace {
// lstat judges a link as itself, and the S_IFMT comparison is exact, so a link named like a file
// or folder is refused.
bool own(const QString& path, mode_t type) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && (st.st_mode & S_IFMT) == type &&
           st.st_uid == ::geteuid();
}
bool ownRegularFile(const QString& path) {
    return own(path, S_IFREG);
}
}  // namespace

bool IsLeftover(const QString& fileName) {
    static const QRegularExpression names(QStringLiteral(
        "^(?:.+\\.bak\\.[A-Za-z0-9]{6}\\.tmp"                     // the backup while it is written
        "|\\.kessbo-[A-Za-z0-9]{6}\\.deflate"                     // the deflated stream
        "|.+-\\d{4}-\\d\\d-\\d\\d_\\d{6}\\.zip\\.[A-Za-z0-9]{6}"  // libzip's unfinished archive
        "|.+-\\d{4}-\\d\\d-\\d\\d_\\d{6}\\.z\\d\\d\\.tmp"         // an unfinished volume
        ")$"));
    // The pattern is anchored at both ends, so, for example, "name.bak.Ab12Cd.tmp" matches but
    // "name.bak.Ab12Cd.tmp.old" does not.
    return names.match(fileName).hasMatch();
}

QStringList Remove(const QStringList& folders) {
    QStringList removed;
    for (const QString& folder : folders) {
        // An empty entry would otherwise make QDir look in the current folder.
        if (folder.isEmpty() || !FolderTrust::Judge(folder).ok()) continue;
        const QDir dir(folder);
        // The listing includes links; ownRegularFile then refuses them.
        for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
            const QString path = dir.filePath(name);
            if (IsLeftover(name) && ownRegularFile(path) && QFile::remove(path)) removed << path;
        }
        // The private folder of an unfinished backup or archive, with what it holds: Kessbo's
        // names only, the whole name (a user's "keep.kessbo-dump-…" is not one).
        static const QRegularExpression privateFolder(
            QStringLiteral("^\\.kessbo-(?:dump|zip)-[A-Za-z0-9]{6}$"));
        static const QRegularExpression inside(QStringLiteral(
            "^(?:.+\\.tmp"  // the .bak while it is written
            "|.+-\\d{4}-\\d\\d-\\d\\d_\\d{6}\\.(?:zip|z\\d\\d)(?:\\.[A-Za-z0-9]{6})?"  // an archive, a
                                                                                       // volume, libzip's
                                                                                       // file
            ")$"));
        for (const QString& name : dir.entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)) {
            const QString path = dir.filePath(name);
            // Skips any folder that lstat finds is not a real folder owned by this user, including
            // a link bearing a private folder's name.
            if (!privateFolder.match(name).hasMatch() || !own(path, S_IFDIR)) continue;
            const QDir folder(path);
            for (const QString& f : folder.entryList(QDir::Files | QDir::Hidden | QDir::System))
                if (inside.match(f).hasMatch() && ownRegularFile(folder.filePath(f)) &&
                    QFile::remove(folder.filePath(f)))
                    removed << folder.filePath(f);
            // rmdir succeeds only once nothing unmatched is left, so a folder holding other files
            // stays with them.
            if (dir.rmdir(name)) removed << path;
        }
    }
    const QDir temp(QDir::tempPath());
    // Only names ending in exactly six characters match, in the top level of the temporary folder,
    // and only this user's regular files are taken.
    for (const QString& name :
         temp.entryList({QStringLiteral("kessbo-pgpass-??????")}, QDir::Files | QDir::Hidden)) {
        const QString path = temp.filePath(name);
        if (ownRegularFile(path) && QFile::remove(path)) removed << path;
    }
    return removed;
}
}  // namespace Leftovers
