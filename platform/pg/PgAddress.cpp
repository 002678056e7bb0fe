/*
 * Finds passwords in a server address and masks them, removes them or scrubs them from messages.
 * replaceUrlPassword handles a URL's user part, and replacePasswordKeys handles "password=" keys
 * in a URL query or in key=value text; both can collect the values they replace. MaskedAddress and
 * AddressWithoutPassword run the two in turn. HideSecrets gathers every form plus the value libpq
 * parses and replaces each occurrence in a message.
 */
#include "platform/pg/PgAddress.h"

#include "platform/pg/PgClient.h"

#include <algorithm>
#include <cctype>
#include <string_view>
#include <vector>

namespace pg {

namespace {

bool isUrl(std::string_view address) {
    return address.starts_with("postgresql://") || address.starts_with("postgres://");
}

// Where the user part of a URL ends ('@'), or npos when there is none.
std::size_t userInfoEnd(std::string_view address, std::size_t start) {
    const std::size_t stop = address.find_first_of("/?", start);
    const std::size_t at = address.rfind('@', stop == std::string_view::npos ? address.size() : stop);
    return at == std::string_view::npos || at < start ? std::string_view::npos : at;
}

// Replaces the value of every "password=" key, in a URL's query or in the
// "key=value" form, by `replacement` (an empty replacement drops the key).
std::string replacePasswordKeys(std::string text, const std::string& replacement, bool url,
                                std::vector<std::string>* found = nullptr) {
    std::size_t pos = 0;
    while ((pos = text.find("password", pos)) != std::string::npos) {
        // A match counts only as a whole key, at the text's start or after '?', '&' or whitespace,
        // so "oldpassword=x" is left alone.
        const bool atKeyStart = pos == 0 || text[pos - 1] == '?' || text[pos - 1] == '&' ||
                                std::isspace(static_cast<unsigned char>(text[pos - 1]));
        std::size_t eq = pos + 8;
        while (!url && eq < text.size() && text[eq] == ' ') ++eq;
        if (!atKeyStart || eq >= text.size() || text[eq] != '=') {
            pos += 8;
            continue;
        }
        std::size_t valueStart = eq + 1;
        while (!url && valueStart < text.size() && text[valueStart] == ' ') ++valueStart;
        std::size_t valueEnd = valueStart;
        if (url) {
            valueEnd = text.find('&', valueStart);
            if (valueEnd == std::string::npos) valueEnd = text.size();
        } else if (valueStart < text.size() && text[valueStart] == '\'') {
            valueEnd = valueStart + 1;
            while (valueEnd < text.size() && text[valueEnd] != '\'') valueEnd += text[valueEnd] == '\\' ? 2 : 1;
            valueEnd = std::min(valueEnd + 1, text.size());
        } else {
            while (valueEnd < text.size() && !std::isspace(static_cast<unsigned char>(text[valueEnd]))) ++valueEnd;
        }
        // found receives the raw text, with quotes or URL %-escapes included.
        if (found) found->push_back(text.substr(valueStart, valueEnd - valueStart));
        if (replacement.empty()) {
            // Drop "password=...", with the separator that joined it.
            std::size_t from = pos, to = valueEnd;
            // Drops the following '&', or else the preceding one, so "?password=x&sslmode=y"
            // becomes "?sslmode=y" and "?a=1&password=x" becomes "?a=1".
            if (url && to < text.size() && text[to] == '&') ++to;
            else if (url && from > 0 && text[from - 1] == '&') --from;
            else if (!url && to < text.size() && text[to] == ' ') ++to;
            text.erase(from, to - from);
            if (url && !text.empty() && text.back() == '?') text.pop_back();
            pos = from;
        } else {
            text.replace(valueStart, valueEnd - valueStart, replacement);
            pos = valueStart + replacement.size();
        }
    }
    return text;
}

std::string replaceUrlPassword(std::string address, const std::string& replacement,
                               std::vector<std::string>* found = nullptr) {
    // Callers here pass only URLs, so "://" is present and start falls just after the scheme.
    const std::size_t start = address.find("://") + 3;
    const std::size_t at = userInfoEnd(address, start);
    if (at == std::string::npos) return address;
    const std::size_t colon = address.find(':', start);
    if (colon == std::string::npos || colon > at) return address;
    if (found) found->push_back(address.substr(colon + 1, at - colon - 1));
    // An empty replacement erases the colon too, leaving "u@host".
    if (replacement.empty()) address.erase(colon, at - colon);
    else address.replace(colon + 1, at - colon - 1, replacement);
    return address;
}

} // namespace

bool CheckAddress(const std::string& address, std::string& error) {
    if (address.empty()) {
        error = "no server address was given";
        return false;
    }
    const ClientCalls* pq = Client(&error);
    if (!pq) return false;
    char* message = nullptr;
    PQconninfoOption* options = pq->conninfoParse(address.c_str(), &message);
    if (!options) {
        error = message ? message : "the address cannot be read";
        while (!error.empty() && (error.back() == '\n' || error.back() == ' ')) error.pop_back();
        if (message) pq->freemem(message);
        return false;
    }
    pq->conninfoFree(options);
    return true;
}

std::string MaskedAddress(const std::string& address) {
    const bool url = isUrl(address);
    std::string masked = url ? replaceUrlPassword(address, "****") : address;
    return replacePasswordKeys(std::move(masked), "****", url);
}

std::string AddressWithoutPassword(const std::string& address) {
    const bool url = isUrl(address);
    std::string bare = url ? replaceUrlPassword(address, "") : address;
    return replacePasswordKeys(std::move(bare), "", url);
}

std::string HideSecrets(std::string message, const std::string& address) {
    std::vector<std::string> secrets;
    const bool url = isUrl(address);
    if (url) replaceUrlPassword(address, "****", &secrets);
    replacePasswordKeys(address, "****", url, &secrets);
    // The password as libpq reads it (decoded from the URL's %-escapes).
    const ClientCalls* pq = Client();
    // Parsing yields the password as libpq sees it; this is skipped when the library cannot be
    // loaded, and the textual forms found above still apply.
    if (PQconninfoOption* options = pq ? pq->conninfoParse(address.c_str(), nullptr) : nullptr) {
        for (PQconninfoOption* o = options; o->keyword; ++o)
            if (std::string_view(o->keyword) == "password" && o->val && *o->val) secrets.emplace_back(o->val);
        pq->conninfoFree(options);
    }
    for (const std::string& secret : secrets) {
        if (secret.empty()) continue;
        std::size_t pos = 0;
        while ((pos = message.find(secret, pos)) != std::string::npos) {
            message.replace(pos, secret.size(), "****");
            // Continues after the inserted "****", so a secret such as "*" cannot keep matching
            // the mask.
            pos += 4;
        }
    }
    return message;
}

// True exactly when removing passwords changes the text, so a URL user password or any "password="
// key counts, even an empty one.
bool HasPassword(const std::string& address) { return AddressWithoutPassword(address) != address; }

} // namespace pg
