// request_state.h: the program's shared state.
//
// Every request parameter, every result and the working data of the window,
// the dialogs, the batch runs and the DDE conversation live here, in globals
// of fixed size, declared once. Text fields are Windows-1252 bytes holding
// NUL-terminated text of at most their capacity less one characters, except
// where a comment says otherwise.
#pragma once

#include "platform/dde.h"
#include "platform/win16.h"

#include <ctime>

// ---------------------------------------------------------------------------
// Capacities of the text fields (bytes, terminator included)
// ---------------------------------------------------------------------------
enum : size_t {
    DQ_NAME_SIZE = 41,
    SYS_NAME_SIZE = 21,
    KEY_NAME_SIZE = 300,
    SEARCH_ORDER_SIZE = 3,
    DESCRIPTION_SIZE = 100,
    MSGD_SIZE = 152,
    SENDER_INFO_SIZE = 36,
    REC_KEY_SIZE = 300,
    FILE_NAME_SIZE = 128,
    VARIATION_SIZE = 16,
    DEF_SPEC_SIZE = 13,
    STR_SIZE = 255,
    COMMENT_SIZE = 72,
    OUTDATA_SIZE = 1000,
    TMPDATA_SIZE = 300,
    OUTPUTDATA_SIZE = 200,
    FILEDATA_SIZE = 4000,
    WDATA_SIZE = 80,
    DDE_NAME_SIZE = 61,
    NET_NAME_SIZE = 301,
    CMD_STR_SIZE = 1024,
    SZDATA_SIZE = 32000,
    OUTPUT_STRING_SIZE = 4000,
    LONG_DATA_SIZE = 21,
    NUM_BUFFERS = 5,
    INITIAL_BUF_SIZE = 512,
};

// Dialog procedures of the program
BOOL ParmDlgProc(HWND hWndDlg, UINT wMsgID, WPARAM wParam, LPARAM lParam);
BOOL FileDlgProc(HWND hWndDlg, UINT wMsgID, WPARAM wParam, LPARAM lParam);
LRESULT WndProc(HWND hWnd, UINT wMsgID, WPARAM wParam, LPARAM lParam);

// ---------------------------------------------------------------------------
// Main window and dispatch
// ---------------------------------------------------------------------------
extern HINSTANCE hInst;
extern HWND hWnd1;
extern DLGPROC lpfnParmDlgProc;
extern DLGPROC lpfnFileDlgProc;

// ---------------------------------------------------------------------------
// Command and result
// ---------------------------------------------------------------------------
extern WORD wType;            // command code of the interactive command
extern int16_t DQ_RC;         // return code of the last request; 0 = success
extern int16_t Send_Null_Win; // pass a null window handle to the library

// ---------------------------------------------------------------------------
// Queue parameters
// ---------------------------------------------------------------------------
extern char DQ_Name[DQ_NAME_SIZE];
extern char Sys_Name[SYS_NAME_SIZE];
extern char Key_Name[KEY_NAME_SIZE];
extern char Search_Order[SEARCH_ORDER_SIZE];
extern DWORD MaxLength;
extern int16_t Sequence;
extern int16_t Force;
extern int16_t Authority;
extern int16_t SendId;
extern char Description[DESCRIPTION_SIZE];
extern int16_t KeyLength;
extern int32_t WaitTime;
extern DWORD RcvBufLength;
extern DWORD BufLength;
extern DWORD Mode;
extern int16_t Manual_Fill;
extern int16_t Repeat_Fill;
extern int16_t Input_Fill;

// ---------------------------------------------------------------------------
// Request outputs
// ---------------------------------------------------------------------------
// Filled with blanks and no terminator before a get message: readers bound
// it to MSGD_SIZE characters.
extern char msgd[MSGD_SIZE];
extern char *MsgData; // points to msgd
extern int16_t MsgLength;
extern int16_t FuncLevel;
extern int16_t nRC;

// ---------------------------------------------------------------------------
// Data buffers and received-entry sets
// ---------------------------------------------------------------------------
extern HGLOBAL hBuf1, hBuf2, hBuf3, hBuf4, hBuf5;
extern WORD buf_size1, buf_size2, buf_size3, buf_size4, buf_size5;
extern DWORD RecLength1, RecLength2, RecLength3, RecLength4, RecLength5;
// 36 bytes each, fixed-width fields without terminators.
extern char SenderInfo1[SENDER_INFO_SIZE], SenderInfo2[SENDER_INFO_SIZE],
    SenderInfo3[SENDER_INFO_SIZE], SenderInfo4[SENDER_INFO_SIZE], SenderInfo5[SENDER_INFO_SIZE];
