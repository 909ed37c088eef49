/* zovdq.h: the data queue library ZOVDQW.
 *
 * Every function returns a signed 16-bit return code, 0 = success. The first
 * argument is the caller's window handle, a plain 16-bit value that the
 * library does not use. Texts are NUL-terminated Windows-1252 strings.
 *
 * Building against it
 *   #include <zovdq/zovdq.h> and link libzovdqw.so.1: `pkg-config --cflags
 *   --libs zovdqw`, or in CMake find_package(zovdqw 1) and the target
 *   zovdqw::zovdqw (Debian package libzovdqw-dev). The SONAME changes only
 *   when a function changes incompatibly; new functions keep it.
 *
 * Hosts
 *   A system name names a host store. Unless the hosts file says otherwise,
 *   every valid system name is an embedded host: the SQLite database
 *   $XDG_DATA_HOME/zovdq/<SYSTEM>.db (default ~/.local/share/zovdq/; a
 *   relative XDG path is ignored) and its shards beside it (Many clients,
 *   below), created on first use (directories mode 0700, files 0600) and
 *   shared by every process of the user.
 *
 *   The data directory is the user's alone: $XDG_DATA_HOME and zovdq/ under
 *   it (and the folder of any store) must be owned by the effective user and
 *   not writable by group or others, and zovdq/ must be a real folder, not a
 *   symbolic link; otherwise every request for the system gets
 *   ZOVDQ_RC_DATA_DIR and a message naming the folder and why (as ssh and
 *   gpg refuse theirs). The library opens its files without following
 *   symbolic links (a link planted in their place gets ZOVDQ_RC_DATA_DIR and
 *   its target is never touched), and creates nothing outside these folders.
 *
 *   Files beside a store <S> (all the library's own; do not edit them):
 *     <S>-wal, <S>-shm  SQLite's write-ahead log and its index
 *     <S>-lock          the store's locks (process-shared robust mutexes)
 *     <S>-board         the request board (group commit, below)
 *     <S>-wake/         one small file per queue sent to or waited on (and
 *                       per group of keys of a keyed queue), read by sends
 *                       to wake the receives that wait on it
 *     <S>-reserve       ZOVDQ_RESERVE bytes held back for a full disk
 *     <S>-shard<n>      shard n of a store in shards (below), a database
 *                       of its own with its own -wal, -shm, -lock, -board
 *                       and -wake/ beside it (the reserve is <S>'s)
 *
 *   The optional hosts file $XDG_CONFIG_HOME/zovdq/hosts.conf (hosts.conf(5); default
 *   ~/.config/zovdq/hosts.conf) may give a system a section of its own:
 *       [SYSA]
 *       type    = sqlite            ; the store type: sqlite (the default) or postgresql
 *       store   = /path/to/sysa.db  ; relative paths start at the hosts file's folder
 *       profile = TESTER            ; user profile used on this system
 *   It says where entries go, so it is trusted only as the data directory
 *   is: a regular file owned by the effective user and not writable by
 *   group or others, never read through a symbolic link, in folders
 *   ($XDG_CONFIG_HOME and zovdq/ under it, symbolic links to folders
 *   followed) of that user's alone; otherwise every request gets
 *   ZOVDQ_RC_HOSTS_FILE and a message naming the file or folder and why.
 *   It is read strictly, the whole file whichever system is asked for, and
 *   any fault gets ZOVDQ_RC_HOSTS_FILE with the line and the reason: a
 *   hosts file that is not a regular file (or is over 64 KiB), a NUL byte, a
 *   line over 200 characters (its indent counted, its line end not), a
 *   line that is neither "[NAME]" nor "setting = value", a section name
 *   that is not a system name (names are case folded), a section given
 *   twice, a setting outside a section, not one of type, store, profile and
 *   conninfo, given twice in a section, or with an empty value. Leading
 *   blanks are ignored (an indented line is never the continuation of the
 *   value above); "; text" after a value is a comment.
 *   For a SQLite system asked for, the store must be a regular file (not a
 *   symbolic link, a folder or a device) that is a SQLite database or empty,
 *   or not there yet in a folder that exists; a store refused has nothing
 *   made beside it.
 *
 * Shared hosts (PostgreSQL)
 *   A host that a team shares from many machines is a PostgreSQL database:
 *       [SYSB]
 *       store    = postgresql       ; or type = postgresql
 *       conninfo = host=db.example.org dbname=zovdq sslmode=verify-full
 *   conninfo is libpq's connection string (or URI): host, port, dbname, user,
 *   sslmode and the rest; the PG* environment variables and ~/.pgpass work
 *   as for psql, so no password needs to stand in the hosts file;
 *   connect_timeout bounds the wait for a host that does not answer, and
 *   keepalives_idle how soon a dead network path is noticed. Its user
 *   profile is the PostgreSQL role the connection authenticates as, and the
 *   server itself checks every request against the queue's owner and
 *   authority: ordinary roles reach the data only through the functions of
 *   the schema zovdq, never the tables, and no function takes the right it
 *   checks from its caller. The server checks every value of a new queue as
 *   the library does and refuses one with the library's return code (for a
 *   role that calls the functions itself, with psql). A queue's locks are
 *   its row's, which no role can lock itself, taken by the functions only
 *   once the queue's authority lets the caller in: a role without it cannot
 *   hold the queue's requests up. A section with a profile, or without
 *   a conninfo, gets ZOVDQ_RC_HOSTS_FILE. A queue's owner is the whole role
 *   name; sender information shows it as the profile with ASCII letters
 *   folded, cut to 10 characters (the host writes that part itself).
 *   Set-up, by the database's owner: `zovdq host init SYSB` creates the
 *   schema, or upgrades it to this library's version, 4, in one transaction
 *   that keeps every queue and entry (running it again changes nothing),
 *   and `zovdq host grant SYSB ROLE` lets a tester's role use the host. A
 *   host without the schema, or with an older version than this library's,
 *   gets ZOVDQ_RC_STORE_ERROR (its owner runs host init); one
 *   with a newer version ZOVDQ_RC_STORE_VERSION, from requests and host init
 *   alike. A role not granted gets ZOVDQ_RC_NOT_AUTHORIZED.
 *   Receives on such a host skip the entries that other receives are taking
 *   instead of waiting for them; a waiting receive sleeps on LISTEN/NOTIFY
 *   and wakes on a send from any machine. PostgreSQL checks no right for
 *   LISTEN or NOTIFY: any role that may connect to the database can listen
 *   on a queue's channel (zovdq_q and the queue's number) and so learn when
 *   the queue gets entries (not what they are, nor who sent them), and can
 *   notify it. A waiting receive that notifications wake for nothing looks
 *   again up to 11 times at once, then at most 20 times a second, however
 *   often others notify: during such a flood an entry sent may wait up to
 *   50 ms for its receive. A conversation holds one
 *   connection, and one more for each of its receives that waits at the
 *   same time (kept, idle, for the next wait until ZOVDQ_STOP). A list or a
 *   browse (ZOVDQ_LISTQUEUES, ZOVDQ_BROWSE) is one snapshot of the host, a
 *   plain read that neither waits for receives nor holds them up: it still
 *   shows an entry that a receive is taking until that receive commits. A
 *   listing's owner is the owner's role as sender information shows it; an
 *   entry's send time is the server's clock when it stored the entry, not
 *   known (-1) for entries stored before schema version 2. Force: a
 *   forced queue's requests commit synchronously; those of other queues
 *   commit asynchronously, so they return before their commit is on disk,
 *   and a crash of the server (not of any client) may undo the last fraction
 *   of a second of them: an entry sent may be gone, an entry received back
 *   on its queue. A request that waits more than ZOVDQ_BUSY_LIMIT seconds
 *   for another's lock gets ZOVDQ_RC_STORE_BUSY. A host that cannot be
 *   reached, or a connection that drops (a server restart, a terminated
 *   session), gives ZOVDQ_RC_CONNECTION_LOST, and the next call connects
 *   again: a receive that gets it took nothing (one whose connection
 *   dropped while the host may have taken its entry connects again at once
 *   and asks the host for its receipt: an entry taken comes back with return
 *   code 0; only when the host cannot be reached then does its message say
 *   that the entry may have been taken), a send that gets it may have stored
 *   its entry. A receipt keeps the last entry that a connection received,
 *   readable by its role alone, until the connection's next receive; one
 *   left an hour is swept by the next connection that starts receiving
 *   (the host keeps one receipt per connection). A receive in conversion
 *   mode 0 takes its entry in one round trip to the host; one in mode 1
 *   needs two, since it keeps on the queue an entry it cannot convert. A
 *   send is one round trip.
 *   The PostgreSQL client is not linked to the library: the PostgreSQL
 *   store is a module in the library's private folder beside it,
 *   <libdir>/zovdqw1/postgresql.so (Debian package libzovdqw1-postgresql),
 *   loaded with libpq on the first request for a system whose section names
 *   a PostgreSQL store (or by zovdq host init and grant) and kept loaded
 *   until the process ends. A program that uses only embedded hosts never
 *   loads either. Without the module, or with one of another build than the
 *   library, such a request gets ZOVDQ_RC_STORE_ERROR and a message naming
 *   the package and the file looked for; embedded hosts work as ever.
 *
 * Many clients (embedded hosts)
 *   Every process of the user may use a store at once. A request that writes
 *   first takes the store's write lock, which is fair: waiters are served in
 *   turn, none is overtaken again and again, and a holder that dies frees it
 *   (it is a robust mutex in <S>-lock, waited for in the kernel). A holder
 *   that is stopped makes the others wait, each up to its own limit: a
 *   receive's wait time (forever for -1), else ZOVDQ_BUSY_LIMIT seconds;
 *   past it the request gets ZOVDQ_RC_STORE_BUSY and changes nothing. So
 *   does a process outside the library that holds the database's own lock
 *   (sqlite3 on the store in a transaction): each request waits for it
 *   within its own limit, and a receive that could not look at its queue
 *   in time gets ZOVDQ_RC_STORE_BUSY, not ZOVDQ_RC_NO_ENTRY.
 *   Requests that only read (a query; a waiting receive that a wake finds
 *   behind another's write lock looks first, until there is an entry to
 *   take) take no write lock and write nothing; one that finds the lock
 *   free takes it at once, and writes nothing if no entry came. The
 *   schema is set up once, when the store is made; a store made or
 *   upgraded by a newer version of the library gets
 *   ZOVDQ_RC_STORE_VERSION. A send wakes only the receives waiting on its
 *   queue (for a keyed receive with search order EQ, only on its key, give
 *   or take a group of keys); waiting takes no CPU time. A thread's watch
 *   on its queue stays set between its waiting receives, so one that
 *   follows a receive that found the queue empty, or took its last entry,
 *   does not look at the store again while no send came since. An entry
 *   whose sender is killed between its commit and its wake wakes nobody:
 *   waiting receives take it at their deadline (each looks then) or after
 *   the next send to the queue, other receives at once.
 *
 *   Shards: a store made by this library is in ZOVDQ_STORE_SHARDS shards
 *   by queue, so that requests on different queues need not wait for each
 *   other. <S> is shard 0 and records the number of shards (schema version
 *   4), fixed when the store is made; shard n is <S>-shard<n>, made on the
 *   first create of a queue in it. Each shard records its number and the
 *   store's name (made at random with <S>): a file that is not the shard it
 *   stands for (another shard's, or one of another store, such as a shard
 *   left behind when <S> was removed without its shards) gets
 *   ZOVDQ_RC_STORE_ERROR naming it, as does a shard's file named as a store.
 *   Remove a store with all its files (<S> and <S>-*). A queue's shard is a hash of its folded
 *   name (FNV-1a of LIBRARY/QUEUE, folded to 32 bits, modulo the number of
 *   shards), so a queue lives wholly in one shard, its attributes and its
 *   entries in one database, and every request on it is one transaction of
 *   that database: create's test that the name is free, a delete with its
 *   entries, a send checked against the queue's attributes. Each shard has
 *   its own write lock, board, log (each under ZOVDQ_WAL_LIMIT) and
 *   checkpoints, so all that this section says of a store holds for each
 *   shard, and its requests wait only for those of the queues that share
 *   it: two queues whose names hash alike share a shard and take turns as
 *   all queues of a store of one file do. Why so, rather than a catalog of
 *   queues and their shards beside them: no second database to keep in
 *   step with the shards, so no request ever changes two files, and none
 *   can be left half done by a process killed between them. Its cost: a
 *   listing (ZOVDQ_LISTQUEUES) reads the shards one after another, each one
 *   read, so it is not one snapshot of the whole system (a queue created
 *   or deleted meanwhile in a shard not yet read, or already read, may or
 *   may not be shown); a browse is of one queue, so one read as before.
 *   A store of one file, as libraries before shards made every store
 *   (schema version 3 or older), stays one: all its queues, new ones too,
 *   are in <S> as ever, and nothing is made beside it for shards. A
 *   library before shards refuses a store in shards (ZOVDQ_RC_STORE_VERSION)
 *   rather than seeing only shard 0 of it.
 *
 *   Group commit: a send, or a receive in conversion mode 0, that finds the
 *   write lock taken leaves its request on the store's board (<S>-board,
 *   64 requests of up to 3,072 bytes of data and a key of up to 256), and
 *   the lock's holder does it in its own transaction beside its own; one
 *   commit serves many processes. A holder keeps the lock for what others
 *   post for up to 2 ms after it took it. A forced queue's requests go on
 *   the board too: a batch with one of them commits at the forced level,
 *   so its one fsync puts every request of the batch on disk, and each
 *   is answered only after it (its send returns once its entry is on
 *   disk, as above). Each request's limit holds as
 *   above: one given up before its holder commits is undone. A request
 *   that cannot go on the board (a longer entry, a converting receive, a
 *   full board) takes the lock itself, as does a
 *   receive whose entry is longer than the board's 3,072 bytes (the entry
 *   stays on its queue until then). A holder that dies leaves no request
 *   done twice or lost: the database records the last batch that committed
 *   (schema version 3). A holder stopped between sealing its batch and
 *   committing it (a debugger, Ctrl-Z) holds no request past its limit
 *   either: a receive then gets ZOVDQ_RC_STORE_BUSY and takes nothing (an
 *   entry that the late commit takes is put back in its place), a send
 *   gets ZOVDQ_RC_IN_DOUBT: its entry is stored if that process goes on to
 *   commit, and not if it dies first. The board is a file that any process
 *   of the user may write, so nothing read from it is trusted: a slot in no
 *   valid state is made free again (its request, if any, goes the ordinary
 *   way), and the first one a process finds is reported on its standard
 *   error, with the board's path and the slot. Likewise the lock file: a
 *   lock that its mutexes say is held by no process that lives, or whose
 *   mutexes are damaged, is found by the next process that opens the store
 *   or waits for it (within a second) and made anew, which the first time
 *   in a process is reported on its standard error.
 *   A waiting receive (a wait time other than 0) in conversion mode 0 that
 *   finds its queue empty waits posted on the board too (in up to 32 of
 *   its 64 slots), with its deadline, while it sleeps on its wake file:
 *   the holder of a batch that sends to its queue does it after the
 *   batch's own requests, in the same transaction, and only then wakes
 *   the queue's waiters, so the woken
 *   receive has its entry without a transaction of its own (one that finds
 *   nothing stays posted, unanswered). Sends that do not do it (an entry
 *   longer than a slot, or a library before waiting receives went on the
 *   board) wake it as before, and it then looks itself; so does a holder
 *   of such a library, which answers it with no entry at once. At its
 *   deadline, or when its conversation is stopped, it gives its request up
 *   as above (an entry that the holder's late commit takes goes back); an
 *   entry taken for it before then is its own, also when its conversation
 *   was stopped meanwhile. One that the holder gave the last entry of its
 *   search does not look at the store at its next receive while the
 *   store's log (its -shm header) shows no commit since that holder's.
 *
 *   Checkpoints (copying the log into the database) run in a thread of the
 *   library beside the requests, so no request of an unforced queue waits
 *   for an fsync; the log stays under ZOVDQ_WAL_LIMIT bytes under any load
 *   (only if no checkpoint could keep it shorter does the next write
 *   checkpoint it first), and is truncated to nothing once the requests of
 *   a process have stopped for a moment (0.3 s) while it still runs.
 *
 *   On a full disk sends get ZOVDQ_RC_STORE_FULL and store nothing, while
 *   receive, query, clear and delete go on working, also a clear or delete
 *   of a queue that fills the disk: a request that empties the store and
 *   finds the disk full lets the reserve go, gives the room of the log and
 *   of empty pages back, and tries again without overwriting the entries it
 *   deletes (a SQLite built with secure_delete overwrites them, which needs
 *   their room again in the log); then the room of the emptied pages goes
 *   back to the disk, their old bytes with it. A send needs the reserve in
 *   place (it takes it back once there is room) and as much room left as
 *   the log holds, so that a checkpoint can always copy the log into the
 *   database; on a disk that short of room it first checkpoints the log
 *   away (an fsync on its way, on a nearly full disk only).

 * Names
 *   System name: 1 to 19 characters of ASCII letters, digits, '_', '-' and
 *   '.', not starting with '.', folded to upper case. Read at most 21 bytes.
 *   Queue name: "QUEUE" or "LIBRARY/QUEUE"; each part 1 to 10 characters,
 *   the first an ASCII letter or '$', '#', '@', the others also digits, '_'
 *   or '.'; folded to upper case. An unqualified name is in library QGPL, so
 *   "TESTQ" and "qgpl/testq" are one queue. Read at most 41 bytes.
 *   Search order: "EQ", "NE", "LT", "LE", "GT" or "GE", either case. Read at
 *   most 11 bytes.
 *   Trailing blanks of system names, queue names and search orders are
 *   ignored; any other blank makes the text invalid.
 *
 * Conversation
 *   Each process holds one conversation per system: its store connection,
 *   its conversion mode, the host's last message, a put's deferred error and
 *   its pending receive requests. ZOVDQ_STOP ends it.
 *
 * Threads
 *   Any thread of a process may call any function, and several threads may
 *   call the library at once, for one system or for several: each call
 *   locks its system's conversation for the time of its request, so the
 *   calls of one process for one system are served one after another,
 *   except that a receive waiting for an entry lets the others go on while
 *   it waits (ZOVDQ_STOP from another thread ends that wait with
 *   ZOVDQ_RC_STOPPED). The threads share the conversation: its conversion
 *   mode, its pending requests and the host's last message, which is that of
 *   the last request of any thread; a thread that wants its own request's
 *   message calls ZOVDQ_GETMESSAGE before another thread's request ends, or
 *   uses a system of its own. Callbacks of ZOVDQ_LISTQUEUES and ZOVDQ_BROWSE
 *   run in the calling thread.
 *
 * Return codes: ZOVDQ_RC_* below. For every request that fails the host also
 * leaves a message, which ZOVDQ_GETMESSAGE returns; a request that succeeds
 * leaves a message saying what it did.
 */
