// module_entry.cpp: the one export of the PostgreSQL module, which hands
// the library the store and the set-up of a shared host.
#include "zovdq/pg/module.h"

#include "tarnel_version.h"

namespace {

const zovdq::PgModule kModule = {
    zovdq::kPgModuleAbi,        TARNEL_VERSION,
    &zovdq::openPostgresStore,  &zovdq::initPostgresHost,
    &zovdq::grantPostgresHost,  &zovdq::revokePostgresHost,
    &zovdq::postgresHostStatus, zovdq::kPgSchemaVersion,
};

} // namespace

extern "C" __attribute__((visibility("default"))) const zovdq::PgModule *zovdq_pg_module(void) {
    return &kModule;
}
