/*
 * Keeps the list of stored and received clips in memory and mirrors the stored ones to the data
 * folder. Initialize reads the index, fills each entry from its clip file and drops entries that
 * fail; lookups by guid are then served from m_index, while GetCompressedAnimationData reads the
 * file's bytes again. A save goes through WriteClipFile, SaveIndexFile and the move into place,
 * and LoadContents depends on that order to finish or discard an interrupted save. Received clips
 * must decode completely before they join the same list. AwakeInstance has to run before
 * Initialize, which loads the jump clips into the cores made there.
 */
#include "customanim/CustomAnimManager.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "core/Guid.h"
#include "core/StringCipher.h"
#include "customanim/ClipBytes.h"
#include "customanim/CustomAnimPlaybackCore.h"
#include "customanim/TrackPayloads.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Utf8.h"
#include "engine/Zlib.h"

namespace game {

namespace {

// The clip waiting beside its file until the index names its checksum.
std::string PendingName(const std::string& filePath) { return filePath + ".new"; }

engine::DataFolder& Folder() { return engine::Engine::Current().dataFolder(); }

}  // namespace

void CustomAnimManager::AwakeInstance() {
    IAnimationClipStore::SetCurrent(this);
    m_takeoff = engine::GameObject::Create("Takeoff", &gameObject())->AddComponent<CustomAnimPlaybackCore>();
    m_landing = engine::GameObject::Create("Landing", &gameObject())->AddComponent<CustomAnimPlaybackCore>();
}

void CustomAnimManager::OnDestroy() {
    // Unregisters only itself: a duplicate instance, or one already replaced as the current store,
    // must not clear another's registration.
    if (isInstance() && IAnimationClipStore::current() == this) IAnimationClipStore::SetCurrent(nullptr);
}

// File names come from the index, the resource folder and received guids, so each must stay a
// single path component.
bool CustomAnimManager::IsSafeFileName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    if (name.find("..") != std::string::npos) return false;
    // The length 3 is explicit so that the NUL is part of the set; without it the string would end
    // after the backslash.
    return name.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

// Reading and writing the index both take the phrase from here, so they sanitize it alike; a
// difference would make the stored index undecipherable.
std::string CustomAnimManager::PassPhrase() const {
    const std::string raw =
        engine::Engine::Current().prefs().GetString(kPassPhraseSetting, kDefaultPassPhrase);
    return engine::SanitizeUtf8(raw);
}

// The pointer leads into m_index.anims: adding, erasing or reordering entries, or restoring the
// list, makes it stale.
AnimMeta* CustomAnimManager::Find(const std::string& guid) {
    for (auto& m : m_index.anims)
        if (m.contents.guid == guid) return &m;
    return nullptr;
}

const AnimMeta* CustomAnimManager::Find(const std::string& guid) const {
    return const_cast<CustomAnimManager*>(this)->Find(guid);
}

// ---- start

void CustomAnimManager::Initialize() {
    // Set before any loading, so initialized() tells that the start was run, not that each file
    // was read.
    m_initialized = true;
    auto& prefs = engine::Engine::Current().prefs();
    // Defaults are copied once per preference store, so a default clip the player deletes does not
    // come back at the next start.
    if (prefs.GetInt(kInstalledPreference, 0) == 0) {
        InstallDefaults();
        prefs.SetInt(kInstalledPreference, 1);
        prefs.Save();
    }
    // Starting from an empty list lets a repeated call reload instead of append, and gives a held
    // index file another try.
    m_index = Index();
    m_indexHeld = false;
    LoadIndexFile();
    const size_t before = m_index.anims.size();
    // The index holds only file name, checksum and compression; guid, name and data come from the
    // clip file, so no lookup by guid works before this step. With five entries and one missing
    // file, four stay and the shorter index is written.
    std::erase_if(m_index.anims, [this](AnimMeta& m) { return !LoadContents(m); });
    if (m_index.anims.size() != before) {
        try {
            SaveIndexFile();
        } catch (const ClipStoreError& e) {
            engine::LogError(e.what());
        }
    }
    LoadJumpClips();
}

void CustomAnimManager::InstallDefaults() {
    auto& res = engine::Engine::Current().resources();
    for (const auto& name : res.List(kDefaultsFolder)) {
        // A name with a folder part, such as "Jump/takeoff", is passed over.
        if (!IsSafeFileName(name)) continue;
        const auto file = res.FindFileQuiet(std::string(kDefaultsFolder) + "/" + name);
        const auto bytes = file ? engine::ReadWholeFile(*file) : std::nullopt;
        if (!bytes || !Folder().Write(name, *bytes)) engine::LogError("Install default animation " + name + " failed.");
    }
}

void CustomAnimManager::LoadIndexFile() {
    const auto text = Folder().Read(kIndexFile);
    // No index yet is a normal state: the list stays empty and nothing is logged.
    if (!text) return;
    std::string json;
    try {
        json = Utils::StringCipher::Decrypt(*text, PassPhrase());
    } catch (const Utils::StringCipherUnavailable& e) {
        // The index may be sound: keep it for a run that can read it.
        engine::LogError(std::string("The index file cannot be read now: ") + e.what());
        // While this is set SaveIndexFile throws, so a save fails instead of replacing the unread
        // list with a shorter one.
        m_indexHeld = true;
        return;
    } catch (const std::exception&) {
        engine::LogError("Fail to decrypt index file.");
        // Text that the present pass phrase does not decrypt is dropped, and the next save starts
        // a new index. The clip files themselves stay in the folder.
        Folder().Delete(kIndexFile);
        return;
    }
    try {
        const auto j = nlohmann::json::parse(json);
        const auto anims = j.find("anims");
        if (anims == j.end() || !anims->is_array()) return;
        for (const auto& e : *anims) {
            AnimMeta meta;
            // An absent field gets its default; an empty filePath is then refused by LoadContents.
            // A field of the wrong type throws and ends the loop, keeping the entries read so far.
            meta.filePath = e.value("filePath", std::string());
            meta.md5sum = e.value("md5sum", std::string());
            meta.compress = static_cast<ECompress>(e.value("compress", 0));
            m_index.anims.push_back(std::move(meta));
        }
    } catch (const std::exception& e) {
        engine::LogError(std::string("Read index file failed: ") + e.what());
    }
}

// Decides by checksum which copy the index means. Say the file hashes to A and the pending clip to
// B: an index naming A means the save stopped before the index was written, so B is discarded; an
// index naming B means only the move was left, so it is done here.
bool CustomAnimManager::LoadContents(AnimMeta& meta) {
    if (!IsSafeFileName(meta.filePath)) return false;
    auto bytes = Folder().Read(meta.filePath);
    const std::string pending = PendingName(meta.filePath);
    if (bytes && Md5UpperHex(*bytes) == meta.md5sum) {
        if (Folder().Exists(pending)) Folder().Delete(pending);  // a save that never reached the index
    } else if (auto next = Folder().Read(pending); next && Md5UpperHex(*next) == meta.md5sum) {
        // A save whose index was written but whose clip was not yet moved into place: finish it.
        if (!Folder().Write(meta.filePath, *next)) return false;
        // Deleted only after the write. A stop between the two leaves equal copies, and the next
        // start takes the first branch and removes the spare.
        Folder().Delete(pending);
        bytes = std::move(next);
    } else if (!bytes) {
        return false;
    } else {
        engine::LogError("Checksum comparison for file " + meta.filePath + " failed.");
        return false;
    }
    if (!DecodeClipFile(*bytes, meta.compress == ECompress::Zip, meta.contents)) {
        engine::LogError("Deserialize AnimContents failed.");
        return false;
    }
    return true;
}

// Jump clips are read from the resources and never enter m_index, so they can be neither listed
// nor deleted.
void CustomAnimManager::LoadJumpClips() {
    auto& res = engine::Engine::Current().resources();
    auto loadPack = [&res](const char* path, AnimDataPack& pack) {
        const auto file = res.FindFile(path);
        const auto bytes = file ? engine::ReadWholeFile(*file) : std::nullopt;
        AnimContents contents;
        AnimDataPack read;
        if (!bytes || !DecodeClipFile(*bytes, true, contents) ||
            !read.DeserializeFromBytes(contents.rawData, contents.version))
            return false;
        // Assigned only after everything decoded, so a failed read leaves the caller's pack as it
        // was.
        pack = std::move(read);
        return true;
    };
    // Each clip fails on its own: a missing takeoff is logged and the landing is still loaded.
    for (auto [path, core, name] : {std::tuple{kTakeoffResource, m_takeoff.get(), "takeoff"},
                                    std::tuple{kLandingResource, m_landing.get(), "landing"}}) {
        AnimDataPack pack;
        if (!core || !loadPack(path, pack)) {
            engine::LogError(std::string("Load animation ") + name + " failed");
            continue;
        }
        core->LoadTracksFromAnimDataPack(pack);
    }
    if (!loadPack(kDefaultJumpResource, m_defaultJumpState)) engine::LogError("Load default jump animation failed.");
}

// ---- clip files and the index

bool CustomAnimManager::DecodeClipFile(const std::string& bytes, bool compressed, AnimContents& out) {
    if (!compressed) {
        // The limit counts plain bytes, 1048576 of them, in both forms, so an uncompressed clip
        // gets no larger allowance.
        if (bytes.size() > kMaxClipBytes) return false;
        return ClipBytes::DecodeContents(bytes, out);
    }
    // The limit is handed to the inflation because the compressed size says little about how large
    // the result becomes.
    const auto plain = engine::ZlibInflate(bytes, kMaxClipBytes);
    return plain && ClipBytes::DecodeContents(*plain, out);
}

bool CustomAnimManager::IsPlayableClip(const AnimContents& contents) {
    AnimDataPack pack;
    if (!pack.DeserializeFromBytes(contents.rawData, contents.version)) return false;
    for (const auto& track : pack.tracks) {
        // Scratch space that is thrown away: only the success of decoding counts. Head and Body
        // fill one angle list, arms and legs fill two.
        std::vector<AngleAnimData> a, b;
        std::vector<FlipAnimData> flips;
        std::vector<SpeechAnimData> speeches;
        bool ok = true;
        switch (track.t) {
            case ECustomAnimatable::Head:
            case ECustomAnimatable::Body: ok = TrackPayloads::DecodeHinge(track.d, a); break;
            case ECustomAnimatable::LeftArm:
            case ECustomAnimatable::RightArm:
            case ECustomAnimatable::LeftLeg:
            case ECustomAnimatable::RightLeg: ok = TrackPayloads::DecodeLimb(track.d, a, b); break;
            case ECustomAnimatable::Flip: ok = TrackPayloads::DecodeFlip(track.d, flips); break;
            case ECustomAnimatable::Speech: ok = TrackPayloads::DecodeSpeech(track.d, speeches); break;
            default: break;  // a part this client does not know is skipped when played
        }
        if (!ok) return false;
    }
    return true;
}

void CustomAnimManager::SaveIndexFile() {
    // Thrown before anything is written, so SaveAnimation can still roll its change back.
    if (m_indexHeld) throw ClipStoreError("The index file was not read in this run: it is kept as it is.");
    // An explicit array, so that a list without stored clips is written as [] and not as null.
    nlohmann::ordered_json anims = nlohmann::ordered_json::array();
    for (const auto& m : m_index.anims) {
        // Received clips stay out of the file, so they do not outlast the process.
        if (!m.permanent()) continue;
        nlohmann::ordered_json e;
        e["filePath"] = m.filePath;
        e["md5sum"] = m.md5sum;
        e["compress"] = static_cast<int>(m.compress);
        anims.push_back(std::move(e));
    }
    nlohmann::ordered_json j;
    j["anims"] = std::move(anims);
    const std::string cipher = Utils::StringCipher::Encrypt(j.dump(), PassPhrase());
    if (!Folder().Write(kIndexFile, cipher)) throw ClipStoreError("Write index file failed.");
}

// Writes only the pending file and leaves the clip's present file alone. The caller must write the
// index next and move the clip last.
void CustomAnimManager::WriteClipFile(AnimMeta& meta) {
    if (!IsSafeFileName(meta.filePath)) throw ClipStoreError("Invalid clip file name: " + meta.filePath);
    meta.compress = ECompress::Zip;
    const std::string bytes = engine::ZlibDeflate(ClipBytes::EncodeContents(meta.contents));
    const std::string pending = PendingName(meta.filePath);
    if (!Folder().Write(pending, bytes)) throw ClipStoreError("Write clip file " + meta.filePath + " failed.");
    // The checksum covers the compressed bytes, because LoadContents hashes the file as read,
    // before inflating it.
    meta.md5sum = Md5UpperHex(bytes);
}

// ---- operations

std::vector<std::string> CustomAnimManager::animGuids() const {
    std::vector<std::string> out;
    // List order, received clips included, so the result can be longer than permanentCount().
    for (const auto& m : m_index.anims) out.push_back(m.contents.guid);
    return out;
}

int CustomAnimManager::permanentCount() const {
    return static_cast<int>(std::count_if(m_index.anims.begin(), m_index.anims.end(),
                                          [](const AnimMeta& m) { return m.permanent(); }));
}

std::string CustomAnimManager::SaveAnimation(const std::string& guid, const std::string& rawData,
                                             const std::string& version,
                                             const std::optional<std::string>& nameOverride) {
    // A changed clip needs a new guid because SetCompressedAnimationData ignores a guid it already
    // knows: under the old one, a player holding the earlier version would keep it.
    const std::string g = NewGuid();
    // A full copy, since a failed write must undo both a changed entry and an added one.
    const Index before = m_index;
    AnimMeta* meta = Find(guid);
    if (!meta) {
        AnimMeta fresh;
        fresh.filePath = g;
        m_index.anims.push_back(std::move(fresh));
        // Taken after push_back, which may move the entries in memory.
        meta = &m_index.anims.back();
    }
    meta->contents.rawData = rawData;
    meta->contents.version = version;
    meta->contents.guid = g;
    // Without an override an existing clip keeps its name.
    if (nameOverride) meta->contents.name = *nameOverride;
    try {
        WriteClipFile(*meta);
        SaveIndexFile();
    } catch (...) {
        // Also covers exceptions other than ClipStoreError; meta is stale from here on.
        m_index = before;
        throw;
    }
    // The index names the new checksum: the clip takes its place.
    const std::string pending = PendingName(meta->filePath);
    if (auto bytes = Folder().Read(pending); !bytes || !Folder().Write(meta->filePath, *bytes)) {
        // The index stays right: the next start finds the clip beside its file and finishes the move.
        throw ClipStoreError("Write clip file " + meta->filePath + " failed.");
    }
    // Reached only after the write succeeded, since until then the pending file is the only whole
    // copy of the new version.
    Folder().Delete(pending);
    return g;
}

bool CustomAnimManager::LoadAnimation(const std::string& guid, std::string& rawData, std::string& version,
                                      std::string& name) const {
    const AnimMeta* m = Find(guid);
    if (!m) {
        // Cleared so that a caller reusing its strings does not go on with the previous clip's
        // data.
        rawData.clear();
        version.clear();
        name.clear();
        return false;
    }
    rawData = m->contents.rawData;
    version = m->contents.version;
    name = m->contents.name;
    return true;
}

bool CustomAnimManager::GetAnimationInfo(const std::string& guid, std::string& name, bool& permanent) const {
    const AnimMeta* m = Find(guid);
    name = m ? m->contents.name : "";
    permanent = m && m->permanent();
    return m != nullptr;
}

void CustomAnimManager::DeleteAnimation(const std::string& guid) {
    auto it = std::find_if(m_index.anims.begin(), m_index.anims.end(),
                           [&](const AnimMeta& m) { return m.contents.guid == guid; });
    if (it == m_index.anims.end()) return;
    // Copied first, because the erase invalidates the entry.
    const std::string file = it->filePath;
    m_index.anims.erase(it);
    try {
        SaveIndexFile();
    } catch (const ClipStoreError& e) {
        // A failed index write is logged and the entry stays removed from memory.
        engine::LogError(e.what());
    }
    // The file goes after the index stops naming it.
    if (IsSafeFileName(file)) Folder().Delete(file);
}

// Brings the clips into the order of guids; entries not named follow in their former order. From
// A, B, C, D with guids C, A: step 0 moves C to the front, giving C, A, B, D, and step 1 finds A
// already in place.
void CustomAnimManager::ShuffleIndexBasedOn(const std::vector<std::string>& guids) {
    auto& anims = m_index.anims;
    for (size_t i = 0; i < guids.size() && i < anims.size(); ++i) {
        // The search starts at i, so clips already placed are not moved again and a repeated guid
        // finds nothing.
        auto it = std::find_if(anims.begin() + static_cast<long>(i), anims.end(),
                               [&](const AnimMeta& m) { return m.contents.guid == guids[i]; });
        if (it == anims.end() || it == anims.begin() + static_cast<long>(i)) continue;
        // Rotating shifts the entries between by one place; a swap would break their relative
        // order.
        std::rotate(anims.begin() + static_cast<long>(i), it, it + 1);
    }
    try {
        SaveIndexFile();
    } catch (const ClipStoreError& e) {
        engine::LogError(e.what());
    }
}

void CustomAnimManager::PurgeTemporaryAnimations() {
    // The index needs no rewrite, as it never named these clips.
    std::erase_if(m_index.anims, [](const AnimMeta& m) { return !m.permanent(); });
}

// Hands out the file's bytes as stored, without inflating them; compress tells the receiver which
// form they have. Received clips are refused: only their decoded contents are kept here, not a
// file. On false, compress is 0 and data is empty.
bool CustomAnimManager::GetCompressedAnimationData(const std::string& guid, int& compress, std::string& data) {
    compress = 0;
    data.clear();
    const AnimMeta* m = Find(guid);
    if (!m || !m->permanent()) return false;
    auto bytes = Folder().Read(m->filePath);
    if (!bytes) {
        engine::LogError("Read clip file " + m->filePath + " failed.");
        return false;
    }
    compress = static_cast<int>(m->compress);
    data = std::move(*bytes);
    return true;
}

void CustomAnimManager::SetCompressedAnimationData(const std::string& guid, bool compress, const std::string& data,
                                                   bool permanent) {
    // Each save makes a new guid, so a known guid stands for content already held.
    if (Find(guid)) return;
    AnimMeta meta;
    meta.compress = compress ? ECompress::Zip : ECompress::None;
    if (!DecodeClipFile(data, compress, meta.contents) || !IsPlayableClip(meta.contents)) {
        engine::LogError("Deserialize AnimContents failed.");
        engine::LogError("Create custom animation from compressed data failed.");
        return;
    }
    if (meta.contents.guid != guid) {
        // Every sender's file carries its current guid; another one could never be played or found again.
        engine::LogError("Create custom animation from compressed data failed: the clip's guid is not " + guid + ".");
        return;
    }
    if (permanent) {
        // The guid becomes the file name here, so it has to pass the same check as other names.
        if (!IsSafeFileName(guid)) {
            engine::LogError("Create custom animation from compressed data failed: invalid guid.");
            return;
        }
        meta.filePath = guid;
        m_index.anims.push_back(meta);
        try {
            // Encodes the contents afresh, so the stored checksum belongs to this new file, not to
            // the received bytes, and a clip that came uncompressed is stored compressed.
            WriteClipFile(m_index.anims.back());
            SaveIndexFile();
            const std::string pending = PendingName(guid);
            if (auto bytes = Folder().Read(pending)) Folder().Write(guid, *bytes);
            Folder().Delete(pending);
        } catch (const ClipStoreError& e) {
            engine::LogError(e.what());
        }
        return;
    }
    meta.md5sum = Md5UpperHex(data);
    const auto temporaries = std::count_if(m_index.anims.begin(), m_index.anims.end(),
                                           [](const AnimMeta& m) { return !m.permanent(); });
    if (static_cast<size_t>(temporaries) >= kMaxTemporaryClips) {
        // New clips are appended, so the first received entry in list order is taken as the
        // oldest. With 64 held, the next arrival evicts that one and the count stays at 64; stored
        // clips do not count and are not evicted.
        auto oldest = std::find_if(m_index.anims.begin(), m_index.anims.end(),
                                   [](const AnimMeta& m) { return !m.permanent(); });
        m_index.anims.erase(oldest);
    }
    m_index.anims.push_back(std::move(meta));
}

}  // namespace game
