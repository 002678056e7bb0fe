/*
 * Breaks one program message into units, and each unit into a header and parameters.
 * splitOutsideQuotes is the shared scanner: it cuts at ';' for units and at ',' for parameters,
 * skipping separators inside either kind of quote. parseProgramUnit then strips the '?', '*' or
 * ':' markers, checks and upper-cases each header node, and passes every parameter to
 * parseParameter, which decodes quoted strings. Any malformed piece throws ScpiError.
 */
#include "sim/model/ProgramMessage.h"

#include "sim/model/ScpiError.h"
#include "sim/model/ScpiText.h"

namespace sim {

namespace {

bool isQuote(char c) { return c == '"' || c == '\''; }

bool isHeaderChar(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// Splits text at separator characters that are not inside a quoted string.
// A doubled quote inside a string toggles twice and so stays inside.
std::vector<std::string_view> splitOutsideQuotes(std::string_view text, char separator)
{
    std::vector<std::string_view> parts;
    // 0 means outside a string. Otherwise it holds the quote that opened the string, so the other
    // kind of quote inside a string is plain text.
    char openQuote = 0;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (openQuote != 0) {
            if (c == openQuote)
                openQuote = 0;
        } else if (isQuote(c)) {
            openQuote = c;
        } else if (c == separator) {
            parts.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    // The tail after the last separator is always pushed, so "A;" yields "A" plus an empty part,
    // and empty input yields one empty part.
    parts.push_back(text.substr(start));
    return parts;
}

Parameter parseParameter(std::string_view raw)
{
    const std::string_view text = trim(raw);
    if (text.empty())
        throw ScpiError{scpi_error::SyntaxError};
    Parameter parameter;
    // An unquoted parameter may not hold a quote anywhere; for example, abc"d throws.
    if (!isQuote(text.front())) {
        for (char c : text)
            if (isQuote(c))
                throw ScpiError{scpi_error::InvalidStringData};
        parameter.text = std::string(text);
        return parameter;
    }
    const char quote = text.front();
    std::string contents;
    std::size_t i = 1;
    bool closed = false;
    while (i < text.size()) {
        if (text[i] == quote) {
            if (i + 1 < text.size() && text[i + 1] == quote) {
                contents += quote;
                i += 2;
                continue;
            }
            closed = true;
            ++i;
            break;
        }
        contents += text[i];
        ++i;
    }
    // The closing quote must end the trimmed text, so 'ab'c and an unterminated 'ab both throw. A
    // doubled quote decodes to one, so 'it''s' becomes it's.
    if (!closed || i != text.size())
        throw ScpiError{scpi_error::InvalidStringData};
    parameter.text = std::string(trim(contents));
    parameter.quoted = true;
    return parameter;
}

} // namespace

std::vector<std::string_view> splitProgramUnits(std::string_view message)
{
    std::vector<std::string_view> units;
    for (std::string_view unit : splitOutsideQuotes(message, ';'))
        if (!trim(unit).empty())
            units.push_back(unit);
    return units;
}

ProgramUnit parseProgramUnit(std::string_view unit)
{
    const std::string_view text = trim(unit);
    std::size_t headerEnd = 0;
    while (headerEnd < text.size() && !isBlank(text[headerEnd]))
        ++headerEnd;
    std::string_view header = text.substr(0, headerEnd);
    const std::string_view rest = trim(text.substr(headerEnd));

    ProgramUnit parsed;
    if (!header.empty() && header.back() == '?') {
        parsed.query = true;
        header.remove_suffix(1);
    }
    if (!header.empty() && header.front() == '*') {
        parsed.common = true;
        header.remove_prefix(1);
    } else if (!header.empty() && header.front() == ':') {
        parsed.absolute = true;
        header.remove_prefix(1);
    }
    if (header.empty())
        throw ScpiError{scpi_error::SyntaxError};

    std::size_t start = 0;
    // i runs one past the end so that the last node is emitted. "VOLT:DC:RANG" gives VOLT, DC and
    // RANG, while "VOLT::DC", a trailing ':' or a ':' inside a common header throws.
    for (std::size_t i = 0; i <= header.size(); ++i) {
        if (i < header.size() && header[i] != ':') {
            if (!isHeaderChar(header[i]))
                throw ScpiError{scpi_error::SyntaxError};
            continue;
        }
        if (i == start || (parsed.common && i != header.size()))
            throw ScpiError{scpi_error::SyntaxError};
        parsed.nodes.push_back(toUpper(header.substr(start, i - start)));
        start = i + 1;
    }

    if (!rest.empty())
        for (std::string_view raw : splitOutsideQuotes(rest, ','))
            parsed.parameters.push_back(parseParameter(raw));
    return parsed;
}

} // namespace sim
