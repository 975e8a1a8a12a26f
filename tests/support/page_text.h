// The values of a statistics page, read from its HTML the way a reader sees
// them: an element's text with the tags left out and the entities decoded.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The text of the element that carries id="id" (its tags dropped, the five
// entities decoded, runs of white space as one blank, trimmed); "<no id>"
// when there is none.
std::string element_text(const std::string& html, const std::string& id);

// The cells of every row of the tables that start at or after from and end
// before the next "</table>": one vector of cell texts per row of <td>s.
using Rows = std::vector<std::vector<std::string>>;
Rows table_rows(const std::string& html, std::size_t from);
// The same for the table with id="id" (empty when there is none).
Rows table_rows_of(const std::string& html, const std::string& id);

// The title attribute of every cell, row by row as table_rows has them
// ("" for a cell without one), entities decoded.
Rows table_titles(const std::string& html, std::size_t from);

// A byte count as the page writes it for a reader ("504 bytes", "1 byte",
// "3.7 MB", "120 kB"; SI units), read back: the count it stands for and how
// far the true count may lie from it. False when text is no such count.
bool read_byte_size(const std::string& text, double* bytes, double* within);

// An age in the page's words ("42 s", "3 min", "5 h 12 min", "1 day 11 h",
// "12 days"), read back: the seconds it says, and the span of true ages it
// covers (the true age is in [*seconds, *seconds + *span)). False for
// anything else, "never" and "unknown" too.
bool read_age(const std::string& text, uint64_t* seconds, uint64_t* span);

// Markup dropped, entities decoded, white space folded.
std::string plain_text(const std::string& html);

// A screen with its colour sequences taken out.
std::string strip_ansi(const std::string& text);
