#include "SingleInstance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <cerrno>

#include "NetInfo.h"
#include "UserFolder.h"

namespace {
QString safeName(QString s) {
    s.replace(QLatin1Char('/'), QLatin1Char('_'));
    s.replace(QLatin1Char('\\'), QLatin1Char('_'));
    return s;
}

// The folder of the locks, held; not held when neither the runtime folder nor the state folder is
// this user's alone (su and sudo may leave another user's folders in the environment).
std::unique_ptr<UserFolder> lockFolder() {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (QDir::isAbsolutePath(runtime)) {
        auto folder = std::make_unique<UserFolder>(runtime, false);
        if (folder->IsHeld()) return folder;
    }
    return std::make_unique<UserFolder>(UserFolder::StatePath(), true);
}

bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}
}  // namespace

SingleInstance::SingleInstance(const QString& programName)
    : m_name(QFile::encodeName(safeName(programName) + QLatin1Char('-') + safeName(NetInfo().NetUserName()) +
                               QStringLiteral(".lock"))) {}

SingleInstance::~SingleInstance() {
    if (m_fd < 0) return;
    // Removed while still locked, so a starting copy never takes a file that is about to go.
    ::unlinkat(m_folder->Fd(), m_name.constData(), 0);
    ::close(m_fd);
}

bool SingleInstance::PrevInstance() {
    if (m_fd >= 0) return false;
    m_folder = lockFolder();
    if (!m_folder->IsHeld()) return false;
    const int dir = m_folder->Fd();
    // A few rounds: a copy that ends meanwhile removes the file this one opened.
    for (int round = 0; round < 8; ++round) {
        const int fd =
            ::openat(dir, m_name.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
        struct stat opened {};
        if (fd < 0 || ::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode) || opened.st_uid != ::geteuid()) {
            // Not a lock of this user's copies (a link, a FIFO, a file another user made): never
            // taken as a running copy, but put out of the way.
            if (fd >= 0)
                ::close(fd);
            else if (errno != ELOOP && errno != EACCES)
                return false;
            if (::unlinkat(dir, m_name.constData(), 0) != 0 && errno != ENOENT) return false;
            continue;
        }
        // The kernel drops the lock of a copy that crashed: only a living copy holds it.
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const bool held = errno == EWOULDBLOCK;
            ::close(fd);
            return held;
        }
        struct stat named {};
        if (::fstatat(dir, m_name.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0 && sameFile(named, opened)) {
            m_fd = fd;
            return false;
        }
        ::close(fd);
    }
    return false;
}
