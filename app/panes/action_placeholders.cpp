/*
 * Hands out a fixed table of placeholder names and descriptions, in table order, as a read-only
 * view.
 */
#include "app/panes/action_placeholders.h"

namespace scandroft {

namespace {

// By these descriptions, a file named "x.tar.gz" has "x.tar" without its last extension and "x" up
// to its first dot, while its extensions are "gz" and "tar.gz". A "<" counts folders from the
// file's end, and a minus sign leaves folders out.
constexpr TPathPlaceholderEntry kEntries[] = {
    {"%FILE%", "The full path of the file"},
    {"%FILENAME%", "The file's name with its extension"},
    {"%FILENAMENOEXT%", "The file's name without its last extension"},
    {"%FILENAMENODOT%", "The file's name up to its first dot"},
    {"%FILEEXT%", "The file's last extension, without the dot"},
    {"%FILELONGEXT%", "Everything after the first dot of the file's name"},
    {"%PATH%", "The folder the file is in, as a full path"},
    {"%FOLDER%", "The name of the folder the file is in"},
    {"%DRIVE%", "The drive of the file (empty: paths here have no drive letter)"},
    {"%FOLDER1%", "The first folder of the path, counted from the top"},
    {"%FOLDER2%", "The second folder of the path, counted from the top"},
    {"%FOLDER<1%", "The last folder of the path (the one the file is in)"},
    {"%FOLDER<2%", "The folder above the one the file is in"},
    {"%PATH1%", "The path down to the first folder"},
    {"%PATH2%", "The path down to the second folder"},
    {"%PATH-1%", "The path without its first folder"},
    {"%PATH<1%", "The last folder of the path"},
    {"%PATH<2%", "The last two folders of the path"},
    {"%PATH<-1%", "The path without its last folder"},
};

}  // namespace

// The span points into static storage, so it stays valid for the whole run.
std::span<const TPathPlaceholderEntry> PathPlaceholderList() { return kEntries; }

}  // namespace scandroft
