// schema.cpp: the schema "zovdq" of a PostgreSQL host, version 5.
//
// Tables belong to the role that ran `zovdq host init`; no other role has any
// privilege on them. Ordinary roles reach the data only through the SECURITY
// DEFINER functions below, which take the user profile from session_user (the
// role the connection authenticated as, which a client cannot change) and
// check each queue's owner and authority themselves: no function takes the
// right, profile or authority that it checks from its caller. Every function
// pins its search_path, so a caller's own objects cannot stand in for the
// schema's. create_queue checks every value as the library does (a role with
// psql does not go through the library).
//
// Locks: a queue's lock is its row in zovdq.queues, which no role can lock
// itself (it has no privilege on the table), taken by a function only once
// the caller's authority is checked: a send holds it FOR KEY SHARE, a delete
// and the registration of a waiting receive alone. No function takes an
// advisory lock (any role that can connect could hold one).
//
// Return codes of the functions are the library's (ZOVDQ_RC_*, put into the
// text from zovdq.h): 0, BAD_KEY, QUEUE_EXISTS, QUEUE_NOT_FOUND, NOT_KEYED,
// KEYED, ENTRY_TOO_LONG, NOT_AUTHORIZED, NO_ENTRY, ROOM_TOO_SMALL. Rights: 1
// USE, 2 CHANGE, 3 ALL; kinds: 0 any, 1 plain, 2 keyed; orders: the numbers
// of ZOVDQ_SEARCH_ORDERS (store.h), 0 EQ to 5 GE.
//
// A send notifies the channel zovdq_q<queue id> at its commit; waiting
// receives listen on it (zovdq.listen). Any role may notify or listen on a
// channel (PostgreSQL checks no right for either): a waiter only looks
// again when woken, and the library bounds how often. A forced queue's
// requests commit synchronously, any other queue's asynchronously (a send
// and a receive leave a queue without force to the session's level, which
// the library sets to asynchronous when it connects).
//
// Versions: 1 the first; 2 entries keep the time they were sent (sent_at),
// queues can be listed and browsed, and a receive has a receipt (what it took,
// which a client whose connection dropped asks for), so that it can take its
// entry in one call of its own; 3 a queue's advisory lock is keyed by its
// name, so that a send takes it before it looks the queue up and does its
// work in one statement; 4 a queue's lock is its row, taken after the
// authority check, check_queue checks USE itself (it took the right from
// its caller), a receipt is asked for without locking another role's, and
// create_queue checks its values; 5 a receive's plans use the indexes even
// where the planner's figures were taken of a nearly empty queue, and a
// send or a receive sets the commit level only for a forced queue. The
// statements below bring a host of any
// earlier version (or none) to this one and change nothing on a host that
// has it.
#include "zovdq/pg/schema.h"

#include "zovdq/store.h"
#include "zovdq/zovdq.h"

