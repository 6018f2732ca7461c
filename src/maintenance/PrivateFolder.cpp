#include "PrivateFolder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <QFile>
#include <QRandomGenerator>
#include <cerrno>

std::function<void(const QString&)>& PrivateFolder::AfterMake() {
    static std::function<void(const QString&)> hook;
    return hook;
}

bool PrivateFolder::Make(int parent, const QString& parentPath, const QByteArray& prefix) {
    m_parent = ::fcntl(parent, F_DUPFD_CLOEXEC, 0);
    if (m_parent < 0) return false;
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray name;
    for (int tries = 0;; ++tries) {
        name = prefix;
        for (int i = 0; i < 6; ++i) name += letters[QRandomGenerator::system()->bounded(62)];
        if (::mkdirat(m_parent, name.constData(), 0700) == 0) break;
        if (errno != EEXIST || tries == 100) return false;
    }
    m_name = name;
    m_path = parentPath + QLatin1Char('/') + QFile::decodeName(name);
    if (AfterMake()) AfterMake()(m_path);
    const int fd = ::openat(m_parent, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat st {};
    // Another user may have put a folder of theirs in its place before it was opened.
    if (fd >= 0 && ::fstat(fd, &st) == 0 && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0) {
        // ACL entries inherited from the folder above would reach the files made here once a group
        // may read them: the folder keeps its mode alone.
        ::fremovexattr(fd, "system.posix_acl_access");
        ::fremovexattr(fd, "system.posix_acl_default");
        m_fd = fd;
        return true;
    }
    if (fd >= 0) ::close(fd);
    m_replaced = true;
    m_name.clear();  // what stands there now is not this folder: it stays
    errno = EACCES;
    return false;
}

int PrivateFolder::Create(const QByteArray& name) const {
    return ::openat(m_fd, name.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
}

bool PrivateFolder::MoveOut(const QByteArray& name, const QByteArray& target) const {
    if (::renameat(m_fd, name.constData(), m_parent, target.constData()) != 0) return false;
    ::fsync(m_parent);
    return true;
}

PrivateFolder::~PrivateFolder() {
    if (m_fd >= 0) {
        // Only this user writes in it: what is left is an unfinished file of this run.
        if (DIR* d = ::fdopendir(::fcntl(m_fd, F_DUPFD_CLOEXEC, 0))) {
            while (const dirent* e = ::readdir(d))
                if (e->d_type != DT_DIR) ::unlinkat(m_fd, e->d_name, 0);
            ::closedir(d);
        }
        struct stat mine {
        }, named{};
        if (!m_name.isEmpty() && ::fstat(m_fd, &mine) == 0 &&
            ::fstatat(m_parent, m_name.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            mine.st_dev == named.st_dev && mine.st_ino == named.st_ino)
            ::unlinkat(m_parent, m_name.constData(), AT_REMOVEDIR);
        ::close(m_fd);
    }
    if (m_parent >= 0) ::close(m_parent);
}
