/*
 * Binds parsers to the text they colour, tracks who holds them, and lets one parser lay its
 * colouring over another's. A link and its parser point at each other, so whichever goes first
 * clears the other's side. The decorating parser keeps the inner runs inside its own syntax data,
 * and before a call it points the inner parser at those runs and at the same editor data. When an
 * editor changes parser, ConvertSyntaxData moves the inner colouring in or out of that wrapper, so
 * it need not be coloured again.
 */
#include "editor_controls/syntax/syntax_parser.h"

#include <algorithm>

#include "editor_controls/syntax/syntax_colors.h"
#include "editor_controls/syntax/syntax_data.h"
#include "foundations/editdata/editor_data.h"

namespace scandroft {

// ---- TSyntaxParserLink ----

TSyntaxParserLink::TSyntaxParserLink(std::function<void()> onDestroyed)
    : FOnDestroyed(std::move(onDestroyed)) {}

// Unregisters without running onDestroyed, which is kept for the parser's own end. Without this
// the parser's list would hold a dangling pointer.
TSyntaxParserLink::~TSyntaxParserLink() { Set(nullptr); }

void TSyntaxParserLink::Set(TSyntaxParser* parser) {
  if (parser == FParser) return;
  // Together with the early return, this keeps a link in one parser's list at most, and there only
  // once.
  if (FParser) std::erase(FParser->FLinks, this);
  FParser = parser;
  if (FParser) FParser->FLinks.push_back(this);
}

void TSyntaxParserLink::ParserDestroyed() {
  // Cleared before the handler runs, so the handler sees an empty link. PlugInChanged relies on
  // this to blank its comment texts.
  FParser = nullptr;
  if (FOnDestroyed) FOnDestroyed();
}

// ---- TSyntaxParser ----

TSyntaxParser::~TSyntaxParser() {
  // A handler may drop other links meanwhile: take them one at a time.
  while (!FLinks.empty()) {
    TSyntaxParserLink* link = FLinks.back();
    // Removed here because ParserDestroyed leaves the list alone; the loop would otherwise meet
    // the same link again.
    FLinks.pop_back();
    link->ParserDestroyed();
  }
}

void TSyntaxParser::Attach(TSyntaxData* syntaxData, TVXEditorData* editorData) {
  SyntaxData = syntaxData;
  EditorData = editorData;
}

bool TSyntaxParser::ClickAt(TVXLinearEditor&, std::int64_t) { return false; }

bool TSyntaxParser::HintAt(TVXLinearEditor&, std::int64_t) { return false; }

std::unique_ptr<TSyntaxData> TSyntaxParser::CreateSyntaxData() {
  return std::make_unique<TSyntaxData>();
}

void TSyntaxParser::FindBracketMatch(std::int64_t& start, std::int64_t&, std::int64_t& matchStart,
                                     std::int64_t&) {
  start = -1;
  matchStart = -1;
}

void TSyntaxParser::ResetColors() { AssignColors(*TSyntaxColors::Create()); }

std::unique_ptr<TSyntaxData> TSyntaxParser::ConvertSyntaxData(std::unique_ptr<TSyntaxData> oldData,
                                                              TSyntaxParser* oldParser) {
  // Back from a decorator of this parser: its wrapped colouring is ours.
  auto* decorator = dynamic_cast<TSyntaxParserPlugIn*>(oldParser);
  auto* wrapping = dynamic_cast<TSyntaxDataPlugIn*>(oldData.get());
  // Ownership of the wrapped runs moves out first; the rest of oldData, the overlay included, is
  // freed on return.
  if (decorator && wrapping && decorator->PlugIn() == this) return wrapping->ReleasePlugInData();
  return nullptr;
}

// ---- TSyntaxParserStatic ----

void TSyntaxParserStatic::Parse(std::int64_t& start, std::int64_t& stop, std::int64_t min,
                                std::int64_t max) {
  start = min;
  stop = max;
}

std::unique_ptr<TSyntaxData> TSyntaxParserStatic::CreateSyntaxData() {
  return std::make_unique<TSyntaxDataStatic>();
}

// ---- TSyntaxParserPlugIn ----

TSyntaxParserPlugIn::TSyntaxParserPlugIn() : FPlugIn([this] { PlugInChanged(); }) {}

void TSyntaxParserPlugIn::SetPlugIn(TSyntaxParser* plugIn) {
  if (plugIn == FPlugIn.Get()) return;
  FPlugIn.Set(plugIn);
  PlugInChanged();
}

void TSyntaxParserPlugIn::PlugInChanged() {
  StartOfComment = FPlugIn ? FPlugIn->StartOfComment : std::string();
  EndOfComment = FPlugIn ? FPlugIn->EndOfComment : std::string();
}

TSyntaxParser* TSyntaxParserPlugIn::AttachPlugIn() {
  auto* data = dynamic_cast<TSyntaxDataPlugIn*>(SyntaxData);
  if (!FPlugIn || !data || !data->PlugInData()) return nullptr;
  FPlugIn->Attach(data->PlugInData(), EditorData);
  return FPlugIn.Get();
}

// The caller's start and stop come back unchanged, since the plug-in works on PlugInStart and
// PlugInStop. A PlugInStart of -1 tells that the plug-in did not run for this window.
void TSyntaxParserPlugIn::Parse(std::int64_t& start, std::int64_t& stop, std::int64_t min,
                                std::int64_t max) {
  auto* data = dynamic_cast<TSyntaxDataPlugIn*>(SyntaxData);
  if (!data) return;
  data->OverlayIndex = -1;
  TSyntaxData* wrapped = data->PlugInData();
  if (!FPlugIn || !wrapped) {
    data->PlugInStart = -1;
    return;
  }
  // A pending edit (EditPos of 0 or more) forces a pass even when the window counts as parsed.
  if (wrapped->IsParsed(start, stop) && data->EditPos < 0) {
    // Nothing to re-colour underneath.
    wrapped->EditDelta = -1;
    data->PlugInStart = -1;
    return;
  }
  // The pending edit is recorded in the decorating data, so it is handed down here before the
  // plug-in negotiates its window.
  wrapped->BeginParse(EditorData ? EditorData->Size : max, data->EditPos, data->EditEnd,
                      data->EditDelta);
  data->PlugInEdited = true;
  // Set directly: a threaded plug-in's Attach would stop its thread.
  FPlugIn->SyntaxData = wrapped;
  FPlugIn->EditorData = EditorData;
  data->PlugInStart = start;
  data->PlugInStop = stop;
  FPlugIn->Parse(data->PlugInStart, data->PlugInStop, min, max);
  // Merges the range the plug-in reported back, which may differ from the one asked for.
  wrapped->EndParse(data->PlugInStart, data->PlugInStop);
}

bool TSyntaxParserPlugIn::ClickAt(TVXLinearEditor& editor, std::int64_t position) {
  TSyntaxParser* plugIn = AttachPlugIn();
  return plugIn && plugIn->ClickAt(editor, position);
}

bool TSyntaxParserPlugIn::HintAt(TVXLinearEditor& editor, std::int64_t position) {
  TSyntaxParser* plugIn = AttachPlugIn();
  return plugIn && plugIn->HintAt(editor, position);
}

void TSyntaxParserPlugIn::FindBracketMatch(std::int64_t& start, std::int64_t& stop,
                                           std::int64_t& matchStart, std::int64_t& matchStop) {
  if (TSyntaxParser* plugIn = AttachPlugIn())
    plugIn->FindBracketMatch(start, stop, matchStart, matchStop);
  else
    TSyntaxParser::FindBracketMatch(start, stop, matchStart, matchStop);
}

std::unique_ptr<TSyntaxData> TSyntaxParserPlugIn::CreateSyntaxData() {
  return std::make_unique<TSyntaxDataPlugIn>(FPlugIn ? FPlugIn->CreateSyntaxData()
                                                     : std::make_unique<TSyntaxData>());
}

std::unique_ptr<TSyntaxData> TSyntaxParserPlugIn::ConvertSyntaxData(
    std::unique_ptr<TSyntaxData> oldData, TSyntaxParser* oldParser) {
  if (!oldData || !FPlugIn) return nullptr;
  // Tested before the decorator case: a plug-in may be a decorator itself, and then its whole
  // data, overlay included, is what gets wrapped.
  if (oldParser == FPlugIn.Get()) return std::make_unique<TSyntaxDataPlugIn>(std::move(oldData));
  auto* decorator = dynamic_cast<TSyntaxParserPlugIn*>(oldParser);
  auto* wrapping = dynamic_cast<TSyntaxDataPlugIn*>(oldData.get());
  if (decorator && wrapping && decorator->PlugIn() == FPlugIn.Get())
    return std::make_unique<TSyntaxDataPlugIn>(wrapping->ReleasePlugInData());
  return nullptr;
}

}  // namespace scandroft