namespace zovdq {

// A return code of zovdq.h as SQL text: RC(NO_ENTRY) is "26".
#define SQL_TEXT(number) #number
#define SQL_NUMBER(define) SQL_TEXT(define)
#define RC(name) SQL_NUMBER(ZOVDQ_RC_##name)

// The last search order's number, which the functions' checks of p_order name.
#define ORDER_LAST 5
static_assert(static_cast<int>(Order::GE) == ORDER_LAST && kOrderCount == ORDER_LAST + 1,
              "p_order is 0 to ORDER_LAST, the numbers of Order");

// Pieces that several functions share, written once here and put into each
// of them: a call of a PL/pgSQL helper would cost a good part of a send.
//
// Why the caller may not do what it asks of queue q (a row of zovdq.queues,
// all null when there is none), or 0; right and kind are SQL expressions.
// clang-format off
#define REFUSAL(right, kind)                                                                       \
    "CASE WHEN q.id IS NULL THEN " RC(QUEUE_NOT_FOUND) " "                                         \
    "WHEN q.owner <> session_user::text AND q.authority < (" right ") "                           \
    "THEN " RC(NOT_AUTHORIZED) " "                                                                 \
    "WHEN (" kind ") = 2 AND q.key_length = 0 THEN " RC(NOT_KEYED) " "                             \
    "WHEN (" kind ") = 1 AND q.key_length > 0 THEN " RC(KEYED) " ELSE 0 END"
// clang-format on
// A forced queue's commit waits for the disk; any other's does not: the
// setting for the transaction, an SQL expression (text) of the queue's force.
#define COMMIT_LEVEL(force)                                                                        \
    "set_config('synchronous_commit', CASE WHEN NOT " force " THEN 'off' "                         \
    "WHEN current_setting('synchronous_commit') IN ('off', 'local') THEN 'on' "                    \
    "ELSE current_setting('synchronous_commit') END, true)"
// The same as an assignment (to a text variable "commit_as"), not PERFORM:
// PL/pgSQL evaluates it without starting the executor.
#define COMMIT_AS(force) "commit_as := " COMMIT_LEVEL(force)
// A queue name part as the library makes it (ASCII letters folded), an SQL
// condition on a text expression: 1 to 10 characters, the first a letter or
// '$', '#', '@', the others also digits, '_' or '.'.
#define NAME_PART_OK(part) "(" part " COLLATE \"C\" ~ '^[A-Z$#@][A-Z0-9$#@_.]{0,9}$')"
// Entries of queue q for a browse, in the order given, as zovdq.browse
// returns them: the send time in milliseconds since 1970 UTC (null unknown).
#define BROWSE_ROWS(test, order)                                                                   \
    "RETURN QUERY SELECT 0::smallint, q.key_length, e.data, e.key, e.sender, "                     \
    "floor(extract(epoch FROM e.sent_at) * 1000)::bigint FROM zovdq.entries e "                    \
    "WHERE e.queue_id = q.id " test " ORDER BY " order " LIMIT NULLIF(p_limit, 0)"
// A take's and a browse's branch for one search order (a row of
// ZOVDQ_SEARCH_ORDERS): the entries whose key meets it, in key order.
#define TAKE_BY_ORDER(name, number, test)                                                          \
    "\n    ELSIF p_order = " #number " THEN"                                                       \
    "\n        SELECT * INTO e FROM zovdq.entries WHERE queue_id = q.id AND key " test " p_key"    \
    "\n        ORDER BY key, id LIMIT 1 FOR UPDATE SKIP LOCKED;"
#define BROWSE_BY_ORDER(name, number, test)                                                        \
    "\n    ELSIF p_order = " #number " THEN"                                                       \
    "\n        " BROWSE_ROWS("AND e.key " test " p_key", "e.key, e.id") ";"

// The return codes and search orders are spliced into the text below, laid
// out by hand.
// clang-format off
const char *const kPgSchema = R"sql(
CREATE SCHEMA IF NOT EXISTS zovdq;
REVOKE ALL ON SCHEMA zovdq FROM PUBLIC;

CREATE TABLE IF NOT EXISTS zovdq.meta(
    one boolean PRIMARY KEY DEFAULT true CHECK (one),
    version integer NOT NULL);

CREATE TABLE IF NOT EXISTS zovdq.queues(
    id bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
    library text NOT NULL,
    name text NOT NULL,
    max_length integer NOT NULL,
    sequence smallint NOT NULL,
    key_length smallint NOT NULL,
    force boolean NOT NULL,
    authority smallint NOT NULL,
    sender_id boolean NOT NULL,
    description bytea NOT NULL,
    owner text NOT NULL,
    UNIQUE (library, name));

-- Entries of a queue that is gone never stay behind: a send holds the
-- queue's row FOR KEY SHARE, a delete deletes the row before the entries.
CREATE TABLE IF NOT EXISTS zovdq.entries(
    id bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
    queue_id bigint NOT NULL,
    key bytea,
    data bytea NOT NULL,
    sender bytea,
    sent_at timestamptz);
-- Version 1 had no send times: its entries keep null (not known).
ALTER TABLE zovdq.entries ADD COLUMN IF NOT EXISTS sent_at timestamptz;
CREATE INDEX IF NOT EXISTS entries_in_order ON zovdq.entries(queue_id, id);
CREATE INDEX IF NOT EXISTS entries_by_key ON zovdq.entries(queue_id, key, id)
    WHERE key IS NOT NULL;

-- The sessions that listen for a waiting receive, and the queue they wait
-- on. A send notifies only a queue that has one: a notification is the
-- dearest part of a commit, and the cluster's notifying commits take turns.
-- A session that registers holds the queue's row alone, so that every send
-- after it sees it and every send before it is committed.
CREATE UNLOGGED TABLE IF NOT EXISTS zovdq.waiters(
    queue_id bigint NOT NULL,
    pid integer NOT NULL,
    PRIMARY KEY (queue_id, pid));

-- What each connection's last receive took, under the number its client
-- gave that receive: a client whose connection dropped before the answer
-- came connects again and asks for it (zovdq.receipt). One row per
-- connection (client: a random id that its client chose for it), replaced by
-- its next receive; receives numbered up to fence were given up by the
-- client and take nothing. Rows untouched for an hour are swept when a
-- connection records its first receipt.
CREATE TABLE IF NOT EXISTS zovdq.receipts(
    client uuid PRIMARY KEY,
    owner text NOT NULL,
    token bigint NOT NULL,
    fence bigint NOT NULL,
    data bytea,
    key bytea,
    sender bytea,
    at timestamptz NOT NULL) WITH (fillfactor = 50);

REVOKE ALL ON zovdq.meta, zovdq.queues, zovdq.entries, zovdq.waiters, zovdq.receipts FROM PUBLIC;

-- Version 1's take, which version 2's replaces; the check that took the
-- right it checks from its caller, up to version 3.
DROP FUNCTION IF EXISTS zovdq.take(text, text, boolean, smallint, bytea, integer);
DROP FUNCTION IF EXISTS zovdq.check_queue(text, text, smallint, smallint);

-- The functions are PL/pgSQL, whose plans each session keeps; an SQL
-- function that cannot be inlined would be planned again on every call.
CREATE OR REPLACE FUNCTION zovdq.version() RETURNS integer
LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS
$$ BEGIN RETURN (SELECT version FROM zovdq.meta); END $$;

-- A new queue, owned by the caller, after the library's checks of each
-- value, with its return codes: 3 name, 4 maximum length, 5 sequence (0
-- FIFO, 1 LIFO, 2 keyed), 6 force, 7 authority, 8 send id, 9 description
-- (up to 50 bytes, no NUL), 10 key length (1 to 256 for a keyed queue, else
-- 0); 20 when it exists.
CREATE OR REPLACE FUNCTION zovdq.create_queue(p_library text, p_name text, p_max_length integer,
    p_sequence smallint, p_key_length smallint, p_force boolean, p_authority smallint,
    p_sender_id boolean, p_description bytea) RETURNS smallint
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
DECLARE
    rc smallint;
    commit_as text;
BEGIN
    rc := CASE
        WHEN NOT coalesce()sql" NAME_PART_OK("p_library") R"sql( AND )sql" NAME_PART_OK(
    "p_name") R"sql(, false)
            THEN )sql" RC(BAD_QUEUE) R"sql(
        WHEN p_max_length IS NULL OR p_max_length NOT BETWEEN 1 AND 1048576
            THEN )sql" RC(BAD_MAX_LENGTH) R"sql(
        WHEN p_sequence IS NULL OR p_sequence NOT IN (0, 1, 2) THEN )sql" RC(BAD_SEQUENCE) R"sql(
        WHEN p_force IS NULL THEN )sql" RC(BAD_FORCE) R"sql(
        WHEN p_authority IS NULL OR p_authority NOT BETWEEN 0 AND 3
            THEN )sql" RC(BAD_AUTHORITY) R"sql(
        WHEN p_sender_id IS NULL THEN )sql" RC(BAD_SEND_ID) R"sql(
        WHEN octet_length(p_description) > 50 OR position('\x00'::bytea IN p_description) > 0
            THEN )sql" RC(BAD_DESCRIPTION) R"sql(
        WHEN p_key_length IS NULL OR CASE WHEN p_sequence = 2 THEN p_key_length NOT BETWEEN 1 AND 256
                                          ELSE p_key_length <> 0 END
            THEN )sql" RC(BAD_KEY_LENGTH) R"sql(
        ELSE 0 END;
    IF rc <> 0 THEN
        RETURN rc;
    END IF;
    )sql" COMMIT_AS("p_force") R"sql(;
    INSERT INTO zovdq.queues(library, name, max_length, sequence, key_length, force, authority,
                             sender_id, description, owner)
    VALUES (p_library, p_name, p_max_length, p_sequence, p_key_length, p_force, p_authority,
            p_sender_id, coalesce(p_description, ''), session_user)
    ON CONFLICT (library, name) DO NOTHING;
    RETURN CASE WHEN FOUND THEN 0 ELSE )sql" RC(QUEUE_EXISTS) R"sql( END;
END $$;

-- The queue's attributes when the caller may query it (USE), of the kind
-- p_kind, and the right that the caller has to it (granted: 3 for its owner,
-- else its authority), with which the library tells a request that needs
-- more before it waits; the request itself is checked again when it comes.
-- The owner's name is not given away. Only a caller with USE learns more
-- than whether the queue exists: the kind (22, 23) and granted.
CREATE OR REPLACE FUNCTION zovdq.check_queue(p_library text, p_name text, p_kind smallint,
    OUT rc smallint, OUT granted smallint, OUT max_length integer, OUT sequence smallint,
    OUT key_length smallint, OUT force boolean, OUT authority smallint, OUT sender_id boolean,
    OUT description bytea)
LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
#variable_conflict use_column
DECLARE
    q zovdq.queues;
BEGIN
    SELECT * INTO q FROM zovdq.queues WHERE library = p_library AND name = p_name;
    rc := )sql" REFUSAL("1", "p_kind") R"sql(;
    IF rc IN (0, )sql" RC(NOT_KEYED) ", " RC(KEYED) R"sql() THEN
        granted := CASE WHEN q.owner = session_user::text THEN 3 ELSE q.authority END;
    END IF;
    IF rc = 0 THEN
        max_length := q.max_length; sequence := q.sequence; key_length := q.key_length;
        force := q.force; authority := q.authority; sender_id := q.sender_id;
        description := q.description;
    END IF;
END $$;

CREATE OR REPLACE FUNCTION zovdq.clear_queue(p_library text, p_name text) RETURNS smallint
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
DECLARE
    q zovdq.queues;
    rc smallint;
    commit_as text;
BEGIN
    SELECT * INTO q FROM zovdq.queues WHERE library = p_library AND name = p_name;
    rc := )sql" REFUSAL("2", "0") R"sql(;
    IF rc = 0 THEN
        )sql" COMMIT_AS("q.force") R"sql(;
        DELETE FROM zovdq.entries WHERE queue_id = q.id;
    END IF;
    RETURN rc;
END $$;

CREATE OR REPLACE FUNCTION zovdq.delete_queue(p_library text, p_name text) RETURNS smallint
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
DECLARE
    q zovdq.queues;
    rc smallint;
    commit_as text;
BEGIN
    SELECT * INTO q FROM zovdq.queues WHERE library = p_library AND name = p_name;
    rc := )sql" REFUSAL("3", "0") R"sql(;
    IF rc = 0 THEN
        )sql" COMMIT_AS("q.force") R"sql(;
        -- The row first, which waits for the sends that hold it; the entries
        -- then, in a snapshot that has every one of theirs. A send after it
        -- finds the queue gone.
        DELETE FROM zovdq.queues WHERE id = q.id;
        IF NOT FOUND THEN
            RETURN )sql" RC(QUEUE_NOT_FOUND) R"sql(; -- deleted meanwhile
        END IF;
        DELETE FROM zovdq.entries WHERE queue_id = q.id;
        DELETE FROM zovdq.waiters WHERE queue_id = q.id;
        PERFORM pg_notify('zovdq_q' || q.id, '');
    END IF;
    RETURN rc;
END $$;

-- The sender's information with its user profile (bytes 27 to 36) put in by
-- the host: the role's name, ASCII letters folded, cut to 10 characters.
CREATE OR REPLACE FUNCTION zovdq.stamped(p_sender bytea) RETURNS bytea
LANGUAGE plpgsql STABLE SET search_path = pg_catalog, pg_temp AS $$
BEGIN
    RETURN overlay(p_sender PLACING convert_to(rpad(regexp_replace(
        translate(left(session_user::text, 10), 'abcdefghijklmnopqrstuvwxyz',
                  'ABCDEFGHIJKLMNOPQRSTUVWXYZ'), '[^ -~]', '?', 'g'), 10), 'UTF8')
        FROM 27 FOR 10);
END $$;

-- The queue's row, looked up, checked (the caller's right, the entry's
-- fit) and only then locked FOR KEY SHARE; then, in a snapshot taken after
-- the lock, the insert and whether a receive waits on the queue. Only a
-- send that the look-up refuses looks at the queue again to tell why.
CREATE OR REPLACE FUNCTION zovdq.send(p_library text, p_name text, p_keyed boolean, p_key bytea,
    p_data bytea, p_sender bytea, OUT rc smallint, OUT max_length integer,
    OUT key_length smallint)
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
DECLARE
    queue bigint;
    stamp boolean;
    forced boolean;
    waited boolean;
    commit_as text;
