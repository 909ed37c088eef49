// win16.h: the Win16-style API of the layer.
//
// Handles are 16-bit values, WPARAM is 16 bits, LPARAM and LRESULT 32 bits.
// Message numbers and constants keep the values of the Windows 3.1 API.
// Every text that crosses this API is Windows-1252 (ANSI) bytes; the layer
// converts at its own edges (drawing, edit fields, file names).
#pragma once

#include <cstddef>
#include <cstdint>

// ---------------------------------------------------------------------------
// Basic types
// ---------------------------------------------------------------------------
#define FAR
#define NEAR
#define PASCAL
#define CALLBACK
#define WINAPI
#define EXPORT

typedef uint8_t BYTE;
typedef uint16_t WORD;
typedef uint32_t DWORD;
// Fixed-width, because long has 64 bits on 64-bit Linux and the packing macros below count on 32.
typedef int32_t LONG;
// Any nonzero value means true, so test against 0 and not for equality with TRUE.
typedef int16_t BOOL;
typedef uint16_t UINT;
typedef uint16_t WPARAM;
// Holds two packed 16-bit halves or one 32-bit value. A 64-bit pointer does not fit.
typedef int32_t LPARAM;
typedef int32_t LRESULT;
typedef char *LPSTR;
typedef const char *LPCSTR;
typedef void *LPVOID;
typedef const void *LPCVOID;

// The handle types below are plain aliases of one type, so the compiler accepts an HMENU where an
// HWND is due, and overloads cannot tell them apart. CreateWindow uses this to take a child's id
// in its menu parameter.
typedef uint16_t HANDLE;
typedef HANDLE HWND;
typedef HANDLE HINSTANCE;
typedef HANDLE HGLOBAL;
typedef HANDLE HMENU;
typedef HANDLE HCURSOR;
typedef HANDLE HICON;
typedef HANDLE HDC;
typedef HANDLE HGDIOBJ;
typedef HANDLE HFONT;
typedef HANDLE HBRUSH;
typedef uint16_t ATOM;
typedef int16_t HFILE;

#define TRUE 1
#define FALSE 0
#define HFILE_ERROR ((HFILE)-1)

// The cast to DWORD comes first so that a negative value is handled as plain bits: 0x12345678
// gives 0x5678 here and 0x1234 from HIWORD.
#define LOWORD(l) ((WORD)((DWORD)(l)&0xFFFF))
// The result is unsigned. A signed coordinate has to be cast back to int16_t: 0xFFFB then reads as
// -5.
#define HIWORD(l) ((WORD)(((DWORD)(l) >> 16) & 0xFFFF))
// Each half passes through WORD before it is widened, otherwise a negative low half would fill the
// high one with ones: MAKELONG(-1, 2) is 0x0002FFFF.
#define MAKELONG(lo, hi) ((LONG)(((DWORD)(WORD)(lo)) | (((DWORD)(WORD)(hi)) << 16)))
// WM_SIZE carries the width low and the height high: 640 x 400 packs to 0x01900280.
#define MAKELPARAM(lo, hi) ((LPARAM)MAKELONG(lo, hi))
// Puts a number where a name is expected: 32512 becomes the pointer value 0x7F00, which must not
// be dereferenced.
#define MAKEINTRESOURCE(i) ((LPCSTR)(uintptr_t)(WORD)(i))
// To be asked before a name is read as a string. A null pointer also counts as a number, since its
// upper bits are 0.
#define IS_INTRESOURCE(p) (((uintptr_t)(p) >> 16) == 0)

typedef LRESULT (*WNDPROC)(HWND, UINT, WPARAM, LPARAM);
typedef BOOL (*DLGPROC)(HWND, UINT, WPARAM, LPARAM);

struct POINT {
    int16_t x, y;
};
// Right and bottom lie one past the last pixel, so the width is right - left: a client area of 640
// x 400 is {0, 0, 640, 400}. Edges beyond 32767 do not fit.
struct RECT {
    int16_t left, top, right, bottom;
};
typedef RECT *LPRECT;

// The first four members are the arguments of a window procedure, in the same order.
struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
};
typedef MSG *LPMSG;

// CreateWindow copies the style, procedure, background and cursor into each window's record.
// hInstance names the module that the class's menu is loaded from; 0 means that of the window's
// creator.
struct WNDCLASS {
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCSTR lpszMenuName;
    LPCSTR lpszClassName;
};

