/*
 * Fixed-width aliases, status codes and attribute numbers shared by the instrument I/O layer, with
 * a helper that tells a failed status from a successful one by its sign alone.
 */
#pragma once
// Types, status codes and attribute numbers of the VISA standard, as the
// instrument I/O layer of this system uses them. Handles are 32-bit numbers.
#include <cstdint>

namespace visa {

using ViUInt32 = std::uint32_t;
using ViInt32 = std::int32_t;
using ViUInt16 = std::uint16_t;
using ViUInt8 = std::uint8_t;
using ViStatus = ViInt32;
using ViObject = ViUInt32;
using ViSession = ViObject;
using ViFindList = ViObject;
using ViAttr = ViUInt32;
using ViAccessMode = ViUInt32;
using ViBoolean = ViUInt16;
using ViAttrState = std::uint64_t;
using ViByte = unsigned char;

constexpr ViObject VI_NULL = 0;
constexpr ViUInt32 VI_FIND_BUFLEN = 256;
constexpr ViUInt32 VI_TMO_IMMEDIATE = 0;
constexpr ViUInt32 VI_TMO_INFINITE = 0xFFFFFFFFu;

// Takes a code in its unsigned spelling and converts it to the signed ViStatus. A code with the
// top bit set, such as 0xBFFF0015, comes out negative, and 0x3FFF0005 stays positive.
constexpr ViStatus status(std::uint32_t code) { return static_cast<ViStatus>(code); }

constexpr ViStatus VI_SUCCESS = 0;
constexpr ViStatus VI_SUCCESS_TERM_CHAR = status(0x3FFF0005);
constexpr ViStatus VI_SUCCESS_MAX_CNT = status(0x3FFF0006);
constexpr ViStatus VI_ERROR_SYSTEM_ERROR = status(0xBFFF0000);
constexpr ViStatus VI_ERROR_INV_OBJECT = status(0xBFFF000E);
// Has the same value as VI_ERROR_INV_OBJECT, so a test against either name matches the same
// status, and the two cannot both be case labels in one switch.
constexpr ViStatus VI_ERROR_INV_SESSION = VI_ERROR_INV_OBJECT;
constexpr ViStatus VI_ERROR_RSRC_LOCKED = status(0xBFFF000F);
constexpr ViStatus VI_ERROR_INV_EXPR = status(0xBFFF0010);
constexpr ViStatus VI_ERROR_RSRC_NFOUND = status(0xBFFF0011);
constexpr ViStatus VI_ERROR_INV_RSRC_NAME = status(0xBFFF0012);
constexpr ViStatus VI_ERROR_INV_ACC_MODE = status(0xBFFF0013);
constexpr ViStatus VI_ERROR_TMO = status(0xBFFF0015);
constexpr ViStatus VI_ERROR_ABORT = status(0xBFFF0030);
constexpr ViStatus VI_ERROR_NSUP_ATTR = status(0xBFFF001D);
constexpr ViStatus VI_ERROR_NSUP_ATTR_STATE = status(0xBFFF001E);
constexpr ViStatus VI_ERROR_RSRC_BUSY = status(0xBFFF0072);
constexpr ViStatus VI_ERROR_IO = status(0xBFFF003E);
constexpr ViStatus VI_ERROR_INV_PARAMETER = status(0xBFFF0078);
constexpr ViStatus VI_ERROR_ALLOC = status(0xBFFF003C);
constexpr ViStatus VI_ERROR_USER_BUF = status(0xBFFF0071);
constexpr ViStatus VI_ERROR_CONN_LOST = status(0xBFFF00A6);
constexpr ViStatus VI_ERROR_LIBRARY_NFOUND = status(0xBFFF009E);
constexpr ViStatus VI_ERROR_NSUP_OPER = status(0xBFFF0067);

constexpr ViAttr VI_ATTR_RSRC_NAME = 0xBFFF0002u;
constexpr ViAttr VI_ATTR_TMO_VALUE = 0x3FFF001Au;
constexpr ViAttr VI_ATTR_TERMCHAR = 0x3FFF0018u;
constexpr ViAttr VI_ATTR_TERMCHAR_EN = 0x3FFF0038u;
constexpr ViAttr VI_ATTR_SEND_END_EN = 0x3FFF0016u;

// Only the sign counts. The informational successes VI_SUCCESS_TERM_CHAR and VI_SUCCESS_MAX_CNT
// are positive and pass as success, and every VI_ERROR_ code above is negative.
inline bool failed(ViStatus s) { return s < VI_SUCCESS; }

} // namespace visa
