#pragma once

#include <QByteArray>
#include <QPair>
#include <QSet>
#include <QStringList>
#include <functional>

// Folders below a folder held open, reached part by part through descriptors and never through a
// link, so that no name another user renames or plants on the way is followed. The last folder
// reached stays open for the next call: besides the root, at most two descriptors are held,
// however deep the folders or many the calls.
class FolderWalk {
public:
    // Open's result for a folder found on the way that Trusted refused, or one made that is not
    // this user's.
    static constexpr int Unsafe = -2;

    explicit FolderWalk(int root);  // the root stays the caller's
    ~FolderWalk();
    FolderWalk(const FolderWalk&) = delete;
    FolderWalk& operator=(const FolderWalk&) = delete;

    // The folder `parts` below the root, held by the walk until the next call; -1 with errno
    // (ELOOP: a link on the way, ENOTDIR: a file), or Unsafe. With `create`, missing folders are
    // made (this user's alone), and remembered for RemoveMade.
    int Open(const QStringList& parts, bool create = false);
    // Removes the entry `name` of the folder `parts` (a folder when `folder`); false with errno.
    bool Remove(const QStringList& parts, const QString& name, bool folder);
    // Removes the folders Open made, the deepest first (those still empty).
    void RemoveMade();

    // Judges each folder found on the way (held at `fd`, the parts of its path below the root),
    // once; none is judged without it.
    std::function<bool(int fd, const QStringList& path)> Trusted;

private:
    void release();

    int m_root;
    int m_fd = -1;
    QStringList m_path;  // of m_fd
    QStringList m_made;
    QSet<QPair<quint64, quint64>> m_trusted;  // device and inode
};
