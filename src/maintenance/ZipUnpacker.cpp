#include "ZipUnpacker.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <numeric>

#include "FileModes.h"
#include "FolderTrust.h"
#include "FolderWalk.h"
#include "KessboPlaces.h"
#include "PrivateFolder.h"
#include "ZipComponent.h"

namespace {
// An archive unpacking to more than this many times its own size is taken for a "zip bomb" (entries
// that share their data): deflate cannot pack more than 1032 times, so no archive Kessbo makes
// goes beyond it, not even of a register whose pages are mostly free.
constexpr quint64 kMaxUnpackRatio = 1100;
// Deeper paths are no backup's; the limit keeps the walks through them short.
constexpr qsizetype kMaxDepth = 256;

std::function<void(const QString&, const QString&)>& stagedHook() {
    static std::function<void(const QString&, const QString&)> hook;
    return hook;
}

// An entry's name that stays inside the folder it is unpacked into; empty when it would not.
QString safeEntryName(const QString& name) {
    QString n = name;
    n.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (n.isEmpty() || n.startsWith(QLatin1Char('/')) || (n.size() > 1 && n.at(1) == QLatin1Char(':')))
        return {};
    for (const QString& part : n.split(QLatin1Char('/'), Qt::SkipEmptyParts))
        if (part == QLatin1String("..")) return {};
    return n;
}

// A name that would show as something else on a terminal or in a list: control characters
// (escape sequences start with one), line and paragraph separators, and the invalid bytes of a
// name that is not UTF-8.
bool hasControlCharacters(const QString& name) {
    for (const QChar c : name)
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format ||
            c.category() == QChar::Separator_Line || c.category() == QChar::Separator_Paragraph ||
            c == QChar::ReplacementCharacter)
            return true;
    return false;
}

bool hasControlBytes(const char* name) {
    for (; *name; ++name)
        if (static_cast<unsigned char>(*name) < 0x20 || *name == 0x7F) return true;
    return false;
}

// The folders of a path relative to the unpacking's folder, and its last part.
QStringList foldersOf(const QString& rel, QString* last) {
    QStringList parts = rel.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    *last = parts.isEmpty() ? QString() : parts.takeLast();
    return parts;
}

// The result of a FolderWalk::Open that failed.
int resultOfWalk(int rc) {
    if (rc == FolderWalk::Unsafe) return ZipComponent::UnsafeTarget;
    const int e = errno;
    return e == ELOOP                    ? ZipComponent::LinkInTarget
           : e == ENOTDIR || e == EEXIST ? ZipComponent::ConflictingNames
                                         : ZipComponent::ResultOfErrno(e);
}
}  // namespace

ZipUnpacker::ZipUnpacker(QString archive, QString target, QString password)
    : m_archive(std::move(archive)), m_target(std::move(target)), m_password(std::move(password)) {}

ZipUnpacker::~ZipUnpacker() {
    m_targetWalk.reset();
    m_stageWalk.reset();
    m_aside.reset();
    m_stage.reset();
    if (m_targetFd >= 0) ::close(m_targetFd);
}

void ZipUnpacker::SetStagedHook(std::function<void(const QString&, const QString&)> hook) {
    stagedHook() = std::move(hook);
}

