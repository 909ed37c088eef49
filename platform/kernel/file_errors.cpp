// file_errors.cpp: errno to the file error codes of OFSTRUCT.
#include "platform/kernel/file_errors.h"

#include <cerrno>

namespace win16 {

DosError DosErrorFromErrno(int err) {
    switch (err) {
    // OpenFile's error path settles ENOENT before calling this, by checking whether the parent
    // directory exists, since errno alone cannot tell the two apart.
    case ENOENT: return kDosFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return kDosPathNotFound;
    case EMFILE:
    case ENFILE: return kDosTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EISDIR: return kDosAccessDenied;
    case EROFS: return kDosWriteProtect;
    case EBUSY:
    case ETXTBSY: return kDosSharingViolation;
    case EEXIST: return kDosFileExists;
    case EINVAL: return kDosInvalidAccess;
    // Unlisted values such as ENOSPC land here, so the result is never 0.
    default: return kDosGeneralFailure;
    }
}

} // namespace win16
