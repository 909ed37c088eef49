// module.h: the PostgreSQL store as a module of its own, a shared object
// that the library loads on the first request for a system whose hosts-file
// section names a PostgreSQL store. So libpq, and what it loads in turn, is
// mapped only into processes that use a shared host; every other program
// starts without it.
//
// The module is built with the library from the same sources and installed
// beside it, in the library's private folder (<libdir>/zovdqw1/); its one
// export hands over the functions below. What crosses the boundary is the
// library's own C++ (Store, Status), so the module must come from the same
// build: kPgModuleAbi and the version are checked before anything is used.
#pragma once

#include "zovdq/pg/schema.h"
#include "zovdq/status.h"
#include "zovdq/store.h"

#include <memory>
#include <string>

namespace zovdq {

// Changes whenever what a module hands over changes.
constexpr int kPgModuleAbi = 2;

// The module's file, in the library's private folder beside it.
constexpr const char *kPgModuleFolder = "zovdqw1";
constexpr const char *kPgModuleFile = "postgresql.so";

struct PgModule {
    int abi;             // kPgModuleAbi of the module's build
    const char *version; // the project version of the module's build
    // openPostgresStore (store.h), initPostgresHost, grantPostgresHost,
    // revokePostgresHost and postgresHostStatus (schema.h) of the module.
    std::unique_ptr<Store> (*openStore)(const std::string &conninfo, const std::string &system,
                                        std::string &profile, Status &st);
    Status (*initHost)(const std::string &system);
    Status (*grantHost)(const std::string &system, const std::string &role);
    Status (*revokeHost)(const std::string &system, const std::string &role);
    Status (*hostStatus)(const std::string &system, PgHostStatus &out);
    int schemaVersion; // kPgSchemaVersion of the module's build
};

// The module, loaded on the first call and kept for the life of the process
// (a store it made may outlive any conversation). rc STORE_ERROR, with a
// message naming the file and the package that holds it, when it is not
// installed, does not load, or comes from another build; `system` names the
// host in that message. Safe to call from several threads.
Status loadPgModule(const std::string &system, const PgModule *&out);

} // namespace zovdq

// The module's one export: its functions.
extern "C" const zovdq::PgModule *zovdq_pg_module(void);
