/*
 * Keeps a folder open by its descriptor and resolves every name relative to it, so the folder's
 * path is looked up once, at construction, and never again. EntryAt and Read inspect a name
 * without following a link. Replace writes the data into a new hidden file beside the target,
 * checks by device and inode (holds) that the name still points at that file, renames it over the
 * target, and checks again afterwards. Remove unlinks a name itself.
 */
#include "HeldFolder.h"

#include <fcntl.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <cerrno>
#include <cstring>

namespace {
// Twelve characters drawn from the 62-letter pool; sizeof pool - 1 leaves out the terminating NUL,
// so bounded() yields an index from 0 to 61.
QByteArray randomPart() {
    static const char pool[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray part(12, '\0');
    for (char& c : part) c = pool[QRandomGenerator::system()->bounded(int(sizeof pool - 1))];
    return part;
}

// Loops over short writes and retries after EINTR; a write of zero bytes counts as failure, so the
// loop cannot spin forever.
bool writeAll(int fd, const QByteArray& data) {
    for (qsizetype done = 0; done < data.size();) {
        const ssize_t n = ::write(fd, data.constData() + done, size_t(data.size() - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += n;
    }
    return true;
}

QString systemError(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}
}  // namespace

HeldFolder::HeldFolder(const QString& path)
    : m_path(QDir::cleanPath(path)),
      m_fd(::open(QFile::encodeName(m_path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}

HeldFolder::~HeldFolder() {
    if (m_fd >= 0) ::close(m_fd);
}

// AT_SYMLINK_NOFOLLOW reports a link as Link rather than as its target; any error other than
// ENOENT, such as a refused permission, becomes Other.
HeldFolder::Entry HeldFolder::EntryAt(const QString& name) const {
    struct stat st {};
    if (::fstatat(m_fd, QFile::encodeName(name).constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? Entry::Missing : Entry::Other;
    if (S_ISLNK(st.st_mode)) return Entry::Link;
    return S_ISREG(st.st_mode) ? Entry::File : Entry::Other;
}

bool HeldFolder::Read(const QString& name, QByteArray* data, struct stat* st) const {
    // O_NOFOLLOW makes the open fail on a link, and O_NONBLOCK keeps a FIFO planted at the name
    // from blocking the open.
    const int fd =
        ::openat(m_fd, QFile::encodeName(name).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    QFile file;
    // fstat on the opened descriptor checks the object actually opened, not whatever the name may
    // point at by now.
    if (::fstat(fd, st) != 0 || !S_ISREG(st->st_mode) ||
        !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    *data = file.readAll();
    return file.error() == QFileDevice::NoError;
}

bool HeldFolder::Replace(const QString& name, const QByteArray& data, gid_t group, mode_t mode,
                         QString* error) const {
    const QByteArray final = QFile::encodeName(name);
    const QString path = m_path + QLatin1Char('/') + name;
    QByteArray temp;
    int fd = -1;
    // Up to 16 random names are tried, for example ".settings.ini.<12 letters>"; only EEXIST leads
    // to another try, and any other error stops at once.
    for (int tries = 0; tries < 16 && fd < 0; ++tries) {
        temp = '.' + final + '.' + randomPart();
        fd = ::openat(m_fd, temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        *error = QStringLiteral("cannot write %1: %2.").arg(path, systemError(errno));
        return false;
    }
    struct stat mine {};
    // The chain stops at the first failing call, so the errno saved next belongs to that call;
    // fstat records the dev and inode of the file written here.
    const bool written = writeAll(fd, data) && (group == gid_t(-1) || ::fchown(fd, uid_t(-1), group) == 0) &&
                         ::fchmod(fd, mode) == 0 && ::fsync(fd) == 0 && ::fstat(fd, &mine) == 0;
    const int writeError = errno;
    // Whoever may write the folder may have put something else under the temporary name: only
    // the file written here is moved into place, and it must be what the name holds afterwards.
    const QString changed =
        QStringLiteral("%1 was changed while it was written: another user can write in %2.")
            .arg(path, m_path);
    if (!written) {
        *error = QStringLiteral("cannot write %1: %2.").arg(path, systemError(writeError));
    } else if (!holds(temp, mine)) {
        *error = changed;
    } else if (::renameat(m_fd, temp.constData(), m_fd, final.constData()) != 0) {
        // The rename failed: a system error is reported only while the temporary name still holds
        // our file.
        const int why = errno;
        *error = holds(temp, mine)
                     ? QStringLiteral("cannot rename the new %1: %2.").arg(path, systemError(why))
                     : changed;
    } else {
        ::close(fd);
        ::fsync(m_fd);
        // fsync of the folder makes the rename durable; the final name must then still be our
        // inode.
        if (holds(final, mine)) return true;
        *error = changed;
        return false;
    }
    // Only our own file is unlinked, never something another user put under the temporary name.
    if (holds(temp, mine)) ::unlinkat(m_fd, temp.constData(), 0);
    ::close(fd);
    return false;
}

bool HeldFolder::Remove(const QString& name) const {
    // ENOENT counts as success, so removing an absent name is no failure.
    return ::unlinkat(m_fd, QFile::encodeName(name).constData(), 0) == 0 || errno == ENOENT;
}

QString HeldFolder::LinkRefusal(const QString& path) {
    return QStringLiteral(
               "%1 is a symbolic link, and protocol-setup writes through no link: remove it (or put "
               "the file itself in its place) and run protocol-setup again.")
        .arg(path);
}

bool HeldFolder::holds(const QByteArray& name, const struct stat& file) const {
    struct stat st {};
    return ::fstatat(m_fd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && st.st_dev == file.st_dev &&
           st.st_ino == file.st_ino;
}
