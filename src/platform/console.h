#pragma once
// The text console: an output stream, an error stream and line input, as
// bytes in the console's own character set.
#include <string>
#include <string_view>

namespace kv {

class Console {
  public:
    virtual ~Console() = default;
    virtual void write_out(std::string_view bytes) = 0;
    virtual void write_err(std::string_view bytes) = 0;
    // Reads one line of input with its line end (at most `limit` bytes: a
    // longer line arrives in pieces), from a terminal, a pipe or a file alike;
    // the bytes after the line stay for the next call. A last line without a
    // line end is a line too. False at the end of input or on an error.
    virtual bool read(std::string& out, size_t limit) = 0;
    virtual void set_title(std::string_view title) = 0;
    // The character set the console shows, as iconv names it ("UTF-8").
    virtual std::string charset() = 0;
};

}  // namespace kv
