// Started as an editor by the tests: writes its arguments (one a line, in
// brackets) and the descriptors it holds open (a "fd" line) into the file
// that its first argument's folder names "record.txt", then its working
// folder ("cwd" line). The file is written under another name and renamed,
// so a test never reads half of it.
#include <dirent.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
  const char* target = std::getenv("RECORD_ARGS_FILE");
  if (!target) return 2;
  std::string text;
  for (int i = 1; i < argc; ++i) text += std::string("[") + argv[i] + "]\n";
  text += "fd";
  if (DIR* dir = opendir("/proc/self/fd")) {
    const int own = dirfd(dir);
    while (dirent* entry = readdir(dir)) {
      if (entry->d_name[0] == '.') continue;
      if (std::atoi(entry->d_name) == own) continue;
      text += std::string(" ") + entry->d_name;
    }
    closedir(dir);
  }
  char cwd[4096];
  text += std::string("\ncwd ") + (getcwd(cwd, sizeof cwd) ? cwd : "?") + "\n";
  const std::string temp = std::string(target) + ".part";
  FILE* out = std::fopen(temp.c_str(), "w");
  if (!out) return 3;
  std::fputs(text.c_str(), out);
  std::fclose(out);
  return std::rename(temp.c_str(), target) == 0 ? 0 : 4;
}
