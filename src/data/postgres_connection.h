// The PostgreSQL provider's connection, on libpq.
//
// Connection strings: a URI "postgresql://user:password@host:port/database?key=value" (or
// "postgres://"), handed to libpq as written; or the keyword form "Provider=PostgreSQL;
// Host=...;Port=...;Database=...;User ID=...;Password=..." (also Server, Initial Catalog, User,
// UID, PWD), where any other key must be one of libpq's own ("sslmode", "connect_timeout",
// "application_name", "options", ...). Values reach libpq as separate parameters, never pasted
// into a connection string. Open's user and password, when given, win over both forms.
//
// The session reads dates as ISO text in its own time zone (a timestamptz shows the wall time
// there), floats with every digit, and bytea as hex.
//
// One command runs at a time on a libpq connection. A forward-only statement streams its rows
// and keeps the connection while it does; when another command needs the connection, the
// streaming statement first reads its remaining rows into memory.
#ifndef KELVO_DATA_POSTGRES_CONNECTION_H_
#define KELVO_DATA_POSTGRES_CONNECTION_H_

#include <libpq-fe.h>

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "data/kept_counts.h"
#include "data/postgres_catalog.h"
#include "data/postgres_result.h"
#include "data/postgres_sql.h"
#include "data/provider.h"

namespace kelvo::data {

class PostgresStatement;

class PostgresConnection final : public ProviderConnection {
 public:
  // Takes ownership of an open connection.
  explicit PostgresConnection(PGconn* connection) : connection_(connection) {}
  ~PostgresConnection() override;

  std::unique_ptr<ProviderStatement> Prepare(std::string_view sql) override;
  long ExecuteScript(std::string_view sql) override;
  void BeginTransaction() override;
  void BeginRepeatableReadTransaction() override;
  void CommitTransaction() override;
  void RollbackTransaction() override;
  bool Usable() override;
  void ResetForReuse() override;
  std::optional<std::string> NativeProcedure(std::string_view name, int argument_count) override;
  std::vector<std::string> PrimaryKey(const TableName& table) override;
  std::optional<std::string> TableVersion(std::string_view name) override;
  void CheckFactsLater() override { column_facts_.Defer(); }
  bool FactsHeld() override { return column_facts_.Settle(*this); }
  std::optional<std::vector<ColumnInfo>> KeptColumns(std::string_view sql) override;
  std::string QuoteIdentifier(std::string_view name) const override;
  std::optional<long long> CountWithin(std::string_view sql, std::span<const Variant> parameters,
                                       int budget_ms) override;
  std::optional<long long> KeptCountWithin(std::string_view sql,
                                           std::span<const Variant> parameters, int budget_ms,
                                           int max_age_seconds) override;
  std::optional<std::vector<std::vector<Variant>>> RowsWithin(std::string_view sql,
                                                               std::span<const Variant> parameters,
                                                               long max_rows,
                                                               int budget_ms) override;
  std::optional<long long> EstimatedRows(std::string_view sql) override;
  std::string WithSkippedRows(std::string_view sql, long skip,
                              std::size_t parameter_count) const override;
  std::string NullSafeEquals(std::string_view quoted_column) const override;
  std::string LikeIgnoringCase(std::string_view quoted_column,
                               std::optional<std::string_view> pattern) const override;
  std::string ComparableColumn(std::string_view quoted_column, int type) const override;
  std::string ColumnAsText(std::string_view quoted_column) const override;
  bool NullsSortFirst() const override { return false; }
  Variant Typed(const Variant& stored, int type) const override;
  Variant ToStored(const Variant& value, int type) const override;
  long StoredSize(const Variant& stored, int type) const override;

  // Reads the session settings the values depend on, and sets those Kelvo reads by; a session
  // opened for reading only makes every transaction read-only.
  void SetUpSession(bool read_only);