struct PAINTSTRUCT {
    HDC hdc;
    BOOL fErase;
    RECT rcPaint;
    BOOL fRestore;
    BOOL fIncUpdate;
    BYTE rgbReserved[16];
};

struct TEXTMETRIC {
    int16_t tmHeight;
    int16_t tmAscent;
    int16_t tmDescent;
    int16_t tmInternalLeading;
    int16_t tmExternalLeading;
    int16_t tmAveCharWidth;
    int16_t tmMaxCharWidth;
    int16_t tmWeight;
    BYTE tmItalic;
    BYTE tmUnderlined;
    BYTE tmStruckOut;
    // One byte per character is enough for these members, as text here is Windows-1252.
    BYTE tmFirstChar;
    BYTE tmLastChar;
    BYTE tmDefaultChar;
    BYTE tmBreakChar;
    BYTE tmPitchAndFamily;
    BYTE tmCharSet;
    int16_t tmOverhang;
    int16_t tmDigitizedAspectX;
    int16_t tmDigitizedAspectY;
};

// Paths on Linux are longer than the 128 bytes of the original record; the
// record is only ever held in memory, so it keeps a full path.
#define OFS_MAXPATHNAME 4096
// The record takes 4104 bytes (1 + 1 + 2 + 4 + 4096), which matters where it is a local variable
// or is copied.
struct OFSTRUCT {
    BYTE cBytes;
    BYTE fFixedDisk;
    UINT nErrCode;
    BYTE reserved[4];
    char szPathName[OFS_MAXPATHNAME];
};
typedef OFSTRUCT *LPOFSTRUCT;

// ---------------------------------------------------------------------------
// Messages
// ---------------------------------------------------------------------------
#define WM_NULL 0x0000
// CreateWindow sends it once the frame exists, with both parameters 0; a result of -1 cancels the
// creation.
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_MOVE 0x0003
#define WM_SIZE 0x0005
#define WM_ACTIVATE 0x0006
#define WM_SETFOCUS 0x0007
#define WM_KILLFOCUS 0x0008
// Sent by EnableWindow after the state has changed, wParam 1 for enabled and 0 for disabled, and
// not sent when nothing changes.
#define WM_ENABLE 0x000A
#define WM_SETTEXT 0x000C
#define WM_GETTEXT 0x000D
#define WM_GETTEXTLENGTH 0x000E
#define WM_PAINT 0x000F
#define WM_CLOSE 0x0010
#define WM_QUIT 0x0012
#define WM_ERASEBKGND 0x0014
#define WM_SHOWWINDOW 0x0018
#define WM_SETCURSOR 0x0020
#define WM_KEYDOWN 0x0100
#define WM_KEYUP 0x0101
#define WM_CHAR 0x0102
#define WM_SYSKEYDOWN 0x0104
#define WM_INITDIALOG 0x0110
#define WM_COMMAND 0x0111
#define WM_SYSCOMMAND 0x0112
#define WM_TIMER 0x0113
#define WM_HSCROLL 0x0114
#define WM_VSCROLL 0x0115
#define WM_MOUSEMOVE 0x0200
#define WM_LBUTTONDOWN 0x0201
#define WM_LBUTTONUP 0x0202
#define WM_LBUTTONDBLCLK 0x0203
// Control messages count from here and reuse the same numbers: BM_SETCHECK, EM_SETSEL and
// LB_ADDSTRING are all 0x0401. Such a message has a meaning only together with the kind of window
// it goes to.
#define WM_USER 0x0400

#define WM_DDE_FIRST 0x03E0
#define WM_DDE_INITIATE (WM_DDE_FIRST)
#define WM_DDE_TERMINATE (WM_DDE_FIRST + 1)
#define WM_DDE_ADVISE (WM_DDE_FIRST + 2)
#define WM_DDE_UNADVISE (WM_DDE_FIRST + 3)
#define WM_DDE_ACK (WM_DDE_FIRST + 4)
#define WM_DDE_DATA (WM_DDE_FIRST + 5)
#define WM_DDE_REQUEST (WM_DDE_FIRST + 6)
#define WM_DDE_POKE (WM_DDE_FIRST + 7)
#define WM_DDE_EXECUTE (WM_DDE_FIRST + 8)
// The DDE messages fill 0x03E0 to 0x03E8 without a gap, so one range test from WM_DDE_FIRST to
// here finds them all.
#define WM_DDE_LAST (WM_DDE_FIRST + 8)

