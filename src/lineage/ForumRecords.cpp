/*
 * Turns the JSON replies into records and takes apart the HTML of a post. A Parse method runs its
 * text through ParseObject and then lets Read copy the fields that are there; posts go through
 * Post::FromJson, whether they come in a topic or in the reply to a new post. GetFlagData and
 * GetLifeLog both start from DataBlock, while GetPost works on the paragraphs ahead of it. Bad
 * input surfaces as an exception derived from std::exception, so callers need to be ready to catch
 * one.
 */
#include "lineage/ForumRecords.h"

#include <charconv>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "engine/Utf8.h"
#include "lineage/TopicData.h"

namespace game {

namespace {

// A missing key or a null leaves `out` untouched, so the default from the struct stays. A value of
// the wrong kind makes get<T>() throw.
template <typename T>
void Read(const nlohmann::json& j, const char* key, T& out) {
    auto it = j.find(key);
    if (it == j.end() || it->is_null()) return;
    out = it->get<T>();
}

// Malformed text throws inside parse; the check after it rejects text that is valid JSON but an
// array or a bare value.
nlohmann::json ParseObject(const std::string& text) {
    auto j = nlohmann::json::parse(text);
    if (!j.is_object()) throw std::runtime_error("the reply is not a JSON object");
    return j;
}

// An absent or non-array list gives an empty result and entries that are not objects are skipped,
// but a wrong kind of field inside an entry still throws.
std::vector<ActionsSummary> ReadActions(const nlohmann::json& j, const char* key) {
    std::vector<ActionsSummary> out;
    auto it = j.find(key);
    if (it == j.end() || !it->is_array()) return out;
    for (const auto& e : *it) {
        if (!e.is_object()) continue;
        ActionsSummary a;
        Read(e, "id", a.id);
        Read(e, "count", a.count);
        Read(e, "hidden", a.hidden);
        Read(e, "canAct", a.canAct);
        Read(e, "acted", a.acted);
        out.push_back(a);
    }
    return out;
}

std::runtime_error Malformed(int topicId) {
    return std::runtime_error("There seems to be an incorrectly formatted post in topic " + std::to_string(topicId));
}

// The search goes on behind the inserted text, so a replacement is not scanned again. `from` must
// not be empty, or the loop would not end.
void ReplaceAll(std::string& s, const std::string& from, const std::string& to) {
    for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size())) s.replace(at, from.size(), to);
}

// The flat JSON object that ends the post's text.
std::string DataBlock(const Post& p) {
    std::string s;
    // Line breaks go first: one behind the closing brace would fail the next check, and a raw one
    // inside a JSON string would make the block unparsable.
    for (char c : p.cooked)
        if (c != '\n') s += c;
    if (s.empty() || s.back() != '}') throw Malformed(p.topicId);
    // The last opening brace is taken as the start, which is why the object has to be flat:
    // {"a":{"b":1}} would be cut to {"b":1}} and fail to parse.
    const size_t open = s.rfind('{');
    if (open == std::string::npos) throw Malformed(p.topicId);
    std::string block = s.substr(open);
    ReplaceAll(block, "<br>", "");
    // JSON accepts only the straight quote around strings, so typographic quotes are turned back
    // before parsing.
    ReplaceAll(block, "\xE2\x80\x9C", "\"");  // left double quotation mark
    ReplaceAll(block, "\xE2\x80\x9D", "\"");  // right double quotation mark
    return block;
}

}  // namespace

// Works in one pass and does not read its own output again, so "&amp;lt;" becomes "&lt;" and not
// "<".
std::string DecodeHtmlEntities(const std::string& text) {
    static const std::pair<const char*, const char*> kNamed[] = {
        {"amp", "&"}, {"lt", "<"}, {"gt", ">"}, {"quot", "\""}, {"apos", "'"}, {"nbsp", "\xC2\xA0"}};
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '&') {
            out += text[i];
            continue;
        }
        const size_t semi = text.find(';', i);
        // A semicolon more than ten characters on is taken to be unrelated to this ampersand. The
        // longest numeric forms needed, "&#x10FFFF;" and "&#1114111;", have it at distance 9.
        if (semi == std::string::npos || semi - i > 10) {
            out += text[i];
            continue;
        }
        const std::string name = text.substr(i + 1, semi - i - 1);
        bool done = false;
        if (name.size() > 1 && name[0] == '#') {
            uint32_t cp = 0;
            const bool hex = name[1] == 'x' || name[1] == 'X';
            const char* b = name.data() + (hex ? 2 : 1);
            const char* e = name.data() + name.size();
            auto r = std::from_chars(b, e, cp, hex ? 16 : 10);
            // The digits must fill the whole reference, so "&#12a;" and "&#x;" stay as written.
            // Zero, surrogates and values past 0x10FFFF are refused because they give no usable
            // character.
            if (r.ec == std::errc() && r.ptr == e && b != e && cp > 0 && cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF)) {
                out += engine::EncodeUtf8(std::u32string(1, char32_t(cp)));
                done = true;
            }
        } else {
            for (auto& [n, v] : kNamed)
                if (name == n) {
                    out += v;
                    done = true;
                    break;
                }
        }
        // Jumps to the semicolon, which the loop's increment then steps over. Otherwise just the
        // ampersand is copied and the characters behind it are handled as ordinary text.
        if (done)
            i = semi;
        else
            out += text[i];
    }
    return out;
}

