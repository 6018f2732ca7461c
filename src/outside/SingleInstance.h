#pragma once

#include <QString>
#include <memory>

class UserFolder;

// Detects a running copy of a program for this user: a lock file that the running copy holds
// locked, in a folder only this user can write, so that no other user can plant one: the runtime
// folder when it is this user's alone, else the state folder ($XDG_STATE_HOME/Protocol, else
// ~/.local/state/Protocol, made 0700 for this user).
class SingleInstance {
public:
    explicit SingleInstance(const QString& programName);
    ~SingleInstance();
    // True when another copy holds the lock; this copy takes the lock when it is free. Where no
    // folder of this user's alone can be had, no copy is seen: no one can stop the program then.
    bool PrevInstance();
    // This copy holds the lock (false also where no lock could be taken at all).
    bool Holds() const { return m_fd >= 0; }

private:
    QByteArray m_name;
    std::unique_ptr<UserFolder> m_folder;
    int m_fd = -1;
};
