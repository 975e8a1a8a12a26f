/*
 * Writes the statistics as one JSON object, straight into the output's text buffer. write_json
 * opens the root and calls one function per section; these go through member, which writes a key
 * and lets the overloads of value choose the JSON form by type. The order of calls is the order in
 * the document, so a key must be followed at once by exactly one value, and an opened object or
 * array must be closed before its caller goes on. The network and history loops let the buffer
 * spill between rows, and a last flush sends the rest.
 */
#include "web/json_export.h"

#include <array>
#include <concepts>
#include <cstdlib>
#include <optional>
#include <string>

#include "bbsdata/json_library.h"
#include "bbsdata/networks.h"
#include "bbsdata/zlog.h"
#include "text/decimal.h"
#include "vethrask_version.h"
#include "web/cp437.h"
#include "web/history_archive.h"
#include "web/iso_time.h"

namespace {

// RapidJSON's writer puts its bytes straight into the page's buffer, which
// leaves in large writes (page_spill between rows).
struct PageStream {
  using Ch = char;
  // Held by reference, so the output must outlive the stream and the writer on top of it.
  PageOutput& out;
  void Put(char c) { out.text.push_back(c); }
  // Empty because the writer only signals here that the root value is complete; the output is sent
  // by page_spill and page_flush.
  void Flush() {}
};

// Each member is written as it is reached, in the order doc/json.md lists
// them; nothing is built up first, so a report of a million rows costs no
// more memory than one. Texts are UTF-8 already (to_utf8): the writer copies
// their bytes, escaping '"' and '\' (and control bytes, which to_utf8 never
// leaves). Its few levels of nesting come from the door's allocator.
using JsonWriter = rapidjson::Writer<PageStream, rapidjson::UTF8<>, rapidjson::UTF8<>, JsonHeap>;

void value(JsonWriter& w, const std::string& text) {
  w.String(text.data(), static_cast<rapidjson::SizeType>(text.size()));
}
// Without this overload a C string would convert to bool more readily than to std::string and be
// written as true.
void value(JsonWriter& w, const char* text) { w.String(text); }
void value(JsonWriter& w, bool flag) { w.Bool(flag); }
template <std::integral Number>
requires(!std::same_as<Number, bool>) void value(JsonWriter& w, Number n) {
  // Widening to 64 bits keeps the sign and value, and makes small integer types print as numbers,
  // not characters.
  if constexpr (std::is_signed_v<Number>) {
    w.Int64(n);
  } else {
    w.Uint64(n);
  }
}
template <class T>
void value(JsonWriter& w, const std::optional<T>& maybe) {
  // An empty optional still writes a value, because its key is already out; readers see null, not
  // a missing member.
  if (maybe) {
    value(w, *maybe);
  } else {
    w.Null();
  }
}

template <class T>
void member(JsonWriter& w, const char* key, const T& v) {
  w.Key(key);
  value(w, v);
}

std::optional<std::string> text_if(bool present, const std::string& text) {
  // Null means the text does not apply, which stays distinct from an empty string that does.
  return present ? std::optional<std::string>(to_utf8(text)) : std::nullopt;
}

// The percentage as the screens print it, two decimals.
void percentage(JsonWriter& w, const char* key, uint16_t minutes) {
  TwoPlacesBuffer buf;
  w.Key(key);
  // The number is formatted as text and parsed back, so it carries the same rounding as the
  // screens. It is still a JSON number: "12.50" comes out as 12.5.
  w.Double(std::strtod(two_places(buf, active_percentage(minutes)), nullptr));
}

void window(JsonWriter& w, const char* key, uint16_t start, uint16_t end) {
  w.Key(key);
  // An end of 0 means there is no window, whatever the start says.
  if (end == 0) {
    w.Null();
    return;
  }
  w.StartObject();
  member(w, "start", iso_time_of_day(start));
  member(w, "end", iso_time_of_day(end));
  // The raw minutes stay beside the clock times, so an out-of-range value is not lost: an end of
  // 1500 gives a null "end" but 1500 in "end_minutes".
  member(w, "start_minutes", start);
  member(w, "end_minutes", end);
  w.EndObject();
}

void board_object(JsonWriter& w, const BoardStats& stats) {
  const SystemConfig& c = stats.board.config;
  const SystemStatus& s = stats.board.status;
  TwoPlacesBuffer version;
  w.StartObject();
  member(w, "name", to_utf8(c.system_name));
  member(w, "sysop", to_utf8(c.sysop_name));
  member(w, "wwiv_version", shown_wwiv_version(stats.board, version));
  member(w, "bbs_version", s.bbs_version);
  member(w, "net_version", s.net_version);
  member(w, "generated_at", iso_instant(stats.made_at));
  member(w, "generator", kNameAndVersion);
  w.EndObject();
}

// A day's figures, logged or archived, in this order.
template <class Day>
void figure_members(JsonWriter& w, const Day& d) {
  member(w, "calls", d.calls);
  member(w, "active_minutes", d.active_minutes);
  percentage(w, "active_percent", d.active_minutes);
  member(w, "posts", d.posts);
  member(w, "email", d.email);
  member(w, "feedback", d.feedback);
  member(w, "uploads", d.uploads);
}

// Today's figures and a logged day's share these members, in this order.
void day_members(JsonWriter& w, const DayRow& d, int64_t now) {
  // A text that is no valid date gives null here, while "date_text" still shows what was stored.
  member(w, "date", iso_date(d.date, now));
  member(w, "date_text", to_utf8(d.date));
  figure_members(w, d);
}

void today_object(JsonWriter& w, const BoardStats& stats) {
  const SystemConfig& c = stats.board.config;
  const SystemStatus& s = stats.board.status;
  const int64_t now = stats.made_at;
  w.StartObject();
  // The braces fill a DayRow by position, so active minutes come before calls here although the
  // JSON writes calls first. Swapping two of these numbers would compile and mislabel both.
  day_members(w,
              {s.today_date, s.active_minutes_today, s.calls_today, s.posts_today, s.email_today,
               s.feedback_today, s.uploads_today},
              now);
  member(w, "total_calls", s.total_calls);
  member(w, "total_users", s.total_users);
  member(w, "max_users", c.max_users);
  member(w, "last_active_date", iso_date(s.last_active_date, now));
  member(w, "last_active_date_text", to_utf8(s.last_active_date));
  member(w, "gfiles_date", iso_date(s.gfiles_date, now));
  member(w, "gfiles_date_text", to_utf8(s.gfiles_date));
  // 0 stands for no event, so an event at midnight cannot be told from none. A value of 1440 or
  // more gives a null time but keeps its minutes.
  const bool event = c.event_time != 0;
  member(w, "external_event", event ? iso_time_of_day(c.event_time) : std::nullopt);
  member(w, "external_event_minutes", event ? std::optional(c.event_time) : std::nullopt);
  window(w, "net_only", c.net_start, c.net_end);
  window(w, "chat", c.chat_start, c.chat_end);
  w.EndObject();
}

void days_array(JsonWriter& w, const BoardStats& stats) {
  // Null means there is no list of days at all; a list without rows is written as an empty array.
  if (!stats.days) {
    w.Null();
    return;
  }
  w.StartArray();
  for (const DayRow& d : stats.days->rows) {
    w.StartObject();
    day_members(w, d, stats.made_at);
    w.EndObject();
  }
  w.EndArray();
}

// Matched by index to the lists in stats.top_ten, so the order here must follow theirs. A missing
// key would leave a null pointer at the end, which the compiler accepts.
constexpr std::array<const char*, kTopTenListCount> kListKeys = {
    "posters",       "emailers",   "callers",         "minutes_online",
    "uploads_files", "uploads_kb", "downloads_files", "downloads_kb"};

void top_ten_object(JsonWriter& w, const BoardStats& stats) {
  if (!stats.top_ten) {
    w.Null();
    return;
  }
  w.StartObject();
  for (std::size_t l = 0; l < kTopTenListCount; ++l) {
    w.Key(kListKeys[l]);
    w.StartArray();
    for (const TopTenEntry& e : (*stats.top_ten)[l].entries) {
      w.StartObject();
      member(w, "label", to_utf8(e.entry_label.data()));
      member(w, "value", e.entry_value);
      w.EndObject();
    }
    w.EndArray();
  }
  w.EndObject();
}

// An instant and its age in seconds: both null for never, the age null too
// for an instant that is not in the past.
void stamp(JsonWriter& w, const char* key, const char* age_key, uint32_t when, int64_t now) {
  // With now at 1000, a stamp of 400 gives an age of 600; a stamp of 1000 or later gives its
  // instant but a null age.
  member(w, key, when != 0 ? std::optional(iso_instant(when)) : std::nullopt);
  member(w, age_key, when != 0 && when < now ? std::optional(now - when) : std::nullopt);
}

void traffic_row(JsonWriter& w, const ReportRow& r, int64_t now) {
  w.StartObject();
  // Either "node" or "address" is filled and the other is null, chosen by r.ftn; both keys are
  // written in either case.
  member(w, "node", r.ftn ? std::nullopt : std::optional(r.node));
  member(w, "address", text_if(r.ftn, r.address));
  member(w, "bytes_pending", r.bytes);
  member(w, "callable_now", r.callable);
  stamp(w, "last_connect", "last_connect_age", r.last_connect, now);
  stamp(w, "last_transfer", "last_transfer_age", r.last_transfer, now);
  stamp(w, "last_attempt", "last_attempt_age", r.last_attempt, now);
  w.EndObject();
}

void pending_node(JsonWriter& w, const PendingNode& p, int64_t now) {
  w.StartObject();
  member(w, "node", p.node);
  member(w, "callable_now", p.callable_now);
  member(w, "bytes_waiting", p.bytes_waiting);
  member(w, "bytes_sent", p.bytes_sent);
  member(w, "bytes_received", p.bytes_received);
  member(w, "failed_calls", p.failed_calls);
  stamp(w, "last_mail_session", "last_mail_session_age", p.last_mail_session, now);
  stamp(w, "last_call", "last_call_age", p.last_call, now);
  w.EndObject();
}

void network_object(JsonWriter& w, const NetworkEntry& net, const NetworkSection& section,
                    int64_t now, PageOutput& out) {
  w.StartObject();
  member(w, "name", to_utf8(net.net_name));
  member(w, "type", network_type_name(net.type));
  member(w, "node", net.node_number);
  // Null unless the network is of the ftn type and has an address, so an empty address is never
  // written as "".
  member(w, "address",
         text_if(net.type == NetworkType::ftn && !net.fido_address.empty(), net.fido_address));
  member(w, "in_report", section.in_report);
  member(w, "dead_bytes", section.dead_bytes);
  w.Key("traffic");
  w.StartArray();
  for (const ReportRow& r : section.rows) {
    traffic_row(w, r, now);
    // Spilling in the middle of the document works because the writer only appends and keeps its
    // nesting state apart from the text. Calling it after a row bounds the buffer's growth however
    // long the report is.
    page_spill(out);
  }
  w.EndArray();
  w.Key("pending_list");
  // Tells a network without a pending list (null) from one whose list is empty ([]).
  if (section.has_pending_list) {
    w.StartArray();
    for (const PendingNode& p : section.pending_list) {
      pending_node(w, p, now);
      page_spill(out);
    }
    w.EndArray();
  } else {
    w.Null();
  }
  w.EndObject();
}

void networks_array(JsonWriter& w, const BoardStats& stats, PageOutput& out) {
  w.StartArray();
  // The two vectors run in parallel: index i must mean the same network in both, and
  // stats.board.networks must be at least as long as stats.networks.
  for (std::size_t i = 0; i < stats.networks.size(); ++i) {
    network_object(w, stats.board.networks[i], stats.networks[i], stats.made_at, out);
  }
  w.EndArray();
}

// The archive's days, oldest first: a century is 36,525 of them.
void history_array(JsonWriter& w, const std::vector<ArchiveDay>& days, PageOutput& out) {
  w.StartArray();
  for (const ArchiveDay& d : days) {
    w.StartObject();
    member(w, "date", archive_date(d.day));
    figure_members(w, d);
    w.EndObject();
    page_spill(out);
  }
  w.EndArray();
}

}  // namespace

void write_json(const BoardStats& stats, PageOutput& out) {
  // Declared before the writer, which keeps a pointer to it.
  PageStream stream{out};
  JsonWriter w(stream);
  w.StartObject();
  w.Key("board");
  board_object(w, stats);
  w.Key("today");
  today_object(w, stats);
  w.Key("days");
  days_array(w, stats);
  w.Key("top_ten");
  top_ten_object(w, stats);
  w.Key("networks");
  networks_array(w, stats, out);
  // Without an archive the key is left out altogether, unlike "days" and "top_ten", which become
  // null.
  if (stats.history) {
    w.Key("history");
    history_array(w, *stats.history, out);
  }
  w.EndObject();
  // Added directly to the buffer, after the root is closed, so the file ends in a newline. The
  // flush must stay last, or the tail still in the buffer would not be sent here.
  out.text += "\n";
  page_flush(out);
}
