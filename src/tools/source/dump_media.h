#pragma once
// Media constants of a dumped source: pictures, backgrounds and sprites as
// indexed PNG files, sounds as WAV files, music as MIDI files, maps as their
// cells, and any record that no such file reproduces exactly as the record
// itself (raw "file").
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "image/program_image.h"

namespace kv {

class MediaDumper {
  public:
    explicit MediaDumper(const ProgramImage& img);
    ~MediaDumper();

    // The value of constant `i` of media chunk `chunk` (picture, background,
    // sprite, sound, music): a file name in quotes (with a sprite's settings),
    // raw "file", or "" for the empty value unless `always`. Files take the
    // name `stem` when it is given, else the chunk's name and the index.
    std::string text(int chunk, uint32_t i, bool always, const std::string& stem);
    // A map: width, height and the cells, a picture given by `picture_name`.
    std::string map_text(uint32_t i, bool always,
                         const std::function<std::string(uint32_t)>& picture_name);

    // Forgets the files written so far (before the source is written again).
    void reset();
    // The files that the written values name: (name, bytes).
    const std::vector<std::pair<std::string, std::string>>& files() const;

  private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace kv
