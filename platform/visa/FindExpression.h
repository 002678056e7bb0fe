#pragma once
// Resource search expressions in the VISA regular-expression grammar:
//   ?  any one character        *  the preceding item zero or more times
//   +  the preceding item one or more times
//   [list] [^list]  character classes with ranges    \  escapes the next character
//   a|b  alternatives           ( )  grouping
// Matching is case-insensitive and covers the whole resource name. A trailing
// attribute clause ("{VI_ATTR_... == ...}") is not supported and makes the
// expression invalid.
#include <memory>
#include <optional>
#include <string>

namespace visa {

class FindExpression {
public:
    // Empty when the expression is not valid.
    static std::optional<FindExpression> compile(const std::string& expression);

    bool matches(const std::string& resourceName) const;

private:
    struct Impl;
    explicit FindExpression(std::shared_ptr<const Impl> impl) : impl_(std::move(impl)) {}
    std::shared_ptr<const Impl> impl_;
};

} // namespace visa
