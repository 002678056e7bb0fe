/* The C anchor of the journal benchmark: the same 64-byte header and 40-byte
 * records a cellpump run's journal holds, appended with write(2), with
 * fdatasync(2) once the oldest reading not on the disk is `sync_seconds` old
 * (in the readings' own time, one reading every `interval_seconds`). */
#include "journal_anchor.h"

#include <fcntl.h>
#include <stdint.h>
#include <string.h>
#include <unistd.h>
#include <zlib.h>

static int write_all(int fd, const char* bytes, size_t size) {
    while (size > 0) {
        const ssize_t n = write(fd, bytes, size);
        if (n < 0) return -1;
        bytes += n;
        size -= (size_t)n;
    }
    return 0;
}

long journal_anchor(const char* path, long readings, double interval_seconds, double sync_seconds) {
    const int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return -1;
    char header[64] = "RVJOURN1";
    const uint32_t order = 0x01020304;
    memcpy(header + 8, &order, 4);
    const uint32_t header_sum = (uint32_t)crc32(0L, (const Bytef*)header, 60);
    memcpy(header + 60, &header_sum, 4);
    long syncs = 0;
    if (write_all(fd, header, sizeof header) != 0 || fdatasync(fd) != 0) return -1;
    ++syncs;
    double oldest_unsynced = -1;
    for (long i = 0; i < readings; ++i) {
        const double now = (double)i * interval_seconds;
        char record[40];
        const uint32_t tag = 0x524a5652, flags = 0;
        const int32_t row = (int32_t)(i + 2);
        const double time = 46000.5 + now / 86400.0, value = 1.0 + (double)i * 1e-6, second = 0;
        memcpy(record, &tag, 4);
        memcpy(record + 4, &row, 4);
        memcpy(record + 8, &time, 8);
        memcpy(record + 16, &value, 8);
        memcpy(record + 24, &second, 8);
        memcpy(record + 32, &flags, 4);
        const uint32_t sum = (uint32_t)crc32(0L, (const Bytef*)record, 36);
        memcpy(record + 36, &sum, 4);
        if (write_all(fd, record, sizeof record) != 0) return -1;
        if (oldest_unsynced < 0) oldest_unsynced = now;
        if (now - oldest_unsynced >= sync_seconds) {
            if (fdatasync(fd) != 0) return -1;
            ++syncs;
            oldest_unsynced = -1;
        }
    }
    close(fd);
    unlink(path);
    return syncs;
}
