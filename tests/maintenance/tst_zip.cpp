// The zip object: archives of one file, the parallel deflate, split archives over small disks,
// unpacking, the summary text and the failure messages.
#include <pwd.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <zlib.h>

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include "App.h"
#include "FileModes.h"
#include "KessboPlaces.h"
#include "MsgBox.h"
#include "ParallelDeflate.h"
#include "SettingsStore.h"
#include "SplitZip.h"
#include "TestSupport.h"
#include "ZipUnpacker.h"
#include "cls_Zip.h"

namespace {
// Tests the zip object end to end: ZipFile must produce archives that the external zip, unzip and
// zipinfo tools accept, and UnZipFile must refuse hand-built archives with the right message while
// leaving the target folder as it was. craftArchive turns a list of Stored entries into raw
// archive bytes, so names, modes, CRCs and stated sizes can be set freely. prompts and
// unzipFailure read and build the texts that MsgBoxHook logs, which is how every failure is
// checked. Each test makes its own AnswerQueues and temporary folder. The free-space hook set by a
// test is cleared in cleanup, and the umask is restored when UsualUmask goes out of scope.
int run(const QString& program, const QStringList& args, QByteArray* out = nullptr, const QString& dir = {}) {
    QProcess p;
    // Merged channels put stderr into the same buffer as stdout, so out also holds any warnings
    // the tool prints.
    p.setProcessChannelMode(QProcess::MergedChannels);
    if (!dir.isEmpty()) p.setWorkingDirectory(dir);
    p.start(program, args);
    // A tool still running after 60 seconds counts as a failure, just like a crash does at the
    // return below.
    if (!p.waitForFinished(60000)) return -1;
    if (out) *out = p.readAll();
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// Text that compresses like a register: repeated words with numbers that change.
QByteArray registerLike(qint64 size) {
    QByteArray out;
    out.reserve(size);
    // Each line holds a counter, a scattered number (i * 7919 mod 10007) and a random value below
    // 1000. Deflate therefore finds long repeats but no trivial pattern.
    for (int i = 0; out.size() < size; ++i)
        out += QStringLiteral("%1;Υπουργείο Εσωτερικών;Θέμα αριθμός %2;%3\n")
                   .arg(i)
                   .arg(i * 7919 % 10007)
                   .arg(QRandomGenerator::global()->bounded(1000))
                   .toUtf8();
    // The last line usually overshoots, so the text is cut to the exact size. For size 17 it ends
    // partway through the first line.
    out.truncate(size);
    return out;
}

QByteArray noise(qint64 size) {
    QByteArray out(size, Qt::Uninitialized);
    // The fixed seed gives the same bytes on every run. Uniform random bytes do not compress, so
    // deflate output is at least as large as the input.
    QRandomGenerator gen(42);
    for (qint64 i = 0; i < size; ++i) out[i] = char(gen.bounded(256));
    return out;
}

QByteArray inflateRaw(const QByteArray& raw, bool* ok) {
    z_stream z{};
    // A window of -15 selects raw deflate with no zlib header or trailer, which is the form the
    // tests expect from ParallelDeflate.
    inflateInit2(&z, -15);
    QByteArray out;
    QByteArray buf(1 << 16, Qt::Uninitialized);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(raw.constData()));
    z.avail_in = uInt(raw.size());
    int rc = Z_OK;
    // Each pass fills at most 64 KiB of output. The loop ends on Z_STREAM_END, on an error, or on
    // Z_BUF_ERROR when the input runs out before the final block.
    while (rc == Z_OK) {
        z.next_out = reinterpret_cast<Bytef*>(buf.data());
        z.avail_out = uInt(buf.size());
        rc = inflate(&z, Z_NO_FLUSH);
        out.append(buf.constData(), buf.size() - z.avail_out);
    }
    *ok = rc == Z_STREAM_END && z.avail_in == 0;
    inflateEnd(&z);
    return out;
}

bool writeFile(const QString& path, const QByteArray& data) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// One entry for craftArchive. The fields default to a regular private file whose headers tell the
// truth.
struct Stored {
    QString name;
    QByteArray data;
    // Octal 0100000 is the regular-file type and 0600 the permissions. 0120777 would instead make
    // the entry a symbolic link.
    quint32 attributes = 0100600;  // the file type and mode as a Unix zip stores them
    // When set, the lowest bit of the real CRC is flipped, so the data only fails its check once
    // it is inflated.
    bool badCrc = false;
    // -1 keeps the real size. Any other negative value is written through the zip64 field as an
    // unsigned 64-bit number, so -2 becomes 2^64 - 2.
    qint64 declared = -1;  // the size the headers give, when it is not the data's own
};
}  // namespace
// The metatype declaration is what lets QList<Stored> be a QTest data column in unzipRefuses_data.
Q_DECLARE_METATYPE(Stored)
namespace {

// An archive of the entries written byte by byte, so that it may hold what no writer would make.
QByteArray craftArchive(const QList<Stored>& entries) {
    // archive collects the local headers and the data; central collects the central directory,
    // which goes after them.
    QByteArray archive, central;
    for (const Stored& s : entries) {
        QByteArray input = s.data, raw;
        QBuffer in(&input), out(&raw);
        in.open(QIODevice::ReadOnly);
        out.open(QIODevice::WriteOnly);
        // Each entry is deflated on its own with the default options, so stored entries always use
        // deflate.
        const DeflateResult r = ParallelDeflate(in, input.size(), out, {});
        DeflatedEntry e{s.name, QDateTime::currentDateTime(), r.crc ^ (s.badCrc ? 1u : 0u), r.inSize,
                        r.outSize};
        // The same e feeds both the central and the local header, so a stated size replaces the
        // real one in both places.
        if (s.declared >= 0) e.size = s.declared;
        QByteArray header = ZipCentralHeader(e, quint32(archive.size()));
        // Bytes 38 to 41 of a central header are the external attributes. A Unix writer keeps the
        // file type and mode in their upper 16 bits, little-endian. For 0100600 this gives
        // 0x81800000, written as 00 00 80 81.
        for (int i = 0; i < 4; ++i) header[38 + i] = char(((s.attributes << 16) >> (8 * i)) & 0xFF);
        // -2 passes this test as well as sizes above 32 bits, so it too is written as a 64-bit
        // value.
        if (s.declared > 0xFFFFFFFFLL || s.declared < -1) {
            // A size beyond 32 bits is in the entry's zip64 extra field.
            for (int i = 0; i < 4; ++i) header[24 + i] = char(0xFF);
            // Offset 24 is the 32-bit uncompressed size, set to all ones to point to zip64. Offset
            // 30 is the extra-field length, and 12 covers the 4-byte tag and length plus the
            // 8-byte size appended below.
            header[30] = 12;
            header += QByteArray::fromHex("01000800");
            for (int i = 0; i < 8; ++i) header += char((quint64(s.declared) >> (8 * i)) & 0xFF);
        }
        central += header;
        archive += ZipLocalHeader(e) + raw;
    }
    // Writes v as n little-endian bytes, the byte order of every zip field.
    const auto le = [](quint32 v, int n) {
        QByteArray b(n, '\0');
        for (int i = 0; i < n; ++i) b[i] = char((v >> (8 * i)) & 0xFF);
        return b;
    };
    // The central directory starts where the last local entry ends. The end record needs that
    // offset.
    const quint32 at = quint32(archive.size());
    // The end record is its signature and two zero disk numbers, then the entry count for this
    // disk and in total (16 bits each), the directory size, its offset, and an empty comment.
    return archive + central + QByteArray::fromHex("504b050600000000") + le(quint32(entries.size()), 2) +
           le(quint32(entries.size()), 2) + le(quint32(central.size()), 4) + le(at, 4) + QByteArray(2, '\0');
}

// Paths come back relative to the folder and sorted, with folders and hidden entries included.
// Comparing whole lists therefore catches leftover private folders as well as extra files.
QStringList filesUnder(const QString& folder) {
    QStringList out;
    // Without FollowSymlinks the iterator does not descend into links. A link such as out/linkdir
    // is listed, but not what it points to.
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) out << QDir(folder).relativeFilePath(it.next());
    out.sort();
    return out;
}