// May hold 300 blanks without terminator: readers bound it to REC_KEY_SIZE.
extern char RecKey_Name1[REC_KEY_SIZE], RecKey_Name2[REC_KEY_SIZE], RecKey_Name3[REC_KEY_SIZE],
    RecKey_Name4[REC_KEY_SIZE], RecKey_Name5[REC_KEY_SIZE];
extern WORD wCurrentBuf;      // 1 to 5
extern char *Buf;             // the current buffer, locked
extern WORD buf_size;         // size of the current buffer
extern DWORD *lplRecLength;   // the current buffer's RecLengthN
extern char *lpachSenderInfo; // the current buffer's SenderInfoN
extern char *lpszRecKey_Name; // the current buffer's RecKey_NameN

// ---------------------------------------------------------------------------
// Sender information split for display
// ---------------------------------------------------------------------------
extern char SenderInfo[SENDER_INFO_SIZE];
extern char JobName[11];
extern char UserName[11];
extern char JobNum[7];
extern char UserProfile[11];
extern char *lpJobName, *lpUserName, *lpJobNum, *lpUserProfile;
extern char *lpRecKey_Name;

// ---------------------------------------------------------------------------
// Batch fields
// ---------------------------------------------------------------------------
extern char Open_Name[FILE_NAME_SIZE];
extern char Output_File[FILE_NAME_SIZE];
extern char Variation[VARIATION_SIZE];
extern char Def_Path[FILE_NAME_SIZE];
extern char Def_Spec[DEF_SPEC_SIZE];
extern char str[STR_SIZE];
extern char *InFileBuf;
extern HGLOBAL hInFileBuf;
extern int32_t InFileLen;
extern char *InFilePos;
extern int32_t Char_Count;
extern HFILE Infp;
extern OFSTRUCT InOfStruct;
extern char delimiter;
extern char comment[COMMENT_SIZE];
extern int16_t show_dq, show_sys, show_max, show_seq, show_force, show_auth, show_wait, show_sendid,
    show_keylen, show_mode, show_len, show_order, show_text, show_key;
extern char outdata[OUTDATA_SIZE];
extern char tmpdata[TMPDATA_SIZE];
extern char outputdata[OUTPUTDATA_SIZE];
extern HFILE Outfp;
extern OFSTRUCT OutOfStruct;
extern char filedata[FILEDATA_SIZE];
extern char *lpfiledata; // points to filedata
extern char wdata[WDATA_SIZE];
extern char *w; // points to wdata
// The time stamp of the line being written. A time_t rather than 32 bits, so
// that stamps stay right after 2038.
extern time_t cur_time;
extern struct tm *z;

// ---------------------------------------------------------------------------
// DDE fields
// ---------------------------------------------------------------------------
extern HWND hWndServer; // 0xFFFF until a server acknowledges
extern int16_t fDoingInit;
extern int16_t fDoingQuery;
extern int16_t fStillLocked;
extern char App_Name[DDE_NAME_SIZE];
extern char Tpc_Name[DDE_NAME_SIZE];
extern ATOM aApp, aTop;
extern char Net_Name[NET_NAME_SIZE];
extern ATOM aItem;
extern char szItem[NET_NAME_SIZE];
extern int16_t nItem; // capacity of szItem
extern WORD cfClipBd;
extern HGLOBAL hDdeAdvise;
extern DDEADVISE *lpDdeAdvise;
extern char Cmd_Str[CMD_STR_SIZE];
extern HGLOBAL hCommands;
extern char *lpCommands;
extern char szData[SZDATA_SIZE];
extern int16_t fRelease;
extern HGLOBAL hData;
extern DDEPOKE *lpData;
extern HGLOBAL hDdeData;
extern DDEDATA *lpDdeData;
extern WORD wStatus;

// ---------------------------------------------------------------------------
// View fields
// ---------------------------------------------------------------------------
extern int16_t VIEW_BUF; // 1 = the buffer view is shown
extern DWORD current_mode;
extern int16_t cxChar, cyChar;
extern int16_t nMaxWidth;
extern int16_t cxClient, cyClient;
extern WORD NUMLINES;
extern int16_t nVscrollPos, nVscrollMax;
extern int16_t nHscrollPos, nHscrollMax;

// ---------------------------------------------------------------------------
// Working storage
// ---------------------------------------------------------------------------
extern char OutputString[OUTPUT_STRING_SIZE];
extern char *v;
extern char LongData[LONG_DATA_SIZE];
extern int16_t nNegativeFlag;
extern BOOL Translated;
extern BOOL *Trans; // points to Translated

// Puts every field back to its initial value (a fresh program's state).
// The buffer blocks are not freed: the caller owns their lifetime.
void ResetRequestState();