int ZipUnpacker::Run(qint64* output, qint64* inSize) {
    if (!QFileInfo(m_archive).isFile()) return ZipComponent::SourceMissing;
    if (!QFileInfo(m_target).isDir()) return ZipComponent::TargetFolderMissing;
    const FileModes::Private privateFiles;
    m_umask = privateFiles.previous();
    // The target is held from here on, when no other user may rename in it or in a folder above
    // it (they could swap what is put there): every folder and file below it is reached through it.
    FolderTrust::Risk risk;
    m_targetFd = FolderTrust::Open(m_target, &risk, &m_realTarget);
    if (m_targetFd < 0) return risk.ok() ? ZipComponent::ResultOfErrno(errno) : ZipComponent::UnsafeTarget;

    int error = 0;
    zip_t* za = zip_open(QFile::encodeName(m_archive).constData(), ZIP_RDONLY, &error);
    if (!za) {
        zip_error_t e;
        zip_error_init_with_code(&e, error);
        const int code = ZipComponent::ResultOfZipError(&e);
        zip_error_fini(&e);
        return code;
    }
    if (!m_password.isEmpty()) zip_set_default_password(za, m_password.toUtf8().constData());
    quint64 total = 0;
    int code = judge(za, &total, inSize);
    if (code == ZipComponent::Success) {
        // A small archive that would unpack to a vast size is refused, as is one the disk cannot hold.
        const quint64 archiveSize = quint64(std::max<qint64>(QFileInfo(m_archive).size(), 1));
        quint64 ceiling = 0;
        const qint64 free = KessboPlaces::FreeSpace(m_target);
        if (__builtin_mul_overflow(kMaxUnpackRatio, archiveSize, &ceiling) || total > ceiling)
            code = ZipComponent::TooLarge;
        else if (free >= 0 && total > quint64(free))
            code = ZipComponent::DiskFull;
    }
    if (code == ZipComponent::Success) code = unpack(za, output);
    zip_discard(za);
    if (code == ZipComponent::Success) code = moveIntoPlace();
    if (code != ZipComponent::Success) undo();
    clean();
    return code;
}

