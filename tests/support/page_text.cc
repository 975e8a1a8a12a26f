/*
 * Reads values back out of HTML by plain string search, without building a tree. The element and
 * table readers find a start position, cut out a slice of the page and hand it to plain_text,
 * which turns markup into readable text. Both table readers walk rows through read_rows and differ
 * only in what they take from a cell. The size and age parsers then work on such text and accept
 * just the exact forms they know, so a badly worded value fails instead of being read loosely. No
 * state is kept between calls.
 */
#include "support/page_text.h"

#include <algorithm>
#include <cctype>
#include <string_view>

// A single pass decodes each entity once: "&amp;lt;" gives "&lt;", and a decoded '<' opens no tag.
// A dropped tag leaves no blank behind, so "a<br>b" gives "ab".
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
          // One less than the entity's length, because the loop's own ++i takes the last step.
          i += entity.size() - 1;
          decoded = true;
          break;
        }
      }
      if (decoded) continue;
    }
    if (std::isspace(static_cast<unsigned char>(c))) {
      // Testing for an empty out drops leading white space; a trailing blank is removed after the
      // loop.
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
  int depth = 0;
  std::size_t at = open;
  while (at < html.size()) {
    // Searching from at + 1 steps past the tag just handled. In "<div><div></div></div>" the inner
    // start at 5 raises depth to 1, the close at 10 lowers it to 0, and the close at 16 is
    // returned.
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
  // The leading blank keeps an attribute such as data-id from matching.
  const std::size_t attr = html.find(" id=\"" + id + "\"");
  if (attr == std::string::npos) return "<no id>";
  // element_end reads the tag name right after this '<', so it needs the start of the tag, not the
  // position of the attribute.
  const std::size_t open = html.rfind('<', attr);
  const std::size_t start = html.find('>', attr) + 1;
  return plain_text(html.substr(start, element_end(html, open) - start));
}

namespace {

// What read makes of each <td> of every row of the tables that start at or
// after from and end before the next "</table>"; rows of no <td> left out.
template <class Read>
Rows read_rows(const std::string& html, std::size_t from, Read read) {
  Rows rows;
  const std::size_t end = html.find("</table>", from);
  std::size_t at = from;
  for (;;) {
    const std::size_t tr = html.find("<tr", at);
    // Without a "</table>" end is npos, and rows are taken to the end of the page.
    if (tr == std::string::npos || tr >= end) break;
    const std::size_t tr_end = html.find("</tr>", tr);
    std::vector<std::string> cells;
    for (std::size_t td = html.find("<td", tr); td != std::string::npos && td < tr_end;
         td = html.find("<td", td + 1)) {
      cells.push_back(read(td));
    }
    if (!cells.empty()) rows.push_back(std::move(cells));
    // If the row was never closed this is npos, the next search finds nothing and the loop ends.
    at = tr_end;
  }
  return rows;
}

}  // namespace

Rows table_rows(const std::string& html, std::size_t from) {
  return read_rows(html, from, [&](std::size_t td) {
    const std::size_t start = html.find('>', td) + 1;
    return plain_text(html.substr(start, html.find("</td>", start) - start));
  });
}

Rows table_titles(const std::string& html, std::size_t from) {
  return read_rows(html, from, [&](std::size_t td) {
    const std::string tag = html.substr(td, html.find('>', td) - td);
    const std::size_t title = tag.find(" title=\"");
    // A cell without a title still yields an entry, so row and column indexes match those of
    // table_rows.
    return title == std::string::npos
               ? std::string()
               : plain_text(tag.substr(title + 8, tag.find('"', title + 8) - title - 8));
  });
}

bool read_byte_size(const std::string& text, double* bytes, double* within) {
  const std::size_t blank = text.find(' ');
  if (blank == std::string::npos || blank == 0) return false;
  const std::string number = text.substr(0, blank), unit = text.substr(blank + 1);
  if (number.find_first_not_of("0123456789.") != std::string::npos) return false;
  const std::size_t point = number.find('.');
  if (unit == "bytes" || unit == "byte") {
    // "byte" goes with "1" and nothing else, so "1 bytes" and "2 byte" are both refused.
    if (point != std::string::npos || (unit == "byte") != (number == "1")) return false;
    *bytes = std::stod(number);
    *within = 0;
    // The outputs are already written here even when the count is refused, so they mean something
    // only on true.
    return *bytes < 1000;
  }
  const std::string units[] = {"kB", "MB", "GB", "TB", "PB", "EB"};
  double scale = 1;
  for (const std::string& u : units) {
    scale *= 1000;
    if (u != unit) continue;
    const double value = std::stod(number);
    // One decimal below 100 of the unit, whole from there to 999.
    const bool tenths = point != std::string::npos;
    // "3.7 MB" passes as 3700000 give or take 50000, half a step of its last digit; "3 MB", "120.5
    // kB" and "0.5 kB" are refused.
    if (tenths != (value < 100) || (tenths && point + 2 != number.size()) || value >= 1000 ||
        value < 1)
      return false;
    *bytes = value * scale;
    *within = (tenths ? 0.05 : 0.5) * scale;
    return true;
  }
  return false;
}

bool read_age(const std::string& text, uint64_t* seconds, uint64_t* span) {
  struct Part {
    const char* word;
    uint64_t size;
  };
  // The parts in the order they may come.
  static const Part kParts[] = {
      {"day", 86400}, {"days", 86400}, {"h", 3600}, {"min", 60}, {"s", 1}};
  std::vector<std::string> words;
  // Running while at equals the size too makes a trailing blank yield an empty word, which the
  // checks below refuse.
  for (std::size_t at = 0; at <= text.size();) {
    const std::size_t blank = std::min(text.find(' ', at), text.size());
    words.push_back(text.substr(at, blank - at));
    at = blank + 1;
  }
  if (words.size() != 2 && words.size() != 4) return false;
  uint64_t total = 0;
  int last = -1, first = -1;
  for (std::size_t w = 0; w < words.size(); w += 2) {
    const std::string& n = words[w];
    if (n.empty() || n.find_first_not_of("0123456789") != std::string::npos) return false;
    int part = -1;
    for (int p = 0; p < 5; ++p) {
      if (words[w + 1] == kParts[p].word) part = p;
    }
    const uint64_t value = std::stoull(n);
    // Parts must come in rising table order, so "12 min 5 h" fails; a written zero is refused as
    // well.
    if (part < 0 || part <= last || value == 0) return false;
    if (part == 0 && value != 1) return false;  // "1 day", never "1 days"
    if (part == 1 && value == 1) return false;
    if (part >= 2 && value >= (part == 2 ? 24u : 60u)) return false;
    if (first < 0) first = part;
    total += value * kParts[part].size;
    last = part;
  }
  // Days may have hours after them and hours minutes, nothing else; the
  // span is the smallest part the form shows, whether written or zero.
  const int second = first <= 1 ? 2 : 3;
  // "1 day 11 h" gives 126000 seconds with a span of 3600, while "1 day 5 min" and "5 min 3 s" are
  // refused. "5 h" alone has a span of 60, as its minutes were left out for being zero.
  if (last != first && (first >= 3 || last != second)) return false;
  *seconds = total;
  *span = first <= 1 ? 3600 : first == 4 ? 1 : 60;
  return true;
}

Rows table_rows_of(const std::string& html, const std::string& id) {
  // The match lies inside the table's start tag, so the search from there meets this table's rows
  // first.
  const std::size_t attr = html.find(" id=\"" + id + "\"");
  return attr == std::string::npos ? Rows{} : table_rows(html, attr);
}

std::string strip_ansi(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\x1b' && i + 1 < text.size() && text[i + 1] == '[') {
      i += 2;
      while (i < text.size() && !std::isalpha(static_cast<unsigned char>(text[i]))) ++i;
      continue;
    }
    out += text[i];
  }
  return out;
}
