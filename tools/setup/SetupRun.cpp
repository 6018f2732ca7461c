#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <memory>

#include "Connection.h"
#include "HeldFolder.h"
#include "PswFormat.h"
#include "Recordset.h"
#include "SettingsStore.h"
#include "SetupPlan.h"

namespace {

const QString kSection = QStringLiteral("\\Protocol");
const QFileDevice::Permissions kPrivate =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser;

bool failWith(QString* error, const QString& text) {
    *error = text;
    return false;
}

ConnectionPtr openConnection(const QString& provider, const QString& connStr, const QString& user,
                             const QString& password) {
    auto conn = std::make_shared<Connection>();
    conn->Provider = provider;
    conn->CommandTimeout = 0;  // making a database may take longer than a statement of the program
    conn->Open(connStr, user, password);
    return conn;
}

// The new database is built under a temporary name and put in place only when it is complete, so
// that a failure leaves neither a half-made database nor, with --force, a lost old one.
class DatabaseMaker {
public:
    virtual ~DatabaseMaker() = default;
    virtual bool connect(QString* error) = 0;
    virtual bool exists() = 0;
    // Creates the empty temporary database and opens it.
    virtual ConnectionPtr createTemporary(QString* error) = 0;
    virtual bool putInPlace(QString* error) = 0;
    virtual void removeTemporary() = 0;
    virtual void removeFinal() = 0;
};

class SqliteMaker final : public DatabaseMaker {
public:
    SqliteMaker(const SetupPlan& plan, const QString& work)
        : m_plan(plan),
          m_name(QFileInfo(plan.database).fileName()),
          m_folder(QFileInfo(plan.database).absolutePath()),
          m_temp(work + QStringLiteral("/register.db")) {}

    bool connect(QString* error) override {
        if (!m_folder.IsOpen())
            return failWith(error, QStringLiteral("cannot open the folder %1.").arg(m_folder.Path()));
        if (m_folder.EntryAt(m_name) == HeldFolder::Entry::Link)
            return failWith(error, HeldFolder::LinkRefusal(m_plan.database));
        return true;
    }
    bool exists() override { return m_folder.EntryAt(m_name) != HeldFolder::Entry::Missing; }

    // Built in the run's private folder: SQLite makes its journal, -wal and -shm files beside the
    // database by name, following links, and there no other user can plant one. The register's
    // folder (a group's, in a shared installation) only ever gets the finished file.
    ConnectionPtr createTemporary(QString* error) override {
        QFile file(m_temp);
        // Private before anything is written into it; SQLite gives its -wal and -shm files the
        // same mode. A shared installation opens it to its group afterwards (README).
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly) || !file.setPermissions(kPrivate)) {
            *error = QStringLiteral("cannot create %1: %2").arg(m_temp, file.errorString());
            return {};
        }
        file.close();
        ConnectionPtr conn = openConnection(
            m_plan.provider, QStringLiteral("server=localhost;database=%1;").arg(m_temp), {}, {});
        if (!conn->IsOpen()) *error = conn->LastErrorText();
        return conn;
    }

    bool putInPlace(QString* error) override {
        QFile built(m_temp);
        // Closed, the register is whole in its one file: a -wal left would hold part of it.
        if (QFileInfo::exists(m_temp + QStringLiteral("-wal")) || !built.open(QIODevice::ReadOnly))
            return failWith(error, QStringLiteral("the new register %1 was not closed.").arg(m_temp));
        const QByteArray data = built.readAll();
        // An old write-ahead log must never be played into the new register.
        if (!m_folder.Remove(m_name + QStringLiteral("-wal")) ||
            !m_folder.Remove(m_name + QStringLiteral("-shm")))
            return failWith(error, QStringLiteral("cannot remove the old database %1.").arg(m_plan.database));
        return m_folder.Replace(m_name, data, gid_t(-1), 0600, error);
    }
    void removeTemporary() override {
        for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
            QFile::remove(m_temp + suffix);
    }
    void removeFinal() override {
        for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
            m_folder.Remove(m_name + suffix);
    }

private:
    const SetupPlan& m_plan;
    QString m_name;
    HeldFolder m_folder;
    QString m_temp;
};

class PostgresMaker final : public DatabaseMaker {
public:
    explicit PostgresMaker(const SetupPlan& plan)
        : m_plan(plan), m_temp(plan.database + QStringLiteral("__setup")) {}

