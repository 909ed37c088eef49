// text_output_test.cpp: TextOut draws from its glyph cache exactly the
// pixels that Qt's text engine draws for the same text.
#include "test_program.h"

#include "platform/user/fonts.h"
#include "platform/user/glyph_cache.h"
#include "platform/user/wnd.h"

#include <QPainter>

#include <string>
#include <vector>

namespace testprog {
namespace {

struct Item {
    HFONT font;
    int16_t x, y;
    std::string text;
};

// What a text item has always looked like: the opaque box of its cells, then
// the text drawn by QPainter::drawText in black.
void drawReference(QPainter &p, const Item &item) {
    const win16u::FontInfo &f = win16u::FontOf(item.font);
    QString text;
    win16u::DrawnText(item.text.data(), static_cast<int>(item.text.size()), text);
    int width = f.fixed ? f.aveWidth * static_cast<int>(item.text.size())
                        : QFontMetrics(f.font).horizontalAdvance(text);
    p.setFont(f.font);
    p.fillRect(item.x, item.y, width, f.height, Qt::white);
    p.setPen(Qt::black);
    p.drawText(item.x, item.y + f.ascent, text);
}

class TextOutput : public LayerTest {
  protected:
    // Draws the items with TextOut on a blank window and returns the texts of
    // those whose pixels differ from the reference drawing.
    std::vector<std::string> Mismatches(const std::vector<Item> &items) {
        HWND h = MakeMainWindow();
        win16u::Wnd *w = win16u::GetWnd(h);
        EXPECT_NE(w, nullptr);
        if (!w)
            return {};
        w->surface.fill(QColor(0x80, 0x80, 0x80)); // shows any box left unfilled
        // What the same drawing gives on a full-colour image: the window's
        // pixels are to be exactly those, whatever form it keeps them in.
        QImage reference(w->surface.size(), QImage::Format_RGB32);
        reference.fill(QColor(0x80, 0x80, 0x80));
        HDC dc = GetDC(h);
        for (const Item &item : items) {
            SelectObject(dc, item.font);
            EXPECT_TRUE(TextOut(dc, item.x, item.y, item.text.data(),
                                static_cast<int16_t>(item.text.size())));
        }
        ReleaseDC(h, dc);
        {
            QPainter p(&reference);
            for (const Item &item : items)
                drawReference(p, item);
        }
        std::vector<std::string> bad;
        for (const Item &item : items) {
            const win16u::FontInfo &f = win16u::FontOf(item.font);
            // The item's own cells and a margin for glyphs that overhang them.
            QRect area(item.x - 4, item.y, f.maxWidth * int(item.text.size()) + 8, f.height);
            area &= reference.rect();
            if (w->surface.copy(area).convertToFormat(QImage::Format_RGB32) != reference.copy(area))
                bad.push_back(item.text);
        }
        return bad;
    }
};

// Every ANSI character alone, as the dump's character column draws them,
// at several x offsets, in the fixed and the system font.
TEST_F(TextOutput, EveryCharacterAloneMatchesTheTextEngine) {
    for (HGDIOBJ font : {GetStockObject(ANSI_FIXED_FONT), GetStockObject(SYSTEM_FONT)}) {
        std::vector<Item> items;
        for (int c = 1; c < 256; ++c) {
            int16_t x = static_cast<int16_t>(3 + (c % 16) * 38 + c % 3);
            int16_t y = static_cast<int16_t>((c / 16) * 16);
            items.push_back({font, x, y, std::string(1, static_cast<char>(c))});
        }
        EXPECT_EQ(Mismatches(items), std::vector<std::string>{}) << "font " << font;
    }
}

// Longer texts keep the text engine's shaping: ligatures of the system font
// ("fi", "ffl"), control characters as boxes, Windows-1252 letters, and the
// dump's own items, drawn again so that the second draw comes from the cache.
TEST_F(TextOutput, TextsKeepTheirShapingWhenDrawnAgain) {
    const std::vector<std::string> texts = {
        "Buffer Size : 512 ",
        "Conversion Mode : OFF",
        "       0 1   2 3   4 5   6 7   8 9   A B   C D   E F        ASCII     ",
        "    1F",
        " A",
        "FF",
        "office affluent fjord",
        "tab\there\r\n\x7f",
        "\x80 \x8a\x9f \xe4\xf6\xfc\xdf \xa9\xbd",
        "AV To Wa",
        "soft\xadhyphen\xad",
    };
    HFONT dialogMono = win16u::DialogFont("Courier", 10);
    for (HGDIOBJ font : {GetStockObject(ANSI_FIXED_FONT), GetStockObject(SYSTEM_FONT),
                         static_cast<HGDIOBJ>(dialogMono)}) {
        std::vector<Item> items;
        for (int pass = 0; pass < 2; ++pass)
            for (size_t i = 0; i < texts.size(); ++i)
                items.push_back({font, static_cast<int16_t>(5 + pass * 3),
                                 static_cast<int16_t>((pass * texts.size() + i) * 16 % 240),
                                 texts[i]});
        EXPECT_EQ(Mismatches(items), std::vector<std::string>{}) << "font " << font;
    }
}

// Fonts switch between items on one DC; each item keeps its own font.
TEST_F(TextOutput, FontsAlternateOnOneDc) {
    std::vector<Item> items;
    for (int i = 0; i < 12; ++i)
        items.push_back({static_cast<HFONT>(GetStockObject(i % 2 ? SYSTEM_FONT : ANSI_FIXED_FONT)),
                         static_cast<int16_t>(7 + i * 3), static_cast<int16_t>(i * 16),
                         i % 3 ? "fine 0A" : "x"});
    EXPECT_EQ(Mismatches(items), std::vector<std::string>{});
}

} // namespace
} // namespace testprog
