/*
 * Keeps named files either in a directory on disk or in a map in memory, chosen at construction by
 * whether there is a root. Both kinds pass a name through Normalised first, so they refuse the
 * same names and spell the accepted ones alike. For a disk folder Resolve then joins the name to
 * the root, and the free functions read or write the full path. A failed write is logged, raised
 * as an event and returned as false.
 */
#include "engine/DataFolder.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "engine/Log.h"

namespace engine {
namespace fs = std::filesystem;

Event<const std::string&>& FileWriteFailedEvent() {
    static Event<const std::string&> event;
    return event;
}

namespace {

// Listeners get the path of the target, not of the temporary file; the constant false lets a
// failing step report and return in one statement.
bool WriteFailed(const std::string& path) {
    FileWriteFailedEvent().Raise(path);
    return false;
}

}  // namespace

bool WriteFileAtomic(const std::string& path, const std::string& bytes, FileAccess access) {
    std::error_code ec;
    fs::path target(path);
    if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
    std::random_device rd;
    fs::path tmp = target;
    // Appends to the file name itself, where / would name a child: "prefs.json" becomes
    // "prefs.json.tmp4821". IsLeftoverTempName depends on this form.
    tmp += ".tmp" + std::to_string(rd() % 1000000);
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) {
            LogError("cannot write " + tmp.string());
            return WriteFailed(path);
        }
        // Restricted before a byte is in it.
        if (access == FileAccess::OwnerOnly)
            fs::permissions(tmp, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace, ec);
        if (ec) {
            // Logged before the remove, which overwrites ec.
            LogError("cannot restrict " + tmp.string() + ": " + ec.message());
            out.close();
            fs::remove(tmp, ec);
            return WriteFailed(path);
        }
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Pushes the buffered bytes out now, so that a full disk shows in the stream's state; the
        // destructor would swallow the error.
        out.flush();
        if (!out) {
            LogError("cannot write " + tmp.string());
            out.close();
            fs::remove(tmp, ec);
            return WriteFailed(path);
        }
    }
    // The stream is closed by the end of its block. The temporary file lies beside the target, so
    // the rename stays within one directory and replaces the old file whole.
    fs::rename(tmp, target, ec);
    if (ec) {
        LogError("cannot replace " + path + ": " + ec.message());
        fs::remove(tmp, ec);
        return WriteFailed(path);
    }
    return true;
}

// An empty file gives an empty string; only a file that can't be opened gives nothing.
std::optional<std::string> ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

DataFolder::DataFolder() : m_memory(std::make_shared<std::map<std::string, std::string>>()) {}

DataFolder::DataFolder(std::string root) : m_root(std::move(root)) {
    if (m_root.empty()) {
        m_memory = std::make_shared<std::map<std::string, std::string>>();
        return;
    }
    std::error_code ec;
    fs::create_directories(m_root, ec);
    if (ec) {
        LogError("cannot make the data folder " + m_root + ": " + ec.message());
        return;
    }
    // Replaces the whole mode, which drops group and other access. A failure here only warns, and
    // the folder is still used.
    fs::permissions(m_root, fs::perms::owner_all, fs::perm_options::replace, ec);
    if (ec) LogWarning("cannot make the data folder " + m_root + " the user's alone: " + ec.message());
    RemoveLeftoverTempFiles();
}

// In "prefs.json.tmp4821" the mark is at 10 and the digits run from 14. ".tmp12" (no name before
// it), "a.tmp" (no digits) and "a.tmp1x" are not matched.
bool DataFolder::IsLeftoverTempName(const std::string& fileName) {
    const size_t at = fileName.rfind(".tmp");
    if (at == std::string::npos || at == 0 || at + 4 == fileName.size()) return false;
    return std::all_of(fileName.begin() + static_cast<long>(at + 4), fileName.end(),
                       [](char c) { return c >= '0' && c <= '9'; });
}

