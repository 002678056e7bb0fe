#include "platform/visa/FindExpression.h"

#include <bitset>
#include <utility>
#include <vector>

namespace visa {

namespace {

// An expression compiles to a small program of character tests and forks,
// run over the name by keeping the set of steps it can be at (a Thompson
// automaton): linear in the name however the expression nests, and compiled
// in one pass, as a meter search compiles a few at every start.
struct Program {
    enum class Op { Char, Any, Class, Jump, Fork, Match };
    struct Step {
        Op op = Op::Match;
        unsigned char ch = 0;  // Char: in lower case
        int set = -1;          // Class: index into sets
        int next = -1;         // where to go after a character, or the jump's or fork's first way
        int other = -1;        // Fork: the second way
    };
    std::vector<Step> steps;
    std::vector<std::bitset<256>> sets;  // the classes, with both cases and negation folded in
    int start = 0;
};

using Op = Program::Op;

// Deeper nesting is refused rather than risking the stack on a pasted text.
constexpr int kMaxNesting = 256;

// Names match without regard to ASCII case.
unsigned char folded(unsigned char c) { return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c - 'A' + 'a') : c; }
unsigned char raised(unsigned char c) { return c >= 'a' && c <= 'z' ? static_cast<unsigned char>(c - 'a' + 'A') : c; }

// Whether `expr` is well formed: a quantifier needs an item before it and
// takes no second one, "(" needs its ")" with something before that in the
// last alternative ("()" and "(a|)" are errors, "(a*)" is not), "\" escapes a
// character, a list needs its "]", and attribute clauses ("{...}") are not
// supported. Ranges in lists are checked while compiling.
bool WellFormed(const std::string& expr) {
    int depth = 0;
    bool haveItem = false;     // whether a quantifier has something to apply to
    bool haveSomething = false;  // whether the alternative so far holds anything
    for (std::size_t i = 0; i < expr.size(); ++i) {
        switch (expr[i]) {
        case '*':
        case '+':
            if (!haveItem) return false;
            haveItem = false;
            break;
        case '\\':
            if (++i >= expr.size()) return false;
            haveItem = haveSomething = true;
            break;
        case '[': {
            const std::size_t close = expr.find(']', i + 2);  // "[]...]" holds a literal ']'
            if (close == std::string::npos) return false;
            i = close;
            haveItem = haveSomething = true;
            break;
        }
        case '(':
            if (++depth > kMaxNesting) return false;
            haveItem = haveSomething = false;
            break;
        case ')':
            if (depth == 0 || !haveSomething) return false;
            --depth;
            haveItem = haveSomething = true;
            break;
        case '|':
            haveItem = haveSomething = false;
            break;
        case '{':
            return false;
        default:  // '?' and every literal character
            haveItem = haveSomething = true;
            break;
        }
    }
    return depth == 0;
}

// Recursive descent over a well-formed expression, building the program from
// fragments: a fragment's first step, and the ways out of it still to be
// pointed at whatever follows.
class Compiler {
public:
    Compiler(const std::string& text, Program& out) : text_(text), out_(out) {}

    bool compile() {
        const Fragment whole = alternation();
        if (!ok_) return false;
        point(whole.exits, emit({Op::Match}));
        out_.start = whole.first;
        return true;
    }

private:
    struct Exit {
        int step;
        bool other;  // the fork's second way rather than `next`
    };
    struct Fragment {
        int first = -1;
        std::vector<Exit> exits;
    };

    int emit(Program::Step step) {
        out_.steps.push_back(step);
        return static_cast<int>(out_.steps.size()) - 1;
    }
    void point(const std::vector<Exit>& exits, int target) {
        for (const Exit& e : exits) {
            Program::Step& s = out_.steps[static_cast<std::size_t>(e.step)];
            (e.other ? s.other : s.next) = target;
        }
    }
    Fragment single(Program::Step step) {
        const int at = emit(step);
        return {at, {{at, false}}};
    }
    bool peekIs(char c) const { return at_ < text_.size() && text_[at_] == c; }

    Fragment alternation() {
        Fragment f = sequence();
        while (ok_ && peekIs('|')) {
            ++at_;
            Fragment g = sequence();
            const int fork = emit({Op::Fork, 0, -1, f.first, g.first});
            f.exits.insert(f.exits.end(), g.exits.begin(), g.exits.end());
            f.first = fork;
        }
        return f;
    }

