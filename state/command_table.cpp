// command_table.cpp: the row of each command.
//
// The keywords are compared with the first 11 characters of a batch line's
// command column, case and all; no two are alike, so the order of the rows
// decides nothing. Receive Previous Request Keyed (14) and the cancels have
// no keyword.
#include "state/command_table.h"

#include "resources/ids.h"

#include <cstring>
#include <iterator>

namespace {

using P = Param;
constexpr Param kCreate[] = {P::Queue, P::System,    P::MaxLength, P::Sequence,
                             P::Force, P::Authority, P::SendId,    P::Description};
constexpr Param kCreateKeyed[] = {P::Queue,     P::System, P::MaxLength,   P::Sequence, P::Force,
                                  P::Authority, P::SendId, P::Description, P::KeyLength};
constexpr Param kQueueSystem[] = {P::Queue, P::System};
constexpr Param kQueueSystemKey[] = {P::Queue, P::System, P::Key};
constexpr Param kSend[] = {P::Queue, P::DataLength, P::System, P::Data};
constexpr Param kSendKeyed[] = {P::Queue, P::DataLength, P::System, P::Key, P::Data};
constexpr Param kReceive[] = {P::Queue, P::System, P::Wait, P::SendId};
constexpr Param kReceiveKeyed[] = {P::Queue, P::System, P::Wait, P::SendId, P::Order, P::Key};
constexpr Param kSetMode[] = {P::System, P::Mode};
constexpr Param kSystem[] = {P::System};

template <size_t N> constexpr uint8_t Count(const Param (&)[N]) {
    return static_cast<uint8_t>(N);
}
#define PARAMS(list) list, Count(list)
#define NO_PARAMS nullptr, 0

using R = Result;
constexpr bool kResets = true;
constexpr bool kKeeps = false;

constexpr Command kCommands[] = {
    {CMD_CREATE, "Create Data Queue", "DLG_CREATE", IDM_CREATE, "QCRTDTAQ", PARAMS(kCreate),
     R::ReturnCode, kKeeps, IDC_CREATE_KEY_LENGTH_LABEL, IDC_CREATE_KEY_LENGTH},
    {CMD_CREATE_KEYED, "Create Keyed Data Queue", "DLG_CREATE", IDM_CREATE_KEYED, "QCRTDQKY",
     PARAMS(kCreateKeyed), R::ReturnCode, kKeeps, IDC_CREATE_SEQUENCE_LABEL, IDC_CREATE_SEQUENCE},
    {CMD_CLEAR, "Clear Data Queue", "DLG_DQSYS", IDM_CLEAR, "QCLRDTAQ", PARAMS(kQueueSystem),
     R::ReturnCode, kKeeps, 0, 0},
    {CMD_DELETE, "Delete Data Queue", "DLG_DQSYS", IDM_DELETE, "QDLTDTAQ", PARAMS(kQueueSystem),
     R::ReturnCode, kKeeps, 0, 0},
    {CMD_SEND, "Send to Data Queue", "DLG_SEND", IDM_SEND, "QSNDDTAQ", PARAMS(kSend), R::ReturnCode,
     kKeeps, IDC_SEND_KEY_LABEL, IDC_SEND_KEY},
    {CMD_SEND_KEYED, "Send to Keyed Data Queue", "DLG_SEND", IDM_SEND_KEYED, "QSNDDQKY",
     PARAMS(kSendKeyed), R::ReturnCode, kKeeps, 0, 0},
    {CMD_PUT, "Put to Data Queue", "DLG_SEND", IDM_PUT, "QPUTDTAQ", PARAMS(kSend), R::ReturnCode,
     kKeeps, IDC_SEND_KEY_LABEL, IDC_SEND_KEY},
    {CMD_PUT_KEYED, "Put to Keyed Data Queue", "DLG_SEND", IDM_PUT_KEYED, "QPUTDQKY",
     PARAMS(kSendKeyed), R::ReturnCode, kKeeps, 0, 0},
    {CMD_RECEIVE, "Receive from Data Queue", "DLG_RECEIVE", IDM_RECEIVE, "QRCVDTAQ",
     PARAMS(kReceive), R::Received, kResets, 0, 0},
    {CMD_RECEIVE_KEYED, "Receive from Keyed Data Queue", "DLG_RECKEY", IDM_RECEIVE_KEYED,
     "QRCVDQKY", PARAMS(kReceiveKeyed), R::Received, kResets, 0, 0},
    // A receive request keeps the set that the library filled in.
    {CMD_RECEIVE_REQUEST, "Receive Request from Data Queue", "DLG_RECEIVE", IDM_RECEIVE_REQUEST,
     "QRCVIMDQ", PARAMS(kReceive), R::ReturnCode, kKeeps, 0, 0},
    {CMD_RECEIVE_REQUEST_KEYED, "Receive Request from Keyed Data Queue", "DLG_RECKEY",
     IDM_RECEIVE_REQUEST_KEYED, "QRCVIMKY", PARAMS(kReceiveKeyed), R::ReturnCode, kKeeps, 0, 0},
    {CMD_RECEIVE_PREVIOUS, "Receive Previous Request", "DLG_DQSYS", IDM_RECEIVE_PREVIOUS,
     "QRCVDATA", PARAMS(kQueueSystem), R::Received, kResets, 0, 0},
    {CMD_RECEIVE_PREVIOUS_KEYED, "Receive Previous Request Keyed", "DLG_DQPREV",
     IDM_RECEIVE_PREVIOUS_KEYED, nullptr, PARAMS(kQueueSystemKey), R::Received, kResets, 0, 0},
    {CMD_QUERY, "Query Data Queue", "DLG_DQSYS", IDM_QUERY, "QQRYDTAQ", PARAMS(kQueueSystem),
     R::Query, kKeeps, 0, 0},
    {CMD_SET_MODE, "Set Conversion Mode", "DLG_MODE", IDM_SET_MODE, "QSETMODE", PARAMS(kSetMode),
     R::ReturnCode, kKeeps, 0, 0},
    {CMD_GET_MESSAGE, "Get Message", "DLG_DQSYS", IDM_GET_MESSAGE, "QGETMSG", PARAMS(kSystem),
     R::Message, kKeeps, IDC_DQSYS_QUEUE_LABEL, IDC_DQSYS_QUEUE},
    {CMD_STOP, "Stop Conversation", "DLG_DQSYS", IDM_STOP, "QSTPDTAQ", PARAMS(kSystem),
     R::ReturnCode, kKeeps, IDC_DQSYS_QUEUE_LABEL, IDC_DQSYS_QUEUE},
    // The buffer and batch commands' dialogs set their own titles.
    {CMD_ADJUST_BUFFER, nullptr, "DLG_ADJUST", IDM_ADJUST_BUFFER, nullptr, NO_PARAMS, R::None,
     kKeeps, 0, 0},
    {CMD_EXECUTE_BATCH, nullptr, "EXECUTE", IDM_EXECUTE_BATCH, nullptr, NO_PARAMS, R::None, kKeeps,
     0, 0},
    {CMD_GET_VARIATION, nullptr, "GET", IDM_GET_VARIATION, nullptr, NO_PARAMS, R::None, kKeeps, 0,
     0},
    {CMD_FUNCTIONAL_LEVEL, nullptr, nullptr, IDM_FUNCTIONAL_LEVEL, nullptr, NO_PARAMS,
     R::FunctionalLevel, kKeeps, 0, 0},
    {CMD_CANCEL_REQUEST, "Cancel Request", "DLG_DQSYS", IDM_CANCEL_REQUEST, nullptr, NO_PARAMS,
     R::Cancelled, kResets, 0, 0},
    {CMD_CANCEL_REQUEST_KEYED, "Cancel Request Keyed", "DLG_DQPREV", IDM_CANCEL_REQUEST_KEYED,
     nullptr, NO_PARAMS, R::Cancelled, kResets, 0, 0},
    // The DDE commands' outcomes come with the server's answers.
    {CMD_DDE_INITIATE, "DDE Initiate", "DLG_INIT", IDM_DDE_INIT, nullptr, NO_PARAMS, R::None,
     kKeeps, 0, 0},
    {CMD_DDE_ADVISE, "DDE Advise", "DLG_ADVISE", IDM_DDE_ADVISE, nullptr, NO_PARAMS, R::None,
     kKeeps, 0, 0},
    {CMD_DDE_UNADVISE, "DDE Unadvise", "DLG_UNADVISE", IDM_DDE_UNADVISE, nullptr, NO_PARAMS,
     R::None, kKeeps, 0, 0},
    {CMD_DDE_EXECUTE, "DDE Execute", "DLG_EXE", IDM_DDE_EXECUTE, nullptr, NO_PARAMS, R::None,
     kKeeps, 0, 0},
    {CMD_DDE_ACKNOWLEDGE, "DDE Acknowledge", "DLG_ACK", IDM_DDE_ACKNOWLEDGE, nullptr, NO_PARAMS,
     R::None, kKeeps, 0, 0},
    {CMD_DDE_REQUEST, "DDE Request", "DLG_REQ", IDM_DDE_REQUEST, nullptr, NO_PARAMS, R::None,
     kKeeps, 0, 0},
    {CMD_DDE_POKE, "DDE Poke", "DLG_POKE", IDM_DDE_POKE, nullptr, NO_PARAMS, R::None, kKeeps, 0, 0},
    {CMD_DDE_TERMINATE, nullptr, nullptr, IDM_DDE_TERMINATE, nullptr, NO_PARAMS, R::None, kKeeps, 0,
     0},
};

} // namespace

const Command *Find_Command(WORD code) {
    for (const Command &c : kCommands) {
        if (c.code == code) {
            return &c;
        }
    }
    return nullptr;
}

const Command *Find_Menu_Command(UINT id) {
    for (const Command &c : kCommands) {
        if (c.menuId == id) {
            return &c;
        }
    }
    return nullptr;
}

const Command *Find_Keyword(LPCSTR keyword) {
    for (const Command &c : kCommands) {
        if (c.keyword != nullptr && std::strncmp(keyword, c.keyword, 11) == 0) {
            return &c;
        }
    }
    return nullptr;
}
