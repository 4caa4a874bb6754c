/*
 * Owns the storage of token trees, chains the parts of a delimited list, and walks the trees to
 * find, move or print tokens. A tree hands out tokens unlinked; its builder sets the sibling,
 * child and parent links, and the walks follow those links alone. Shift moves a whole part through
 * the owning vector, while ShiftTokens follows the links from one token onwards.
 */
#include "ui/regex/regex_tokens.h"

#include "platform/strings.h"

namespace scandroft {

// ---- TSyntaxRegex ----

TSyntaxRegex::~TSyntaxRegex() = default;

// Growth of the vector moves the owning pointers, not the tokens, so links between tokens stay
// valid until Clear or the destructor.
TSyntaxRegexToken* TSyntaxRegex::NewToken() {
  FTokens.push_back(std::make_unique<TSyntaxRegexToken>());
  return FTokens.back().get();
}

// Frees the tokens, so First and Current, which point into them, must be reset too. IsRegex is
// kept.
void TSyntaxRegex::Clear() {
  FTokens.clear();
  First = Current = nullptr;
  HasTopAlternation = false;
  GroupCount = 0;
}

// ---- TSyntaxRegexList ----

TSyntaxRegexList::TSyntaxRegexList(TSyntaxRegexList* prev, TSyntaxRegexList* next)
    : PrevItem(prev), NextItem(next) {
  if (prev) prev->NextItem = this;
  if (next) next->PrevItem = this;
}

// Joins the two neighbours to each other, so the parts of a chain can be destroyed in any order.
TSyntaxRegexList::~TSyntaxRegexList() {
  if (PrevItem) PrevItem->NextItem = NextItem;
  if (NextItem) NextItem->PrevItem = PrevItem;
}

void TSyntaxRegexList::Shift(std::int64_t delta) {
  Start += delta;
  End += delta;
  // Every token of the tree moves, withdrawn ones too: cheaper than a walk.
  for (const auto& token : Tokens()) {
    token->Start += delta;
    token->End += delta;
  }
}

// ---- Walks ----

TSyntaxRegexToken* FindToken(const TSyntaxRegex& tree, std::int64_t position) {
  TSyntaxRegexToken* token = tree.First;
  auto skip = [&] {
    while (token && token->End <= position && token->Next) token = token->Next;
  };
  // On a border the later sibling wins: with siblings 0-2 and 2-4, position 2 gives the second.
  // The last sibling is kept even when position lies past it.
  skip();
  if (!token) return nullptr;
  while (token->FirstChild && token->FirstChild->Start <= position) {
    token = token->FirstChild;
    skip();
  }
  // In a group 0-5 whose last child ends at 4, position 5 is past the child and gives the group.
  if (position <= token->End) return token;
  return token->Parent ? token->Parent : token;
}

void ShiftTokens(TSyntaxRegexToken* token, std::int64_t delta) {
  // Iterative: a long list item may hold a long chain.
  std::vector<TSyntaxRegexToken*> pending;
  if (token) pending.push_back(token);
  while (!pending.empty()) {
    TSyntaxRegexToken* t = pending.back();
    pending.pop_back();
    for (; t; t = t->Next) {
      t->Start += delta;
      t->End += delta;
      if (t->FirstChild) pending.push_back(t->FirstChild);
    }
  }
}

std::string DumpTokens(const TSyntaxRegex& tree) {
  std::string out;
  int depth = 0;
  // Needs no stack: it goes down through FirstChild and, at the end of a sibling chain, climbs
  // Parent links until a token has a Next. A group 0-4 at level 0 with Min 1, Max -1 and number 1
  // prints as "15 0-4 0 {1,-1} #1".
  for (TSyntaxRegexToken* t = tree.First; t;) {
    out.append(std::size_t(depth) * 2, ' ');
    out += std::to_string(int(t->Kind)) + ' ' + std::to_string(t->Start) + '-' +
           std::to_string(t->End) + ' ' + std::to_string(t->Level);
    if (t->Refused) out += " refused";
    if (t->Kind == tkQuantifier || t->Kind == tkBadQuantifier ||
        (t->Kind == tkGroup && (t->Min != 1 || t->Max != 1))) {
      out += " {" + std::to_string(t->Min) + ',' + std::to_string(t->Max) + '}';
      if (t->Lazy) out += '?';
      if (t->Possessive) out += '+';
    }
    if (t->GroupNumber != 0) out += " #" + std::to_string(t->GroupNumber);
    if (!t->GroupName.empty()) out += " <" + WideToUtf8(t->GroupName) + '>';
    out += '\n';
    if (t->FirstChild) {
      t = t->FirstChild;
      ++depth;
      continue;
    }
    while (t && !t->Next) {
      t = t->Parent;
      --depth;
    }
    if (t) t = t->Next;
  }
  return out;
}

}  // namespace scandroft
