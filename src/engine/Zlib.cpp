/*
 * Inflates zlib data in chunks through a reusable stream and deflates it in one call. ZlibInflate
 * makes an inflater for a single stream, while a kept ZlibInflater resets its state at each
 * Inflate, so one instance must not be used by two threads at once.
 */
#include "engine/Zlib.h"

#include <zlib.h>

namespace engine {

struct ZlibInflater::Stream {
    z_stream zs{};
    bool ready = false;
};

ZlibInflater::ZlibInflater() : m_stream(std::make_unique<Stream>()) {
    m_stream->ready = inflateInit(&m_stream->zs) == Z_OK;
}

ZlibInflater::~ZlibInflater() {
    if (m_stream->ready) inflateEnd(&m_stream->zs);
}

bool ZlibInflater::Inflate(std::string_view data, std::string& out, size_t maxSize) {
    out.clear();
    z_stream& zs = m_stream->zs;
    // A stream left where it failed, or ended, starts over.
    if (!m_stream->ready || inflateReset(&zs) != Z_OK) return false;
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    zs.avail_in = static_cast<uInt>(data.size());
    char buf[16384];
    int rc = Z_OK;
    while (rc != Z_STREAM_END) {
        zs.next_out = reinterpret_cast<Bytef*>(buf);
        zs.avail_out = sizeof(buf);
        rc = inflate(&zs, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END) break;
        const size_t got = sizeof(buf) - zs.avail_out;
        // Tested before the append, so out never grows past maxSize: with a cap of 20000, a first
        // chunk of 16384 is kept and a second full one fails at 32768.
        if (out.size() + got > maxSize) {
            rc = Z_BUF_ERROR;
            break;
        }
        out.append(buf, got);
        // Input that ends after the two header bytes, for instance, gives Z_OK with no output.
        if (rc == Z_OK && got == 0 && zs.avail_in == 0) {  // truncated input
            rc = Z_BUF_ERROR;
            break;
        }
    }
    zs.next_in = nullptr;
    zs.avail_in = 0;
    if (rc == Z_STREAM_END) return true;
    out.clear();
    return false;
}

void ZlibInflater::MakeWindow() {
    static constexpr unsigned char kOneByte[] = {0x78, 0x9c, 0x63, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01};
    std::string out;
    // inflate makes the window when it first has output to keep, and inflateReset leaves it
    // allocated.
    Inflate(std::string_view(reinterpret_cast<const char*>(kOneByte), sizeof kOneByte), out, 1);
}

std::optional<std::string> ZlibInflate(std::string_view data, size_t maxSize) {
    ZlibInflater inflater;
    std::string out;
    if (!inflater.Inflate(data, out, maxSize)) return std::nullopt;
    return out;
}

std::string ZlibDeflate(std::string_view data, int level) {
    uLongf bound = compressBound(static_cast<uLong>(data.size()));
    std::string out(bound, '\0');
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &bound, reinterpret_cast<const Bytef*>(data.data()),
                  static_cast<uLong>(data.size()), level) != Z_OK)
        return {};
    // compress2 has replaced the worst-case bound with the real length.
    out.resize(bound);
    return out;
}

}  // namespace engine
