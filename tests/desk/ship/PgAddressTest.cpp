#include "platform/pg/PgAddress.h"

#include <gtest/gtest.h>

namespace {

struct MaskCase {
    const char* address;
    const char* masked;
    const char* bare;
};

class PgAddressMasking : public ::testing::TestWithParam<MaskCase> {};

TEST_P(PgAddressMasking, PasswordsNeverShowAndCanBeLeftOut) {
    const MaskCase& c = GetParam();
    EXPECT_EQ(pg::MaskedAddress(c.address), c.masked);
    EXPECT_EQ(pg::AddressWithoutPassword(c.address), c.bare);
    EXPECT_EQ(pg::HasPassword(c.address), std::string(c.address) != c.bare);
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, PgAddressMasking,
    ::testing::Values(
        MaskCase{"postgresql://lab:s3cr%40t@db.lab:5432/readings", "postgresql://lab:****@db.lab:5432/readings",
                 "postgresql://lab@db.lab:5432/readings"},
        MaskCase{"postgres://lab@db/readings", "postgres://lab@db/readings", "postgres://lab@db/readings"},
        MaskCase{"postgresql://db/readings?user=lab&password=pw&sslmode=require",
                 "postgresql://db/readings?user=lab&password=****&sslmode=require",
                 "postgresql://db/readings?user=lab&sslmode=require"},
        MaskCase{"postgresql://db/readings?password=pw", "postgresql://db/readings?password=****",
                 "postgresql://db/readings"},
        MaskCase{"host=db user=lab password='it is secret' dbname=r", "host=db user=lab password=**** dbname=r",
                 "host=db user=lab dbname=r"},
        MaskCase{"postgresql://lab:a:b@db/x", "postgresql://lab:****@db/x", "postgresql://lab@db/x"}));

TEST(PgAddress, MessagesLoseThePasswordLibpqQuotes) {
    // libpq quotes a URL part it cannot decode, password and all.
    const std::string address = "postgresql://lab:pa%zzss@db/x";
    std::string error;
    ASSERT_FALSE(pg::CheckAddress(address, error));
    EXPECT_NE(error.find("pa%zzss"), std::string::npos) << "libpq no longer quotes it: " << error;
    EXPECT_EQ(pg::HideSecrets(error, address).find("pa%zzss"), std::string::npos);
    EXPECT_EQ(pg::HideSecrets("login of hunter2 failed", "postgresql://u:hunter2@h/d"), "login of **** failed");
    EXPECT_TRUE(pg::CheckAddress("postgresql://u@h:5432/d", error));
}

} // namespace
