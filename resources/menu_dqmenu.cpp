// menu_dqmenu.cpp: the menu bar DQMENU.
//
// Items stand in the order the user sees them, which is not id order. Every
// item of a popup is padded with blanks to the popup's width; in the DDE
// popup only "&Advise..." is padded.
#include "resources/ids.h"
#include "resources/padded_text.h"
#include "resources/resource_parts.h"

#include <iterator>

namespace resources {
namespace {

// Builds the menu bar from constant tables that point to one another. The items of a popup form
// one array, kMenuBar holds an entry for each popup pointing to its array, and kDqMenu, handed out
// by DqMenu(), names the bar and points to kMenuBar. Padding happens during compilation, so the
// tables hold finished strings. An item's id is what Do_Command receives when the user picks it,
// so a text and its id must stay paired when items are moved.
constexpr size_t kHighLevelWidth = 50;
// The length of "&Adjust buffer...", the popup's longest text, which therefore gets no blanks;
// "&Flush buffer" has 13 characters and gets four. A text longer than the width stops the build
// until the width is raised.
constexpr size_t kBufferWidth = 17;
constexpr size_t kBatchWidth = 22;
// As long as "Ac&knowledge...", the longest DDE text: "&Advise..." has 10 characters and gets five
// blanks.
constexpr size_t kAdviseWidth = 15;

// A plain item has no array below it, hence the null pointer and the count 0. The text must
// outlive the table; literals and the static arrays behind Padded do.
constexpr MenuItemDef Item(LPCSTR text, UINT id) {
    return {text, id, MF_STRING, nullptr, 0};
}
constexpr MenuItemDef kSeparator = {nullptr, 0, MF_SEPARATOR, nullptr, 0};

template <FixedText Text> constexpr const char *HighLevel() {
    return Padded<kHighLevelWidth, Text>();
}
template <FixedText Text> constexpr const char *Buffer() {
    return Padded<kBufferWidth, Text>();
}
template <FixedText Text> constexpr const char *Batch() {
    return Padded<kBatchWidth, Text>();
}

const MenuItemDef kHighLevelItems[] = {
    Item(HighLevel<"&Create data queue...">(), IDM_CREATE),
    Item(HighLevel<"Cr&eate keyed data queue...">(), IDM_CREATE_KEYED),
    Item(HighLevel<"C&lear data queue...">(), IDM_CLEAR),
    Item(HighLevel<"&Delete data queue...">(), IDM_DELETE),
    kSeparator,
    Item(HighLevel<"&Send to data queue...">(), IDM_SEND),
    Item(HighLevel<"&Put to data queue...">(), IDM_PUT),
    Item(HighLevel<"Se&nd to keyed data queue...">(), IDM_SEND_KEYED),
    Item(HighLevel<"P&ut to keyed data queue...">(), IDM_PUT_KEYED),
    kSeparator,
    Item(HighLevel<"&Receive from data queue...">(), IDM_RECEIVE),
    Item(HighLevel<"Receive &from keyed data queue...">(), IDM_RECEIVE_KEYED),
    Item(HighLevel<"Rece&ive request from data queue...">(), IDM_RECEIVE_REQUEST),
    Item(HighLevel<"Receive request from &keyed data queue...">(), IDM_RECEIVE_REQUEST_KEYED),
    Item(HighLevel<"Receive pre&vious request from data queue...">(), IDM_RECEIVE_PREVIOUS),
    Item(HighLevel<"Receive previous request from ke&yed data queue...">(),
         IDM_RECEIVE_PREVIOUS_KEYED),
    Item(HighLevel<"Cance&l Request">(), IDM_CANCEL_REQUEST),
    Item(HighLevel<"Cancel Reques&t Keyed">(), IDM_CANCEL_REQUEST_KEYED),
    kSeparator,
    Item(HighLevel<"&Query data queue...">(), IDM_QUERY),
    Item(HighLevel<"Set conversion &mode...">(), IDM_SET_MODE),
    Item(HighLevel<"&Get message...">(), IDM_GET_MESSAGE),
    Item(HighLevel<"St&op conversation...">(), IDM_STOP),
    Item(HighLevel<"Get &Functional Level...">(), IDM_FUNCTIONAL_LEVEL),
};

const MenuItemDef kBufferItems[] = {
    Item(Buffer<"&Adjust buffer...">(), IDM_ADJUST_BUFFER),
    Item(Buffer<"&Flush buffer">(), IDM_FLUSH_BUFFER),
    Item(Buffer<"&Hide buffer">(), IDM_HIDE_BUFFER),
    Item(Buffer<"&View buffer">(), IDM_VIEW_BUFFER),
    Item(Buffer<"&Switch buffers">(), IDM_SWITCH_BUFFERS),
};

const MenuItemDef kBatchItems[] = {
    Item(Batch<"&Get Variation...">(), IDM_GET_VARIATION),
    Item(Batch<"&Execute batch file...">(), IDM_EXECUTE_BATCH),
};

const MenuItemDef kDdeItems[] = {
    Item("&Init...", IDM_DDE_INIT),
    Item("&Execute...", IDM_DDE_EXECUTE),
    Item("&Poke...", IDM_DDE_POKE),
    Item("&Request...", IDM_DDE_REQUEST),
    Item(Padded<kAdviseWidth, "&Advise...">(), IDM_DDE_ADVISE),
    Item("Ac&knowledge...", IDM_DDE_ACKNOWLEDGE),
    Item("&Unadvise...", IDM_DDE_UNADVISE),
    Item("&Terminate", IDM_DDE_TERMINATE),
};

// Taking the array by reference lets N be deduced, so the count follows when items are added or
// removed: kBatchItems gives 2.
template <size_t N> constexpr MenuItemDef Popup(LPCSTR text, const MenuItemDef (&items)[N]) {
    return {text, 0, MF_POPUP, items, static_cast<int>(N)};
}

const MenuItemDef kMenuBar[] = {
    Popup("&High Level APIs", kHighLevelItems),
    Popup("&Buffer", kBufferItems),
    Popup("B&atch", kBatchItems),
    Popup("&DDE", kDdeItems),
};

// The count covers the four popups of the bar, not the items inside them.
const MenuDef kDqMenu = {"DQMENU", kMenuBar, static_cast<int>(std::size(kMenuBar))};

} // namespace

const MenuDef &DqMenu() {
    return kDqMenu;
}

} // namespace resources