BEGIN
    SELECT q.id, q.sender_id, q.force INTO queue, stamp, forced
    FROM zovdq.queues q
    WHERE q.library = p_library AND q.name = p_name
      AND )sql" REFUSAL("2::smallint", "CASE WHEN p_keyed THEN 2 ELSE 1 END") R"sql( = 0
      AND octet_length(p_data) <= q.max_length
      AND (NOT p_keyed OR octet_length(p_key) = q.key_length)
    FOR KEY SHARE OF q;
    IF FOUND THEN
        INSERT INTO zovdq.entries(queue_id, key, data, sender, sent_at)
        VALUES (queue, CASE WHEN p_keyed THEN p_key END, p_data,
                CASE WHEN stamp AND octet_length(p_sender) = 36 THEN zovdq.stamped(p_sender) END,
                statement_timestamp())
        RETURNING 0, EXISTS (SELECT 1 FROM zovdq.waiters w WHERE w.queue_id = queue)
        INTO rc, waited;
        IF forced THEN
            )sql" COMMIT_AS("true") R"sql(;
        END IF;
        IF waited THEN
            commit_as := pg_notify('zovdq_q' || queue, '')::text;
        END IF;
        RETURN;
    END IF;
    SELECT )sql" REFUSAL("2::smallint", "CASE WHEN p_keyed THEN 2 ELSE 1 END") R"sql(,
           q.max_length, q.key_length
    INTO rc, max_length, key_length
    FROM (SELECT) one LEFT JOIN zovdq.queues q ON q.library = p_library AND q.name = p_name;
    IF rc <> 0 THEN
        max_length := NULL; -- not told to whom the queue is refused
        key_length := NULL;
    ELSIF (octet_length(p_data) <= max_length) IS NOT TRUE THEN
        rc := )sql" RC(ENTRY_TOO_LONG) R"sql(;
    ELSIF p_keyed AND octet_length(p_key) IS DISTINCT FROM key_length::integer THEN
        rc := )sql" RC(BAD_KEY) R"sql(;
    ELSE
        rc := )sql" RC(QUEUE_NOT_FOUND) R"sql(; -- made since the look-up
    END IF;
END $$;

-- Takes the entry that the request selects: the oldest (FIFO), the newest
-- (LIFO), or the first in key order whose key compares to p_key as p_order
-- says. Entries that other receives hold are skipped, not waited for. The
-- entry is deleted in the caller's transaction (a call of its own commits it
-- at once), and with a client (p_client, p_token: the connection's id and
-- the receive's number on it) recorded in its receipt, so that a client
-- whose connection dropped can learn whether the entry was taken, and which
-- (zovdq.receipt). A receive that its client gave up takes nothing (26).
-- The plans use the indexes whatever the planner's figures say: taken of a
-- queue when it was nearly empty, they would read, on every receive, each
-- page that the entries taken since have left behind until a vacuum.
CREATE OR REPLACE FUNCTION zovdq.take(p_library text, p_name text, p_keyed boolean,
    p_order smallint, p_key bytea, p_room integer, p_client uuid DEFAULT NULL,
    p_token bigint DEFAULT NULL, OUT rc smallint, OUT length integer, OUT data bytea,
    OUT key bytea, OUT sender bytea, OUT key_length smallint)
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp
SET enable_seqscan = off AS $$
#variable_conflict use_column
DECLARE
    q zovdq.queues;
    e zovdq.entries;
    commit_as text;
BEGIN
    SELECT * INTO q FROM zovdq.queues WHERE library = p_library AND name = p_name;
    rc := )sql" REFUSAL("2::smallint", "CASE WHEN p_keyed THEN 2 ELSE 1 END") R"sql(;
    IF rc <> 0 THEN
        RETURN;
    END IF;
    key_length := q.key_length;
    IF p_keyed AND octet_length(p_key) IS DISTINCT FROM q.key_length::integer THEN
        rc := )sql" RC(BAD_KEY) R"sql(;
        RETURN;
    END IF;
    IF p_keyed AND (p_order BETWEEN 0 AND )sql" SQL_NUMBER(ORDER_LAST) R"sql() IS NOT TRUE THEN
        rc := )sql" RC(BAD_SEARCH_ORDER) R"sql(;
        RETURN;
    END IF;
    IF NOT p_keyed AND q.sequence = 1 THEN
        SELECT * INTO e FROM zovdq.entries WHERE queue_id = q.id
        ORDER BY id DESC LIMIT 1 FOR UPDATE SKIP LOCKED;
    ELSIF NOT p_keyed THEN
        SELECT * INTO e FROM zovdq.entries WHERE queue_id = q.id
        ORDER BY id LIMIT 1 FOR UPDATE SKIP LOCKED;)sql" ZOVDQ_SEARCH_ORDERS(TAKE_BY_ORDER) R"sql(
    END IF;
    IF e.id IS NULL THEN
        rc := )sql" RC(NO_ENTRY) R"sql(;
        RETURN;
    END IF;
    length := octet_length(e.data);
    IF length > p_room THEN
        rc := )sql" RC(ROOM_TOO_SMALL) R"sql(;
        RETURN;
    END IF;
    IF q.force THEN
        )sql" COMMIT_AS("true") R"sql(;
    END IF;
    IF p_client IS NULL THEN
        DELETE FROM zovdq.entries WHERE id = e.id;
    ELSE
        -- The connection's receipt, then the entry, only if the receipt was
        -- written: the receive was not given up.
        WITH r AS (
            UPDATE zovdq.receipts t SET token = p_token, data = e.data, key = e.key,
                sender = e.sender, at = now()
            WHERE t.client = p_client AND t.owner = session_user AND t.fence < p_token
            RETURNING 1)
        DELETE FROM zovdq.entries WHERE id = e.id AND EXISTS (SELECT 1 FROM r);
        IF NOT FOUND THEN
            -- The connection's first receipt, unless one that gave the
            -- receive up stands: then the entry stays.
            INSERT INTO zovdq.receipts(client, owner, token, fence, data, key, sender, at)
            VALUES (p_client, session_user, p_token, 0, e.data, e.key, e.sender, now())
            ON CONFLICT (client) DO NOTHING;
            IF NOT FOUND THEN
                rc := )sql" RC(NO_ENTRY) R"sql(;
                RETURN;
            END IF;
            DELETE FROM zovdq.entries WHERE id = e.id;
            DELETE FROM zovdq.receipts WHERE at < now() - interval '1 hour';
        END IF;
    END IF;
    data := e.data;
    key := e.key;
    sender := e.sender;
END $$;

-- What became of the caller's receive number p_token on its connection
-- p_client: taken (and the entry it took) or not. A receive still running
-- for a connection that dropped is waited for (the row's lock, or the
-- receipt's key another transaction is inserting); one that has not begun
-- is given up, so that it takes nothing when it comes. Only the caller's
-- own receipt is locked or changed: another role's is neither.
CREATE OR REPLACE FUNCTION zovdq.receipt(p_client uuid, p_token bigint, OUT taken boolean,
    OUT length integer, OUT data bytea, OUT key bytea, OUT sender bytea)
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
#variable_conflict use_column
DECLARE
    r zovdq.receipts;
BEGIN
    FOR attempt IN 1..2 LOOP
        UPDATE zovdq.receipts x SET fence = greatest(x.fence, p_token)
        WHERE x.client = p_client AND x.owner = session_user
        RETURNING * INTO r;
        EXIT WHEN FOUND;
        INSERT INTO zovdq.receipts(client, owner, token, fence, at)
        VALUES (p_client, session_user, 0, p_token, now())
        ON CONFLICT (client) DO NOTHING
        RETURNING * INTO r;
        EXIT WHEN FOUND;
        -- Made meanwhile by another transaction: look again, once.
    END LOOP;
    taken := r.client IS NOT NULL AND r.token = p_token;
    IF taken THEN
        length := octet_length(r.data);
        data := r.data;
        key := r.key;
        sender := r.sender;
    END IF;
END $$;

-- Listens, from the caller's commit on, for sends to a queue it may receive
-- from (and its deletion), and for nothing else; registers the session as
-- waiting on it, and forgets sessions that are gone.
CREATE OR REPLACE FUNCTION zovdq.listen(p_library text, p_name text) RETURNS smallint
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
DECLARE
    q zovdq.queues;
    rc smallint;
    commit_as text;
BEGIN
    SELECT * INTO q FROM zovdq.queues WHERE library = p_library AND name = p_name;
    rc := )sql" REFUSAL("2", "0") R"sql(;
    IF rc = 0 THEN
        -- The queue's row alone: the sends that hold it are committed, and
        -- those after it see this registration.
        PERFORM 1 FROM zovdq.queues WHERE id = q.id FOR UPDATE;
        IF NOT FOUND THEN
            RETURN )sql" RC(QUEUE_NOT_FOUND) R"sql(; -- deleted meanwhile
        END IF;
        UNLISTEN *;
        DELETE FROM zovdq.waiters w
        WHERE w.pid = pg_backend_pid()
           OR NOT EXISTS (SELECT 1 FROM pg_stat_activity a WHERE a.pid = w.pid);
        INSERT INTO zovdq.waiters VALUES (q.id, pg_backend_pid());
        EXECUTE format('LISTEN %I', 'zovdq_q' || q.id);
    END IF;
    RETURN rc;
END $$;

-- Every queue that the caller may query (USE), by library and name in byte
-- order, with its attributes and number of entries. STABLE: one snapshot
-- for the whole list, which waits for no receive and holds none up.
CREATE OR REPLACE FUNCTION zovdq.list_queues() RETURNS TABLE(library text, name text,
    max_length integer, sequence smallint, key_length smallint, force boolean,
    authority smallint, sender_id boolean, description bytea, owner text, entries bigint)
LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
BEGIN
    RETURN QUERY
    SELECT q.library, q.name, q.max_length, q.sequence, q.key_length, q.force, q.authority,
           q.sender_id, q.description, q.owner,
           (SELECT count(*) FROM zovdq.entries e WHERE e.queue_id = q.id)
    FROM zovdq.queues q
    WHERE )sql" REFUSAL("1", "0") R"sql( = 0
    ORDER BY q.library COLLATE "C", q.name COLLATE "C";
END $$;

-- The entries that receives would take, in that order, at most p_limit of
-- them (0: all), none removed: with p_keyed those whose key compares to p_key
-- as p_order says (a keyed queue only), else every entry. Needs CHANGE, as a
-- receive does. One row with rc (and key_length) when refused, else a row
-- with rc 0 per entry. STABLE: the check and the entries are one snapshot, a
-- plain read that takes no row lock, so it neither waits for receives nor
-- holds them up; an entry that a receive is taking shows until its commit.
CREATE OR REPLACE FUNCTION zovdq.browse(p_library text, p_name text, p_keyed boolean,
    p_order smallint, p_key bytea, p_limit bigint) RETURNS TABLE(rc smallint,
    key_length smallint, data bytea, key bytea, sender bytea, sent_at bigint)
LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
DECLARE
    q zovdq.queues;
    refused smallint;
BEGIN
    SELECT * INTO q FROM zovdq.queues WHERE queues.library = p_library AND queues.name = p_name;
    refused := )sql" REFUSAL("2::smallint", "CASE WHEN p_keyed THEN 2 ELSE 0 END") R"sql(;
    IF refused = 0 AND p_keyed AND octet_length(p_key) IS DISTINCT FROM q.key_length::integer THEN
        refused := )sql" RC(BAD_KEY) R"sql(;
    ELSIF refused = 0 AND p_keyed
          AND (p_order BETWEEN 0 AND )sql" SQL_NUMBER(ORDER_LAST) R"sql() IS NOT TRUE THEN
        refused := )sql" RC(BAD_SEARCH_ORDER) R"sql(;
    END IF;
    IF refused <> 0 THEN
        RETURN QUERY SELECT refused, q.key_length, NULL::bytea, NULL::bytea, NULL::bytea,
                            NULL::bigint;
    ELSIF NOT p_keyed AND q.key_length = 0 AND q.sequence = 1 THEN
        )sql" BROWSE_ROWS("", "e.id DESC") R"sql(;
    ELSIF NOT p_keyed AND q.key_length = 0 THEN
        )sql" BROWSE_ROWS("", "e.id") R"sql(;
    ELSIF NOT p_keyed THEN
        )sql" BROWSE_ROWS("",
                          "e.key, e.id") R"sql(;)sql" ZOVDQ_SEARCH_ORDERS(BROWSE_BY_ORDER) R"sql(
    END IF;
