// message_box.cpp: message boxes written to standard output.
#include "platform/console/console.h"

#include "platform/kernel/codepage.h"

#include <cstdio>
#include <mutex>
#include <string>

namespace {

// Writes each message box to standard output, then gets its result from a replaceable callback.
// MessageBox prints first, then copies the callback out of the slot that SetAnswerer fills. With
// none installed, DefaultAnswer works out the button from the style bits alone.
constexpr UINT kTypeMask = 0x000F;
constexpr UINT kDefButtonMask = 0x0F00;
constexpr UINT kDefButton3 = 0x0200;

struct AnswererSlot {
    std::mutex mutex;
    win16console::Answerer answerer;
};

// The slot is never deleted, so a message box raised by a static destructor at exit still finds a
// live mutex.
AnswererSlot &Slot() {
    static AnswererSlot *slot = new AnswererSlot;
    return *slot;
}

void WriteBlock(LPCSTR caption, LPCSTR text) {
    std::string block = "[";
    block += win16::AnsiToUtf8(caption != nullptr ? caption : "Error");
    block += "]\n";
    block += win16::AnsiToUtf8(text != nullptr ? text : "");
    block += "\n\n";
    std::fwrite(block.data(), 1, block.size(), stdout);
    std::fflush(stdout);
}

} // namespace

namespace win16console {

void SetAnswerer(Answerer answerer) {
    AnswererSlot &slot = Slot();
    std::lock_guard lock(slot.mutex);
    slot.answerer = std::move(answerer);
}

int16_t DefaultAnswer(UINT style) {
    // The buttons of each box type, in order.
    static constexpr int16_t kButtons[][3] = {
        {IDOK, IDOK, IDOK},            // MB_OK
        {IDOK, IDCANCEL, IDCANCEL},    // MB_OKCANCEL
        {IDABORT, IDRETRY, IDIGNORE},  // MB_ABORTRETRYIGNORE
        {IDYES, IDNO, IDCANCEL},       // MB_YESNOCANCEL
        {IDYES, IDNO, IDNO},           // MB_YESNO
        {IDRETRY, IDCANCEL, IDCANCEL}, // MB_RETRYCANCEL
    };
    const UINT type = style & kTypeMask;
    // Types 6 to 15 pass the mask but have no row, so they must not reach the table.
    if (type >= sizeof kButtons / sizeof kButtons[0]) {
        return IDOK;
    }
    const UINT def = style & kDefButtonMask;
    // Style 0x0103 gives type 3 and index 1, hence IDNO; any other default-button value selects
    // the first button.
    const int index = def == MB_DEFBUTTON2 ? 1 : (def == kDefButton3 ? 2 : 0);
    return kButtons[type][index];
}

} // namespace win16console

int16_t MessageBox(HWND hWndParent, LPCSTR lpszText, LPCSTR lpszTitle, UINT fuStyle) {
    WriteBlock(lpszTitle, lpszText);
    win16console::Answerer answerer;
    {
        AnswererSlot &slot = Slot();
        std::lock_guard lock(slot.mutex);
        // Copied so the call runs unlocked: an answerer may itself call MessageBox or SetAnswerer
        // without deadlocking.
        answerer = slot.answerer;
    }
    if (!answerer) {
        return win16console::DefaultAnswer(fuStyle);
    }
    return answerer(lpszTitle != nullptr ? lpszTitle : "Error", lpszText != nullptr ? lpszText : "",
                    fuStyle);
}

// A beep has no place in a tool's output.
void MessageBeep(UINT uAlert) {}
