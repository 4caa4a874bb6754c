// The results pane's arithmetic during a run and for external editors,
// without a window: the percentage of the progress bar, when a full
// redraw may follow the last one, and the column of a match.
#pragma once

#include <cstdint>

namespace scandroft {

class TVXEditorData;

// bytesDone of total as a whole percentage, 0 to 100: a total under 100
// bytes or a file that grew while it was searched never shows more.
int ProgressPercent(std::int64_t bytesDone, std::int64_t total);

// What a report of new results during a run does to the views.
enum TRedrawStep { rdsTakeResults, rdsAppend, rdsRebuild, rdsWait };

// The pacing of full rebuilds during a run: the next may start only when
// as many milliseconds passed since the last one ended as it took. Ticks
// are GetTickCount64's, which do not wrap.
class TRedrawPacer {
 public:
  void Reset() { FLastTick = FLastDuration = 0; }
  bool RebuildDue(std::uint64_t now) const { return now > FLastTick + FLastDuration; }
  // A rebuild ran from start to end.
  void Rebuilt(std::uint64_t start, std::uint64_t end) {
    FLastTick = end;
    FLastDuration = end >= start ? end - start : 0;
  }
  std::uint64_t LastTick() const { return FLastTick; }
  std::uint64_t LastDuration() const { return FLastDuration; }

 private:
  std::uint64_t FLastTick = 0;
  std::uint64_t FLastDuration = 0;
};

// The redraw rule: a new run's first report takes its results; a fresh
// text that the options let grow appends; else a rebuild when the pacer
// allows it.
TRedrawStep RedrawStep(bool newResults, bool stale, bool canAppend, const TRedrawPacer& pacer,
                       std::uint64_t now);

// The 1-based column of the character that starts byteOffset bytes into
// data (a section's text): characters counted, a surrogate pair as one.
std::int32_t CharacterColumn(TVXEditorData& data, std::int64_t byteOffset);

}  // namespace scandroft
