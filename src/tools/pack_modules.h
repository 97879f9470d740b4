#pragma once
// Which of the runtime's modules a packed program carries: those its program
// can use, judged by the elements its image names (the IMPORT chunk lists
// every element the program uses) and by the sounds it carries.
#include <string>
#include <vector>

#include "image/program_image.h"

namespace kv {

struct ChosenModule {
    std::string name;  // as in module_names()
    std::string why;   // "textout", "file_picture", "an MP3 sound" ...
};

// In the order of module_names(). Modules no element or sound calls for
// are left out: the PNG module (screenshots are an option of kovra run,
// which a packed program does not take) and the readers and codecs of
// files the program never reads. The window's module is always carried, and
// so is any module this table does not know.
std::vector<ChosenModule> modules_for_program(const ProgramImage& image);

}  // namespace kv