END $$;

-- The session no longer waits.
CREATE OR REPLACE FUNCTION zovdq.unlisten() RETURNS void
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
BEGIN
    UNLISTEN *;
    DELETE FROM zovdq.waiters WHERE pid = pg_backend_pid();
END $$;

-- The owner's: lets a role use the host.
CREATE OR REPLACE FUNCTION zovdq.grant_use(p_role text) RETURNS void
LANGUAGE plpgsql SET search_path = pg_catalog, pg_temp AS $$
DECLARE
    f regprocedure;
BEGIN
    EXECUTE format('GRANT USAGE ON SCHEMA zovdq TO %I', p_role);
    FOR f IN SELECT p.oid::regprocedure FROM pg_proc p
             WHERE p.pronamespace = 'zovdq'::regnamespace
               AND p.proname NOT IN ('grant_use', 'grant_again') LOOP
        EXECUTE format('GRANT EXECUTE ON FUNCTION %s TO %I', f, p_role);
    END LOOP;
END $$;

-- The owner's: after an upgrade, grants the functions again to every role
-- that may use the host.
CREATE OR REPLACE FUNCTION zovdq.grant_again() RETURNS void
LANGUAGE plpgsql SET search_path = pg_catalog, pg_temp AS $$
DECLARE
    r text;
BEGIN
    FOR r IN SELECT pg_get_userbyid(a.grantee) FROM pg_namespace n, aclexplode(n.nspacl) a
             WHERE n.nspname = 'zovdq' AND a.privilege_type = 'USAGE'
               AND a.grantee <> n.nspowner AND a.grantee <> 0 LOOP
        PERFORM zovdq.grant_use(r);
    END LOOP;
END $$;

REVOKE ALL ON ALL FUNCTIONS IN SCHEMA zovdq FROM PUBLIC;
)sql";
// clang-format on

#undef REFUSAL
#undef COMMIT_AS
#undef NAME_PART_OK
#undef COMMIT_LEVEL
#undef BROWSE_ROWS
#undef TAKE_BY_ORDER
#undef BROWSE_BY_ORDER
#undef ORDER_LAST
#undef RC
#undef SQL_NUMBER
#undef SQL_TEXT

} // namespace zovdq
