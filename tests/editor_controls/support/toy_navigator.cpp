/*
 * Defines a navigator for a toy language out of two layouts and writes outlines and folds as short
 * strings. Layout 0 holds the top-level rules and layout 1 those inside function bodies. Rules
 * name a layout by its index, so the order in which the two are pushed must match the numbers in
 * the rules.
 */
#include "tests/editor_controls/support/toy_navigator.h"

#include "editor_controls/syntax/syntax_data.h"

namespace scandroft::test {

std::unique_ptr<TFileNavigatorDefinition> ToyNavigator(bool colorRuns) {
  auto definition = std::make_unique<TFileNavigatorDefinition>();
  auto top = std::make_unique<TFileNavigatorLayout>(0);
  TFileNavigatorRule use;
  use.Style = 1;
  use.NodeText = u"$1";
  use.Unique = true;
  use.Range = kNavigatorMatchRange;
  top->AddRule(u"^use (\\w+);", false, use);
  TFileNavigatorRule func;
  func.Style = 1;
  func.NodeText = u"$1";
  func.Descend = true;
  func.Range = kNavigatorOpenRange;
  func.Fold = true;
  func.Layout = 1;
  func.ClimbOnReturn = 1;
  top->AddRule(u"func (\\w+) *\\{", false, func);
  TFileNavigatorRule comment;
  comment.Style = 2;
  top->AddRule(u"//[^\\n]*", false, comment);
  top->Finish();

  auto body = std::make_unique<TFileNavigatorLayout>(0);
  // Layout 1 is the body itself, so an inner brace enters the same rules once more and each
  // closing brace goes back one step. In "func f { { } }" the first "}" returns to the body and
  // the second to the top level.
  TFileNavigatorRule open;
  open.Style = 3;
  open.Range = kNavigatorOpenRange;
  open.Fold = true;
  open.Layout = 1;
  body->AddRule(u"\\{", false, open);
  TFileNavigatorRule close;
  close.Style = 3;
  close.Layout = kNavigatorBack;
  body->AddRule(u"\\}", false, close);
  TFileNavigatorRule call;
  call.NodeText = u"call $1";
  call.Unique = true;
  call.Sorted = true;
  call.Range = kNavigatorMatchRange;
  body->AddRule(u"call (\\w+)", false, call);
  body->AddRule(u"//[^\\n]*", false, comment);
  body->Finish();

  definition->Layouts.push_back(std::move(top));
  definition->Layouts.push_back(std::move(body));
  if (colorRuns) definition->ColorRuns = std::make_unique<TSyntaxDataStatic>();
  return definition;
}

// The root itself is not written, only its children, by recursion. A node io with two ranges gives
// "io[0,7;8,15]".
std::string OutlineText(const TFileNavigatorDataNode& root) {
  std::string out;
  for (const TFileNavigatorDataNode* node = root.FirstChild; node; node = node->NextSibling) {
    // Each character of the name is narrowed to a char, so names in test texts should be ASCII.
    out += std::string(node->Text.begin(), node->Text.end()) + "[";
    for (const TFileNavigatorDataRange* r = node->FirstRange; r; r = r->NextInNode)
      out += std::to_string(r->Start) + "," + std::to_string(r->End) + (r->NextInNode ? ";" : "");
    out += "]";
    if (node->FirstChild) out += "(" + OutlineText(*node) + ")";
    if (node->NextSibling) out += " ";
  }
  return out;
}

std::string FoldText(const std::vector<std::int64_t>& starts, const std::vector<std::int64_t>& ends) {
  std::string out;
  // Pairs by index and ends with the shorter list: starts 0, 4 and ends 9, 7 give "(0,9)(4,7)".
  for (std::size_t i = 0; i < starts.size() && i < ends.size(); ++i)
    out += "(" + std::to_string(starts[i]) + "," + std::to_string(ends[i]) + ")";
  return out;
}

}  // namespace scandroft::test
