#pragma once
#ifdef __cplusplus
extern "C" {
#endif

/* Appends `readings` journal records to a new file at `path`, then removes
 * it; the number of fdatasync calls, or -1 on failure. */
long journal_anchor(const char* path, long readings, double interval_seconds, double sync_seconds);

#ifdef __cplusplus
}
#endif
