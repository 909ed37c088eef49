// resources.cpp: the registry of the program's menus, dialog templates and icons.
#include "platform/resource.h"

#include "platform/user/loaded_resources.h"
#include "platform/user/menus.h"
#include "platform/user/window_classes.h"

#include <map>

namespace win16u {

namespace {

std::map<HINSTANCE, const ResourceTable *> &tables() {
    static std::map<HINSTANCE, const ResourceTable *> t;
    return t;
}

// The resource of that name in one of the lists of hInstance's table.
template <class Def>
const Def *findNamed(HINSTANCE hInstance, LPCSTR name, const Def *ResourceTable::*list,
                     int ResourceTable::*count) {
    auto it = tables().find(hInstance);
    if (it == tables().end() || !it->second || !name || IS_INTRESOURCE(name))
        return nullptr;
    const ResourceTable *t = it->second;
    for (int i = 0; i < t->*count; ++i)
        if (NamesEqualNoCase((t->*list)[i].name, name))
            return &(t->*list)[i];
    return nullptr;
}

// Loaded menus: HMENU = 0x3000 + index.
LoadedResources<MenuDef> &loadedMenus() {
    static LoadedResources<MenuDef> m(0x3000);
    return m;
}

} // namespace

const MenuDef *MenuDefOf(HMENU menu) {
    return loadedMenus().DefOf(menu);
}

} // namespace win16u

using namespace win16u;

void RegisterResources(HINSTANCE hInstance, const ResourceTable *table) {
    tables()[hInstance] = table;
}

const DlgTemplateDef *FindDialogTemplate(HINSTANCE hInstance, LPCSTR name) {
    return findNamed(hInstance, name, &ResourceTable::dialogs, &ResourceTable::dialogCount);
}

const MenuDef *FindMenu(HINSTANCE hInstance, LPCSTR name) {
    return findNamed(hInstance, name, &ResourceTable::menus, &ResourceTable::menuCount);
}

const IconDef *FindIcon(HINSTANCE hInstance, LPCSTR name) {
    return findNamed(hInstance, name, &ResourceTable::icons, &ResourceTable::iconCount);
}

HMENU LoadMenu(HINSTANCE hInstance, LPCSTR lpszMenuName) {
    const MenuDef *def = FindMenu(hInstance, lpszMenuName);
    return def ? loadedMenus().HandleOf(def) : 0;
}
