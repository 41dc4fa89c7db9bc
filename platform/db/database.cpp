/*
 * Wraps a shared DbConnection as the catalogue object callers use: most instance methods first
 * check IsOpen, answer a closed database with dbErrObjectClosed, and keep the outcome in
 * lastError_ for LastError(). Opening and creating go through DbConnection::Open. Compact works on
 * a connection of its own: it attaches the target, then copies either with the engine's export or
 * row by row through SalvageInto. Transactions are plain BEGIN, COMMIT and ROLLBACK texts run on
 * the connection.
 */
#include "database.h"

#include "connection.h"
#include "engine.h"
#include "filecheck.h"
#include "salvage.h"

#include <QFile>

namespace tv {

namespace {

// Makes an SQL string literal by doubling each single quote, so it's becomes 'it''s'.
QString sqlText(const QString& s)
{
    QString r = s;
    r.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + r + QLatin1Char('\'');
}

} // namespace

// path_ is a copy of its own, so Name() still answers after Close.
Database::Database(std::shared_ptr<DbConnection> connection)
    : connection_(std::move(connection)), path_(connection_->Path())
{
}

// Closing here also closes the query definitions and recordsets, even those whose holders still
// share the connection.
Database::~Database() { Close(); }

std::shared_ptr<Database> Database::Create(const QString& path, const QByteArray& key, DbError* error)
{
    auto c = DbConnection::Open(path, key, true, error);
    return c ? std::shared_ptr<Database>(new Database(c)) : nullptr;
}

std::shared_ptr<Database> Database::Open(const QString& path, const QByteArray& key, DbError* error,
                                         bool readInBackground)
{
    auto c = DbConnection::Open(path, key, false, error, readInBackground);
    return c ? std::shared_ptr<Database>(new Database(c)) : nullptr;
}

DbError Database::Compact(const QString& source, const QString& target, const QByteArray& key, CompactReport* report,
                          const CompactOptions& options)
{
    // A local copy, because a plain compaction that meets damage switches to salvage further down.
    bool salvage = options.salvage;
    CompactReport own;
    // With no report given, a local one takes SalvageInto's counts; it is reset so that no earlier
    // counts remain.
    if (!report) report = &own;
    *report = {};
    DbError error;
    auto c = DbConnection::Open(source, key, false, &error);
    if (!c) return error;
    if (salvage) {
        // A source known damaged is only read: it is kept as the user had it, its log beside
        // it included, and whoever gives its name to the copy moves that log away with it.
        c->KeepUnwritten();
    } else {
        // A single-file journal first: no -wal or -shm file may stay beside a renamed catalogue.
        c->AllowWriting();
        error = c->RunPlain(QStringLiteral("PRAGMA journal_mode=DELETE"));
    }
    // The target path and the key are quoted as literals; the same text attaches the target again
    // after a failed export.
    const QString attach = QStringLiteral("ATTACH DATABASE %1 AS tv_compact KEY %2").arg(sqlText(target), sqlText(QString::fromUtf8(key)));
    if (!error) error = c->RunPlain(attach);
    if (!error) {
        if (!salvage) error = c->RunPlain(QStringLiteral("SELECT sqlcipher_export('tv_compact')"));
        // The engine's copy stops at the first page it cannot read (and names no number for
        // it): a damaged file is copied row by row into a new target instead, which also
        // counts what it kept.
        if (!salvage && error && IsDamageError(QuickCheckHandle(c->Handle()))
            && !c->RunPlain(QStringLiteral("DETACH DATABASE tv_compact")) && QFile::remove(target)) {
            // Reached only when the export failed, the quick check on the source handle found
            // damage, and the target was detached and removed: the fresh attach gives an empty
            // target, and salvage starts only if that attach succeeded.
            error = c->RunPlain(attach);
            salvage = !error;
        }
        if (salvage) error = SalvageInto(*c, options, *report);
        // Detaches even after a failed copy; its error counts only when the copy succeeded, so the
        // first failure is the one returned.
        const DbError detach = c->RunPlain(QStringLiteral("DETACH DATABASE tv_compact"));
        if (!error) error = detach;
    }
    // With salvage the connection was kept unwritten, so closing copies no log into the damaged
    // source.
    c->Close();
    return error;
}

bool Database::MayWrite(const QString& path) { return DbConnection::MayWrite(path); }

void Database::SetOpenReadOnly(bool on) { DbConnection::SetOpenReadOnly(on); }

void Database::SetReadInBackground(bool on)
{
    if (connection_) connection_->SetReadInBackground(on);
}

bool Database::IsOpen() const { return connection_ && connection_->IsOpen(); }

bool Database::IsReadOnly() const { return IsOpen() && connection_->IsReadOnly(); }

DbError Database::QuickCheck()
{
    if (!IsOpen()) return lastError_ = MakeDbError(dbErrObjectClosed);
    return lastError_ = connection_->QuickCheck();
}

// Gives -1 for a closed database, the same value as an unreadable version.
qint64 Database::DataVersion() { return IsOpen() ? connection_->DataVersion() : -1; }

DbError Database::CheckBeforeWriting(bool inBackground, std::function<void(const DbError&)> checked,
                                     WritesAfterCheck writes)
{
    if (!IsOpen()) return lastError_ = MakeDbError(dbErrObjectClosed);
    return connection_->CheckBeforeWriting(inBackground, std::move(checked), std::move(writes));
}

DbError Database::RunWrites(const WritesAfterCheck& writes)
{
    if (!IsOpen()) return lastError_ = MakeDbError(dbErrObjectClosed);
    return lastError_ = connection_->RunWrites(writes);
}

bool Database::Checking() const { return IsOpen() && connection_->Checking(); }

void Database::WaitForCheck()
{
    if (IsOpen()) connection_->WaitForCheck();
}

void Database::KeepUnwritten()
{
    if (IsOpen()) connection_->KeepUnwritten();
}

bool Database::IsDamaged() const { return IsOpen() && connection_->IsDamaged(); }

// A closed database reports an empty DbError, as if no damage had been found.
DbError Database::Damage() const { return IsOpen() ? connection_->Damage() : DbError{}; }

void Database::SetDamageHandler(std::function<void(const DbError&)> handler)
{
    if (IsOpen()) connection_->SetDamageHandler(std::move(handler));
}

DbError Database::StartWriting()
{
    if (!IsOpen()) return lastError_ = MakeDbError(dbErrObjectClosed);
    return lastError_ = connection_->StartWriting();
}

void Database::Close()
{
    if (connection_) connection_->Close();
}

DbError Database::Execute(const QString& sql)
{
    // Reset before the closed check, so RecordsAffected() reads 0 after any failure.
    recordsAffected_ = 0;
    if (!IsOpen()) return lastError_ = MakeDbError(dbErrObjectClosed);
    // The Jet text is translated through the connection's cache and run with no parameters; the
    // engine's change count lands in recordsAffected_.
    return lastError_ = connection_->Run(connection_->Translate(sql), {}, &recordsAffected_);
}

DbError Database::BeginTrans()
{
    if (!IsOpen()) return lastError_ = MakeDbError(dbErrObjectClosed);
    // An open transaction makes this a successful no-op, so a later batch joins the transaction
    // already running.
    if (InTransaction()) return lastError_ = {};
    return lastError_ = connection_->RunPlain(QStringLiteral("BEGIN"));
}

DbError Database::CommitTrans()
{
    if (!IsOpen()) return lastError_ = MakeDbError(dbErrObjectClosed);
    if (!InTransaction()) return lastError_ = {};
    // Rows written since damage was found stay out of the file.
    if (connection_->KeptUnwritten()) {
        // The rollback's own result is dropped; the caller always learns dbErrNotUpdatable here.
        connection_->RunPlain(QStringLiteral("ROLLBACK"));
        return lastError_ = MakeDbError(dbErrNotUpdatable);
    }
    return lastError_ = connection_->RunPlain(QStringLiteral("COMMIT"));
}

DbError Database::Rollback()
{
    if (!IsOpen()) return lastError_ = MakeDbError(dbErrObjectClosed);
    if (!InTransaction()) return lastError_ = {};
    return lastError_ = connection_->RunPlain(QStringLiteral("ROLLBACK"));
}

bool Database::InTransaction() const { return IsOpen() && connection_->InTransaction(); }

std::shared_ptr<QueryDef> Database::CreateQueryDef(const QString& name, const QString& sql)
{
    if (!IsOpen()) {
        lastError_ = MakeDbError(dbErrObjectClosed);
        return nullptr;
    }
    // The definition shares the connection, so closing the database closes it too; a text that
    // cannot be set leaves null with the error in lastError_.
    auto q = std::make_shared<QueryDef>(connection_, name);
    lastError_ = q->SetSQL(sql);
    return lastError_ ? nullptr : q;
}

std::shared_ptr<Recordset> Database::OpenRecordset(const QString& sql, int type, int options)
{
    // No open check here: Recordset::Open gets the connection as it is and writes any failure into
    // lastError_ itself.
    return Recordset::Open(connection_, sql, {}, type, options, &lastError_);
}

} // namespace tv
