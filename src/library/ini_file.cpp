/*
 * Looks up and edits key=value settings in a text held as a list of lines, so comments, blank
 * lines and order survive an edit. A lookup finds the section's header, then searches up to the
 * next header; the first match counts and letter case is ignored. The two profile functions load
 * the whole file and work on a parsed copy, and the writing one puts the whole text back. Nothing
 * is kept between calls.
 */
#include "library/ini_file.h"

#include <cctype>

#include "platform/result.h"

namespace kv {

namespace {

std::string_view trimmed(std::string_view s) {
    size_t a = 0, b = s.size();
    while (a < b && (s[a] == ' ' || s[a] == '\t'))
        ++a;
    while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t' || s[b - 1] == '\r'))
        --b;
    return s.substr(a, b - a);
}

bool same(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// The section name of a header line, or nullopt for other lines.
std::optional<std::string_view> header_name(std::string_view line) {
    std::string_view t = trimmed(line);
    if (t.empty() || t[0] != '[') return std::nullopt;
    size_t close = t.find(']');
    // A missing bracket is tolerated: "[Main" and "[ Main ] x" both name the section "Main".
    return trimmed(t.substr(1, close == std::string_view::npos ? t.size() - 1 : close - 1));
}

// Splits at the first "=", so "a = b=c" gives the key "a" and the value "b=c". Both results are
// views into the line and last only as long as it does.
bool key_line(std::string_view line, std::string_view& key, std::string_view& value) {
    std::string_view t = trimmed(line);
    if (t.empty() || t[0] == ';' || t[0] == '[') return false;
    size_t eq = t.find('=');
    if (eq == std::string_view::npos) return false;
    key = trimmed(t.substr(0, eq));
    value = trimmed(t.substr(eq + 1));
    return true;
}

Result<std::string> read_whole(FileSystem& files, const std::string& file) {
    FileHandle h = files.open_read(file);
    if (h == kNoFile) return failure("cannot be opened");
    std::string out;
    int64_t size = files.size(h);
    bool ok = size >= 0;
    if (ok) {
        out.resize(static_cast<size_t>(size));
        // A short read counts as a failure, so that an edit is never based on part of the file.
        ok = files.read_at(h, 0, out.data(), out.size()) == size;
    }
    files.close(h);
    if (!ok) return failure("cannot be read");
    return out;
}

}  // namespace

IniFile IniFile::parse(std::string_view bytes) {
    IniFile ini;
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find('\n', start);
        if (end == std::string_view::npos) end = bytes.size();
        std::string_view line = bytes.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        ini.lines_.emplace_back(line);
        // A final line break adds no empty line: "a" LF "b" gives two lines with or without an LF
        // at the end.
        start = end + 1;
    }
    return ini;
}

long IniFile::find_section(std::string_view section) const {
    for (size_t i = 0; i < lines_.size(); ++i) {
        auto name = header_name(lines_[i]);
        if (name && same(*name, trimmed(section))) return static_cast<long>(i);
    }
    return -1;
}

long IniFile::find_key(long header, std::string_view key) const {
    for (size_t i = static_cast<size_t>(header) + 1; i < lines_.size(); ++i) {
        if (header_name(lines_[i])) break;
        std::string_view k, v;
        if (key_line(lines_[i], k, v) && same(k, trimmed(key))) return static_cast<long>(i);
    }
    return -1;
}

// Gives the place after the section's last line that is not blank. With the header at 0, a key at
// 1, a blank line at 2 and the next header at 3 the result is 2, so a new key stays above the
// separating blank line.
long IniFile::section_end(long header) const {
    long end = header + 1;
    for (size_t i = static_cast<size_t>(header) + 1; i < lines_.size(); ++i) {
        if (header_name(lines_[i])) break;
        if (!trimmed(lines_[i]).empty()) end = static_cast<long>(i) + 1;
    }
    return end;
}

std::optional<std::string> IniFile::get(std::string_view section, std::string_view key) const {
    long header = find_section(section);
    if (header < 0) return std::nullopt;
    long line = find_key(header, key);
    if (line < 0) return std::nullopt;
    std::string_view k, v;
    key_line(lines_[static_cast<size_t>(line)], k, v);
    // One matching pair of quotes is removed. The size check keeps a value that is a single quote
    // character from being taken for a pair.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.substr(1, v.size() - 2);
    return std::string(v);
}

void IniFile::set(std::string_view section, std::string_view key, std::string_view value) {
    // The value is stored as given; blanks at its ends are lost when get trims it, unless quotes
    // enclose them.
    std::string line = std::string(trimmed(key)) + "=" + std::string(value);
    long header = find_section(section);
    if (header < 0) {
        // An empty last line is dropped and added again, so that one such line separates the new
        // section instead of two.
        if (!lines_.empty() && lines_.back().empty()) lines_.pop_back();
        if (!lines_.empty()) lines_.emplace_back();
        lines_.push_back("[" + std::string(trimmed(section)) + "]");
        lines_.push_back(line);
        return;
    }
    long at = find_key(header, key);
    if (at >= 0) {
        lines_[static_cast<size_t>(at)] = line;
    } else {
        lines_.insert(lines_.begin() + section_end(header), line);
    }
}

// Removes the first matching line only; the header stays even when its section has no keys left.
void IniFile::remove(std::string_view section, std::string_view key) {
    long header = find_section(section);
    if (header < 0) return;
    long at = find_key(header, key);
    if (at >= 0) lines_.erase(lines_.begin() + at);
}

std::string IniFile::bytes() const {
    std::string out;
    for (const std::string& line : lines_) {
        out += line;
        out += "\r\n";
    }
    return out;
}

std::string profile_string(FileSystem& files, const std::string& file, std::string_view section,
                           std::string_view key, std::string_view fallback, size_t buffer_size) {
    std::string value(fallback);
    if (Result<std::string> bytes = read_whole(files, file)) {
        if (auto found = IniFile::parse(*bytes).get(section, key)) value = *found;
    }
    if (buffer_size == 0) return {};
    // The size includes room for a terminating zero, so 5 allows four characters. The cut applies
    // to the fallback as well.
    if (value.size() > buffer_size - 1) value.resize(buffer_size - 1);
    return value;
}

// A null value deletes the key. A missing file counts as empty when there is a value to set.
bool write_profile_string(FileSystem& files, const std::string& file, std::string_view section,
                          std::string_view key, const std::string* value) {
    Result<std::string> bytes = read_whole(files, file);
    if (!bytes) {
        // A file that is there but cannot be read is left as it is, not
        // replaced by one that holds only this key.
        if (files.info(file)) return false;
        if (!value) return true;  // nothing to delete
    }
    IniFile ini = IniFile::parse(bytes ? std::string_view(*bytes) : std::string_view());
    if (value) {
        ini.set(section, key, *value);
    } else {
        ini.remove(section, key);
    }
    std::string out = ini.bytes();
    FileHandle h = files.open_write(file);
    if (h == kNoFile) return false;
    // New contents first, then the length: a failed write never leaves an emptied file.
    bool ok = files.write_at(h, 0, out.data(), out.size()) == static_cast<int64_t>(out.size()) &&
              files.set_size(h, static_cast<int64_t>(out.size()));
    // The close comes first in the condition so that it runs even after a failed write; its own
    // failure also makes the result false.
    return files.close(h) && ok;
}

}  // namespace kv