// The permission bits of every file under the folders, by name (what a progress call sees).
void recordModes(const QStringList& folders, QMap<QString, int>* modes) {
    // Only regular files are recorded, keyed by relative path. A later call overwrites an earlier
    // mode under the same key, even when it comes from another of the folders.
    for (const QString& folder : folders)
        for (const QString& f : filesUnder(folder))
            if (QFileInfo(folder + "/" + f).isFile()) (*modes)[f] = int(FileModes::ModeOf(folder + "/" + f));
}

// umask 022 for the object's life, as a usual session has it.
struct UsualUmask {
    // umask returns the previous mask, which is restored when the object is destroyed.
    mode_t saved = ::umask(022);
    ~UsualUmask() { ::umask(saved); }
};

// A removable disk with 40,000 bytes free and a backup of 100,000 bytes that does not compress.
struct SmallFloppy {
    AnswerQueues answers;
    TempSettings settings;
    QTemporaryDir dir;
    // Members are set up in declaration order, so dir exists before these paths are taken from it.
    QString floppy = dir.filePath("floppy");
    QString source = dir.filePath("Prot.bak");
    QByteArray data = noise(100000);
    SmallFloppy() {
        QDir().mkpath(floppy);
        // Storing the folder in the settings is what makes splitting happen. noSplitOnFixedDisks
        // sets the same free-space hook without this setting and gets a single archive.
        SettingsStore::SaveValue("\\Kessbo", "FloppyFolder", floppy, false);
        // Every free-space query, whatever path it is for, answers 40,000. The 100,000 bytes of
        // noise therefore need three volumes.
        KessboPlaces::SetFreeSpaceHook([](const QString&) { return qint64(40000); });
        writeFile(source, data);
    }
    ~SmallFloppy() { KessboPlaces::SetFreeSpaceHook({}); }
};

QString unzipFailure(const QString& zip, const QString& description) {
    // UnZipFile's failure prompt: a fixed lead-in, the archive path, a blank line written as two
    // CRLFs, and the reason in brackets.
    return "Σημειώθηκε σφάλμα κατά τη αποσυμπίεση του αρχείου: " + zip + "\r\n\r\n[" + description + "]";
}

// The user nobody's id, as another user; 0 when there is none.
uid_t nobody() {
    const passwd* pw = ::getpwnam("nobody");
    // The callers treat 0 as no such user.
    return pw ? pw->pw_uid : 0;
}

bool chownTree(const QString& path, uid_t uid) {
    // The list starts with the folder itself, so the root of the tree changes owner too.
    QStringList all{path};
    QDirIterator it(path, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) all << it.next();
    for (const QString& p : all)
        if (::lchown(QFile::encodeName(p).constData(), uid, gid_t(-1)) != 0) return false;
    return true;
}

QStringList prompts() {
    QStringList out;
    // The prompts come back in the order the message boxes were shown.
    for (const MsgBoxHook::Shown& s : MsgBoxHook::Log()) out << s.prompt;
    return out;
}
}  // namespace

