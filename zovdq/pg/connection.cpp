// connection.cpp: libpq behind the PostgreSQL host: connecting, statements
// with parameters (never text pasted into SQL), binary results, errors.
#include "zovdq/pg/connection.h"

#include "zovdq/zovdq.h"

#include <algorithm>
#include <arpa/inet.h>
#include <endian.h>
#include <cstring>

namespace zovdq {
namespace {

// PostgreSQL's fixed type number for bytea; libpq-fe.h has the Oid type but no constants for the
// built-in types.
constexpr Oid kByteaOid = 17;

// libpq's texts end with a line feed; the library's messages do not.
std::string trimmed(const char *text) {
    // A null text is taken as an empty one, and whatever is empty after trimming becomes "no
    // answer", so that a message never ends in a bare colon.
    std::string s = text ? text : "";
    while (!s.empty() && (s.back() == '\n' || s.back() == ' '))
        s.pop_back();
    if (s.empty())
        s = "no answer";
    return s;
}

// Notices (such as "already exists, skipping") are not the caller's business.
void quiet(void *, const PGresult *) {}

// Binary results come in network byte order: the bytes 00 00 01 02 read as int32_t give 258.
// memcpy is used since p need not be aligned for T. Exactly sizeof(T) bytes are read, so the
// getter must match the column's type: int16 for int2, int32 for int4, int64 for int8.
template <typename T> T bigEndian(const char *p) {
    T value;
    std::memcpy(&value, p, sizeof value);
    if constexpr (sizeof(T) == 2)
        return static_cast<T>(ntohs(static_cast<uint16_t>(value)));
    else if constexpr (sizeof(T) == 4)
        return static_cast<T>(ntohl(static_cast<uint32_t>(value)));
    else
        return static_cast<T>(be64toh(static_cast<uint64_t>(value)));
}

} // namespace

PgParams &PgParams::text(std::string_view value) {
    // The vectors grow together, so index i in each describes parameter $i+1. A text is passed as
    // a C string, which ends at its first NUL; libpq ignores the length of a parameter in text
    // format.
    storage_.emplace_back(value);
    isNull_.push_back(false);
    lengths_.push_back(0);
    formats_.push_back(0);
    // Growing storage_ may move the strings, and with them the characters of short ones, so
    // pointers collected earlier are discarded.
    values_.clear();
    return *this;
}

PgParams &PgParams::number(long long value) {
    return text(std::to_string(value));
}

// Format 1 marks the value as binary: its length counts, so NUL bytes within it reach the server.
PgParams &PgParams::bytes(std::string_view value) {
    storage_.emplace_back(value);
    isNull_.push_back(false);
    lengths_.push_back(static_cast<int>(value.size()));
    formats_.push_back(1);
    values_.clear();
    return *this;
}

PgParams &PgParams::null() {
    // An empty placeholder keeps the indexes in step; isNull_ tells it from an empty text.
    storage_.emplace_back();
    isNull_.push_back(true);
    lengths_.push_back(0);
    formats_.push_back(0);
    values_.clear();
    return *this;
}

// The pointers are built at the time of the call and hold until a parameter is added or values()
// is called again.
const char *const *PgParams::values() const {
    values_.clear();
    for (std::size_t i = 0; i < storage_.size(); ++i)
        values_.push_back(isNull_[i] ? nullptr : storage_[i].data());
    return values_.data();
}

// No result, or a row past the end, counts as null too. The getters rely on it to give 0, false or
// an empty string when a statement returned no rows.
bool PgResult::isNull(int column, int row) const {
    return !res_ || row >= rows() || PQgetisnull(res_.get(), row, column);
}

int16_t PgResult::int16(int column, int row) const {
    return isNull(column, row) ? 0 : bigEndian<int16_t>(PQgetvalue(res_.get(), row, column));
}

int32_t PgResult::int32(int column, int row) const {
    return isNull(column, row) ? 0 : bigEndian<int32_t>(PQgetvalue(res_.get(), row, column));
}

int64_t PgResult::int64(int column, int row) const {
    return isNull(column, row) ? 0 : bigEndian<int64_t>(PQgetvalue(res_.get(), row, column));
}

bool PgResult::boolean(int column, int row) const {
    // A binary boolean is one byte, 0 or 1. In a text result it would be 'f' or 't', both nonzero,
    // so this works on results of run() and runBegun() only.
    return !isNull(column, row) && PQgetvalue(res_.get(), row, column)[0] != 0;
}

std::string PgResult::bytes(int column, int row) const {
    if (isNull(column, row))
        return {};
    // Built with the explicit length, so a bytea with NUL bytes comes back whole.
    return std::string(PQgetvalue(res_.get(), row, column),
                       static_cast<std::size_t>(PQgetlength(res_.get(), row, column)));
}

PgConnection::PgConnection(std::string conninfo, std::string host)
    : conninfo_(std::move(conninfo)), host_(std::move(host)) {}

PgConnection::~PgConnection() {
    drop();
}

bool PgConnection::connected() const {
    // Tells what libpq last noticed and sends nothing: a host that went away shows only after some
    // later call on the connection fails.
    return conn_ && PQstatus(conn_) == CONNECTION_OK;
}

void PgConnection::drop() {
    if (conn_)
        PQfinish(conn_);
    conn_ = nullptr;
    // Prepared statements live in the server's session and end with it. Were the names kept,
    // prepare() would skip them on the next connection and running them would fail.
    prepared_.clear();
}

Status PgConnection::connect() {
    if (connected())
        return {};
    drop();
    // The conninfo may also be a URI; the application name shows in pg_stat_activity.
    const char *keys[] = {"dbname", "fallback_application_name", nullptr};
    const char *values[] = {conninfo_.c_str(), "zovdq", nullptr};
    // The final 1 lets the dbname value be parsed as a whole connection string. The application
    // name is a fallback, used when the conninfo sets none.
    conn_ = PQconnectdbParams(keys, values, 1);
    if (!conn_)
        return status(ZOVDQ_RC_NO_MEMORY, "Host " + host_ + ": no memory for a connection.");
    if (PQstatus(conn_) != CONNECTION_OK) {
        // The status is built before drop(), because the error text belongs to the connection that
        // drop() frees.
        Status st =
            status(ZOVDQ_RC_CONNECTION_LOST,
                   "Host " + host_ + " cannot be reached: " + trimmed(PQerrorMessage(conn_)));
        drop();
        return st;
    }
    // The receiver belongs to one connection, so it is set again after each connect.
    PQsetNoticeReceiver(conn_, quiet, nullptr);
    return {};
}

Status PgConnection::failure(const PGresult *res, const char *what) const {
    const char *state = res ? PQresultErrorField(res, PG_DIAG_SQLSTATE) : nullptr;
    std::string code = state ? state : "";
    const char *primary = res ? PQresultErrorField(res, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    // Without a result, as when sending failed, the connection's own error text is used.
    std::string text = trimmed(primary ? primary : PQerrorMessage(conn_));
    // A lost connection is tested first, whatever else the result says. The codes catch a server
    // that is shutting down or not yet accepting work, even while libpq still holds the connection
    // to be good.
    if (!conn_ || PQstatus(conn_) != CONNECTION_OK || code == "08000" || code == "08003" ||
        code == "08006" || code == "57P01" || code == "57P02" || code == "57P03")
        return status(ZOVDQ_RC_CONNECTION_LOST, "Host " + host_ + ": connection lost while " +
                                                    what + "; the next call connects again.");
    if (code == "42501")
        return status(ZOVDQ_RC_NOT_AUTHORIZED, "Host " + host_ + ": " + text +
                                                   "; its owner grants use with zovdq host grant.");
    // An unknown schema or an unknown function: calling zovdq.grant_use before any set-up ends
    // here.
    if (code == "3F000" || code == "42883")
        return status(ZOVDQ_RC_STORE_ERROR, "Host " + host_ +
                                                " has no data queue schema of this version; its "
                                                "owner sets it up with zovdq host init.");
    // Conditions that may pass by themselves: a lock not obtained, a deadlock, a serialization
    // conflict, too many connections.
    if (code == "55P03" || code == "40P01" || code == "40001" || code == "53300")
        return status(ZOVDQ_RC_STORE_BUSY, "Host " + host_ + ": " + what + ": " + text + ".");
    if (code == "53200")
        return status(ZOVDQ_RC_NO_MEMORY, "Host " + host_ + ": " + what + ": " + text + ".");
    return status(ZOVDQ_RC_STORE_ERROR, "Host " + host_ + ": " + what + ": " + text + ".");
}

Status PgConnection::prepare(const char *sql, const char *name, const char *what) {
    // Only the name is compared, so one name must always go with the same SQL: another text under
    // a known name would be ignored. A failed prepare is not recorded and is tried again next
    // time.
    if (std::find(prepared_.begin(), prepared_.end(), name) != prepared_.end())
        return {};
    PgResult prepared(PQprepare(conn_, name, sql, 0, nullptr));
    if (PQresultStatus(prepared.get()) != PGRES_COMMAND_OK)
        return failure(prepared.get(), what);
    prepared_.emplace_back(name);
    return {};
}

Status PgConnection::run(const char *sql, const PgParams &params, PgResult &out, const char *what,
                         const char *name) {
    PGresult *res;
    if (name) {
        if (Status st = prepare(sql, name, what); !st.ok())
            return st;
        res = PQexecPrepared(conn_, name, params.count(), params.values(), params.lengths(),
                             params.formats(), 1);
    } else {
        // Type 0 leaves the server to infer the type from the statement. Binary parameters are
        // declared bytea, so that their raw bytes are not taken for the binary form of some other
        // type.
        std::vector<Oid> types(static_cast<std::size_t>(params.count()), 0);
        for (int i = 0; i < params.count(); ++i)
            if (params.formats()[i] == 1)
                types[static_cast<std::size_t>(i)] = kByteaOid;
        res = PQexecParams(conn_, sql, params.count(), types.data(), params.values(),
                           params.lengths(), params.formats(), 1);
    }
    // out takes ownership before the status is tested, so the result is freed on failure as well
    // and stays alive while failure() reads it. Whatever out held before is let go.
    out = PgResult(res);
    ExecStatusType st = PQresultStatus(res);
    if (st != PGRES_TUPLES_OK && st != PGRES_COMMAND_OK)
        return failure(res, what);
    return {};
}

Status PgConnection::runBegun(const char *sql, const PgParams &params, PgResult &out,
                              const char *what, const char *name) {
    // Done before the pipeline starts, as PQprepare waits for its answer and is not allowed inside
    // one. The first use of a name therefore costs an extra round trip.
    if (Status st = prepare(sql, name, what); !st.ok())
        return st;
    if (!PQenterPipelineMode(conn_) ||
        !PQsendQueryParams(conn_, "BEGIN", 0, nullptr, nullptr, nullptr, nullptr, 0) ||
        !PQsendQueryPrepared(conn_, name, params.count(), params.values(), params.lengths(),
                             params.formats(), 1) ||
        !PQpipelineSync(conn_)) {
        Status st = failure(nullptr, what);
        drop(); // a pipeline half sent leaves the connection of no use
        return st;
    }
    // The results of BEGIN and of the statement, each followed by a null,
    // then the sync's.
    std::vector<PgResult> results;
    for (;;) {
        PGresult *res = PQgetResult(conn_);
        // In a pipeline a null only ends one command's results, so reading goes on until the sync.
        // On a broken connection the sync may never come, hence the test of the status, without
        // which this would loop forever.
        if (!res) {
            if (PQstatus(conn_) != CONNECTION_OK)
                break;
            continue;
        }
        if (PQresultStatus(res) == PGRES_PIPELINE_SYNC) {
            PQclear(res);
            break;
        }
        results.emplace_back(res);
    }
    Status st;
    // The first failure is the one reported: if BEGIN fails, the statement after it comes back
    // merely as aborted, without the cause.
    for (const PgResult &res : results) {
        ExecStatusType kind = PQresultStatus(res.get());
        if (st.ok() && kind != PGRES_TUPLES_OK && kind != PGRES_COMMAND_OK)
            st = failure(res.get(), what);
    }
    // Exactly two results are expected, BEGIN's at index 0 and the statement's at 1. Fewer arrive
    // when the connection broke off while reading, and results[1] must not be touched then.
    if (st.ok() && results.size() != 2)
        st = failure(nullptr, what);
    if (!PQexitPipelineMode(conn_)) {
        if (st.ok())
            st = failure(nullptr, what);
        drop(); // still in the pipeline: of no use for the next request
    }
    // out shares ownership with the vector, so the result outlives it. After a failed statement
    // out is unchanged, but the transaction, now aborted, is still open on the server and has to
    // be ended before other work.
    if (st.ok())
        out = results[1];
    return st;
}

Status PgConnection::exec(const char *sql, const char *what) {
    // PQexec accepts several statements separated by semicolons and returns the last one's result;
    // an error stops the rest and is returned instead, so one status test covers them all.
    PgResult res(PQexec(conn_, sql));
    ExecStatusType st = PQresultStatus(res.get());
    if (st != PGRES_TUPLES_OK && st != PGRES_COMMAND_OK)
        return failure(res.get(), what);
    return {};
}

} // namespace zovdq
