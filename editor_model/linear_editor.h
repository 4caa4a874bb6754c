// The editor model over one editor data object.
//
// TVXLinearEditor attaches itself to its data as the data's one change
// listener, so every insertion, deletion, append and reset of the data
// reaches the model, whoever made it. It adds the offset-based operations
// shared by the text and hexadecimal models. The model never owns its data:
// whoever created the data frees it, after the model or after detaching it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "editor_model/viewable_editor.h"
#include "foundations/editdata/editor_data.h"

namespace scandroft {

class TVXLinearEditor : public TVXViewableEditor, public IVXLinearEditor {
 public:
  ~TVXLinearEditor() override;

  // Search state kept between the calls of a search series.
  bool SearchWrapped = false;  // the series runs its wrapped second pass
  std::int64_t SearchStart = 0;  // where the series started; shifted by edits

  TVXEditorData* Data() const { return FData; }
  // Attaches newData (null detaches). The model becomes newData's listener
  // (again, when it already was); when the data differs from the current
  // one, the model's threads stop (StopThreads), the old data loses its
  // listener and DataReset rebuilds the model.
  void SetData(TVXEditorData* newData);

  // The model's flag, or the attached data's.
  bool GetReadOnly() const override;

  // ---- IVXLinearEditor ----
  // Asks the view's OnRefreshQuery; true without a handler.
  bool CanModify() override;
  // Copies the selection (the caret's paragraph when there is none) and
  // deletes it.
  void CutToClipboard(bool append) override;
  void NotifyDataChanged() override { TVXViewableEditor::NotifyDataChanged(); }
  // The model's own reset (one operation for both bases).
  void DataReset() override = 0;
  // Shifts caret, ranges, edit positions, search state and tables after a
  // removal at position / an insertion; the model keeps or frees the data.
  void DataDeleted(std::unique_ptr<TVXEditorData> removed, std::int64_t position) override = 0;
  void DataInserted(std::unique_ptr<TVXEditorData> inserted, std::int64_t position) override = 0;
  void DataAppended(std::unique_ptr<TVXEditorData> inserted) override = 0;
  void DataResetting() override { StopThreads(); }

  // ---- Virtual operations ----
  virtual std::int64_t GetCaretOffset() const = 0;
  // Caret to offset, limited to 0 and the data size.
  virtual void ClampOffset(std::int64_t offset) = 0;
  virtual std::int64_t GetSelStart() const = 0;
  virtual std::int64_t GetSelEnd() const = 0;
  // Stops background work on the data before it is replaced.
  virtual void StopThreads();
  // Inserts data at pos as one undo step: a copy when asCopy (the caller
  // keeps `data`), else the object itself, which the data layer takes over
  // (`data` is then null). The inserted stretch becomes the selection when
  // select is set or the selection is persistent.
  virtual void InsertDataAt(const TCaretPos& pos, std::unique_ptr<TVXEditorData>& data,
                            bool select, bool rectangular, bool asCopy) = 0;
  // At the caret as one undo step named `name`; `data` as in InsertDataAt.
  virtual void InsertData(std::unique_ptr<TVXEditorData>& data, const std::string& name) = 0;
  // A file's contents, read by the caller, at the caret as one undo step.
  virtual void InsertFile(std::unique_ptr<TVXEditorData>& data, const std::string& fileName) = 0;
  // One undo step for all replacements between the two.
  virtual void BeginReplaceAll() = 0;
  virtual void EndReplaceAll() = 0;
  // Aligns both offsets to characters (handing them back) and replaces the
  // bytes between with replacement; null only deletes.
  virtual void ReplaceMatch(std::int64_t& matchStart, std::int64_t& matchEnd,
                            std::unique_ptr<TVXEditorData> replacement) = 0;
  virtual void ReplaceSelection(std::unique_ptr<TVXEditorData> replacement) = 0;
  // Set up the passes of a search series from the caret.
  virtual void Find(bool backward, bool skipSelection, TVXDataCursor& start, TVXDataCursor& limit,
                    std::int64_t& rangeFirst, std::int64_t& rangeLast, bool& canWrap,
                    bool& inRange) = 0;
  virtual void FindNext(TVXDataCursor& start, TVXDataCursor& limit, std::int64_t& rangeFirst,
                        std::int64_t& rangeLast, bool wrapped, bool& inRange) = 0;
  virtual void FindPrevious(TVXDataCursor& start, TVXDataCursor& limit, std::int64_t& rangeFirst,
                            std::int64_t& rangeLast, bool wrapped, bool& inRange) = 0;
  // The window on the next line of a rectangular search range; false when
  // there is none.
  virtual bool FindNextInRange(TVXDataCursor& start, TVXDataCursor& limit, std::int64_t from,
                               std::int64_t& rangeFirst, std::int64_t& rangeLast) = 0;
  virtual bool FindPreviousInRange(TVXDataCursor& start, TVXDataCursor& limit, std::int64_t from,
                                   std::int64_t& rangeFirst, std::int64_t& rangeLast) = 0;
  // The selection as a new data object; null without a selection.
  virtual std::unique_ptr<TVXEditorData> GetSelectedData() = 0;
  virtual void SelectOffsets(bool rectangular, std::int64_t a, std::int64_t b) = 0;
  // offset limited to 0 .. size and moved to a character boundary (forward
  // or backward); 0 without data.
  virtual std::int64_t ConvertOffset(bool forward, std::int64_t offset);

 protected:
  explicit TVXLinearEditor(TVXEditorBaseView* view) : TVXViewableEditor(view) {}
  // Refers to data without becoming its listener (a clone for printing,
  // which must not outlive edits of the data).
  void ShareData(TVXEditorData* data) { FData = data; }

 private:
  TVXEditorData* FData = nullptr;  // not owned
};

}  // namespace scandroft
