#pragma once

#include <QString>

// A folder only this user can write: the user's own, with no write for group or others (with an
// access list, the group bits are its mask, so no entry of it can write either). It is held open,
// and names in it are looked up from the held folder, never again through its path, which another
// user might change meanwhile.
class UserFolder {
public:
    // "$XDG_STATE_HOME/Protocol" (a relative XDG_STATE_HOME is ignored), else
    // "~/.local/state/Protocol": the state the programs keep for their user.
    static QString StatePath();

    // Holds the folder at `path`; `create` makes it, for this user alone (0700), with any missing
    // parents. A folder that is another user's or that others may write is not held.
    UserFolder(const QString& path, bool create);
    ~UserFolder();
    UserFolder(const UserFolder&) = delete;
    UserFolder& operator=(const UserFolder&) = delete;

    bool IsHeld() const { return m_fd >= 0; }
    // The held folder's descriptor, for the *at() calls; -1 when it is not held.
    int Fd() const { return m_fd; }
    QString Path() const { return m_path; }

private:
    QString m_path;
    int m_fd = -1;
};
