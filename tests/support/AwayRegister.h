#pragma once

#include <QString>
#include <memory>

#include "Connection.h"
#include "OwnCluster.h"
#include "RegisterSchema.h"
#include "TestDatabase.h"

// A register that goes away under its running connection and comes back: SQLite's file moved
// aside, or a PostgreSQL cluster of the test's own stopped as a crash stops it. While it is away
// the connection's next statement finds it gone and cannot open it again.
class AwayRegister {
public:
    // backendTag: "sqlite" or "postgresql".
    explicit AwayRegister(const QString& backendTag, const RegisterSchema::Options& options = {});
    ~AwayRegister();
    AwayRegister(const AwayRegister&) = delete;
    AwayRegister& operator=(const AwayRegister&) = delete;
    // Why it cannot run here (the test skips); empty when it can.
    QString skipped() const { return m_skipped; }
    // Null, with error(), when the register could not be made.
    ConnectionPtr conn() const { return m_conn; }
    QString error() const { return m_error; }
    bool goAway();
    bool comeBack();
    // The next commit reaches the register, which goes away right after it, before anything else.
    void goAwayAfterCommit();

private:
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<OwnCluster> m_cluster;
    ConnectionPtr m_conn;
    QString m_skipped, m_error, m_file;
    bool m_away = false;
};
