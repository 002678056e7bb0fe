#include "platform/pg/PgClient.h"
#include "platform/pg/PgConnection.h"

#include <gtest/gtest.h>

namespace {

const std::string kPrefix = "the PostgreSQL client library could not be loaded: ";

TEST(PgClient, AMissingLibraryOrCallIsReportedNotCalled) {
    struct Case {
        const char* library;
        const char* why;  // part of the loader's own reason
    };
    for (const Case& c : {Case{"libpq-that-is-not-there.so.5", "libpq-that-is-not-there.so.5"},
                          // a library that loads but has none of the client's calls
                          Case{"libc.so.6", "PQconnectdbParams"}}) {
        pg::ClientCalls calls;
        std::string error;
        EXPECT_FALSE(pg::LoadClient(c.library, calls, error)) << c.library;
        EXPECT_EQ(error.rfind(kPrefix, 0), 0u) << error;
        EXPECT_NE(error.find(c.why), std::string::npos) << error;
        EXPECT_EQ(calls.connectdbParams, nullptr) << "a partly resolved table must not be handed out";
    }
}

TEST(PgClient, TheInstalledClientResolvesEveryCallAndConnects) {
    std::string error;
    const pg::ClientCalls* calls = pg::Client(&error);
    ASSERT_NE(calls, nullptr) << error;
    EXPECT_NE(calls->freemem, nullptr);
    EXPECT_EQ(pg::Client(), calls) << "the library is loaded once";
    // Nothing listens on port 1: the failure comes through the loaded client.
    pg::Connection connection;
    EXPECT_FALSE(connection.open("postgresql://nobody@127.0.0.1:1/none", 2));
    EXPECT_EQ(connection.failure(), pg::Failure::Unreachable) << connection.error();
}

} // namespace
