#pragma once
// zlib-format (RFC 1950) compression, with a cap on the inflated size.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// Inflates a zlib stream. Nothing when the data is not valid zlib, is truncated, or would inflate to more
// than maxSize bytes (the stream is not inflated past the cap).
std::optional<std::string> ZlibInflate(std::string_view data, size_t maxSize = 64u << 20);
std::string ZlibDeflate(std::string_view data, int level = 6);

// An inflater kept for stream after stream: its state and its 32 KB window are made once, not for each
// stream (about 40 KB made and freed each time otherwise). Each stream is read as ZlibInflate reads it.
class ZlibInflater {
public:
    ZlibInflater();
    ~ZlibInflater();
    ZlibInflater(const ZlibInflater&) = delete;
    ZlibInflater& operator=(const ZlibInflater&) = delete;

    // The inflated stream into out (what it held is replaced); false, with out empty, where ZlibInflate
    // gives nothing.
    bool Inflate(std::string_view data, std::string& out, size_t maxSize = 64u << 20);
    // Reads a stream of one byte, so that the window is made now rather than by the first stream.
    void MakeWindow();

private:
    struct Stream;
    std::unique_ptr<Stream> m_stream;
};

}  // namespace engine
