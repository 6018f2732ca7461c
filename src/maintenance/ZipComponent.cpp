/*
 * Implements the component's zip and unzip calls and turns system and libzip failures into its
 * result codes. Without a password, Zip first deflates the source in parallel into a temporary
 * file beside it. It then either hands that stream to libzip as already compressed, or writes a
 * split archive when SpanMultipleDisks is 2 and the removable target lacks room. With a password,
 * the open source goes to libzip, which compresses and AES-encrypts it itself. The archive is
 * built in a private folder inside the held-open target folder, synced, and only then moved to its
 * name; Unzip runs ZipUnpacker, and both report through ProcessCompleted.
 */
#include "ZipComponent.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryFile>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <utility>

#include "FileModes.h"
#include "FileSync.h"
#include "FolderTrust.h"
#include "KessboPlaces.h"
#include "ParallelDeflate.h"
#include "PrivateFolder.h"
#include "SplitZip.h"
#include "ZipUnpacker.h"

namespace {
// Any errno not listed here becomes WriteError, so an unexpected failure from the deflater, the
// split writer or the final placement is still reported as a failure rather than lost.
int resultOfErrno(int e) {
    switch (e) {
        case 0:
            return ZipComponent::Success;
        case ENOSPC:
        case EDQUOT:
            return ZipComponent::DiskFull;
        case EACCES:
        case EPERM:
        case EROFS:
            return ZipComponent::NoPermission;
        case ENOENT:
        case ENOTDIR:
            return ZipComponent::TargetFolderMissing;
        case ECANCELED:
            return ZipComponent::UserAbort;
        case EFBIG:
            return ZipComponent::TooLargeToSpan;
        default:
            return ZipComponent::WriteError;
    }
}

// Errors about the archive's content map to BadArchive; the default branch gives the errno mapping
// a chance, so a libzip failure that carries ENOSPC ends as DiskFull.
int resultOfZipError(zip_error_t* error) {
    switch (zip_error_code_zip(error)) {
        case ZIP_ER_OK:
            return ZipComponent::Success;
        case ZIP_ER_NOENT:
        case ZIP_ER_NOZIP:
        case ZIP_ER_INCONS:
        case ZIP_ER_CRC:
        case ZIP_ER_COMPNOTSUPP:
        case ZIP_ER_ENCRNOTSUPP:
            return ZipComponent::BadArchive;
        case ZIP_ER_WRONGPASSWD:
        case ZIP_ER_NOPASSWD:
            return ZipComponent::WrongPassword;
        case ZIP_ER_READ:
            return ZipComponent::ReadError;
        default:
            // Only system-kind errors carry an errno; other kinds (zlib's, for instance) fall back
            // to WriteError.
            if (zip_error_system_type(error) == ZIP_ET_SYS)
                return resultOfErrno(zip_error_code_system(error));
            return ZipComponent::WriteError;
    }
}

// Serves an already deflated stream to libzip, which stores it without compressing it again.
struct RawSource {
    // The temporary deflate output; it belongs to zipOne and must outlive zip_close, which is when
    // libzip reads it.
    QFile* file = nullptr;
    // Sizes, CRC and time answered on ZIP_SOURCE_STAT, so libzip can write the headers without
    // reading the stream.
    DeflatedEntry entry;
    // The last failure, handed back to libzip when it sends ZIP_SOURCE_ERROR.
    zip_error_t error{};
};

// Answers each libzip command from the RawSource; since SUPPORTS lists only the six commands
// handled, libzip neither seeks in nor writes to this source, and anything else fails with
// ZIP_ER_OPNOTSUPP.
zip_int64_t rawSourceCallback(void* userdata, void* data, zip_uint64_t len, zip_source_cmd_t cmd) {
    auto* s = static_cast<RawSource*>(userdata);
    switch (cmd) {
        case ZIP_SOURCE_OPEN:
            // Rewinding on each open lets a reopened source start from the first byte; a failed
            // seek records ZIP_ER_SEEK with EIO and yields -1 through the comma expression.
            return s->file->seek(0) ? 0 : (zip_error_set(&s->error, ZIP_ER_SEEK, EIO), -1);
        case ZIP_SOURCE_READ: {
            // Short reads pass through as they are; a return of 0 at end of file ends the stream
            // for libzip.
            const qint64 n = s->file->read(static_cast<char*>(data), qint64(len));
            if (n < 0) {
                zip_error_set(&s->error, ZIP_ER_READ, EIO);
                return -1;
            }
            return n;
        }
        // Nothing to release: the file and the entry are owned by zipOne.
        case ZIP_SOURCE_CLOSE:
        case ZIP_SOURCE_FREE:
            return 0;
        case ZIP_SOURCE_STAT: {
            auto* st = static_cast<zip_stat_t*>(data);
            zip_stat_init(st);
            st->valid = ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_CRC | ZIP_STAT_COMP_METHOD |
                        ZIP_STAT_ENCRYPTION_METHOD | ZIP_STAT_MTIME;
            st->size = zip_uint64_t(s->entry.size);
            st->comp_size = zip_uint64_t(s->entry.compSize);
            st->crc = s->entry.crc;
            st->comp_method = ZIP_CM_DEFLATE;
            st->encryption_method = ZIP_EM_NONE;
            // Whole seconds only: the entry's milliseconds are dropped here.
            st->mtime = time_t(s->entry.modified.toSecsSinceEpoch());
            return sizeof(*st);
        }
        case ZIP_SOURCE_ERROR:
            return zip_error_to_data(&s->error, data, len);
        case ZIP_SOURCE_SUPPORTS:
            // The trailing -1 ends the argument list.
            return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                                  ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
        default:
            zip_error_set(&s->error, ZIP_ER_OPNOTSUPP, 0);
            return -1;
    }
}

// Points at the component's Progress rather than copying it, so the callback uses whatever handler
// is set; total scales libzip's fraction into bytes.
struct ProgressState {
    std::function<void(qint64, qint64)>* progress;
    qint64 total;
};

// For example, a fraction of 0.25 with a total of 4000 reports (1000, 4000).
void zipProgress(zip_t*, double fraction, void* ud) {
    auto* p = static_cast<ProgressState*>(ud);
    if (*p->progress) (*p->progress)(qint64(fraction * double(p->total)), p->total);
}
}  // namespace

