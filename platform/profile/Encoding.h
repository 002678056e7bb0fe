#pragma once
// Profile files are UTF-8, but older language files hold Chinese sections in
// the legacy double-byte code pages (Big5/CP950, GBK/CP936). These helpers
// turn such bytes into UTF-8 with the system's iconv.
#include <string>
#include <string_view>

namespace profile {

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool IsValidUtf8(std::string_view bytes);

// bytes converted from codePage (an iconv name such as "CP950" or "GBK") to
// UTF-8. Bytes that are not valid in the code page become U+FFFD. An empty or
// unknown code page converts nothing: valid UTF-8 is kept and every other
// byte becomes U+FFFD, so the result is always valid UTF-8.
std::string ConvertToUtf8(std::string_view bytes, const std::string& codePage);

// bytes unchanged when they are valid UTF-8, else ConvertToUtf8.
std::string DecodeToUtf8(std::string_view bytes, const std::string& codePage);

} // namespace profile
