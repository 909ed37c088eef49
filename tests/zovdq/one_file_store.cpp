// one_file_store.cpp: a store of one file, made through the library's own
// store of one database (the store every system had before shards).
#include "tests/zovdq/one_file_store.h"

#include "zovdq/hosts.h"
#include "zovdq/store.h"

std::string Make_One_File_Store(const std::string &path, const std::string &queue,
                                const std::string &entry) {
    zovdq::Status st;
    std::unique_ptr<zovdq::Store> made = zovdq::openSqliteStore(path, st);
    if (!made)
        return st.message;
    zovdq::QueueAttrs attrs;
    attrs.maxLength = 100;
    attrs.owner = zovdq::loginProfile();
    if (st = made->create({"QGPL", queue}, attrs); !st.ok())
        return st.message;
    zovdq::NewEntry sent;
    sent.data = entry;
    st = made->send({"QGPL", queue}, attrs.owner, sent);
    return st.ok() ? "" : st.message;
}
