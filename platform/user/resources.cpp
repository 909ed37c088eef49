// resources.cpp: the registry of the program's menus and dialog templates.
#include "platform/resource.h"

#include "platform/user/menus.h"
#include "platform/user/window_classes.h"

#include <map>
#include <vector>

namespace win16u {

namespace {

// The tables are not owned: a registered table must live as long as lookups can reach it.
std::map<HINSTANCE, const ResourceTable *> &tables() {
    static std::map<HINSTANCE, const ResourceTable *> t;
    return t;
}

// Loaded menus: HMENU = kMenuBase + index.
constexpr HMENU kMenuBase = 0x3000;
// Entries are only appended, because a handle is an index and removing one would shift the others.
std::vector<const MenuDef *> &loadedMenus() {
    static std::vector<const MenuDef *> m;
    return m;
}

} // namespace

// With two menus loaded, 0x3000 and 0x3001 are valid and any other handle gives null.
const MenuDef *MenuDefOf(HMENU menu) {
    auto &m = loadedMenus();
    if (menu < kMenuBase || menu - kMenuBase >= static_cast<int>(m.size()))
        return nullptr;
    return m[menu - kMenuBase];
}

} // namespace win16u

using namespace win16u;

// A second registration for the same instance replaces the first.
void RegisterResources(HINSTANCE hInstance, const ResourceTable *table) {
    tables()[hInstance] = table;
}

const DlgTemplateDef *FindDialogTemplate(HINSTANCE hInstance, LPCSTR name) {
    auto it = tables().find(hInstance);
    // A resource given by number is not a pointer to text, so it is turned away before the name
    // comparison would read it.
    if (it == tables().end() || !it->second || !name || IS_INTRESOURCE(name))
        return nullptr;
    const ResourceTable *t = it->second;
    for (int i = 0; i < t->dialogCount; ++i)
        if (NamesEqualNoCase(t->dialogs[i].name, name))
            return &t->dialogs[i];
    return nullptr;
}

const MenuDef *FindMenu(HINSTANCE hInstance, LPCSTR name) {
    auto it = tables().find(hInstance);
    if (it == tables().end() || !it->second || !name || IS_INTRESOURCE(name))
        return nullptr;
    const ResourceTable *t = it->second;
    for (int i = 0; i < t->menuCount; ++i)
        if (NamesEqualNoCase(t->menus[i].name, name))
            return &t->menus[i];
    return nullptr;
}

HMENU LoadMenu(HINSTANCE hInstance, LPCSTR lpszMenuName) {
    const MenuDef *def = FindMenu(hInstance, lpszMenuName);
    if (!def)
        return 0;
    auto &m = loadedMenus();
    // Loading the same menu again gives the same handle, so repeated loads do not lengthen the
    // list.
    for (size_t i = 0; i < m.size(); ++i)
        if (m[i] == def)
            return static_cast<HMENU>(kMenuBase + i);
    m.push_back(def);
    return static_cast<HMENU>(kMenuBase + m.size() - 1);
}
