// window_classes.h: registered window classes.
#pragma once

#include "platform/win16.h"

#include <string>

namespace win16u {

// Pairs a class's WNDCLASS with owned copies of the name strings that its pointers refer to.
struct WindowClass {
    WNDCLASS wc{};
    std::string name;
    std::string menuName;
};

const WindowClass *FindWindowClass(LPCSTR name);
bool NamesEqualNoCase(const char *a, const char *b);

} // namespace win16u
