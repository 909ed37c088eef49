// file_errors.h: the error codes OpenFile reports in OFSTRUCT.nErrCode.
#pragma once

namespace win16 {

// Error codes of the original system's file calls.
enum DosError : unsigned {
    kDosFileNotFound = 2,
    kDosPathNotFound = 3,
    kDosTooManyOpenFiles = 4,
    kDosAccessDenied = 5,
    kDosInvalidAccess = 12,
    kDosWriteProtect = 19,
    kDosGeneralFailure = 31,
    kDosSharingViolation = 32,
    kDosFileExists = 80,
};

// The code for the errno of a failed file system call.
DosError DosErrorFromErrno(int err);

} // namespace win16