#ifndef ZOVDQ_H
#define ZOVDQ_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define ZOVDQ_API __attribute__((visibility("default")))

typedef uint16_t ZOVDQ_HWND;

/* Functional level returned by ZOVDQ_GETCAPABILITY: 1 = every function
 * as documented here (plain, LIFO and keyed queues, receive requests,
 * conversion mode 1, sender information). */
#define ZOVDQ_FUNCTIONAL_LEVEL 1

/* Return codes. */
#define ZOVDQ_RC_OK 0
#define ZOVDQ_RC_NULL_POINTER 1      /* a pointer argument that is needed is null */
#define ZOVDQ_RC_BAD_SYSTEM 2        /* system name not valid or not ended within 21 bytes */
#define ZOVDQ_RC_BAD_QUEUE 3         /* queue name not valid or not ended within 41 bytes */
#define ZOVDQ_RC_BAD_MAX_LENGTH 4    /* maximum entry length outside 1..ZOVDQ_MAX_ENTRY_LIMIT */
#define ZOVDQ_RC_BAD_SEQUENCE 5      /* sequence other than FIFO or LIFO */
#define ZOVDQ_RC_BAD_FORCE 6         /* force other than 0 or 1 */
#define ZOVDQ_RC_BAD_AUTHORITY 7     /* authority other than ZOVDQ_AUTH_* */
#define ZOVDQ_RC_BAD_SEND_ID 8       /* send id other than 0 or 1 */
#define ZOVDQ_RC_BAD_DESCRIPTION 9   /* over 50 characters, or not ended within 100 bytes */
#define ZOVDQ_RC_BAD_KEY_LENGTH 10   /* key length of a create outside 1..ZOVDQ_MAX_KEY_LENGTH */
#define ZOVDQ_RC_BAD_KEY 11          /* key not ended within 300 bytes or not the key length */
#define ZOVDQ_RC_BAD_SEARCH_ORDER 12 /* not EQ, NE, LT, LE, GT or GE */
#define ZOVDQ_RC_BAD_WAIT_TIME 13    /* wait time below -1 */
#define ZOVDQ_RC_BAD_MODE 14         /* conversion mode other than 0 or 1 */
#define ZOVDQ_RC_CONVERSION 15       /* data or key has a character the other code page lacks */
#define ZOVDQ_RC_QUEUE_EXISTS 20     /* create: the queue exists already */
#define ZOVDQ_RC_QUEUE_NOT_FOUND 21  /* the queue does not exist */
#define ZOVDQ_RC_NOT_KEYED 22        /* a keyed function on a queue that is not keyed */
#define ZOVDQ_RC_KEYED 23            /* a plain function on a keyed queue */
#define ZOVDQ_RC_ENTRY_TOO_LONG 24   /* entry longer than the queue's maximum entry length */
#define ZOVDQ_RC_NOT_AUTHORIZED 25   /* the user profile lacks the authority for the request */
#define ZOVDQ_RC_NO_ENTRY 26         /* receive: no entry (that meets the key) in the wait time */
#define ZOVDQ_RC_ROOM_TOO_SMALL 27   /* receive: the entry is longer than the room; it stays */
#define ZOVDQ_RC_NO_REQUEST 28       /* receive data / cancel: no such pending request */
#define ZOVDQ_RC_REQUEST_PENDING 29  /* receive request: one is pending for that queue (key) */
#define ZOVDQ_RC_STOPPED 30          /* the conversation was stopped while the receive waited */
#define ZOVDQ_RC_STORE_ERROR 40      /* the store cannot be opened, read or written */
#define ZOVDQ_RC_STORE_BUSY 41       /* the store stayed locked by others past the limit */
#define ZOVDQ_RC_HOSTS_FILE 42       /* the hosts file or its section for the system is faulty */
#define ZOVDQ_RC_NO_MEMORY 43        /* the library ran out of memory */
#define ZOVDQ_RC_INTERNAL 44         /* an unexpected fault inside the library */
/* 45: the store was made or upgraded by a newer version of the library; this
 *     one leaves it alone.
 * 46: a PostgreSQL host cannot be reached, or the connection to it dropped;
 *     the next call connects again (see Shared hosts).
 * 47: no room is left where the store lives: sends are refused; receive,
 *     query, clear and delete still work, so the queues can be drained.
 * 48: the data directory, or a store's folder, is not the user's alone: owned
 *     by another user, writable by group or others, or a symbolic link where
 *     a folder or file of the library belongs.
 * 49: a send on an embedded host whose commit was still to come when its
 *     limit passed (the process doing it for this one through the board
 *     stopped before committing): the entry is stored if that process
 *     commits; a send again may store it twice (see Many clients). */
