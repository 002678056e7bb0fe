/* The loopback limit: the same "read?" round trip as the VISA benchmark with
 * nothing but send() and recv() on a blocking socket.
 * Usage: bench_transport_raw PORT SECONDS
 * Prints: queries=N seconds=S queries_per_s=R client_cpu_us_per_query=C */
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

/* Monotonic clock in seconds, so a change to the system clock cannot distort the measured
   interval. */
static double now(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec + (double)t.tv_nsec * 1e-9;
}

/* User plus system CPU time of this process. Seconds and microseconds are summed separately before
   being combined, e.g. 1 s 600000 µs user and 0 s 500000 µs system give 1 + 1.1 = 2.1 s. */
static double cpu(void) {
    struct rusage u;
    getrusage(RUSAGE_SELF, &u);
    return (double)(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + (double)(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

/* One query; 0 when the reply line arrived. */
static int query(int fd) {
    static const char command[] = "read?\n";
    char reply[256];
    size_t have = 0;
    /* sizeof command - 1 leaves out the terminating NUL, so exactly the six bytes of "read?\n" are
       sent; a short send counts as a failed query. */
    if (send(fd, command, sizeof command - 1, 0) != (ssize_t)(sizeof command - 1)) return -1;
    for (;;) {
        /* Each read lands in the unused tail of the buffer, so a reply split across several recv
           calls builds up in place. */
        ssize_t n = recv(fd, reply + have, sizeof reply - have, 0);
        /* Zero means the peer closed the connection and a negative value means an error; either
           one fails the query. */
        if (n <= 0) return -1;
        have += (size_t)n;
        /* Only the last byte received is checked: the reply is complete when a chunk ends in a
           newline. */
        if (reply[have - 1] == '\n') return 0;
        /* A full 256-byte buffer with no trailing newline fails the query instead of reading past
           the buffer. */
        if (have == sizeof reply) return -1;
    }
}

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: %s PORT SECONDS\n", argv[0]);
        return 2;
    }
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    struct sockaddr_in a;
    memset(&a, 0, sizeof a);
    a.sin_family = AF_INET;
    a.sin_port = htons((unsigned short)atoi(argv[1]));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int one = 1;
    /* TCP_NODELAY sends each small request at once, so Nagle's algorithm does not hold it back
       waiting for an acknowledgement. */
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    if (connect(fd, (struct sockaddr*)&a, sizeof a) != 0) {
        perror("connect");
        return 1;
    }
    /* 1000 untimed warm-up queries run before timing starts. */
    for (int i = 0; i < 1000; ++i)
        if (query(fd) != 0) return 1;

    const double seconds = atof(argv[2]);
    long queries = 0;
    const double cpu0 = cpu(), t0 = now();
    double t = t0;
    /* The clock is read only after every 1000 queries, so queries is a multiple of 1000 and the
       run can exceed SECONDS by up to one batch. */
    while (t - t0 < seconds) {
        for (int i = 0; i < 1000; ++i)
            if (query(fd) != 0) return 1;
        queries += 1000;
        t = now();
    }
    const double used = cpu() - cpu0;
    /* CPU per query is used / queries * 1e6 µs; e.g. 0.5 s over 100000 queries prints 5.000. */
    printf("queries=%ld seconds=%.3f queries_per_s=%.0f client_cpu_us_per_query=%.3f\n", queries, t - t0,
           (double)queries / (t - t0), used / (double)queries * 1e6);
    close(fd);
    return 0;
}
