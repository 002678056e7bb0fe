/* The start-up anchor: a C program asking a record's statistics through
 * SQLite, as "rvctl stats" does: bench_stats_anchor FILE */
#include <sqlite3.h>
#include <stdio.h>

int main(int argc, char** argv) {
    sqlite3* db = NULL;
    sqlite3_stmt* stmt = NULL;
    if (argc != 2 || sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READONLY, NULL) != SQLITE_OK) return 1;
    if (sqlite3_prepare_v2(db, "SELECT count(read_value), max(read_value), min(read_value), avg(read_value) FROM read",
                           -1, &stmt, NULL) != SQLITE_OK)
        return 1;
    if (sqlite3_step(stmt) == SQLITE_ROW)
        printf("count %lld\nmax %.15f\nmin %.15f\naverage %.15f\n", sqlite3_column_int64(stmt, 0),
               sqlite3_column_double(stmt, 1), sqlite3_column_double(stmt, 2), sqlite3_column_double(stmt, 3));
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return 0;
}
