#include "model/selection/file_selection.h"

#include "model/selection/fs_archive.h"
#include "model/selection/fs_drive.h"

namespace scandroft {

TScandroftFileSelection::TScandroftFileSelection() {
  FDrives.push_back(std::make_unique<TFSDrive>(this, "/"));
}

TScandroftFileSelection::~TScandroftFileSelection() = default;

TFSDrive* TScandroftFileSelection::AddDrive(const std::string& mountPoint) {
  FDrives.push_back(std::make_unique<TFSDrive>(this, mountPoint));
  return FDrives.back().get();
}

bool TScandroftFileSelection::IncludesArchive(const TFSArchive& archive) const {
  return FSearchArchives || archive.Kind() == akDocument;
}

void TScandroftFileSelection::SetTimeSpan(TTimeSpanType type, bool negated, TDateTime start,
                                          TDateTime stop, TDateTime relativeStart) {
  FTimeSpanType = type;
  FTimeSpanNegated = negated;
  FTimeSpanStart = start;
  FTimeSpanStop = stop;
  FRelativeStart = relativeStart;
}

void TScandroftFileSelection::SetMaskTexts(const WideString& include, const WideString& exclude,
                                           bool regex) {
  FIncludeMasks = include;
  FExcludeMasks = exclude;
  FRegexMasks = regex;
}

}  // namespace scandroft
