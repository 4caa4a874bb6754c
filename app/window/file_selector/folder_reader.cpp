#include "app/window/file_selector/folder_reader.h"

#include "model/selection/fs_item.h"

namespace scandroft {

TFolderReader::TFolderReader(QObject* receiver, TDone done)
    : FReceiver(receiver), FDone(std::move(done)), FRead([](const std::string& path, const std::function<bool()>& keepGoing) {
        return ReadDisplayListing(path, keepGoing);
      }) {}

TFolderReader::~TFolderReader() {
  {
    std::lock_guard<std::mutex> lock(FLock);
    FStop = true;
  }
  FWake.notify_all();
  if (FThread.joinable()) FThread.join();
}

void TFolderReader::SetRead(TRead read) {
  std::lock_guard<std::mutex> lock(FLock);
  FRead = std::move(read);
}

void TFolderReader::Read(const std::string& osPath) {
  {
    std::lock_guard<std::mutex> lock(FLock);
    FQueue.push_back(osPath);
  }
  // Started with the first read: most windows never see a change.
  if (!FThread.joinable()) FThread = std::thread([this] { Run(); });
  FWake.notify_one();
}

void TFolderReader::Run() {
  const auto keepGoing = [this] {
    std::lock_guard<std::mutex> lock(FLock);
    return !FStop;
  };
  for (;;) {
    std::string path;
    TRead read;
    {
      std::unique_lock<std::mutex> lock(FLock);
      FWake.wait(lock, [this] { return FStop || !FQueue.empty(); });
      if (FStop) return;
      path = std::move(FQueue.front());
      FQueue.pop_front();
      read = FRead;
    }
    auto listing = std::make_shared<TDirectoryListing>(read(path, keepGoing));
    if (listing->Cancelled) return;
    // The receiver outlives this thread (its owner joins it first), and Qt
    // drops the calls posted to an object that is gone.
    QMetaObject::invokeMethod(
        FReceiver, [done = FDone, path, listing] { done(path, *listing); }, Qt::QueuedConnection);
  }
}

}  // namespace scandroft