#define ZOVDQ_RC_STORE_VERSION 45
#define ZOVDQ_RC_CONNECTION_LOST 46
#define ZOVDQ_RC_STORE_FULL 47
#define ZOVDQ_RC_DATA_DIR 48
#define ZOVDQ_RC_IN_DOUBT 49

/* Limits. */
#define ZOVDQ_BUSY_LIMIT 10            /* seconds a request without a wait time waits for others */
#define ZOVDQ_WAL_LIMIT (64u << 20)    /* bytes the write-ahead log of a store stays under */
#define ZOVDQ_RESERVE (4u << 20)       /* bytes held back where a store lives for a full disk */
#define ZOVDQ_STORE_SHARDS 64          /* shards of an embedded store made new (one file each) */
#define ZOVDQ_MAX_ENTRY_LIMIT 1048576u /* the largest maximum entry length, bytes (1 MiB) */
#define ZOVDQ_MAX_KEY_LENGTH 256       /* longest key, bytes */
#define ZOVDQ_MAX_DESCRIPTION 50       /* longest description, characters */
#define ZOVDQ_MESSAGE_SIZE 152         /* the message area of ZOVDQ_GETMESSAGE */
#define ZOVDQ_SENDER_INFO_SIZE 36      /* the sender information area */
#define ZOVDQ_KEY_AREA_SIZE 300        /* the received key area */
#define ZOVDQ_DESCRIPTION_AREA_SIZE 100

