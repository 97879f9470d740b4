/*
 * Turns Windows-style names into host paths and back, and compares, matches and classifies such
 * names. Resolving picks a drive root from the DriveMap, works out the components purely as text,
 * and only then walks down from the root, asking the DirectoryLook which entries exist. Equality,
 * ordering and mask matching share one folded form of the text. Resolving does not classify: a
 * device name comes out as an ordinary path unless the caller asks kind_of_name, which looks at
 * the text alone.
 */
#include "platform/windows_names.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <vector>

#include "platform/unicode_library.h"

namespace kv {

namespace {

// Decodes UTF-8 into folded code points; a byte that does not start a valid
// sequence stands for itself (offset into a private range), so any byte
// string compares consistently.
std::vector<UChar32> folded(std::string_view s) {
    std::vector<UChar32> out;
    out.reserve(s.size());
    const auto* bytes = reinterpret_cast<const uint8_t*>(s.data());
    const auto length = static_cast<int32_t>(s.size());
    for (int32_t i = 0; i < length;) {
        const int32_t start = i;
        UChar32 c;
        U8_NEXT(bytes, i, length, c);
        // U8_NEXT gives a negative value for a broken sequence and may have passed several bytes,
        // so the index goes back to just after the first. The offset lies above the last code
        // point, 0x10FFFF: byte 0xFF becomes 0x1100FF, which no real character equals.
        if (c < 0) {
            out.push_back(0x110000 + bytes[start]);
            i = start + 1;
            continue;
        }
        out.push_back(unicode::fold_case(c, U_FOLD_CASE_DEFAULT));
    }
    return out;
}

// A link whose target is gone still counts, because lstat does not follow it. An empty path means
// the root, here and in the next two helpers.
bool exists(const std::string& path) {
    struct stat st;
    return lstat(path.empty() ? "/" : path.c_str(), &st) == 0;
}

bool is_directory(const std::string& path) {
    struct stat st;
    return stat(path.empty() ? "/" : path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A directory that cannot be opened gives an empty list, and the walk then keeps the component as
// written.
std::vector<std::string> entries_of(const std::string& dir) {
    std::vector<std::string> names;
    DIR* d = opendir(dir.empty() ? "/" : dir.c_str());
    if (!d) return names;
    while (dirent* e = readdir(d))
        names.emplace_back(e->d_name);
    closedir(d);
    return names;
}

// The entry of `names` equal to `component` but for letter case; the first
// in name order when several are, empty when none is.
std::string find_other_case(const std::vector<std::string>& names, const std::string& component) {
    std::string best;
    for (const std::string& name : names) {
        if (name == "." || name == "..") continue;
        if (!same_name_ignoring_case(name, component)) continue;
        // The listing comes in no fixed order, so the least by name_order is taken: with "README"
        // and "Readme" on disk, "readme" finds "README".
        if (best.empty() || name_order(name, best)) best = name;
    }
    return best;
}

// Repeated, leading and trailing separators yield no empty parts: "\a//b\" gives "a" and "b". Both
// separators are ASCII, so splitting by bytes cannot cut a UTF-8 character.
std::vector<std::string> split_components(std::string_view path) {
    std::vector<std::string> parts;
    std::string current;
    for (char c : path) {
        if (c == '/' || c == '\\') {
            if (!current.empty()) parts.push_back(std::move(current));
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.empty()) parts.push_back(std::move(current));
    return parts;
}

// True when `prefix` is `path` or a directory above it ("" is the root).
bool holds(const std::string& prefix, const std::string& path) {
    if (prefix.empty()) return !path.empty() && path[0] == '/';
    // The prefix must end where a component ends: "/data" holds "/data/x" but not "/database".
    return path.compare(0, prefix.size(), prefix) == 0 &&
           (path.size() == prefix.size() || path[prefix.size()] == '/');
}

}  // namespace

DriveMap::DriveMap(Lookup getenv_fn)
    : getenv_(getenv_fn ? std::move(getenv_fn) : [](const char* n) { return std::getenv(n); }) {}

bool DriveMap::root(char letter, std::string& out) const {
    if (!std::isalpha(static_cast<unsigned char>(letter))) return false;
    char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
    std::string variable = std::string("KOVRA_DRIVE_") + upper;
    const char* value = getenv_(variable.c_str());
    std::string root;
    if (value && *value) {
        root = value;
    } else if (upper == 'C') {
        root = "/";
    } else {
        return false;
    }
    // Callers append "/" themselves and cut by the root's length, so "/data/" becomes "/data" and
    // "/" becomes empty.
    while (!root.empty() && root.back() == '/')
        root.pop_back();
    out = root;
    return true;
}

char DriveMap::drive_of(const std::string& host_path) const {
    char best = 0;
    size_t best_length = 0;
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        std::string r;
        if (!root(letter, r) || !holds(r, host_path)) continue;
        // The test for no drive yet is needed because a root of "/" has length 0. Of equal roots
        // the earlier letter wins.
        if (best == 0 || r.size() > best_length) {
            best = letter;
            best_length = r.size();
        }
    }
    return best;
}

// With C: at "/" and cwd "/home/u", "..\Docs\a.txt" starts from the parts home and u; ".." drops
// u, and the walk then looks for "/home", "/home/Docs" and "/home/Docs/a.txt" in turn.
ResolvedName resolve_windows_name(std::string_view name, const DriveMap& drives,
                                  const std::string& cwd, const DirectoryLook* look) {
    static const DirectoryLook direct{exists, is_directory, entries_of};
    if (!look) look = &direct;
    ResolvedName result;
    std::string root;  // the walk never climbs above it
    std::string base;  // where the name's own components start
    std::string_view rest = name;
    bool has_drive =
        name.size() >= 2 && name[1] == ':' && std::isalpha(static_cast<unsigned char>(name[0]));
    char current_drive = drives.drive_of(cwd);
    if (has_drive) {
        char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
        if (!drives.root(letter, root)) return result;
        rest = name.substr(2);
        bool absolute = !rest.empty() && (rest[0] == '/' || rest[0] == '\\');
        // No current directory is kept per drive: "D:x" is relative to cwd only when cwd lies on
        // D:, and otherwise starts at the root of D:.
        base = (!absolute && letter == current_drive) ? cwd : root;
    } else {
        if (!current_drive || !drives.root(current_drive, root)) root.clear();
        bool absolute = !rest.empty() && (rest[0] == '/' || rest[0] == '\\');
        base = absolute ? root : cwd;
    }
    // The base is the root or a path beneath it, so cutting the root's length leaves only the
    // parts that ".." may remove.
    std::vector<std::string> parts = split_components(base.substr(root.size()));
    for (std::string& part : split_components(rest)) {
        // As on Windows, a component's trailing dots and blanks
        // do not count: "notes." is "notes", "..." is ".".
        if (part != "." && part != "..") {
            while (!part.empty() && (part.back() == '.' || part.back() == ' '))
                part.pop_back();
            if (part.empty()) continue;
        }
        if (part == ".") continue;
        if (part == "..") {
            // Done before the disk is looked at, so "missing\..\a" resolves although "missing"
            // does not exist.
            if (!parts.empty()) parts.pop_back();
            continue;
        }
        parts.push_back(std::move(part));
    }
    std::string path = root;
    bool parent_exists = true;
    for (const std::string& part : parts) {
        std::string candidate = path + "/" + part;
        // Once a component has no match, the rest is appended as written without further lookups.
        // The result is still ok, so a name for a new file resolves too.
        if (parent_exists && !look->exists(candidate)) {
            std::string other = look->is_directory(path)
                                    ? find_other_case(look->entries(path), part)
                                    : std::string();
            if (other.empty()) {
                parent_exists = false;
            } else {
                candidate = path + "/" + other;
            }
        }
        path = std::move(candidate);
    }
    result.ok = true;
    result.path = path.empty() ? "/" : path;
    return result;
}

std::string windows_form(const std::string& host_path, const DriveMap& drives) {
    std::string out;
    std::string rest = host_path;
    if (char letter = drives.drive_of(host_path)) {
        std::string root;
        drives.root(letter, root);
        out = std::string(1, letter) + ":";
        rest = host_path.substr(root.size());
        // A path equal to the drive's root leaves nothing over; the slash makes it "D:\" instead
        // of "D:".
        if (rest.empty()) rest = "/";
    }
    for (char c : rest)
        out += (c == '/') ? '\\' : c;
    return out;
}

bool same_name_ignoring_case(std::string_view a, std::string_view b) {
    return folded(a) == folded(b);
}

bool name_order(std::string_view a, std::string_view b) {
    auto fa = folded(a), fb = folded(b);
    // Names that differ only in case fall through to byte order, so only identical names tie.
    if (fa != fb) return fa < fb;
    return a < b;
}

bool has_wildcards(std::string_view name) {
    return name.find_first_of("*?") != std::string_view::npos;
}

namespace {

bool match_folded(const std::vector<UChar32>& name, size_t n, const std::vector<UChar32>& mask,
                  size_t m) {
    // Iterative matching with one backtrack point for the last '*'.
    size_t star = std::string::npos, star_n = 0;
    while (n < name.size()) {
        if (m < mask.size() && (mask[m] == '?' || mask[m] == name[n])) {
            ++m;
            ++n;
        } else if (m < mask.size() && mask[m] == '*') {
            star = m++;
            star_n = n;
        } else if (star != std::string::npos) {
            // On a mismatch the last star takes one more character and the mask after it is tried
            // again. For "abcb" and "*b" the first 'b' matches too early; the star then grows to
            // "abc" and the last 'b' ends both.
            m = star + 1;
            n = ++star_n;
        } else {
            return false;
        }
    }
    while (m < mask.size() && mask[m] == '*')
        ++m;
    return m == mask.size();
}

}  // namespace

bool matches_mask(std::string_view name, std::string_view mask) {
    auto fn = folded(name), fm = folded(mask);
    if (match_folded(fn, 0, fm, 0)) return true;
    if (mask.size() >= 2 && mask.substr(mask.size() - 2) == ".*" &&
        name.find('.') == std::string_view::npos) {
        // '.' and '*' fold to one element each, so dropping two elements removes the ".*":
        // "readme" against "*.*" is retried against "*".
        fm.resize(fm.size() - 2);
        return match_folded(fn, 0, fm, 0);
    }
    return false;
}

}  // namespace kv

namespace kv {

namespace {

bool equal_ignoring_ascii_case(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) ==
                      std::toupper(static_cast<unsigned char>(y));
           });
}

NameKind device_of(std::string_view component) {
    std::string_view base = component.substr(0, component.find('.'));
    while (!base.empty() && base.back() == ' ')
        base.remove_suffix(1);
    if (equal_ignoring_ascii_case(base, "NUL")) return NameKind::null_device;
    if (equal_ignoring_ascii_case(base, "CON")) return NameKind::console;
    if (equal_ignoring_ascii_case(base, "AUX") || equal_ignoring_ascii_case(base, "PRN"))
        return NameKind::other_device;
    // The length test keeps "COM10" an ordinary file, and the digit range does the same for
    // "COM0".
    if (base.size() == 4 && base[3] >= '1' && base[3] <= '9' &&
        (equal_ignoring_ascii_case(base.substr(0, 3), "COM") ||
         equal_ignoring_ascii_case(base.substr(0, 3), "LPT")))
        return NameKind::other_device;
    return NameKind::file;
}

}  // namespace

NameKind kind_of_name(std::string_view name, bool mask) {
    const bool drive =
        name.size() >= 2 && name[1] == ':' && std::isalpha(static_cast<unsigned char>(name[0]));
    for (size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        if (c == '\0' || c == '<' || c == '>' || c == '"' || c == '|') return NameKind::invalid;
        if (c == ':' && !(drive && i == 1)) return NameKind::invalid;
        if (!mask && (c == '?' || c == '*')) return NameKind::invalid;
    }
    std::vector<std::string> parts = split_components(drive ? name.substr(2) : name);
    // An empty name, or only a drive and separators as in "C:\", has no component to test.
    if (parts.empty()) return NameKind::file;
    for (size_t i = 0; i + 1 < parts.size(); ++i)
        if (device_of(parts[i]) != NameKind::file) return NameKind::invalid;
    return device_of(parts.back());
}

}  // namespace kv