// WM_SYSCOMMAND codes
#define SC_CLOSE 0xF060

// WM_SIZE wParam
#define SIZE_RESTORED 0
#define SIZE_MINIMIZED 1
#define SIZE_MAXIMIZED 2

// Broadcast target of SendMessage / PostMessage
#define HWND_BROADCAST ((HWND)0xFFFF)

// ---------------------------------------------------------------------------
// Window, class and control styles
// ---------------------------------------------------------------------------
#define CS_VREDRAW 0x0001
// With this bit a change of width repaints the whole client area, and with CS_VREDRAW a change of
// height does. Without them ClientResized invalidates just the newly uncovered strips.
#define CS_HREDRAW 0x0002
#define CS_DBLCLKS 0x0008

// The value is 0 and cannot be tested with &; a window is overlapped when neither WS_POPUP nor
// WS_CHILD is set.
#define WS_OVERLAPPED 0x00000000L
#define WS_POPUP 0x80000000L
#define WS_CHILD 0x40000000L
#define WS_MINIMIZE 0x20000000L
#define WS_VISIBLE 0x10000000L
#define WS_DISABLED 0x08000000L
#define WS_CLIPSIBLINGS 0x04000000L
#define WS_CLIPCHILDREN 0x02000000L
#define WS_MAXIMIZE 0x01000000L
// This is WS_BORDER and WS_DLGFRAME together, so a caption is present only if both bits are:
// compare the masked value with WS_CAPTION.
#define WS_CAPTION 0x00C00000L
#define WS_BORDER 0x00800000L
#define WS_DLGFRAME 0x00400000L
#define WS_VSCROLL 0x00200000L
#define WS_HSCROLL 0x00100000L
#define WS_SYSMENU 0x00080000L
#define WS_THICKFRAME 0x00040000L
// The same bit as WS_MINIMIZEBOX, as WS_TABSTOP is the same as WS_MAXIMIZEBOX. On a control the
// bits mean group and tab stop, on a framed window its boxes.
#define WS_GROUP 0x00020000L
#define WS_TABSTOP 0x00010000L
#define WS_MINIMIZEBOX 0x00020000L
#define WS_MAXIMIZEBOX 0x00010000L
#define WS_OVERLAPPEDWINDOW                                                                        \
    (WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX)
#define WS_POPUPWINDOW (WS_POPUP | WS_BORDER | WS_SYSMENU)

// The low 16 bits of a style belong to the window's class: 0x01 is DS_ABSALIGN on a dialog,
// BS_DEFPUSHBUTTON on a button and SS_CENTER on a static.
#define DS_ABSALIGN 0x01L
#define DS_SYSMODAL 0x02L
#define DS_LOCALEDIT 0x20L
#define DS_SETFONT 0x40L
#define DS_MODALFRAME 0x80L
#define DS_NOIDLEMSG 0x100L

// The cast makes it -32768, so it compares equal to an int16_t parameter; a bare 0x8000 would be
// 32768 and match none.
#define CW_USEDEFAULT ((int16_t)0x8000)

// Buttons
#define BS_PUSHBUTTON 0x00L
// The button types are numbers, not flags: BS_GROUPBOX (7) contains the bits of BS_AUTOCHECKBOX
// (3). Mask the low four bits and compare; BS_LEFTTEXT is a separate flag.
#define BS_DEFPUSHBUTTON 0x01L
#define BS_CHECKBOX 0x02L
#define BS_AUTOCHECKBOX 0x03L
#define BS_RADIOBUTTON 0x04L
#define BS_3STATE 0x05L
#define BS_AUTO3STATE 0x06L
#define BS_GROUPBOX 0x07L
#define BS_USERBUTTON 0x08L
#define BS_AUTORADIOBUTTON 0x09L
#define BS_LEFTTEXT 0x20L
#define BN_CLICKED 0
#define BN_DOUBLECLICKED 5
#define BM_GETCHECK (WM_USER + 0)
#define BM_SETCHECK (WM_USER + 1)
#define BM_GETSTATE (WM_USER + 2)
#define BM_SETSTATE (WM_USER + 3)
#define BM_SETSTYLE (WM_USER + 4)
#define BST_UNCHECKED 0
#define BST_CHECKED 1

