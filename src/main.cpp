#include <cstddef>
#include <span>

#include "graphics/palette.h"
#include "runtime/process/resources.h"
#include "tools/cli.h"

extern const unsigned char kovra_sample_image[];
extern const std::size_t kovra_sample_image_size;
extern const unsigned char kovra_colour_table[];
extern const std::size_t kovra_colour_table_size;

int main(int argc, char** argv) {
    kv::register_resource(kv::kColourTableResourceType, kv::kColourTableResourceNumber,
                          std::span(kovra_colour_table, kovra_colour_table_size));
    return kv::kovra_main(argc, argv, std::span(kovra_sample_image, kovra_sample_image_size));
}
