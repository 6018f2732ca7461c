#pragma once

#include <QByteArray>
#include <QStringList>

// Folders below a folder held open, reached part by part through descriptors and never through a
// link, so that no name another user renames or plants on the way is followed. The last folder
// reached stays open for the next call: besides the root, at most two descriptors are held,
// however deep the folders or many the calls.
class FolderWalk {
public:
    // Open's result for a folder another user could rename in, or one of theirs.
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

    // A new folder of this user's alone in `parent`, named `prefix` and six random letters: its
    // descriptor (-1 with errno) and its name.
    static int MakePrivate(int parent, const QByteArray& prefix, QByteArray* name);
    // Removes the empty folder `name` of `parent` only while it is still the folder `held`: what
    // another user put under its name is left alone.
    static bool RemoveIfSame(int parent, const QByteArray& name, int held);

private:
    void release();

    int m_root;
    int m_fd = -1;
    QStringList m_path;  // of m_fd
    QStringList m_made;
};
