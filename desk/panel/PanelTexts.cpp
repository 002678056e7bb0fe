/*
 * Looks up each panel text in the language file by a short id, falling back to its English
 * default. itemText finds a command's menu item text by the item's index in PanelMenuItems.
 */
#include "desk/panel/PanelTexts.h"

#include "desk/app/Folders.h"
#include "desk/app/LanguageText.h"

namespace desk::panel {

const std::string& PanelTexts::itemText(PanelCommand command) const {
    // A command with no menu item gets this empty string.
    static const std::string none;
    for (std::size_t i = 0; i < PanelMenuItems.size(); ++i)
        if (PanelMenuItems[i].command == command) return menuItems[i];
    return none;
}

PanelTexts PanelTextsFor(const std::string& language) {
    const std::string file = LanguageFilePath();
    auto text = [&](const std::string& id, std::string_view english) { return LookupText(file, language, id, english); };
    PanelTexts texts;
    for (std::size_t n = 0; n < PanelMenus.size(); ++n)
        texts.menuTitles[n] = text(std::to_string(n) + "0", PanelMenus[n].english);
    for (std::size_t i = 0; i < PanelMenuItems.size(); ++i) {
        const MenuItemInfo& item = PanelMenuItems[i];
        texts.menuItems[i] = text(std::to_string(item.menu) + std::to_string(item.position), item.english);
    }
    texts.startTip = text("61", "START");
    texts.stopTip = text("62", "STOP");
    texts.setDeviceTip = text("63", "Set Device");
    texts.division = text("51", "Division");
    texts.offset = text("52", "Offset");
    texts.readingSpeed = text("53", "Reading Speed");
    texts.dots = text("54", "Dots");
    return texts;
}

} // namespace desk::panel
