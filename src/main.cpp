/*
 * Registers the colour table resource, then hands the command line and the sample image to
 * kovra_main.
 */
#include <cstddef>
#include <span>

#include "graphics/colour_table_resource.h"
#include "tools/cli.h"

extern const unsigned char kovra_sample_image[];
extern const std::size_t kovra_sample_image_size;

int main(int argc, char** argv) {
    kv::register_colour_table_resource();
    return kv::kovra_main(argc, argv, std::span(kovra_sample_image, kovra_sample_image_size));
}