    bool connect(QString* error) override {
        // Databases are created and dropped from the server's maintenance database.
        m_server = openConnection(m_plan.provider, connStr(QStringLiteral("postgres")), m_plan.dbUser,
                                  m_plan.dbPassword);
        if (m_server->IsOpen()) return true;
        return failWith(error, QStringLiteral("cannot connect to the PostgreSQL server %1: %2")
                                   .arg(m_plan.server, m_server->LastErrorText()));
    }

    bool exists() override { return exists(m_plan.database); }

    ConnectionPtr createTemporary(QString* error) override {
        removeTemporary();
        // A UTF-8 ctype, or lower() and the Greek fold leave Greek letters alone.
        if (!m_server->Execute(QStringLiteral("CREATE DATABASE %1 ENCODING 'UTF8' LC_COLLATE 'C.UTF-8'"
                                              " LC_CTYPE 'C.UTF-8' TEMPLATE template0")
                                   .arg(quoted(m_temp)))) {
            *error = QStringLiteral("cannot create the database: ") + m_server->LastErrorText();
            return {};
        }
        ConnectionPtr conn =
            openConnection(m_plan.provider, connStr(m_temp), m_plan.dbUser, m_plan.dbPassword);
        if (!conn->IsOpen()) *error = conn->LastErrorText();
        return conn;
    }

    bool putInPlace(QString* error) override {
        if (exists(m_plan.database) &&
            !m_server->Execute(QStringLiteral("DROP DATABASE %1 WITH (FORCE)").arg(quoted(m_plan.database))))
            return failWith(error,
                            QStringLiteral("cannot drop the old database: ") + m_server->LastErrorText());
        if (!m_server->Execute(QStringLiteral("ALTER DATABASE %1 RENAME TO %2")
                                   .arg(quoted(m_temp), quoted(m_plan.database))))
            return failWith(error,
                            QStringLiteral("cannot rename the new database: ") + m_server->LastErrorText());
        return true;
    }
    void removeTemporary() override { drop(m_temp); }
    void removeFinal() override { drop(m_plan.database); }

private:
    QString connStr(const QString& database) const {
        return QStringLiteral("server=%1;database=%2;").arg(m_plan.server, database);
    }
    // Quoted, so that the name keeps the case that ConnStr gives it.
    static QString quoted(const QString& name) { return QLatin1Char('"') + name + QLatin1Char('"'); }
    bool exists(const QString& name) {
        Recordset rs;
        return rs.Open(QStringLiteral("SELECT 1 FROM pg_database WHERE datname = %1")
                           .arg(m_server->dialect().textLiteral(name)),
                       m_server) &&
               !rs.Eof();
    }
    void drop(const QString& name) {
        if (exists(name))
            m_server->Execute(QStringLiteral("DROP DATABASE %1 WITH (FORCE)").arg(quoted(name)));
    }

    const SetupPlan& m_plan;
    QString m_temp;
    ConnectionPtr m_server;
};

bool settingsWritable(QString* error) {
    const QFileInfo file(SettingsStore::MachineFile());
    const QString dir = file.absolutePath();
    const bool made = QDir().mkpath(dir);
    const HeldFolder folder(dir);
    const HeldFolder::Entry entry = folder.EntryAt(file.fileName());
    if (entry == HeldFolder::Entry::Link) return failWith(error, HeldFolder::LinkRefusal(file.filePath()));
    const bool ok =
        made && folder.IsOpen() && QFileInfo(dir).isWritable() &&
        (entry == HeldFolder::Entry::Missing || (entry == HeldFolder::Entry::File && file.isWritable()));
    return ok || failWith(error, QStringLiteral("cannot write the settings file %1.").arg(file.filePath()));
}

