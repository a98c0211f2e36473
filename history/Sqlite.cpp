/*
 * Wraps SQLite's C API in owners that throw. Fail turns a failed call into a TSqliteError with the
 * connection's extended code and message or, without a connection, the code passed and SQLite's
 * generic text for it. The database turns on extended result codes when it opens, so errors carry
 * them, and TSqliteError::Code masks them down to the primary code. Each statement keeps a pointer
 * to its database to report errors with its handle, so a database must outlive its statements.
 * Word lists travel as little-endian blobs in both directions.
 */
#include "history/Sqlite.h"

#include <sqlite3.h>

namespace tvx {

namespace {

// The message is the step being done, a colon and SQLite's own text, such as "open: " followed by
// the reason.
[[noreturn]] void Fail(sqlite3* db, int code, std::string_view doing) {
    std::string what(doing);
    what += ": ";
    what += db ? sqlite3_errmsg(db) : sqlite3_errstr(code);
    throw TSqliteError(db ? sqlite3_extended_errcode(db) : code, what);
}

} // namespace

// Code() is already masked to the primary code, so an extended corrupt code still counts as
// damaged.
bool TSqliteError::Damaged() const { return Code() == SQLITE_CORRUPT || Code() == SQLITE_NOTADB; }

TSqliteDatabase::TSqliteDatabase(const std::filesystem::path& file) {
    // Without SQLITE_OPEN_CREATE a missing file fails here instead of becoming an empty database;
    // NOMUTEX gives the connection no locking of its own, so only one thread at a time may use it.
    const int code = sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (code != SQLITE_OK) {
        // SQLite can return a handle even when opening fails; its message and code are taken
        // before it is closed, and db_ is cleared so the destructor has nothing left to close.
        const std::string what = std::string("open: ") + (db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(code));
        const int extended = db_ ? sqlite3_extended_errcode(db_) : code;
        sqlite3_close(db_);
        db_ = nullptr;
        throw TSqliteError(extended, what);
    }
    sqlite3_extended_result_codes(db_, 1);
}

TSqliteDatabase::~TSqliteDatabase() { sqlite3_close(db_); }

void TSqliteDatabase::Execute(std::string_view sql) {
    const std::string text(sql);
    if (const int code = sqlite3_exec(db_, text.c_str(), nullptr, nullptr, nullptr); code != SQLITE_OK)
        Fail(db_, code, text);
}

TSqliteStatement TSqliteDatabase::Prepare(std::string_view sql) { return TSqliteStatement(*this, sql); }

std::int64_t TSqliteDatabase::LastInsertId() const { return sqlite3_last_insert_rowid(db_); }

int TSqliteDatabase::Changes() const { return sqlite3_changes(db_); }

std::int64_t TSqliteDatabase::QueryInteger(std::string_view sql) {
    TSqliteStatement statement(*this, sql);
    // A query that yields no row gives 0.
    return statement.Step() ? statement.Integer(0) : 0;
}

TSqliteStatement::TSqliteStatement(TSqliteDatabase& db, std::string_view sql) : db_(&db) {
    // The SQL's length is passed, so the view need not end in a null character.
    const int code = sqlite3_prepare_v2(db.Handle(), sql.data(), static_cast<int>(sql.size()), &statement_, nullptr);
    if (code != SQLITE_OK) Fail(db.Handle(), code, sql);
}

TSqliteStatement::~TSqliteStatement() { sqlite3_finalize(statement_); }

TSqliteStatement::TSqliteStatement(TSqliteStatement&& other) noexcept
    : db_(other.db_), statement_(other.statement_) {
    other.statement_ = nullptr;
}

TSqliteStatement& TSqliteStatement::Bind(int index, std::int64_t value) {
    if (const int code = sqlite3_bind_int64(statement_, index, value); code != SQLITE_OK)
        Fail(db_->Handle(), code, "bind");
    return *this;
}

TSqliteStatement& TSqliteStatement::Bind(int index, std::string_view text) {
    // SQLITE_TRANSIENT makes SQLite copy the text, so the view may end right after the call.
    if (const int code = sqlite3_bind_text(statement_, index, text.data(), static_cast<int>(text.size()),
                                           SQLITE_TRANSIENT);
        code != SQLITE_OK)
        Fail(db_->Handle(), code, "bind");
    return *this;
}

TSqliteStatement& TSqliteStatement::Bind(int index, std::span<const std::uint16_t> words) {
    // Little-endian on every machine, so a file moves between them.
    std::vector<unsigned char> bytes;
    // Each word is stored low byte first, then high byte: 0x1234 becomes the bytes 0x34, 0x12.
    bytes.reserve(words.size() * 2);
    for (const std::uint16_t w : words) {
        bytes.push_back(static_cast<unsigned char>(w & 0xFF));
        bytes.push_back(static_cast<unsigned char>(w >> 8));
    }
    // An empty list is an empty blob, never NULL.
    static const unsigned char none = 0;
    if (const int code = sqlite3_bind_blob(statement_, index, bytes.empty() ? &none : bytes.data(),
                                           static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
        code != SQLITE_OK)
        Fail(db_->Handle(), code, "bind");
    return *this;
}

TSqliteStatement& TSqliteStatement::BindNull(int index) {
    if (const int code = sqlite3_bind_null(statement_, index); code != SQLITE_OK) Fail(db_->Handle(), code, "bind");
    return *this;
}

bool TSqliteStatement::Step() {
    const int code = sqlite3_step(statement_);
    if (code == SQLITE_ROW) return true;
    if (code == SQLITE_DONE) return false;
    // Any other code throws, naming the statement's SQL as the step that failed.
    Fail(db_->Handle(), code, sqlite3_sql(statement_));
}

void TSqliteStatement::Run() {
    while (Step()) {
    }
    Reset();
}

// Clearing the bindings means every run must bind each parameter again; a parameter left unbound
// reads as NULL.
void TSqliteStatement::Reset() {
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
}

bool TSqliteStatement::IsNull(int column) const { return sqlite3_column_type(statement_, column) == SQLITE_NULL; }

std::int64_t TSqliteStatement::Integer(int column) const { return sqlite3_column_int64(statement_, column); }

std::optional<std::int64_t> TSqliteStatement::OptionalInteger(int column) const {
    if (IsNull(column)) return std::nullopt;
    return Integer(column);
}

std::string TSqliteStatement::Text(int column) const {
    const unsigned char* text = sqlite3_column_text(statement_, column);
    const int size = sqlite3_column_bytes(statement_, column);
    // A NULL column gives an empty string.
    return text ? std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(size)) : std::string();
}

std::vector<std::uint16_t> TSqliteStatement::Words(int column) const {
    const auto* bytes = static_cast<const unsigned char*>(sqlite3_column_blob(statement_, column));
    const auto size = static_cast<std::size_t>(sqlite3_column_bytes(statement_, column));
    std::vector<std::uint16_t> words;
    words.reserve(size / 2);
    // Pairs are read back low byte first, the reverse of Bind. An odd trailing byte is dropped,
    // and a NULL or empty blob gives no words.
    for (std::size_t i = 0; bytes && i + 1 < size; i += 2)
        words.push_back(static_cast<std::uint16_t>(bytes[i] | (bytes[i + 1] << 8)));
    return words;
}

} // namespace tvx
