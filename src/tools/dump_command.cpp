/*
 * Turns a program image back into source text and media files. The arguments are parsed first,
 * then the image is mapped, read and dumped wholly in memory, so a bad image is reported before
 * any folder or file is made. The result then goes to stdout, or to a folder with the media files
 * ahead of the source.
 */
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "image/image_file.h"
#include "image/program_image.h"
#include "process/exit.h"
#include "tools/media_files.h"
#include "tools/source_commands.h"
#include "tools/source/dumper.h"

namespace kv {

const char kDumpHelp[] =
    "usage: kovra dump IMAGE [-o DIR]\n"
    "\n"
    "Writes the program image IMAGE (a raw image or an executable that carries\n"
    "one) as a source of the language. Without -o the source goes to stdout; an\n"
    "image with media constants then needs -o. With -o the source goes to\n"
    "DIR/NAME.kvs (NAME: IMAGE's file name without its extension) and its media\n"
    "files beside it: pictures as indexed PNG files, sounds as WAV, music as MIDI.\n"
    "`kovra build DIR/NAME.kvs` gives the same image again.\n";

namespace {

int usage(const std::string& what) {
    std::fprintf(stderr, "kovra dump: %s (see kovra dump --help)\n", what.c_str());
    return kExitUsage;
}

// Cuts the folder and the last extension only: `img/demo.v2.exe` gives `demo.v2`. A dot in first
// place is kept, so `.demo` stays whole, and a path that ends in a slash gives `program`.
std::string stem_of(const std::string& path) {
    std::string name = path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1);
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0) name.resize(dot);
    return name.empty() ? "program" : name;
}

// Makes each leading part of the path in turn: `out/src` makes `out`, then `out/src`. Starting at
// 1 keeps the slash of an absolute path from giving an empty first part.
Result<void> make_dirs(const std::string& dir) {
    for (size_t at = 1; at <= dir.size(); ++at) {
        if (at < dir.size() && dir[at] != '/') continue;
        const std::string part = dir.substr(0, at);
        // Parts that exist already are expected, as on a second dump into the same folder.
        if (mkdir(part.c_str(), 0777) != 0 && errno != EEXIST)
            return failure(part + ": " + std::strerror(errno));
    }
    return {};
}

}  // namespace

int command_dump(const std::vector<std::string>& args) {
    std::string image_path, dir;
    bool have_dir = false;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "-h" || args[i] == "--help") {
            std::fputs(kDumpHelp, stdout);
            return 0;
        } else if (args[i] == "-o") {
            // Takes the next argument whatever it looks like, even one that begins with a dash; of
            // several -o the last counts.
            if (++i == args.size()) return usage("-o needs a folder");
            dir = args[i];
            have_dir = true;
        } else if (!args[i].empty() && args[i][0] == '-') {
            return usage("unknown option '" + args[i] + "'");
        } else if (image_path.empty()) {
            image_path = args[i];
        } else {
            return usage("one IMAGE only");
        }
    }
    if (image_path.empty()) return usage("IMAGE is needed");
    // Declared ahead of `found` and `read`, so the mapping outlives both.
    MappedFile file;
    Result<LocatedImage> found = map_image_file(file, image_path);
    // A mapping failure is passed on as the read's failure, so one check below reports either.
    Result<ProgramImage> read = found ? ProgramImage::read(found->block) : found.failure();
    if (!read) {
        std::fprintf(stderr, "kovra dump: %s: %s\n", image_path.c_str(), read.error().c_str());
        return 1;
    }
    const Result<DumpedSource> dumped = dump_image(*read);
    if (!dumped) {
        std::fprintf(stderr, "kovra dump: %s: %s\n", image_path.c_str(), dumped.error().c_str());
        return 1;
    }
    const DumpedSource& dump = *dumped;
    if (!have_dir) {
        // Checked before any output, so a refused dump leaves stdout empty.
        if (!dump.files.empty()) {
            std::fprintf(stderr,
                         "kovra dump: %s: the image holds media constants (%zu files), expected -o "
                         "DIR to write them\n",
                         image_path.c_str(), dump.files.size());
            return 1;
        }
        std::fwrite(dump.source.data(), 1, dump.source.size(), stdout);
        return 0;
    }
    if (Result<void> made = make_dirs(dir); !made) {
        std::fprintf(stderr, "kovra dump: %s\n", made.error().c_str());
        return 1;
    }
    // Stops at the first file that fails; the source is written last, so it is not written when a
    // media file it needs could not be.
    for (const auto& [name, bytes] : dump.files)
        if (const Result<void> written = write_file(dir + "/" + name, bytes); !written) {
            std::fprintf(stderr, "kovra dump: %s/%s: %s\n", dir.c_str(), name.c_str(),
                         written.error().c_str());
            return 1;
        }
    const std::string source = dir + "/" + stem_of(image_path) + ".kvs";
    if (const Result<void> written = write_file(source, dump.source); !written) {
        std::fprintf(stderr, "kovra dump: %s: %s\n", source.c_str(), written.error().c_str());
        return 1;
    }
    return 0;
}

}  // namespace kv
