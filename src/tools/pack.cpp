#include "tools/pack.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "image/image_file.h"
#include "image/patch_record.h"
#include "image/program_image.h"
#include "platform/bytes.h"
#include "platform/library_module.h"
#include "platform/module_payload.h"

namespace kv {

namespace {

// The attached image starts at a page boundary, so that it can be mapped on
// its own.
constexpr size_t kImageAlignment = 4096;

Result<void> write_executable(const std::string& path, const std::string& bytes) {
    const std::string temporary = path + ".part";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.close();
        if (!out) {
            const int e = errno;
            std::remove(temporary.c_str());
            return failure(path + ": cannot write: " + std::strerror(e));
        }
    }
    if (chmod(temporary.c_str(), 0755) != 0 || std::rename(temporary.c_str(), path.c_str()) != 0) {
        const int e = errno;
        std::remove(temporary.c_str());
        return failure(path + ": cannot write: " + std::strerror(e));
    }
    return {};
}

}  // namespace

Result<std::vector<ChosenModule>> pack_executable(const std::string& image_path,
                                                  const std::string& output_path) {
    MappedFile input;
    Result<LocatedImage> found = map_image_file(input, image_path);
    if (!found) return failure(image_path + ": " + found.error());
    Result<ProgramImage> read = ProgramImage::read(found->block);
    if (!read) return failure(image_path + ": " + read.error());
    const std::vector<ChosenModule> chosen = modules_for_program(*read);

    MappedFile self;
    if (Result<void> mapped = self.open("/proc/self/exe"); !mapped)
        return failure("cannot read the kovra executable: " + mapped.error());
    int64_t area = find_patch_area(self.bytes());
    if (area < 0) return failure("the kovra executable has no patch record");
    const uint8_t* record = self.bytes().data() + area + kPatchGuardBytes + 4;
    // A packed executable carries an image behind the runtime: copy only the runtime.
    size_t runtime_size = load_u32(record + 4) ? load_u32(record) : self.bytes().size();

    std::string out(reinterpret_cast<const char*>(self.bytes().data()), runtime_size);
    out.resize((out.size() + kImageAlignment - 1) / kImageAlignment * kImageAlignment, '\0');
    const uint64_t offset = out.size();
    if (offset + found->block.size() > UINT32_MAX)
        return failure("the packed executable would exceed 4 GB");
    out.append(reinterpret_cast<const char*>(found->block.data()), found->block.size());
    // The modules the program can use follow the image, so that the packed
    // program runs alone, in a window too, wherever it is copied.
    std::vector<PackedModule> modules;
    for (const ChosenModule& module : chosen) {
        Result<std::string> bytes = read_module(module.name);
        if (!bytes) return failure("cannot pack the runtime's modules: " + bytes.error());
        modules.push_back({module.name, std::move(*bytes)});
    }
    out += module_payload(modules, out.size());
    std::string patch;
    put_u32(patch, static_cast<uint32_t>(offset));
    put_u32(patch, static_cast<uint32_t>(found->block.size()));
    out.replace(static_cast<size_t>(area) + kPatchGuardBytes + 4, patch.size(), patch);

    if (Result<void> written = write_executable(output_path, out); !written)
        return written.failure();
    return chosen;
}

}  // namespace kv
