#pragma once
// The VISA operations the programs use, with the standard's meanings.
// Every handle is a 32-bit number; every function is safe to call with a
// stale or unknown handle (it answers VI_ERROR_INV_OBJECT).
#include "platform/visa/VisaTypes.h"

#include <string>

namespace visa {

ViStatus viOpenDefaultRM(ViSession* rm);
// desc receives the first match (at most VI_FIND_BUFLEN bytes including the terminator).
ViStatus viFindRsrc(ViSession rm, const char* expr, ViFindList* list, ViUInt32* count, char* desc);
ViStatus viFindNext(ViFindList list, char* desc);
ViStatus viOpen(ViSession rm, const char* name, ViAccessMode mode, ViUInt32 openTimeoutMs, ViSession* vi);
ViStatus viClose(ViObject object);
ViStatus viSetAttribute(ViObject object, ViAttr attribute, ViAttrState value);
ViStatus viGetAttribute(ViObject object, ViAttr attribute, void* value);
// Formats like printf and writes the result. Callers pass command text as an
// argument of a "%s" format, never as the format itself.
ViStatus viPrintf(ViSession vi, const char* format, ...) __attribute__((format(printf, 2, 3)));
ViStatus viWrite(ViSession vi, const ViByte* buf, ViUInt32 count, ViUInt32* written);
// Reads at most count bytes of one message; never terminates the buffer.
ViStatus viRead(ViSession vi, ViByte* buf, ViUInt32 count, ViUInt32* got);
ViStatus viClear(ViSession vi);
// desc receives at most VI_FIND_BUFLEN bytes including the terminator.
ViStatus viStatusDesc(ViObject object, ViStatus st, char* desc);

// The description of a status as text (what viStatusDesc writes).
std::string statusDescription(ViStatus st);

} // namespace visa
