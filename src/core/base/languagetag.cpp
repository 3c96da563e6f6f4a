/*
 * Cuts a tag at its separators into lower-case subtags and answers with the first one when it is a
 * well-formed language other than Chinese. For Chinese the remaining subtags are searched for a
 * script and a region, and the region is asked first, so the script decides only when no listed
 * region does.
 */
#include "core/base/languagetag.h"

#include <vector>

namespace tessaly {

namespace {

// ASCII letters only, so the result does not depend on the process's locale.
std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return out;
}

bool allLetters(std::string_view s) {
    for (const char c : s) {
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) {
            return false;
        }
    }
    return true;
}

} // namespace

std::string fontconfigLanguage(std::string_view bcp47) {
    // Subtags are separated by '-' (or '_', as POSIX locales write them).
    std::vector<std::string> parts;
    std::size_t start = 0;
    // With <= an empty tag still gives one empty part, so front() below is valid.
    while (start <= bcp47.size()) {
        std::size_t end = bcp47.find_first_of("-_", start);
        if (end == std::string_view::npos) {
            end = bcp47.size();
        }
        parts.push_back(lower(bcp47.substr(start, end - start)));
        start = end + 1;
    }
    const std::string& language = parts.front();
    if (language.size() < 2 || language.size() > 8 || !allLetters(language)) {
        return {};
    }
    if (language != "zh") {
        return language;
    }
    std::string script;
    std::string region;
    for (std::size_t i = 1; i < parts.size(); ++i) {
        const std::string& p = parts[i];
        if (p.size() == 4 && allLetters(p) && script.empty() && region.empty()) {
            script = p;
        } else if (p.size() == 2 && allLetters(p) && region.empty()) {
            region = p;
        }
    }
    // Region before script: "zh-Hant-SG" gives "zh-cn", while "zh-Hant-MY" falls through to
    // "zh-tw".
    if (region == "cn" || region == "sg") {
        return "zh-cn"; // Singapore writes the simplified forms of the mainland
    }
    if (region == "tw" || region == "hk" || region == "mo") {
        return "zh-" + region;
    }
    if (script == "hans") {
        return "zh-cn";
    }
    if (script == "hant") {
        return "zh-tw";
    }
    return "zh";
}

} // namespace tessaly
