// What only a PostgreSQL host has: authority that the server enforces, also
// against SQL typed into psql, the set-up by `zovdq host init` and `grant`,
// receives that skip each other's entries, and dropped connections.
#include "tests/zovdq/home.h"
#include "tests/zovdq/pg_host.h"
#include "tests/zovdq/pg_proxy.h"
#include "tests/zovdq/process.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

namespace {

// SYSA and SYSB: the two testers' roles; SYSO: the database's owner; each
// test has a database of its own.
class PostgresTest : public ZovdqTest {
  protected:
    void SetUp() override {
        ZovdqTest::SetUp();
        ASSERT_FALSE(clusterSocket().empty())
            << "no PostgreSQL cluster: the test run starts it (ctest, fixture zovdq_pg)";
        database = createDatabase(withSchema());
        writeHosts(sections(""));
    }
    void TearDown() override {
        ZovdqTest::TearDown();
        ZOVDQ_STOP(0, "SYSO");
        dropDatabase(database);
    }
    virtual bool withSchema() const { return true; }
    std::string sections(const std::string &extra) const {
        std::string text;
        for (auto [system, role] :
             {std::pair{"SYSA", kRoleA}, {"SYSB", kRoleB}, {"SYSO", kOwnerRole}})
            text += std::string("[") + system +
                    "]\nstore = postgresql\nconninfo = " + conninfo(database, role) + "\n";
        return text + extra;
    }
    // A host set back to an earlier schema: the library refuses it until
    // zovdq host init upgrades it to this one.
    void refusedUntilUpgraded() {
        ASSERT_EQ(ZOVDQ_STOP(0, "SYSA"), 0);
        EXPECT_EQ(send("Q", "refused"), ZOVDQ_RC_STORE_ERROR);
        EXPECT_NE(message().find("upgrades it with zovdq host init"), std::string::npos)
            << message();
        ProcessResult r = zovdq({"host", "init", "SYSO"});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.out.find("was upgraded to data queue schema version 5"), std::string::npos)
            << r.out;
    }
    // psql as a role: its exit status and output.
    ProcessResult psql(const std::string &role, const std::string &sql) const {
        return runProcess({"/usr/bin/psql", "-X", "-q", "-A", "-t", "-v", "ON_ERROR_STOP=1",
                           conninfo(database, role), "-c", sql});
    }
    // The pids of the library's sessions as a role.
    std::vector<std::string> sessionsOf(const std::string &role) const {
        PgSession admin("postgres", "postgres");
        return admin.query("SELECT pid FROM pg_stat_activity WHERE datname = $1 AND usename = $2 "
                           "AND application_name = 'zovdq'",
                           {database, role});
    }
    // The pid of a session of the role that waits for a lock, once there is
    // one (empty when none came within 10 s).
    std::string lockWaiter(const std::string &role) const {
        PgSession admin("postgres", "postgres");
        std::string pid;
        for (int i = 0; i < 2000 && pid.empty(); ++i) {
            pid = admin.value("SELECT pid FROM pg_stat_activity WHERE datname = $1 AND "
                              "usename = $2 AND wait_event_type = 'Lock'",
                              {database, role});
            if (pid.empty())
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return pid;
    }
    void terminate(const std::string &pid) const {
        PgSession admin("postgres", "postgres");
        ASSERT_EQ(admin.value("SELECT pg_terminate_backend($1::int)", {pid}), "t");
    }

    std::string database;
};

TEST_F(PostgresTest, AnotherRoleReachesNothingByPsqlThatTheAuthorityDoesNotGrant) {
    ASSERT_EQ(ZOVDQ_CREATE(0, "PRIV", "SYSA", 100, 0, 0, ZOVDQ_AUTH_EXCLUDE, 0, "A secret"), 0)
        << message();
    ASSERT_EQ(create("SHARED", 100, 0, 0, ZOVDQ_AUTH_USE), 0) << message();
    ASSERT_EQ(send("PRIV", "secret"), 0);
    ASSERT_EQ(send("SHARED", "shared"), 0);
    struct Case {
        // expect: the output; "" for a refusal by the server, "!text" for an
        // error that says text
        const char *sql, *expect;
    };
    const Case cases[] = {
        {"SELECT data FROM zovdq.entries", ""},
        {"DELETE FROM zovdq.entries", ""},
        {"SELECT owner FROM zovdq.queues", ""},
        {"UPDATE zovdq.queues SET authority = 3", ""},
        {"INSERT INTO zovdq.meta VALUES (false, 1)", ""},
        {"SET ROLE zovdq_a", ""},
        {"SELECT 1 FROM zovdq.queues FOR KEY SHARE", ""},
        {"SELECT zovdq.grant_use('zovdq_b')", ""},
        {"SELECT rc FROM zovdq.take('QGPL', 'PRIV', false, 0::smallint, NULL, 100)", "25"},
        {"SELECT rc, data IS NULL FROM zovdq.take('QGPL', 'SHARED', false, 0::smallint, NULL, "
         "100)",
         "25|t"},
        {"SELECT zovdq.clear_queue('QGPL', 'PRIV')", "25"},
        {"SELECT zovdq.clear_queue('QGPL', 'SHARED')", "25"},
        {"SELECT zovdq.delete_queue('QGPL', 'SHARED')", "25"},
        // The right it checks is its own (USE), not the caller's.
        {"SELECT rc, granted, max_length, description FROM zovdq.check_queue('QGPL', 'PRIV', "
         "0::smallint)",
         "25|||"},
        {"SELECT rc, granted, max_length FROM zovdq.check_queue('QGPL', 'SHARED', 0::smallint)",
         "0|1|100"},
        {"SELECT description FROM zovdq.check_queue('QGPL', 'PRIV', 0::smallint, 0::smallint)",
         "!does not exist"},
        {"SELECT rc FROM zovdq.send('QGPL', 'PRIV', false, NULL, 'x', NULL)", "25"},
        {"SELECT zovdq.listen('QGPL', 'PRIV')", "25"},
        {"SELECT rc, data IS NULL FROM zovdq.browse('QGPL', 'PRIV', false, 0::smallint, NULL, "
         "0)",
         "25|t"},
        {"SELECT rc, data IS NULL FROM zovdq.browse('QGPL', 'SHARED', false, 0::smallint, NULL, "
         "0)",
         "25|t"},
        {"SELECT string_agg(name || ':' || entries, ',') FROM zovdq.list_queues()", "SHARED:1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sql);
        ProcessResult r = psql(kRoleB, c.sql);
        if (c.expect[0] == '!') {
            EXPECT_NE(r.status, 0) << r.out;
            EXPECT_NE(r.err.find(c.expect + 1), std::string::npos) << r.err;
        } else if (*c.expect) {
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(r.out, std::string(c.expect) + "\n");
        } else {
            EXPECT_NE(r.status, 0) << r.out;
            EXPECT_NE(r.err.find("permission denied"), std::string::npos) << r.err;
        }
    }
    // The same through the library, as the other role.
    std::string got;
    EXPECT_EQ(receive("PRIV", got, 0, "SYSB"), ZOVDQ_RC_NOT_AUTHORIZED);
    EXPECT_NE(message("SYSB").find("zovdq_b is not authorized"), std::string::npos)
        << message("SYSB");
    EXPECT_EQ(receive("SHARED", got, 0, "SYSB"), ZOVDQ_RC_NOT_AUTHORIZED);
    EXPECT_EQ(ZOVDQ_CLEAR(0, "SHARED", "SYSB"), ZOVDQ_RC_NOT_AUTHORIZED);
    EXPECT_EQ(ZOVDQ_DELETE(0, "PRIV", "SYSB"), ZOVDQ_RC_NOT_AUTHORIZED);
    ASSERT_EQ(receive("PRIV", got), 0) << "nothing was taken";
    EXPECT_EQ(got, "secret");
    ASSERT_EQ(receive("SHARED", got), 0);
    EXPECT_EQ(got, "shared");
}

// A forced queue's requests commit synchronously whatever the session's
// level; any other queue's keep the session's level, which the library sets
// to asynchronous.
TEST_F(PostgresTest, ForcedQueuesCommitSynchronouslyAndOthersAsynchronously) {
    ASSERT_EQ(ZOVDQ_CREATE(0, "FQ", "SYSA", 10, 0, 1, 0, 0, ""), 0) << message();
    ASSERT_EQ(create("NQ"), 0);
    PgSession session(database, kRoleA);
    ASSERT_EQ(session.value("SET synchronous_commit = local"), "");
    for (auto [queue, level] : {std::pair{"FQ", "on"}, {"NQ", "local"}}) {
        SCOPED_TRACE(queue);
        const char *send = "SELECT rc FROM zovdq.send('QGPL', $1, false, NULL, 'x', NULL)";
        // A take without a receipt and one with the receipt the library asks for.
        for (const char *sql : {send,
                                "SELECT rc FROM zovdq.take('QGPL', $1, false, 0::smallint, "
                                "NULL, 10)",
                                send,
                                "SELECT rc FROM zovdq.take('QGPL', $1, false, 0::smallint, "
                                "NULL, 10, gen_random_uuid(), 1)"}) {
            session.query("BEGIN");
            EXPECT_EQ(session.value(sql, {queue}), "0");
            EXPECT_EQ(session.value("SHOW synchronous_commit"), level) << sql;
            session.query("COMMIT");
        }
    }
}

// A session whose receives were planned while the queue was empty keeps to
// the queue's index: a plan that reads the table would read, on every
// receive, each page that the entries taken since left behind until a vacuum.
TEST_F(PostgresTest, ReceivesPlannedOnAnEmptyQueueKeepToItsIndex) {
    ASSERT_EQ(create("Q", 100, 0, 0, ZOVDQ_AUTH_ALL), 0) << message();
    const std::string take = "SELECT rc FROM zovdq.take('QGPL', 'Q', false, 0::smallint, NULL, "
                             "100, gen_random_uuid(), 1);";
    // Planned once for each of the first calls, then once for the session.
    std::string sql = "ANALYZE zovdq.entries;";
    for (int call = 0; call < 6; ++call)
        sql += take;
    sql += "LOAD 'auto_explain'; SET auto_explain.log_min_duration = 0; "
           "SET auto_explain.log_nested_statements = on; SET auto_explain.log_level = notice;" +
           take;
    ProcessResult r = psql("postgres", sql);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("Index Scan using entries_in_order on entries"), std::string::npos)
        << r.err;
    EXPECT_EQ(r.err.find("Seq Scan on entries"), std::string::npos) << r.err;
}

TEST_F(PostgresTest, HostsFileCannotClaimAProfile) {
    // The connection is made as role B while the profile names role A. Accepting it would let a
    // user's own file choose an identity that the server has not checked, so the setting is
    // refused as a fault of the hosts file.
    writeHosts(sections("[SYSC]\nstore = postgresql\nconninfo = " + conninfo(database, kRoleB) +
                        "\nprofile = zovdq_a\n"));
    EXPECT_EQ(create("Q", 100, 0, 0, 0, "SYSC"), ZOVDQ_RC_HOSTS_FILE);
    EXPECT_NE(message("SYSC").find("takes no profile"), std::string::npos) << message("SYSC");
}

TEST_F(PostgresTest, RoleIsRefusedUntilTheOwnerGrantsIt) {
    // The template has already granted both testers, so the grant is taken back to get a role that
    // the host does not know.
    ASSERT_EQ(psql(kOwnerRole, "REVOKE USAGE ON SCHEMA zovdq FROM zovdq_b").status, 0);
    EXPECT_EQ(create("Q", 100, 0, 0, 0, "SYSB"), ZOVDQ_RC_NOT_AUTHORIZED);
    EXPECT_NE(message("SYSB").find("zovdq host grant"), std::string::npos) << message("SYSB");

    // Three grants in turn: by a role that does not own the database, for a role that does not
    // exist, and the one that works. The first two must leave role B without access.
    ProcessResult r = zovdq({"host", "grant", "SYSA", kRoleB});
    EXPECT_EQ(r.status, 1) << "a tester cannot grant";
    EXPECT_NE(r.err.find("only the database's owner"), std::string::npos) << r.err;
    r = zovdq({"host", "grant", "SYSO", "nobody"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("\"nobody\" does not exist"), std::string::npos) << r.err;

    r = zovdq({"host", "grant", "SYSO", kRoleB});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("Role zovdq_b may use host SYSO"), std::string::npos) << r.out;
    // The same call as at the start, in the same process: the earlier refusal is not remembered.
    EXPECT_EQ(create("Q", 100, 0, 0, 0, "SYSB"), 0) << message("SYSB");
}

// The owner revokes a role's use of the host as it granted it; host status
// shows the schema version and the roles granted.
TEST_F(PostgresTest, TheOwnerRevokesAndShowsTheRolesGranted) {
    ProcessResult r = zovdq({"host", "status", "SYSO"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("Schema version = 5\nLibrary schema version = 5\n"), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("Roles granted = zovdq_a zovdq_b\n"), std::string::npos) << r.out;
    ASSERT_EQ(create("Q", 100, 0, 0, ZOVDQ_AUTH_ALL, "SYSB"), 0) << message("SYSB");
    ASSERT_EQ(send("Q", "stays", "SYSB"), 0);

    r = zovdq({"host", "revoke", "SYSA", kRoleB});
    EXPECT_EQ(r.status, 1) << "a tester cannot revoke";
    EXPECT_NE(r.err.find("only the database's owner"), std::string::npos) << r.err;
    r = zovdq({"host", "revoke", "SYSO", kRoleB});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("Role zovdq_b may no longer use host SYSO"), std::string::npos) << r.out;
    ZOVDQ_STOP(0, "SYSB");
    EXPECT_EQ(create("Q2", 100, 0, 0, 0, "SYSB"), ZOVDQ_RC_NOT_AUTHORIZED) << message("SYSB");
    EXPECT_NE(zovdq({"host", "status", "SYSO"}).out.find("Roles granted = zovdq_a\n"),
              std::string::npos);
    std::string entry;
    EXPECT_EQ(receive("Q", entry), 0) << "its queue stays: " << message();
    EXPECT_EQ(entry, "stays");
    r = zovdq({"host", "revoke", "SYSO", "nobody"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("\"nobody\" does not exist"), std::string::npos) << r.err;
    ASSERT_EQ(zovdq({"host", "grant", "SYSO", kRoleB}).status, 0);
    EXPECT_EQ(create("Q2", 100, 0, 0, 0, "SYSB"), 0) << message("SYSB");
    r = zovdq({"host", "status", "SYSTEMX"});
    EXPECT_EQ(r.status, 1) << "an embedded host has no set-up";
}

// The README's shared-host example as it stands: one role creates, sends;
// another receives with the first role's profile in the sender fields.
TEST_F(PostgresTest, TheReadmesSharedHostExampleWorksAsWritten) {
    ASSERT_EQ(
        zovdq({"create", "SYSA", "TESTQ", "--max", "256", "--authority", "2", "--sender"}).status,
        0);
    ASSERT_EQ(zovdq({"send", "SYSA", "TESTQ", "--data", "HELLO"}).status, 0);
    const ProcessResult r = zovdq({"receive", "SYSB", "TESTQ", "--wait", "5", "--sender"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "HELLO");
    EXPECT_NE(r.err.find("User Profile = ZOVDQ_A"), std::string::npos) << r.err;
}

TEST_F(PostgresTest, ReceiversSkipTheEntriesOthersAreTaking) {
    ASSERT_EQ(create("Q"), 0);
    for (const char *e : {"first", "second"})
        ASSERT_EQ(send("Q", e), 0);
    PgSession other(database, kRoleA);
    // The transaction stays open, so "first" is taken but not committed, and its row stays locked
    // until the ROLLBACK below.
    other.query("BEGIN");
    ASSERT_EQ(other.value("SELECT convert_from(data, 'UTF8') FROM zovdq.take('QGPL', 'Q', false, "
                          "0::smallint, NULL, 100)"),
              "first");
    // A browse neither waits for that receive nor hides its entry before it commits.
    ProcessResult browsed = zovdq({"browse", "SYSA", "Q", "--json"});
    EXPECT_EQ(browsed.status, 0) << browsed.err;
    EXPECT_NE(browsed.out.find("\"first\""), std::string::npos) << browsed.out;
    EXPECT_NE(browsed.out.find("\"second\""), std::string::npos) << browsed.out;
    std::string got;
    ASSERT_EQ(receive("Q", got), 0) << message();
    EXPECT_EQ(got, "second") << "not waiting for the entry another receive holds";
    // "first" still exists, yet the answer is that there is no entry: one held by another receive
    // is passed over, not waited for.
    EXPECT_EQ(receive("Q", got), ZOVDQ_RC_NO_ENTRY);
    // Undoes the take. The entry returns with its old place in the queue.
    other.query("ROLLBACK");
    ASSERT_EQ(receive("Q", got), 0) << "the other receive gave it back";
    EXPECT_EQ(got, "first");
}

TEST_F(PostgresTest, DroppedConnectionGivesItsCodeAndTheNextCallConnectsAgain) {
    ASSERT_EQ(create("Q"), 0);
    std::vector<std::string> sessions = sessionsOf(kRoleA);
    // The library holds one session for this role, so ending that one cuts its whole connection.
    ASSERT_EQ(sessions.size(), 1u);
    terminate(sessions[0]);
    // The send is reported as lost and not quietly repeated. Had it been stored all the same, the
    // receive below would get "lost" first and not "kept".
    EXPECT_EQ(send("Q", "lost"), ZOVDQ_RC_CONNECTION_LOST);
    EXPECT_NE(message().find("connection lost"), std::string::npos) << message();
    EXPECT_EQ(send("Q", "kept"), 0) << message();
    std::string got;
    ASSERT_EQ(receive("Q", got), 0) << message();
    EXPECT_EQ(got, "kept");

    // The socket folder does not exist, so the connection fails at the start. It gives the same
    // code as a lost one, with another text.
    writeHosts(
        sections("[SYSC]\nstore = postgresql\nconninfo = host=" + home + "/no-server dbname=x\n"));
    EXPECT_EQ(create("Q", 100, 0, 0, 0, "SYSC"), ZOVDQ_RC_CONNECTION_LOST);
    EXPECT_NE(message("SYSC").find("cannot be reached"), std::string::npos) << message("SYSC");
}

// In one call (mode 0) and in a transaction that waits for the conversion
// (mode 1) alike.
TEST_F(PostgresTest, ReceiveWhoseConnectionDropsBeforeItsCommitTakesNothing) {
    ASSERT_EQ(create("Q"), 0);
    // The owner makes every receive's commit wait for an advisory lock that
    // this test holds, then ends the session that waits in its commit.
    ProcessResult r = psql(kOwnerRole, R"sql(
        CREATE FUNCTION zovdq.hold() RETURNS trigger LANGUAGE plpgsql AS
        $$ BEGIN PERFORM pg_advisory_xact_lock(77); RETURN NULL; END $$;
        CREATE CONSTRAINT TRIGGER hold AFTER DELETE ON zovdq.entries
        DEFERRABLE INITIALLY DEFERRED FOR EACH ROW EXECUTE FUNCTION zovdq.hold();)sql");
    ASSERT_EQ(r.status, 0) << r.err;
    for (int16_t mode : {0, 1}) {
        SCOPED_TRACE(mode);
        ASSERT_EQ(ZOVDQ_SETMODE(0, "SYSA", mode), 0);
        ASSERT_EQ(send("Q", "stays"), 0);
        PgSession lock(database, kOwnerRole);
        ASSERT_EQ(lock.value("SELECT pg_advisory_lock(77)"), "");
        auto receiver = std::async(std::launch::async, [] {
            std::string got;
            return receive("Q", got);
        });
        std::string pid = lockWaiter(kRoleA);
        ASSERT_FALSE(pid.empty()) << "the receive never reached its commit";
        terminate(pid);
        EXPECT_EQ(receiver.get(), ZOVDQ_RC_CONNECTION_LOST) << message();
        lock.query("SELECT pg_advisory_unlock(77)");
        ASSERT_EQ(psql(kOwnerRole, "ALTER TABLE zovdq.entries DISABLE TRIGGER hold").status, 0);
        std::string got;
        ASSERT_EQ(receive("Q", got), 0) << message();
        EXPECT_EQ(got, "stays");
        ASSERT_EQ(psql(kOwnerRole, "ALTER TABLE zovdq.entries ENABLE TRIGGER hold").status, 0);
    }
}

// A send takes its queue's lock before it looks the queue up: one that
// waits for a delete of its queue finds it gone once the delete commits, and
// stores nothing that would stay behind.
TEST_F(PostgresTest, ASendThatWaitsForTheDeleteOfItsQueueStoresNothing) {
    ASSERT_EQ(create("Q"), 0) << message();
    ASSERT_EQ(send("Q", "before"), 0) << message();
    PgSession deleter(database, kRoleA);
    ASSERT_EQ(deleter.value("BEGIN"), "");
    ASSERT_EQ(deleter.value("SELECT zovdq.delete_queue('QGPL', 'Q')"), "0");
    auto sender = std::async(std::launch::async, [] { return send("Q", "during"); });
    ASSERT_FALSE(lockWaiter(kRoleA).empty()) << "the send did not wait for the delete";
    ASSERT_EQ(deleter.value("COMMIT"), "");
    EXPECT_EQ(sender.get(), ZOVDQ_RC_QUEUE_NOT_FOUND);
    PgSession owner(database, kOwnerRole);
    EXPECT_EQ(owner.value("SELECT count(*) FROM zovdq.entries"), "0");
}

// A proxy drops the connection at each point of a receive: its request
// never reaches the host, or the host's answer never reaches the client. The
// receive took its entry exactly when the host committed it, and then it
// has it from its receipt.
TEST_F(PostgresTest, ReceiveWhoseConnectionDropsLearnsFromItsReceiptWhatItTook) {
    // The proxy's socket gets a folder of its own, and SYSP differs from SYSA only in naming that
    // folder as its host. The other systems still reach the cluster directly.
    std::string folder = home + "/proxy";
    std::filesystem::create_directories(folder);
    PgProxy proxy(clusterSocket(), folder);
    writeHosts(sections(
        "[SYSP]\nstore = postgresql\nconninfo = " + conninfo(database, kRoleA, folder) + "\n"));
    ASSERT_EQ(create("Q", 100, 0, 0, 0, "SYSP"), 0) << message("SYSP");
    struct Case {
        int16_t mode;
        bool request; // the request dropped, else the answer after `pass` answers
        int pass;
        bool taken;
    };
    // In mode 0 the receive and its commit are one request, so its first answer already stands for
    // a committed take. In mode 1 the take and the commit are answered separately: with pass 0 the
    // take's answer is lost and the server rolls back, with pass 1 that answer goes through and
    // the commit's is lost.
    const Case cases[] = {
        {0, true, 0, false},  // the one call never reached the host
        {0, false, 0, true},  // it committed, its answer was lost
        {1, true, 0, false},  // the transaction's take never reached the host
        {1, false, 0, false}, // it took the entry, the answer was lost before the commit
        {1, false, 1, true},  // the commit's answer was lost
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(n);
        ASSERT_EQ(ZOVDQ_SETMODE(0, "SYSP", c.mode), 0);
        std::string got, entry = "entry" + std::to_string(n++);
        // A first receive connects and prepares the statements.
        ASSERT_EQ(receive("Q", got, 0, "SYSP"), ZOVDQ_RC_NO_ENTRY) << message("SYSP");
        // Sent before the proxy is armed, so that the drop strikes the receive and not the send.
        ASSERT_EQ(send("Q", entry, "SYSP"), 0) << message("SYSP");
        if (c.request)
            proxy.dropNextRequest();
        else
            proxy.dropAnswer(c.pass);
        int16_t rc = receive("Q", got, 0, "SYSP");
        // A case that expects the entry would also pass if no connection had been cut, so the drop
        // itself is checked.
        EXPECT_TRUE(proxy.dropped());
        if (c.taken) {
            ASSERT_EQ(rc, 0) << message("SYSP");
            EXPECT_EQ(got, entry);
        } else {
            EXPECT_EQ(rc, ZOVDQ_RC_CONNECTION_LOST) << message("SYSP");
            // Connects again and finds the entry, which shows that the code for a lost connection
            // was true: nothing had been taken.
            ASSERT_EQ(receive("Q", got, 0, "SYSP"), 0) << "the entry stayed: " << message("SYSP");
            EXPECT_EQ(got, entry);
        }
        // An entry handed over from the receipt must not be in the queue as well. The empty queue
        // is also what the next case starts from.
        EXPECT_EQ(receive("Q", got, 0, "SYSP"), ZOVDQ_RC_NO_ENTRY) << "taken once";
    }
    // Ends the library's connection while the proxy still exists, as it goes at the end of this
    // function, before TearDown.
    ZOVDQ_STOP(0, "SYSP");
}

// A connection's receipt is its last receive's, and its role's alone.
TEST_F(PostgresTest, ReceiptsAreTheRolesOwnAndOnePerConnection) {
    ASSERT_EQ(create("Q", 100, 0, 0, ZOVDQ_AUTH_CHANGE), 0);
    for (const char *e : {"one", "two", "three"})
        ASSERT_EQ(send("Q", e), 0);
    std::string got;
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(receive("Q", got), 0) << message();
    PgSession owner(database, kOwnerRole);
    EXPECT_EQ(owner.value("SELECT count(*) FROM zovdq.receipts"), "1");
    EXPECT_EQ(owner.value("SELECT convert_from(data, 'UTF8') FROM zovdq.receipts"), "three");
    std::string client = owner.value("SELECT client FROM zovdq.receipts");
    EXPECT_EQ(
        psql(kRoleB, "SELECT taken, data IS NULL FROM zovdq.receipt('" + client + "', 3)").out,
        "f|t\n")
        << "another role learns nothing of it";
    EXPECT_NE(psql(kRoleB, "SELECT * FROM zovdq.receipts").status, 0);
    EXPECT_EQ(psql(kRoleA, "SELECT taken, convert_from(data, 'UTF8') FROM zovdq.receipt('" +
                               client + "', 3)")
                  .out,
              "t|three\n");
    // Another role's asking locks nothing: the connection's next receive
    // writes its receipt at once.
    PgSession other(database, kRoleB);
    ASSERT_EQ(other.value("BEGIN"), "");
    EXPECT_EQ(other.value("SELECT taken FROM zovdq.receipt($1, 4)", {client}), "f");
    ASSERT_EQ(send("Q", "four"), 0) << message();
    EXPECT_EQ(receive("Q", got), 0) << message();
    other.query("ROLLBACK");
}

// A queue's locks are taken by the schema's functions alone, on its row, and
// only for a caller whom its authority lets in: neither a role never granted,
// holding the advisory locks that schema version 3 took by a known hash, nor
// another role's refused delete in an open transaction holds the owner up.
TEST_F(PostgresTest, NoOtherRoleHoldsAQueueUp) {
    ASSERT_EQ(create("Q"), 0) << message();
    ASSERT_EQ(create("R"), 0) << message();
    PgSession stranger(database, kRoleC);
    ASSERT_TRUE(stranger.ok());
    ASSERT_EQ(stranger.value("SELECT pg_advisory_lock(2053066352, hashtext('QGPL/Q'))"), "");
    ASSERT_EQ(stranger.value("SELECT pg_advisory_lock(2053066352)"), "");
    EXPECT_EQ(send("Q", "sent"), 0) << message();
    std::string got;
    EXPECT_EQ(receive("Q", got), 0) << message();
    EXPECT_EQ(ZOVDQ_DELETE(0, "Q", "SYSA"), 0) << message();
    ASSERT_EQ(create("Q"), 0) << message();
    EXPECT_EQ(receive("Q", got, 1), ZOVDQ_RC_NO_ENTRY) << message() << ": the wait listened";
    ProcessResult r = zovdq({"host", "init", "SYSO"});
    EXPECT_EQ(r.status, 0) << r.err;

    PgSession other(database, kRoleB);
    ASSERT_EQ(other.value("BEGIN"), "");
    ASSERT_EQ(other.value("SELECT zovdq.delete_queue('QGPL', 'R')"), "25");
    EXPECT_EQ(ZOVDQ_DELETE(0, "R", "SYSA"), 0) << message();
    other.query("ROLLBACK");
}

// A role that calls the schema's functions itself (psql) gets the library's
// checks of every value of a new queue, with its return codes, and no queue.
TEST_F(PostgresTest, TheServerChecksEveryValueOfANewQueue) {
    // library, name, maximum length, sequence, key length, force, authority,
    // send id, description (in hex)
    using Args = std::vector<std::string>;
    const Args plain = {"QGPL", "Q", "100", "0", "0", "f", "0", "f", ""};
    auto with = [](Args args, std::size_t i, std::string value) {
        args[i] = std::move(value);
        return args;
    };
    std::string fifty;
    for (int i = 0; i < 50; ++i)
        fifty += i % 3 == 0 ? "1b" : i % 3 == 1 ? "0d" : "0a";
    struct Case {
        const char *what;
        Args args;
        int rc;
    };
    const Case cases[] = {
        {"escape in name", with(plain, 1, "A\x1b]0;X"), 3},
        {"CR LF in name", with(plain, 1, "A\r\nB"), 3},
        {"control in library", with(plain, 0, "\x1b[2J"), 3},
        {"lower case", with(plain, 1, "q"), 3},
        {"digit first", with(plain, 1, "1Q"), 3},
        {"empty name", with(plain, 1, ""), 3},
        {"name of 11", with(plain, 1, "ABCDEFGHIJK"), 3},
        {"name of 300", with(plain, 1, std::string(300, 'A')), 3},
        {"name of 5000", with(plain, 1, std::string(5000, 'A')), 3},
        {"library of 11", with(plain, 0, "ABCDEFGHIJK"), 3},
        {"max length -1", with(plain, 2, "-1"), 4},
        {"max length 0", with(plain, 2, "0"), 4},
        {"max length past 1 MiB", with(plain, 2, "1048577"), 4},
        {"sequence 9", with(plain, 3, "9"), 5},
        {"sequence -1", with(plain, 3, "-1"), 5},
        {"authority 4", with(plain, 6, "4"), 7},
        {"authority -1", with(plain, 6, "-1"), 7},
        {"description of 51", with(plain, 8, fifty + "41"), 9},
        {"NUL in description", with(plain, 8, "410042"), 9},
        {"key length -7", with(with(plain, 3, "2"), 4, "-7"), 10},
        {"key length 257", with(with(plain, 3, "2"), 4, "257"), 10},
        {"keyed without a key length", with(plain, 3, "2"), 10},
        {"a key length, not keyed", with(plain, 4, "5"), 10},
        {"the largest of each",
         {"$LIB_.@#9Z", "#QUEUE.@_9", "1048576", "1", "0", "t", "3", "t", fifty},
         0},
        {"keyed, its longest key", {"QGPL", "@K", "1", "2", "256", "f", "0", "f", ""}, 0},
    };
    PgSession other(database, kRoleB);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(other.value("SELECT zovdq.create_queue($1, $2, $3::integer, $4::smallint, "
                              "$5::smallint, $6::boolean, $7::smallint, $8::boolean, "
                              "decode($9, 'hex'))",
                              c.args),
                  std::to_string(c.rc));
    }
    PgSession owner(database, kOwnerRole);
    EXPECT_EQ(owner.value("SELECT string_agg(library || '/' || name, ',' ORDER BY name) FROM "
                          "zovdq.queues"),
              "$LIB_.@#9Z/#QUEUE.@_9,QGPL/@K");
}

// Another role may notify a queue's channel as often as it likes (NOTIFY
// needs no right): a waiting receive that it wakes finds nothing each time,
// and looks a few times at once, then a few times a second. (A bound on
// looks per second of the time that the flood took, however long that was.)
TEST_F(PostgresTest, NotificationsFromOthersCostAWaiterBoundedLooks) {
    std::string folder = home + "/proxy";
    std::filesystem::create_directories(folder);
    PgProxy proxy(clusterSocket(), folder);
    writeHosts(sections(
        "[SYSP]\nstore = postgresql\nconninfo = " + conninfo(database, kRoleA, folder) + "\n"));
    ASSERT_EQ(create("Q"), 0) << message();
    PgSession owner(database, kOwnerRole);
    std::string channel = "zovdq_q" + owner.value("SELECT id FROM zovdq.queues");
    auto waiter = std::async(std::launch::async, [] {
        std::string got;
        int16_t rc = receive("Q", got, 60, "SYSP");
        return rc == 0 ? got : "return code " + std::to_string(rc);
    });
    for (int i = 0; i < 2000 && owner.value("SELECT count(*) FROM zovdq.waiters") != "1"; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    long before = proxy.answers();
    auto start = std::chrono::steady_clock::now();
    PgSession stranger(database, kRoleC);
    for (int i = 0; i < 2000; ++i)
        ASSERT_EQ(stranger.value("SELECT pg_notify($1, '')", {channel}), "");
    ASSERT_EQ(send("Q", "real"), 0) << message();
    EXPECT_EQ(waiter.get(), "real");
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    long looks = proxy.answers() - before;
    // 11 at once, then 20 a second; beside them the look before the flood
    // that may end after it began, and the end of the wait.
    EXPECT_LE(looks, 11 + 20 * seconds + 5) << "in " << seconds << " s";
    std::printf("%ld looks in %.2f s of 2000 notifications\n", looks, seconds);
    ZOVDQ_STOP(0, "SYSP");
}

// A cluster of its own, which the test restarts.
TEST(PostgresRestartTest, ServerRestartEndsRequestsAndWaitsWithItsCodeAndTheNextCallConnects) {
    TempDir dir;
    ASSERT_FALSE(dir.path().empty());
    std::string home = dir.path().string(), info = home + "/pg.info";
    ASSERT_EQ(runProcess({ZOVDQ_PG_CLUSTER, "start", info, ZOVDQ_TOOL}).status, 0);
    std::string socket;
    std::getline(std::ifstream(info), socket);
    std::filesystem::create_directories(home + "/config/zovdq");
    std::ofstream(home + "/config/zovdq/hosts.conf")
        << "[SYSR]\nstore = postgresql\nconninfo = host=" << socket
        << " dbname=zovdq_template user=" << kRoleA << "\n";
    setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
    setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
    auto restart = [&] { return runProcess({ZOVDQ_PG_CLUSTER, "restart", info}).status; };

    EXPECT_EQ(ZovdqTest::create("Q", 100, 0, 0, 0, "SYSR"), 0) << ZovdqTest::message("SYSR");
    EXPECT_EQ(ZovdqTest::send("Q", "before", "SYSR"), 0);
    ASSERT_EQ(restart(), 0);
    EXPECT_EQ(ZovdqTest::send("Q", "lost", "SYSR"), ZOVDQ_RC_CONNECTION_LOST);
    EXPECT_EQ(ZovdqTest::send("Q", "after", "SYSR"), 0) << ZovdqTest::message("SYSR");

    // A receive waiting on its own connection ends with the code too.
    std::string got;
    ASSERT_EQ(ZovdqTest::receive("Q", got, 0, "SYSR"), 0);
    EXPECT_EQ(got, "before") << "a fast shutdown keeps what was committed";
    ASSERT_EQ(ZovdqTest::receive("Q", got, 0, "SYSR"), 0);
    EXPECT_EQ(got, "after");
    auto waiter = std::async(std::launch::async, [] {
        std::string entry;
        return ZovdqTest::receive("Q", entry, 60, "SYSR");
    });
    PgSession admin("zovdq_template", "postgres", socket);
    for (int i = 0; i < 2000 && admin.value("SELECT count(*) FROM zovdq.waiters", {}) != "1"; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(restart(), 0);
    EXPECT_EQ(waiter.get(), ZOVDQ_RC_CONNECTION_LOST) << "not its 60 seconds";
    EXPECT_EQ(ZovdqTest::send("Q", "again", "SYSR"), 0) << ZovdqTest::message("SYSR");
    ZOVDQ_STOP(0, "SYSR");
    runProcess({ZOVDQ_PG_CLUSTER, "stop", info});
}

// `context` is the pointer handed to ZOVDQ_BROWSE and must be of exactly this vector type. The
// data is copied by its length, with no NUL relied on, and returning 0 lets the browse go on to
// the next entry.
int collectSentAt(void *context, const ZOVDQ_ENTRYINFO *e) {
    static_cast<std::vector<std::pair<std::string, int64_t>> *>(context)->emplace_back(
        std::string(static_cast<const char *>(e->data), e->length), e->sentAt);
    return 0;
}

TEST_F(PostgresTest, AHostOfSchemaVersionOneIsUpgradedAndItsEntriesHaveNoSendTime) {
    ASSERT_EQ(create("Q"), 0) << message();
    ASSERT_EQ(send("Q", "old"), 0);
    // The host as version 1 left it: entries without send times, no list or
    // browse functions.
    // And, as up to version 3, a check of the queue that took the right it
    // checks from its caller.
    ProcessResult r = psql(kOwnerRole, "ALTER TABLE zovdq.entries DROP COLUMN sent_at; "
                                       "DROP FUNCTION zovdq.browse, zovdq.list_queues; "
                                       "DROP FUNCTION IF EXISTS zovdq.check_queue(text, text, "
                                       "smallint, smallint); "
                                       "CREATE FUNCTION zovdq.check_queue(text, text, smallint, "
                                       "smallint, OUT rc smallint) LANGUAGE sql AS 'SELECT 0'; "
                                       "GRANT EXECUTE ON FUNCTION zovdq.check_queue(text, text, "
                                       "smallint, smallint) TO zovdq_b; "
                                       "UPDATE zovdq.meta SET version = 1");
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_NO_FATAL_FAILURE(refusedUntilUpgraded());
    r = psql(kRoleB, "SELECT rc FROM zovdq.check_queue('QGPL', 'Q', 0::smallint, 0::smallint)");
    EXPECT_NE(r.err.find("does not exist"), std::string::npos) << r.out << r.err;
    ASSERT_EQ(send("Q", "new"), 0) << message();
    std::vector<std::pair<std::string, int64_t>> entries;
    ASSERT_EQ(ZOVDQ_BROWSE(0, "Q", "SYSA", nullptr, "EQ", 0, collectSentAt, &entries), 0)
        << message() << ": the new functions are granted to the roles that use the host";
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0], (std::pair<std::string, int64_t>{"old", -1}));
    EXPECT_EQ(entries[1].first, "new");
    EXPECT_GT(entries[1].second, 0);
    r = zovdq({"browse", "SYSA", "Q"});
    EXPECT_NE(r.out.find("sent (not known)"), std::string::npos) << r.out;
    EXPECT_EQ(zovdq({"list", "SYSB", "--json"}).out, "[]\n") << "zovdq_b may not query Q";
    r = zovdq({"list", "SYSA", "--json"});
    EXPECT_NE(r.out.find("\"entries\":2"), std::string::npos) << r.out;
}

// A version-4 host, its take as it was, is upgraded: its entries, its
// receipts and the authority of its queues stay as they were.
TEST_F(PostgresTest, AHostOfSchemaVersionFourIsUpgradedAndKeepsItsEntriesReceiptsAndAuthority) {
    ASSERT_EQ(create("Q"), 0) << message();
    for (const char *data : {"one", "two", "three"})
        ASSERT_EQ(send("Q", data), 0) << message();
    std::string got;
    ASSERT_EQ(receive("Q", got), 0) << message();
    ASSERT_EQ(got, "one");
    ProcessResult r =
        psql(kOwnerRole, "ALTER FUNCTION zovdq.take RESET ALL; "
                         "ALTER FUNCTION zovdq.take SET search_path = pg_catalog, pg_temp; "
                         "UPDATE zovdq.meta SET version = 4");
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_NO_FATAL_FAILURE(refusedUntilUpgraded());
    EXPECT_EQ(psql(kOwnerRole, "SELECT proconfig FROM pg_proc WHERE proname = 'take'").out,
              "{\"search_path=pg_catalog, pg_temp\",enable_seqscan=off}\n");
    // The receipt of the receive before the upgrade still tells what it took.
    std::string receipt = psql(kOwnerRole, "SELECT client || ' ' || token FROM zovdq.receipts").out;
    ASSERT_EQ(receipt.size(), 36u + 1 + 1 + 1) << receipt; // the uuid, a blank, 1, a line feed
    r = psql(kRoleA, "SELECT taken, encode(data, 'escape') FROM zovdq.receipt('" +
                         receipt.substr(0, 36) + "', 1)");
    EXPECT_EQ(r.out, "t|one\n") << r.err;
    EXPECT_EQ(receive("Q", got, 0, "SYSB"), ZOVDQ_RC_NOT_AUTHORIZED) << "still not zovdq_b's";
    ASSERT_EQ(receive("Q", got), 0) << message();
    EXPECT_EQ(got, "two");
    ASSERT_EQ(send("Q", "four"), 0) << message();
    ASSERT_EQ(receive("Q", got), 0) << message();
    EXPECT_EQ(got, "three");
}

// A database without the schema, for the set-up.
class PostgresSetUpTest : public PostgresTest {
  protected:
    // SetUp then copies PostgreSQL's empty template0, and the hosts file names a database in which
    // zovdq host init has not run.
    bool withSchema() const override { return false; }
};

TEST_F(PostgresSetUpTest, InitSetsUpUpgradesAgainAndRefusesANewerSchema) {
    EXPECT_EQ(create("Q"), ZOVDQ_RC_STORE_ERROR);
    EXPECT_NE(message().find("zovdq host init"), std::string::npos) << message();
    ProcessResult r = zovdq({"host", "init", "SYSA"});
    EXPECT_EQ(r.status, 1) << "a tester cannot set the host up";
    EXPECT_NE(r.err.find("only the database's owner"), std::string::npos) << r.err;

    r = zovdq({"host", "init", "SYSO"});
    ASSERT_EQ(r.status, 0) << r.err;
    // Read from the database and compared with the tool's messages, so the test need not change
    // with each new schema version.
    std::string version = psql(kOwnerRole, "SELECT version FROM zovdq.meta").out;
    version.pop_back(); // the line feed
    EXPECT_NE(r.out.find("was set up with data queue schema version " + version), std::string::npos)
        << r.out;
    // Setting up the schema does not by itself let a tester in; the owner grants the role before
    // it creates a queue.
    ASSERT_EQ(zovdq({"host", "grant", "SYSO", kRoleA}).status, 0);
    ASSERT_EQ(create("Q"), 0) << message();
    ASSERT_EQ(send("Q", "kept"), 0);
    r = zovdq({"host", "init", "SYSO"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("was up to date"), std::string::npos) << r.out;
    std::string got;
    ASSERT_EQ(receive("Q", got), 0) << "init again keeps the queues, entries and grants";
    EXPECT_EQ(got, "kept");

    // A host of version 1 (no receipts, the take of then) is upgraded.
    ASSERT_EQ(psql(kOwnerRole, R"sql(
        UPDATE zovdq.meta SET version = 1;
        DROP TABLE zovdq.receipts;
        DROP FUNCTION zovdq.take;
        CREATE FUNCTION zovdq.take(text, text, boolean, smallint, bytea, integer)
        RETURNS void LANGUAGE sql AS '';)sql")
                  .status,
              0);
    // Forces a new connection, without which the changed version might not be looked at.
    ASSERT_EQ(ZOVDQ_STOP(0, "SYSA"), 0);
    ASSERT_EQ(send("Q", "kept"), ZOVDQ_RC_STORE_ERROR);
    EXPECT_NE(message().find("upgrades it with zovdq host init"), std::string::npos) << message();
    // The old take returns void, and PostgreSQL does not let CREATE OR REPLACE change a return
    // type, so the upgrade has to drop the function before it makes the new one.
    r = zovdq({"host", "init", "SYSO"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("was upgraded to data queue schema version " + version), std::string::npos)
        << r.out;
    ASSERT_EQ(send("Q", "kept"), 0) << message();
    // Needs both the new take and the receipts table, so it shows that the upgrade brought back
    // what was dropped above.
    ASSERT_EQ(receive("Q", got), 0) << message();
    EXPECT_EQ(got, "kept");

    // One above the version that the tool knows. Neither init nor the library may work with it:
    // init leaves with code 45 and a send gets ZOVDQ_RC_STORE_VERSION.
    ASSERT_EQ(psql(kOwnerRole, "UPDATE zovdq.meta SET version = version + 1").status, 0);
    r = zovdq({"host", "init", "SYSO"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("return code 45"), std::string::npos) << r.err;
    ASSERT_EQ(ZOVDQ_STOP(0, "SYSA"), 0);
    EXPECT_EQ(send("Q", "x"), ZOVDQ_RC_STORE_VERSION);
    EXPECT_NE(message().find("newer than this library's"), std::string::npos) << message();
    // The hosts file has no section for SYSC here, so it falls back to the embedded store, which
    // init does not set up.
    r = zovdq({"host", "init", "SYSC"});
    EXPECT_EQ(r.status, 1) << "SYSC is an embedded host";
}

} // namespace
