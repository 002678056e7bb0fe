#include "desk/app/LanguageText.h"

#include "desk/app/Folders.h"
#include "platform/profile/Encoding.h"
#include "platform/profile/FileIo.h"
#include "platform/profile/Profile.h"
#include "platform/profile/ProfileText.h"

#include <algorithm>
#include <ctime>
#include <functional>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace desk {

namespace {

std::string& CurrentLanguage() {
    static std::string name;
    return name;
}

// Keys match without regard to ASCII case, like every profile name.
std::string FoldedKey(std::string_view key) {
    std::string folded(key);
    for (char& c : folded)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return folded;
}

// The whole language file, parsed and decoded to UTF-8 once.
struct Catalog {
    struct Section {
        std::string name;
        std::unordered_map<std::string, std::string> texts;  // folded key -> UTF-8 text
    };
    std::vector<Section> sections;  // each name once: the first section of a name wins
    std::unordered_map<std::string, std::size_t> byName;  // folded name -> index in sections

    const Section* find(std::string_view language) const {
        const auto found = byName.find(FoldedKey(language));
        return found == byName.end() ? nullptr : &sections[found->second];
    }
};

Catalog Parse(std::string_view text) {
    Catalog catalog;
    const std::vector<profile::Line> lines = profile::SplitLines(text);
    struct Raw {
        std::string name;
        std::vector<std::pair<std::string_view, std::string_view>> entries;
    };
    std::vector<Raw> raw;
    Raw* current = nullptr;
    for (const profile::Line& line : lines) {
        if (line.kind == profile::LineKind::Section) {
            const std::string_view name = profile::NameOf(text, line);
            // A hash of the folded names keeps a file of many sections linear.
            const bool seen = !catalog.byName.emplace(FoldedKey(name), raw.size()).second;
            current = seen ? nullptr : &raw.emplace_back(Raw{std::string(name), {}});
            continue;
        }
        if (line.kind == profile::LineKind::Entry && current)
            current->entries.emplace_back(profile::NameOf(text, line), profile::ValueOf(text, line));
    }
    for (const Raw& r : raw) {
        Catalog::Section section{r.name, {}};
        // The encoding is a property of the whole section: a short legacy
        // text can happen to be valid UTF-8, a section of them hardly ever.
        const bool utf8 = std::all_of(r.entries.begin(), r.entries.end(),
                                      [](const auto& e) { return profile::IsValidUtf8(e.second); });
        const std::string codePage = utf8 ? std::string() : LegacyCodePageOf(r.name);
        for (const auto& [key, value] : r.entries) {
            std::string decoded = utf8 ? std::string(value) : profile::ConvertToUtf8(value, codePage);
            // emplace keeps the first of two equal keys.
            section.texts.emplace(FoldedKey(key), profile::CutToLength(decoded, kMaxTextLength));
        }
        catalog.sections.push_back(std::move(section));
    }
    return catalog;
}

// One parsed language file, kept until the file changes. Every look-up asks
// the file system for the file's stamp only; the file is read again when the
// stamp differs, and parsed again only when its bytes differ.
class CatalogCache {
public:
    std::shared_ptr<const Catalog> current(const std::string& path) {
        const std::lock_guard lock(mutex_);
        const profile::FileStamp stamp = profile::StampOf(path);
        if (path == path_ && stamp == stamp_ && !racy_) return catalog_;
        const bool samePath = path == path_;
        path_ = path;
        stamp_ = stamp;
        racy_ = false;
        if (!stamp.exists) {
            catalog_.reset();
            return catalog_;
        }
        profile::Loaded loaded = profile::LoadFile(path, kMaxLanguageFileBytes);
        if (loaded.status != profile::LoadStatus::Ok) {
            catalog_.reset();
            return catalog_;
        }
        // A file changed within the file system's timestamp granularity of
        // this read could change again without its stamp moving: compare its
        // bytes on the next look-ups until it has aged.
        racy_ = RecentlyModified(stamp);
        const std::size_t hash = std::hash<std::string>{}(loaded.bytes);
        if (samePath && catalog_ && hash == hash_) return catalog_;
        hash_ = hash;
        catalog_ = std::make_shared<const Catalog>(Parse(loaded.bytes));
        ++parses_;
        return catalog_;
    }

    std::size_t parses() const {
        const std::lock_guard lock(mutex_);
        return parses_;
    }

private:
    static bool RecentlyModified(const profile::FileStamp& stamp) {
        timespec now {};
        ::clock_gettime(CLOCK_REALTIME, &now);
        return now.tv_sec - stamp.modifiedSeconds < 3 && now.tv_sec >= stamp.modifiedSeconds - 1;
    }

    mutable std::mutex mutex_;
    std::string path_;
    profile::FileStamp stamp_;
    bool racy_ = false;
    std::size_t hash_ = 0;
    std::shared_ptr<const Catalog> catalog_;
    std::size_t parses_ = 0;
};

CatalogCache& Cache() {
    static CatalogCache cache;
    return cache;
}

} // namespace

const std::string& LanguageName() { return CurrentLanguage(); }

void SetLanguageName(std::string name) { CurrentLanguage() = std::move(name); }

std::string LegacyCodePageOf(std::string_view language) {
    if (profile::SameName(language, "Chinese(Traditional)")) return "CP950";
    if (profile::SameName(language, "Chinese(Simplify)")) return "CP936";
    return {};
}

std::string LookupText(const std::string& languageFile, std::string_view language,
                       std::string_view id, std::string_view englishDefault) {
    const auto catalog = Cache().current(languageFile);
    if (!catalog) return std::string(englishDefault);
    const Catalog::Section* section = catalog->find(language);
    if (!section) return std::string(englishDefault);
    const auto match = section->texts.find(FoldedKey(profile::TrimBlanks(id)));
    if (match == section->texts.end()) return std::string(englishDefault);
    return match->second;
}

std::string GetText(std::string_view id, std::string_view englishDefault) {
    return LookupText(LanguageFilePath(), LanguageName(), id, englishDefault);
}

std::string FillText(std::string_view text, std::initializer_list<std::string_view> arguments) {
    std::string filled;
    filled.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 1 < text.size() && text[i + 1] >= '1' && text[i + 1] <= '9') {
            const auto n = static_cast<std::size_t>(text[i + 1] - '1');
            if (n < arguments.size()) {
                filled += *(arguments.begin() + n);
                ++i;
                continue;
            }
        }
        filled += text[i];
    }
    return filled;
}

std::size_t LanguageFileParseCount() { return Cache().parses(); }

} // namespace desk
