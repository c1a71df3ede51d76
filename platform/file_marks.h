// The backup mark of a file: an extended attribute holding the size and modification time
// the file had when it was last backed up. A file written since (in place, or replaced
// through temp + rename, which drops the attribute) no longer matches its mark.
#pragma once
#include <string>

namespace plat {

enum class BackupMark { Unchanged, Changed, Unsupported };

// Unchanged when the regular file carries a mark matching its size and time; Changed when
// it has none, a different one, or cannot be read; Unsupported when the file system keeps
// no extended attributes.
BackupMark backupMarkState(const std::string& path);
// Marks the file with its present size and time. Changes nothing else of the file.
// Returns the outcome as backupMarkState would now report it for the write.
BackupMark setBackupMark(const std::string& path);

// Name of the attribute ("user.rxvelon.backup"). Tests give a name no file system takes to
// see the behaviour where marks are refused.
void setBackupMarkName(const std::string& name);

}  // namespace plat
