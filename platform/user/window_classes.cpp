// window_classes.cpp: RegisterClass and GetClassInfo.
#include "platform/user/window_classes.h"

#include <cctype>
#include <list>

namespace win16u {

namespace {

// Holds the process's window classes in one list, which RegisterClass adds to and FindWindowClass
// searches without regard to case. No entry is removed, and a std::list leaves its elements in
// place as it grows, so pointers to an entry stay valid.
std::list<WindowClass> &classes() {
    static std::list<WindowClass> c;
    return c;
}

} // namespace

bool NamesEqualNoCase(const char *a, const char *b) {
    if (!a || !b)
        return false;
    for (; *a && *b; ++a, ++b)
        if (std::toupper(static_cast<unsigned char>(*a)) !=
            std::toupper(static_cast<unsigned char>(*b)))
            return false;
    // Equal only if both strings ended together: "Edit" against "EditBox" compares 0 with 'B' here
    // and fails.
    return *a == *b;
}

const WindowClass *FindWindowClass(LPCSTR name) {
    if (!name || IS_INTRESOURCE(name))
        return nullptr;
    for (const WindowClass &c : classes())
        if (NamesEqualNoCase(c.name.c_str(), name))
            return &c;
    return nullptr;
}

} // namespace win16u

using namespace win16u;

ATOM RegisterClass(const WNDCLASS *lpWndClass) {
    if (!lpWndClass || !lpWndClass->lpszClassName || IS_INTRESOURCE(lpWndClass->lpszClassName) ||
        !*lpWndClass->lpszClassName || !lpWndClass->lpfnWndProc)
        return 0;
    if (FindWindowClass(lpWndClass->lpszClassName))
        return 0;
    WindowClass c;
    c.wc = *lpWndClass;
    c.name = lpWndClass->lpszClassName;
    if (lpWndClass->lpszMenuName && !IS_INTRESOURCE(lpWndClass->lpszMenuName))
        c.menuName = lpWndClass->lpszMenuName;
    classes().push_back(std::move(c));
    WindowClass &stored = classes().back();
    // This waits until the entry is in the list, because moving a short string can change the
    // address of its characters.
    stored.wc.lpszClassName = stored.name.c_str();
    if (!stored.menuName.empty())
        stored.wc.lpszMenuName = stored.menuName.c_str();
    // The size already counts the new class, so the first one gets 0xC001.
    return static_cast<ATOM>(0xC000 + classes().size());
}

BOOL GetClassInfo(HINSTANCE hInstance, LPCSTR lpszClassName, WNDCLASS *lpWndClass) {
    const WindowClass *c = FindWindowClass(lpszClassName);
    if (!c || !lpWndClass)
        return FALSE;
    *lpWndClass = c->wc;
    return TRUE;
}
