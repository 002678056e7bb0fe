#include "platform/visa/FindExpression.h"

#include <cctype>
#include <regex>

namespace visa {

struct FindExpression::Impl {
    std::regex pattern;
};

namespace {

// Characters that std::regex (ECMAScript) treats specially but the VISA grammar
// takes literally.
bool needsEscapeInEcma(char c) {
    switch (c) {
    case '.': case '^': case '$': case '{': case '}': case '/':
        return true;
    default:
        return false;
    }
}

// Translates the VISA grammar into an ECMAScript pattern; empty on a syntax error.
std::optional<std::string> translate(const std::string& expr) {
    std::string out;
    out.reserve(expr.size() * 2 + 8);
    out += "^(?:";
    int depth = 0;
    bool haveItem = false;  // whether a quantifier has something to apply to
    for (std::size_t i = 0; i < expr.size(); ++i) {
        const char c = expr[i];
        switch (c) {
        case '?':
            out += '.';
            haveItem = true;
            break;
        case '*':
        case '+':
            if (!haveItem) return std::nullopt;
            out += c;
            haveItem = false;  // "a**" is not a valid expression
            break;
        case '\\':
            if (i + 1 >= expr.size()) return std::nullopt;
            ++i;
            if (std::isalnum(static_cast<unsigned char>(expr[i]))) {
                out += expr[i];
            } else {
                out += '\\';
                out += expr[i];
            }
            haveItem = true;
            break;
        case '[': {
            const std::size_t close = expr.find(']', i + 2);  // "[]...]" keeps a literal ']'
            if (close == std::string::npos) return std::nullopt;
            out += '[';
            std::size_t j = i + 1;
            if (expr[j] == '^') { out += '^'; ++j; }
            for (; j < close; ++j) {
                if (expr[j] == '\\' || expr[j] == '[' || expr[j] == ']') out += '\\';
                out += expr[j];
            }
            out += ']';
            i = close;
            haveItem = true;
            break;
        }
        case '(':
            ++depth;
            out += "(?:";
            haveItem = false;
            break;
        case ')':
            if (depth == 0 || !haveItem) return std::nullopt;
            --depth;
            out += ')';
            haveItem = true;
            break;
        case '|':
            out += '|';
            haveItem = false;
            break;
        case '{':
            return std::nullopt;  // attribute clauses are not supported
        default:
            if (needsEscapeInEcma(c) || c == ']') out += '\\';
            out += c;
            haveItem = true;
            break;
        }
    }
    if (depth != 0) return std::nullopt;
    out += ")$";
    return out;
}

} // namespace

std::optional<FindExpression> FindExpression::compile(const std::string& expression) {
    if (expression.empty()) return std::nullopt;
    auto pattern = translate(expression);
    if (!pattern) return std::nullopt;
    try {
        auto impl = std::make_shared<Impl>();
        impl->pattern = std::regex(*pattern, std::regex::ECMAScript | std::regex::icase | std::regex::optimize);
        return FindExpression(std::move(impl));
    } catch (const std::regex_error&) {
        return std::nullopt;
    }
}

bool FindExpression::matches(const std::string& resourceName) const {
    return std::regex_match(resourceName, impl_->pattern);
}

} // namespace visa