// QTest runs these private slots in declaration order. Each name_data slot fills the rows for the
// slot with the same name but no suffix.
class TestZip : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { App::SetTitle(QStringLiteral("Kessbo")); }
    // Runs after every test, including a failed one. A 40,000-byte free-space answer left behind
    // would otherwise make later tests split or refuse.
    void cleanup() { KessboPlaces::SetFreeSpaceHook({}); }

    // Blocks deflated apart and joined form one stream that inflates to the input, whatever the
    // input's length against the block size.
    void parallelDeflateRoundTrip_data() {
        QTest::addColumn<QByteArray>("input");
        // Even empty input must give a valid final block, or inflateRaw reports the stream as
        // incomplete.
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("one byte") << QByteArray("x");
        // An exact multiple of the block size, so the last block is full and no short tail is
        // left.
        QTest::newRow("exactly four blocks") << registerLike(4 * 65536);
        // Nine full blocks and a 17-byte tail block.
        QTest::newRow("blocks and a bit") << registerLike(9 * 65536 + 17);
        // Random data does not shrink, so this row exercises blocks that cannot compress.
        QTest::newRow("incompressible") << noise(3 * 65536 + 5);
    }
    void parallelDeflateRoundTrip() {
        QFETCH(QByteArray, input);
        QBuffer in(&input);
        in.open(QIODevice::ReadOnly);
        QByteArray raw;
        QBuffer out(&raw);
        out.open(QIODevice::WriteOnly);
        DeflateOptions o;
        // 64 KiB blocks matching the row sizes above, spread over four threads.
        o.blockSize = 65536;
        o.threads = 4;
        const DeflateResult r = ParallelDeflate(in, input.size(), out, o);
        QVERIFY(r.ok());
        QCOMPARE(r.inSize, qint64(input.size()));
        QCOMPARE(r.outSize, qint64(raw.size()));
        // The CRC must equal the CRC of the whole input computed in one pass, however the blocks
        // were split.
        QCOMPARE(r.crc,
                 quint32(crc32(0, reinterpret_cast<const Bytef*>(input.constData()), uInt(input.size()))));
        bool ok = false;
        QCOMPARE(inflateRaw(raw, &ok), input);
        QVERIFY(ok);
    }

    // Priming each block with the one before keeps the size next to one deflate of the whole.
    void parallelDeflateCompressesAsWell() {
        // 4 MiB of register-like text in 128 KiB blocks gives 32 blocks.
        QByteArray input = registerLike(4 << 20);
        QBuffer in(&input);
        in.open(QIODevice::ReadOnly);
        QByteArray raw;
        QBuffer out(&raw);
        out.open(QIODevice::WriteOnly);
        DeflateOptions o;
        o.blockSize = 128 * 1024;
        QVERIFY(ParallelDeflate(in, input.size(), out, o).ok());
        // compressBound only sizes the buffer. compress2 then overwrites whole with the real
        // level-9 output size.
        uLongf whole = compressBound(uLong(input.size()));
        QByteArray single(qsizetype(whole), Qt::Uninitialized);
        QCOMPARE(compress2(reinterpret_cast<Bytef*>(single.data()), &whole,
                           reinterpret_cast<const Bytef*>(input.constData()), uLong(input.size()), 9),
                 Z_OK);
        // Up to 1% over is allowed. Against a single stream of 1,000,000 bytes, the parallel
        // output may reach 1,010,000.
        QVERIFY2(double(raw.size()) <= double(whole) * 1.01,
                 qPrintable(QStringLiteral("%1 against %2").arg(raw.size()).arg(whole)));
    }

    // The archive holds the one file by its name alone; an existing archive of the same name is
    // replaced whole; unpacking gives the file back.
    void zipAndUnzip() {
        AnswerQueues answers;
        QTemporaryDir dir;
        // A folder name with spaces and Greek letters checks that paths are passed whole and in
        // UTF-8.
        const QString folder = dir.filePath("Φάκελος με κενά");
        QDir().mkpath(folder + "/out");
        const QString source = folder + "/μητρώο.bak";
        const QByteArray data = registerLike(3 << 20);
        QVERIFY(writeFile(source, data));
        const QString zip = folder + "/Prot-2024-02-03_090507.zip";
        // A non-archive already at the target name. The unzip -t check below only passes if
        // ZipFile replaced it completely.
        QVERIFY(writeFile(zip, "not an archive"));

        cls_Zip z;
        QVERIFY(z.ZipFile(source, zip, "   "));  // blanks only: no password
        QVERIFY(MsgBoxHook::Log().isEmpty());
        QByteArray out;
        // -tq tests every entry quietly, and exit code 0 means no error or warning.
        QCOMPARE(run("unzip", {"-tq", zip}, &out), 0);
        // -Z1 prints only the entry names, so this checks that the single entry carries no folder
        // part.
        QCOMPARE(run("unzip", {"-Z1", zip}, &out), 0);
        QCOMPARE(QString::fromUtf8(out.trimmed()), QStringLiteral("μητρώο.bak"));
        QCOMPARE(run("unzip", {"-Zv", zip}, &out), 0);
        QVERIFY(out.simplified().contains("file security status: not encrypted"));
        const qint64 size = QFileInfo(zip).size();
        // The summary ratio is 100 minus the size as a percentage of the input, rounded. 3,145,728
        // bytes packed to 314,573 gives 90.
        const int ratio = int(std::lround(100.0 - 100.0 * double(size) / double(data.size())));
        QCOMPARE(z.ZipInfo(), cls_Zip::SummaryText(size, ratio));
        // No temporary left, nor the private folder the archive was written in.
        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), 3);

        cls_Zip u;
        QVERIFY(u.UnZipFile(zip, folder + "/out", ""));
        QCOMPARE(readFile(folder + "/out/μητρώο.bak"), data);
    }

    // A password (blanks around it dropped) encrypts the archive; unpacking needs the same one.
    void password() {
        AnswerQueues answers;
        QTemporaryDir dir;
        QDir().mkpath(dir.filePath("out"));
        const QString source = dir.filePath("Prot.bak");
        const QByteArray data = registerLike(200000);
        QVERIFY(writeFile(source, data));
        const QString zip = dir.filePath("Prot.zip");
        cls_Zip z;
        // On failure, the first prompt shown is printed as the reason.
        QVERIFY2(z.ZipFile(source, zip, "  Μυστικό 1 "), qPrintable(prompts().value(0)));
        QByteArray out;
        QCOMPARE(run("unzip", {"-Zv", zip}, &out), 0);
        QVERIFY(!out.simplified().contains("file security status: not encrypted"));
        // A wrong password must fail with exactly one prompt and write nothing into out.
        QVERIFY(!cls_Zip().UnZipFile(zip, dir.filePath("out"), "λάθος"));
        QCOMPARE(prompts().size(), 1);
        QVERIFY(prompts().at(0).endsWith("[Λάθος κωδικός πρόσβασης.]"));
        QVERIFY(QDir(dir.filePath("out")).entryList(QDir::Files | QDir::Hidden).isEmpty());
        // The archive was made with blanks around the password and is opened without them, so
        // ZipFile must have dropped them.
        QVERIFY(cls_Zip().UnZipFile(zip, dir.filePath("out"), "Μυστικό 1"));
        QCOMPARE(readFile(dir.filePath("out/Prot.bak")), data);
    }

    void summaryText_data() {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<int>("ratio");
        QTest::addColumn<QString>("text");
        // Sizes are shown in KiB with two decimals and a comma. 512 / 1024 gives 0,50.
        QTest::newRow("512 bytes") << qint64(512) << 83 << "Μέγεθος σε KBytes: 0,50 -Ποσοστό συμπίεσης: 83%";
        QTest::newRow("nothing") << qint64(0) << 0 << "Μέγεθος σε KBytes: 0,00 -Ποσοστό συμπίεσης: 0%";
        // 1,234,567,890 / 1024 = 1,205,632.705, shown with dots between thousands as 1.205.632,71.
        QTest::newRow("grouped") << qint64(1234567890) << 91
                                 << "Μέγεθος σε KBytes: 1.205.632,71 -Ποσοστό συμπίεσης: 91%";
    }
    void summaryText() {
        QFETCH(qint64, bytes);
        QFETCH(int, ratio);
        QFETCH(QString, text);
        QCOMPARE(cls_Zip::SummaryText(bytes, ratio), text);
    }

    void failuresReported_data() {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("description");
        QTest::newRow("no source") << "source"
                                   << "Το αρχείο προέλευσης δεν βρέθηκε.";
        QTest::newRow("no target folder") << "target"
                                          << "Ο φάκελος προορισμού δεν υπάρχει.";
        QTest::newRow("relative target") << "relative"
                                         << "Ο φάκελος προορισμού δεν υπάρχει.";
        QTest::newRow("target others could rename in") << "open"
                                                       << "Δεν επιτρέπεται η εγγραφή στον φάκελο προορισμού.";
    }
    void failuresReported() {
        QFETCH(QString, what);
        QFETCH(QString, description);
        AnswerQueues answers;
        QTemporaryDir dir;
        QString source = dir.filePath("a.bak");
        QVERIFY(writeFile(source, "data"));
        QString zip = dir.filePath("a.zip");
        if (what == "source") source = dir.filePath("missing.bak");
        if (what == "target") zip = dir.filePath("no/a.zip");
        // Without a leading slash this is a relative path on Unix, and its folder A: does not
        // exist, so it gets the same message as a missing folder.
        if (what == "relative") zip = "A:/a.zip";
        if (what == "open") {
            QVERIFY(QDir().mkpath(dir.filePath("open")));
            // mkpath applies the umask, so the folder is opened to all explicitly. Any user could
            // then rename files in it.
            QCOMPARE(::chmod(QFile::encodeName(dir.filePath("open")).constData(), 0777), 0);
            zip = dir.filePath("open/a.zip");
        }
        cls_Zip z;
        QVERIFY(!z.ZipFile(source, zip, ""));
        // Exactly one prompt, using the creation lead-in rather than unzipFailure's.
        QCOMPARE(prompts(), QStringList{"Σημειώθηκε σφάλμα κατά τη δημιουργία του αρχείου: " + zip +
                                        "\r\n\r\n[" + description + "]"});
        QCOMPARE(MsgBoxHook::Log().at(0).icon(), int(vb::vbCritical));
        // After a failure, ZipInfo reports zero bytes and a zero ratio.
        QCOMPARE(z.ZipInfo(), cls_Zip::SummaryText(0, 0));
        // A refused target must not even keep temporaries.
        if (what == "open")
            QVERIFY(
                QDir(dir.filePath("open")).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    }

    // An archive that is unsafe or too large is refused with its reason, before or while it is
    // unpacked: nothing of it lands in the folder or outside it, and what was there stays.
    void unzipRefuses_data() {
        QTest::addColumn<QList<Stored>>("entries");
        QTest::addColumn<qint64>("freeSpace");
        QTest::addColumn<QString>("description");
        // "few inodes" mounts a tiny file system over out. An empty value plants nothing.
        QTest::addColumn<QString>("plant");  // "link": out/linkdir links to a folder beside it
        const QString outside = "Το αρχείο ZIP περιέχει όνομα που βγαίνει έξω από τον φάκελο προορισμού.";
        const QByteArray text("secret");
        QTest::newRow("parent folder")
            << QList<Stored>{{"../escaped.txt", text}} << qint64(-1) << outside << QString();
        QTest::newRow("parent inside a path")
            << QList<Stored>{{"a/../../escaped.txt", text}} << qint64(-1) << outside << QString();
        QTest::newRow("absolute name")
            << QList<Stored>{{"@ABS@/escaped.txt", text}} << qint64(-1) << outside << QString();
        QTest::newRow("absolute, back slashes")
            << QList<Stored>{{"\\escaped.txt", text}} << qint64(-1) << outside << QString();
        QTest::newRow("drive letter")
            << QList<Stored>{{"C:escaped.txt", text}} << qint64(-1) << outside << QString();
        QTest::newRow("symbolic link")
            << QList<Stored>{{"keep.txt", "NEW"}, {"link", "@ABS@/escaped.txt", 0120777}} << qint64(-1)
            << "Το αρχείο ZIP περιέχει συμβολικό σύνδεσμο, που δεν αποσυμπιέζεται." << QString();
        const QString special = "Το αρχείο ZIP περιέχει συσκευή, FIFO ή socket, που δεν αποσυμπιέζεται.";
        QTest::newRow("character device")
            << QList<Stored>{{"dev", "", 020666}} << qint64(-1) << special << QString();
        QTest::newRow("block device")
            << QList<Stored>{{"dev", "", 060666}} << qint64(-1) << special << QString();
        QTest::newRow("FIFO") << QList<Stored>{{"fifo", "", 010666}} << qint64(-1) << special << QString();
        QTest::newRow("socket") << QList<Stored>{{"socket", "", 0140666}} << qint64(-1) << special
                                << QString();
        const QString tooLarge = "Το περιεχόμενο του αρχείου ZIP είναι δυσανάλογα μεγάλο για το μέγεθός του.";
        // More than deflate can pack into the archive's size, as entries sharing their data state.
        QTest::newRow("bomb") << QList<Stored>{{"a.bak", QByteArray(1 << 20, '\0'), 0100600, false,
                                                1LL << 31}}
                              << qint64(-1) << tooLarge << QString();
        // 2^63-1 + 2^63-1 + 2 wraps to 0 in a signed 64-bit total.
        QTest::newRow("sizes that wrap") << QList<Stored>{{"a", "a", 0100600, false, INT64_MAX},
                                                          {"b", "b", 0100600, false, INT64_MAX},
                                                          {"c", "cc", 0100600, false, 2}}
                                         << qint64(-1) << tooLarge << QString();
        QTest::newRow("a size beyond 63 bits")
            << QList<Stored>{{"a", "a", 0100600, false, -2}} << qint64(-1) << tooLarge << QString();
        const QString conflict =
            "Το αρχείο ZIP περιέχει ονόματα που συγκρούονται μεταξύ τους ή με τον φάκελο προορισμού "
            "(διπλό όνομα, «.», αρχείο στη θέση φακέλου).";
        QTest::newRow("duplicate name")
            << QList<Stored>{{"a.txt", "1"}, {"a.txt", "2"}} << qint64(-1) << conflict << QString();
        QTest::newRow("a \".\" entry") << QList<Stored>{{".", "x"}} << qint64(-1) << conflict << QString();
        QTest::newRow("a \".\" in a path")
            << QList<Stored>{{"a/./b", "x"}} << qint64(-1) << conflict << QString();
        QTest::newRow("a file where a folder stands")
            << QList<Stored>{{"a", "x"}, {"a/b", "y"}} << qint64(-1) << conflict << QString();
        QTest::newRow("a folder where a file stands")
            << QList<Stored>{{"a/b", "y"}, {"a", "x"}} << qint64(-1) << conflict << QString();
        QTest::newRow("a folder over a file of the target")
            << QList<Stored>{{"new.txt", "n"}, {"keep.txt/x", "y"}} << qint64(-1) << conflict << QString();
        const QString control = "Το αρχείο ZIP περιέχει όνομα με χαρακτήρες ελέγχου.";
        QTest::newRow("escape sequence")
            << QList<Stored>{{"a\x1b]0;owned\x07.txt", "x"}} << qint64(-1) << control << QString();
        QTest::newRow("new line") << QList<Stored>{{"a\nb.txt", "x"}} << qint64(-1) << control << QString();
        // U+202E reverses the display order, so the name would appear to end in something other
        // than .exe.
        QTest::newRow("right-to-left override") << QList<Stored>{{QString::fromUtf8("a\u202Etxt.exe"), "x"}}
                                                << qint64(-1) << control << QString();
        QTest::newRow("line separator")
            << QList<Stored>{{QString::fromUtf8("a\u2028b.txt"), "x"}} << qint64(-1) << control << QString();
        QTest::newRow("paragraph separator")
            << QList<Stored>{{QString::fromUtf8("a\u2029b.txt"), "x"}} << qint64(-1) << control << QString();
        const QString tooDeep =
            "Το αρχείο ZIP περιέχει διαδρομή πολύ βαθιά ή πολύ μεγάλη για τον φάκελο προορισμού "
            "(πάνω από 255 φακέλους, 4095 byte μαζί με τον φάκελο ή 255 byte σε ένα όνομα).";
        // Each keep.txt row shows that a valid entry ahead of the bad one is not unpacked either.
        QTest::newRow("2,100 folders deep")
            << QList<Stored>{{"keep.txt", "NEW"}, {QString("a/").repeated(2100) + "x", "x"}} << qint64(-1)
            << tooDeep << QString();
        // 256 levels is one more than the limit, even though the path is only about 513 bytes
        // long.
        QTest::newRow("256 folders deep, a short path")
            << QList<Stored>{{"keep.txt", "NEW"}, {QString("a/").repeated(256) + "x", "x"}} << qint64(-1)
            << tooDeep << QString();
        // 21 folders of 200 bytes plus their slashes already take 4,221 bytes, beyond 4095
        // whatever the target path is.
        QTest::newRow("4,221 bytes, 21 folders deep")
            << QList<Stored>{{"keep.txt", "NEW"}, {QString(QString(200, 'b') + "/").repeated(21) + "x", "x"}}
            << qint64(-1) << tooDeep << QString();
        // Alpha takes two bytes in UTF-8, so 128 of them make a 256-byte name, one more than
        // allowed.
        QTest::newRow("a name of 256 bytes")
            << QList<Stored>{{"keep.txt", "NEW"}, {"d/" + QString(128, QChar(0x3B1)), "x"}} << qint64(-1)
            << tooDeep << QString();
        QTest::newRow("a link in the target")
            << QList<Stored>{{"keep2.txt", "NEW"}, {"linkdir/x", "secret"}} << qint64(-1)
            << "Στον φάκελο προορισμού υπάρχει συμβολικός σύνδεσμος στη θέση ενός φακέλου του αρχείου ZIP, "
               "που δεν ακολουθείται."
            << "link";
        QTest::newRow("a link in the target, as a folder entry")
            << QList<Stored>{{"linkdir/", ""}, {"linkdir/x", "secret"}} << qint64(-1)
            << "Στον φάκελο προορισμού υπάρχει συμβολικός σύνδεσμος στη θέση ενός φακέλου του αρχείου ZIP, "
               "που δεν ακολουθείται."
            << "link";
        // Room by the count of bytes, but not for the files themselves.
        QTest::newRow("disk full while unpacking")
            << QList<Stored>{{"a", "1"}, {"b", "2"}, {"c", "3"}, {"d", "4"}} << qint64(-1)
            << "Δεν υπάρχει αρκετός ελεύθερος χώρος στο δίσκο."
            << "few inodes";
        QTest::newRow("more than the free space")
            << QList<Stored>{{"keep.txt", "NEW"}, {"b.bak", registerLike(200000)}} << qint64(100000)
            << "Δεν υπάρχει αρκετός ελεύθερος χώρος στο δίσκο." << QString();
        // The second entry fails only once it is unpacked: the first was unpacked already.
        QTest::newRow("damaged after a good one")
            << QList<Stored>{{"keep.txt", "NEW"}, {"sub/b.bak", registerLike(50000), 0100600, true}}
            << qint64(-1) << "Το αρχείο δεν είναι έγκυρο αρχείο ZIP." << QString();
        QTest::newRow("more data than it says")
            << QList<Stored>{{"keep.txt", "NEW"}, {"b.bak", registerLike(50000), 0100600, false, 1000}}
            << qint64(-1) << "Το αρχείο δεν είναι έγκυρο αρχείο ZIP." << QString();
        QTest::newRow("less data than it says")
            << QList<Stored>{{"keep.txt", "NEW"}, {"b.bak", registerLike(5000), 0100600, false, 9000}}
            << qint64(-1) << "Το αρχείο δεν είναι έγκυρο αρχείο ZIP." << QString();
    }
    void unzipRefuses() {
        QFETCH(QList<Stored>, entries);
        QFETCH(qint64, freeSpace);
        QFETCH(QString, description);
        QFETCH(QString, plant);
        AnswerQueues answers;
        QTemporaryDir dir;
        const QString out = dir.filePath("out");
        QDir().mkpath(out);
        const QByteArray outPath = QFile::encodeName(out);
        // Mounting needs privileges, so without them the row is skipped with the reason instead of
        // failing.
        if (plant == "few inodes" &&
            ::mount("tmpfs", outPath.constData(), "tmpfs", MS_NOSUID | MS_NODEV, "size=1m,nr_inodes=5") != 0)
            QSKIP(qPrintable("no small file system can be mounted here: " + qt_error_string(errno)));
        // The guard detaches the mount on every exit, including the early return of a failed
        // QVERIFY. MNT_DETACH lets it go even while still busy.
        const auto unmount = qScopeGuard([&] {
            if (plant == "few inodes") ::umount2(outPath.constData(), MNT_DETACH);
        });
        // Every row checks that this file survives a refused archive unchanged.
        QVERIFY(writeFile(out + "/keep.txt", "OLD"));
        if (plant == "link") {
            QVERIFY(QDir().mkpath(dir.filePath("elsewhere")));
            QVERIFY(QFile::link(dir.filePath("elsewhere"), out + "/linkdir"));
        }
        // The substitution happens here because the path of the temporary folder is only known
        // now.
        for (Stored& e : entries) {
            e.name.replace("@ABS@", dir.path());
            e.data.replace("@ABS@", dir.path().toUtf8());
        }
        const QString zip = dir.filePath("evil.zip");
        QVERIFY(writeFile(zip, craftArchive(entries)));
        const int listed = run("unzip", {"-l", zip});
        // Exit 1 is unzip's warning code, given when names are too long for it. Either way the
        // archive must be readable, so refusals come from UnZipFile's own checks.
        QVERIFY(listed == 0 || listed == 1);  // a readable archive (1: names cut to unzip's 4 KiB)
        // Only rows with a non-negative free space set the hook. cleanup removes it afterwards.
        if (freeSpace >= 0) KessboPlaces::SetFreeSpaceHook([freeSpace](const QString&) { return freeSpace; });

        cls_Zip z;
        QVERIFY(!z.UnZipFile(zip, out, ""));
        QCOMPARE(prompts(), QStringList{unzipFailure(zip, description)});
        // Unpacking failures are shown with icon 0, unlike ZipFile's critical icon.
        QCOMPARE(MsgBoxHook::Log().at(0).icon(), 0);
        QCOMPARE(readFile(out + "/keep.txt"), QByteArray("OLD"));
        QStringList expected{"evil.zip", "out", "out/keep.txt"};
        if (plant == "link")
            expected = QStringList{"elsewhere", "evil.zip", "out", "out/keep.txt", "out/linkdir"};
        // The whole temporary folder is compared, which shows that nothing landed outside out (no
        // escaped.txt) and no private folder was left.
        QCOMPARE(filesUnder(dir.path()), expected);
    }

    // Kessbo's own archive of a register whose pages are mostly free (a large delete, no VACUUM)
    // packs near deflate's limit, hundreds of times: it is unpacked whole, not taken for a bomb.
    void unzipOwnArchiveOfFreePages() {
        AnswerQueues answers;
        QTemporaryDir dir;
        const QString reg = dir.filePath("register.bak");
        {
            // A named connection that is closed and goes out of scope inside the block. This lets
            // removeDatabase drop it without a connection still in use.
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "freepages");
            db.setDatabaseName(reg);
            QVERIFY(db.open());
            QSqlQuery q(db);
            QVERIFY(q.exec("CREATE TABLE t(b BLOB)"));
            // zeroblob writes 40,000,000 zero bytes into the database pages.
            QVERIFY(q.exec("INSERT INTO t VALUES (zeroblob(40000000)), ('kept')"));
            // The delete leaves those pages on the free list. Without VACUUM the file keeps its
            // size, checked next.
            QVERIFY(q.exec("DELETE FROM t WHERE length(b) > 100"));
            q.finish();
            db.close();
        }
        QSqlDatabase::removeDatabase("freepages");
        QVERIFY(QFileInfo(reg).size() > 40000000);
        const QString zip = dir.filePath("register.zip");
        cls_Zip z;
        QVERIFY(z.ZipFile(reg, zip, ""));
        const double ratio = double(QFileInfo(reg).size()) / double(QFileInfo(zip).size());
        // A ratio above 500 shows the archive packs far more tightly than ordinary data, yet
        // UnZipFile below must still accept it.
        QVERIFY2(ratio > 500, qPrintable(QString::number(ratio)));
        const QString out = dir.filePath("out");
        QVERIFY(QDir().mkpath(out));
        cls_Zip u;
        QVERIFY(u.UnZipFile(zip, out, ""));
        QVERIFY(prompts().isEmpty());
        const QStringList unpacked = filesUnder(out);
        // Exactly one file comes out, identical to the register.
        QCOMPARE(unpacked.size(), 1);
        QVERIFY(readFile(out + "/" + unpacked.first()) == readFile(reg));
    }

    // Unpacked files come back no more open than they were stored, within the user's mask; what
    // they replace is replaced whole.
    void unzipModes() {
        AnswerQueues answers;
        // With umask 022, group and others lose write permission on anything created.
        UsualUmask mask;
        QTemporaryDir dir;
        const QString out = dir.filePath("out");
        QDir().mkpath(out);
        QVERIFY(writeFile(out + "/open.txt", "OLD"));
        const QString zip = dir.filePath("modes.zip");
        // Modes stored as 0600, 0666, set-user-id 04755, and 0, which is how writers without Unix
        // modes leave the attributes.
        QVERIFY(writeFile(zip, craftArchive({{"private.bak", "p", 0100600},
                                             {"open.txt", "o", 0100666},
                                             {"run/script", "s", 0104755},
                                             {"dos.txt", "d", 0}})));
        cls_Zip z;
        QVERIFY(z.UnZipFile(zip, out, ""));
        QVERIFY(MsgBoxHook::Log().isEmpty());
        QCOMPARE(filesUnder(out), (QStringList{"dos.txt", "open.txt", "private.bak", "run", "run/script"}));
        // The existing OLD file is replaced by the archive's content.
        QCOMPARE(readFile(out + "/open.txt"), QByteArray("o"));
        QCOMPARE(int(FileModes::ModeOf(out + "/private.bak")), 0600);
        // 0666 stored, minus the umask's 022, gives 0644.
        QCOMPARE(int(FileModes::ModeOf(out + "/open.txt")), 0644);
        QCOMPARE(int(FileModes::ModeOf(out + "/run/script")), 0755);  // never set-user-id
        // An entry with no stored mode falls back to private 0600.
        QCOMPARE(int(FileModes::ModeOf(out + "/dos.txt")), 0600);
        // A folder created for an entry is made 0700.
        QCOMPARE(int(FileModes::ModeOf(out + "/run")), 0700);
    }

    // A file of the archive where a folder stands: refused, the folder and what it holds kept.
    void unzipKeepsFolders() {
        AnswerQueues answers;
        QTemporaryDir dir;
        const QString out = dir.filePath("out");
        QDir().mkpath(out + "/docs");
        QVERIFY(writeFile(out + "/docs/precious.txt", "KEEP"));
        QVERIFY(writeFile(out + "/keep.txt", "OLD"));
        const QString zip = dir.filePath("f.zip");
        // docs is a file in the archive where the target has a folder. Even keep.txt, listed
        // before it, must not be replaced.
        QVERIFY(writeFile(zip, craftArchive({{"keep.txt", "NEW"}, {"docs", "file now"}})));
        cls_Zip z;
        QVERIFY(!z.UnZipFile(zip, out, ""));
        QCOMPARE(prompts().size(), 1);
        QCOMPARE(filesUnder(out), (QStringList{"docs", "docs/precious.txt", "keep.txt"}));
        QCOMPARE(readFile(out + "/docs/precious.txt"), QByteArray("KEEP"));
        QCOMPARE(readFile(out + "/keep.txt"), QByteArray("OLD"));
    }

    // The deepest and the longest paths that may be unpacked are, and no private folder is left.
    void unzipLongestPaths_data() {
        QTest::addColumn<bool>("deep");
        QTest::newRow("255 folders deep") << true;
        QTest::newRow("4095 bytes with the folder") << false;
    }
    void unzipLongestPaths() {
        QFETCH(bool, deep);
        AnswerQueues answers;
        QTemporaryDir dir;
        const QString out = dir.filePath("out");
        QVERIFY(QDir().mkpath(out));
        // 255 levels of "a/", exactly the deepest allowed, followed by the file x.
        QString name = QString("a/").repeated(255) + "x";
        if (!deep) {
            // room is 4095 minus the canonical target path and its slash. With a 40-byte target,
            // room is 4054: (4053) / 201 gives 20 folders, which take 4020 bytes, and 34 c's fill
            // the rest.
            const qsizetype room = 4095 - (QFileInfo(out).canonicalFilePath().toUtf8().size() + 1);
            name = QString(QString(200, 'b') + "/").repeated((room - 1) / 201);
            name += QString(room - name.size(), 'c');
        }
        const QString zip = dir.filePath("a.zip");
        QVERIFY(writeFile(zip, craftArchive({{name, "deep"}})));
        QVERIFY2(cls_Zip().UnZipFile(zip, out, ""), qPrintable(prompts().value(0)));
        QCOMPARE(readFile(out + "/" + name), QByteArray("deep"));
        // Only the top folder of the name is left, so no private folder of the unpacking remains.
        QCOMPARE(QDir(out).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{deep ? QString("a") : QString(200, 'b')});
    }

    // An archive that states one byte more than the ceiling of 1100 times its own size is taken
    // for a bomb; one at the ceiling is not (its data, shorter than it states, is then damaged).
    void unzipCeiling_data() {
        QTest::addColumn<qint64>("beyond");
        QTest::addColumn<QString>("description");
        QTest::newRow("one byte over")
            << qint64(1) << "Το περιεχόμενο του αρχείου ZIP είναι δυσανάλογα μεγάλο για το μέγεθός του.";
        QTest::newRow("at the ceiling") << qint64(0) << "Το αρχείο δεν είναι έγκυρο αρχείο ZIP.";
    }
    void unzipCeiling() {
        QFETCH(qint64, beyond);
        QFETCH(QString, description);
        AnswerQueues answers;
        QTemporaryDir dir;
        // A stated size of 0 at first, used only to measure the archive.
        QList<Stored> entries{{"a.bak", QByteArray(1 << 20, '\0'), 0100600, false, 0}};
        // The stated size takes the same bytes whatever it is.
        const qint64 size = craftArchive(entries).size();
        // For a 1,000-byte archive, the ceiling is 1,100,000 bytes and one byte over is 1,100,001.
        entries[0].declared = 1100 * size + beyond;
        const QByteArray archive = craftArchive(entries);
        // Confirms that the stated size did not change the archive's length, so the ceiling was
        // computed from the right size.
        QCOMPARE(archive.size(), size);
        const QString zip = dir.filePath("a.zip");
        QVERIFY(writeFile(zip, archive));
        QVERIFY(QDir().mkpath(dir.filePath("out")));
        QVERIFY(!cls_Zip().UnZipFile(zip, dir.filePath("out"), ""));
        QCOMPARE(prompts(), QStringList{unzipFailure(zip, description)});
        // Neither the bomb nor the damaged archive leaves anything in out.
        QVERIFY(filesUnder(dir.filePath("out")).isEmpty());
    }

    // A target in which another user may rename (or in a folder above it), or a folder of another
    // user's in it that would receive files, is refused before anything is written; a folder open
    // to all with the sticky bit (as /tmp) takes the files into folders of the user's own.
    void unzipWhereOthersMayRename_data() {
        QTest::addColumn<int>("mode");
        // An empty value changes only the target's mode.
        QTest::addColumn<QString>("others");  // "owner", "group" of the target, or the folder "above" it
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("refused");
        QTest::newRow("0777") << 0777 << ""
                              << "new.txt" << true;
        QTest::newRow("0775, a group of another user's") << 0775 << "group"
                                                         << "new.txt" << true;
        QTest::newRow("another user's") << 0755 << "owner"
                                        << "new.txt" << true;
        QTest::newRow("a folder above open to all") << 0755 << "above"
                                                    << "new.txt" << true;
        // A 1777 target is accepted when the entry goes into a new folder, which is created and
        // owned by the user.
        QTest::newRow("1777, a new folder") << 01777 << ""
                                            << "new/x.txt" << false;
        // theirs already exists and belongs to nobody. Writing into it, or below it, is refused
        // even under the sticky bit.
        QTest::newRow("1777, into another user's folder") << 01777 << ""
                                                          << "theirs/x.txt" << true;
        QTest::newRow("1777, below another user's folder") << 01777 << ""
                                                           << "theirs/sub/x.txt" << true;
    }
    void unzipWhereOthersMayRename() {
        QFETCH(int, mode);
        QFETCH(QString, others);
        QFETCH(QString, entry);
        QFETCH(bool, refused);
        const passwd* pw = ::getpwnam("nobody");
        // Changing ownership to another user needs root, and the user nobody must exist.
        if (::geteuid() != 0 || !pw) QSKIP("needs root and the user nobody");
        const uid_t uid = pw->pw_uid;
        const gid_t gid = pw->pw_gid;
        AnswerQueues answers;
        QTemporaryDir dir;
        const QString out = dir.filePath("out");
        QVERIFY(QDir().mkpath(out + "/theirs/sub"));
        QVERIFY(writeFile(out + "/keep.txt", "OLD"));
        // theirs and theirs/sub belong to nobody in every row.
        QVERIFY(chownTree(out + "/theirs", uid));
        const QByteArray outPath = QFile::encodeName(out);
        if (others == "owner") QCOMPARE(::chown(outPath.constData(), uid, gid_t(-1)), 0);
        if (others == "group") QCOMPARE(::chown(outPath.constData(), uid_t(-1), gid), 0);
        // The parent of the target, rather than the target itself, is opened to everyone.
        if (others == "above") QCOMPARE(::chmod(QFile::encodeName(dir.path()).constData(), 0777), 0);
        // The mode is set after the ownership changes, so the row's mode is the one in force.
        QCOMPARE(::chmod(outPath.constData(), mode_t(mode)), 0);
        const QString zip = dir.filePath("a.zip");
        QVERIFY(writeFile(zip, craftArchive({{"keep.txt", "NEW"}, {entry, "x"}})));
        cls_Zip z;
        // UnZipFile returns true exactly when the row expects acceptance.
        QCOMPARE(z.UnZipFile(zip, out, ""), !refused);
        if (!refused) {
            QCOMPARE(filesUnder(out), (QStringList{"keep.txt", "new", "new/x.txt", "theirs", "theirs/sub"}));
            // The new folder belongs to the effective user, not to whoever owns the target.
            QCOMPARE(QFileInfo(out + "/new").ownerId(), ::geteuid());
            return;
        }
        QCOMPARE(prompts(),
                 QStringList{unzipFailure(
                     zip,
                     "Ο φάκελος προορισμού, ένας φάκελος πάνω από αυτόν ή ένας φάκελός του που θα "
                     "δεχόταν αρχεία ανήκει σε άλλον χρήστη ή επιτρέπει σε άλλους χρήστες (μέλη της "
                     "ομάδας του, καταχώριση ACL, όλους) να σβήνουν και να αντικαθιστούν αρχεία "
                     "του: ένας άλλος χρήστης θα μπορούσε να αντικαταστήσει όσα αποσυμπιέζονται. "
                     "Επιλέξτε φάκελο που μόνο εσείς μπορείτε να γράψετε.")});
        // Refusal happens before anything is written: no new.txt, and keep.txt is unchanged.
        QCOMPARE(filesUnder(out), (QStringList{"keep.txt", "theirs", "theirs/sub"}));
        QCOMPARE(readFile(out + "/keep.txt"), QByteArray("OLD"));
    }

    // Another user renames a private folder of the unpacking away and puts a folder of theirs, or
    // a link to a folder of root's, under its name: the files go on through the folders held
    // open, nothing of theirs is unpacked, and nothing outside the target is moved or removed.
    void unzipPrivateFolderSwapped_data() {
        // true swaps the folder the files are unpacked into, false swaps the folder replaced files
        // are set aside in.
        QTest::addColumn<bool>("stage");  // else the folder of replaced files
        QTest::addColumn<bool>("link");
        QTest::newRow("unpacked files, their folder") << true << false;
        QTest::newRow("unpacked files, a link to root's folder") << true << true;
        QTest::newRow("replaced files, their folder") << false << false;
        QTest::newRow("replaced files, a link to root's folder") << false << true;
    }
    void unzipPrivateFolderSwapped() {
        QFETCH(bool, stage);
        QFETCH(bool, link);
        AnswerQueues answers;
        QTemporaryDir dir;
        const QString out = dir.filePath("out"), roots = dir.filePath("roots"),
                      moved = dir.filePath("out/.moved");
        QVERIFY(QDir().mkpath(out));
        QVERIFY(QDir().mkpath(roots + "/sub"));
        QVERIFY(writeFile(out + "/keep.txt", "OLD"));
        // What a walk by name would unpack, or remove as replaced files ("0" is the first's name).
        const QStringList planted{"keep.txt", "0", "sub/new.txt", "extra.txt"};
        for (const QString& f : planted) QVERIFY(writeFile(roots + "/" + f, "ROOT'S"));
        const QString zip = dir.filePath("a.zip");
        QVERIFY(writeFile(zip, craftArchive({{"keep.txt", "NEW"}, {"sub/new.txt", "new"}})));
        QString swapped;
        // The hook receives the private folder paths during unpacking and swaps one of them out by
        // renaming it.
        ZipUnpacker::SetStagedHook([&](const QString& stageFolder, const QString& aside) {
            swapped = stage ? stageFolder : aside;
            // If the rename fails, nothing is planted, and the !swapped.isEmpty() check alone
            // shows the hook ran.
            if (!QFile::rename(swapped, moved)) return;
            if (link) {
                QFile::link(roots, swapped);
                return;
            }
            QDir().mkpath(swapped + "/sub");
            for (const QString& f : planted) writeFile(swapped + "/" + f, "THEIRS");
            // The planted folder is given to nobody so that it really is another user's. This only
            // works as root, and its result is ignored.
            if (nobody() != 0) chownTree(swapped, nobody());
        });
        const auto unhook = qScopeGuard([] { ZipUnpacker::SetStagedHook({}); });
        cls_Zip z;
        // The swap must not stop the unpacking. The files keep going through the folders that are
        // still open.
        QVERIFY2(z.UnZipFile(zip, out, ""), qPrintable(prompts().value(0)));
        QVERIFY(!swapped.isEmpty());
        QCOMPARE(readFile(out + "/keep.txt"), QByteArray("NEW"));
        QCOMPARE(readFile(out + "/sub/new.txt"), QByteArray("new"));
        // extra.txt is only in the planted folders, so finding it in out would mean one of them
        // was followed.
        QVERIFY(!QFileInfo::exists(out + "/extra.txt"));
        // Root's folder keeps every planted file and its content. Nothing there was moved or
        // removed.
        QCOMPARE(filesUnder(roots), (QStringList{"0", "extra.txt", "keep.txt", "sub", "sub/new.txt"}));
        for (const QString& f : planted) QCOMPARE(readFile(roots + "/" + f), QByteArray("ROOT'S"));
        if (!link)
            for (const QString& f : planted) QCOMPARE(readFile(swapped + "/" + f), QByteArray("THEIRS"));
    }

    // More files than the process may hold descriptors (the usual limit of 1024) are unpacked.
    void unzipMoreFilesThanDescriptors() {
        AnswerQueues answers;
        QTemporaryDir dir;
        QList<Stored> entries;
        // 1100 entries in one folder, more than the 1024 descriptors allowed below.
        for (int i = 0; i < 1100; ++i)
            entries << Stored{QStringLiteral("f/%1.txt").arg(i), QByteArray::number(i)};
        const QString zip = dir.filePath("many.zip"), out = dir.filePath("out");
        QVERIFY(writeFile(zip, craftArchive(entries)));
        QVERIFY(QDir().mkpath(out));
        rlimit saved{};
        QCOMPARE(::getrlimit(RLIMIT_NOFILE, &saved), 0);
        // The soft limit drops to 1024, or stays lower if it already was. The hard limit is kept
        // so the saved value can be restored.
        const rlimit usual{std::min<rlim_t>(1024, saved.rlim_cur), saved.rlim_max};
        QCOMPARE(::setrlimit(RLIMIT_NOFILE, &usual), 0);
        bool unpacked = false;
        {
            // The limit is restored as the block ends, before the checks below run.
            const auto restore = qScopeGuard([&] { ::setrlimit(RLIMIT_NOFILE, &saved); });
            unpacked = cls_Zip().UnZipFile(zip, out, "");
        }
        QVERIFY2(unpacked, qPrintable(prompts().value(0)));
        // All 1100 files must come out, so descriptors are not held for every file at once.
        QCOMPARE(filesUnder(out + "/f").size(), 1100);
        QCOMPARE(readFile(out + "/f/1099.txt"), QByteArray("1099"));
    }

    // An archive written where an older one or a link stands: the older one's mode never reaches
    // the new one or its temporaries, and a link is replaced, its target left as it was.
    void archiveReplacesWhatStandsInItsPlace_data() {
        QTest::addColumn<bool>("link");
        QTest::newRow("older archive") << false;
        QTest::newRow("link") << true;
    }
    void archiveReplacesWhatStandsInItsPlace() {
        QFETCH(bool, link);
        AnswerQueues answers;
        UsualUmask mask;
        QTemporaryDir dir;
        const QString source = dir.filePath("src/Prot.bak"), zip = dir.filePath("zip/Prot.zip");
        const QString other = dir.filePath("other.txt");
        QDir().mkpath(dir.filePath("src"));
        QDir().mkpath(dir.filePath("zip"));
        QVERIFY(writeFile(source, registerLike(3 << 20)));
        // The source is private, while what already stands at the archive's name is 0644.
        QCOMPARE(::chmod(QFile::encodeName(source).constData(), 0600), 0);
        QVERIFY(writeFile(other, "OTHER"));
        QCOMPARE(::chmod(QFile::encodeName(other).constData(), 0644), 0);
        if (link) {
            // The archive name is a link to other, a file outside the zip folder.
            QVERIFY(QFile::link(other, zip));
        } else {
            QVERIFY(QFile::copy(other, zip));
            // Explicit 0644, so the older archive's mode differs from the source's.
            QCOMPARE(::chmod(QFile::encodeName(zip).constData(), 0644), 0);
        }
        QMap<QString, int> seen;
        cls_Zip z;
        // Progress is called while the archive is written. Each call takes a snapshot of every
        // file's mode in the zip folder.
        z.Progress = [&](qint64, qint64) { recordModes({dir.filePath("zip")}, &seen); };
        QVERIFY(z.ZipFile(source, zip, ""));
        // What stood at the name keeps its own mode until the new archive replaces it whole.
        for (auto it = seen.cbegin(); it != seen.cend(); ++it)
            if (it.key() != "Prot.zip") QVERIFY2(it.value() == 0600, qPrintable(it.key()));
        // The link itself is replaced by the archive. Its target keeps its mode and content.
        QVERIFY(!QFileInfo(zip).isSymLink());
        QCOMPARE(int(FileModes::ModeOf(zip)), 0600);
        QCOMPARE(int(FileModes::ModeOf(other)), 0644);
        QCOMPARE(readFile(other), QByteArray("OTHER"));
        QCOMPARE(run("unzip", {"-tq", zip}), 0);
    }

    // With the usual umask 022, the archive, its temporaries and its entry are as private as the
    // file they hold; a file shared with its group gives its group the archive too.
    void archiveModes_data() {
        QTest::addColumn<int>("sourceMode");
        QTest::addColumn<bool>("group");
        QTest::addColumn<int>("archiveMode");
        QTest::newRow("private") << 0600 << false << 0600;
        // Others lose their read bit on the archive but the group keeps its own, so 0644 becomes
        // 0640.
        QTest::newRow("read by others too") << 0644 << false << 0640;
        QTest::newRow("shared with its group") << 0660 << true << 0660;
        QTest::newRow("read by its group") << 0640 << true << 0640;
    }
    void archiveModes() {
        QFETCH(int, sourceMode);
        QFETCH(bool, group);
        QFETCH(int, archiveMode);
        AnswerQueues answers;
        UsualUmask mask;
        QTemporaryDir dir;
        const QString source = dir.filePath("src/Prot.bak");
        QDir().mkpath(dir.filePath("src"));
        QDir().mkpath(dir.filePath("zip"));
        QVERIFY(writeFile(source, registerLike(3 << 20)));
        QCOMPARE(::chmod(QFile::encodeName(source).constData(), mode_t(sourceMode)), 0);
        const gid_t gid = 65534;  // nogroup: not this user's own
        // A group other than the user's own, set on the source for the rows that share with a
        // group.
        if (group) QCOMPARE(::chown(QFile::encodeName(source).constData(), uid_t(-1), gid), 0);
        const QString zip = dir.filePath("zip/Prot.zip");

        QMap<QString, int> seen;
        cls_Zip z;
        // Both folders are watched, so temporaries created beside the source count too.
        z.Progress = [&](qint64, qint64) { recordModes({dir.filePath("src"), dir.filePath("zip")}, &seen); };
        QVERIFY(z.ZipFile(source, zip, ""));
        // The source itself is not a temporary and keeps its own row mode.
        seen.remove("Prot.bak");
        QVERIFY(seen.size() >= 2);  // the deflated stream and libzip's file were seen while written
        for (auto it = seen.cbegin(); it != seen.cend(); ++it)
            QVERIFY2(it.value() == 0600, qPrintable(it.key()));
        QCOMPARE(int(FileModes::ModeOf(zip)), archiveMode);
        // The archive takes the source's group exactly in the rows that set it.
        QCOMPARE(QFileInfo(zip).groupId() == gid, group);
        QByteArray listing;
        QCOMPARE(run("zipinfo", {zip}, &listing), 0);
        const QString expected = QStringLiteral("-rw-------");
        QString shown = expected;
        // Turns sourceMode into zipinfo's letters. Bit 0 of the string is the owner's read bit,
        // mode bit 8, so 0640 gives -rw-r-----. The entry keeps the source's full mode even when
        // the archive file is made more private.
        for (int bit = 0; bit < 9; ++bit)
            shown[1 + bit] =
                (sourceMode >> (8 - bit)) & 1 ? QStringLiteral("rwxrwxrwx").at(bit) : QLatin1Char('-');
        // " unx " shows that the entry was stored as made on Unix, which is where its mode is read
        // from.
        QVERIFY2(listing.contains(QByteArray(shown.toLatin1() + " ")) && listing.contains(" unx "),
                 listing.constData());
    }

    // An archive larger than the removable disk: one volume per disk, each asked for; the
    // volumes join into an archive that unpacks to the file.
    void splitOverSmallDisks() {
        SmallFloppy disk;
        const QString floppy = disk.floppy;
        const QString zip = floppy + "/Prot-2024-02-03_090507.zip";

        // Each volume, and each while it is written, is the owner's alone, whatever the umask.
        UsualUmask mask;
        // The source is set to 0600 so that every volume is expected to be 0600 as well.
        QVERIFY(QFile(disk.source).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        QMap<QString, int> seen;
        cls_Zip z;
        z.Progress = [&](qint64, qint64) { recordModes({floppy}, &seen); };
        QVERIFY(z.ZipFile(disk.source, zip, ""));
        // The first volume was seen while written, in a private folder on its disk.
        QVERIFY(!seen.keys()
                     .filter(QRegularExpression("^\\.kessbo-zip-\\w{6}/Prot-2024-02-03_090507\\.z01$"))
                     .isEmpty());
        // A final snapshot adds the volumes in their end places to what Progress saw.
        recordModes({floppy}, &seen);
        for (auto it = seen.cbegin(); it != seen.cend(); ++it)
            QVERIFY2(it.value() == 0600, qPrintable(it.key()));
        const QString ask = QStringLiteral("Tοποθετήστε την δισκέτα %1 στο drive Α: και πατήστε ΟΚ");
        // Three prompts, one per disk, each asked before its volume is written.
        QCOMPARE(prompts(), (QStringList{ask.arg(1), ask.arg(2), ask.arg(3)}));
        QCOMPARE(MsgBoxHook::Log().at(0).icon(), int(vb::vbInformation));
        QCOMPARE(MsgBoxHook::Log().at(0).buttonSet(), int(vb::vbOKCancel));
        // Volumes are named .z01 and .z02, and the last one takes the .zip name. No hidden file is
        // left.
        QCOMPARE(QDir(floppy).entryList(QDir::Files | QDir::Hidden),
                 (QStringList{"Prot-2024-02-03_090507.z01", "Prot-2024-02-03_090507.z02",
                              "Prot-2024-02-03_090507.zip"}));
        for (const QString& f : QDir(floppy).entryList(QDir::Files))
            QVERIFY(QFileInfo(floppy + "/" + f).size() <= 40000);

        QByteArray out;
        const QString joined = disk.dir.filePath("joined.zip");
        // zip -s 0 joins the volumes into one ordinary archive, which unzip then tests and
        // extracts.
        QCOMPARE(run("zip", {"-s", "0", zip, "--out", joined}, &out), 0);
        QCOMPARE(run("unzip", {"-tq", joined}, &out), 0);
        QCOMPARE(run("unzip", {"-p", joined, "Prot.bak"}, &out), 0);
        QVERIFY(out == disk.data);
        qint64 total = 0;
        for (const QString& f : QDir(floppy).entryList(QDir::Files))
            total += QFileInfo(floppy + "/" + f).size();
        // The ratio is 100 minus the total as a percent of 100,000 bytes, floored at 0. Noise
        // grows slightly: 100,600 bytes gives -0.6, which rounds to -1 and is shown as 0.
        QCOMPARE(z.ZipInfo(),
                 cls_Zip::SummaryText(total, std::max(0, int(std::lround(100.0 - total / 1000.0)))));
    }

    // Cancel at the second disk: nothing of the archive stays, and the abort is reported.
    void splitCancelled() {
        SmallFloppy disk;
        const QString zip = disk.floppy + "/Prot.zip";
        // The first disk is accepted and the second cancelled, so the third prompt is the error.
        MsgBoxHook::QueueAnswer(vb::vbOK);
        MsgBoxHook::QueueAnswer(vb::vbCancel);
        cls_Zip z;
        QVERIFY(!z.ZipFile(disk.source, zip, ""));
        QCOMPARE(prompts().size(), 3);
        QCOMPARE(prompts().at(2), "Σημειώθηκε σφάλμα κατά τη δημιουργία του αρχείου: " + zip +
                                      "\r\n\r\n[Η διαδικασία διακόπηκε από τον χρήστη.]");
        // No volume, hidden or not, remains on the disk.
        QVERIFY(QDir(disk.floppy).entryList(QDir::Files | QDir::Hidden).isEmpty());
        // The source folder holds only the source, so no temporaries were left there either.
        QCOMPARE(QDir(disk.dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"Prot.bak"});
    }

    // A fixed disk without room is no reason to split: the archive is written whole (or fails).
    void noSplitOnFixedDisks() {
        AnswerQueues answers;
        TempSettings settings;
        QTemporaryDir dir;
        // The same free space as SmallFloppy, but no disk folder is stored in the settings, so
        // this folder is not treated as a removable disk.
        KessboPlaces::SetFreeSpaceHook([](const QString&) { return qint64(40000); });
        const QString source = dir.filePath("Prot.bak");
        QVERIFY(writeFile(source, noise(100000)));
        cls_Zip z;
        QVERIFY(z.ZipFile(source, dir.filePath("Prot.zip"), ""));
        // No disk was asked for.
        QVERIFY(MsgBoxHook::Log().isEmpty());
        QCOMPARE(run("unzip", {"-tq", dir.filePath("Prot.zip")}), 0);
    }
};

// QTEST_MAIN creates the application object and runs every TestZip slot.
QTEST_MAIN(TestZip)
#include "tst_zip.moc"
