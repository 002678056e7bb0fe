/*
 * Evaluates a formula by recursive descent, from comparison through addition, multiplication and
 * unary signs down to primary items. The result is a Value that is a number, a boolean, a
 * reference to a block of cells on a worksheet, or an error. EvaluateReference converts R1C1 text
 * to A1, runs an Evaluator at depth 0 and keeps only a reference result. A defined name is
 * evaluated by a nested Evaluator on the name's sheet, one level deeper. AreaFormula writes an
 * area back in absolute A1 form with the sheet's formula name.
 */
#include "platform/sheet/FormulaEval.h"

#include "platform/sheet/AutomationError.h"
#include "platform/sheet/Constants.h"
#include "platform/sheet/Workbook.h"
#include "platform/sheet/Worksheet.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

namespace sheet {

namespace {

// The default kind is Error, so Err() is just a default Value. Booleans keep 1 or 0 in number so
// that arithmetic and comparison can use them.
struct Value {
    enum class Kind { Number, Boolean, Ref, Error } kind = Kind::Error;
    double number = 0;
    SheetArea ref;
};

Value Err() { return {}; }
Value Num(double x) {
    Value v;
    v.kind = Value::Kind::Number;
    v.number = x;
    return v;
}
Value Bool(bool b) {
    Value v;
    v.kind = Value::Kind::Boolean;
    v.number = b ? 1 : 0;
    return v;
}

class Evaluator {
public:
    Evaluator(Worksheet& context, std::string text, int depth) : ctx_(context), s_(std::move(text)), depth_(depth) {}

    // The whole text must be used up: with input like "A1 B2", the leftover "B2" turns the result
    // into an error.
    Value Run() {
        if (!s_.empty() && s_[0] == '=') pos_ = 1;
        Value v = Comparison();
        Skip();
        return pos_ == s_.size() ? v : Err();
    }

private:
    void Skip() {
        while (pos_ < s_.size() && s_[pos_] == ' ') ++pos_;
    }
    // Eat compares text literally after skipping spaces, so a longer token has to be tried before
    // any token that is its prefix.
    bool Eat(const char* tok) {
        Skip();
        const std::size_t n = std::char_traits<char>::length(tok);
        if (s_.compare(pos_, n, tok) == 0) {
            pos_ += n;
            return true;
        }
        return false;
    }

    // A reference counts as a number only when it is one cell: an empty or missing cell reads as
    // 0, text fails, and "B2:B3" fails.
    bool ToNumber(const Value& v, double& out) {
        switch (v.kind) {
        case Value::Kind::Number:
        case Value::Kind::Boolean: out = v.number; return true;
        case Value::Kind::Ref: {
            const AreaRef& a = v.ref.area;
            if (a.first.row != a.last.row || a.first.column != a.last.column) return false;
            const Cell* c = v.ref.sheet->CellAt(a.first.row, a.first.column);
            if (!c || c->value.IsEmpty()) {
                out = 0;
                return true;
            }
            if (c->value.IsText()) return false;
            out = c->value.number();
            return true;
        }
        default: return false;
        }
    }

    Value Comparison() {
        Value a = Additive();
        // "<=", ">=" and "<>" come first so that "<=" is not read as "<" followed by "=".
        static const char* ops[] = {"<=", ">=", "<>", "<", ">", "="};
        for (const char* op : ops) {
            if (Eat(op)) {
                Value b = Additive();
                double x, y;
                // Only one comparison is read: in "1<2<3" the "<3" is left over, and Run returns
                // an error.
                if (!ToNumber(a, x) || !ToNumber(b, y)) return Err();
                const std::string o = op;
                if (o == "<=") return Bool(x <= y);
                if (o == ">=") return Bool(x >= y);
                if (o == "<>") return Bool(x != y);
                if (o == "<") return Bool(x < y);
                if (o == ">") return Bool(x > y);
                return Bool(x == y);
            }
        }
        return a;
    }

    Value Additive() {
        Value a = Term();
        for (;;) {
            char op = 0;
            if (Eat("+")) op = '+';
            else if (Eat("-")) op = '-';
            else return a;
            Value b = Term();
            double x, y;
            if (!ToNumber(a, x) || !ToNumber(b, y)) return Err();
            // Operators fold left to right: "5-2-1" gives 3 and then 2.
            a = Num(op == '+' ? x + y : x - y);
        }
    }

