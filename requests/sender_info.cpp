// sender_info.cpp: the current buffer's sender information split for display.
#include "requests/requests.h"

#include "state/request_state.h"

#include <cstring>

// Fields are taken by position alone, trailing blanks included.
void MoveSenderInfo() {
    memcpy(SenderInfo, lpachSenderInfo, SENDER_INFO_SIZE);
    memcpy(JobName, SenderInfo, 10);
    JobName[10] = '\0';
    memcpy(UserName, SenderInfo + 10, 10);
    UserName[10] = '\0';
    memcpy(JobNum, SenderInfo + 20, 6);
    JobNum[6] = '\0';
    memcpy(UserProfile, SenderInfo + 26, 10);
    UserProfile[10] = '\0';
    lpJobName = JobName;
    lpUserName = UserName;
    lpJobNum = JobNum;
    lpUserProfile = UserProfile;
    lpRecKey_Name = lpszRecKey_Name;
}