std::string Post::GetPost() const {
    const size_t end = cooked.rfind("/p>");
    if (end == std::string::npos) throw Malformed(topicId);
    // The 3 keeps "/p>" itself, so the closing tag is whole when it is removed: in
    // "<p>Hi</p>{...}" the match is at 6, nine characters are kept and "Hi" remains.
    std::string m = cooked.substr(0, end + 3);
    for (const char* tag : {"<p>", "</p>", "<pre>", "</pre>", "<code>", "</code>", "<br>"}) ReplaceAll(m, tag, "");
    // Decoding comes after the tag removal, so a "<p>" the writer typed, stored as "&lt;p&gt;",
    // survives as text.
    return DecodeHtmlEntities(m);
}

PostFlagData Post::GetFlagData() const {
    const auto j = nlohmann::json::parse(DataBlock(*this), nullptr, false);
    if (j.is_discarded() || !j.is_object()) throw std::runtime_error("Post data missing");
    PostFlagData d;
    Read(j, "numberOfFlags", d.numberOfFlags);
    Read(j, "flagUser1", d.flagUser1);
    Read(j, "flagUser2", d.flagUser2);
    Read(j, "flagUser3", d.flagUser3);
    return d;
}

LifeLog Post::GetLifeLog() const {
    auto life = IntermediateLifeLog::Parse(DataBlock(*this));
    if (!life) throw std::runtime_error("Not from a life log.");
    return life->ToLifeLog();
}

Post Post::FromJson(const nlohmann::json& j) {
    Post p;
    if (!j.is_object()) throw std::runtime_error("a post is not a JSON object");
    Read(j, "id", p.id);
    Read(j, "username", p.username);
    Read(j, "createdAt", p.createdAt);
    Read(j, "updatedAt", p.updatedAt);
    Read(j, "cooked", p.cooked);
    Read(j, "postNumber", p.postNumber);
    Read(j, "yours", p.yours);
    Read(j, "replyCount", p.replyCount);
    Read(j, "quoteCount", p.quoteCount);
    Read(j, "reads", p.reads);
    Read(j, "topicId", p.topicId);
    Read(j, "topicSlug", p.topicSlug);
    p.actionsSummary = ReadActions(j, "actionsSummary");
    return p;
}

// Compares sizes first and then ids in order. The loop bound also admits a partly filled last
// chunk: with chunks of 20, a stream of 45 ids is tried for k = 0, 1 and 2.
int GetTopicResponse::CurrentChunkId() const {
    const auto& s = postStream.stream;
    for (int k = 0; size_t(k) * TopicData::kChunkSize < s.size(); ++k) {
        const auto ids = GetChunkIds(k);
        if (ids.size() != postStream.posts.size()) continue;
        bool same = true;
        for (size_t i = 0; i < ids.size() && same; ++i) same = ids[i] == postStream.posts[i].id;
        if (same) return k;
    }
    return 0;
}

std::vector<int> GetTopicResponse::GetChunkIds(int chunk) const {
    return TopicData::ChunkOf(chunk, postStream.stream);
}

// Appends to `first` and returns it; its title, counts and other fields stay. Nothing removes
// duplicates, and `second` must be another object, since growing a vector invalidates iterators
// into it.
GetTopicResponse& GetTopicResponse::Merge(GetTopicResponse& first, const GetTopicResponse& second) {
    first.postStream.posts.insert(first.postStream.posts.end(), second.postStream.posts.begin(), second.postStream.posts.end());
    first.postStream.stream.insert(first.postStream.stream.end(), second.postStream.stream.begin(), second.postStream.stream.end());
    return first;
}

GetTopicResponse GetTopicResponse::Parse(const std::string& text) {
    const auto j = ParseObject(text);
    GetTopicResponse r;
    if (auto it = j.find("postStream"); it != j.end() && it->is_object()) {
        if (auto p = it->find("posts"); p != it->end() && p->is_array())
            for (const auto& e : *p) r.postStream.posts.push_back(Post::FromJson(e));
        Read(*it, "stream", r.postStream.stream);
    }
    Read(j, "id", r.id);
    Read(j, "title", r.title);
    Read(j, "fancyTitle", r.fancyTitle);
    Read(j, "postsCount", r.postsCount);
    Read(j, "views", r.views);
    Read(j, "replyCount", r.replyCount);
    Read(j, "likeCount", r.likeCount);
    Read(j, "userId", r.userId);
    Read(j, "currentPostNumber", r.currentPostNumber);
    r.actionsSummary = ReadActions(j, "actionsSummary");
    return r;
}

LikeResponse LikeResponse::Parse(const std::string& text) {
    const auto j = ParseObject(text);
    LikeResponse r;
    Read(j, "title", r.title);
    Read(j, "id", r.id);
    Read(j, "likes", r.likes);
    return r;
}

CreatePostResponse CreatePostResponse::Parse(const std::string& text) {
    const auto j = ParseObject(text);
    CreatePostResponse r;
    // A reply without a "post" object leaves `post` empty instead of throwing.
    if (auto it = j.find("post"); it != j.end() && it->is_object()) r.post = Post::FromJson(*it);
    return r;
}

HealthCheckResponse HealthCheckResponse::Parse(const std::string& text) {
    const auto j = ParseObject(text);
    HealthCheckResponse r;
    // A part that is absent keeps healthy = false, so it counts as unhealthy.
    auto part = [&](const char* key, Part& out) {
        if (auto it = j.find(key); it != j.end() && it->is_object()) {
            Read(*it, "healthy", out.healthy);
            Read(*it, "message", out.message);
        }
    };
    part("deadlocks", r.deadlocks);
    part("default", r.default_);
    return r;
}

}  // namespace game