// Every entry is judged before anything is written.
int ZipUnpacker::judge(zip_t* za, quint64* total, qint64* inSize) {
    const QByteArray targetPath = QFile::encodeName(m_realTarget);
    QSet<QString> files, folders;
    const zip_int64_t count = zip_get_num_entries(za, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        if (zip_stat_index(za, zip_uint64_t(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
            return ZipComponent::BadArchive;
        const QString stored = QString::fromUtf8(zip_get_name(za, zip_uint64_t(i), ZIP_FL_ENC_GUESS));
        // The stored bytes too: an old archive's code page would show a control byte as a symbol.
        const char* raw = zip_get_name(za, zip_uint64_t(i), ZIP_FL_ENC_RAW);
        if (hasControlCharacters(stored) || (raw && hasControlBytes(raw)))
            return ZipComponent::ControlCharacters;
        const QString name = safeEntryName(stored);
        if (name.isEmpty()) return ZipComponent::UnsafeName;
        // Each name once, no "." for the folder itself, no file where another entry has a folder.
        QString last;
        const QStringList parts = foldersOf(name, &last);
        if (last.isEmpty() || last == QLatin1String(".") || parts.contains(QStringLiteral(".")))
            return ZipComponent::ConflictingNames;
        const QString key = parts.isEmpty() ? last : parts.join(QLatin1Char('/')) + QLatin1Char('/') + last;
        // A path no program could open by its name afterwards.
        if (parts.size() >= kMaxDepth || targetPath.size() + 1 + QFile::encodeName(key).size() >= PATH_MAX)
            return ZipComponent::PathTooLong;
        for (const QString& part : parts + QStringList{last})
            if (QFile::encodeName(part).size() > NAME_MAX) return ZipComponent::PathTooLong;
        const bool folder = name.endsWith(QLatin1Char('/'));
        if (files.contains(key) || folders.contains(key)) {
            if (!(folder && folders.contains(key) && !files.contains(key)))
                return ZipComponent::ConflictingNames;
        }
        QString sofar;
        for (const QString& part : parts) {
            sofar += (sofar.isEmpty() ? QString() : QStringLiteral("/")) + part;
            if (files.contains(sofar)) return ZipComponent::ConflictingNames;
            folders.insert(sofar);
        }
        (folder ? folders : files).insert(key);
        zip_uint8_t system = 0;
        zip_uint32_t attributes = 0;
        if (zip_file_get_external_attributes(za, zip_uint64_t(i), 0, &system, &attributes) != 0)
            return ZipComponent::BadArchive;
        // Files come back no more open than they were stored (and than this user's mask allows);
        // an entry from a system without modes is private.
        mode_t mode = 0600;
        if (system == ZIP_OPSYS_UNIX && (attributes >> 16) != 0) {
            const mode_t storedMode = mode_t(attributes >> 16);
            if (S_ISLNK(storedMode)) return ZipComponent::LinkEntry;
            if ((storedMode & S_IFMT) != 0 && !S_ISREG(storedMode) && !S_ISDIR(storedMode))
                return ZipComponent::SpecialEntry;
            mode = storedMode & 0777 & ~m_umask;
        }
        if (st.valid & ZIP_STAT_COMP_SIZE) *inSize += qint64(std::min<zip_uint64_t>(st.comp_size, INT64_MAX));
        // Stated sizes are checked, never wrapped: beyond the ceiling is too large, however added.
        if (st.size > zip_uint64_t(INT64_MAX) || __builtin_add_overflow(*total, st.size, total))
            return ZipComponent::TooLarge;
        m_items.append({zip_uint64_t(i), parts, last, folder, qint64(st.size), mode});
    }
    return ZipComponent::Success;
}

// Unpacks into a private folder inside the target: nothing reaches the target until all is here.
int ZipUnpacker::unpack(zip_t* za, qint64* output) {
    m_stage = std::make_unique<PrivateFolder>();
    if (!m_stage->Make(m_targetFd, m_realTarget, ".kessbo-unzip-")) return ZipComponent::ResultOfErrno(errno);
    m_stageWalk = std::make_unique<FolderWalk>(m_stage->Fd());
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    for (Item& item : m_items) {
        const int folder =
            m_stageWalk->Open(item.folder ? item.folders + QStringList{item.name} : item.folders, true);
        if (folder < 0) return resultOfWalk(folder);
        if (item.folder) continue;
        const int fd = ::openat(folder, QFile::encodeName(item.name).constData(),
                                O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0)
            return errno == EEXIST ? ZipComponent::ConflictingNames : ZipComponent::ResultOfErrno(errno);
        item.staged = true;
        QFile out;
        if (!out.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
            ::close(fd);
            return ZipComponent::WriteError;
        }
        zip_file_t* zf = zip_fopen_index(za, item.index, 0);
        if (!zf) return ZipComponent::ResultOfZipError(zip_get_error(za));
        int code = ZipComponent::Success;
        qint64 written = 0;
        while (code == ZipComponent::Success) {
            const zip_int64_t n = zip_fread(zf, buffer.data(), zip_uint64_t(buffer.size()));
            if (n < 0) code = ZipComponent::ResultOfZipError(zip_file_get_error(zf));
            if (n <= 0) break;
            // Never more than the entry said it holds, whatever its data inflates to.
            written += n;
            if (written > item.size)
                code = ZipComponent::BadArchive;
            else if (out.write(buffer.constData(), n) != n)
                code = out.error() == QFileDevice::ResourceError ? ZipComponent::DiskFull
                                                                 : ZipComponent::WriteError;
        }
        zip_fclose(zf);
        if (code == ZipComponent::Success && written != item.size) code = ZipComponent::BadArchive;
        if (code == ZipComponent::Success && !out.flush()) code = ZipComponent::DiskFull;
        if (code == ZipComponent::Success && ::fchmod(out.handle(), item.mode) != 0)
            code = ZipComponent::NoPermission;
        if (code != ZipComponent::Success) return code;
        *output += written;
    }
    return ZipComponent::Success;
}

// Moves the unpacked files into the target, folder by folder through held descriptors. Files
// they replace are kept aside until all are in place.
int ZipUnpacker::moveIntoPlace() {
    m_aside = std::make_unique<PrivateFolder>();
    if (!m_aside->Make(m_targetFd, m_realTarget, ".kessbo-replaced-"))
        return ZipComponent::ResultOfErrno(errno);
    const int aside = m_aside->Fd();
    if (stagedHook()) stagedHook()(m_stage->Path(), m_aside->Path());
    m_targetWalk = std::make_unique<FolderWalk>(m_targetFd);
    // A folder found in the target is judged as the target is (another user's in a 1777 target
    // above all), and must be the one walked to.
    m_targetWalk->Trusted = [this](int fd, const QStringList& path) {
        FolderTrust::Risk risk;
        const int judged =
            FolderTrust::Open(m_realTarget + QLatin1Char('/') + path.join(QLatin1Char('/')), &risk);
        struct stat walked {
        }, named{};
        const bool same = judged >= 0 && ::fstat(fd, &walked) == 0 && ::fstat(judged, &named) == 0 &&
                          walked.st_dev == named.st_dev && walked.st_ino == named.st_ino;
        if (judged >= 0) ::close(judged);
        return same;
    };
    // Folder by folder, so that the walks go on from the folder before.
    QList<qsizetype> order(m_items.size());
    std::iota(order.begin(), order.end(), 0);
    const auto folderOf = [this](qsizetype i) {
        const Item& item = m_items.at(i);
        return item.folder ? item.folders + QStringList{item.name} : item.folders;
    };
    std::stable_sort(order.begin(), order.end(),
                     [&](qsizetype a, qsizetype b) { return folderOf(a) < folderOf(b); });
    int displaced = 0;
    for (const qsizetype i : order) {
        Item& item = m_items[i];
        const int to = m_targetWalk->Open(folderOf(i), true);
        if (to < 0) return resultOfWalk(to);
        if (item.folder) continue;
        const int from = m_stageWalk->Open(item.folders);
        if (from < 0) return resultOfWalk(from);
        const QByteArray name = QFile::encodeName(item.name);
        Move move{i, {}};
        struct stat old {};
        if (::fstatat(to, name.constData(), &old, AT_SYMLINK_NOFOLLOW) == 0) {
            // A folder is never replaced by a file: what it holds would go with it.
            if (S_ISDIR(old.st_mode)) return ZipComponent::ConflictingNames;
            move.displaced = QByteArray::number(displaced++);
            if (::renameat(to, name.constData(), aside, move.displaced.constData()) != 0)
                return ZipComponent::ResultOfErrno(errno);
            // What went aside is what was looked at, not a folder put in its place meanwhile.
            if (::fstatat(aside, move.displaced.constData(), &old, AT_SYMLINK_NOFOLLOW) != 0 ||
                S_ISDIR(old.st_mode)) {
                ::renameat(aside, move.displaced.constData(), to, name.constData());
                return ZipComponent::ConflictingNames;
            }
        }
        if (::renameat(from, name.constData(), to, name.constData()) != 0) {
            const int e = errno;
            if (!move.displaced.isEmpty())
                ::renameat(aside, move.displaced.constData(), to, name.constData());
            return ZipComponent::ResultOfErrno(e);
        }
        item.staged = false;
        m_moves << move;
    }
    ::fsync(m_targetFd);
    return ZipComponent::Success;
}

// Puts every moved file back into the private folder and every replaced one back in its place,
// and removes the folders made in the target: it is as it was.
void ZipUnpacker::undo() {
    for (qsizetype i = m_moves.size() - 1; i >= 0; --i) {
        Item& item = m_items[m_moves.at(i).item];
        const QByteArray name = QFile::encodeName(item.name);
        const int to = m_targetWalk->Open(item.folders);
        if (to < 0) continue;
        const int back = m_stageWalk->Open(item.folders);
        if (back >= 0 && ::renameat(to, name.constData(), back, name.constData()) == 0) item.staged = true;
        if (!m_moves.at(i).displaced.isEmpty())
            ::renameat(m_aside->Fd(), m_moves.at(i).displaced.constData(), to, name.constData());
    }
    m_moves.clear();
    if (m_targetWalk) m_targetWalk->RemoveMade();
}

// Removes the private folders through their descriptors, with what they still hold: the files
// replaced, and what an unpacking that failed left.
void ZipUnpacker::clean() {
    m_aside.reset();
    if (m_stageWalk) {
        for (const Item& item : std::as_const(m_items))
            if (item.staged) m_stageWalk->Remove(item.folders, item.name, false);
        m_stageWalk->RemoveMade();
        m_stageWalk.reset();
    }
    m_stage.reset();
}
