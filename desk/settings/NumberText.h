#pragma once
// Numbers in the texts exchanged with the meters and shown in the coefficient
// boxes. Everything here ignores the user's locale: the meters always write a
// decimal point, and Qt switches the C library to the user's locale.
#include "desk/app/NumberText.h"

#include <optional>
#include <string>
#include <string_view>

namespace desk::settings {

// Replies are read with desk::TextToNumber and numbers written with
// desk::FormatFixed (desk/app/NumberText.h).

// The whole text of an edit box as a number: blanks around it are allowed,
// anything else is not. nullopt for an empty box, "abc", "1.5x", inf or nan.
std::optional<double> ParseNumberBox(std::string_view text);

// How a number is written back into an edit box: up to 15 significant digits
// ("0.00385", "100", "-1e-05").
std::string FormatNumberBox(double value);

} // namespace desk::settings
