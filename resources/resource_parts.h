// resource_parts.h: the groups of resources that make up the program's table.
#pragma once

#include "platform/resource.h"

#include <span>

namespace resources {

// The menu bar DQMENU.
const MenuDef &DqMenu();

// The parameter dialogs of the data queue requests.
std::span<const DlgTemplateDef> RequestDialogs();
// The buffer size dialog DLG_ADJUST.
std::span<const DlgTemplateDef> BufferDialogs();
// The batch file dialogs EXECUTE and GET.
std::span<const DlgTemplateDef> BatchDialogs();
// The DDE dialogs.
std::span<const DlgTemplateDef> DdeDialogs();

} // namespace resources
