#pragma once
// The console of the process: its standard streams. The character set is the
// locale's codeset (LC_ALL, LC_CTYPE, LANG); the C and POSIX locales, whose
// codeset is plain ASCII, count as UTF-8, as on every current terminal.
#include "platform/console.h"

namespace kv {

class ProcessConsole final : public Console {
  public:
    void write_out(std::string_view bytes) override;
    void write_err(std::string_view bytes) override;
    bool read(std::string& out, size_t limit) override;
    // Sets the terminal's title when standard output is a terminal.
    void set_title(std::string_view title) override;
    std::string charset() override;

  private:
    std::string pending_;  // input read past the last line handed out
};

}  // namespace kv