    Value Term() {
        Value a = Unary();
        for (;;) {
            char op = 0;
            if (Eat("*")) op = '*';
            else if (Eat("/")) op = '/';
            else return a;
            Value b = Unary();
            double x, y;
            // Division by zero gives an error value, not an infinity.
            if (!ToNumber(a, x) || !ToNumber(b, y) || (op == '/' && y == 0)) return Err();
            a = Num(op == '*' ? x * y : x / y);
        }
    }

    Value Unary() {
        // Signs bind tighter than "*" and "/": "-2*3" is (-2)*3.
        if (Eat("-")) {
            Value v = Unary();
            double x;
            return ToNumber(v, x) ? Num(-x) : Err();
        }
        if (Eat("+")) return Unary();
        return Primary();
    }

    Value Primary() {
        Skip();
        if (pos_ >= s_.size()) return Err();
        const char c = s_[pos_];
        if (c == '(') {
            ++pos_;
            Value v = Comparison();
            return Eat(")") ? v : Err();
        }
        // strtod reads as much of a number as it can, including an exponent ("1e3" gives 1000),
        // and pos_ moves to where it stopped.
        if (std::isdigit(static_cast<unsigned char>(c)) || c == '.') {
            char* end = nullptr;
            const double x = std::strtod(s_.c_str() + pos_, &end);
            pos_ = static_cast<std::size_t>(end - s_.c_str());
            return Num(x);
        }
        // A sheet prefix, a function, a name or a cell reference.
        Worksheet* sheet = &ctx_;
        std::string word;
        // Inside a quoted sheet name a doubled quote stands for one: "'O''Brien'!A1" names the
        // sheet O'Brien.
        if (c == '\'') {
            std::string name;
            ++pos_;
            while (pos_ < s_.size()) {
                if (s_[pos_] == '\'') {
                    if (pos_ + 1 < s_.size() && s_[pos_ + 1] == '\'') {
                        name += '\'';
                        pos_ += 2;
                        continue;
                    }
                    break;
                }
                name += s_[pos_++];
            }
            // The closing quote must be followed directly by "!", otherwise the item is an error.
            if (pos_ >= s_.size() || s_.compare(pos_, 2, "'!") != 0) return Err();
            pos_ += 2;
            sheet = ctx_.Parent().FindWorksheet(name);
            if (!sheet) return Err();
            word = Word();
        } else {
            word = Word();
            // An unquoted word directly followed by "!" is a sheet name, as in "Data!B2".
            if (pos_ < s_.size() && s_[pos_] == '!') {
                ++pos_;
                sheet = ctx_.Parent().FindWorksheet(word);
                if (!sheet) return Err();
                word = Word();
            }
        }
        if (word.empty()) return Err();
        Skip();
        // Functions are recognised only without a sheet prefix; after "Data!" a word followed by
        // "(" is looked up as a reference or a name.
        if (pos_ < s_.size() && s_[pos_] == '(' && sheet == &ctx_) return Function(word);
        std::string upper = word;
        for (auto& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        if (upper == "TRUE") return Bool(true);
        if (upper == "FALSE") return Bool(false);
        // A cell or an area.
        std::string refText = word;
        // "B2:B9" becomes one area. When the joined text does not parse, pos_ goes back before
        // ":", and the leftover text makes Run fail.
        if (pos_ < s_.size() && s_[pos_] == ':') {
            const std::size_t save = pos_;
            ++pos_;
            const std::string second = Word();
            if (ParseA1(word + ":" + second)) refText = word + ":" + second;
            else pos_ = save;
        }
        if (const auto area = ParseA1(refText)) {
            // An area whose first row or column is 0 is not a block of cells and is refused.
            if (area->first.row == 0 || area->first.column == 0) return Err();
            Value v;
            v.kind = Value::Kind::Ref;
            v.ref = {sheet, *area};
            return v;
        }
        // A defined name of the sheet.
        Name* name = sheet->Names().Find(word);
        // Each nested name adds one level, so a name that refers to itself stops with an error
        // after 32 levels.
        if (!name || depth_ > 32) return Err();
        return Evaluator(*sheet, name->RefersTo(), depth_ + 1).Run();
    }

    // "$" is accepted so absolute references such as "$B$2" read as one word; "." and "\" let
    // defined names through.
    std::string Word() {
        const std::size_t start = pos_;
        while (pos_ < s_.size() && (std::isalnum(static_cast<unsigned char>(s_[pos_])) || s_[pos_] == '_' ||
                                    s_[pos_] == '.' || s_[pos_] == '$' || s_[pos_] == '\\'))
            ++pos_;
        return s_.substr(start, pos_ - start);
    }

    // All arguments are evaluated before the function is chosen. "()" gives no arguments, and any
    // unknown function name gives an error.
    Value Function(const std::string& name) {
        ++pos_;  // (
        std::vector<Value> args;
        Skip();
        if (!Eat(")")) {
            for (;;) {
                args.push_back(Comparison());
                if (Eat(",")) continue;
                if (Eat(")")) break;
                return Err();
            }
        }
        std::string upper = name;
        for (auto& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        if (upper == "IF") {
            if (args.size() < 2 || args.size() > 3) return Err();
            double c;
            if (!ToNumber(args[0], c)) return Err();
            // Any nonzero condition picks the second argument; without a third one a false
            // condition gives FALSE.
            if (c != 0) return args[1];
            return args.size() == 3 ? args[2] : Bool(false);
        }
        if (upper == "OFFSET") {
            if (args.size() < 3 || args.size() > 5 || args[0].kind != Value::Kind::Ref) return Err();
            const AreaRef base = args[0].ref.area;
            double rows, cols;
            if (!ToNumber(args[1], rows) || !ToNumber(args[2], cols)) return Err();
            double height = base.last.row - base.first.row + 1;
            double width = base.last.column - base.first.column + 1;
            if (args.size() > 3 && !ToNumber(args[3], height)) return Err();
            if (args.size() > 4 && !ToNumber(args[4], width)) return Err();
            // Offsets are cut toward zero: OFFSET(B2,1.9,-0.5) moves 1 row and 0 columns, giving
            // B3. Height and width default to the size of the base area.
            const long r1 = base.first.row + std::lround(std::trunc(rows));
            const long c1 = base.first.column + std::lround(std::trunc(cols));
            const long h = std::lround(std::trunc(height));
            const long w = std::lround(std::trunc(width));
            // The moved area must have at least one row and one column and lie wholly within the
            // sheet's row and column limits.
            if (h < 1 || w < 1 || r1 < 1 || c1 < 1 || r1 + h - 1 > kMaxRows || c1 + w - 1 > kMaxColumns) return Err();
            Value v;
            v.kind = Value::Kind::Ref;
            v.ref.sheet = args[0].ref.sheet;
            v.ref.area.first = {static_cast<int>(r1), static_cast<int>(c1)};
            v.ref.area.last = {static_cast<int>(r1 + h - 1), static_cast<int>(c1 + w - 1)};
            return v;
        }
        return Err();
    }

    Worksheet& ctx_;
    std::string s_;
    int depth_;
    std::size_t pos_ = 0;
};

}  // namespace

std::optional<SheetArea> EvaluateReference(Worksheet& context, const std::string& formula) {
    std::string a1;
    try {
        // R1C1ToA1 reports text it cannot convert by throwing AutomationError, and that becomes no
        // result.
        a1 = R1C1ToA1(formula);
    } catch (const AutomationError&) {
        return std::nullopt;
    }
    const Value v = Evaluator(context, a1, 0).Run();
    if (v.kind != Value::Kind::Ref) return std::nullopt;
    return v.ref;
}

std::string AreaFormula(const SheetArea& a) {
    auto cell = [](const CellRef& c) { return "$" + ColumnLetters(c.column) + "$" + std::to_string(c.row); };
    std::string s = a.sheet->FormulaName() + "!" + cell(a.area.first);
    // A single cell gets no ":" part: "Data!$B$2" rather than "Data!$B$2:$B$2".
    if (a.area.first.row != a.area.last.row || a.area.first.column != a.area.last.column) s += ":" + cell(a.area.last);
    return s;
}

}  // namespace sheet
