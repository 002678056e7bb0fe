#pragma once
// Server addresses as users give them: a "postgresql://" URL or libpq's
// "key=value" form. Passwords never reach a message: every text that shows an
// address shows it masked.
#include <string>

namespace pg {

// Whether libpq can read the address; `error` says why not.
bool CheckAddress(const std::string& address, std::string& error);

// The address with any password replaced by "****" (in the URL's user part,
// a "password=" query parameter or a "password=" key).
std::string MaskedAddress(const std::string& address);

// The address without its password, for keeping in a settings file: the
// password then comes from ~/.pgpass or PGPASSWORD, as libpq looks for it.
std::string AddressWithoutPassword(const std::string& address);

// `message` with every password the address carries replaced by "****":
// libpq quotes parts of an address it cannot read.
std::string HideSecrets(std::string message, const std::string& address);

// Whether the address carries a password.
bool HasPassword(const std::string& address);

} // namespace pg