// The settings hold the database log-in: never readable by others, never writable by the group.
// A file made now is the owner's alone; one a shared installation opened to its group keeps that:
// the new file gets the group and mode of the file it replaces (never more than 0640). The file is
// drafted in the run's private folder through the settings store and put in place whole, so the
// log-in is never readable by others, not even for a moment, and no link is written through.
bool writeSettings(const SetupPlan& plan, const QString& work, QString* error) {
    const QFileInfo file(SettingsStore::MachineFile());
    const QString name = file.fileName();
    const HeldFolder folder(file.absolutePath());
    const QString failure = QStringLiteral("cannot write the settings file %1.").arg(file.filePath());
    const HeldFolder::Entry entry = folder.EntryAt(name);
    if (entry == HeldFolder::Entry::Link) return failWith(error, HeldFolder::LinkRefusal(file.filePath()));
    QByteArray current;
    gid_t group = gid_t(-1);
    mode_t mode = 0600;
    if (entry != HeldFolder::Entry::Missing) {
        struct stat st {};
        if (!folder.Read(name, &current, &st)) return failWith(error, failure);
        group = st.st_gid;
        mode = (st.st_mode & 0640) | 0600;
    }
    const QString draftPath = work + QStringLiteral("/machine.ini");
    QFile draft(draftPath);
    if (!draft.open(QIODevice::WriteOnly) || draft.write(current) != current.size())
        return failWith(error, failure);
    draft.close();
    QList<std::pair<QString, QString>> values{
        {QStringLiteral("Provider"), plan.provider},
        {QStringLiteral("ConnStr"), plan.connStr()},
        {QStringLiteral("L"), PswFormat::ComposeL(plan.dbUser, plan.dbPassword)}};
    if (plan.hasOrganisation) values.append({QStringLiteral("Logo1"), plan.organisation});
    if (plan.hasSecondHeading) values.append({QStringLiteral("Logo2"), plan.secondHeading});
    if (!SettingsStore::SaveValuesIn(draftPath, kSection, values) || !draft.open(QIODevice::ReadOnly))
        return failWith(error, failure);
    return folder.Replace(name, draft.readAll(), group, mode, error);
}

// The run's private folder, where files are drafted before they are put in place. No one else may
// rename it away and put a folder of theirs under its name: its parent must be root's or this
// user's, and open to others only with the sticky bit (as /tmp is).
bool privateWork(const QTemporaryDir& work, QString* error) {
    const QString parent = QFileInfo(work.path()).absolutePath();
    struct stat st {};
    const bool ok = work.isValid() && ::stat(QFile::encodeName(parent).constData(), &st) == 0 &&
                    (st.st_uid == 0 || st.st_uid == ::geteuid()) &&
                    ((st.st_mode & (S_IWGRP | S_IWOTH)) == 0 || (st.st_mode & S_ISVTX) != 0);
    return ok ||
           failWith(error, QStringLiteral("the temporary folder %1 is open to other users; set TMPDIR to "
                                          "a folder only root and this user can write.")
                               .arg(parent));
}

bool makeDatabase(const SetupPlan& plan, DatabaseMaker& maker, QString* error) {
    if (!maker.connect(error)) return false;
    if (maker.exists() && !plan.force)
        return failWith(
            error, QStringLiteral("the database %1 exists already; --force replaces it.").arg(plan.database));
    ConnectionPtr conn = maker.createTemporary(error);
    bool ok = conn && conn->IsOpen();
    if (ok) {
        ok = RegisterSchema::Create(conn, plan.schema, error) && RegisterSchema::UseWal(conn, error);
        if (!ok) *error = QStringLiteral("cannot create the register: ") + *error;
    }
    if (conn) conn->Close();
    if (ok) ok = maker.putInPlace(error);
    if (!ok) maker.removeTemporary();
    return ok;
}

QString describe(const SetupPlan& plan) {
    QString where = plan.database;
    if (plan.backend == Backend::PostgreSQL) where += QStringLiteral(" on ") + plan.server;
    return QStringLiteral("made the %1 register %2 (%3, supervisor %4)")
        .arg(plan.provider, where,
             plan.schema.preUpgrade ? QStringLiteral("schema before the upgrade")
                                    : QStringLiteral("current schema"),
             plan.schema.supervisorName);
}

}  // namespace

bool RunSetup(const SetupPlan& plan, QString* error, QString* summary) {
    const QTemporaryDir work;
    if (!privateWork(work, error)) return false;
    if (plan.writeSettings && !settingsWritable(error)) return false;
    QStringList done;
    std::unique_ptr<DatabaseMaker> maker;
    if (plan.makeDatabase) {
        if (plan.backend == Backend::PostgreSQL)
            maker = std::make_unique<PostgresMaker>(plan);
        else
            maker = std::make_unique<SqliteMaker>(plan, work.path());
        if (!makeDatabase(plan, *maker, error)) return false;
        done << describe(plan);
    }
    if (plan.writeSettings) {
        if (!writeSettings(plan, work.path(), error)) {
            // Settings that cannot name it would leave the new database unused.
            if (maker) maker->removeFinal();
            return false;
        }
        done << QStringLiteral("wrote the settings to %1").arg(SettingsStore::MachineFile());
    }
    *summary = done.join(QStringLiteral(" and "));
    return true;
}
