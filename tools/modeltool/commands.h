// The commands of modeltool, one per file.
#pragma once

#include <string>
#include <vector>

namespace scandroft::modeltool {

// Each returns the exit status: 0 success, 1 the command reported errors,
// 2 bad arguments or input. Errors go to standard error.
int ActionCommand(const std::vector<std::string>& args);
int ZipListCommand(const std::vector<std::string>& args);
int ScanCommand(const std::vector<std::string>& args);
int UndoCommand(const std::vector<std::string>& args);
int SelectionCommand(const std::vector<std::string>& args);
int MountsCommand(const std::vector<std::string>& args);
int WatchCommand(const std::vector<std::string>& args);
int TargetCommand(const std::vector<std::string>& args);
int BackupNameCommand(const std::vector<std::string>& args);
int RoundTripCommand(const std::vector<std::string>& args);
int LoadOldCommand(const std::vector<std::string>& args);

void Print(const std::string& text);
int Usage();

}  // namespace scandroft::modeltool
