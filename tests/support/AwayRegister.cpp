#include "AwayRegister.h"

#include <QFile>

#include "Err.h"
#include "RegisterDatabase.h"

AwayRegister::AwayRegister(const QString& backendTag, const RegisterSchema::Options& options) {
    if (backendTag == QLatin1String("sqlite")) {
        m_db = std::make_unique<TestDatabase>(Backend::SQLite);
        if (!createRegister(*m_db, options)) {
            m_error = QStringLiteral("register schema could not be created");
            return;
        }
        m_conn = m_db->conn();
        m_file = m_conn->DatabaseName();
        return;
    }
    m_skipped = OwnCluster::unavailable();
    if (!m_skipped.isEmpty()) return;
    m_cluster = std::make_unique<OwnCluster>();
    if (!m_cluster->init() || !m_cluster->start()) {
        m_error = QStringLiteral("the test's own cluster did not start");
        return;
    }
    m_conn = m_cluster->openRegister(&m_error, options);
    Err().Clear();
}

AwayRegister::~AwayRegister() {
    // Calls it left on the connection must not outlive it.
    if (m_conn) m_conn->ClearFault();
    if (m_away) comeBack();
}

bool AwayRegister::goAway() {
    if (!m_conn || m_away) return false;
    if (m_cluster) {
        m_away = m_cluster->stop(QStringLiteral("immediate"));
        return m_away;
    }
    // The open handle would go on reading the moved file: it is dropped at the next statement.
    if (!QFile::rename(m_file, m_file + QStringLiteral(".away"))) return false;
    m_conn->InjectFault(1, Connection::Fault::DropConnection);
    m_away = true;
    return true;
}

bool AwayRegister::comeBack() {
    if (!m_away) return false;
    m_away = false;
    if (m_cluster) return m_cluster->start();
    m_conn->ClearFault();
    return QFile::rename(m_file + QStringLiteral(".away"), m_file);
}

void AwayRegister::goAwayAfterCommit() {
    if (!m_conn) return;
    if (m_cluster) {
        m_conn->InjectCall(1, Connection::Point::Commit,
                           [this] { m_conn->InjectCall(1, Connection::Point::Any, [this] { goAway(); }); });
        return;
    }
    // The commit still goes through the open handle; the point after it drops it.
    m_conn->InjectCall(1, Connection::Point::Commit, [this] { goAway(); });
}
