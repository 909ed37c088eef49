// reader.h: the batch file reader.
//
// The whole batch file sits in one global memory block; Get_Char hands out
// its characters one at a time and the field readers split a line into its
// fields, each storing straight into its target (the caller's buffers, the
// global comment, a field of the request state or the current data buffer).
// Characters compare as signed bytes: the end mark 255 is END_MARK (-1),
// whether it comes from the end of the input or stands in the file, also
// where it is the line's delimiter: there it closes each field as the end
// does, and the skip to the end of the line stops at it.
#pragma once

#include "platform/win16.h"

inline constexpr char END_MARK = static_cast<char>(255);

// Batch files are read whole; one larger than this is refused.
inline constexpr int32_t MAX_BATCH_FILE_SIZE = 16 * 1024 * 1024;

// Capacities of the callers' id and command buffers (terminator included).
inline constexpr size_t TESTID_SIZE = 17;
inline constexpr size_t COMMAND_SIZE = 12;

// Loads Open_Name into a new block; nonzero when loaded and the cursor stands
// at its first character, 0 after a failure (reported in a message box).
int16_t Read_Input_File();
// Loads `length` bytes from memory as Read_Input_File loads a file; 0 if the
// block cannot be allocated (reported) or the length is out of range.
int16_t Load_Input_Block(const void *data, int32_t length);
// Releases the input block, if any; the reader then hands out only END_MARK.
void Release_Input_File();
// The length of an open file; the file position is left where it was.
// -1 when the length cannot be told.
int32_t FileLength(HFILE hFile);

char Get_Char();
// Whether every character of the input has been handed out, so that
// Get_Char has nothing but the end mark left (a byte 255 in the file is
// not this end).
bool End_Of_Input();
void UnGet_Char();
// Reads on from tc, the last character read, through the end of its line;
// returns the line feed or END_MARK that ended it (tc itself when it is one).
// A byte 255 stops it whatever the line's delimiter is.
char Skip_Line(char tc);
// Puts the cursor back on the first character (the RESET command).
// Char_Count runs on, so only as many characters as were still unread are
// handed out from there.
void Rewind_Input();

// The delimiter and the 16 id columns into tstid (TESTID_SIZE bytes); *tch
// gets every character read, so it ends with the last one.
void get_id(LPSTR tstid, LPSTR tch);
// One skipped column and the 11 command columns into cmd (COMMAND_SIZE bytes).
void get_cmd(LPSTR cmd);
// One skipped column and the comment into `comment`.
void get_comment();
// The first character of the field on the next line, after an empty field.
char get_next(char tmc);

void get_bdq();
void get_bsys();
void get_btext();
void get_bkey();
void get_border();
void get_bbuf();
int16_t get_bnum();
int32_t get_blong();
DWORD get_bulong();
