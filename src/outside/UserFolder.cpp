/*
 * Finds the user's state folder and holds a descriptor to it only when fstat on the opened folder
 * shows that the effective user owns it and that group and others cannot write it; the destructor
 * closes a held descriptor.
 */
#include "UserFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>

QString UserFolder::StatePath() {
    const QString state = qEnvironmentVariable("XDG_STATE_HOME");
    const QString base =
        QDir::isAbsolutePath(state) ? state : QDir::homePath() + QStringLiteral("/.local/state");
    return QDir::cleanPath(base + QStringLiteral("/Protocol"));
}

UserFolder::UserFolder(const QString& path, bool create) : m_path(QDir::cleanPath(path)) {
    if (path.isEmpty()) return;
    const QByteArray name = QFile::encodeName(m_path);
    // ENOENT means a parent is missing, so the parents are made and mkdir is tried once more; any
    // other failure, such as an existing folder, goes straight on to open.
    if (create && ::mkdir(name.constData(), 0700) != 0 && errno == ENOENT) {
        QDir().mkpath(QFileInfo(m_path).absolutePath());
        ::mkdir(name.constData(), 0700);
    }
    const int fd = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    // Judged by what was opened: a link on the way may lead anywhere, but only to a folder of ours.
    struct stat st {};
    if (::fstat(fd, &st) != 0 || st.st_uid != ::geteuid() || (st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        ::close(fd);
        return;
    }
    m_fd = fd;
}

UserFolder::~UserFolder() {
    if (m_fd >= 0) ::close(m_fd);
}
