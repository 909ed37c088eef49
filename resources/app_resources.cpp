// app_resources.cpp: the program's resource table, handed to the layer.
#include "resources/resource_parts.h"
#include "tarnel_version.h"

#include <vector>

namespace {

std::vector<DlgTemplateDef> AllDialogs() {
    std::vector<DlgTemplateDef> all;
    // Only the templates are copied; each copy still points at its group's item array, which must
    // therefore outlive the table.
    for (auto group : {resources::RequestDialogs(), resources::BufferDialogs(),
                       resources::BatchDialogs(), resources::DdeDialogs()}) {
        all.insert(all.end(), group.begin(), group.end());
    }
    return all;
}

} // namespace

const ResourceTable *AppResources() {
    // Built on the first call and kept for good. The table holds a pointer into this vector, so
    // the vector comes first and must not change afterwards.
    static const std::vector<DlgTemplateDef> dialogs = AllDialogs();
    static const ResourceTable table = {
        .menus = &resources::DqMenu(),
        .menuCount = 1,
        .dialogs = dialogs.data(),
        .dialogCount = static_cast<int>(dialogs.size()),
        .version = "tarnel " TARNEL_VERSION,
    };
    return &table;
}
