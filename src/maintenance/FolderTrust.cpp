/*
 * Opens a folder by walking its canonical path from the root one component at a time. Each step
 * holds an O_PATH descriptor and judges whether someone other than this user or root could rename
 * entries there. That can come through ownership, write for everyone, group write with other
 * members, or write granted by an access ACL entry. Open hands back a readable descriptor only
 * when neither the folder nor any folder above it shows a risk; otherwise it reports the risk.
 * Judge runs the same walk just to report. Sentence and Remedy turn a Risk into Greek text.
 */
#include "FolderTrust.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QList>
#include <cerrno>

namespace FolderTrust {
namespace {
// system.posix_acl_access as the kernel keeps it: a version, then (tag, permissions, id) entries.
constexpr quint32 kAclVersion = 2;
// These are the only tags the checks read; owner and other entries pass through the loops unused.
enum AclTag : quint16 { AclUserTag = 0x02, AclGroupObj = 0x04, AclGroupTag = 0x08, AclMask = 0x10 };
constexpr quint16 kWrite = 0x02;

// One 8-byte entry as stored after the 4-byte version, decoded little-endian below.
struct AclEntry {
    quint16 tag;
    quint16 perm;
    quint32 id;
};

// The folder's access ACL; an O_PATH descriptor has no xattr calls, so it is read through /proc,
// or by the path walked where /proc is not mounted.
QList<AclEntry> aclOf(int fd, const QByteArray& path) {
    // The /proc link lets getxattr reach the very folder the descriptor holds rather than whatever
    // the name points to now.
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
    const char* name = "system.posix_acl_access";
    const auto read = [&](QByteArray* data) {
        ssize_t n = ::getxattr(self.constData(), name, data->data(), size_t(data->size()));
        // ENOENT here means /proc is not there, so the walked path is used; lgetxattr does not
        // follow a final symlink.
        if (n < 0 && errno == ENOENT)
            n = ::lgetxattr(path.constData(), name, data->data(), size_t(data->size()));
        return n;
    };
    QByteArray data;
    // A zero-size buffer makes the call return the size needed.
    ssize_t n = read(&data);  // its size
    if (n > 0) {
        data.resize(n);
        // If the ACL grew between the two reads, this one fails and the list comes back empty.
        n = read(&data);
    }
    QList<AclEntry> entries;
    // 4 header bytes plus 8 per entry; for example, n = 28 gives 3 entries. No ACL or a failed
    // read gives an empty list, leaving the mode bits to decide.
    if (n < 4 || (n - 4) % 8 != 0) return entries;
    const auto u16 = [&](ssize_t at) { return quint16(uchar(data[at]) | uchar(data[at + 1]) << 8); };
    const auto u32 = [&](ssize_t at) { return quint32(u16(at)) | quint32(u16(at + 2)) << 16; };
    if (u32(0) != kAclVersion) return entries;
    for (ssize_t at = 4; at < n; at += 8) entries.append({u16(at), u16(at + 2), u32(at + 4)});
    return entries;
}

QString userName(uid_t uid) {
    passwd pw{}, *found = nullptr;
    char buf[4096];
    // Falls back to the numeric id when the lookup fails or finds nothing.
    return ::getpwuid_r(uid, &pw, buf, sizeof buf, &found) == 0 && found ? QString::fromLocal8Bit(pw.pw_name)
                                                                         : QString::number(uid);
}

QString groupName(gid_t gid) {
    group gr{}, *found = nullptr;
    char buf[16384];
    return ::getgrgid_r(gid, &gr, buf, sizeof buf, &found) == 0 && found ? QString::fromLocal8Bit(gr.gr_name)
                                                                         : QString::number(gid);
}

// Root and the effective user never count as someone else.
bool someoneElse(uid_t uid) {
    return uid != ::geteuid() && uid != 0;
}

// True when the group has a member besides this user and root: listed in it, or having it as
// their own group.
bool othersIn(gid_t gid) {
    group gr{}, *found = nullptr;
    // If 64 KiB is too small, getgrgid_r fails and the group counts as having others.
    QByteArray buf(65536, Qt::Uninitialized);
    const int read = ::getgrgid_r(gid, &gr, buf.data(), size_t(buf.size()), &found);
    if (read != 0) return true;  // members unknown (a listing too long, a directory error): not trusted
    if (found) {
        for (char** m = gr.gr_mem; m && *m; ++m) {
            passwd pw{}, *member = nullptr;
            char pwbuf[4096];
            // A listed member whose name cannot be resolved also counts as another user.
            if (::getpwnam_r(*m, &pw, pwbuf, sizeof pwbuf, &member) != 0 || !member || someoneElse(pw.pw_uid))
                return true;
        }
    }
    // Users whose primary group is this one are not in gr_mem, so every passwd entry is scanned.
    bool others = false;
    ::setpwent();
    while (const passwd* p = ::getpwent())
        if (p->pw_gid == gid && someoneElse(p->pw_uid)) {
            others = true;
            break;
        }
    ::endpwent();
    return others;
}

Risk judgeOne(int fd, const struct stat& st, const QByteArray& path) {
    const QString folder = QFile::decodeName(path);
    if (someoneElse(st.st_uid)) return {Risk::Owner, folder, userName(st.st_uid)};
    // In a sticky folder only an entry's owner (and the folder's) may rename it.
    if (st.st_mode & S_ISVTX) return {};
    if (st.st_mode & S_IWOTH) return {Risk::Everyone, folder, QString()};
    const QList<AclEntry> acl = aclOf(fd, path);
    // maskWrites starts true so a folder without an ACL is judged by its mode; a group-object
    // entry overrides the mode's group bit.
    bool maskWrites = true, groupWrites = st.st_mode & S_IWGRP;
    for (const AclEntry& e : acl) {
        if (e.tag == AclMask) maskWrites = e.perm & kWrite;
        if (e.tag == AclGroupObj) groupWrites = e.perm & kWrite;
    }
    // With an ACL the mode's group bits are its mask; the owning group has an entry of its own.
    if (groupWrites && (acl.isEmpty() || maskWrites) && othersIn(st.st_gid))
        return {Risk::Group, folder, groupName(st.st_gid)};
    // A mask without write removes write from every named entry, so none needs checking.
    if (!maskWrites) return {};
    for (const AclEntry& e : acl) {
        if (!(e.perm & kWrite)) continue;
        if (e.tag == AclUserTag && someoneElse(uid_t(e.id)))
            return {Risk::AclUser, folder, userName(uid_t(e.id))};
        if (e.tag == AclGroupTag && othersIn(gid_t(e.id)))
            return {Risk::AclGroup, folder, groupName(gid_t(e.id))};
    }
    return {};
}
}  // namespace

int Open(const QString& folder, Risk* risk, QString* realPath) {
    *risk = {};
    // Canonicalising resolves symlinks and dot components; an empty result means the folder does
    // not exist.
    const QString real = QFileInfo(folder).canonicalFilePath();
    if (real.isEmpty()) {
        errno = ENOENT;
        return -1;
    }
    if (realPath) *realPath = real;
    const QByteArray path = QFile::encodeName(real);
    int fd = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
    QByteArray walked = "/";
    // A folder above that another user could rename lets them swap the whole branch; the folder's
    // own fault is named first.
    Risk above;
    const QList<QByteArray> parts = path.split('/');
    // The loop ends when the final folder is reached or an openat fails, leaving fd at -1 and
    // errno from that failure.
    for (qsizetype i = 0; fd >= 0; ++i) {
        struct stat st {};
        if (::fstat(fd, &st) != 0) {
            const int e = errno;
            ::close(fd);
            errno = e;
            return -1;
        }
        const Risk r = judgeOne(fd, st, walked);
        while (i < parts.size() && parts[i].isEmpty()) ++i;
        if (i >= parts.size()) {
            *risk = r.ok() ? above : r;
            break;
        }
        // Only the first risky folder above, the one nearest the root, is kept.
        if (above.ok()) above = r;
        // O_NOFOLLOW keeps a component that has become a symbolic link since canonicalisation from
        // being followed elsewhere.
        const int next = ::openat(fd, parts[i].constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        // errno is saved first because close may change it.
        const int e = errno;
        ::close(fd);
        fd = next;
        errno = e;
        // The walked path grows "/", "/srv", "/srv/backup", and is used for naming and the ACL
        // fallback.
        walked += (walked.endsWith('/') ? "" : "/") + parts[i];
    }
    if (fd < 0) return -1;
    // An O_PATH descriptor cannot read a directory, so "." is reopened for reading, and only when
    // no risk was found.
    const int dir = risk->ok() ? ::openat(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
    // A risky folder returns -1 with EACCES; the caller reads *risk for the reason.
    const int e = risk->ok() ? errno : EACCES;
    ::close(fd);
    errno = e;
    return dir;
}

Risk Judge(const QString& folder) {
    Risk risk;
    // The descriptor is only a by-product here and is closed at once.
    const int fd = Open(folder, &risk);
    if (fd >= 0) ::close(fd);
    return risk;
}

QString Sentence(const Risk& risk) {
    switch (risk.kind) {
        case Risk::None:
            break;
        case Risk::Everyone:
            return QStringLiteral("επιτρέπει σε κάθε χρήστη να σβήνει και να αντικαθιστά αρχεία του");
        case Risk::Group:
            return QStringLiteral(
                       "επιτρέπει στα μέλη της ομάδας «%1» να σβήνουν και να αντικαθιστούν αρχεία του")
                .arg(risk.who);
        case Risk::AclUser:
            return QStringLiteral(
                       "επιτρέπει με καταχώριση ACL στον χρήστη «%1» να σβήνει και να αντικαθιστά αρχεία του")
                .arg(risk.who);
        case Risk::AclGroup:
            return QStringLiteral(
                       "επιτρέπει με καταχώριση ACL στα μέλη της ομάδας «%1» να σβήνουν και να αντικαθιστούν "
                       "αρχεία του")
                .arg(risk.who);
        case Risk::Owner:
            return QStringLiteral(
                       "ανήκει στον χρήστη «%1», που μπορεί να σβήνει και να αντικαθιστά αρχεία του")
                .arg(risk.who);
    }
    // None yields an empty string.
    return QString();
}

QString Remedy(const Risk& risk) {
    switch (risk.kind) {
        case Risk::None:
            break;
        case Risk::Everyone:
            return QStringLiteral("Αφαιρέστε την εγγραφή από τους άλλους χρήστες (chmod o-w)");
        case Risk::Group:
            return QStringLiteral("Αφαιρέστε την εγγραφή από την ομάδα (chmod g-w)");
        case Risk::AclUser:
            // The ACL remedies name the user or group found, so the command can be run as shown.
            return QStringLiteral("Αφαιρέστε την καταχώριση ACL (setfacl -x u:%1)").arg(risk.who);
        case Risk::AclGroup:
            return QStringLiteral("Αφαιρέστε την καταχώριση ACL (setfacl -x g:%1)").arg(risk.who);
        case Risk::Owner:
            return QStringLiteral("Κάντε τον φάκελο δικό σας (chown)");
    }
    return QString();
}
}  // namespace FolderTrust