    Fragment sequence() {
        Fragment f;
        while (ok_ && at_ < text_.size() && !peekIs('|') && !peekIs(')')) {
            Fragment item = quantified();
            if (f.first < 0) {
                f = std::move(item);
            } else {
                point(f.exits, item.first);
                f.exits = std::move(item.exits);
            }
        }
        if (f.first < 0) return single({Op::Jump});  // an empty alternative
        return f;
    }

    Fragment quantified() {
        Fragment item = atom();
        if (!peekIs('*') && !peekIs('+')) return item;
        const bool once = text_[at_++] == '+';
        // After the item: back to it, or on.
        const int fork = emit({Op::Fork, 0, -1, item.first, -1});
        point(item.exits, fork);
        return {once ? item.first : fork, {{fork, true}}};
    }

    Fragment atom() {
        const char c = text_[at_++];
        switch (c) {
        case '?':
            return single({Op::Any});
        case '\\':
            return literal(text_[at_++]);
        case '[':
            return list();
        case '(': {
            Fragment inner = alternation();
            ++at_;  // the ')' the expression is known to have
            return inner;
        }
        default:
            return literal(c);
        }
    }

    Fragment literal(char c) { return single({Op::Char, folded(static_cast<unsigned char>(c))}); }

    // [list] or [^list]: characters and ranges such as 0-9, all literal; the
    // list runs to the first ']' after its first character.
    Fragment list() {
        const std::size_t close = text_.find(']', at_ + 1);
        std::size_t j = at_;
        const bool negated = text_[j] == '^';
        if (negated) ++j;
        std::bitset<256> set;
        while (j < close) {
            const auto from = static_cast<unsigned char>(text_[j]);
            if (j + 2 < close && text_[j + 1] == '-') {
                const auto to = static_cast<unsigned char>(text_[j + 2]);
                if (to < from) {
                    ok_ = false;  // a range running backwards
                    return {};
                }
                for (unsigned v = from; v <= to; ++v) set.set(v);
                j += 3;
            } else {
                set.set(from);
                ++j;
            }
        }
        for (unsigned v = 'a'; v <= 'z'; ++v) {
            if (set.test(v) || set.test(raised(static_cast<unsigned char>(v)))) {
                set.set(v);
                set.set(raised(static_cast<unsigned char>(v)));
            }
        }
        if (negated) set.flip();
        at_ = close + 1;
        out_.sets.push_back(set);
        return single({Op::Class, 0, static_cast<int>(out_.sets.size()) - 1});
    }

    const std::string& text_;
    Program& out_;
    std::size_t at_ = 0;
    bool ok_ = true;
};

// Adds `from` and every step reached from it without reading a character.
void Follow(const Program& program, int from, unsigned generation, std::vector<unsigned>& seen,
            std::vector<int>& into, std::vector<int>& pending) {
    pending.push_back(from);
    while (!pending.empty()) {
        const int at = pending.back();
        pending.pop_back();
        if (seen[static_cast<std::size_t>(at)] == generation) continue;
        seen[static_cast<std::size_t>(at)] = generation;
        const Program::Step& s = program.steps[static_cast<std::size_t>(at)];
        if (s.op == Op::Jump) {
            pending.push_back(s.next);
        } else if (s.op == Op::Fork) {
            pending.push_back(s.other);
            pending.push_back(s.next);
        } else {
            into.push_back(at);
        }
    }
}

} // namespace

struct FindExpression::Impl {
    Program program;
};

std::optional<FindExpression> FindExpression::compile(const std::string& expression) {
    if (expression.empty() || !WellFormed(expression)) return std::nullopt;
    auto impl = std::make_shared<Impl>();
    if (!Compiler(expression, impl->program).compile()) return std::nullopt;
    return FindExpression(std::move(impl));
}

bool FindExpression::matches(const std::string& resourceName) const {
    const Program& program = impl_->program;
    std::vector<unsigned> seen(program.steps.size(), 0);
    std::vector<int> current, next, pending;
    unsigned generation = 1;
    Follow(program, program.start, generation, seen, current, pending);
    for (const char byte : resourceName) {
        const auto c = static_cast<unsigned char>(byte);
        ++generation;
        next.clear();
        for (const int at : current) {
            const Program::Step& s = program.steps[static_cast<std::size_t>(at)];
            const bool takes = (s.op == Op::Any) || (s.op == Op::Char && s.ch == folded(c)) ||
                               (s.op == Op::Class && program.sets[static_cast<std::size_t>(s.set)].test(c));
            if (takes) Follow(program, s.next, generation, seen, next, pending);
        }
        current.swap(next);
        if (current.empty()) return false;
    }
    for (const int at : current)
        if (program.steps[static_cast<std::size_t>(at)].op == Op::Match) return true;
    return false;
}

} // namespace visa
