#pragma once
// INI files, read and written the way the profile-string calls of the
// Windows does: "[section]" lines, "key=value" lines, ';' comments;
// section and key names match without regard to letter case (ASCII), blanks
// around names and values do not count, and a value in a matching pair of
// quotes loses them. Lines are written with CR LF; everything the file held
// besides the changed line stays as it was.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"

namespace kv {

class IniFile {
  public:
    static IniFile parse(std::string_view bytes);
    std::optional<std::string> get(std::string_view section, std::string_view key) const;
    // Replaces the key's line or adds one (and the section when missing).
    void set(std::string_view section, std::string_view key, std::string_view value);
    void remove(std::string_view section, std::string_view key);
    std::string bytes() const;

  private:
    // Index of the section's header line, or -1.
    long find_section(std::string_view section) const;
    // Index of the key's line in the section that starts after `header`, or -1.
    long find_key(long header, std::string_view key) const;
    // One past the section's last line that is not blank.
    long section_end(long header) const;

    std::vector<std::string> lines_;
};

// A value from an INI file (a host name): `fallback` when the file or the key
// is missing; at most buffer_size - 1 bytes.
std::string profile_string(FileSystem& files, const std::string& file, std::string_view section,
                           std::string_view key, std::string_view fallback,
                           size_t buffer_size = 1024);
// Writes a value, creating the file when needed; no value deletes the key.
bool write_profile_string(FileSystem& files, const std::string& file, std::string_view section,
                          std::string_view key, const std::string* value);

}  // namespace kv