/* Sequence (create; query returns ZOVDQ_SEQ_KEYED for a keyed queue). */
#define ZOVDQ_SEQ_FIFO 0
#define ZOVDQ_SEQ_LIFO 1
#define ZOVDQ_SEQ_KEYED 2

/* Force to auxiliary storage: 1 = every send, put and receive of the queue
 * is on disk (fsync) before the call returns; 0 = committed, so it survives
 * the death of any client process, but is written to disk later (on a
 * PostgreSQL host, see Shared hosts). */
#define ZOVDQ_FORCE_NO 0
#define ZOVDQ_FORCE_YES 1

/* Authority granted to user profiles other than the owner (the profile that
 * created the queue). The owner may do everything.
 *   EXCLUDE: nothing.
 *   USE:     query.
 *   CHANGE:  query, send, put, receive (also by request), clear.
 *   ALL:     everything, delete included. */
#define ZOVDQ_AUTH_EXCLUDE 0
#define ZOVDQ_AUTH_USE 1
#define ZOVDQ_AUTH_CHANGE 2
#define ZOVDQ_AUTH_ALL 3

/* Send id: 1 = entries of the queue carry the sender's information; on a
 * receive, 1 = fill the 36-byte sender information area (all blanks for an
 * entry that carries none), 0 = leave it alone (it may then be null). */
