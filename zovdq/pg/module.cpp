// module.cpp: finding and loading the PostgreSQL module on first use.
//
// The module lies in the library's private folder beside the loaded
// libzovdqw (build tree and installed tree alike: <dir>/zovdqw1/), so an
// installed tree moved elsewhere, or unpacked into another root, still finds
// its own module and never another's. A program that links the library's
// parts itself (the zovdq tool's host set-up) looks beside the libzovdqw it
// has loaded too, and beside itself when it has none.
#include "zovdq/pg/module.h"

#include "zovdq/zovdq.h"

#include "tarnel_version.h"

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <cstring>
#include <mutex>

namespace zovdq {
namespace {

// The folder of the loaded libzovdqw, else of the object that holds this code.
std::string libraryFolder() {
    std::string path;
    if (void *self = dlopen("libzovdqw.so.1", RTLD_LAZY | RTLD_NOLOAD)) {
        link_map *map = nullptr;
        if (dlinfo(self, RTLD_DI_LINKMAP, &map) == 0 && map && map->l_name)
            path = map->l_name;
        dlclose(self);
    }
    Dl_info info{};
    if (path.empty() && dladdr(reinterpret_cast<void *>(&libraryFolder), &info) && info.dli_fname)
        path = info.dli_fname;
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

Status missing(const std::string &system, const std::string &file, const std::string &why) {
    return status(ZOVDQ_RC_STORE_ERROR, "System " + system + ": the PostgreSQL module " + why +
                                            " (package libzovdqw1-postgresql): " + file);
}

} // namespace

Status loadPgModule(const std::string &system, const PgModule *&out) {
    static std::mutex mu;
    static const PgModule *loaded = nullptr;
    std::lock_guard<std::mutex> lock(mu);
    if (loaded) {
        out = loaded;
        return {};
    }
    const std::string file = libraryFolder() + "/" + kPgModuleFolder + "/" + kPgModuleFile;
    // Kept loaded for the life of the process: stores it made may outlive
    // any conversation, and their code is the module's.
    void *handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char *error = dlerror();
        bool absent = access(file.c_str(), F_OK) != 0;
        return missing(system, absent ? file : std::string(error ? error : file),
                       absent ? "is not installed" : "does not load");
    }
    using Entry = const PgModule *(*)();
    auto entry = reinterpret_cast<Entry>(dlsym(handle, "zovdq_pg_module"));
    const PgModule *module = entry ? entry() : nullptr;
    if (!module || module->abi != kPgModuleAbi || std::strcmp(module->version, TARNEL_VERSION) != 0)
        return missing(system, file, "comes from another build than the library");
    loaded = module;
    out = module;
    return {};
}

} // namespace zovdq
