#pragma once
// The panel's translatable texts in one language: menu titles and items,
// toolbar tooltips and the graph's labels.
#include "desk/panel/PanelCommands.h"

#include <array>
#include <string>

namespace desk::panel {

struct PanelTexts {
    std::array<std::string, PanelMenus.size()> menuTitles;
    std::array<std::string, PanelMenuItems.size()> menuItems;  // in PanelMenuItems order
    // Tooltips keep their whole text, however long a translation is.
    std::string startTip, stopTip, setDeviceTip;
    std::string division, offset, readingSpeed, dots;

    const std::string& itemText(PanelCommand command) const;
};

// The texts of section `language` of the language file, with the English
// defaults where the file, the section or a key is missing.
PanelTexts PanelTextsFor(const std::string& language);

} // namespace desk::panel
