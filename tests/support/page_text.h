// The values of a statistics page, read from its HTML the way a reader sees
// them: an element's text with the tags left out and the entities decoded.
#pragma once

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

// Markup dropped, entities decoded, white space folded.
std::string plain_text(const std::string& html);

// A screen with its colour sequences taken out.
std::string strip_ansi(const std::string& text);
