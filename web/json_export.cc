#include "web/json_export.h"

#include <array>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>

#include "bbsdata/networks.h"
#include "bbsdata/zlog.h"
#include "text/decimal.h"
#include "vethrask_version.h"
#include "web/cp437.h"
#include "web/iso_time.h"

namespace {

// Members in the order doc/json.md lists them.
using Json = nlohmann::ordered_json;

void put(PageOutput& out, const Json& value) {
  // The texts are UTF-8 already; replace keeps dump from ever throwing.
  out.text += value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

Json optional_text(const std::optional<std::string>& text) {
  return text ? Json(*text) : Json(nullptr);
}

// The percentage as the screens print it, two decimals.
double shown_percentage(uint16_t minutes) {
  TwoPlacesBuffer buf;
  return std::strtod(two_places(buf, active_percentage(minutes)), nullptr);
}

Json date_value(const std::string& text, int64_t now) { return optional_text(iso_date(text, now)); }

Json window(uint16_t start, uint16_t end) {
  Json w = Json::object();
  w["start"] = optional_text(iso_time_of_day(start));
  w["end"] = optional_text(iso_time_of_day(end));
  w["start_minutes"] = start;
  w["end_minutes"] = end;
  return w;
}

Json board_object(const BoardStats& stats) {
  const SystemConfig& c = stats.board.config;
  const SystemStatus& s = stats.board.status;
  TwoPlacesBuffer version;
  Json b = Json::object();
  b["name"] = to_utf8(c.system_name);
  b["sysop"] = to_utf8(c.sysop_name);
  b["wwiv_version"] = shown_wwiv_version(stats.board, version);
  b["bbs_version"] = s.bbs_version;
  b["net_version"] = s.net_version;
  b["generated_at"] = iso_instant(stats.made_at);
  b["generator"] = kNameAndVersion;
  return b;
}

// Today's figures and a logged day's, in one shape.
Json day_object(const DayRow& d, int64_t now) {
  Json day = Json::object();
  day["date"] = date_value(d.date, now);
  day["date_text"] = to_utf8(d.date);
  day["calls"] = d.calls;
  day["active_minutes"] = d.active_minutes;
  day["active_percent"] = shown_percentage(d.active_minutes);
  day["posts"] = d.posts;
  day["email"] = d.email;
  day["feedback"] = d.feedback;
  day["uploads"] = d.uploads;
  return day;
}

Json today_object(const BoardStats& stats) {
  const SystemConfig& c = stats.board.config;
  const SystemStatus& s = stats.board.status;
  Json t = day_object({s.today_date, s.active_minutes_today, s.calls_today, s.posts_today,
                       s.email_today, s.feedback_today, s.uploads_today},
                      stats.made_at);
  t["total_calls"] = s.total_calls;
  t["total_users"] = s.total_users;
  t["max_users"] = c.max_users;
  t["last_active_date"] = date_value(s.last_active_date, stats.made_at);
  t["last_active_date_text"] = to_utf8(s.last_active_date);
  t["gfiles_date"] = date_value(s.gfiles_date, stats.made_at);
  t["gfiles_date_text"] = to_utf8(s.gfiles_date);
  t["external_event"] = c.event_time != 0 ? optional_text(iso_time_of_day(c.event_time)) : nullptr;
  t["external_event_minutes"] = c.event_time != 0 ? Json(c.event_time) : Json(nullptr);
  t["net_only"] = c.net_end != 0 ? window(c.net_start, c.net_end) : Json(nullptr);
  t["chat"] = c.chat_end != 0 ? window(c.chat_start, c.chat_end) : Json(nullptr);
  return t;
}

Json days_array(const BoardStats& stats) {
  if (!stats.days) return nullptr;
  Json days = Json::array();
  for (const DayRow& d : stats.days->rows) days.push_back(day_object(d, stats.made_at));
  return days;
}

constexpr std::array<const char*, kTopTenListCount> kListKeys = {
    "posters",       "emailers",   "callers",         "minutes_online",
    "uploads_files", "uploads_kb", "downloads_files", "downloads_kb"};

Json top_ten_object(const BoardStats& stats) {
  if (!stats.top_ten) return nullptr;
  Json lists = Json::object();
  for (std::size_t l = 0; l < kTopTenListCount; ++l) {
    Json list = Json::array();
    for (const TopTenEntry& e : (*stats.top_ten)[l].entries) {
      Json entry = Json::object();
      entry["label"] = to_utf8(e.entry_label.data());
      entry["value"] = e.entry_value;
      list.push_back(std::move(entry));
    }
    lists[kListKeys[l]] = std::move(list);
  }
  return lists;
}

void put_stamp(Json& row, const char* key, const char* age_key, uint32_t stamp, int64_t now) {
  row[key] = stamp != 0 ? Json(iso_instant(stamp)) : Json(nullptr);
  row[age_key] = stamp != 0 && stamp < now ? Json(now - stamp) : Json(nullptr);
}

void put_networks(const BoardStats& stats, PageOutput& out) {
  const Board& board = stats.board;
  out.text += "[";
  for (std::size_t i = 0; i < stats.networks.size(); ++i) {
    const NetworkSection& section = stats.networks[i];
    const NetworkEntry& net = board.networks[i];
    Json head = Json::object();
    const bool ftn = net.type == NetworkType::ftn;
    head["name"] = to_utf8(net.net_name);
    head["type"] = network_type_name(net.type);
    head["node"] = net.node_number;
    head["address"] =
        ftn && !net.fido_address.empty() ? Json(to_utf8(net.fido_address)) : Json(nullptr);
    head["in_report"] = section.in_report;
    head["dead_bytes"] = section.dead_bytes ? Json(*section.dead_bytes) : Json(nullptr);
    std::string text = head.dump(-1, ' ', false, Json::error_handler_t::replace);
    text.pop_back();  // the closing brace: the rows follow
    if (i > 0) out.text += ",";
    out.text += text;
    out.text += ",\"traffic\":[";
    bool first_row = true;
    // One object, its members overwritten row by row: a report may have a
    // million rows.
    Json row = Json::object();
    for (const ReportRow& r : section.rows) {
      row["node"] = r.ftn ? Json(nullptr) : Json(r.node);
      row["address"] = r.ftn ? Json(to_utf8(r.address)) : Json(nullptr);
      row["bytes_pending"] = r.bytes;
      row["callable_now"] = r.callable;
      put_stamp(row, "last_connect", "last_connect_age", r.last_connect, stats.made_at);
      put_stamp(row, "last_transfer", "last_transfer_age", r.last_transfer, stats.made_at);
      put_stamp(row, "last_attempt", "last_attempt_age", r.last_attempt, stats.made_at);
      if (!first_row) out.text += ",";
      first_row = false;
      put(out, row);
      page_spill(out);
    }
    out.text += "],\"pending_list\":";
    if (!section.has_pending_list) {
      out.text += "null";
    } else {
      out.text += "[";
      Json node = Json::object();
      for (std::size_t k = 0; k < section.pending_list.size(); ++k) {
        const PendingNode& p = section.pending_list[k];
        node["node"] = p.node;
        node["callable_now"] = p.callable_now;
        node["bytes_waiting"] = p.bytes_waiting;
        node["bytes_sent"] = p.bytes_sent;
        node["bytes_received"] = p.bytes_received;
        node["failed_calls"] = p.failed_calls;
        put_stamp(node, "last_mail_session", "last_mail_session_age", p.last_mail_session,
                  stats.made_at);
        put_stamp(node, "last_call", "last_call_age", p.last_call, stats.made_at);
        if (k > 0) out.text += ",";
        put(out, node);
        page_spill(out);
      }
      out.text += "]";
    }
    out.text += "}";
  }
  out.text += "]";
}

}  // namespace

void write_json(const BoardStats& stats, PageOutput& out) {
  out.text += "{\"board\":";
  put(out, board_object(stats));
  out.text += ",\"today\":";
  put(out, today_object(stats));
  out.text += ",\"days\":";
  put(out, days_array(stats));
  out.text += ",\"top_ten\":";
  put(out, top_ten_object(stats));
  out.text += ",\"networks\":";
  put_networks(stats, out);
  out.text += "}\n";
  page_flush(out);
}
