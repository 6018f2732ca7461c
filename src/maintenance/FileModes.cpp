#include "FileModes.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QFile>

namespace FileModes {
Private::Private() : m_previous(::umask(077)) {}

Private::~Private() {
    ::umask(m_previous);
}

namespace {
Sharing sharingOf(const struct stat& st) {
    const mode_t group = st.st_mode & 0060;
    if (!S_ISREG(st.st_mode) || group == 0) return {};
    return {mode_t(0600 | group), st.st_gid};
}
}  // namespace

Sharing SharingOf(const QString& path) {
    struct stat st {};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0) return {};
    return sharingOf(st);
}

Sharing SharingOf(int fd) {
    struct stat st {};
    return ::fstat(fd, &st) == 0 ? sharingOf(st) : Sharing{};
}

bool Apply(const QString& path, const Sharing& sharing) {
    const QByteArray name = QFile::encodeName(path);
    mode_t mode = sharing.mode & 0660;
    if (sharing.group != gid_t(-1) && ::chown(name.constData(), uid_t(-1), sharing.group) != 0) mode &= 0600;
    return ::chmod(name.constData(), mode) == 0;
}

bool Apply(int fd, const Sharing& sharing) {
    mode_t mode = sharing.mode & 0660;
    if (sharing.group != gid_t(-1) && ::fchown(fd, uid_t(-1), sharing.group) != 0) mode &= 0600;
    return ::fchmod(fd, mode) == 0;
}

mode_t ModeOf(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}
}  // namespace FileModes