// Edit fields
#define ES_LEFT 0x0000L
#define ES_CENTER 0x0001L
#define ES_RIGHT 0x0002L
#define ES_MULTILINE 0x0004L
#define ES_UPPERCASE 0x0008L
#define ES_LOWERCASE 0x0010L
#define ES_PASSWORD 0x0020L
#define ES_AUTOVSCROLL 0x0040L
#define ES_AUTOHSCROLL 0x0080L
#define ES_NOHIDESEL 0x0100L
#define EM_GETSEL (WM_USER + 0)
#define EM_SETSEL (WM_USER + 1)
#define EM_LIMITTEXT (WM_USER + 21)
#define EN_SETFOCUS 0x0100
#define EN_KILLFOCUS 0x0200
#define EN_CHANGE 0x0300
#define EN_UPDATE 0x0400
#define EN_MAXTEXT 0x0501

// Static texts
#define SS_LEFT 0x00L
#define SS_CENTER 0x01L
#define SS_RIGHT 0x02L
#define SS_NOPREFIX 0x80L

// List boxes
#define LBS_NOTIFY 0x0001L
#define LBS_SORT 0x0002L
#define LBS_NOREDRAW 0x0004L
#define LBS_MULTIPLESEL 0x0008L
// Combines list box bits with window style bits to 0x00A00003, so it needs a DWORD and would lose
// its upper half in a UINT.
#define LBS_STANDARD (LBS_NOTIFY | LBS_SORT | WS_VSCROLL | WS_BORDER)
#define LB_ADDSTRING (WM_USER + 1)
#define LB_INSERTSTRING (WM_USER + 2)
#define LB_DELETESTRING (WM_USER + 3)
#define LB_RESETCONTENT (WM_USER + 5)
#define LB_SETCURSEL (WM_USER + 7)
#define LB_GETCURSEL (WM_USER + 9)
#define LB_GETTEXT (WM_USER + 10)
#define LB_GETTEXTLEN (WM_USER + 11)
#define LB_GETCOUNT (WM_USER + 12)
#define LB_DIR (WM_USER + 14)
// Negative, so that it cannot be mistaken for an index from 0 upwards. Keep the result in a signed
// type.
#define LB_ERR (-1)
#define LB_ERRSPACE (-2)
#define LBN_ERRSPACE (-2)
#define LBN_SELCHANGE 1
#define LBN_DBLCLK 2
#define LBN_SELCANCEL 3
#define LBN_SETFOCUS 4
#define LBN_KILLFOCUS 5

// Directory listing attributes (DlgDirList)
#define DDL_READWRITE 0x0000
#define DDL_READONLY 0x0001
#define DDL_HIDDEN 0x0002
#define DDL_SYSTEM 0x0004
#define DDL_DIRECTORY 0x0010
#define DDL_ARCHIVE 0x0020
#define DDL_POSTMSGS 0x2000
#define DDL_DRIVES 0x4000
// Fits the unsigned 16-bit UINT parameter, but would turn negative in an int16_t.
#define DDL_EXCLUSIVE 0x8000

// ShowWindow
#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_NORMAL 1
#define SW_SHOWMINIMIZED 2
#define SW_SHOWMAXIMIZED 3
// This value, SW_SHOWMINNOACTIVE and SW_SHOWNA show a window without giving it the focus.
#define SW_SHOWNOACTIVATE 4
#define SW_SHOW 5
#define SW_MINIMIZE 6
#define SW_SHOWMINNOACTIVE 7
#define SW_SHOWNA 8
#define SW_RESTORE 9

// System colours and stock objects
#define COLOR_WINDOW 5
#define COLOR_WINDOWTEXT 8
#define WHITE_BRUSH 0
// The stock object values are indices for GetStockObject, not handles, and 0 is a valid one.
#define BLACK_BRUSH 4
#define OEM_FIXED_FONT 10
#define ANSI_FIXED_FONT 11
#define ANSI_VAR_FONT 12
#define SYSTEM_FONT 13
#define DEVICE_DEFAULT_FONT 14
#define SYSTEM_FIXED_FONT 16

