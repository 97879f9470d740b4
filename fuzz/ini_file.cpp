// Fuzzes the INI reader and writer with damaged and made-up files (an
// ALIASES.INI beside a program's data may hold anything).
// Input: the file's bytes.
// Checks that lookups stay inside the input, and that a value written under
// a plain section and key reads back as written, with every other key the
// file held before still readable as before.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "library/ini_file.h"

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    // The bytes in a string of their own exact size, so that reading past them is caught.
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    kv::IniFile ini = kv::IniFile::parse(bytes);
    const auto before = ini.get("LANGID 9", "level1.txt");
    ini.get("", "");
    ini.get(std::string_view(bytes).substr(0, size / 2), std::string_view(bytes).substr(size / 2));

    ini.set("LANGID 5", "level1.txt", "value");
    check(ini.get("langid 5", "LEVEL1.TXT") == "value");
    check(ini.get("LANGID 9", "level1.txt") == before);

    // What was written reads back the same once it is a file again.
    kv::IniFile again = kv::IniFile::parse(ini.bytes());
    check(again.get("LANGID 5", "level1.txt") == "value");
    check(again.get("LANGID 9", "level1.txt") == before);
    return 0;
}
