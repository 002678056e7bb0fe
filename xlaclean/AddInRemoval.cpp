#include "xlaclean/AddInRemoval.h"

#include <algorithm>
#include <cctype>

namespace xlaclean {
namespace {

std::string Capitals(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

} // namespace

std::unique_ptr<sheet::Application> StartSpreadsheet(const std::filesystem::path& profile) {
    sheet::ApplicationOptions options;
    options.profile = profile;
    auto application = std::make_unique<sheet::Application>(std::move(options));
    // The application is only usable when its own state can be read.
    application->CommandBars().Count();
    return application;
}

RemovalCount RemoveAddIn(sheet::Application& application) {
    RemovalCount removed;
    application.SetVisible(false);
    // Each is one change of the profile, whatever the number of bars or
    // add-ins in it: a change per bar made a large profile take minutes. An
    // add-in counts as removed only when it was installed, so a second run
    // removes nothing.
    removed.commandBars = application.CommandBars().DeleteWhere(
        [](const std::string& name) { return Capitals(name) == kAddInBarName; });
    removed.addIns = application.AddIns().UninstallWhere(
        [](const std::string& name) { return Capitals(name) == kAddInFileName; });
    return removed;
}

} // namespace xlaclean
