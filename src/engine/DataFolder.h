#pragma once
// The per-user data folder: files read and written by relative path. Every path stays inside the folder:
// absolute paths and paths that climb out ("..") are refused with a log line. Writes are atomic. The folder is
// the user's alone (made or set to owner-only access), and the temporary files that a write cut short by a
// crash leaves behind are removed when the folder is opened.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Event.h"

namespace engine {

enum class FileAccess { Default, OwnerOnly };

// Writes a file by writing a sibling temporary file ("<name>.tmp<digits>") and renaming it over the target.
// OwnerOnly files are readable and writable by their owner alone.
bool WriteFileAtomic(const std::string& path, const std::string& bytes, FileAccess access = FileAccess::Default);
// Raised with the path each time WriteFileAtomic fails (an unwritable data folder, a full disk).
Event<const std::string&>& FileWriteFailedEvent();
std::optional<std::string> ReadWholeFile(const std::string& path);

// A folder made without a root is no folder on disk: its files live in memory, shared by its copies, and
// nothing is written anywhere (a headless run or a test without a data folder).
class DataFolder {
public:
    DataFolder();
    explicit DataFolder(std::string root);

    const std::string& root() const { return m_root; }
    // The full path of a relative name, or nothing when the name would leave the folder or the folder is
    // held in memory.
    std::optional<std::string> Resolve(const std::string& relative) const;

    bool Exists(const std::string& relative) const;
    std::optional<std::string> Read(const std::string& relative) const;
    bool Write(const std::string& relative, const std::string& bytes) const;
    bool Delete(const std::string& relative) const;
    std::vector<std::string> List(const std::string& relativeDir = "") const;

    // The default folder: $XDG_DATA_HOME/<app>, else $HOME/.local/share/<app>; nothing when neither is set
    // (a folder shared by every user of the machine, such as one under /tmp, is never taken instead).
    static std::optional<std::string> DefaultRoot(const std::string& appName);
    // Whether a name is one of WriteFileAtomic's temporary files.
    static bool IsLeftoverTempName(const std::string& fileName);

private:
    // The name made plain ("a/./b" is "a/b"), or nothing when it is absolute or climbs out.
    static std::optional<std::string> Normalised(const std::string& relative);
    void RemoveLeftoverTempFiles() const;
    std::string m_root;
    std::shared_ptr<std::map<std::string, std::string>> m_memory;  // the files of a folder without a root
};

}  // namespace engine