#define ZOVDQ_SENDID_NO 0
#define ZOVDQ_SENDID_YES 1

/* Wait time of a receive: 0 = no wait, n > 0 = up to n seconds, -1 = forever. */
#define ZOVDQ_WAIT_NONE 0
#define ZOVDQ_WAIT_FOREVER (-1)

/* Conversion mode, per process and system (ZOVDQ_SETMODE; 0 until set and
 * after ZOVDQ_STOP). 1 converts entry data and keys between Windows-1252 and
 * EBCDIC code page 37 on the way to and from the host, which keeps the EBCDIC
 * bytes; keys then compare and sort by their EBCDIC bytes. The 32
 * Windows-1252 characters 0x80..0x9F have no place in code page 37 and the
 * 32 EBCDIC controls that stand for them have none in Windows-1252: such an
 * entry gets ZOVDQ_RC_CONVERSION (a send stores nothing; a receive leaves the
 * entry on the queue). Names, descriptions and sender information are never
 * converted. */
#define ZOVDQ_MODE_NONE 0
#define ZOVDQ_MODE_EBCDIC 1

/* Creates a queue owned by the caller's user profile.
 * maxLength 1..ZOVDQ_MAX_ENTRY_LIMIT; sequence ZOVDQ_SEQ_FIFO or _LIFO;
 * force 0/1; authority ZOVDQ_AUTH_*; sendId 0/1; description up to 50
 * characters (null = none). */
