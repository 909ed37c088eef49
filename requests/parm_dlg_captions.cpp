// parm_dlg_captions.cpp: caption and hidden label and edit of each data
// queue and DDE command's dialog. The templates carry no caption of their own.
#include "requests/parm_dlg.h"

namespace {

const ParmDlgLayout layouts[] = {
    {1, "Create Data Queue", 208, 108},       // no key length
    {2, "Create Keyed Data Queue", 203, 103}, // no sequence
    {3, "Clear Data Queue", 0, 0},
    {4, "Delete Data Queue", 0, 0},
    {5, "Send to Data Queue", 216, 132}, // no key name
    {6, "Send to Keyed Data Queue", 0, 0},
    {7, "Put to Data Queue", 216, 132}, // no key name
    {8, "Put to Keyed Data Queue", 0, 0},
    {9, "Receive from Data Queue", 0, 0},
    {10, "Receive from Keyed Data Queue", 0, 0},
    {11, "Receive Request from Data Queue", 0, 0},
    {12, "Receive Request from Keyed Data Queue", 0, 0},
    {13, "Receive Previous Request", 0, 0},
    {14, "Receive Previous Request Keyed", 0, 0},
    {15, "Query Data Queue", 0, 0},
    {16, "Set Conversion Mode", 0, 0},
    {17, "Get Message", 209, 110},       // no data queue name
    {18, "Stop Conversation", 209, 110}, // no data queue name
    {23, "Cancel Request", 0, 0},
    {24, "Cancel Request Keyed", 0, 0},
    {26, "DDE Initiate", 0, 0},
    {27, "DDE Advise", 0, 0},
    {28, "DDE Unadvise", 0, 0},
    {29, "DDE Execute", 0, 0},
    {30, "DDE Acknowledge", 0, 0},
    {31, "DDE Request", 0, 0},
    {32, "DDE Poke", 0, 0},
};

} // namespace

const ParmDlgLayout *Find_Parm_Layout(WORD code) {
    for (const ParmDlgLayout &l : layouts)
        if (l.code == code)
            return &l;
    return nullptr;
}
