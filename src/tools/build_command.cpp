/*
 * Turns a source into a program image, for `kovra build` and for callers that want the image in
 * memory. build_source_file reads the source, builds it and prints warnings and errors on stderr;
 * command_build adds the argument parsing and writes the image to its file.
 * places_of_source_beside goes the other way, from an image to the line table of the source beside
 * it.
 */
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "image/image_writer.h"
#include "process/exit.h"
#include "tools/media_files.h"
#include "tools/source/builder.h"
#include "tools/source_commands.h"

namespace kv {

const char kBuildHelp[] =
    "usage: kovra build [--strict] SOURCE [-o IMAGE]\n"
    "\n"
    "Builds the program image IMAGE from SOURCE, a program in the source language\n"
    "(docs/source-language.md); without -o, IMAGE is SOURCE with the extension .kvi,\n"
    "beside it. Media files that SOURCE names are read relative to SOURCE's folder.\n"
    "Errors are listed one per line as FILE:LINE:COLUMN: message; then the exit\n"
    "status is 1 and no image is written. Warnings say what the runtime would leave\n"
    "out or ignore (an operand of the wrong type, a command where none can stand ...),\n"
    "with the source line and a caret; the image is written all the same.\n"
    "\n"
    "  --strict   warnings count as errors\n"
    "\n"
    "`kovra run SOURCE` builds and runs it at once.\n";

namespace {

// "a.kvs" gives ".", "/a.kvs" gives "/", and "dir/a.kvs" gives "dir".
std::string folder_of(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

int usage(const std::string& what) {
    std::fprintf(stderr, "kovra build: %s (see kovra build --help)\n", what.c_str());
    return kExitUsage;
}

}  // namespace

std::string image_path_for(const std::string& source) {
    const size_t slash = source.rfind('/');
    const size_t dot = source.rfind('.');
    // A dot starts an extension only within the last part of the path and not as its first
    // character: "a.b/prog" becomes "a.b/prog.kvi" and "dir/.prog" becomes "dir/.prog.kvi", while
    // "dir/prog.kvs" becomes "dir/prog.kvi".
    const bool has_extension =
        dot != std::string::npos && (slash == std::string::npos ? dot > 0 : dot > slash + 1);
    return (has_extension ? source.substr(0, dot) : source) + ".kvi";
}

namespace {

std::vector<SourcePlace> places_of(const BuildResult& result) {
    std::vector<SourcePlace> places;
    places.reserve(result.program_places.size());
    for (const SourcePos& p : result.program_places)
        places.push_back({p.line, p.column});
    return places;
}

}  // namespace

// An empty result means that the reason is already on stderr, so the caller has only its exit
// status left to choose.
std::optional<BuiltSource> build_source_file(const std::string& source, bool strict) {
    const Result<std::string> text = read_file(source);
    if (!text) {
        std::fprintf(stderr, "kovra build: %s: %s\n", source.c_str(), text.error().c_str());
        return std::nullopt;
    }
    BuildOptions options;
    options.base_dir = folder_of(source);
    options.strict = strict;
    BuildResult result = build_source(*text, options);
    // Warnings go out before the outcome is looked at, so a build that fails shows them ahead of
    // its errors.
    std::fputs(format_warnings(source, *text, result.warnings).c_str(), stderr);
    if (!result.ok()) {
        std::fputs(format_errors(source, result.errors).c_str(), stderr);
        return std::nullopt;
    }
    return BuiltSource{write_image(result.model), places_of(result)};
}

std::string source_beside(const std::string& image_path) {
    const size_t slash = image_path.rfind('/');
    const std::string name = slash == std::string::npos ? image_path : image_path.substr(slash + 1);
    // The name needs something before the extension: a file called just ".kvi" has no source
    // beside it. An empty result stands for that case too.
    if (name.size() <= 4 || name.compare(name.size() - 4, 4, ".kvi") != 0) return {};
    return image_path.substr(0, image_path.size() - 4) + ".kvs";
}

std::vector<SourcePlace> places_of_source_beside(const std::string& image_path) {
    const std::string source = source_beside(image_path);
    if (source.empty()) return {};
    const Result<std::string> text = read_file(source);
    const Result<std::string> image = read_file(image_path);
    if (!text || !image) return {};
    BuildOptions options;
    options.base_dir = folder_of(source);
    const BuildResult result = build_source(*text, options);
    // The places are valid only for the source that made this image. Building it again and
    // comparing every byte proves that; after an edit the notices would point at wrong lines, so
    // then there are no places at all. Nothing is printed here, since the caller can run the image
    // without them.
    if (!result.ok() || write_image(result.model) != *image) return {};
    return places_of(result);
}

int command_build(const std::vector<std::string>& args) {
    std::string source, output;
    bool strict = false;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "-h" || args[i] == "--help") {
            std::fputs(kBuildHelp, stdout);
            return 0;
        } else if (args[i] == "--strict") {
            strict = true;
        } else if (args[i] == "-o") {
            if (++i == args.size()) return usage("-o needs a file name");
            output = args[i];
        } else if (!args[i].empty() && args[i][0] == '-') {
            return usage("unknown option '" + args[i] + "'");
        } else if (source.empty()) {
            source = args[i];
        } else {
            return usage("one SOURCE only");
        }
    }
    if (source.empty()) return usage("a SOURCE is needed");
    if (output.empty()) output = image_path_for(source);
    const std::optional<BuiltSource> built = build_source_file(source, strict);
    if (!built) return 1;
    if (const Result<void> written = write_file(output, built->image); !written) {
        std::fprintf(stderr, "kovra build: %s: %s\n", output.c_str(), written.error().c_str());
        return 1;
    }
    return 0;
}

}  // namespace kv
