// menu_dqmenu.cpp: the menu bar DQMENU.
//
// Items stand in the order the user sees them, which is not id order. Every
// item of a popup is padded with blanks to the popup's width; in the DDE
// popup only "&Advise..." is padded.
#include "resources/padded_text.h"
#include "resources/resource_parts.h"

#include <iterator>

namespace resources {
namespace {

// Builds the menu bar as constant tables: items are gathered into popups, popups into the bar, and
// DqMenu hands out the result. The tables point to one another instead of copying, so all of them
// have static storage. A chosen item is known to the dispatcher by its id alone, so items may
// change places freely, but an id must keep matching its IDM_ constant.
constexpr size_t kHighLevelWidth = 50;
constexpr size_t kBufferWidth = 17;
constexpr size_t kBatchWidth = 22;
// "&Advise..." has 10 characters, so it gets 5 blanks.
constexpr size_t kAdviseWidth = 15;

constexpr MenuItemDef Item(LPCSTR text, UINT id) {
    return {text, id, MF_STRING, nullptr, 0};
}
// A separator has neither text nor id, yet it takes up an entry and is counted with the items.
constexpr MenuItemDef kSeparator = {nullptr, 0, MF_SEPARATOR, nullptr, 0};

// The text is a template argument, so its length is checked by the compiler: a text longer than
// the width stops the build instead of being cut.
template <FixedText Text> constexpr const char *HighLevel() {
    return Padded<kHighLevelWidth, Text>();
}
template <FixedText Text> constexpr const char *Buffer() {
    return Padded<kBufferWidth, Text>();
}
template <FixedText Text> constexpr const char *Batch() {
    return Padded<kBatchWidth, Text>();
}

// The entry with id 325 is exactly 50 characters long, '&' included, so a longer text here needs a
// larger kHighLevelWidth.
const MenuItemDef kHighLevelItems[] = {
    Item(HighLevel<"&Create data queue...">(), 300),
    Item(HighLevel<"Cr&eate keyed data queue...">(), 301),
    Item(HighLevel<"C&lear data queue...">(), 302),
    Item(HighLevel<"&Delete data queue...">(), 303),
    kSeparator,
    Item(HighLevel<"&Send to data queue...">(), 304),
    Item(HighLevel<"&Put to data queue...">(), 306),
    Item(HighLevel<"Se&nd to keyed data queue...">(), 305),
    Item(HighLevel<"P&ut to keyed data queue...">(), 307),
    kSeparator,
    Item(HighLevel<"&Receive from data queue...">(), 308),
    Item(HighLevel<"Receive &from keyed data queue...">(), 309),
    Item(HighLevel<"Rece&ive request from data queue...">(), 310),
    Item(HighLevel<"Receive request from &keyed data queue...">(), 311),
    Item(HighLevel<"Receive pre&vious request from data queue...">(), 312),
    Item(HighLevel<"Receive previous request from ke&yed data queue...">(), 325),
    Item(HighLevel<"Cance&l Request">(), 336),
    Item(HighLevel<"Cancel Reques&t Keyed">(), 337),
    kSeparator,
    Item(HighLevel<"&Query data queue...">(), 313),
    Item(HighLevel<"Set conversion &mode...">(), 314),
    Item(HighLevel<"&Get message...">(), 315),
    Item(HighLevel<"St&op conversation...">(), 316),
    Item(HighLevel<"Get &Functional Level...">(), 326),
};

const MenuItemDef kBufferItems[] = {
    Item(Buffer<"&Adjust buffer...">(), 317), Item(Buffer<"&Flush buffer">(), 319),
    Item(Buffer<"&Hide buffer">(), 322),      Item(Buffer<"&View buffer">(), 318),
    Item(Buffer<"&Switch buffers">(), 327),
};

const MenuItemDef kBatchItems[] = {
    Item(Batch<"&Get Variation...">(), 320),
    Item(Batch<"&Execute batch file...">(), 321),
};

const MenuItemDef kDdeItems[] = {
    Item("&Init...", 330),
    Item("&Execute...", 331),
    Item("&Poke...", 334),
    Item("&Request...", 332),
    Item(Padded<kAdviseWidth, "&Advise...">(), 328),
    Item("Ac&knowledge...", 333),
    Item("&Unadvise...", 329),
    Item("&Terminate", 335),
};

// Taking the array by reference keeps its length, so the count follows the table: 24 for
// kHighLevelItems, which is 21 commands and 3 separators. Only the pointer is stored, so the array
// must outlive the menu.
template <size_t N> constexpr MenuItemDef Popup(LPCSTR text, const MenuItemDef (&items)[N]) {
    return {text, 0, MF_POPUP, items, static_cast<int>(N)};
}

const MenuItemDef kMenuBar[] = {
    Popup("&High Level APIs", kHighLevelItems),
    Popup("&Buffer", kBufferItems),
    Popup("B&atch", kBatchItems),
    Popup("&DDE", kDdeItems),
};

const MenuDef kDqMenu = {"DQMENU", kMenuBar, static_cast<int>(std::size(kMenuBar))};

} // namespace

const MenuDef &DqMenu() {
    return kDqMenu;
}

} // namespace resources
