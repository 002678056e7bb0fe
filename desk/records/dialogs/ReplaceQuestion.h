#pragma once
#include <string>

namespace desk {

// "<path> already exists." and "Do you want to replace it?" on two lines, in
// the user's language: asked where the name written is not the one the file
// dialog saw (a suffix was added), so the dialog could not ask.
std::string ReplaceQuestion(const std::string& path);

} // namespace desk