ZOVDQ_API int16_t ZOVDQ_CREATE(ZOVDQ_HWND hwnd, const char *queue, const char *system,
                               uint32_t maxLength, int16_t sequence, int16_t force,
                               int16_t authority, int16_t sendId, const char *description);
/* As ZOVDQ_CREATE, for a queue whose entries carry keys of exactly keyLength
 * (1..ZOVDQ_MAX_KEY_LENGTH) bytes. */
ZOVDQ_API int16_t ZOVDQ_CREATEKEYED(ZOVDQ_HWND hwnd, const char *queue, const char *system,
                                    uint32_t maxLength, int16_t force, int16_t authority,
                                    int16_t sendId, const char *description, int16_t keyLength);
/* Removes every entry (CHANGE); deletes the queue with its entries (ALL).
 * Pending receive requests of this process for a deleted queue are dropped. */
ZOVDQ_API int16_t ZOVDQ_CLEAR(ZOVDQ_HWND hwnd, const char *queue, const char *system);
ZOVDQ_API int16_t ZOVDQ_DELETE(ZOVDQ_HWND hwnd, const char *queue, const char *system);

/* Send adds an entry of length bytes (0 allowed; data may then be null) and
 * returns once the host has stored it. A keyed queue needs the keyed forms;
 * the key is a text of exactly the queue's key length (bytes as given, case
 * and blanks significant).
 *
 * Put adds the entry like send, but reports only the errors the library sees
 * without the host (null pointers, bad names, a key not ended, a length over
 * ZOVDQ_MAX_ENTRY_LIMIT, conversion); an error of the host (queue missing,
 * entry too long, wrong key, authority, store) is deferred: put returns 0,
 * stores nothing, leaves the host's message for ZOVDQ_GETMESSAGE, and the
 * next call for that system (other than ZOVDQ_GETMESSAGE) returns that
 * error instead of doing its work; ZOVDQ_STOP returns it and still stops.
 * An entry that put accepted is stored before put returns, so it is never
 * lost. */
ZOVDQ_API int16_t ZOVDQ_SEND(ZOVDQ_HWND hwnd, const char *queue, const char *system,
                             const void *data, uint32_t length);
ZOVDQ_API int16_t ZOVDQ_PUT(ZOVDQ_HWND hwnd, const char *queue, const char *system,
                            const void *data, uint32_t length);
ZOVDQ_API int16_t ZOVDQ_SENDKEYED(ZOVDQ_HWND hwnd, const char *queue, const char *system,
                                  const void *data, uint32_t length, const char *key);
ZOVDQ_API int16_t ZOVDQ_PUTKEYED(ZOVDQ_HWND hwnd, const char *queue, const char *system,
                                 const void *data, uint32_t length, const char *key);

