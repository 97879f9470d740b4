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
    const bool has_extension =
        dot != std::string::npos && (slash == std::string::npos ? dot > 0 : dot > slash + 1);
    return (has_extension ? source.substr(0, dot) : source) + ".kvi";
}

std::optional<std::string> build_source_file(const std::string& source, bool strict) {
    const Result<std::string> text = read_file(source);
    if (!text) {
        std::fprintf(stderr, "kovra build: %s: %s\n", source.c_str(), text.error().c_str());
        return std::nullopt;
    }
    BuildOptions options;
    options.base_dir = folder_of(source);
    options.strict = strict;
    BuildResult result = build_source(*text, options);
    std::fputs(format_warnings(source, *text, result.warnings).c_str(), stderr);
    if (!result.ok()) {
        std::fputs(format_errors(source, result.errors).c_str(), stderr);
        return std::nullopt;
    }
    return write_image(result.model);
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
    const std::optional<std::string> image = build_source_file(source, strict);
    if (!image) return 1;
    if (const Result<void> written = write_file(output, *image); !written) {
        std::fprintf(stderr, "kovra build: %s: %s\n", output.c_str(), written.error().c_str());
        return 1;
    }
    return 0;
}

}  // namespace kv