// Stock cursors and icons
#define IDC_ARROW MAKEINTRESOURCE(32512)
#define IDC_IBEAM MAKEINTRESOURCE(32513)
#define IDC_WAIT MAKEINTRESOURCE(32514)
// The same number as IDC_ARROW; whether it names an icon or a cursor depends on the function it is
// passed to.
#define IDI_APPLICATION MAKEINTRESOURCE(32512)

// Scroll bars
#define SB_HORZ 0
#define SB_VERT 1
#define SB_CTL 2
#define SB_BOTH 3
#define SB_LINEUP 0
// The bar selectors above and these scroll codes overlap: 1 is both SB_VERT and SB_LINEDOWN. The
// first kind goes to the scroll bar functions, the second comes with WM_HSCROLL and WM_VSCROLL.
#define SB_LINEDOWN 1
#define SB_PAGEUP 2
#define SB_PAGEDOWN 3
#define SB_THUMBPOSITION 4
#define SB_THUMBTRACK 5
#define SB_TOP 6
#define SB_BOTTOM 7
#define SB_ENDSCROLL 8

// Virtual keys
#define VK_BACK 0x08
#define VK_TAB 0x09
#define VK_RETURN 0x0D
#define VK_SHIFT 0x10
#define VK_CONTROL 0x11
#define VK_MENU 0x12
#define VK_ESCAPE 0x1B
#define VK_SPACE 0x20
#define VK_PRIOR 0x21
#define VK_NEXT 0x22
#define VK_END 0x23
#define VK_HOME 0x24
// Key codes are not characters: 0x25 is the left arrow in WM_KEYDOWN but a percent sign in
// WM_CHAR.
#define VK_LEFT 0x25
#define VK_UP 0x26
#define VK_RIGHT 0x27
#define VK_DOWN 0x28
#define VK_DELETE 0x2E
#define VK_F1 0x70
// Function keys are consecutive, so F10 is VK_F1 + 9.
#define VK_F10 0x79

// Message boxes
#define MB_OK 0x0000
// Each hex digit of the style is a field of its own: buttons, icon, default button, modality.
// MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2 is 0x0124. Mask a field and compare, since
// MB_ICONEXCLAMATION (0x30) contains the bits of MB_ICONHAND and MB_ICONQUESTION.
#define MB_OKCANCEL 0x0001
#define MB_ABORTRETRYIGNORE 0x0002
#define MB_YESNOCANCEL 0x0003
#define MB_YESNO 0x0004
#define MB_RETRYCANCEL 0x0005
#define MB_ICONHAND 0x0010
#define MB_ICONERROR MB_ICONHAND
#define MB_ICONSTOP MB_ICONHAND
#define MB_ICONQUESTION 0x0020
#define MB_ICONEXCLAMATION 0x0030
#define MB_ICONASTERISK 0x0040
#define MB_ICONINFORMATION MB_ICONASTERISK
#define MB_DEFBUTTON1 0x0000
#define MB_DEFBUTTON2 0x0100
#define MB_APPLMODAL 0x0000
#define MB_SYSTEMMODAL 0x1000
#define MB_TASKMODAL 0x2000
#define IDOK 1
#define IDCANCEL 2
#define IDABORT 3
#define IDRETRY 4
#define IDIGNORE 5
#define IDYES 6
#define IDNO 7

// Global memory
#define GMEM_FIXED 0x0000
#define GMEM_MOVEABLE 0x0002
#define GMEM_NOCOMPACT 0x0010
#define GMEM_NODISCARD 0x0020
#define GMEM_ZEROINIT 0x0040
#define GMEM_MODIFY 0x0080
#define GMEM_DISCARDABLE 0x0100
#define GMEM_NOT_BANKED 0x1000
#define GMEM_SHARE 0x2000
#define GMEM_DDESHARE 0x2000
#define GMEM_NOTIFY 0x4000
#define GMEM_LOWER GMEM_NOT_BANKED
#define GHND (GMEM_MOVEABLE | GMEM_ZEROINIT)
#define GPTR (GMEM_FIXED | GMEM_ZEROINIT)
// GlobalFlags result
#define GMEM_DISCARDED 0x4000
// Masks the lock count out of a GlobalFlags result; the other bits there are flags.
#define GMEM_LOCKCOUNT 0x00FF

