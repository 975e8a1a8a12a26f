#include "door/check_chain.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "bbsdata/chains.h"
#include "bbsdata/file_io.h"
#include "bbsdata/host_paths.h"
#include "bbsdata/json_file.h"
#include "door/caller_line.h"
#include "door/check_json.h"
#include "door/drop_file.h"
#include "platform/console.h"
#include "text/shown_text.h"

namespace {

// The path's parts between separators, empty ones left out.
std::vector<std::string_view> path_parts(std::string_view path) {
  // The parts are views into the caller's text and not copies, so that text must outlive them.
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  // Runs one step past the last character so that a part without a separator after it is closed
  // too; the end is tested first, so path[i] is not read there. In "/bbs//e" the two separators
  // side by side leave nothing between start and i, and the parts are bbs and e.
  for (std::size_t i = 0; i <= path.size(); ++i) {
    if (i == path.size() || is_separator(path[i])) {
      if (i > start) parts.push_back(path.substr(start, i - start));
      start = i + 1;
    }
  }
  return parts;
}

// The empty text is refused by hand, because all_of is true for no characters at all. Signs and
// blanks fail, so "-1" is no instance.
bool all_digits(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Each state leads to different advice in check_chain: make the file executable, name the program
// and not its folder, or correct the path.
enum class ProgramState { runnable, not_runnable, folder, missing };
// The fields choose the wording in check_chain. A bare name found in the BBS root has both on_path
// and in_root set, so in_root must be asked first.
struct ProgramLookup {
  ProgramState state = ProgramState::missing;
  std::string path;      // where it was found (the name itself when nowhere)
  bool on_path = false;  // looked up as a bare name
  bool in_root = false;  // found in the BBS root (Windows looks there first)
};

#ifdef _WIN32
constexpr char kPathListSeparator = ';';
constexpr const char* kPathPlaces = "in the BBS root or on PATH";
#else
constexpr char kPathListSeparator = ':';
constexpr const char* kPathPlaces = "on PATH";
#endif

// The folder test comes before the one for execution, because a folder commonly carries the
// execute permission and would pass for a program.
ProgramState program_state(const std::string& path) {
  if (!path_exists(path)) return ProgramState::missing;
  if (path_is_folder(path)) return ProgramState::folder;
  return path_executable(path) ? ProgramState::runnable : ProgramState::not_runnable;
}

// The program as the host's shell finds it. A name with a separator is
// taken from the BBS root; a bare one bash looks up on PATH, each folder in
// turn (an empty entry is the working directory), taking the first
// executable file; on Windows the BBS root comes first, and "name.exe"
// counts as name.
ProgramLookup find_program(const std::string& name) {
  ProgramLookup found;
  found.path = name;
  // A name with a separator is tried at that one place and never on PATH, and on_path stays false,
  // so a miss is worded as a path that does not exist.
  if (std::any_of(name.begin(), name.end(), is_separator)) {
    found.state = program_state(name);
    return found;
  }
  found.on_path = true;
  std::vector<std::string> folders;
#ifdef _WIN32
  // Put in before the PATH entries, as the search takes the first hit. An empty folder stands for
  // the working directory.
  folders.emplace_back("");
#endif
  const char* path_list = std::getenv("PATH");
  std::string_view rest = path_list != nullptr ? path_list : "";
  // Cuts PATH at its separators and keeps empty entries: "/usr/bin::/bin" gives /usr/bin, an empty
  // one and /bin, and a separator at the end gives an empty last one. When no separator is left,
  // substr takes all the rest and the loop ends. Without a PATH it does not run.
  while (path_list != nullptr) {
    const std::size_t end = rest.find(kPathListSeparator);
    folders.emplace_back(rest.substr(0, end));
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  // Remembers the first file that is there but may not be run, to be reported only if no later
  // folder has a better one.
  std::optional<ProgramLookup> first_unrunnable;
  for (const std::string& folder : folders) {
    std::vector<std::string> names = {name};
#ifdef _WIN32
    // The name as written is tried first in each folder, and the one with the ending after it; a
    // name that already has the ending, in any case of letters, is not given a second.
    if (!lower_case(name).ends_with(".exe")) names.push_back(name + ".exe");
#endif
    for (const std::string& candidate_name : names) {
      // For an empty folder the bare name is used as it is, which the system takes from the
      // working directory.
      const std::string candidate =
          folder.empty() ? candidate_name : join_path(folder, candidate_name);
      const ProgramState state = program_state(candidate);
      if (state == ProgramState::runnable) {
        found.state = state;
        found.path = candidate;
        // True also for an empty PATH entry, since that is the working directory too, not only for
        // the root put in on Windows.
        found.in_root = folder.empty();
        return found;
      }
      // bash passes over folders, and over a file it may not run when a
      // later one can be run.
      if (state == ProgramState::not_runnable && !first_unrunnable) {
        // in_root is left at false. With x not executable in /a but executable in /b, the search
        // returns /b/x; without the one in /b it comes to the end and reports /a/x as not
        // runnable.
        first_unrunnable = ProgramLookup{state, candidate, true};
      }
    }
  }
  if (first_unrunnable) return *first_unrunnable;
  // Still in its first state: missing, with the bare name as its path and on_path set, which makes
  // check_chain say where the name was looked for.
  return found;
}

// Goes by the last part of the program's path alone, in any case of letters, so a bare name and a
// whole path are both recognised. A command without words, or one whose first word is only
// separators, is no match.
bool runs_this_door(const std::vector<std::string>& words) {
  if (words.empty()) return false;
  const std::vector<std::string_view> parts = path_parts(words[0]);
  if (parts.empty()) return false;
  const std::string name = lower_case(parts.back());
  return name == "vethrask" || name == "vethrask.exe";
}

// The drop file's argument in a chain's command: %C (chain.txt), %E
// (door32.sys) or %1, each as the door takes it.
bool is_drop_argument(const std::string& word) {
  return word == "%C" || word == "%E" || word == "%1";
}

// A chain that runs the setup check for the caller ("vethrask --check
// %C"), not the door.
bool is_check_chain(const std::vector<std::string>& words) {
  return words.size() == 3 && words[1] == "--check" && is_drop_argument(words[2]);
}

// B) Filename: the program, as the shell WWIV runs the chain through
// finds it.
CheckFact program_fact(const char* head, const std::string& name) {
  const ProgramLookup found = find_program(name);
  const std::string program = shown_utf8_text(name);
  const std::string at = shown_utf8_text(found.path);
  switch (found.state) {
    case ProgramState::runnable:
      if (found.in_root) {
        return make_fact(Verdict::ok, "%s: program %s found in the BBS root as %s, executable",
                         head, program.c_str(), at.c_str());
      }
      if (found.on_path) {
        return make_fact(Verdict::ok,
                         "%s: program %s found on PATH as %s, executable (this shell's PATH; "
                         "WWIV's is the one it was started with)",
                         head, program.c_str(), at.c_str());
      }
      return make_fact(Verdict::ok, "%s: program %s exists and is executable", head, at.c_str());
    case ProgramState::folder:
      return make_fact(Verdict::fail,
                       "%s: program %s is a folder, not a program: WWIV cannot start it and the "
                       "caller sees nothing; name the door's program in B) Filename",
                       head, at.c_str());
    case ProgramState::not_runnable:
      return make_fact(Verdict::fail,
                       "%s: program %s is no file this system may run: WWIV cannot start it and "
                       "the caller sees nothing; make it executable (chmod +x)",
                       head, at.c_str());
    case ProgramState::missing:
      break;
  }
  if (found.on_path) {
    return make_fact(Verdict::fail,
                     "%s: program %s is not found %s: WWIV cannot start it and the caller sees "
                     "nothing; give its whole path in B) Filename",
                     head, program.c_str(), kPathPlaces);
  }
  return make_fact(Verdict::fail,
                   "%s: program %s does not exist: WWIV cannot start it and the caller sees "
                   "nothing; correct B) Filename",
                   head, program.c_str());
}

// B) Filename: the drop file's path as the only argument, or --check and
// that path.
CheckFact arguments_fact(const char* head, const std::vector<std::string>& words) {
  if (words.size() == 2 && is_drop_argument(words[1])) {
    return make_fact(Verdict::ok, "%s: B) Filename passes the drop file (%s) alone", head,
                     words[1].c_str());
  }
  if (is_check_chain(words)) {
    return make_fact(Verdict::ok,
                     "%s: B) Filename runs the setup check (--check %s): a check chain, which "
                     "shows the caller this report rather than the door",
                     head, words[2].c_str());
  }
  if (words.size() == 1) {
    return make_fact(Verdict::fail,
                     "%s: B) Filename passes no drop file: the caller sees only the door's usage "
                     "line; add %%C after the program",
                     head);
  }
  if (words.size() == 2) {
    const std::string argument = shown_utf8_text(words[1]);
    return make_fact(Verdict::fail,
                     "%s: B) Filename passes \"%s\", not %%C: the caller sees only \"Can't open "
                     "%s\"; make %%C the only argument",
                     head, argument.c_str(), argument.c_str());
  }
  return make_fact(Verdict::fail,
                   "%s: B) Filename passes %d arguments: the caller sees only the door's usage "
                   "line; make %%C the only argument (a path with blanks in double quotes)",
                   head, static_cast<int>(words.size() - 1));
}

// A setting's value as the chain editor writes it, and what it means for
// the caller; the last row of a table matches every other value.
struct SettingRule {
  const char* value;  // nullptr: any other value
  Verdict verdict;
  const char* text;  // after the chain's head; %s is the value as shown
};

// E) Exec Mode: STDIO and DOOR32 connect the door to the caller; the
// listen modes drop the end of the output and kill the door on a hang-up.
constexpr SettingRule kExecModes[] = {
    {"STDIO", Verdict::ok, "E) Exec Mode STDIO"},
    {"none", Verdict::ok, "E) Exec Mode DOOR32 (Socket)"},
    {"SOCK_PORT", Verdict::fail,
     "E) Exec Mode %s: WWIV relays the door slowly, drops the end of its output and kills it on "
     "a hang-up; set E) Exec Mode to DOOR32 (Socket) or STDIO"},
    {"SOCK_UNIX", Verdict::fail,
     "E) Exec Mode %s: WWIV relays the door slowly, drops the end of its output and kills it on "
     "a hang-up; set E) Exec Mode to DOOR32 (Socket) or STDIO"},
    {nullptr, Verdict::fail,
     "E) Exec Mode %s: the caller sees nothing, the door's screens go to the BBS's own output; "
     "set E) Exec Mode to DOOR32 (Socket) or STDIO"},
};

// F) Launch From: the configuration is in the BBS root.
constexpr SettingRule kLaunchDirs[] = {
    {"bbs", Verdict::ok, "F) Launch From BBS Root Directory"},
    {"temp", Verdict::fail,
     "F) Launch From Temp Directory: the door finds no configuration there, and the caller sees "
     "only \"CONFIG.DAT not found!  Program Aborted!\"; set F) Launch From to BBS Root "
     "Directory"},
    {nullptr, Verdict::warn,
     "F) Launch From \"%s\", which WWIV does not write; set it to BBS Root Directory"},
};

// H) Multi user: the door is safe to share. With No, WWIV turns a second
// caller away with a message its own clear screen erases at once.
constexpr SettingRule kMultiUser[] = {
    {"Yes", Verdict::ok, "H) Multi user Yes"},
    {nullptr, Verdict::warn,
     "H) Multi user No: a second caller at the same time is turned away by WWIV, and its \"Try "
     "again later.\" is erased by its clear screen at once, so the caller never reads why; the "
     "door is safe to share: set H) Multi user to Yes"},
};

// L) Pause after: WWIV clears the screen the moment any chain returns. A
// check chain waits for a key itself.
constexpr SettingRule kPauseAfter[] = {
    {"Yes", Verdict::ok, "L) Pause after Yes"},
    {nullptr, Verdict::warn,
     "L) Pause after No: WWIV clears the screen as soon as the door ends, so a message it ends "
     "with flashes by; set L) Pause after to Yes"},
};
constexpr SettingRule kCheckPauseAfter[] = {
    {"Yes", Verdict::ok, "L) Pause after Yes"},
    {nullptr, Verdict::ok, "L) Pause after No: the check waits for a key before it ends"},
};

template <std::size_t N>
CheckFact setting_fact(const char* head, const SettingRule (&rules)[N], const std::string& value) {
  const SettingRule* rule = &rules[N - 1];
  for (const SettingRule& row : rules) {
    if (row.value != nullptr && value == row.value) {
      rule = &row;
      break;
    }
  }
  std::string text = rule->text;
  const std::size_t at = text.find("%s");
  if (at != std::string::npos) text.replace(at, 2, shown_utf8_text(value));
  return {rule->verdict, std::string(head) + ": " + text};
}

// The settings of one chain that runs the door, in the editor's order.
// The file's texts go through shown_utf8_text: a control in one must not
// act on the sysop's terminal. A check chain's faults are the check's, not
// a caller's run's: they are warnings.
void check_chain(std::vector<CheckFact>& facts, int number, const Chain& chain,
                 const std::vector<std::string>& words) {
  const std::string description = shown_utf8_text(chain.description);
  char head[256];
  std::snprintf(head, sizeof head, "chain %d \"%s\"", number, description.c_str());
  const bool check = is_check_chain(words);
  const std::size_t first = facts.size();
  facts.push_back(program_fact(head, words[0]));
  facts.push_back(arguments_fact(head, words));
  facts.push_back(setting_fact(head, kExecModes, chain.exec_mode));
  facts.push_back(setting_fact(head, kLaunchDirs, chain.launch_dir));
  facts.push_back(setting_fact(head, kMultiUser, chain.multi_user ? "Yes" : "No"));
  facts.push_back(
      setting_fact(head, check ? kCheckPauseAfter : kPauseAfter, chain.pause ? "Yes" : "No"));
  if (!check) return;
  for (std::size_t i = first; i < facts.size(); ++i) {
    if (facts[i].verdict == Verdict::fail) facts[i].verdict = Verdict::warn;
  }
}

}  // namespace

std::vector<CheckFact> check_chains(const std::string& chains_path) {
  std::vector<CheckFact> facts;
  const std::string path = shown_utf8_text(chains_path);
  const CheckedJson file = read_checked_json(chains_path);
  if (!file.problem.empty()) {
    facts.push_back(make_fact(Verdict::warn,
                              "chains: %s is %s: the chain's settings are not checked",
                              path.c_str(), file.problem.c_str()));
    return facts;
  }
  if (!file.found) {
    facts.push_back(make_fact(Verdict::ok,
                              "chains: no %s (WWIV 5.9 keeps its chains there): the chain's "
                              "settings are not checked",
                              path.c_str()));
    return facts;
  }
  std::vector<Chain> chains;
  std::string why;
  if (!decode_chains_json(file.text, &chains, &why)) {
    facts.push_back(make_fact(Verdict::warn,
                              "chains: %s does not parse as WWIV's list of chains: the chain's "
                              "settings are not checked",
                              path.c_str()));
    return facts;
  }
  if (std::optional<CheckFact> raw = raw_byte_fact(chains_path, file.text)) {
    facts.push_back(std::move(*raw));
  }
  int number = 0;
  bool found = false;
  for (const Chain& chain : chains) {
    ++number;
    const std::vector<std::string> words = command_words(chain.command);
    if (!runs_this_door(words)) continue;
    found = true;
    check_chain(facts, number, chain, words);
  }
  if (!found) {
    facts.push_back(make_fact(
        Verdict::warn,
        "chains: none of the %d in %s runs vethrask; in the chain editor (C at the "
        "wait-for-caller screen, or //CHEDIT) insert one: B) Filename /path/to/vethrask %%C, "
        "E) Exec Mode DOOR32 (Socket) or STDIO, F) Launch From BBS Root Directory, L) Pause "
        "after Yes",
        number, path.c_str()));
  }
  return facts;
}

// Counts from the end of the path, so what stands before the folder e does not matter:
// "/bbs/e/12/temp/chain.txt" has the parts bbs, e, 12, temp and chain.txt, and gives "12". The
// file's own name is not looked at. Any other shape gives an empty text, which check_wwiv_ini
// takes as no instance.
std::string drop_file_instance(const std::string& path) {
  const std::vector<std::string_view> parts = path_parts(path);
  const std::size_t n = parts.size();
  // The count is tested first, because the indexes after it would wrap below 0 for a short path
  // such as "chain.txt".
  const bool in_temp = n >= 4 && lower_case(parts[n - 4]) == "e" && all_digits(parts[n - 3]) &&
                       lower_case(parts[n - 2]) == "temp";
  // Copied into a string, as the parts are only views into path.
  return in_temp ? std::string(parts[n - 3]) : std::string();
}

// At most one warning, and only when the place, the user number and the remote flag all fit; an
// empty list means there is nothing to say and is no error. The sysop's own local run of the chain
// fits as well, which is why the text speaks of the lines below and not of a fault.
std::vector<CheckFact> check_drop_file_origin(const std::string& path, const DropInfo& drop) {
  const std::string instance = drop_file_instance(path);
  // User 1 at the local console: the file of WWIV's network job, whatever
  // its sysop flag (boards differ there).
  if (instance.empty() || drop.user_number != 1 || drop.remote_flag != 0) return {};
  return {make_fact(Verdict::warn,
                    "drop file: user 1 (the sysop) at the local console, in WWIV 5's e/%s/temp/, "
                    "which WWIV writes again at every log-off for its network job: the lines "
                    "below describe that, not a caller (a caller's drop file is there only "
                    "while the chain runs)",
                    instance.c_str())};
}

std::vector<CheckFact> check_instance_drop_files() {
  // Without the folder e the whole subject is left out, not even told as missing.
  if (!path_exists("e")) return {};
  std::vector<std::string> instances;
  for (const std::string& name : folder_names("e")) {
    // Other names in the folder are passed over, which also keeps out any that are not an
    // instance's number.
    if (all_digits(name)) instances.push_back(name);
  }
  // In the instances' order: 2 before 10.
  std::sort(instances.begin(), instances.end(), [](const std::string& a, const std::string& b) {
    // The shorter text is the smaller number, so "2" comes before "10"; texts of the same length
    // compare as their numbers do, "10" before "12". No conversion is needed, so a very long name
    // cannot overflow.
    return a.size() != b.size() ? a.size() < b.size() : a < b;
  });
  std::string found;
  for (const std::string& instance : instances) {
    const std::string temp = join_path(join_path("e", instance), "temp");
    for (const char* name : {"chain.txt", "door32.sys"}) {
      const std::string file = join_path(temp, name);
      if (!path_exists(file)) continue;
      // Put in only once something is there, so the list neither starts nor ends with a comma.
      if (!found.empty()) found += ", ";
      found += shown_utf8_text(file);
    }
  }
  if (found.empty()) {
    return {make_fact(Verdict::ok,
                      "drop files: no e/<n>/temp/chain.txt or door32.sys (WWIV 5 writes both "
                      "when it runs a chain)")};
  }
  return {make_fact(Verdict::ok,
                    "drop files: %s; WWIV writes each again at every log-off, as the sysop at the "
                    "local console, so none tells of a caller (a caller's is there only while "
                    "the chain runs)",
                    found.c_str())};
}

namespace {

#ifdef _WIN32
// WWIV hands a Windows STDIO chain pipes, which are what a test or a
// sysop's redirection gives as well: such a run is never told a chain's.
constexpr bool kStdioChainTold = false;
#else
constexpr bool kStdioChainTold = true;
#endif

}  // namespace

CheckLine choose_check_line(bool drop_given, std::optional<int64_t> handle) {
  // The door's own choice, with its reason.
  const CallerLineFacts facts = caller_line_facts(handle);
  const CallerLine chosen = choose_caller_line(facts);
  CheckLine line;
  line.reason = chosen.reason;
  if (chosen.mode == CallerLineMode::socket) {
    line.mode = LineMode::door32;
    line.handle = *handle;
  } else if (facts.stdio_chain || facts.input_terminal) {
    line.mode = LineMode::stdio;
  }
  line.chain =
      drop_given && (line.mode == LineMode::door32 || (kStdioChainTold && facts.stdio_chain));
  return line;
}

namespace {

CheckFact mode_fact(const CheckLine& line) {
  switch (line.mode) {
    case LineMode::stdio:
      return make_fact(Verdict::ok, "mode: STDIO, the caller on standard input and output: %s",
                       line.reason.c_str());
    case LineMode::door32:
      return make_fact(Verdict::ok, "mode: DOOR32, the caller's connection (handle %lld): %s",
                       static_cast<long long>(line.handle), line.reason.c_str());
    case LineMode::streams:
      break;
  }
  return make_fact(Verdict::ok, "mode: standard input and output as they are: %s",
                   line.reason.c_str());
}

}  // namespace

std::vector<CheckFact> check_door32(const DropPaths& paths, std::optional<int64_t> handle,
                                    const CheckLine& line) {
  std::vector<CheckFact> facts;
  const std::string shown = shown_utf8_text(paths.door32);
  if (!path_exists(paths.door32)) {
    // Named as WWIV 5 spells it on Linux, then the other spelling looked for.
    HostFile missing;
    missing.shown = shown;
    facts.push_back(make_fact(Verdict::ok,
                              "door32.sys: %s not found (nor %s) beside the drop file (WWIV 5 "
                              "writes one for every chain run)",
                              shown_utf8_text(lower_case_spelling(missing)).c_str(),
                              shown.c_str()));
  } else if (!handle) {
    facts.push_back(make_fact(Verdict::ok, "door32.sys: %s names no connection", shown.c_str()));
  } else {
    facts.push_back(make_fact(Verdict::ok, "door32.sys: %s, handle %lld", shown.c_str(),
                              static_cast<long long>(*handle)));
  }
  facts.push_back(mode_fact(line));
  if (line.chain) {
    facts.push_back(make_fact(Verdict::ok, "%s",
                              line.mode == LineMode::door32
                                  ? "report: run by a DOOR32 chain, so it goes to the caller's "
                                    "connection"
                                  : "report: run by a STDIO chain (the door leads the session of "
                                    "the terminal on its standard input), so it goes to the "
                                    "caller's terminal"));
  }
  return facts;
}
