#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

// A folder of this user's alone, made inside a folder held open, where a file being written can be
// neither read nor swapped by another user; a finished file leaves it for the folder above through
// the two descriptors, never by name. Whatever is left in it goes with it.
class PrivateFolder {
public:
    PrivateFolder() = default;
    ~PrivateFolder();
    PrivateFolder(const PrivateFolder&) = delete;
    PrivateFolder& operator=(const PrivateFolder&) = delete;

    // Makes `prefix` and six random letters or digits inside the folder `parent` (a descriptor,
    // duplicated; `parentPath` is its path, for the names handed to libraries). False with errno;
    // Replaced() when what the name opened to was not this user's alone.
    bool Make(int parent, const QString& parentPath, const QByteArray& prefix);
    bool Replaced() const { return m_replaced; }
    int Fd() const { return m_fd; }
    QString Path() const { return m_path; }

    // A new file in it, open for reading and writing; -1 with errno.
    int Create(const QByteArray& name) const;
    // Moves the file into the folder above as `target`, replacing what stands there (a link too,
    // never followed), and makes the move durable. False with errno.
    bool MoveOut(const QByteArray& name, const QByteArray& target) const;

    // Called between making the folder and opening it; tests put another folder in its place.
    static std::function<void(const QString& path)>& AfterMake();

private:
    int m_parent = -1, m_fd = -1;
    QByteArray m_name;
    QString m_path;
    bool m_replaced = false;
};
