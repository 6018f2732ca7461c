#pragma once

#include <sys/types.h>

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class FolderWalk;
class PrivateFolder;
struct zip;

// Unpacks a whole archive into a folder for the zip component. Every entry is judged before
// anything is written; the files are unpacked into a private folder inside the target and moved
// into place through folders held open from their creation, never by name, so that neither a
// failure nor another user can leave the target otherwise than as it was or fully unpacked.
class ZipUnpacker {
public:
    ZipUnpacker(QString archive, QString target, QString password);
    ~ZipUnpacker();
    ZipUnpacker(const ZipUnpacker&) = delete;
    ZipUnpacker& operator=(const ZipUnpacker&) = delete;

    // A ZipComponent result code; the bytes unpacked and the archive's compressed bytes.
    int Run(qint64* output, qint64* inSize);

    // Tests: called once the files are in the private folder `stage` and the folder for replaced
    // files `aside` is made, before anything is moved into the target.
    static void SetStagedHook(std::function<void(const QString& stage, const QString& aside)> hook);

private:
    struct Item {
        quint64 index;
        QStringList folders;  // the folders it lies in
        QString name;
        bool folder;
        qint64 size;
        mode_t mode;
        bool staged = false;  // its file lies in the private folder
    };
    struct Move {
        qsizetype item;
        QByteArray displaced;  // the replaced file's name in the folder aside
    };

    int judge(zip* za, quint64* total, qint64* inSize);
    int unpack(zip* za, qint64* output);
    int moveIntoPlace();
    void undo();
    void clean();

    QString m_archive, m_target, m_password;
    QString m_realTarget;  // the target's path without links
    mode_t m_umask = 022;
    QList<Item> m_items;
    QList<Move> m_moves;
    int m_targetFd = -1;
    std::unique_ptr<PrivateFolder> m_stage, m_aside;  // the unpacked files; the files they replace
    std::unique_ptr<FolderWalk> m_targetWalk, m_stageWalk;
};
