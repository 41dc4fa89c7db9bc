#include "connection.h"

#include "backgroundreads.h"
#include "findtable.h"
#include "jetfunctions.h"
#include "nullkeys.h"
#include "openahead.h"
#include "pagecipher.h"
#include "pathscan.h"
#include "platform/runtime/variant.h"

#include "engine.h"
#include "enginecache.h"
#include "filecheck.h"
#include "filekind.h"

#include <QFileInfo>

#include <cstring>
#include <thread>
#include <QUrl>
#include <QRegularExpression>

namespace tv {

namespace {

// Bounds of the caches: the import runs one different duplicate query per file.
constexpr int kMaxTranslations = 512;
constexpr int kMaxStatements = 128;
// A second copy of the program on the same catalogue waits this long for the other's write to
// end before a statement fails with "database is locked".
constexpr int kBusyTimeoutMs = 5000;
// The log is copied into the file once it holds 10,000 pages (about 10 MB of the catalogues'
// 1 KB pages) rather than the engine's 1,000: an import commits its rows in batches, and every
// copy writes each page the batches touched since the last one and syncs the file twice, so a
// copy at every 1,000 pages wrote the same index pages over and over. Readers find pages in a
// log of that size as quickly.
constexpr int kWalPagesBeforeCopy = 10000;

QByteArray utf8(const QString& s) { return s.toUtf8(); }

// Opens `name` with `flags`, applies `key` and reads the schema: the first read of the file,
// where a wrong key shows. The handle stays open whatever the schema read gave; it is null
// only when the file could not be opened at all.
int openKeyed(const QByteArray& name, int flags, const QByteArray& key, bool writableSchema, sqlite3** db)
{
    int rc = sqlite3_open_v2(name.constData(), db, flags, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_close_v2(*db);
        *db = nullptr;
        return rc;
    }
    sqlite3_busy_timeout(*db, kBusyTimeoutMs);
    if (!key.isEmpty()) {
        UsePageCipher();
        sqlite3_key(*db, key.constData(), int(key.size()));
    }
    if (writableSchema) rc = sqlite3_exec(*db, "PRAGMA writable_schema=ON", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_exec(*db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    return rc;
}

// `db` once its setting up ended with `rc` SQLITE_OK; otherwise closed, with the error in `error`.
sqlite3* setUpOrClosed(sqlite3* db, int rc, DbError* error)
{
    if (rc != SQLITE_OK) {
        *error = DbError{rc, db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc))};
        sqlite3_close_v2(db);
        return nullptr;
    }
    *error = {};
    return db;
}

bool openReadOnly = false;

// The path search's table reads its ranges on handles of their own, opened as the companion's.
std::function<sqlite3*()> pathReader(const DbConnection::CompanionOpening& opening)
{
    return [opening] {
        DbError ignored;
        return DbConnection::OpenCompanion(opening, &ignored);
    };
}

// The functions and tables of the catalogue's SQL, alike on every handle that may run it.
int registerFunctions(sqlite3* db, const DbConnection::CompanionOpening& opening)
{
    int rc = RegisterJetFunctions(db);
    if (rc == SQLITE_OK) rc = RegisterNullKeysFunction(db);
    if (rc == SQLITE_OK) rc = RegisterPathModule(db, pathReader(opening));
    return rc;
}

} // namespace

DbConnection::~DbConnection() { Close(); }

std::shared_ptr<DbConnection> DbConnection::Open(const QString& path, const QByteArray& key, bool create,
                                                 DbError* error, bool readInBackground)
{
    const bool exists = QFileInfo::exists(path);
    if (create && exists) {
        *error = MakeDbError(dbErrDatabaseExists);
        return nullptr;
    }
    if (!create && !exists) {
        *error = MakeDbError(dbErrFileNotFound, path);
        return nullptr;
    }
    std::shared_ptr<DbConnection> c(new DbConnection);
    c->path_ = path;
    // Existence was checked above; the create flag also lets ATTACH make a compaction target.
    // A file that cannot be written is opened for reading, so that it can still be browsed.
    const bool readOnly = !create && !MayWrite(path);
    const int flags = (readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) | SQLITE_OPEN_NOMUTEX;
    // The background reads' connection opens beside this one: deriving the key from a
    // passphrase takes the engine a while, which two threads spend at once.
    c->readInBackground_ = readInBackground;
    const bool companion = readInBackground && BackgroundReadsOn();
    c->openName_ = utf8(path);
    c->openFlags_ = flags;
    // Every handle of the file opens with the key derived once here. The engine's first start
    // lays out its page caches, for a large file a block of some 80 MB with every slot written
    // (a tenth of a second): both run beside the window, side by side, and the window's first
    // handle then opens at once. A new file is empty and takes no block.
    // The program's start may have done both already for this file.
    QByteArray fileKey = key;
    const bool prepared = TakePreparedOpening(path, key, &fileKey);
    if (create)
        StartEngine(0);
    else if (!prepared)
        RunBeside([&fileKey, &path, &key] { fileKey = StartEngineForFile(path, key); });
    c->key_ = fileKey;
    if (companion) c->Reader();
    int rc = c->OpenHandle(c->openName_, flags, c->key_);
    // A file in write-ahead mode is read through the -shm file beside it, which a folder this
    // user cannot write may not hold, and which this engine cannot do without: such a file is
    // read as it lies on disk, as on a read-only medium.
    if (readOnly && (rc & 0xff) == SQLITE_CANTOPEN) {
        c->reader_.reset();
        c->openName_ = QUrl::fromLocalFile(path).toEncoded() + "?immutable=1";
        c->openFlags_ = flags | SQLITE_OPEN_URI;
        if (companion) c->Reader();
        rc = c->OpenHandle(c->openName_, c->openFlags_, c->key_);
    }
    if (!c->db_) {
        *error = DbError{rc, QString::fromUtf8(sqlite3_errstr(rc))};
        return nullptr;
    }
    // An encrypted file cannot be told from any other by its bytes, but a database is made of
    // whole pages: a file of another length is no database, and asking for a password is useless.
    if (rc == SQLITE_NOTADB && IsWholePages(path)) {
        *error = MakeDbError(dbErrNeedsPassword);
        return nullptr;
    }
    // The first page opened with the key, but the schema could not be read past it: the file
    // is damaged, not of another kind. A file cut short by whole pages reads again once the
    // engine no longer holds it to the size its header names; what is left is read as it is.
    if (!create && (rc & 0xff) == SQLITE_CORRUPT) {
        c->writableSchema_ = true;
        rc = sqlite3_exec(c->db_, "PRAGMA writable_schema=ON", nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK) rc = sqlite3_exec(c->db_, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK) {
            c->damaged_ = true;
            c->damage_ = DbError{SQLITE_CORRUPT, QString::fromUtf8(sqlite3_errstr(SQLITE_CORRUPT))};
        }
    }
    if (rc != SQLITE_OK) {
        *error = c->EngineError();
        return nullptr;
    }
    rc = registerFunctions(c->db_, c->Companion());
    if (rc == SQLITE_OK) rc = RegisterFindModule(c->db_);
    DbError e = rc == SQLITE_OK ? c->RunPlain(QStringLiteral("PRAGMA synchronous=NORMAL")) : c->EngineError();
    // The large reads of the views run on the reading connection (OpenReadHandle), which keeps
    // the large cache; this one writes and answers the small reads asked while one runs, for
    // which 16 MiB keep the pages read most decrypted. A second large cache would hold the same
    // pages twice, at a million files some 60 MB of the program's memory. Sorting in memory
    // spares temporary files.
    if (!e) e = c->RunPlain(QString::fromLatin1(CacheSizePragma(kWindowCacheKiB)));
    if (!e) e = c->RunPlain(QStringLiteral("PRAGMA temp_store=MEMORY"));
    if (!e) e = c->RunPlain(QStringLiteral("PRAGMA wal_autocheckpoint=%1").arg(kWalPagesBeforeCopy));
    // A file being opened is not written until its owner has accepted it (StartWriting): a
    // file that turns out to be no catalogue, or a newer one, must be left as it was.
    if (!e && create) e = c->StartWriting();
    if (e) {
        *error = e;
        return nullptr;
    }
    if (c->damaged_) c->setGate(Gate::Shut);
    *error = DbError{};
    return c;
}

int DbConnection::OpenHandle(const QByteArray& name, int flags, const QByteArray& key)
{
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
    return openKeyed(name, flags, key, false, &db_);
}

sqlite3* DbConnection::OpenCompanion(const CompanionOpening& opening, DbError* error)
{
    return OpenReadHandle(opening.name, opening.flags, opening.key, opening.writableSchema, error);
}

sqlite3* DbConnection::OpenReadHandle(const QByteArray& name, int openFlags, const QByteArray& key, bool writableSchema,
                                      DbError* error)
{
    const int flags = (openFlags & ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) | SQLITE_OPEN_READONLY;
    sqlite3* db = nullptr;
    int rc = openKeyed(name, flags, key, writableSchema, &db);
    if (rc == SQLITE_OK) rc = registerFunctions(db, {name, openFlags, key, writableSchema});
    // The large cache: the reads that come here are the large ones, the views' whole lists.
    if (rc == SQLITE_OK) rc = sqlite3_exec(db, CacheSizePragma(kReadCacheKiB).constData(), nullptr, nullptr, nullptr);
    // Where what it sorts outgrows memory (see kReadTempStorePragma), a read that fails here is
    // read again on the window's connection, which keeps its temporary store in memory.
    if (rc == SQLITE_OK) rc = sqlite3_exec(db, kReadTempStorePragma, nullptr, nullptr, nullptr);
    return setUpOrClosed(db, rc, error);
}

sqlite3* DbConnection::OpenWriteHandle(const QByteArray& name, int flags, const QByteArray& key, DbError* error)
{
    sqlite3* db = nullptr;
    int rc = openKeyed(name, flags & ~SQLITE_OPEN_CREATE, key, false, &db);
    if (rc == SQLITE_OK) rc = registerFunctions(db, {name, flags, key, false});
    if (rc == SQLITE_OK) rc = sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    // Building an index sorts the whole table: in pieces of this cache's size, kept in
    // temporary files rather than in the program's memory.
    if (rc == SQLITE_OK) rc = sqlite3_exec(db, "PRAGMA cache_size=-16384", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_exec(db, "PRAGMA temp_store=FILE", nullptr, nullptr, nullptr);
    // The engine maps each of those files into the process whole to merge the pieces: at a
    // million files some 60 MB of the program's resident memory during each index, above its
    // page caches (the first opening of an older catalogue peaked at 276-289 MB). Read through
    // the sort's own small buffers instead.
    if (rc == SQLITE_OK) sqlite3_test_control(SQLITE_TESTCTRL_SORTER_MMAP, db, 0);
    if (rc == SQLITE_OK) rc = sqlite3_wal_autocheckpoint(db, kWalPagesBeforeCopy);
    return setUpOrClosed(db, rc, error);
}

void DbConnection::SetReadInBackground(bool on)
{
    readInBackground_ = on;
    if (!on) reader_.reset();
}

BackgroundReader* DbConnection::Reader()
{
    if (!readInBackground_ || openName_.isEmpty()) return nullptr;
    if (!reader_) reader_ = std::make_unique<BackgroundReader>(*this);
    return reader_.get();
}

bool DbConnection::MayWrite(const QString& path)
{
    if (openReadOnly) return false;
    const QFileInfo file(path);
    return file.isWritable() && QFileInfo(file.absolutePath()).isWritable();
}

void DbConnection::SetOpenReadOnly(bool on) { openReadOnly = on; }

bool DbConnection::IsReadOnly() const { return db_ && (gate_ == Gate::Shut || sqlite3_db_readonly(db_, "main") == 1); }

const JetSql& DbConnection::Translate(const QString& jet)
{
    auto it = translations_.find(jet);
    if (it != translations_.end()) return *it;
    if (translations_.size() >= kMaxTranslations) translations_.clear();
    return *translations_.insert(jet, TranslateJetSql(jet));
}

sqlite3_stmt* DbConnection::Prepare(const QString& sql, DbError* error)
{
    if (!db_) {
        *error = ClosedError();
        return nullptr;
    }
    auto it = statements_.find(sql);
    if (it != statements_.end()) {
        sqlite3_reset(*it);
        sqlite3_clear_bindings(*it);
        return *it;
    }
    if (statements_.size() >= kMaxStatements) {
        for (sqlite3_stmt* s : std::as_const(statements_)) sqlite3_finalize(s);
        statements_.clear();
    }
    sqlite3_stmt* stmt = nullptr;
    const QByteArray text = utf8(sql);
    const char* tail = nullptr;
    deniedWhileChecking_ = false;
    int rc = sqlite3_prepare_v2(db_, text.constData(), int(text.size()), &stmt, &tail);
    // A write waits for the check of the file that still runs, then is prepared again.
    if (rc == SQLITE_AUTH && deniedWhileChecking_ && check_) {
        sqlite3_finalize(stmt);
        stmt = nullptr;
        WaitBeside([this] { return !check_ || check_->Finished(); });
        settleCheck();
        deniedWhileChecking_ = false;
        rc = sqlite3_prepare_v2(db_, text.constData(), int(text.size()), &stmt, &tail);
    }
    if (rc != SQLITE_OK) {
        *error = EngineError();
        sqlite3_finalize(stmt);
        return nullptr;
    }
    if (!stmt) {   // only blanks or a comment
        *error = MakeDbError(dbErrSyntax, sql);
        return nullptr;
    }
    // The engine prepares the first statement only: a second one would silently not run.
    for (const char* p = tail; p && p < text.constData() + text.size(); ++p) {
        if (*p != ';' && !QChar::isSpace(uchar(*p))) {
            sqlite3_finalize(stmt);
            *error = MakeDbError(dbErrTextAfterEnd);
            return nullptr;
        }
    }
    statements_.insert(sql, stmt);
    return stmt;
}

DbError DbConnection::Run(const JetSql& sql, const std::vector<Variant>& parameters, int* changes)
{
    return step(sql, parameters, nullptr, changes);
}

DbError DbConnection::ReadFirstNumber(const JetSql& sql, const std::vector<Variant>& parameters,
                                      std::optional<qint64>* number)
{
    number->reset();
    return step(sql, parameters,
                [number](sqlite3_stmt* stmt) {
                    *number = sqlite3_column_int64(stmt, 0);
                    return false;
                },
                nullptr);
}

DbError DbConnection::step(const JetSql& sql, const std::vector<Variant>& parameters,
                           const std::function<bool(sqlite3_stmt*)>& row, int* changes)
{
    if (!sql.error.isEmpty()) return MakeDbError(dbErrSyntax, sql.error);
    DbError error;
    sqlite3_stmt* stmt = Prepare(sql.sql, &error);
    if (!stmt) return error;
    BindParameters(stmt, sql, parameters);
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        if (row && !row(stmt)) break;
    }
    if (rc != SQLITE_DONE && rc != SQLITE_ROW) error = EngineError();
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    if (changes) *changes = error ? 0 : sqlite3_changes(db_);
    return error;
}

DbError DbConnection::StartWriting()
{
    // A file opened for reading keeps the journal mode it has: changing it would be a write.
    if (IsReadOnly()) return {};
    // The switch waits for the check of the file; a file that fails it keeps its journal.
    if (gate_ == Gate::Checking) {
        wantsWriting_ = true;
        return {};
    }
    // Writes autocommit; the write-ahead log with normal syncing keeps an import fast. The mode
    // is kept in the file, and set again at every opening, since compaction leaves it.
    return RunPlain(QStringLiteral("PRAGMA journal_mode=WAL"));
}

DbError DbConnection::QuickCheck()
{
    if (!db_) return ClosedError();
    return QuickCheckHandle(db_);
}

qint64 DbConnection::DataVersion()
{
    if (!db_) return -1;
    DbError error;
    sqlite3_stmt* stmt = Prepare(QStringLiteral("PRAGMA data_version"), &error);
    if (!stmt) return -1;
    const qint64 version = sqlite3_step(stmt) == SQLITE_ROW ? sqlite3_column_int64(stmt, 0) : -1;
    sqlite3_reset(stmt);
    return version;
}

DbError DbConnection::CheckBeforeWriting(bool inBackground, std::function<void(const DbError&)> checked,
                                         WritesAfterCheck writes)
{
    if (!db_) return ClosedError();
    if (damaged_) return damage_;
    if (!inBackground) {
        setGate(Gate::Checking);
        const DbError error = QuickCheckHandle(db_);
        if (error) {
            damaged_ = true;
            damage_ = error;
            setGate(Gate::Shut);
        } else {
            setGate(Gate::Open);
        }
        return error;
    }
    setGate(Gate::Checking);
    checked_ = std::move(checked);
    std::weak_ptr<DbConnection> self = weak_from_this();
    // The handle's settings are copied: the thread may outlive this connection's opening.
    check_ = std::make_unique<FileCheck>(
        [name = openName_, flags = openFlags_, key = key_, schema = writableSchema_](DbError* error) {
            sqlite3* db = OpenReadHandle(name, flags, key, schema, error);
            // Each page is read once: the reads' large cache would only hold the whole file.
            if (db) sqlite3_exec(db, CacheSizePragma(kCheckCacheKiB).constData(), nullptr, nullptr, nullptr);
            return db;
        },
        [self] {
            const auto c = self.lock();
            if (!c || !c->db_) return;
            c->settleCheck();
            // The owner learns the result here, never inside a write that waited for it.
            if (auto notify = std::move(c->checked_)) notify(c->checkResult_);
        },
        std::move(writes),
        [name = openName_, flags = openFlags_, key = key_](DbError* error) {
            return OpenWriteHandle(name, flags, key, error);
        });
    return {};
}

void DbConnection::settleCheck()
{
    if (!check_ || !check_->Finished()) return;
    DbError error = check_->Result();
    check_.reset();
    // A check that could not even open its handle leaves the file as it was: the reads on
    // this connection meet any damage themselves.
    if (IsDamageError(error)) {
        NoteError(error);
    } else {
        error = {};
        setGate(Gate::Open);
        if (wantsWriting_) StartWriting();
    }
    wantsWriting_ = false;
    checkResult_ = error;
}

DbError DbConnection::RunWrites(const WritesAfterCheck& writes)
{
    if (!db_) return ClosedError();
    const DbError damage = ::tv::RunWrites(db_, writes);
    NoteError(damage);
    return damage;
}

bool DbConnection::Checking() const { return check_ && !check_->Finished(); }

void DbConnection::WaitForCheck()
{
    if (!check_) return;
    WaitBeside([this] { return !check_ || check_->Finished(); });
    settleCheck();
}

void DbConnection::KeepUnwritten()
{
    check_.reset();
    setGate(Gate::Shut);
}

void DbConnection::AllowWriting()
{
    check_.reset();
    setGate(Gate::Open);
}

void DbConnection::SetDamageHandler(std::function<void(const DbError&)> handler) { damageHandler_ = std::move(handler); }

void DbConnection::NoteError(const DbError& error)
{
    if (!db_ || !IsDamageError(error) || damaged_) return;
    // A read that meets damage while the check beside the window still runs waits for it, as
    // a write would: the file is then known damaged (with the check's own finding) before the
    // read returns, and the notice of it is due before the reader says anything of its own.
    if (check_ && !check_->Finished()) {
        WaitBeside([this] { return !check_ || check_->Finished(); });
        // Should the check pass all the same, the journal is not switched on this file.
        wantsWriting_ = false;
        settleCheck();
        if (damaged_ || !db_) return;
    }
    damaged_ = true;
    damage_ = error;
    check_.reset();
    setGate(Gate::Shut);
    if (damageHandler_) damageHandler_(error);
}

void DbConnection::setGate(Gate gate)
{
    gate_ = gate;
    if (!db_) return;
    // Until the file is trusted, statements that would write to it are refused when they are
    // prepared (temporary tables stay writable), and no commit copies the log into it.
    sqlite3_set_authorizer(db_, gate == Gate::Open ? nullptr : &DbConnection::authorize, this);
    sqlite3_wal_autocheckpoint(db_, gate == Gate::Open ? kWalPagesBeforeCopy : 0);
}

int DbConnection::authorize(void* self, int action, const char* a, const char* b, const char* database, const char*)
{
    auto* c = static_cast<DbConnection*>(self);
    // The path table names its columns as a table the engine parses, which is no write.
    if (DeclaringPathTable()) return SQLITE_OK;
    // Only the file itself: temporary tables, and a file attached to be written (a compaction's
    // copy), stay writable.
    const auto inFile = [database] { return database && std::strcmp(database, "main") == 0; };
    bool writes = false;
    switch (action) {
    case SQLITE_INSERT:
    case SQLITE_UPDATE:
    case SQLITE_DELETE:
    case SQLITE_CREATE_INDEX:
    case SQLITE_CREATE_TABLE:
    case SQLITE_CREATE_TRIGGER:
    case SQLITE_CREATE_VIEW:
    case SQLITE_CREATE_VTABLE:
    case SQLITE_DROP_INDEX:
    case SQLITE_DROP_TABLE:
    case SQLITE_DROP_TRIGGER:
    case SQLITE_DROP_VIEW:
    case SQLITE_DROP_VTABLE:
    case SQLITE_ANALYZE:
    case SQLITE_REINDEX:
        writes = inFile();
        break;
    case SQLITE_ALTER_TABLE:
        writes = a && std::strcmp(a, "main") == 0;
        break;
    case SQLITE_PRAGMA: {
        // The pragmas that change the file; the others only set this connection.
        static const char* const changing[] = {"journal_mode", "wal_checkpoint", "user_version", "application_id",
                                               "auto_vacuum", "incremental_vacuum", "page_size", "optimize",
                                               "rekey", "cipher_migrate"};
        for (const char* name : changing)
            if (a && sqlite3_stricmp(a, name) == 0 && (b || std::strcmp(name, "wal_checkpoint") == 0
                                                       || std::strcmp(name, "incremental_vacuum") == 0
                                                       || std::strcmp(name, "optimize") == 0))
                writes = true;
        break;
    }
    default:
        break;
    }
    if (!writes) return SQLITE_OK;
    if (c->gate_ == Gate::Checking) c->deniedWhileChecking_ = true;
    return SQLITE_DENY;
}

DbError DbConnection::RunPlain(const QString& sql)
{
    if (!db_) return ClosedError();
    const QByteArray text = utf8(sql);
    deniedWhileChecking_ = false;
    int rc = sqlite3_exec(db_, text.constData(), nullptr, nullptr, nullptr);
    if (rc == SQLITE_AUTH && deniedWhileChecking_ && check_) {
        WaitBeside([this] { return !check_ || check_->Finished(); });
        settleCheck();
        rc = sqlite3_exec(db_, text.constData(), nullptr, nullptr, nullptr);
    }
    if (rc != SQLITE_OK) return EngineError();
    return {};
}

DbError DbConnection::EngineError()
{
    if (!db_) return ClosedError();
    // A write prepared before the file was found damaged is refused when it runs again.
    if (sqlite3_errcode(db_) == SQLITE_AUTH && gate_ == Gate::Shut) return MakeDbError(dbErrNotUpdatable);
    const DbError error = LastEngineError(db_);
    NoteError(error);
    return error;
}

void DbConnection::AddChild(const std::shared_ptr<DbChild>& child)
{
    if (children_.size() >= 64) {
        std::erase_if(children_, [](const std::weak_ptr<DbChild>& w) { return w.expired(); });
    }
    children_.push_back(child);
}

bool DbConnection::InTransaction() const { return db_ && sqlite3_get_autocommit(db_) == 0; }

void DbConnection::Close()
{
    if (!db_) return;
    check_.reset();
    checked_ = nullptr;
    damageHandler_ = nullptr;
    reader_.reset();
    const QByteArray keeperName = openName_;
    openName_.clear();
    auto children = std::move(children_);
    children_.clear();
    for (auto& w : children)
        if (auto c = w.lock()) c->Close();
    for (sqlite3_stmt* s : std::as_const(statements_)) sqlite3_finalize(s);
    statements_.clear();
    translations_.clear();
    // Closing with a transaction open would roll it back; a file kept unwritten keeps nothing.
    if (InTransaction()) sqlite3_exec(db_, gate_ == Gate::Open ? "COMMIT" : "ROLLBACK", nullptr, nullptr, nullptr);
    // The last handle to close a file in write-ahead mode copies the log into it. A file not
    // trusted is closed while a reading handle still holds it, which cannot copy the log when
    // it closes after: the log stays beside the file, read again at its next opening.
    sqlite3* keeper = nullptr;
    if (gate_ != Gate::Open) {
        DbError ignored;
        keeper = OpenReadHandle(keeperName, openFlags_, key_, writableSchema_, &ignored);
    }
    sqlite3_close_v2(db_);
    db_ = nullptr;
    if (keeper) sqlite3_close_v2(keeper);
}

void BindParameters(sqlite3_stmt* stmt, const JetSql& sql, const std::vector<Variant>& values)
{
    for (int i = 0; i < int(values.size()); ++i)
        BindParameter(stmt, i + 1, values[size_t(i)], !(i < sql.textParameters.size() && sql.textParameters[i]));
}

std::optional<std::variant<qlonglong, double>> TextAsNumber(const QString& text)
{
    // Only the text a number prints as: "007" or "1.50" stay texts, or a text column holding
    // them would no longer match.
    static const QRegularExpression number(QStringLiteral("^-?(0|[1-9]\\d*)(\\.\\d*[1-9])?$"));
    const QRegularExpressionMatch m = number.match(text);
    if (!m.hasMatch()) return std::nullopt;
    bool ok = false;
    const qlonglong whole = text.toLongLong(&ok);
    if (ok && m.captured(2).isEmpty()) return whole;
    return text.toDouble();
}

void BindParameter(sqlite3_stmt* stmt, int index, const Variant& value, bool numberLikeTexts)
{
    switch (value.type()) {
    case VarType::Empty:
    case VarType::Null:
        sqlite3_bind_null(stmt, index);
        return;
    case VarType::Boolean:
        sqlite3_bind_int(stmt, index, value.toBool() ? -1 : 0);
        return;
    case VarType::Integer:
    case VarType::Long:
    case VarType::Byte:
        sqlite3_bind_int64(stmt, index, value.toLong());
        return;
    case VarType::String: {
        const QString s = value.toString();
        if (numberLikeTexts) {
            if (const auto number = TextAsNumber(s)) {
                if (const qlonglong* whole = std::get_if<qlonglong>(&*number)) sqlite3_bind_int64(stmt, index, *whole);
                else sqlite3_bind_double(stmt, index, std::get<double>(*number));
                return;
            }
        }
        const QByteArray u = s.toUtf8();
        sqlite3_bind_text(stmt, index, u.constData(), int(u.size()), kSqliteTransient);
        return;
    }
    default:
        sqlite3_bind_double(stmt, index, value.toDouble());
        return;
    }
}

} // namespace tv