  PGconn* handle() const { return connection_; }
  ColumnFactsCache& column_facts() { return column_facts_; }
  // The name of the statement prepared on the server from `sql`, or null the first time a text
  // is run: a text run once is parsed with its execution, in one round trip, and only one seen
  // again is prepared, once per session.
  const std::string* PreparedName(const std::string& sql);
  // Forgets the statement prepared from `sql`, whose run failed: the server may have dropped
  // it, or its plan may no longer fit the tables.
  void ForgetPrepared(const std::string& sql) { prepared_.erase(sql); }
  // The result columns the server described for `sql` on this session, or null. A statement
  // run from them checks them against its first result, which tells of any change.
  const std::vector<ResultField>* KeptFields(const std::string& sql) const;
  void KeepFields(const std::string& sql, std::vector<ResultField> fields);
  // A result of `sql` showed the columns kept: they fit the tables as they are now.
  void ConfirmFields(const std::string& sql);
  // PreparedName of two texts sent together: the names stay valid together.
  std::pair<const std::string*, const std::string*> PreparedNames(const std::string& first,
                                                                   const std::string& second);
  // Sends the statement of `check` in pipeline mode, prepared as `name` (null: parsed as it
  // runs).
  bool SendCheck(const ColumnFactsCache::Check& check, const std::string* name);
  // A statement ran that may have changed the session's settings, cursors, listens or locks:
  // ResetForReuse then resets them.
  void SessionTouched() { session_touched_ = true; }
  // The function whose text is the server's current snapshot: the transactions committed, and
  // those running, when a statement starts.
  const char* SnapshotFunction() const;
  // Whether an unchanged snapshot means that nothing this session reads has changed: outside a
  // transaction (its own changes do not show in it), in a session whose settings and role are
  // still its pool's (they decide which table a name reaches).
  bool SnapshotShowsEveryChange() const;
  int money_decimals() const { return money_decimals_; }

  // Makes the connection free for a new command: a statement still streaming reads the rest
  // of its rows into memory first.
  void Claim();
  // The statement whose rows are arriving now; it calls Release when they have all arrived.
  void StreamFrom(PostgresStatement& statement) { streaming_ = &statement; }
  void Release(const PostgresStatement& statement) {
    if (streaming_ == &statement) streaming_ = nullptr;
  }

  // Runs one statement with text parameters ($1, $2, ...; nothing for Null) and returns its
  // whole result. Throws Error(errc::kDatabase) with the server's message.
  PostgresResult Run(const std::string& sql,
                     std::span<const std::optional<std::string>> parameters);
  // Run, the statement prepared once it has been seen before.
  PostgresResult RunKept(const std::string& sql,
                         std::span<const std::optional<std::string>> parameters);
  // Runs statements without parameters, sent at once, and returns each one's result. Throws
  // Error(errc::kDatabase) with the server's message when one fails.
  std::vector<PostgresResult> RunScript(const std::string& sql);
  [[noreturn]] void Fail(const PGresult* result = nullptr) const;

 private:
  // Runs statements without parameters, which may change tables; the column facts are then
  // checked again before their next use.
  long RunCommands(const std::string& sql);
  // The result of `sql` run in a read-only transaction of its own under a statement timeout
  // of `budget_ms` (0: none); the transaction has ended when it returns. With `snapshot`, the
  // transaction first reads SnapshotSql into it.
  PostgresResult ResultInTransaction(const std::string& sql,
                                     const std::vector<const char*>& values, int budget_ms,
                                     std::string* snapshot = nullptr);
  // The result of `sql`, `parameters` bound: under a timeout of `budget_ms` (0: none) when no
  // transaction is open, else unbudgeted, as a cancel would abort the caller's transaction.
  // Nothing when the timeout cancelled it; throws Error(errc::kDatabase) on another failure.
  // `snapshot`, given only when no transaction is open, receives the snapshot it ran after.
  std::optional<PostgresResult> RunBudgeted(const PostgresSql& sql,
                                            std::span<const Variant> parameters, int budget_ms,
                                            std::string* snapshot = nullptr);
  // The statement that reads the server's current snapshot as text: the transactions
  // committed, and those running, when it runs.
  const std::string& SnapshotSql() const;

  PGconn* connection_;
  PostgresStatement* streaming_ = nullptr;
  ColumnFactsCache column_facts_;
  std::set<std::string> seen_;                   // texts run once
  std::map<std::string, std::string> prepared_;  // text to name
  struct KeptDescription {
    std::vector<ResultField> fields;
    unsigned long changes = 0;  // column_facts_.changes() when the fields were last seen
  };
  std::map<std::string, KeptDescription, std::less<>> kept_fields_;  // by statement text
  // Counts taken outside a transaction, each kept with the snapshot read just before it: the
  // same snapshot later means no transaction has committed since, so nothing the count reads
  // has changed.
  KeptCounts<std::string> kept_counts_;
  std::string session_setup_;  // the settings SetUpSession made, made again after a reset
  bool session_touched_ = false;
  long prepared_count_ = 0;
  int money_decimals_ = 2;
};

}  // namespace kelvo::data

#endif  // KELVO_DATA_POSTGRES_CONNECTION_H_
