// Files as the programs use them: opened for one operation and closed again, lines in
// cp1252 with CRLF (LF read as well), whole-file rewrites through a temporary file.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace plat {

enum class FileStatus { Ok, Missing, Unreadable, WriteFailed };

// Reads every line, converted to UTF-8, CR/LF stripped (a file that begins with the UTF-8
// byte-order mark is read as UTF-8, see textFileToUtf8). A missing or unreadable file gives
// Missing / Unreadable and no lines.
FileStatus readLines(const std::string& path, std::vector<std::string>& lines);
// Raw bytes of the whole file.
FileStatus readBytes(const std::string& path, std::string& bytes);
// The first line only, converted to UTF-8, CR/LF stripped; the rest of the file is not read.
FileStatus readFirstLine(const std::string& path, std::string& line);

// Writes the lines (UTF-8, converted to cp1252) each ended by CRLF, replacing the file
// through a temporary file in the same folder and a rename. A new file gets mode 0644, a
// replaced one keeps its read and write bits; neither gets an execute bit.
FileStatus writeLines(const std::string& path, const std::vector<std::string>& lines);
// Replaces the file with the bytes through a temporary file and a rename (modes as writeLines).
FileStatus writeBytes(const std::string& path, const std::string& bytes);
// Appends one line with CRLF, creating the file when missing.
FileStatus appendLine(const std::string& path, const std::string& line);

// Sequential line reader for readers that walk a file record by record. Past the end it
// returns empty lines ("missing lines at the end of the file read as empty").
class LineReader {
  public:
    FileStatus open(const std::string& path);
    bool atEnd() const { return pos_ >= lines_.size(); }
    std::string next();
    size_t lineNumber() const { return pos_; }
    const std::vector<std::string>& lines() const { return lines_; }

  private:
    std::vector<std::string> lines_;
    size_t pos_ = 0;
};

// True when the file (a path as the programs write it, see resolvePath) opens for reading;
// an empty path is not readable.
bool fileReadable(const std::string& path);
bool deleteFile(const std::string& path);
bool renameFile(const std::string& from, const std::string& to);
bool copyFile(const std::string& from, const std::string& to);

// File dates as seconds since 1970-01-01 00:00 local time, as the programs and the server
// exchange them. The creation date cannot be set on Linux; it is kept in an extended
// attribute, and read from it, else the birth time, else the modification time.
// Missing file: -1.
int64_t fileModificationDate(const std::string& path);
int64_t fileCreationDate(const std::string& path);
bool setFileDates(const std::string& path, int64_t created, int64_t modified);

// Names of the regular files in `folder` whose name ends in `suffix` (case ignored), in
// directory order. A folder that cannot be read gives no names.
std::vector<std::string> filesWithSuffix(const std::string& folder, const std::string& suffix);

}  // namespace plat
