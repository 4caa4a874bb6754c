// The batch run over a tree against a search of each file alone, in a
// process of its own: one run reads file after file with the same
// matchers, so nothing it learnt of one file may change what it finds in
// the next. Generated trees hold files of one size in a row (whose data
// often takes the address of the last), files that hold a text every match
// needs without matching, and UTF-8, UTF-16 and 8-bit text; generated
// regexes lean on such texts.
//
// SCANDROFT_DIFF_CASES and SCANDROFT_DIFF_SEED change the number of cases
// (100) and where the generator starts.
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <random>
#include <thread>

#include <gtest/gtest.h>

#include "model/results/results.h"
#include "model/results/results_file.h"
#include "model/results/results_items.h"
#include "model/selection/file_selection.h"
#include "platform/strings.h"
#include "tests/engine/run/run_support.h"
#include "tests/support/file_io.h"

namespace scandroft::test {
namespace {

int EnvNumber(const char* name, int fallback) {
  const char* value = std::getenv(name);
  return value && *value ? std::atoi(value) : fallback;
}

// Pieces of text: letters and digits the regexes ask for, separators, line
// breaks and characters beyond ASCII.
const char* const kAtoms[] = {"a", "b", "c", "d", "A", "B", "1", "2", "9", "_", "-", " ", " ", "(", ")", ".",
                              "\n", "\t", "ab", "cd", "a1", "1.2", "b(", "x", "\xC3\xA9", "\xE2\x82\xAC"};

// Regexes built round a text every match needs, with runs and classes
// before and after it.
const char* const kLeads[] = {"", "", "\\w+", "[a-d]*", "\\d{1,3}", ".", "\\s+", "[A-Z_]{2,}", "(?:x|b)", "\\(.*",
                              "[^\\n]*", "\\b"};
const char* const kKeys[] = {"a", "b", "1", "_", "\\(", ".", "-", "ab", "a1", "b\\(", "\\.", "1\\.", "c\\)", "d"};
const char* const kTails[] = {"", "", "\\d", ".*", "[a-z]+", "\\w*\\(", "\\b", "$", "\\d{2}-", "\\)", "[ \\t]+\\n",
                              "(?:c|d)+"};

// The regex, and the text of its first key as it stands in data.
std::string RandomRegex(std::mt19937& rng, std::string& keyText) {
  auto pick = [&](const auto& list) { return std::string(list[rng() % std::size(list)]); };
  const std::string key = pick(kKeys);
  std::string regex = pick(kLeads) + key + pick(kTails);
  if (rng() % 4 == 0) regex += "|" + pick(kKeys) + pick(kTails);
  keyText.clear();
  for (const char c : key)
    if (c != '\\') keyText += c;
  return regex;
}

std::string RandomText(std::mt19937& rng, std::size_t atoms) {
  std::string text;
  for (std::size_t i = 0; i < atoms; ++i) text += kAtoms[rng() % std::size(kAtoms)];
  return text;
}

enum class TEncoding { Utf8, Utf16, EightBit };

std::string Encode(const std::string& utf8, TEncoding encoding) {
  if (encoding == TEncoding::Utf8) return utf8;
  const WideString wide = Utf8ToWide(utf8);
  std::string bytes = encoding == TEncoding::Utf16 ? "\xFF\xFE" : "";
  for (const WideChar c : wide) {
    if (encoding == TEncoding::Utf16) {
      bytes += char(c & 0xFF);
      bytes += char(c >> 8);
    } else {
      bytes += c < 0x100 ? char(c) : '?';
    }
  }
  return bytes;
}

// Ends the test with the case's name when a case runs for minutes: a run
// that never ends is the fault looked for, not a reason to wait forever.
class TWatchdog {
 public:
  TWatchdog()
      : FThread([this] {
          std::unique_lock lock(FMutex);
          while (!FDone) {
            const std::string what = FWhat;
            if (!FWake.wait_for(lock, std::chrono::minutes(2), [&] { return FDone || FWhat != what; }) &&
                !what.empty()) {
              std::fprintf(stderr, "%s: the run did not end\n", what.c_str());
              std::_Exit(1);
            }
          }
        }) {}
  ~TWatchdog() {
    {
      std::lock_guard lock(FMutex);
      FDone = true;
    }
    FWake.notify_all();
    FThread.join();
  }
  void Watch(const std::string& what) {
    {
      std::lock_guard lock(FMutex);
      FWhat = what;
    }
    FWake.notify_all();
  }

 private:
  std::mutex FMutex;
  std::condition_variable FWake;
  std::string FWhat;
  bool FDone = false;
  std::thread FThread;
};

class DifferentialRun : public TRunTest {
 protected:
  // Per file: its error, then each match as start-end, with its replacement.
  static std::map<std::string, std::string> Describe(const TRunOutcome& out, const std::string& root) {
    std::map<std::string, std::string> files;
    for (int i = 0; i < out.Results->FileCount(); ++i) {
      const TResultsFile& f = *out.Results->Files(i);
      std::string& d = files[f.FileName().substr(root.size() + 1)];
      d = "error " + std::to_string(int(f.ErrorType())) + ", " + std::to_string(f.MatchCount()) + ":";
      for (int s = 0; s < f.SectionCount(); ++s)
        for (int m = 0; m < f.Sections(s)->MatchCount(); ++m) {
          const TResultsMatch& match = *f.Sections(s)->Matches(m);
          d += " " + std::to_string(match.FileStart()) + "-" + std::to_string(match.FileStop());
          if (!match.Replacement().empty()) d += "=" + WideToUtf8(match.Replacement());
        }
    }
    if (out.Results->ErrorType() != etNone) files["(run)"] = "error " + std::to_string(int(out.Results->ErrorType()));
    return files;
  }

