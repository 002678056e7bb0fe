#pragma once
// A record file laid out as records were before time stamps were kept (the
// three reading columns only), with no start yet: a writer opening it keeps
// that layout, so the rows it appends carry no stamp.
#include "platform/db/Connection.h"

#include <gtest/gtest.h>

#include <string>

namespace testing_support {

inline void MakeUnstampedRecordFile(const std::string& path) {
    db::Connection c;
    db::OpenOptions create;
    create.mode = db::OpenMode::Create;
    ASSERT_TRUE(c.open(path, create));
    ASSERT_TRUE(c.execute("CREATE TABLE read(read_value REAL, read_value_2ND REAL, read_time DATETIME)"));
    ASSERT_TRUE(c.execute("CREATE TABLE read_date(r_date DATETIME)"));
}

} // namespace testing_support
