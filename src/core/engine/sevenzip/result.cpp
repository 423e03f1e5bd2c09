/*
 * Names each Error value for logs and test output.
 */
#include "core/engine/sevenzip/result.h"

namespace bc::sevenzip {

const char *errorName(Error error)
{
    switch (error) {
    case Error::Ok:
        return "Ok";
    case Error::LibraryMissing:
        return "LibraryMissing";
    case Error::NotArchive:
        return "NotArchive";
    case Error::Damaged:
        return "Damaged";
    case Error::NeedPassword:
        return "NeedPassword";
    case Error::WrongPassword:
        return "WrongPassword";
    case Error::Cancelled:
        return "Cancelled";
    case Error::Io:
        return "Io";
    case Error::Unsupported:
        return "Unsupported";
    case Error::InvalidArgument:
        return "InvalidArgument";
    }
    // Reached only for a value outside the listed enumerators, such as one cast from an integer.
    return "?";
}

} // namespace bc::sevenzip
