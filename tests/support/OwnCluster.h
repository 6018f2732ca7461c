#pragma once

#include <sys/types.h>

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

#include "RegisterSchema.h"

#include "Watchdog.h"

class Connection;

// A PostgreSQL cluster of the test's own in a temporary folder, to stop and start under a running
// connection (the shared cluster of PROTOCOL_TEST_PG is never stopped). As root the cluster
// belongs to postgres, as scripts/test makes its own. A watchdog process stops the cluster and
// removes its folder when the test process dies in any way (a kill, an abort, a sanitizer halt).
class OwnCluster {
public:
    OwnCluster();
    ~OwnCluster();
    OwnCluster(const OwnCluster&) = delete;
    OwnCluster& operator=(const OwnCluster&) = delete;
    // Why it cannot run here; empty when it can.
    static QString unavailable();
    bool init();
    // Starts on a free port, the same one again after a stop.
    bool start();
    // "fast" lets the sessions end; "immediate" kills the server as a crash would.
    bool stop(const QString& mode = QStringLiteral("fast"));
    // From the next start on, every log-in needs its password (scram-sha-256).
    bool requirePasswords();
    // ConnStr of its "postgres" database (user postgres, no password).
    QString connStr() const;
    // A connection to that database holding a new register; null, with the reason, when the
    // connection or the register cannot be made.
    std::shared_ptr<Connection> openRegister(QString* error,
                                             const RegisterSchema::Options& options = {}) const;
    QString folder() const { return m_dir.path(); }
    // The folder of the port locks, shared by every run on the machine whatever its TMPDIR.
    static QString lockFolder();

private:
    QString data() const;
    bool run(const QString& program, const QStringList& args) const;
    // Sends a line to the watchdog; true when what it did succeeded.
    bool ask(const QString& line) const;
    bool startWatchdog();
    QTemporaryDir m_dir;
    int m_port = 0;
    bool m_started = false;
    // Runs the cluster's commands and holds its port's lock (while the cluster is stopped too, so
    // that another test's cluster never takes the port); the end of its input, at our exit, makes it stop the cluster
    // and remove the folder.
    Watchdog m_watchdog;
    mutable bool m_outOfStep = false;  // a reply did not come in time
};
