#include "FolderWalk.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QRandomGenerator>
#include <algorithm>
#include <cerrno>
#include <utility>

#include "FileModes.h"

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
        const bool made = create && ::mkdirat(fd, name.constData(), 0700) == 0;
        path << parts.at(i);
        if (made) m_made << path.join(QLatin1Char('/'));
        const int next = ::openat(fd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        int e = errno;
        struct stat st {};
        if (next < 0 && ::fstatat(fd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0)
            e = S_ISLNK(st.st_mode) ? ELOOP : S_ISDIR(st.st_mode) ? e : ENOTDIR;
        ::close(fd);
        fd = next;
        if (fd < 0) {
            errno = e;
            return -1;
        }
        // What it made is this user's; what it found must keep others from renaming in it.
        if (::fstat(fd, &st) != 0 || (made ? st.st_uid != ::geteuid() : FileModes::OthersMayRename(st))) {
            ::close(fd);
            return Unsafe;
        }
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
    for (qsizetype i = made.size() - 1; i >= 0; --i) {
        QStringList parts = made.at(i).split(QLatin1Char('/'));
        const QString last = parts.takeLast();
        Remove(parts, last, true);
    }
}

int FolderWalk::MakePrivate(int parent, const QByteArray& prefix, QByteArray* name) {
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        QByteArray n = prefix;
        for (int i = 0; i < 6; ++i) n += letters[QRandomGenerator::system()->bounded(62)];
        if (::mkdirat(parent, n.constData(), 0700) != 0) {
            if (errno == EEXIST) continue;
            return -1;
        }
        const int fd = ::openat(parent, n.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        struct stat st {};
        // Another user may have put a folder of theirs in its place before it was opened.
        if (fd < 0 || ::fstat(fd, &st) != 0 || st.st_uid != ::geteuid() || (st.st_mode & 077) != 0) {
            if (fd >= 0) ::close(fd);
            errno = EACCES;
            return -1;
        }
        *name = n;
        return fd;
    }
    errno = EEXIST;
    return -1;
}

bool FolderWalk::RemoveIfSame(int parent, const QByteArray& name, int held) {
    struct stat mine {
    }, there{};
    if (::fstat(held, &mine) != 0 || ::fstatat(parent, name.constData(), &there, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    if (there.st_dev != mine.st_dev || there.st_ino != mine.st_ino) {
        errno = ESTALE;
        return false;
    }
    return ::unlinkat(parent, name.constData(), AT_REMOVEDIR) == 0;
}
