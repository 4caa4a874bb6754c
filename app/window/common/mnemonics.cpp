/*
 * Gives the captions inside a pane their "&" letters and reads such letters back. AssignMnemonics
 * first strips each caption to a base kept on the widget itself, then lists the letters each
 * caption could use, shares them out, labels before buttons, and writes the captions back. Because
 * the base and the original letter stay on the widgets as properties, it can run again whenever
 * other controls are shown. MnemonicsShown collects the letters in use, in a form that fits the
 * taken and shunned arguments of a later call.
 */
#include "app/window/common/mnemonics.h"

#include <functional>
#include <map>
#include <vector>

#include <QAbstractButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVariant>

namespace scandroft {

namespace {

constexpr char kBaseProperty[] = "scandroftCaption";
constexpr char kWishProperty[] = "scandroftMnemonic";

struct TOwner {
  QWidget* Widget;
  QString Base;        // the caption without its mnemonic
  qsizetype WishAt;    // where the letter it was written with stands, or -1
};

QString CaptionOf(QWidget* w) {
  if (auto* label = qobject_cast<QLabel*>(w)) return label->text();
  if (auto* button = qobject_cast<QAbstractButton*>(w)) return button->text();
  if (auto* group = qobject_cast<QGroupBox*>(w)) return group->title();
  return {};
}

// An unchanged caption is left alone, so a repeated run does not set the same text again.
void SetCaption(QWidget* w, const QString& text) {
  if (CaptionOf(w) == text) return;
  if (auto* label = qobject_cast<QLabel*>(w)) label->setText(text);
  else if (auto* button = qobject_cast<QAbstractButton*>(w)) button->setText(text);
  else if (auto* group = qobject_cast<QGroupBox*>(w)) group->setTitle(text);
}

// A caption the user reads through a mnemonic: rich text and names of
// files are not.
bool Takes(QWidget* w) {
  // Alt+letter on a label moves the focus to its buddy, so one without a buddy needs no letter.
  // The test for "<" catches rich text in a label whose format is left to Qt to detect.
  if (auto* label = qobject_cast<QLabel*>(w))
    return label->buddy() && label->textFormat() != Qt::RichText && !label->text().startsWith('<');
  return qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w) || qobject_cast<QPushButton*>(w) ||
         qobject_cast<QGroupBox*>(w);
}

// The caption without its "&"; wishAt: where its letter stands, or -1.
QString WithoutMnemonic(const QString& caption, qsizetype& wishAt) {
  // wishAt counts in base, not in caption: "Save && &Exit" gives "Save && Exit" and 8. A doubled
  // "&&" stays doubled, since base is shown as a caption again, and a lone "&" at the very end is
  // kept as text.
  QString base;
  wishAt = -1;
  for (qsizetype i = 0; i < caption.size(); ++i) {
    if (caption[i] == '&' && i + 1 < caption.size()) {
      if (caption[i + 1] == '&') {
        base += "&&";
        ++i;
        continue;
      }
      if (wishAt < 0) wishAt = base.size();
      continue;
    }
    base += caption[i];
  }
  return base;
}

bool Usable(QChar c) { return c.isLetterOrNumber() && c.unicode() < 128; }

}  // namespace

QChar MnemonicOf(const QString& caption) {
  for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
    if (caption[i] != '&') continue;
    if (caption[i + 1] == '&') {
      ++i;
      continue;
    }
    return caption[i + 1].toLower();
  }
  return {};
}

QString MnemonicsShown(const QWidget* pane) {
  QString letters;
  for (QWidget* w : pane->findChildren<QWidget*>())
    if (Takes(w) && w->isVisibleTo(pane))
      if (const QChar c = MnemonicOf(CaptionOf(w)); !c.isNull()) letters += c;
  return letters;
}

