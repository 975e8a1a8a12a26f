// What a load came to (the board's records at start-up, a network's tables
// later), and the read buffer that the tables' loaders share.
#pragma once

#include <cstdint>
#include <span>

enum class LoadStatus {
  loaded,         // the file was read; its records are in place (perhaps none)
  absent,         // the file could not be opened: nothing loaded
  out_of_memory,  // the report has been printed; the door must end with status 1
};

// Host files are read through this one buffer, piece by piece, whatever
// their size: 1 MiB, reused by every load of the run.
constexpr std::size_t kReadBufferSize = std::size_t{1} << 20;
std::span<uint8_t> read_buffer();