int ZipComponent::ResultOfErrno(int e) {
    return resultOfErrno(e);
}

int ZipComponent::ResultOfZipError(zip_error* error) {
    return resultOfZipError(error);
}

// The value kind is ignored; an unlisted code gets a generic text carrying the number.
QString ZipComponent::GetErrorDescription(int, int code) const {
    switch (code) {
        case Success:
            return QStringLiteral("Επιτυχία.");
        case UserAbort:
            return QStringLiteral("Η διαδικασία διακόπηκε από τον χρήστη.");
        case SourceMissing:
            return QStringLiteral("Το αρχείο προέλευσης δεν βρέθηκε.");
        case TargetFolderMissing:
            return QStringLiteral("Ο φάκελος προορισμού δεν υπάρχει.");
        case ReadError:
            return QStringLiteral("Σφάλμα κατά την ανάγνωση του αρχείου.");
        case WriteError:
            return QStringLiteral("Σφάλμα κατά την εγγραφή του αρχείου.");
        case DiskFull:
            return QStringLiteral("Δεν υπάρχει αρκετός ελεύθερος χώρος στο δίσκο.");
        case NoPermission:
            return QStringLiteral("Δεν επιτρέπεται η εγγραφή στον φάκελο προορισμού.");
        case BadArchive:
            return QStringLiteral("Το αρχείο δεν είναι έγκυρο αρχείο ZIP.");
        case WrongPassword:
            return QStringLiteral("Λάθος κωδικός πρόσβασης.");
        case TooLargeToSpan:
            return QStringLiteral("Το αρχείο είναι πολύ μεγάλο για να μοιραστεί σε δισκέτες.");
        case UnsafeName:
            return QStringLiteral("Το αρχείο ZIP περιέχει όνομα που βγαίνει έξω από τον φάκελο προορισμού.");
        case LinkEntry:
            return QStringLiteral("Το αρχείο ZIP περιέχει συμβολικό σύνδεσμο, που δεν αποσυμπιέζεται.");
        case TooLarge:
            return QStringLiteral(
                "Το περιεχόμενο του αρχείου ZIP είναι δυσανάλογα μεγάλο για το μέγεθός του.");
        case SpecialEntry:
            return QStringLiteral("Το αρχείο ZIP περιέχει συσκευή, FIFO ή socket, που δεν αποσυμπιέζεται.");
        case ConflictingNames:
            return QStringLiteral(
                "Το αρχείο ZIP περιέχει ονόματα που συγκρούονται μεταξύ τους ή με τον φάκελο προορισμού "
                "(διπλό όνομα, «.», αρχείο στη θέση φακέλου).");
        case ControlCharacters:
            return QStringLiteral("Το αρχείο ZIP περιέχει όνομα με χαρακτήρες ελέγχου.");
        case LinkInTarget:
            return QStringLiteral(
                "Στον φάκελο προορισμού υπάρχει συμβολικός σύνδεσμος στη θέση ενός φακέλου του αρχείου ZIP, "
                "που δεν ακολουθείται.");
        case UnsafeTarget:
            return QStringLiteral(
                "Ο φάκελος προορισμού, ένας φάκελος πάνω από αυτόν ή ένας φάκελός του που θα δεχόταν "
                "αρχεία ανήκει σε άλλον χρήστη ή επιτρέπει σε άλλους χρήστες (μέλη της ομάδας του, "
                "καταχώριση ACL, όλους) να σβήνουν και να αντικαθιστούν αρχεία του: ένας άλλος χρήστης θα "
                "μπορούσε να αντικαταστήσει όσα αποσυμπιέζονται. Επιλέξτε φάκελο που μόνο εσείς μπορείτε "
                "να γράψετε.");
        case PathTooLong:
            return QStringLiteral(
                "Το αρχείο ZIP περιέχει διαδρομή πολύ βαθιά ή πολύ μεγάλη για τον φάκελο προορισμού "
                "(πάνω από 255 φακέλους, 4095 byte μαζί με τον φάκελο ή 255 byte σε ένα όνομα).");
        case NothingDone:
            return QStringLiteral("Δεν υπήρχε τίποτα για επεξεργασία.");
    }
    return QStringLiteral("Άγνωστο σφάλμα (%1).").arg(code);
}

