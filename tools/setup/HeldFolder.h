#pragma once

#include <sys/stat.h>

#include <QByteArray>
#include <QString>

// A folder that setup writes into, held open: every name in it is looked up from the held folder,
// never through a link, and every file is made anew under a random name (O_EXCL|O_NOFOLLOW), then
// renamed into place. So a link that another user who may write the folder planted is never
// followed, whatever the name.
class HeldFolder {
public:
    explicit HeldFolder(const QString& path);
    ~HeldFolder();
    HeldFolder(const HeldFolder&) = delete;
    HeldFolder& operator=(const HeldFolder&) = delete;

    bool IsOpen() const { return m_fd >= 0; }
    QString Path() const { return m_path; }

    enum class Entry { Missing, File, Link, Other };
    // What is at the name, the link itself for a link.
    Entry EntryAt(const QString& name) const;
    // The content and status of the regular file at the name; false for anything else.
    bool Read(const QString& name, QByteArray* data, struct stat* st) const;
    // A new file with the data, the group (gid_t(-1) keeps the writer's) and the mode, put in the
    // name's place whole: what was there (a link too) is replaced, never written through.
    bool Replace(const QString& name, const QByteArray& data, gid_t group, mode_t mode, QString* error) const;
    // Removes the name, a link itself and never what it points at; a missing name is no failure.
    bool Remove(const QString& name) const;

    // Setup's refusal of a link at a name it is to write.
    static QString LinkRefusal(const QString& path);

private:
    bool holds(const QByteArray& name, const struct stat& file) const;

    QString m_path;
    int m_fd = -1;
};
