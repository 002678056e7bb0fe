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

    // Deleting a bar moves the ones behind it down by one; walking from the
    // last bar looks at each exactly once.
    auto bars = application.CommandBars();
    for (int index = bars.Count(); index >= 1; --index) {
        auto bar = bars.Item(index);
        if (Capitals(bar.Name()) != kAddInBarName) continue;
        bar.SetVisible(false);
        bar.Delete();
        ++removed.commandBars;
    }

    auto addIns = application.AddIns();
    const int count = addIns.Count();
    for (int index = 1; index <= count; ++index) {
        auto addIn = addIns.Item(index);
        if (Capitals(addIn.Name()) != kAddInFileName) continue;
        // Counted only when it was installed: a second run removes nothing.
        const bool wasInstalled = addIn.Installed();
        addIn.SetInstalled(false);
        if (wasInstalled) ++removed.addIns;
    }
    return removed;
}

} // namespace xlaclean
