// Reads folders for the file selector's tree on a thread of its own, one
// after the other, so that a folder that keeps changing never holds up the
// window: each listing is handed back to the receiver's thread through its
// event loop. The reader touches no tree; the receiver merges.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include <QObject>

#include "platform/files.h"

namespace scandroft {

class TFolderReader {
 public:
  using TRead = std::function<TDirectoryListing(const std::string& osPath, const std::function<bool()>& keepGoing)>;
  using TDone = std::function<void(const std::string& osPath, TDirectoryListing& listing)>;

  // done runs on receiver's thread, never after the reader is gone.
  TFolderReader(QObject* receiver, TDone done);
  // Stops a read under way and drops what was not handed back yet.
  ~TFolderReader();
  TFolderReader(const TFolderReader&) = delete;
  TFolderReader& operator=(const TFolderReader&) = delete;

  void Read(const std::string& osPath);
  // What reads a folder (the tree's own listing by default).
  void SetRead(TRead read);

 private:
  void Run();

  QObject* FReceiver;
  TDone FDone;
  TRead FRead;
  std::mutex FLock;
  std::condition_variable FWake;
  std::deque<std::string> FQueue;
  bool FStop = false;
  std::thread FThread;
};

}  // namespace scandroft
