#pragma once
// Builds a program image from a source of the language.
#include <map>
#include <string>
#include <vector>

#include "image/image_writer.h"
#include "tools/source/syntax.h"

namespace kv {

struct BuildOptions {
    std::string base_dir = ".";  // media files are named relative to it
    // When set, media files come from here (by the name the source gives)
    // and the file system is not looked at.
    const std::map<std::string, std::string>* files = nullptr;
    // Warnings count as errors.
    bool strict = false;
};

// A build reports the first errors in source order, then one line with the
// count of the rest.
constexpr size_t kMaxReportedErrors = 100;

struct BuildResult {
    ImageModel model;
    std::vector<SourceError> errors;  // in source order
    // What the runtime's compiler would leave out or ignore, and likely slips:
    // the image is written all the same (unless the build is strict).
    std::vector<SourceError> warnings;
    // The line table: the place in the source of each PROGRAM item, by index
    // (for the run-time notices; it stays beside the image, never in it).
    std::vector<SourcePos> program_places;
    bool ok() const { return errors.empty(); }
};

BuildResult build_source(const std::string& text, const BuildOptions& options);

// "file:line:column: message" lines ("file: message" for the count of errors
// not reported).
std::string format_errors(const std::string& file, const std::vector<SourceError>& errors);
// "file:line:column: warning: message" lines, each followed by the source line
// and a caret under the column.
std::string format_warnings(const std::string& file, const std::string& text,
                            const std::vector<SourceError>& warnings);

}  // namespace kv
