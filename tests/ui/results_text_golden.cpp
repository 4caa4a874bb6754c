/*
 * Names, reads and writes the golden texts, held as a map from row name to text; the reader takes
 * apart just what the writer puts out, so both must agree on the heading format.
 */
#include "tests/ui/results_text_golden.h"

#include <fstream>
#include <sstream>

namespace scandroft {

std::string GoldenName(const TGoldenRow& row) {
  const TResultsOptions& o = row.Options;
  return row.Sample + " " + std::to_string(o.Display) + " " + std::to_string(o.Group) + " " +
         std::to_string(o.Totals) + " " + std::to_string(o.Replace) + " " +
         std::to_string(o.SortFiles) + " " + std::to_string(o.SortMatches);
}

// Each entry: a line "### name", then the text, which ends before the
// next "### " line at a line start.
std::map<std::string, std::string> ReadGoldenTexts(const std::string& path) {
  // Binary mode keeps line breaks as they are stored. A file that cannot be opened gives an empty
  // map.
  std::ifstream in(path, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  const std::string text = all.str();
  std::map<std::string, std::string> out;
  std::size_t at = text.find("### ");
  while (at != std::string::npos) {
    const std::size_t nameEnd = text.find('\n', at);
    const std::string name = text.substr(at + 4, nameEnd - at - 4);
    // The search starts on the line break that ends the name, so an entry with empty text still
    // finds the next heading.
    std::size_t next = text.find("\n### ", nameEnd);
    const std::size_t stop = next == std::string::npos ? text.size() : next + 1;
    out[name] = text.substr(nameEnd + 1, stop - nameEnd - 1);
    at = next == std::string::npos ? next : next + 1;
  }
  return out;
}

void WriteGoldenTexts(const std::string& path, const std::map<std::string, std::string>& texts) {
  std::ofstream out(path, std::ios::binary);
  for (const auto& [name, text] : texts) out << "### " << name << "\n" << text;
}

}  // namespace scandroft
