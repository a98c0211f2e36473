#pragma once
// A thin owner of SQLite's C API: a connection and its prepared statements,
// closed by their destructors, failures thrown as TSqliteError with SQLite's own
// code and words. Only what the history store asks of it.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace tvx {

class TSqliteError : public std::runtime_error {
public:
    TSqliteError(int code, const std::string& what) : std::runtime_error(what), code_(code) {}
    // SQLite's primary result code (SQLITE_CORRUPT, SQLITE_NOTADB, SQLITE_FULL, ...).
    int Code() const { return code_ & 0xFF; }
    // The file is not a database, or a damaged one.
    bool Damaged() const;

private:
    int code_;
};

class TSqliteStatement;

class TSqliteDatabase {
public:
    // Opens an existing file for reading and writing; never creates one.
    explicit TSqliteDatabase(const std::filesystem::path& file);
    ~TSqliteDatabase();
    TSqliteDatabase(const TSqliteDatabase&) = delete;
    TSqliteDatabase& operator=(const TSqliteDatabase&) = delete;

    // Runs statements that return no rows.
    void Execute(std::string_view sql);
    TSqliteStatement Prepare(std::string_view sql);
    std::int64_t LastInsertId() const;
    // Rows the last statement changed.
    int Changes() const;
    // The single integer a pragma or query gives.
    std::int64_t QueryInteger(std::string_view sql);

    sqlite3* Handle() const { return db_; }

private:
    sqlite3* db_ = nullptr;
};

class TSqliteStatement {
public:
    TSqliteStatement(TSqliteDatabase& db, std::string_view sql);
    ~TSqliteStatement();
    TSqliteStatement(TSqliteStatement&& other) noexcept;
    TSqliteStatement& operator=(TSqliteStatement&&) = delete;
    TSqliteStatement(const TSqliteStatement&) = delete;
    TSqliteStatement& operator=(const TSqliteStatement&) = delete;

    // Parameters count from 1, as in SQL's ?1.
    TSqliteStatement& Bind(int index, std::int64_t value);
    TSqliteStatement& Bind(int index, std::string_view text);
    TSqliteStatement& Bind(int index, std::span<const std::uint16_t> words); // a blob, little-endian
    TSqliteStatement& BindNull(int index);
    template <class T> TSqliteStatement& Bind(int index, const std::optional<T>& value) {
        return value ? Bind(index, static_cast<std::int64_t>(*value)) : BindNull(index);
    }

    // The next row (true), or the end (false).
    bool Step();
    // Steps a statement that returns no rows and readies it for the next run.
    void Run();
    void Reset();

    bool IsNull(int column) const;
    std::int64_t Integer(int column) const;
    std::optional<std::int64_t> OptionalInteger(int column) const;
    std::string Text(int column) const;
    std::vector<std::uint16_t> Words(int column) const;

private:
    TSqliteDatabase* db_;
    sqlite3_stmt* statement_ = nullptr;
};

// Runs a statement list in one transaction: rolled back when `work` throws.
template <class Work> void InTransaction(TSqliteDatabase& db, Work&& work) {
    db.Execute("BEGIN IMMEDIATE");
    try {
        work();
        db.Execute("COMMIT");
    } catch (...) {
        try {
            db.Execute("ROLLBACK");
        } catch (const TSqliteError&) {
            // SQLite may have rolled back by itself already.
        }
        throw;
    }
}

} // namespace tvx