void AssignMnemonics(QWidget* pane, const QString& taken, const QString& shunned) {
  std::vector<TOwner> owners;
  for (QWidget* w : pane->findChildren<QWidget*>()) {
    if (!Takes(w)) continue;
    // Recorded on the first run only; later the caption may hold a letter assigned here, which
    // must not pass for its own.
    if (!w->property(kBaseProperty).isValid()) {
      qsizetype wishAt = -1;
      w->setProperty(kBaseProperty, WithoutMnemonic(CaptionOf(w), wishAt));
      w->setProperty(kWishProperty, static_cast<qlonglong>(wishAt));
    }
    const QString base = w->property(kBaseProperty).toString();
    // A hidden control goes back to its plain caption and frees its letter. Visibility is judged
    // relative to pane, so this also works before the pane itself is on screen.
    if (!w->isVisibleTo(pane)) {
      SetCaption(w, base);
      continue;
    }
    owners.push_back({w, base, static_cast<qsizetype>(w->property(kWishProperty).toLongLong())});
  }
  // Each owner's letters in the order it would like them: its own, the
  // first letters of its words, the others.
  const QString reserved = taken.toLower();
  const QString avoided = shunned.toLower();
  std::vector<std::vector<qsizetype>> choices(owners.size());
  for (std::size_t k = 0; k < owners.size(); ++k) {
    const QString& base = owners[k].Base;
    QString seen;
    // Two rounds: letters nobody shuns, then the shunned ones as a last resort. With "Find text",
    // no letter of its own, "f" taken and "t" shunned, the choices are i, n, d, e, x and then t.
    for (bool shared : {false, true}) {
      auto offer = [&](qsizetype i) {
        const QChar c = base[i].toLower();
        if (!Usable(base[i]) || reserved.contains(c) || seen.contains(c)) return;
        if (avoided.contains(c) != shared) return;
        seen += c;
        choices[k].push_back(i);
      };
      if (owners[k].WishAt >= 0 && owners[k].WishAt < base.size()) offer(owners[k].WishAt);
      for (qsizetype i = 0; i < base.size(); ++i)
        if (i == 0 || !base[i - 1].isLetterOrNumber()) offer(i);
      for (qsizetype i = 0; i < base.size(); ++i) offer(i);
    }
  }
  // The labels of boxes by a matching (a label may hand its letter on to
  // another when it has one more), so that every box is reached when the
  // letters allow; buttons take what is left.
  std::vector<qsizetype> at(owners.size(), -1);
  std::map<QChar, std::size_t> holder;
  // Tries to give owner k a letter, moving the present holder to another one if need be. If one
  // label holds n but could also use a, and the next can use only n, the first moves to a. visited
  // keeps a letter from being tried twice in one search, which ends the recursion; holder and at
  // change only once a place is found, so a failed search disturbs nothing.
  std::function<bool(std::size_t, QString&)> place = [&](std::size_t k, QString& visited) {
    for (qsizetype i : choices[k]) {
      const QChar c = owners[k].Base[i].toLower();
      if (visited.contains(c)) continue;
      visited += c;
      auto it = holder.find(c);
      if (it == holder.end() || place(it->second, visited)) {
        holder[c] = k;
        at[k] = i;
        return true;
      }
    }
    return false;
  };
  for (int labels = 1; labels >= 0; --labels)
    for (std::size_t k = 0; k < owners.size(); ++k) {
      if ((qobject_cast<QLabel*>(owners[k].Widget) != nullptr) != (labels == 1)) continue;
      QString visited;
      if (labels) {
        place(k, visited);
        continue;
      }
      // A button takes a free letter or none; it does not push out a label or an earlier button.
      for (qsizetype i : choices[k]) {
        const QChar c = owners[k].Base[i].toLower();
        if (holder.count(c)) continue;
        holder[c] = k;
        at[k] = i;
        break;
      }
    }
  for (std::size_t k = 0; k < owners.size(); ++k) {
    QString text = owners[k].Base;
    if (at[k] >= 0) text.insert(at[k], '&');
    SetCaption(owners[k].Widget, text);
  }
}

}  // namespace scandroft