/* Receive takes the next entry: the oldest (FIFO), the newest (LIFO), or of
 * a keyed queue the first in ascending key order (host bytes, memcmp; equal
 * keys oldest first) whose key compares to the search key as the search
 * order says: "EQ", "NE", "LT", "LE", "GT", "GE" (either case). The search
 * key has exactly the queue's key length. With no such entry it waits as the
 * wait time says (see ZOVDQ_WAIT_*) and wakes as soon as one is sent.
 *
 * senderInfo: 36 bytes; recLength: in the room of data, out the entry's
 * length. On success data holds the entry, *recLength its length, the
 * sender information (sendId 1) job name (10), user name (10), job number
 * (6), user profile (10), blank padded, no terminators: the job name is the
 * sending process's name and the job number its process id (the last six
 * digits, zero padded), user name the login name, user profile the sender's
 * profile on that system, all folded to upper case. The keyed forms write the
 * entry's key into recKey (300 bytes), followed by a NUL.
 * ZOVDQ_RC_ROOM_TOO_SMALL: the entry stays on the queue, *recLength = the
 * entry's length, nothing else written. ZOVDQ_RC_NO_ENTRY: *recLength = 0.
 * Other errors leave the areas alone. */
ZOVDQ_API int16_t ZOVDQ_RECEIVE(ZOVDQ_HWND hwnd, const char *queue, const char *system,
                                int32_t waitTime, int16_t sendId, void *data, uint32_t *recLength,
                                char *senderInfo);
/* A receive request checks its arguments and the queue and registers the
 * receive with the room (*recLength read now) and the areas given; it takes
 * no entry. ZOVDQ_RECEIVEDATA then does the receive into those areas,
 * waiting for what is left of the request's wait time (counted from the
 * request), and ends the request whatever it returns; ZOVDQ_CANCELREQUEST
 * ends it and writes nothing. The areas must stay valid until then.
 * Requests belong to this process's conversation: one at a time per queue,
 * and for keyed queues one per search key; a keyed receive data or cancel
 * finds the request whose search key is byte for byte the key given (the
 * text as given, before any conversion). ZOVDQ_STOP and deleting the queue
 * drop them. A receive data or cancel that returns a put's deferred error
 * (see ZOVDQ_PUT) has done none of its work: the request stays pending.
 * Before the areas are freed or moved, ZOVDQ_RELEASEAREA ends the requests
 * that use them. */
ZOVDQ_API int16_t ZOVDQ_RECEIVEREQUEST(ZOVDQ_HWND hwnd, const char *queue, const char *system,
                                       int32_t waitTime, int16_t sendId, void *data,
                                       uint32_t *recLength, char *senderInfo);
/* recKey: 300 bytes. */
ZOVDQ_API int16_t ZOVDQ_RECEIVEKEYED(ZOVDQ_HWND hwnd, const char *queue, const char *system,
                                     int32_t waitTime, const char *key, const char *searchOrder,
                                     int16_t sendId, void *data, uint32_t *recLength, char *recKey,
                                     char *senderInfo);
ZOVDQ_API int16_t ZOVDQ_RECEIVEREQUESTKEYED(ZOVDQ_HWND hwnd, const char *queue, const char *system,
                                            int32_t waitTime, const char *key,
                                            const char *searchOrder, int16_t sendId, void *data,
                                            uint32_t *recLength, char *recKey, char *senderInfo);
ZOVDQ_API int16_t ZOVDQ_RECEIVEDATA(ZOVDQ_HWND hwnd, const char *queue, const char *system);
ZOVDQ_API int16_t ZOVDQ_RECEIVEDATAKEYED(ZOVDQ_HWND hwnd, const char *queue, const char *system,
                                         const char *key);
ZOVDQ_API int16_t ZOVDQ_CANCELREQUEST(ZOVDQ_HWND hwnd, const char *queue, const char *system);
ZOVDQ_API int16_t ZOVDQ_CANCELREQUESTKEYED(ZOVDQ_HWND hwnd, const char *queue, const char *system,
                                           const char *key);

/* Ends every pending receive request of this process, on any system, that
 * would write into the memory of size bytes at area: its data area (the
 * room it was given), received length, sender information or received key
 * area overlaps that memory. For a caller about to free or move memory that
 * it gave to receive requests. It is the caller's housekeeping, not a
 * request to a host: it takes no entry, and every put's deferred error and
 * the host's last message stay for the caller's next request. A request
 * whose receive data is under way in another thread is no longer pending:
 * its areas must stay until that call returns. *count (count may be null)
 * = the number of requests ended. Returns ZOVDQ_RC_OK; on any other code
 * (ZOVDQ_RC_NO_MEMORY, _INTERNAL) requests into the memory may remain. */
ZOVDQ_API int16_t ZOVDQ_RELEASEAREA(ZOVDQ_HWND hwnd, const void *area, uint32_t size,
                                    int16_t *count);

/* description: 100 bytes; receives the description followed by a NUL (at
 * most 51 bytes written). sequence: ZOVDQ_SEQ_*; keyLength 0 for a queue
 * that is not keyed. Needs USE. All pointers are needed. */
ZOVDQ_API int16_t ZOVDQ_QUERY(ZOVDQ_HWND hwnd, const char *queue, const char *system,
                              uint32_t *maxLength, int16_t *sequence, int16_t *force,
                              int16_t *sendId, char *description, int16_t *keyLength);
/* Sets the conversion mode (ZOVDQ_MODE_*) of this process's conversation
 * with the system. */