  // The preview of the action over a folder, described, with a core of its
  // own: once it is gone no thread of it is left, which a fork needs.
  std::map<std::string, std::string> Over(const std::string& folder, const std::string& root) {
    TScandroftCore core;
    core.Preferences = Preferences.get();
    TScandroftFileSelection selection;
    MarkFolderRecursive(selection, folder);
    core.SetFileSelection(selection);
    core.SetAction(Action);
    core.Prepare();
    return Describe(RunBatch(core, emPreview), root);
  }

  // The same over each folder in a child process of its own (they run side
  // by side); what each said, merged.
  std::map<std::string, std::string> EachAlone(const std::vector<std::string>& folders, const std::string& root) {
    std::vector<pid_t> children;
    for (std::size_t i = 0; i < folders.size(); ++i) {
      const std::string report = Dir / ("alone" + std::to_string(i) + ".txt");
      const pid_t child = fork();
      if (child == 0) {
        std::string text;
        try {
          for (const auto& [name, d] : Over(folders[i], root)) text += name + "\t" + d + "\n";
        } catch (...) {
          _exit(3);
        }
        WriteFile(report, text);
        _exit(0);
      }
      children.push_back(child);
    }
    std::map<std::string, std::string> files;
    for (std::size_t i = 0; i < children.size(); ++i) {
      int status = 0;
      waitpid(children[i], &status, 0);
      if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        files[folders[i]] = "child ended with status " + std::to_string(status);
        continue;
      }
      const std::string text = ReadFile(Dir / ("alone" + std::to_string(i) + ".txt"));
      for (std::size_t at = 0; at < text.size();) {
        const std::size_t tab = text.find('\t', at), end = text.find('\n', at);
        files[text.substr(at, tab - at)] = text.substr(tab + 1, end - tab - 1);
        at = end + 1;
      }
    }
    return files;
  }
};

TEST_F(DifferentialRun, EachFileAsIfSearchedAlone) {
  const int cases = EnvNumber("SCANDROFT_DIFF_CASES", 100);
  std::mt19937 rng(static_cast<std::uint32_t>(EnvNumber("SCANDROFT_DIFF_SEED", 80)));
  const std::string root = Dir / "tree";
  int withMatches = 0;
  TWatchdog watchdog;
  for (int n = 0; n < cases; ++n) {
    std::filesystem::remove_all(root);
    std::string key;
    const std::string regex = RandomRegex(rng, key);
    // A pair of files of one size, the first often holding the key's text,
    // then a file of another size, in folders of their own that the walk
    // takes in order.
    auto text = [&](std::size_t atoms, bool withKey) {
      std::string t = RandomText(rng, atoms);
      if (withKey) t.insert(rng() % (t.size() + 1), key);
      return t;
    };
    const TEncoding pairEncoding = TEncoding(rng() % 3);
    const std::size_t atoms = 1 + rng() % 30;
    std::vector<std::string> files = {Encode(text(atoms, rng() % 2 == 0), pairEncoding),
                                      Encode(text(atoms + 8, false), pairEncoding),
                                      Encode(text(1 + rng() % 30, rng() % 2 == 0), TEncoding(rng() % 3))};
    files[1].resize(files[0].size(), pairEncoding == TEncoding::Utf16 ? '\0' : ' ');
    std::vector<std::string> folders;
    for (const std::string& bytes : files) {
      folders.push_back("d" + std::to_string(folders.size()));
      Put("tree/" + folders.back() + "/f.txt", bytes);
    }
    const bool replace = rng() % 4 == 0;
    SetRegex(Action, replace ? atReplace : atSearch, regex, replace ? "<$0>" : "");
    Action.CaseSensitive = rng() % 2 == 0;
    const std::string what = "case " + std::to_string(n) + ": /" + regex + "/" + (Action.CaseSensitive ? "" : "i") +
                             (replace ? " replaced" : "");
    watchdog.Watch(what);
    const std::map<std::string, std::string> together = Over(root, root);
    std::vector<std::string> paths;
    for (const std::string& folder : folders) paths.push_back(root + "/" + folder);
    const std::map<std::string, std::string> alone = EachAlone(paths, root);
    for (const std::string& folder : folders) {
      const std::string name = folder + "/f.txt";
      const auto it = together.find(name);
      ASSERT_NE(it, together.end()) << what << ": " << name << " not searched";
      const auto own = alone.find(name);
      ASSERT_EQ(it->second, own == alone.end() ? "(missing)" : own->second)
          << what << ": " << name << " holds\n" << ReadFile(root + "/" + name);
      withMatches += it->second.find(", 0:") == std::string::npos;
    }
  }
  EXPECT_GT(withMatches, cases / 2);  // the comparison saw matches
}

}  // namespace
}  // namespace scandroft::test