// Files
#define OF_READ 0x0000
// The access mode is a number in the lowest bits: OF_READWRITE (2) does not contain OF_WRITE (1),
// so testing for that bit would miss it.
#define OF_WRITE 0x0001
#define OF_READWRITE 0x0002
#define OF_SHARE_COMPAT 0x0000
#define OF_SHARE_EXCLUSIVE 0x0010
#define OF_SHARE_DENY_WRITE 0x0020
// The sharing modes are numbers too: this one equals OF_SHARE_EXCLUSIVE | OF_SHARE_DENY_WRITE, so
// mask with 0x0070 before comparing.
#define OF_SHARE_DENY_READ 0x0030
#define OF_SHARE_DENY_NONE 0x0040
#define OF_PARSE 0x0100
#define OF_DELETE 0x0200
#define OF_VERIFY 0x0400
#define OF_CANCEL 0x0800
#define OF_CREATE 0x1000
#define OF_PROMPT 0x2000
#define OF_EXIST 0x4000
#define OF_REOPEN 0x8000
// As macros, READ, WRITE and READ_WRITE replace those words in whatever is included after this
// header, enumerators and members among them.
#define READ 0
#define WRITE 1
#define READ_WRITE 2
// _llseek origins
#define FILE_BEGIN 0
#define FILE_CURRENT 1
#define FILE_END 2

// ---------------------------------------------------------------------------
// Start-up. The layer owns main(): it hands the program's command line to
// CheckCommandLine, then sets up the window system, registers the program's
// resources and calls the program's WinMain.
// ---------------------------------------------------------------------------
int16_t PASCAL WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpszCmdLine,
                       int16_t nCmdShow);
// Provided by the program beside WinMain: reads the command line that
// WinMain will get, before the window system starts, so that the program's
// help and its usage errors need no display. Returns -1 to go on (the layer
// then opens the display and calls WinMain with the same line), or the exit
// status that the process ends with at once.
int16_t PASCAL CheckCommandLine(LPCSTR lpszCmdLine);

// ---------------------------------------------------------------------------
// USER: windows, messages, painting, dialogs
// ---------------------------------------------------------------------------
ATOM RegisterClass(const WNDCLASS *lpWndClass);
BOOL GetClassInfo(HINSTANCE hInstance, LPCSTR lpszClassName, WNDCLASS *lpWndClass);
HWND CreateWindow(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, int16_t x, int16_t y,
                  int16_t nWidth, int16_t nHeight, HWND hWndParent, HMENU hMenu,
                  HINSTANCE hInstance, LPVOID lpParam);
BOOL DestroyWindow(HWND hWnd);
BOOL ShowWindow(HWND hWnd, int16_t nCmdShow);
void UpdateWindow(HWND hWnd);
BOOL IsWindow(HWND hWnd);
BOOL IsWindowVisible(HWND hWnd);
BOOL IsWindowEnabled(HWND hWnd);
BOOL EnableWindow(HWND hWnd, BOOL bEnable);
void SetWindowText(HWND hWnd, LPCSTR lpsz);
int16_t GetWindowText(HWND hWnd, LPSTR lpsz, int16_t cchMax);
int16_t GetWindowTextLength(HWND hWnd);
HWND SetFocus(HWND hWnd);
HWND GetFocus(void);
HWND GetParent(HWND hWnd);
void GetClientRect(HWND hWnd, RECT *lpRect);
void GetWindowRect(HWND hWnd, RECT *lpRect);
BOOL MoveWindow(HWND hWnd, int16_t x, int16_t y, int16_t cx, int16_t cy, BOOL fRepaint);
HMENU GetMenu(HWND hWnd);
HMENU LoadMenu(HINSTANCE hInstance, LPCSTR lpszMenuName);

BOOL GetMessage(MSG *lpMsg, HWND hWnd, UINT uMsgFilterMin, UINT uMsgFilterMax);
#define PM_NOREMOVE 0x0000
#define PM_REMOVE 0x0001
BOOL PeekMessage(MSG *lpMsg, HWND hWnd, UINT uMsgFilterMin, UINT uMsgFilterMax, UINT fuRemove);
BOOL TranslateMessage(const MSG *lpMsg);
LONG DispatchMessage(const MSG *lpMsg);
BOOL PostMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
// The window procedure runs before this returns and may destroy the window. Look the handle up
// again before using its record, as CreateWindow does.
LRESULT SendMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int16_t nExitCode);
LRESULT DefWindowProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
LRESULT CallWindowProc(WNDPROC wndprc, HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);

