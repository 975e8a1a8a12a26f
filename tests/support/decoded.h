// A JSON decoder's result as an optional, for tests that compare it whole:
// the value when the decoder succeeds; nothing when it fails, and then it
// must have said why.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

template <class T>
std::optional<T> decoded(bool (*decode)(std::string_view, T*, std::string*),
                         std::string_view text) {
  T value{};
  std::string err;
  if (decode(text, &value, &err)) {
    EXPECT_EQ(err, "");
    return value;
  }
  EXPECT_NE(err, "") << "a refusal names its reason";
  EXPECT_EQ(err.find('\n'), std::string::npos) << "in one line";
  return std::nullopt;
}

// What a decoder that fills a value whether or not the text parses leaves.
template <class T>
T decoded_or_default(bool (*decode)(std::string_view, T*, std::string*), std::string_view text) {
  return decoded(decode, text).value_or(T{});
}
