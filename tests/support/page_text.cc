/*
 * Reads pages by plain string searches, without building a tree. element_text and table_rows each
 * cut a slice out of the HTML and pass it to plain_text, so both fold and decode alike;
 * table_rows_of only finds where table_rows starts. strip_ansi works apart from these, on terminal
 * output.
 */
#include "support/page_text.h"

#include <cctype>
#include <string_view>

std::string plain_text(const std::string& html) {
  std::string out;
  bool in_tag = false;
  for (std::size_t i = 0; i < html.size(); ++i) {
    const char c = html[i];
    if (in_tag) {
      in_tag = c != '>';
      continue;
    }
    if (c == '<') {
      in_tag = true;
      continue;
    }
    if (c == '&') {
      static const std::pair<std::string_view, char> kEntities[] = {
          {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&#39;", '\''}};
      bool decoded = false;
      for (const auto& [entity, ch] : kEntities) {
        if (std::string_view(html).substr(i, entity.size()) == entity) {
          out += ch;
          // Lands on the semicolon, which the loop's own step then passes. The decoded character
          // is not read again, so &amp;lt; gives &lt; as text.
          i += entity.size() - 1;
          decoded = true;
          break;
        }
      }
      if (decoded) continue;
    }
    if (std::isspace(static_cast<unsigned char>(c))) {
      // Leading white space finds out still empty and is dropped; a run adds one blank even when a
      // tag splits it.
      if (!out.empty() && out.back() != ' ') out += ' ';
      continue;
    }
    out += c;
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

namespace {

// The end of the element whose start tag begins at open (same tag name,
// nesting counted).
std::size_t element_end(const std::string& html, std::size_t open) {
  std::size_t name_end = open + 1;
  while (name_end < html.size() && std::isalnum(static_cast<unsigned char>(html[name_end])))
    ++name_end;
  const std::string name = html.substr(open + 1, name_end - open - 1);
  // Counts the elements open inside the first. With a div in a div, the inner start makes it 1,
  // the inner end 0 again, and the outer end is returned.
  int depth = 0;
  std::size_t at = open;
  while (at < html.size()) {
    const std::size_t next_open = html.find("<" + name, at + 1);
    const std::size_t next_close = html.find("</" + name + ">", at + 1);
    if (next_close == std::string::npos) return html.size();
    if (next_open != std::string::npos && next_open < next_close) {
      ++depth;
      at = next_open;
    } else {
      if (depth == 0) return next_close;
      --depth;
      at = next_close;
    }
  }
  return html.size();
}

}  // namespace

std::string element_text(const std::string& html, const std::string& id) {
  const std::size_t attr = html.find(" id=\"" + id + "\"");
  if (attr == std::string::npos) return "<no id>";
  // Other attributes may stand before the id, so the tag's start is sought backwards.
  const std::size_t open = html.rfind('<', attr);
  const std::size_t start = html.find('>', attr) + 1;
  return plain_text(html.substr(start, element_end(html, open) - start));
}

Rows table_rows(const std::string& html, std::size_t from) {
  Rows rows;
  const std::size_t end = html.find("</table>", from);
  std::size_t at = from;
  for (;;) {
    const std::size_t tr = html.find("<tr", at);
    if (tr == std::string::npos || tr >= end) break;
    const std::size_t tr_end = html.find("</tr>", tr);
    std::vector<std::string> cells;
    std::size_t cell = tr;
    for (;;) {
      const std::size_t td = html.find("<td", cell);
      // A cell past tr_end belongs to a later row.
      if (td == std::string::npos || td >= tr_end) break;
      const std::size_t start = html.find('>', td) + 1;
      const std::size_t stop = html.find("</td>", start);
      cells.push_back(plain_text(html.substr(start, stop - start)));
      cell = stop;
    }
    // A row of header cells alone has no td and is left out.
    if (!cells.empty()) rows.push_back(std::move(cells));
    at = tr_end;
  }
  return rows;
}

Rows table_rows_of(const std::string& html, const std::string& id) {
  const std::size_t attr = html.find(" id=\"" + id + "\"");
  return attr == std::string::npos ? Rows{} : table_rows(html, attr);
}

std::string strip_ansi(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\x1b' && i + 1 < text.size() && text[i + 1] == '[') {
      // In ESC[0;1;35m this skips to the m, which the loop's step then passes; a sequence cut off
      // by the end of the text is dropped.
      i += 2;
      while (i < text.size() && !std::isalpha(static_cast<unsigned char>(text[i]))) ++i;
      continue;
    }
    out += text[i];
  }
  return out;
}
