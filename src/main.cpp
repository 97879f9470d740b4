/*
 * Registers the colour table resource, exits with its error if that fails, and otherwise runs
 * kovra_main() on the arguments and the sample image, handing its result to exit_process().
 */
#include <cstddef>
#include <span>

#include "graphics/colour_table_resource.h"
#include "process/exit.h"
#include "tools/cli.h"

extern const unsigned char kovra_sample_image[];
extern const std::size_t kovra_sample_image_size;

int main(int argc, char** argv) {
    if (kv::Result<void> registered = kv::register_colour_table_resource(); !registered)
        kv::exit_with_message(kv::kExitImageMissing, "kovra: " + registered.error());
    // Every end of the process goes through its exit steps.
    kv::exit_process(
        kv::kovra_main(argc, argv, std::span(kovra_sample_image, kovra_sample_image_size)));
}
