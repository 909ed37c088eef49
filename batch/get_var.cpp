// get_var.cpp: looking up, showing and running a single variation.
#include "batch/batch.h"

#include "batch/commands.h"
#include "batch/reader.h"
#include "batch/record.h"
#include "requests/requests.h"
#include "state/command_table.h"
#include "state/request_state.h"

#include <cstring>

namespace {

// Reads the ids of the lines up to the one named Variation; true when found,
// with the cursor after its id columns. Lines end as in a batch run: the
// search stops once the last character read (tc) is the end mark, a byte
// 255 in the file included. A line needs at least its delimiter, whatever
// byte that is (a line whose delimiter is 255 is compared too): the end of
// the input is no line, not even for an empty name.
bool Find_Variation(char *SearchVar) {
    char tc;
    for (;;) {
        if (End_Of_Input()) {
            return false;
        }
        get_id(SearchVar, &tc);
        if (std::strncmp(Variation, SearchVar, TESTID_SIZE - 1) == 0) {
            return true;
        }
        if (Skip_Line(tc) == END_MARK) {
            return false;
        }
    }
}

} // namespace

void Get_Var() {
    char SearchVar[TESTID_SIZE];
    char command[COMMAND_SIZE];

    if (!Read_Input_File()) {
        Batch_Status = BATCH_NOT_LOADED;
        return;
    }
    Batch_Status = BATCH_RAN;
    if (!Find_Variation(SearchVar)) {
        MessageBox(hWnd1, "Variation not found.", nullptr, MB_ICONERROR);
        Batch_Status = BATCH_NO_VARIATION;
        return;
    }
    get_cmd(command);
    const int16_t cmd_code = parse_cmd(command);
    get_comment();
    get_parms(cmd_code);

    const int16_t Issue = DisplayParams(cmd_code, command, SearchVar);
    if (Issue == IDOK && cmd_code >= CMD_CREATE && cmd_code <= CMD_STOP) {
        wType = static_cast<WORD>(cmd_code);
        DQ_RC = Run_Batch_Request(cmd_code, command, SearchVar);
        Record_Request(cmd_code, DQ_RC);
        Show_Results();
    }
}
