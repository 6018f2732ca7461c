/*
 * Walks from a root descriptor down to a folder one name at a time with openat and O_NOFOLLOW,
 * keeping the last folder reached open so that a later call for the same or a deeper path resumes
 * from it. Each folder found on the way goes to Trusted once, keyed by device and inode. A folder
 * made with `create` is checked only for ownership and is recorded for RemoveMade. Remove and
 * RemoveMade go through Open, so they share its held descriptor and its trust record.
 */
#include "FolderWalk.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <utility>

FolderWalk::FolderWalk(int root) : m_root(root) {}

FolderWalk::~FolderWalk() {
    release();
}

void FolderWalk::release() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
    m_path.clear();
}

int FolderWalk::Open(const QStringList& parts, bool create) {
    int fd = -1;
    QStringList path;
    // Resumes only when the held path is a prefix of the asked one. For example, held {a,b} and
    // asked {a,b,c} opens only c, while asked {a,d} starts again from a duplicate of the root.
    if (m_fd >= 0 && m_path.size() <= parts.size() &&
        std::equal(m_path.cbegin(), m_path.cend(), parts.cbegin())) {
        std::swap(fd, m_fd);
        std::swap(path, m_path);
    } else {
        release();
        fd = ::fcntl(m_root, F_DUPFD_CLOEXEC, 0);
        if (fd < 0) return -1;
    }
    for (qsizetype i = path.size(); i < parts.size(); ++i) {
        const QByteArray name = QFile::encodeName(parts.at(i));
        // A failed mkdirat, EEXIST included, is not an error here: the openat below decides.
        const bool made = create && ::mkdirat(fd, name.constData(), 0700) == 0;
        path << parts.at(i);
        if (made) m_made << path.join(QLatin1Char('/'));
        const int next = ::openat(fd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        int e = errno;
        struct stat st {};
        // When openat fails, lstat-style information refines errno: a link gives ELOOP, a
        // non-folder gives ENOTDIR, and a folder keeps openat's own errno.
        if (next < 0 && ::fstatat(fd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0)
            e = S_ISLNK(st.st_mode) ? ELOOP : S_ISDIR(st.st_mode) ? e : ENOTDIR;
        ::close(fd);
        fd = next;
        if (fd < 0) {
            errno = e;
            return -1;
        }
        // What it made is this user's; what it found is judged.
        bool trusted = ::fstat(fd, &st) == 0;
        const QPair<quint64, quint64> id{quint64(st.st_dev), quint64(st.st_ino)};
        if (trusted && made)
            trusted = st.st_uid == ::geteuid();
        else if (trusted && Trusted && !m_trusted.contains(id))
            trusted = Trusted(fd, path);
        if (!trusted) {
            ::close(fd);
            return Unsafe;
        }
        // Remembered even when Trusted is unset, so a folder is judged at most once per walk.
        m_trusted.insert(id);
    }
    m_fd = fd;
    m_path = path;
    return fd;
}

bool FolderWalk::Remove(const QStringList& parts, const QString& name, bool folder) {
    const int fd = Open(parts);
    if (fd == Unsafe) errno = EACCES;
    return fd >= 0 && ::unlinkat(fd, QFile::encodeName(name).constData(), folder ? AT_REMOVEDIR : 0) == 0;
}

void FolderWalk::RemoveMade() {
    const QStringList made = std::exchange(m_made, {});
    // Runs in reverse order of making, so children go before their parents; rmdir fails on a
    // folder that is not empty, and that folder stays.
    for (qsizetype i = made.size() - 1; i >= 0; --i) {
        QStringList parts = made.at(i).split(QLatin1Char('/'));
        const QString last = parts.takeLast();
        Remove(parts, last, true);
    }
}