ZOVDQ_API int16_t ZOVDQ_SETMODE(ZOVDQ_HWND hwnd, const char *system, uint32_t mode);
/* message: 152 bytes. Receives the host's last message for this process and
 * system: at most 151 characters, always followed by a NUL, so the rest of
 * the area stays as it was; *messageLength = its length without the NUL
 * (0 when there is none). A system name that is not valid gets rc 0 and the
 * message that says why. */
ZOVDQ_API int16_t ZOVDQ_GETMESSAGE(ZOVDQ_HWND hwnd, const char *system, char *message,
                                   int16_t *messageLength);
/* Extension function: the same message whole. ZOVDQ_GETMESSAGE cuts it to
 * 151 characters; a host's message can be longer (the whole reason libpq
 * gives why a shared host cannot be reached, say). message: size bytes,
 * receives as much of the message as fits followed by a NUL (nothing when
 * size is 0); *length = the message's whole length without the NUL, so a
 * caller whose area was too small calls again with length + 1 bytes. A
 * message is kept up to 4096 bytes. The tools print their host's messages
 * this way. */
ZOVDQ_API int16_t ZOVDQ_GETMESSAGETEXT(ZOVDQ_HWND hwnd, const char *system, char *message,
                                       uint32_t size, uint32_t *length);
/* Ends the conversation: drops its pending requests, wakes its waiting
 * receives (ZOVDQ_RC_STOPPED), sets the mode back to 0 and closes the store
 * connection. Returns a put's deferred error, if one is pending. */
ZOVDQ_API int16_t ZOVDQ_STOP(ZOVDQ_HWND hwnd, const char *system);
/* *level = ZOVDQ_FUNCTIONAL_LEVEL. */
ZOVDQ_API int16_t ZOVDQ_GETCAPABILITY(ZOVDQ_HWND hwnd, int16_t *level);

/* Extension functions: reading a host without changing it, for the tools
 * (zovdq list, zovdq browse). Each is one read of the host (a listing of an
 * embedded host in shards: one of each shard in turn) that takes no
 * lock holding a sender or receiver up; the callbacks run after that read,
 * outside the library's locks, and may call the library. A callback that
 * returns nonzero ends the calls (the function still returns 0). Both
 * return a put's deferred error, as every request does. */

/* A queue as ZOVDQ_LISTQUEUES gives it; the texts are NUL-terminated. */
typedef struct ZOVDQ_QUEUEINFO {
    char library[11];
    char name[11];
    uint32_t maxLength;
    int16_t sequence;  /* ZOVDQ_SEQ_FIFO, _LIFO or _KEYED */
    int16_t keyLength; /* 0 for a queue that is not keyed */
    int16_t force;     /* ZOVDQ_FORCE_* */
    int16_t authority; /* ZOVDQ_AUTH_*: what other profiles may do */
    int16_t sendId;    /* 1: entries carry sender information */
    char description[ZOVDQ_MAX_DESCRIPTION + 1];
    char owner[11];   /* the user profile that created it */
    uint32_t entries; /* its number of entries at the read */
} ZOVDQ_QUEUEINFO;
typedef int (*ZOVDQ_QUEUECALLBACK)(void *context, const ZOVDQ_QUEUEINFO *queue);
/* Calls callback once for each queue of the system that the caller's user
 * profile may query (USE), ordered by library and name. */
ZOVDQ_API int16_t ZOVDQ_LISTQUEUES(ZOVDQ_HWND hwnd, const char *system,
                                   ZOVDQ_QUEUECALLBACK callback, void *context);

/* An entry as ZOVDQ_BROWSE gives it. data and key stay valid until the
 * callback returns. */
typedef struct ZOVDQ_ENTRYINFO {
    const void *data;
    uint32_t length;
    const char *key;    /* a keyed queue's entry key, NUL-terminated; "" otherwise */
    uint16_t keyLength; /* its bytes (a key may hold NULs) */
    int16_t hasSender;  /* 1: senderInfo holds the sender (the 36-byte layout); else blanks */
    char senderInfo[ZOVDQ_SENDER_INFO_SIZE];
    int64_t sentAt; /* when the host stored it: milliseconds since 1970-01-01 UTC; -1 unknown */
    int16_t asHost; /* conversion mode 1: 1 when data and key could not be converted to
                       Windows-1252 (a receive would get ZOVDQ_RC_CONVERSION) and stand as the
                       host holds them */
} ZOVDQ_ENTRYINFO;
typedef int (*ZOVDQ_ENTRYCALLBACK)(void *context, const ZOVDQ_ENTRYINFO *entry);
/* Calls callback for the entries of the queue in the order in which
 * receives would take them (FIFO oldest first, LIFO newest first, keyed in
 * key order, equal keys oldest first), at most limit of them (0: all),
 * removing none. With key null every entry; with a key (exactly the
 * queue's key length) and a search order only those that a keyed receive
 * with them selects, which needs a keyed queue. Data and keys are converted
 * as a receive converts them. Needs CHANGE, the authority a receive needs,
 * since it shows what a receive would take. */
ZOVDQ_API int16_t ZOVDQ_BROWSE(ZOVDQ_HWND hwnd, const char *queue, const char *system,
                               const char *key, const char *searchOrder, uint32_t limit,
                               ZOVDQ_ENTRYCALLBACK callback, void *context);

#ifdef __cplusplus
}
#endif

#endif /* ZOVDQ_H */
