/*
 * Finds the argument spans of every function call in a formula, skipping quoted text. It moves the
 * longest argument into a new helper name, again and again, until the formula fits or no move
 * would shorten it. Each helper is split the same way, with a name check that also treats the main
 * name, the helpers already made and the helper itself as taken, so generated names do not
 * collide.
 */
#include "platform/sheet/NameSplit.h"

#include <cctype>

namespace sheet {

namespace {

struct Span {
    std::size_t begin = 0, end = 0;  // [begin, end)
};

// Every argument of every function call, with its surrounding blanks cut.
std::vector<Span> ArgumentSpans(const std::string& f) {
    std::vector<Span> spans;
    // Every "(" is pushed, but only one directly after a name character counts as a call, so
    // commas inside plain grouping parentheses do not split arguments.
    struct Open {
        bool call;
        std::size_t argStart;
    };
    std::vector<Open> stack;
    auto push = [&](std::size_t begin, std::size_t end) {
        while (begin < end && f[begin] == ' ') ++begin;
        while (end > begin && f[end - 1] == ' ') --end;
        if (end > begin) spans.push_back({begin, end});
    };
    for (std::size_t i = 0; i < f.size(); ++i) {
        const char c = f[i];
        if (c == '"' || c == '\'') {
            std::size_t j = i + 1;
            while (j < f.size() && !(f[j] == c && (j + 1 >= f.size() || f[j + 1] != c))) j += (f[j] == c ? 2 : 1);
            i = j;
            continue;
        }
        if (c == '(') {
            const bool call = i > 0 && (std::isalnum(static_cast<unsigned char>(f[i - 1])) || f[i - 1] == '_' ||
                                        f[i - 1] == '.');
            stack.push_back({call, i + 1});
        } else if (c == ',' && !stack.empty() && stack.back().call) {
            push(stack.back().argStart, i);
            stack.back().argStart = i + 1;
        } else if (c == ')' && !stack.empty()) {
            // An empty argument list, as in "f()", gives an empty span, and push drops it.
            if (stack.back().call) push(stack.back().argStart, i);
            stack.pop_back();
        }
    }
    return spans;
}

}  // namespace

std::vector<DefinedFormula> SplitLongFormula(const DefinedFormula& name, const std::string& sheetPrefix,
                                             std::size_t limit,
                                             const std::function<bool(const std::string&)>& taken) {
    std::vector<DefinedFormula> out;
    DefinedFormula main = name;
    int next = 1;
    while (main.formula.size() > limit) {
        std::string helper;
        // next carries over between rounds, so helpers are numbered Name_1, Name_2, and so on,
        // skipping any numbers that are taken.
        do helper = name.name + "_" + std::to_string(next++);
        while (taken(helper));
        const std::string ref = sheetPrefix + helper;
        Span best;
        for (const Span& s : ArgumentSpans(main.formula))
            if (s.end - s.begin > best.end - best.begin) best = s;
        // Moving it out must shorten the formula, or nothing more can be done.
        if (best.end - best.begin <= ref.size()) break;
        DefinedFormula part{helper, "=" + main.formula.substr(best.begin, best.end - best.begin)};
        main.formula = main.formula.substr(0, best.begin) + ref + main.formula.substr(best.end);
        // The helper itself may still be too long.
        for (auto& h : SplitLongFormula(part, sheetPrefix, limit, [&](const std::string& n) {
                 if (taken(n) || n == name.name) return true;
                 for (const auto& o : out)
                     if (o.name == n) return true;
                 // The helper's own name counts as taken even though it is not in out yet.
                 return n == part.name;
             }))
            out.push_back(std::move(h));
    }
    // The shortened main formula goes last, after every helper it refers to.
    out.push_back(std::move(main));
    return out;
}

}  // namespace sheet
