/*
 * Turns a VISA status into readable text, in the form "NAME: description", by looking the status
 * up in a fixed table. A status that is not in the table is shown as a hexadecimal number.
 */
#include "platform/visa/Visa.h"

#include <cstdio>

namespace visa {

// The search is linear and returns the first matching entry. viStatusDesc copies the result
// through copyName, so a long text is cut to VI_FIND_BUFLEN - 1 bytes.
std::string statusDescription(ViStatus st) {
    struct Entry { ViStatus status; const char* name; const char* text; };
    static const Entry entries[] = {
        {VI_SUCCESS, "VI_SUCCESS", "Operation completed successfully."},
        {VI_SUCCESS_TERM_CHAR, "VI_SUCCESS_TERM_CHAR", "The specified termination character was read."},
        {VI_SUCCESS_MAX_CNT, "VI_SUCCESS_MAX_CNT", "The number of bytes read is equal to the input count."},
        {VI_ERROR_SYSTEM_ERROR, "VI_ERROR_SYSTEM_ERROR", "Unknown system error (miscellaneous error)."},
        {VI_ERROR_INV_OBJECT, "VI_ERROR_INV_OBJECT", "The given session or object reference is invalid."},
        {VI_ERROR_RSRC_LOCKED, "VI_ERROR_RSRC_LOCKED", "Specified type of lock cannot be obtained, or specified operation cannot be performed, because the resource is locked."},
        {VI_ERROR_INV_EXPR, "VI_ERROR_INV_EXPR", "Invalid expression specified for search."},
        {VI_ERROR_RSRC_NFOUND, "VI_ERROR_RSRC_NFOUND", "Insufficient location information or the device or resource is not present in the system."},
        {VI_ERROR_INV_RSRC_NAME, "VI_ERROR_INV_RSRC_NAME", "Invalid resource reference specified. Parsing error."},
        {VI_ERROR_INV_ACC_MODE, "VI_ERROR_INV_ACC_MODE", "Invalid access mode."},
        {VI_ERROR_TMO, "VI_ERROR_TMO", "Timeout expired before operation completed."},
        {VI_ERROR_ABORT, "VI_ERROR_ABORT", "User abort occurred during transfer."},
        {VI_ERROR_NSUP_ATTR, "VI_ERROR_NSUP_ATTR", "The specified attribute is not defined or supported by the referenced session, event, or find list."},
        {VI_ERROR_NSUP_ATTR_STATE, "VI_ERROR_NSUP_ATTR_STATE", "The specified state of the attribute is not valid, or is not supported as defined by the session, event, or find list."},
        {VI_ERROR_RSRC_BUSY, "VI_ERROR_RSRC_BUSY", "The resource is valid, but VISA cannot currently access it."},
        {VI_ERROR_IO, "VI_ERROR_IO", "Could not perform operation because of I/O error."},
        {VI_ERROR_INV_PARAMETER, "VI_ERROR_INV_PARAMETER", "The value of some parameter (which parameter is not known) is invalid."},
        {VI_ERROR_ALLOC, "VI_ERROR_ALLOC", "Insufficient system resources to perform necessary memory allocation."},
        {VI_ERROR_USER_BUF, "VI_ERROR_USER_BUF", "A specified user buffer is not valid or cannot be accessed for the required size."},
        {VI_ERROR_CONN_LOST, "VI_ERROR_CONN_LOST", "The connection for the given session has been lost."},
        {VI_ERROR_LIBRARY_NFOUND, "VI_ERROR_LIBRARY_NFOUND", "A code library required by VISA could not be located or loaded."},
        {VI_ERROR_NSUP_OPER, "VI_ERROR_NSUP_OPER", "The given session or object reference does not support this operation."},
    };
    for (const auto& e : entries)
        if (e.status == st) return std::string(e.name) + ": " + e.text;
    // The longest possible text is "Unknown status 0x" plus eight hex digits and a period, which
    // fits easily in 64 bytes.
    char buf[64];
    // The cast to unsigned prints a negative VISA error code as its 32-bit pattern rather than
    // with a minus sign.
    std::snprintf(buf, sizeof buf, "Unknown status 0x%08X.", static_cast<unsigned>(st));
    return buf;
}

} // namespace visa