int ZipComponent::Zip() {
    qint64 output = 0, inSize = 0;
    // The archive holds the whole file: it and every temporary are the owner's alone at first.
    const FileModes::Private privateFiles;
    const int code = zipOne(FilesToProcess, &output, &inSize);
    // For example, 1000 bytes in and 300 out give 70; output larger than input gives a negative
    // ratio, reported as 0.
    const int ratio = inSize > 0 ? int(std::lround(100.0 - double(output) * 100.0 / double(inSize))) : 0;
    if (ProcessCompleted)
        ProcessCompleted(1, code == Success ? 1 : 0, 0, inSize, code == Success ? inSize : 0, 0, output,
                         std::max(ratio, 0), code);
    return code;
}

// Steps run in a fixed order: check names, open the target and its private stage, open the source,
// deflate, then either write split volumes or build the archive with libzip and move it into
// place.
int ZipComponent::zipOne(const QString& sourcePath, qint64* output, qint64* inSize) {
    const QFileInfo source(sourcePath);
    // With a descriptor given, the name only labels the entry, so it need not still be a file.
    if (sourcePath.isEmpty() || (SourceDescriptor < 0 && !source.isFile())) return SourceMissing;
    const QFileInfo zipInfo(ZipFilename);
    if (!zipInfo.isAbsolute() || !QFileInfo(zipInfo.absolutePath()).isDir()) return TargetFolderMissing;

    // The archive is written in a private folder inside its target, both held open, and moved into
    // place through them: no other user can swap it while libzip writes and renames it. A target
    // that others could rename in is refused before the source is read.
    FolderTrust::Risk risk;
    QString targetPath;
    int target = FolderTrust::Open(zipInfo.absolutePath(), &risk, &targetPath);
    // A target FolderTrust judges risky is NoPermission whatever errno says.
    if (target < 0) return risk.ok() ? resultOfErrno(errno) : NoPermission;
    // Closes the target on every return; the split path sets target to -1 first so it is not
    // closed twice.
    const auto closeTarget = qScopeGuard([&target] {
        if (target >= 0) ::close(target);
    });
    // Held through a pointer so the split path can drop the stage before asking for disks.
    auto stage = std::make_unique<PrivateFolder>();
    if (!stage->Make(target, targetPath, ".kessbo-zip-"))
        return stage->Replaced() ? NoPermission : resultOfErrno(errno);

    // The source is read through one descriptor, the one it was written through when given: its
    // name may by now be another file's.
    const int fd = SourceDescriptor >= 0
                       ? ::fcntl(SourceDescriptor, F_DUPFD_CLOEXEC, 0)
                       : ::open(QFile::encodeName(sourcePath).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    QFile in;
    // Until QFile takes the descriptor with AutoCloseHandle, a failure must close it by hand.
    if (fd < 0) return ReadError;
    if (!in.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return ReadError;
    }
    struct stat st {};
    // Checked on the descriptor actually read: a directory, FIFO or device is refused even if its
    // name looked like a file.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return SourceMissing;
    if (!in.seek(0)) return ReadError;
    *inSize = st.st_size;

    const QString password = EncryptionPassword;
    DeflatedEntry entry;
    // Leading slashes are stripped, so "/home/u/db.sqlite" becomes "home/u/db.sqlite"; without
    // PreservePaths the entry is just "db.sqlite".
    entry.name =
        PreservePaths
            ? QDir::fromNativeSeparators(sourcePath).remove(QRegularExpression(QStringLiteral("^/+")))
            : source.fileName();
    entry.modified =
        QDateTime::fromMSecsSinceEpoch(qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000);
    // Only the permission bits are kept; setuid, setgid and sticky are masked out.
    entry.mode = st.st_mode & 0777;
    // The archive is shared as its file is, and with no one else.
    const FileModes::Sharing sharing = FileModes::SharingOf(fd);

    // The deflated stream waits beside the source (its folder has room for the whole source).
    QTemporaryFile raw(source.absolutePath() + QStringLiteral("/.kessbo-XXXXXX.deflate"));
    // Precompressing needs no password: encrypted entries are compressed by libzip itself.
    const bool precompress = password.isEmpty();
    if (precompress) {
        if (!raw.open()) return NoPermission;
        DeflateOptions o;
        // The top level is zlib's 7: with the memory level chosen by trial, a database's pages come
        // out smaller than zip -9's (within 1 % of zlib's 9) in about half of zlib's 9's time.
        o.level = CompressionLevel >= 9 ? 7 : std::clamp(CompressionLevel, 0, 9);
        o.progress = [this](qint64 done, qint64 total) {
            if (Progress) Progress(done, total);
            return true;
        };
        const DeflateResult r = ParallelDeflate(in, *inSize, raw, o);
        if (r.readErrno) return ReadError;
        if (r.writeErrno) return resultOfErrno(r.writeErrno);
        // A flush failure is taken as lack of space.
        if (!raw.flush()) return resultOfErrno(ENOSPC);
        entry.crc = r.crc;
        entry.size = r.inSize;
        entry.compSize = r.outSize;
    }

    // Spanning: only on removable media, only when the archive would not fit.
    const qint64 estimate = entry.compSize + 2 * (entry.name.toUtf8().size() + 100);
    const qint64 free = KessboPlaces::FreeSpace(zipInfo.absolutePath());
    // A negative free size (unknown) never spans, and encrypted archives never span since they
    // have no precompressed stream.
    if (precompress && SpanMultipleDisks == 2 && free >= 0 && free < estimate &&
        KessboPlaces::IsRemovable(zipInfo.absolutePath())) {
        // Each volume is made in a private folder of its own disk: nothing stays open on a medium
        // while the next disk is asked for.
        stage.reset();
        ::close(std::exchange(target, -1));
        SplitZipTarget t;
        t.zipPath = zipInfo.absoluteFilePath();
        // WriteSplitZip's disks 0, 1, 2 reach InsertDisk as 0, 2, 3; a missing handler leaves
        // inserted false, which refuses the disk.
        t.askDisk = [this](long disk) {
            bool inserted = false;
            // The component numbers the first request 0, then the disks from 2 on.
            if (InsertDisk) InsertDisk(disk == 0 ? 0 : disk + 1, inserted);
            return inserted;
        };
        t.room = [](const QString& folder) { return KessboPlaces::FreeSpace(folder); };
        t.progress = Progress;
        t.sharing = sharing;
        QStringList volumes;
        const int rc = WriteSplitZip(t, entry, raw, &volumes);
        // 1 means a disk request was refused; any other nonzero value is an errno.
        if (rc == 1) return UserAbort;
        if (rc != 0) return resultOfErrno(rc);
        // The output size is the sum of every volume written.
        for (const QString& v : volumes) *output += QFileInfo(v).size();
        return Success;
    }

    int error = 0;
    // libzip writes a temporary file beside the archive and renames it when whole: both inside the
    // private folder, which only this user can write.
    const QByteArray fileName = QFile::encodeName(zipInfo.fileName());
    const QByteArray stagedPath = QFile::encodeName(stage->Path()) + '/' + fileName;
    // ZIP_TRUNCATE replaces any file of that name left in the stage.
    zip_t* za = zip_open(stagedPath.constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!za) {
        zip_error_t e;
        // Wraps the bare code so the same mapping applies as for later errors.
        zip_error_init_with_code(&e, error);
        const int code = resultOfZipError(&e);
        zip_error_fini(&e);
        return code;
    }
    RawSource rawSource;
    zip_source_t* src = nullptr;
    if (precompress) {
        rawSource.file = &raw;
        rawSource.entry = entry;
        zip_error_init(&rawSource.error);
        src = zip_source_function(za, rawSourceCallback, &rawSource);
    } else if (FILE* f = ::fdopen(::fcntl(fd, F_DUPFD_CLOEXEC, 0), "rb")) {
        src = zip_source_filep(za, f, 0, -1);
        if (!src) std::fclose(f);
    }
    const QByteArray name = entry.name.toUtf8();
    const zip_int64_t index =
        src ? zip_file_add(za, name.constData(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) : -1;
    if (index < 0) {
        if (src) zip_source_free(src);
        const int code = resultOfZipError(zip_get_error(za));
        zip_discard(za);
        return code;
    }
    // The upper 16 bits hold the Unix mode with S_IFREG; mode 0640 is stored as 0100640 shifted
    // left by 16.
    if (zip_file_set_external_attributes(za, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX,
                                         zip_uint32_t(S_IFREG | entry.mode) << 16) < 0) {
        const int code = resultOfZipError(zip_get_error(za));
        zip_discard(za);
        return code;
    }
    if (!precompress) {
        // libzip's levels run 1 to 9, so 0 or a negative level still deflates at 1.
        zip_set_file_compression(za, zip_uint64_t(index), ZIP_CM_DEFLATE,
                                 zip_uint32_t(std::clamp(CompressionLevel, 1, 9)));
        if (zip_file_set_encryption(za, zip_uint64_t(index), ZIP_EM_AES_256, password.toUtf8().constData()) <
            0) {
            const int code = resultOfZipError(zip_get_error(za));
            zip_discard(za);
            return code;
        }
    }
    // libzip copies the precompressed stream, so its length is the work; otherwise it reads the
    // whole source.
    ProgressState ps{&Progress, precompress ? entry.compSize : *inSize};
    // Reports about every 1 % of the work.
    zip_register_progress_callback_with_state(za, 0.01, zipProgress, nullptr, &ps);
    // Nothing is written until zip_close; on failure zip_discard still frees the handle.
    if (zip_close(za) < 0) {
        const int code = resultOfZipError(zip_get_error(za));
        zip_discard(za);
        return code;
    }
    // Shared as its file is, made durable, and only then given its name in the target.
    const int archive = ::openat(stage->Fd(), fileName.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    struct stat made {};
    // Each step runs only if the previous one succeeded, so the name appears in the target only
    // after the sharing is set and the data is synced.
    const bool placed = archive >= 0 && FileModes::Apply(archive, sharing) && ::fsync(archive) == 0 &&
                        ::fstat(archive, &made) == 0 && stage->MoveOut(fileName, fileName);
    // Saved before close, which may overwrite errno.
    const int e = errno;
    if (archive >= 0) ::close(archive);
    if (!placed) return resultOfErrno(e);
    *output = made.st_size;
    return Success;
}

int ZipComponent::Unzip() {
    qint64 output = 0, inSize = 0;
    // All three values are read when the call starts, so options changed afterwards do not affect
    // it.
    const int code = ZipUnpacker(ZipFilename, UnzipToFolder, EncryptionPassword).Run(&output, &inSize);
    // The unpacker's input size is reported as both total and processed, with no compression
    // ratio.
    if (ProcessCompleted) ProcessCompleted(0, 0, 0, inSize, inSize, 0, output, 0, code);
    return code;
}