// A null rectangle stands for the whole client area; a given one is in client coordinates with
// exclusive right and bottom edges.
void InvalidateRect(HWND hWnd, const RECT *lprc, BOOL fErase);
void ValidateRect(HWND hWnd, const RECT *lprc);
HDC BeginPaint(HWND hWnd, PAINTSTRUCT *lpps);
void EndPaint(HWND hWnd, const PAINTSTRUCT *lpps);
void ScrollWindow(HWND hWnd, int16_t dx, int16_t dy, const RECT *lprcScroll, const RECT *lprcClip);
HDC GetDC(HWND hWnd);
int16_t ReleaseDC(HWND hWnd, HDC hdc);

// GDI
HGDIOBJ GetStockObject(int16_t fnObject);
// Returns the object selected before, so that the caller can put it back.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ hgdiobj);
BOOL GetTextMetrics(HDC hdc, TEXTMETRIC *lptm);
BOOL TextOut(HDC hdc, int16_t nXStart, int16_t nYStart, LPCSTR lpszString, int16_t cbString);

// Scroll bars
int16_t SetScrollPos(HWND hWnd, int16_t fnBar, int16_t nPos, BOOL fRedraw);
int16_t GetScrollPos(HWND hWnd, int16_t fnBar);
void SetScrollRange(HWND hWnd, int16_t fnBar, int16_t nMin, int16_t nMax, BOOL fRedraw);
void GetScrollRange(HWND hWnd, int16_t fnBar, int16_t *lpnMinPos, int16_t *lpnMaxPos);

// Cursors and icons
HCURSOR LoadCursor(HINSTANCE hInstance, LPCSTR lpszCursor);
HICON LoadIcon(HINSTANCE hInstance, LPCSTR lpszIcon);
HCURSOR SetCursor(HCURSOR hcur);
int16_t ShowCursor(BOOL fShow);

// Dialogs. A dialog procedure's instance is the procedure itself.
DLGPROC MakeProcInstance(DLGPROC lpProc, HINSTANCE hInstance);
void FreeProcInstance(DLGPROC lpProc);
int16_t DialogBox(HINSTANCE hInstance, LPCSTR lpszDlgTemp, HWND hWndOwner, DLGPROC dlgprc);
void EndDialog(HWND hDlg, int16_t nResult);
HWND GetDlgItem(HWND hDlg, int16_t nIDDlgItem);
int16_t GetDlgCtrlID(HWND hWnd);
int16_t GetDlgItemText(HWND hDlg, int16_t nIDDlgItem, LPSTR lpsz, int16_t cbMax);
void SetDlgItemText(HWND hDlg, int16_t nIDDlgItem, LPCSTR lpsz);
// A result of 0 may be a real zero or a failure; lpfTranslated tells which. With fSigned the bits
// are those of a signed number: 0xFFFB is -5.
UINT GetDlgItemInt(HWND hDlg, int16_t nIDDlgItem, BOOL *lpfTranslated, BOOL fSigned);
void SetDlgItemInt(HWND hDlg, int16_t nIDDlgItem, UINT uValue, BOOL fSigned);
UINT IsDlgButtonChecked(HWND hDlg, int16_t nIDButton);
void CheckDlgButton(HWND hDlg, int16_t nIDButton, UINT uCheck);
void CheckRadioButton(HWND hDlg, int16_t nIDFirstButton, int16_t nIDLastButton,
                      int16_t nIDCheckButton);
LRESULT SendDlgItemMessage(HWND hDlg, int16_t nIDDlgItem, UINT uMsg, WPARAM wParam, LPARAM lParam);
int16_t DlgDirList(HWND hDlg, LPSTR lpszPath, int16_t nIDListBox, int16_t nIDStaticPath,
                   UINT uFileType);
BOOL DlgDirSelect(HWND hDlg, LPSTR lpszPath, int16_t nIDListBox);

int16_t MessageBox(HWND hWndParent, LPCSTR lpszText, LPCSTR lpszTitle, UINT fuStyle);
void MessageBeep(UINT uAlert);

