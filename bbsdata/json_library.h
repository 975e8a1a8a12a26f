// RapidJSON, set up once for every source that uses it (the JSON readers,
// the export's writer, the tests): include it through this header only, so
// that all of them agree on the settings below.
#pragma once

#include <cstdlib>
#include <new>

// RapidJSON's asserts guard its own interface (a string asked of a number,
// a member of a non-object), never the input: the readers ask a value's type
// before they take it, so none can fire, and none may end the door with
// abort() and the caller's terminal raw if one ever did.
#ifndef RAPIDJSON_ASSERT
#define RAPIDJSON_ASSERT(x) static_cast<void>(sizeof(x))
#endif

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>
#include <rapidjson/writer.h>

// RapidJSON's own allocator does not check malloc's answer. This one
// throws std::bad_alloc, which goes on to main as everywhere in the door.
class JsonHeap {
 public:
  static const bool kNeedFree = true;
  void* Malloc(std::size_t size) {
    if (size == 0) return nullptr;
    return checked(std::malloc(size));
  }
  void* Realloc(void* block, std::size_t /*old_size*/, std::size_t new_size) {
    if (new_size == 0) {
      std::free(block);
      return nullptr;
    }
    return checked(std::realloc(block, new_size));
  }
  static void Free(void* block) { std::free(block); }

 private:
  static void* checked(void* block) {
    if (block == nullptr) throw std::bad_alloc();
    return block;
  }
};

using JsonPool = rapidjson::MemoryPoolAllocator<JsonHeap>;
using JsonDocument = rapidjson::GenericDocument<rapidjson::UTF8<>, JsonPool, JsonHeap>;
using JsonValue = JsonDocument::ValueType;
