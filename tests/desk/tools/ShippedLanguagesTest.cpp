// The language file the program ships: every text id the program uses, in
// all three languages, in UTF-8.
#include "desk/app/Folders.h"
#include "desk/app/LanguageText.h"
#include "platform/profile/Encoding.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <set>

namespace {

// One row of kTexts: the id a source passes to GetText and the exact text the shipped file must
// hold under that id in its English(U.S) section. An empty english, as for id 156, means the text
// must be empty in every language.
struct Text {
    const char* id;
    const char* english;
};

// Every text id of the program with its English text.
const Text kTexts[] = {
    {"00", "Setting"},
    {"01", "Setting Device"},
    {"02", "Reading manager"},
    {"03", "Setting Scan"},
    {"05", "Refresh"},
    {"10", "Record"},
    {"11", "View Record"},
    {"12", "Chart Record"},
    {"20", "Operation"},
    {"21", "Multiple Readings"},
    {"22", "Run Start"},
    {"23", "Run Stop"},
    {"30", "Tool"},
    {"31", "Command Control"},
    {"40", "Help"},
    {"41", "About"},
    {"51", "Division"},
    {"52", "Offset"},
    {"53", "Reading Speed"},
    {"54", "Dots"},
    {"61", "START"},
    {"62", "STOP"},
    {"63", "Set Device"},
    {"07", "OK"},
    {"09", "Exit"},
    {"95", "Exit"},
    {"71", "DC Voltage"},
    {"72", "DC Current"},
    {"73", "AC Voltage"},
    {"74", "AC Current"},
    {"75", "Resistance(2W)"},
    {"76", "Resistance(4W)"},
    {"77", "Frequency"},
    {"78", "Period"},
    {"79", "Continuity"},
    {"80", "Diode"},
    {"81", "TEMP"},
    {"82", "TCOUPL"},
    {"83", "DC Ratio"},
    {"84", "Device List"},
    {"85", "Setting"},
    {"86", "Function"},
    {"87", "Range"},
    {"88", "Aperture"},
    {"89", "Sensor"},
    {"90", "Resolution"},
    {"91", "Filter"},
    {"92", "Unit"},
    {"93", "Submit"},
    {"94", "Get Multimeter Setting"},
    {"96", "Slow"},
    {"97", "Medium"},
    {"98", "Fast"},
    {"99", "Fast 4 Digits"},
    {"100", "Slow 4 Digits"},
    {"101", "Fast 5 Digits"},
    {"102", "Slow 5 Digits"},
    {"103", "Fast 6 Digits"},
    {"104", "Slow 6 Digits"},
    {"105", "° C"},
    {"106", "° F"},
    {"107", "K"},
    {"210", "CAP"},
    {"108", "Channel"},
    {"109", "Timer"},
    {"110", "Scan count"},
    {"111", "At Time"},
    {"112", "Stop Time"},
    {"113", "PerScan Interval"},
    {"114", "Stop After N scans"},
    {"120", "Reading Mode"},
    {"121", "Single-Device"},
    {"122", "Multi-Device"},
    {"123", "Color Print"},
    {"124", "Change Color"},
    {"125", "Save"},
    {"126", "Device :"},
    {"130", "Record List"},
    {"131", "Refresh"},
    {"132", "Delete Record"},
    {"133", "Record Contents"},
    {"134", "MAX："},
    {"135", "MIN："},
    {"136", "AVG："},
    {"137", "Filter"},
    {"138", "Greater than"},
    {"139", "Less than"},
    {"140", "Range browsing"},
    {"141", "Search"},
    {"142", "Output to CSV"},
    {"150", "Data Quantity："},
    {"151", "Draw"},
    {"152", "Clear"},
    {"153", "Drawing with all"},
    {"154", "Drawing data from"},
    {"155", "to"},
    {"156", ""},
    {"170", "Number of Readings"},
    {"180", "Send String"},
    {"181", "String Received"},
    {"182", "Query"},
    {"183", "Write"},
    {"184", "Read"},
    {"200", "About"},
    {"201", "Language"},
    {"1000", "No Device Connected"},
    {"1001", "Check Device Connection"},
    {"1002", "Select Device"},
    {"1003", "Select Device First"},
    {"1004", "ALPHA range is 0 - 0.01，please re-enter."},
    {"1005", "BETA range is 0 - 1，please re-enter."},
    {"1006", "DELTA range is 0 - 5，please re-enter."},
    {"1007", "R-ZERO range is 10 - 1000，please re-enter."},
    {"1008", "A4 range is (-1) - 1，please re-enter."},
    {"1009", "B4 range is (-1) - 1，please re-enter."},
    {"1010", "A7 range is (-1) - 1，please re-enter."},
    {"1011", "B7 range is (-1) - 1，please re-enter."},
    {"1012", "C7 range is (-1) - 1，please re-enter."},
    {"1013", "Please select a record."},
    {"1014", "The record has been selected, please select a different record."},
    {"1020", "No data in file"},
    {"1021", "Are you sure you want to delete this record?"},
    {"1022", "Please input a valid value."},
    {"1023", "Please narrow the searching range."},
    {"1024", "No records were found."},
    {"1027", "Over-range! Please re-enter."},
    {"143", "Output to Excel"},
    {"157", "Save Image\u2026"},
    {"1030", "Output to Excel completed."},
    {"1031", "Cancel"},
    {"1032", "not answering"},
    {"1033", "Stop"},
    {"1034", "Statistics"},
    {"1035", "Reset statistics"},
    {"1040", "%1 is not saved: no record is chosen."},
    {"1041", "%1 is not saved: Record %2 is saved by %3."},
    {"1042", "time-out"},
    {"1043", "link closed"},
    {"1044", "cancelled"},
    {"1045", "no open link to the meter"},
    {"1046", "meter not found"},
    {"1047", "meter in use by another program"},
    {"1048", "transfer error"},
    {"1049", "link error"},
    {"1050", "Details: %1"},
    {"1051", "Waiting for %1\u2026"},
    {"1052", "Searching for meters\u2026"},
    {"1053", "Searching %1\u2026"},
    {"1054", "Opening %1\u2026"},
    {"1055", "no reply from the meter (%1)"},
    {"1056", "Limit test failed: %1 read %2, above the high limit %3"},
    {"1057", "Limit test failed: %1 read %2, below the low limit %3"},
    {"1058", "Meter|Last|Count|Min|Max|Mean|Std dev|OVLD|Fail|Low|High"},
    {"1059", "%1 readings were stored."},
    {"1070", "%1 already exists."},
    {"1071", "Do you want to replace it?"},
    {"1072", "Cannot write the picture %1."},
    {"1073", "Record %1 no longer exists; nothing was written."},
    {"1074", "Keep the run when a meter drops off (search for it again)"},
    {"1075", "Shipping server..."},
    {"1076", "A limit must be a number, not \"%1\""},
    {"1077", "The low limit must not be above the high limit"},
    {"1078", "The limits could not be saved to %1"},
    {"1079", "Shipping server"},
    {"1080", "PostgreSQL server the records are shipped to (postgresql://user@host/database);"},
    {"1081", "empty to stop shipping. A password is not saved: keep it in ~/.pgpass."},
    {"1082", "Please enter an integer between %1 and %2."},
    {"1083", "The meter's reply holds no reading; the run stopped."},
    {"1084", "Please enter an integer."},
    {"1085", "An instrument was found but cannot be used:"},
};

// The "%1" … "%9" markers of a text, sorted, and how many "|" it holds: a
// translation that loses or adds one drops a name from its message or shifts
// every column title.
std::multiset<std::string> Markers(const std::string& text) {
    // A multiset keeps repeats, so a text holding "%1" twice never compares equal to one holding
    // it once. For example, "%1 read %2" gives {"", "%1", "%2"}, where the empty string stands for
    // zero bars.
    std::multiset<std::string> markers;
    // Testing i + 1 < size keeps text[i + 1] in range. For an empty text the loop never runs, and
    // a lone '%' at the end is skipped. Only one digit after '%' is taken, so "%10" counts as
    // "%1".
    for (std::size_t i = 0; i + 1 < text.size(); ++i)
        if (text[i] == '%' && text[i + 1] >= '1' && text[i + 1] <= '9') markers.insert(text.substr(i, 2));
    // The bar count is stored as one string of that many '|' and is inserted even when it is zero,
    // so every result has exactly one bar element. "Meter|…|High" has ten bars and gives
    // "||||||||||". A translation with nine bars gives a different element, and the sets differ.
    markers.insert(std::string(static_cast<std::size_t>(std::count(text.begin(), text.end(), '|')), '|'));
    return markers;
}

const char* const kLanguages[] = {"English(U.S)", "Chinese(Traditional)", "Chinese(Simplify)"};
// Passed as the default to LookupText, so a missing id reads back as this marker. It can then be
// told apart from a text that is present but empty.
constexpr const char* kAbsent = "<absent>";

// Tests read the file at the path desk::LanguageFilePath returns, not a copy made in a temporary
// folder.
std::string Shipped() { return desk::LanguageFilePath(); }

TEST(ShippedLanguages, EveryTextIsInEveryLanguage) {
    const std::string file = Shipped();
    // Asserting here stops the test at once, so a missing file fails once rather than once for
    // every id and language.
    ASSERT_TRUE(std::filesystem::is_regular_file(file)) << file;
    for (const Text& t : kTexts) {
        // English must match byte for byte, including the degree sign, the full-width colons and
        // commas, and the "…" ellipsis.
        EXPECT_EQ(desk::LookupText(file, "English(U.S)", t.id, kAbsent), t.english) << t.id;
        for (const char* language : {"Chinese(Traditional)", "Chinese(Simplify)"}) {
            const std::string text = desk::LookupText(file, language, t.id, kAbsent);
            // Comparing against kAbsent catches an id missing from a Chinese section. An empty
            // text still passes this check; the next check handles it.
            EXPECT_NE(text, kAbsent) << language << " " << t.id;
            // A Chinese text is empty exactly when its English one is. Here that is only id 156,
            // so a translation left blank fails, and so does a filled-in empty label.
            EXPECT_EQ(text.empty(), *t.english == '\0') << language << " " << t.id;
            // The printed Chinese text shows which placeholder or column bar was lost or added.
            EXPECT_EQ(Markers(text), Markers(t.english)) << language << " " << t.id << ": " << text;
            // Translated: only units and the empty label read the same.
            const std::set<std::string> same = {"° C", "° F", "K", ""};
            // Apart from the two temperature units, "K" and the empty label, every Chinese text
            // must differ from the English. This catches an English line pasted into a Chinese
            // section untranslated.
            if (!same.count(t.english)) {
                EXPECT_NE(text, t.english) << language << " " << t.id;
            }
        }
    }
    // The two Chinese sections are not one copied into the other.
    EXPECT_NE(desk::LookupText(file, "Chinese(Traditional)", "00", ""),
              desk::LookupText(file, "Chinese(Simplify)", "00", ""));
}

TEST(ShippedLanguages, TheFileIsUtf8) {
    // Raw bytes are read rather than going through LookupText, so the check sees the file as
    // stored, before any decoding.
    const std::string bytes = testing_support::ReadBytes(Shipped());
    EXPECT_TRUE(profile::IsValidUtf8(bytes));
}

// Every id a source file looks up with GetText("…") is in the table above,
// and so in the file.
TEST(ShippedLanguages, CoversEveryTextIdTheSourcesLookUp) {
    // Every id of kTexts goes in, and duplicate texts under different ids do not matter here. A
    // lookup is counted only when its id is missing from this set.
    std::set<std::string> known;
    for (const Text& t : kTexts) known.insert(t.id);
    // Group 1 captures the digits of a quoted, all-digit first argument. So GetText( "1085" yields
    // "1085", while a call whose id is a variable or a non-digit string is not matched at all.
    const std::regex call(R"re(GetText\(\s*"([0-9]+)")re");
    std::set<std::string> missing;
    int files = 0;
    // RV_SOURCE_DIR comes from the build. Only the desk subtree is walked, recursively, so ids
    // looked up outside it are not checked.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(std::string(RV_SOURCE_DIR) + "/desk")) {
        const auto ext = entry.path().extension();
        // Only .cpp and .h files are read and counted; every other entry is skipped.
        if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
        ++files;
        const std::string source = testing_support::ReadBytes(entry.path().string());
        for (auto it = std::sregex_iterator(source.begin(), source.end(), call); it != std::sregex_iterator(); ++it)
            if (!known.count((*it)[1].str())) missing.insert(entry.path().filename().string() + ": " + (*it)[1].str());
    }
    // If the walk found few or no sources, for example under a wrong folder, the missing-id check
    // would pass without checking anything. This floor makes that case fail.
    EXPECT_GT(files, 20);
    EXPECT_TRUE(missing.empty()) << testing::PrintToString(missing);
}

} // namespace
