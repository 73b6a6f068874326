/*
 * Serialises meshes into the ".xbm" byte layout: a header, a one-byte object count and a frame
 * field, then for each object its two names, a table of distinct positions, a table of distinct
 * texture coordinates, and triangle index lists into both tables. EncodeXbm builds the whole file
 * in memory and returns an empty vector on any failure. WriteXbm relies on that empty result as
 * its error signal before it opens the output path. Every multi-byte value goes out
 * least-significant byte first.
 */
#include "tools/assetgen/models/XbmWriter.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <tuple>

namespace gen {
namespace {

// Shifts rather than copying memory, so the bytes come out little-endian whatever the host byte
// order is.
void Put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
}
// memcpy reinterprets the float's raw bit pattern without the aliasing trouble of a pointer cast,
// then writes it like any 32-bit value.
void PutF(std::vector<uint8_t>& out, float f) {
    uint32_t u;
    memcpy(&u, &f, 4);
    Put32(out, u);
}
// Only the low 16 bits of v are kept, which is why EncodeXbm caps each table at 32767 entries
// before writing indices.
void Put16(std::vector<uint8_t>& out, int v) {
    out.push_back(static_cast<uint8_t>(v & 0xff));
    out.push_back(static_cast<uint8_t>((v >> 8) & 0xff));
}
// Writes the string followed by a terminating zero byte. It rejects a string longer than limit, or
// one with an embedded NUL that would end the zero-terminated name early.
bool PutName(std::vector<uint8_t>& out, const std::string& s, size_t limit) {
    if (s.size() > limit || s.find('\0') != std::string::npos) {
        return false;
    }
    out.insert(out.end(), s.begin(), s.end());
    out.push_back(0);
    return true;
}

}  // namespace

std::vector<uint8_t> EncodeXbm(const std::vector<Mesh>& objects, std::string* error) {
    // Header: the letters XBM, then the bytes 0 and 1.
    std::vector<uint8_t> out = {'X', 'B', 'M', 0, 1};
    // The object count is stored in one byte, so a file holds at most 255 objects.
    if (objects.size() > 255) {
        *error = "too many objects";
        return {};
    }
    out.push_back(static_cast<uint8_t>(objects.size()));
    Put32(out, 0);  // one frame
    for (const Mesh& m : objects) {
        if (!PutName(out, m.name, 79) || !PutName(out, m.textureName, 255)) {
            *error = "name too long: " + m.name;
            return {};
        }
        // These maps key on exact coordinate values and hold 1-based table indices. Vertices that
        // differ only in other attributes therefore collapse into one position or one UV entry.
        std::map<std::tuple<float, float, float>, int> posIndex;
        std::map<std::pair<float, float>, int> uvIndex;
        std::vector<Vec3> pos;
        std::vector<std::pair<float, float>> uv;
        std::vector<int> pi, ti;
        for (uint32_t i : m.triangles) {
            const Vertex& v = m.vertices.at(i);
            // The proposed index is pos.size() + 1, so the first distinct position gets 1.
            // try_emplace leaves an existing entry untouched, so a repeated position keeps its
            // earlier index.
            auto [p, newPos] = posIndex.try_emplace({v.p.x, v.p.y, v.p.z}, int(pos.size()) + 1);
            if (newPos) {
                pos.push_back(v.p);
            }
            // v is flipped so it is measured from the image's bottom: a vertex with v = 0.25 is
            // stored as 0.75, and that same flipped pair is the dedup key.
            auto [t, newUv] = uvIndex.try_emplace({v.u, 1.0f - v.v}, int(uv.size()) + 1);
            if (newUv) {
                uv.push_back({v.u, 1.0f - v.v});
            }
            pi.push_back(p->second);
            ti.push_back(t->second);
        }
        // This check runs after dedup, so a mesh with far more than 32767 vertices still passes if
        // few of its positions and coordinates are distinct.
        if (pos.size() > 32767 || uv.size() > 32767) {
            *error = "too many positions or coordinates in " + m.name;
            return {};
        }
        Put32(out, static_cast<uint32_t>(pos.size()));
        for (const Vec3& p : pos) {
            PutF(out, p.x);
            PutF(out, p.y);
            PutF(out, p.z);
        }
        Put32(out, static_cast<uint32_t>(uv.size()));
        for (const auto& t : uv) {
            PutF(out, t.first);
            PutF(out, t.second);
        }
        // Any one or two indices left over beyond a multiple of three are not written.
        const size_t n = pi.size() / 3;
        Put32(out, static_cast<uint32_t>(n));
        // Our (a, b, c) is stored as (a, c, b); the reader swaps it back.
        for (const std::vector<int>* list : {&pi, &ti}) {
            // All position triples are written for every triangle before any UV triple is written.
            for (size_t t = 0; t < n; ++t) {
                Put16(out, (*list)[t * 3]);
                Put16(out, (*list)[t * 3 + 2]);
                Put16(out, (*list)[t * 3 + 1]);
            }
        }
    }
    return out;
}

// Encoding finishes before the file is opened, so a failed encode never creates or truncates the
// output.
bool WriteXbm(const std::string& path, const std::vector<Mesh>& objects, std::string* error) {
    std::vector<uint8_t> bytes = EncodeXbm(objects, error);
    if (bytes.empty()) {
        return false;
    }
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) {
        *error = "cannot write " + path;
        return false;
    }
    // Success needs both a complete write and a successful fclose, because buffered data may only
    // fail when the file is closed. A failure here sets no message in *error.
    const bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return fclose(f) == 0 && ok;
}

}  // namespace gen
