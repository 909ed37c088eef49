// Checks of the resource data that a typing slip would break: padded menu
// widths, unique ids, every template the menu opens, controls that fit
// their dialogs.
#include "platform/resource.h"
#include "resources/ids.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

namespace {

// The expectations only record a failure, since gtest's ASSERT macros cannot be used in a function
// that returns a value; the caller still gets the first menu.
const MenuDef &Menu() {
    const ResourceTable *table = AppResources();
    EXPECT_EQ(table->menuCount, 1);
    EXPECT_STREQ(table->menus[0].name, "DQMENU");
    return table->menus[0];
}

// Scans the whole table instead of stopping at the first hit, so that a name defined twice is
// reported; the last match is returned, or nullptr when no name matches.
const DlgTemplateDef *FindTemplate(const std::string &name) {
    const ResourceTable *table = AppResources();
    const DlgTemplateDef *found = nullptr;
    for (int i = 0; i < table->dialogCount; ++i) {
        if (name == table->dialogs[i].name) {
            EXPECT_EQ(found, nullptr) << "template " << name << " defined twice";
            found = &table->dialogs[i];
        }
    }
    return found;
}

TEST(MenuData, PopupsPadTheirItemsToOneWidth) {
    const MenuDef &menu = Menu();
    struct Popup {
        const char *text;
        size_t width; // 0: not padded
    };
    const Popup popups[] = {{"&High Level APIs", 50}, {"&Buffer", 17}, {"B&atch", 22}, {"&DDE", 0}};
    // Fatal, because the loop indexes popups[] with the same p and that array has four rows.
    ASSERT_EQ(menu.count, 4);
    for (int p = 0; p < menu.count; ++p) {
        const MenuItemDef &popup = menu.items[p];
        EXPECT_STREQ(popup.text, popups[p].text);
        EXPECT_EQ(popup.flags, UINT(MF_POPUP));
        for (int i = 0; i < popup.count; ++i) {
            const MenuItemDef &item = popup.items[i];
            // Separators have a null text, and building a std::string from null is undefined, so
            // they must be skipped first.
            if (item.flags & MF_SEPARATOR) {
                continue;
            }
            std::string text = item.text;
            // The advise item is held to 15 characters whatever its popup's width is; other items
            // under &DDE, with width 0, are only checked for having no trailing blank.
            size_t width = item.id == IDM_DDE_ADVISE ? 15 : popups[p].width;
            if (width != 0) {
                EXPECT_EQ(text.size(), width) << '"' << text << '"';
            } else {
                EXPECT_NE(text.back(), ' ') << '"' << text << '"';
            }
            EXPECT_NE(text.front(), ' ');
        }
    }
}

TEST(MenuData, ItemIdsAreUniqueAndSeparatorsCarryNone) {
    std::set<UINT> ids;
    const MenuDef &menu = Menu();
    int separators = 0;
    for (int p = 0; p < menu.count; ++p) {
        for (int i = 0; i < menu.items[p].count; ++i) {
            const MenuItemDef &item = menu.items[p].items[i];
            if (item.flags & MF_SEPARATOR) {
                EXPECT_EQ(item.id, 0u);
                EXPECT_EQ(item.text, nullptr);
                ++separators;
                continue;
            }
            EXPECT_NE(item.text, nullptr);
            EXPECT_TRUE(ids.insert(item.id).second) << "menu id " << item.id << " twice";
        }
    }
    // The set counts distinct ids, so a duplicate lowers this number as well as failing the insert
    // above.
    EXPECT_EQ(ids.size(), 36u);
    EXPECT_EQ(separators, 3);
}

TEST(DialogData, EveryTemplateTheProgramOpensExists) {
    for (const char *name :
         {"DLG_CREATE", "DLG_DQSYS", "DLG_DQPREV", "DLG_MODE", "DLG_RECEIVE", "DLG_RECKEY",
          "DLG_SEND", "DLG_ADJUST", "EXECUTE", "GET", "DLG_INIT", "DLG_ADVISE", "DLG_UNADVISE",
          "DLG_EXE", "DLG_ACK", "DLG_REQ", "DLG_POKE"}) {
        EXPECT_NE(FindTemplate(name), nullptr) << name;
    }
    // The list above holds 17 different names, so when each is found once this total also rules
    // out a template that the list does not name.
    EXPECT_EQ(AppResources()->dialogCount, 17);
}

TEST(DialogData, ControlsHaveUniqueIdsAndFitTheirDialog) {
    const ResourceTable *table = AppResources();
    for (int d = 0; d < table->dialogCount; ++d) {
        const DlgTemplateDef &dlg = table->dialogs[d];
        SCOPED_TRACE(dlg.name);
        EXPECT_EQ(dlg.fontName, nullptr);
        std::set<int> ids;
        int defaults = 0;
        for (int i = 0; i < dlg.count; ++i) {
            const DlgItemDef &item = dlg.items[i];
            EXPECT_TRUE(ids.insert(item.id).second) << "id " << item.id << " twice";
            EXPECT_GT(item.cx, 0);
            EXPECT_GT(item.cy, 0);
            // A control may touch the edge but not cross it: x 10 with cx 40 needs a dialog at
            // least 50 wide.
            EXPECT_LE(item.x + item.cx, dlg.cx) << "control " << item.id;
            EXPECT_LE(item.y + item.cy, dlg.cy) << "control " << item.id;
            bool isButton = std::strcmp(item.cls, DLGC_BUTTON) == 0;
            // The low four bits of a button's style are its type; the mask drops the other style
            // bits before the comparison.
            if (isButton && (item.style & 0x0F) == BS_DEFPUSHBUTTON) {
                ++defaults;
                EXPECT_EQ(item.id, IDC_OK);
            }
        }
        EXPECT_EQ(defaults, 1);
        EXPECT_TRUE(ids.count(IDC_OK) && ids.count(IDC_CANCEL));
    }
}

} // namespace
