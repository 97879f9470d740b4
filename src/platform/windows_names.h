#pragma once
// Windows-style names on a Linux file system: drive letters mapped to roots,
// '\' and '/' both separating, and path components whose letter case differs
// from the one on disk. Names are UTF-8.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

// Which host directory each drive letter stands for: C: is KOVRA_DRIVE_C, or
// "/" when that is unset; every other letter L is KOVRA_DRIVE_L, or missing.
class DriveMap {
  public:
    // `getenv` is injectable so that tests need not change the real environment.
    using Lookup = std::function<const char*(const char*)>;
    explicit DriveMap(Lookup getenv_fn = nullptr);

    // The root of the drive without a trailing '/' ("" for "/"); nullopt-like
    // `missing` when the letter is not mapped.
    bool root(char letter, std::string& out) const;
    // The drive whose root holds `host_path` (the longest root wins); 0 when none.
    char drive_of(const std::string& host_path) const;

  private:
    Lookup getenv_;
};

struct ResolvedName {
    bool ok = false;   // false: the name's drive is not mapped
    std::string path;  // absolute host path, letter case as found on disk
};

// Resolves `name` against the current directory `cwd` (a host path). A
// component that does not exist as written is replaced by an existing one that
// differs only in letter case; "." and ".." are taken apart by name and never
// climb above the drive's root; trailing dots and blanks of a component are
// dropped.
//
// `look` says how the disk is looked at (by default through the paths
// themselves); a confined file system looks only beneath its folder.
struct DirectoryLook {
    std::function<bool(const std::string& path)> exists;  // the entry, not followed
    std::function<bool(const std::string& path)> is_directory;
    std::function<std::vector<std::string>(const std::string& dir)> entries;
};
ResolvedName resolve_windows_name(std::string_view name, const DriveMap& drives,
                                  const std::string& cwd, const DirectoryLook* look = nullptr);

// The drive path of a host path ("/tmp/a" → "C:\tmp\a"); a path outside every
// drive keeps its host form with '\' separators.
std::string windows_form(const std::string& host_path, const DriveMap& drives);

// Whether two names are equal when letter case is ignored (full Unicode case
// folding of UTF-8; bytes that are not UTF-8 compare as themselves).
bool same_name_ignoring_case(std::string_view a, std::string_view b);
// Orders names by their case-folded form, then by their bytes.
bool name_order(std::string_view a, std::string_view b);
// A file-name mask: '*' any run, '?' any one character, letter case ignored;
// a mask ending in ".*" also matches the name without an extension.
bool matches_mask(std::string_view name, std::string_view mask);
bool has_wildcards(std::string_view name);

}  // namespace kv

namespace kv {

// What a name stands for on Windows, by its last component: that
// component's part before the first dot, without trailing blanks, compared
// without regard to letter case, names a device when it is NUL, CON, AUX,
// PRN, COM1 ... COM9 or LPT1 ... LPT9 ("nul.txt" is the null device too).
enum class NameKind {
    file,          // an ordinary name
    null_device,   // NUL: reads nothing, takes every write
    console,       // CON: standard input and output
    other_device,  // AUX, PRN, COMn, LPTn: not available as files
    invalid,       // holds < > : " | ? * or a 0 byte (':' is allowed after a
                   // drive letter), or a device name before its last component
};
// `mask`: '?' and '*' are wildcards, not invalid characters.
NameKind kind_of_name(std::string_view name, bool mask = false);

}  // namespace kv