// Text helpers of USER
// Formatted text, always bounded by the size of its target: the array form
// deduces the size (a plain pointer does not compile), the _n form takes it. The output is cut to
// size - 1 characters and always NUL-terminated; the result is the length written. Conversions as
// in Windows: %d %i %u %x %X %c %s with flags '-', '0', '#', width and precision; without 'l' the
// argument is a 16-bit value (passed as int and truncated), with 'l' a 32-bit one (int32_t or
// uint32_t). (No printf format attribute: 'l' means 32 bits here, not long.)
int16_t wsprintf_n(LPSTR lpszOut, size_t cbOut, LPCSTR lpszFormat, ...);
// The arguments are taken by value, so a char array decays to the pointer that %s needs. They end
// up in a C variable argument list, where an int16_t travels as int; a class object such as
// std::string does not belong there.
template <size_t N> inline int16_t wsprintf(char (&out)[N], LPCSTR lpszFormat, auto... args) {
    return wsprintf_n(out, N, lpszFormat, args...);
}
LPSTR AnsiNext(LPCSTR lpchCurrentChar);
LPSTR AnsiPrev(LPCSTR lpchStart, LPCSTR lpchCurrentChar);
// Changes the text in place, so it needs a writable buffer and not a string literal.
LPSTR AnsiUpper(LPSTR lpsz);
LPSTR AnsiLower(LPSTR lpsz);

// ---------------------------------------------------------------------------
// KERNEL: global memory, atoms, files, strings
// ---------------------------------------------------------------------------
HGLOBAL GlobalAlloc(UINT fuAlloc, DWORD cbAlloc);
// Use the handle it returns from then on, and drop pointers from an earlier GlobalLock, as the
// block may have moved.
HGLOBAL GlobalReAlloc(HGLOBAL hglb, DWORD cbNewSize, UINT fuAlloc);
HGLOBAL GlobalFree(HGLOBAL hglb);
void *GlobalLock(HGLOBAL hglb);
BOOL GlobalUnlock(HGLOBAL hglb);
DWORD GlobalSize(HGLOBAL hglb);
UINT GlobalFlags(HGLOBAL hglb);
HGLOBAL GlobalHandle(const void *pMem);

ATOM GlobalAddAtom(LPCSTR lpszString);
ATOM GlobalDeleteAtom(ATOM atom);
ATOM GlobalFindAtom(LPCSTR lpszString);
UINT GlobalGetAtomName(ATOM atom, LPSTR lpszBuffer, int16_t cbBuffer);

HFILE OpenFile(LPCSTR lpszFileName, OFSTRUCT *lpOpenBuff, UINT fuMode);
HFILE _lopen(LPCSTR lpszFileName, int16_t fnOpenMode);
HFILE _lcreat(LPCSTR lpszFileName, int16_t fnAttribute);
// In this unsigned result HFILE_ERROR reads as 65535, which is not equal to -1 once both are
// promoted to int. Compare with (UINT)HFILE_ERROR.
UINT _lread(HFILE hf, void *hpvBuffer, UINT cbBuffer);
UINT _lwrite(HFILE hf, const void *hpvBuffer, UINT cbBuffer);
long _hread(HFILE hf, void *hpvBuffer, long cbBuffer);
long _hwrite(HFILE hf, const void *hpvBuffer, long cbBuffer);
// Offsets and the result have 32 signed bits, so positions end at 2147483647.
LONG _llseek(HFILE hf, LONG lOffset, int16_t nOrigin);
HFILE _lclose(HFILE hf);

int16_t lstrlen(LPCSTR lpszString);
LPSTR lstrcpy(LPSTR lpszString1, LPCSTR lpszString2);
// cChars counts the terminator as well: 5 copies at most 4 characters. lstrcpy and lstrcat take no
// size, so there the caller must know that the text fits.
LPSTR lstrcpyn(LPSTR lpszString1, LPCSTR lpszString2, int16_t cChars);
LPSTR lstrcat(LPSTR lpszString1, LPCSTR lpszString2);
int16_t lstrcmp(LPCSTR lpszString1, LPCSTR lpszString2);
int16_t lstrcmpi(LPCSTR lpszString1, LPCSTR lpszString2);
