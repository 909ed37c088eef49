// check_listing.h: tarnel-batch --check, a batch file read as a run reads
// it, with nothing run.
#pragma once

// Reads Open_Name as a run would and lists on standard output each line
// with its line number, test id, command and the parameters as read, and
// every line that would not run (passed over, or one that cannot be read,
// said why). Returns the exit status: 0 when every line can be read, 1 when
// the file cannot be loaded, 3 when a line cannot be read.
int Check_Listing();
