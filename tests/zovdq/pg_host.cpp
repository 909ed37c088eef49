// pg_host.cpp: databases and sessions on the tests' PostgreSQL cluster.
#include "tests/zovdq/pg_host.h"

#include <atomic>
#include <fstream>
#include <unistd.h>

// When the file is absent or empty, getline leaves the string empty, which is how a test learns
// that there is no cluster.
std::string clusterSocket() {
    std::ifstream in(ZOVDQ_PG_INFO);
    std::string dir;
    std::getline(in, dir);
    return dir;
}

std::string conninfo(const std::string &database, const std::string &role,
                     const std::string &socket) {
    // The values are joined without quotes, so a folder, database or role with a blank in it would
    // break the string. libpq takes a host that starts with "/" as a socket folder.
    return "host=" + socket + " dbname=" + database + " user=" + role;
}

PgSession::PgSession(const std::string &database, const std::string &role,
                     const std::string &socket)
    : conn_(PQconnectdb(conninfo(database, role, socket).c_str())) {
    // Replaces libpq's default, which prints notices to stderr.
    PQsetNoticeReceiver(
        conn_, [](void *, const PGresult *) {}, nullptr);
}

PgSession::~PgSession() {
    PQfinish(conn_);
}

bool PgSession::ok() const {
    return PQstatus(conn_) == CONNECTION_OK;
}

std::vector<std::string> PgSession::query(const std::string &sql,
                                          const std::vector<std::string> &params) {
    // The pointers lead into `params`, which has to stay unchanged until the call returns.
    std::vector<const char *> values;
    for (const std::string &p : params)
        values.push_back(p.c_str());
    PGresult *res = PQexecParams(conn_, sql.c_str(), static_cast<int>(values.size()), nullptr,
                                 values.data(), nullptr, nullptr, 0);
    std::vector<std::string> out;
    ExecStatusType st = PQresultStatus(res);
    if (st == PGRES_TUPLES_OK) {
        // An SQL NULL comes out as an empty string, the same as empty text.
        for (int row = 0; row < PQntuples(res); ++row)
            out.emplace_back(PQgetvalue(res, row, 0));
    } else if (st != PGRES_COMMAND_OK) {
        // There is no SQLSTATE when the error arose in libpq and not in the server, as with a lost
        // connection.
        const char *state = PQresultErrorField(res, PG_DIAG_SQLSTATE);
        out.push_back(std::string("ERROR ") + (state ? state : "(none)"));
    }
    PQclear(res);
    return out;
}

std::string PgSession::value(const std::string &sql, const std::vector<std::string> &params) {
    std::vector<std::string> rows = query(sql, params);
    return rows.empty() ? std::string() : rows[0];
}

std::string createDatabase(bool withSchema) {
    static std::atomic<int> count{0};
    // Process id and counter, such as t4711_1, keep test processes that share the cluster apart.
    std::string name = "t" + std::to_string(getpid()) + "_" + std::to_string(++count);
    PgSession admin("postgres", "postgres");
    // A name the test made: CREATE DATABASE takes no parameters.
    admin.query("CREATE DATABASE " + name + " OWNER " + kOwnerRole + " TEMPLATE " +
                (withSchema ? "zovdq_template" : "template0"));
    return name;
}

void dropDatabase(const std::string &name) {
    PgSession admin("postgres", "postgres");
    // FORCE ends sessions still connected, which would otherwise make the drop fail.
    admin.query("DROP DATABASE IF EXISTS " + name + " WITH (FORCE)");
}
