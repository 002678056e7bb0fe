#pragma once
// Names the server compares without regard to letter case.
#include <algorithm>
#include <cctype>
#include <string>

namespace cellpump {

inline std::string Capitals(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

} // namespace cellpump