void DataFolder::RemoveLeftoverTempFiles() const {
    std::error_code ec;
    // Gathered first and removed afterwards, so that the directories don't change under the walk.
    // An error ends the walk, but what it found is still removed.
    std::vector<fs::path> leftovers;
    for (auto it = fs::recursive_directory_iterator(m_root, fs::directory_options::skip_permission_denied, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        std::error_code typeError;
        if (it->is_regular_file(typeError) && IsLeftoverTempName(it->path().filename().string()))
            leftovers.push_back(it->path());
    }
    for (auto& p : leftovers) {
        std::error_code removeError;
        if (fs::remove(p, removeError))
            LogInfo("data folder: removed " + p.string() + ", left by a write that did not finish");
        else if (removeError)
            LogWarning("data folder: cannot remove " + p.string() + ": " + removeError.message());
    }
}

std::optional<std::string> DataFolder::Normalised(const std::string& relative) {
    fs::path rel(relative);
    if (relative.empty() || rel.is_absolute() || rel.has_root_name() || rel.has_root_directory()) {
        LogError("data folder: refused path '" + relative + "'");
        return std::nullopt;
    }
    // Works on the text alone: "a/./b" becomes "a/b", and "a/../../b" becomes "../b", whose
    // leading ".." is refused below.
    fs::path norm = rel.lexically_normal();
    if (norm.empty() || *norm.begin() == "..") {
        LogError("data folder: refused path '" + relative + "'");
        return std::nullopt;
    }
    for (auto& part : norm)
        if (part == "..") {
            LogError("data folder: refused path '" + relative + "'");
            return std::nullopt;
        }
    // "saves/" and "saves" must be one key in memory, so trailing slashes go. "a/.." comes out as
    // ".", the folder itself, and is refused.
    std::string plain = norm.generic_string();
    while (!plain.empty() && plain.back() == '/') plain.pop_back();
    if (plain.empty() || plain == ".") {
        LogError("data folder: refused path '" + relative + "'");
        return std::nullopt;
    }
    return plain;
}

std::optional<std::string> DataFolder::Resolve(const std::string& relative) const {
    auto plain = Normalised(relative);
    if (!plain || m_memory) return std::nullopt;
    return (fs::path(m_root) / *plain).string();
}

bool DataFolder::Exists(const std::string& relative) const {
    if (m_memory) {
        auto plain = Normalised(relative);
        if (!plain) return false;
        if (m_memory->count(*plain)) return true;
        // In memory a directory exists only through the keys below it. The first key not less than
        // "saves/" is one of them if there are any.
        const auto below = m_memory->lower_bound(*plain + "/");
        return below != m_memory->end() && below->first.rfind(*plain + "/", 0) == 0;
    }
    auto p = Resolve(relative);
    std::error_code ec;
    return p && fs::exists(*p, ec);
}

std::optional<std::string> DataFolder::Read(const std::string& relative) const {
    if (m_memory) {
        auto plain = Normalised(relative);
        if (!plain) return std::nullopt;
        auto it = m_memory->find(*plain);
        if (it == m_memory->end()) return std::nullopt;
        return it->second;
    }
    auto p = Resolve(relative);
    if (!p) return std::nullopt;
    return ReadWholeFile(*p);
}

bool DataFolder::Write(const std::string& relative, const std::string& bytes) const {
    if (m_memory) {
        auto plain = Normalised(relative);
        if (!plain) return false;
        (*m_memory)[*plain] = bytes;
        return true;
    }
    auto p = Resolve(relative);
    return p && WriteFileAtomic(*p, bytes);
}

bool DataFolder::Delete(const std::string& relative) const {
    if (m_memory) {
        auto plain = Normalised(relative);
        return plain && m_memory->erase(*plain) > 0;
    }
    auto p = Resolve(relative);
    if (!p) return false;
    std::error_code ec;
    // Takes a file or an empty directory; a missing name or a directory with entries gives false.
    return fs::remove(*p, ec);
}

std::vector<std::string> DataFolder::List(const std::string& relativeDir) const {
    std::vector<std::string> out;
    if (m_memory) {
        std::string prefix;
        if (!relativeDir.empty()) {
            auto plain = Normalised(relativeDir);
            if (!plain) return out;
            prefix = *plain + "/";
        }
        for (auto it = m_memory->lower_bound(prefix); it != m_memory->end() && it->first.rfind(prefix, 0) == 0; ++it) {
            const std::string rest = it->first.substr(prefix.size());
            // Keeps the direct child only: under "saves/", the keys "saves/a/1" and "saves/b" give
            // "a" and "b".
            const std::string name = rest.substr(0, rest.find('/'));
            if (out.empty() || out.back() != name) out.push_back(name);
        }
        // Key order is not name order: "a", "a-b" and "a/1" yield a, a-b, a, so equal names can
        // lie apart until sorted.
        std::sort(out.begin(), out.end());
        out.erase(std::unique(out.begin(), out.end()), out.end());
        return out;
    }
    std::string dir = m_root;
    if (!relativeDir.empty()) {
        auto p = Resolve(relativeDir);
        if (!p) return out;
        dir = *p;
    }
    std::error_code ec;
    for (auto& e : fs::directory_iterator(dir, ec)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

std::optional<std::string> DataFolder::DefaultRoot(const std::string& appName) {
    // A variable set to an empty string counts as unset.
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return (fs::path(x) / appName).string();
    if (const char* h = std::getenv("HOME"); h && *h) return (fs::path(h) / ".local/share" / appName).string();
    return std::nullopt;
}

}  // namespace engine
