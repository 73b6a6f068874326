/*
 * Loads XBM model files into me_CXBM and feeds object 0 to GL as indexed triangles. Load checks
 * the magic, then ReadBody reads the whole file into memory and parses it with a bounded Cursor.
 * ReadObject reads each object's per-frame positions, texture coordinates and 1-based triangle
 * indices, refusing anything out of range. It then unwelds the (position, uv) corners into unique
 * vertices with 16-bit indices, under a byte budget shared by the model. ObjectBounds fits the
 * sphere used for culling, and a failed load leaves no objects and unknown bounds.
 */
#include "engine/graphics/XbmModel.h"

#include <GLES/gl.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "engine/graphics/TextureCache.h"
#include "engine/system/Log.h"
#include "engine/system/ResourcePath.h"

namespace {

// Bigger than any model the game ships by far; anything larger is not a model.
constexpr long kMaxFileBytes = 16L * 1024 * 1024;

// Bounded little-endian reader over the file's bytes.
struct Cursor {
    const uint8_t* p;
    const uint8_t* end;

    size_t Left() const { return static_cast<size_t>(end - p); }

    bool U8(uint8_t* v) {
        if (Left() < 1) {
            return false;
        }
        *v = *p++;
        return true;
    }
    bool I32(int32_t* v) {
        if (Left() < 4) {
            return false;
        }
        // The value is assembled byte by byte, so it does not depend on the host's byte order; the
        // memcpy then reinterprets the bits as signed.
        uint32_t u =
            uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
        memcpy(v, &u, 4);
        p += 4;
        return true;
    }
    bool I16(int16_t* v) {
        if (Left() < 2) {
            return false;
        }
        // Bytes FF FF read as -1, and bytes 01 00 read as 1.
        uint16_t u = uint16_t(p[0] | p[1] << 8);
        memcpy(v, &u, 2);
        p += 2;
        return true;
    }
    bool F32(float* v) {
        int32_t bits;
        if (!I32(&bits)) {
            return false;
        }
        memcpy(v, &bits, 4);
        return true;
    }
    // A NUL-terminated name of at most capacity - 1 bytes.
    bool Name(char* out, size_t capacity) {
        for (size_t i = 0; i < capacity; ++i) {
            if (Left() < 1) {
                return false;
            }
            out[i] = static_cast<char>(*p++);
            if (out[i] == 0) {
                return true;
            }
        }
        return false;  // longer than its field
    }
    // True when `count` records of `size` bytes are still in the file.
    bool Holds(int64_t count, int64_t size) const {
        // Dividing instead of multiplying keeps a large count from overflowing. With 100 bytes
        // left and 12-byte records, at most 8 fit. size must be positive.
        return count >= 0 && count <= static_cast<int64_t>(Left()) / size;
    }
};

// One corner: position and texture coordinate of a triangle's vertex.
struct Corner {
    // Holds x, y, z, then u, v.
    float v[5];
};

// Exact float equality, as the corners are compared: -0 equals +0.
uint32_t KeyBits(float f) {
    // -0 compares equal to +0 but has other bits. Mapping it to +0 gives equal corners equal
    // hashes.
    if (f == 0.0f) {
        f = 0.0f;
    }
    uint32_t u;
    memcpy(&u, &f, 4);
    return u;
}

uint64_t HashCorner(const Corner& c) {
    // These are FNV-1a's 64-bit offset basis and prime. The extra shift-xor after each float
    // spreads high bits into the low end that the table mask keeps.
    uint64_t h = 1469598103934665603ull;
    for (float f : c.v) {
        h ^= KeyBits(f);
        h *= 1099511628211ull;
        h ^= h >> 29;
    }
    return h;
}

bool SameCorner(const Corner& a, const Corner& b) {
    for (int i = 0; i < 5; ++i) {
        // NaN is refused before any corner is hashed, so == is an exact equivalence here.
        if (!(a.v[i] == b.v[i])) {
            return false;
        }
    }
    return true;
}

// Temporary arrays of one object, freed on every way out.
struct ObjectScratch {
    float* pos = nullptr;
    float* uv = nullptr;
    int16_t* posIdx = nullptr;
    int16_t* uvIdx = nullptr;
    Corner* corners = nullptr;
    int32_t* slots = nullptr;     // hash table of unique corner numbers, -1 = free
    int32_t* firstPos = nullptr;  // position index of each unique corner
    Corner* unique = nullptr;

    ~ObjectScratch() {
        free(pos);
        free(uv);
        free(posIdx);
        free(uvIdx);
        free(corners);
        free(slots);
        free(firstPos);
        free(unique);
    }
};

template <typename T>
T* Alloc(int64_t count) {
    // Zero or negative counts give null, so callers treat null as a failure only when their count
    // is positive.
    if (count <= 0) {
        return nullptr;
    }
    return static_cast<T*>(malloc(static_cast<size_t>(count) * sizeof(T)));
}

// `bytesLeft` is what the model's arrays may still take; the object's share is taken from it.
bool ReadObject(Cursor& in, int32_t nFrame, me_SXBMObject& obj, int64_t* bytesLeft) {
    // Both names must end inside their fields, or the object is refused.
    if (!in.Name(obj.name, sizeof obj.name) || !in.Name(obj.textureName, sizeof obj.textureName)) {
        return false;
    }
    ObjectScratch s;

    int32_t V;
    // V is the vertex count of one frame. Every frame stores V positions of three floats, 12 bytes
    // each, and int32 V times nFrame fits in int64.
    if (!in.I32(&V) || V < 0 || !in.Holds(int64_t(V) * nFrame, 12)) {
        return false;
    }
    const int64_t nPos = int64_t(V) * nFrame;
    s.pos = Alloc<float>(nPos * 3);
    if (nPos > 0 && !s.pos) {
        return false;
    }
    // The F32 results need no check, because Holds already found these bytes in the file.
    for (int64_t i = 0; i < nPos * 3; ++i) {
        in.F32(&s.pos[i]);
    }

    int32_t T;
    // T texture coordinates of two floats follow. A negative T fails Holds.
    if (!in.I32(&T) || !in.Holds(T, 8)) {
        return false;
    }
    s.uv = Alloc<float>(int64_t(T) * 2);
    if (T > 0 && !s.uv) {
        return false;
    }
    for (int64_t i = 0; i < int64_t(T) * 2; ++i) {
        in.F32(&s.uv[i]);
    }

    int32_t N;
    // Each of the N triangles takes 12 bytes: three 2-byte position indices, and later, after all
    // triangles, three 2-byte texture indices.
    if (!in.I32(&N) || !in.Holds(N, 12)) {
        return false;
    }
    const int64_t nCorner = int64_t(N) * 3;
    s.posIdx = Alloc<int16_t>(nCorner);
    s.uvIdx = Alloc<int16_t>(nCorner);
    s.corners = Alloc<Corner>(nCorner);
    if (nCorner > 0 && (!s.posIdx || !s.uvIdx || !s.corners)) {
        return false;
    }
    // Triples are kept as (a, c, b): the file winds its triangles the other way.
    for (int pass = 0; pass < 2; ++pass) {
        // Pass 0 reads every position triple and pass 1 every texture triple. Their indices are
        // checked against V and T respectively.
        int16_t* out = pass == 0 ? s.posIdx : s.uvIdx;
        const int32_t limit = pass == 0 ? V : T;
        for (int64_t t = 0; t < N; ++t) {
            int16_t a = 0, b = 0, c = 0;
            in.I16(&a);
            in.I16(&b);
            in.I16(&c);
            const int16_t kept[3] = {a, c, b};
            for (int k = 0; k < 3; ++k) {
                // File indices count from 1, so a stored 1 becomes 0. A stored 0, a negative value
                // or anything past the array refuses the object.
                const int32_t idx = int32_t(kept[k]) - 1;
                if (idx < 0 || idx >= limit) {
                    return false;
                }
                out[t * 3 + k] = static_cast<int16_t>(idx);
            }
        }
    }

    for (int64_t k = 0; k < nCorner; ++k) {
        Corner& c = s.corners[k];
        // Positions come from frame 0, since a position index is below V.
        const float* p = &s.pos[int64_t(s.posIdx[k]) * 3];
        const float* t = &s.uv[int64_t(s.uvIdx[k]) * 2];
        c = Corner{{p[0], p[1], p[2], t[0], t[1]}};
        for (float f : c.v) {
            // A NaN corner is refused. Infinities pass, and ObjectBounds then gives an endless
            // radius.
            if (std::isnan(f)) {
                return false;
            }
        }
    }

    // Unweld: the unique corners in order of first appearance, found through
    // a hash table instead of a scan of the list.
    obj.nIndex = static_cast<int32_t>(nCorner);
    // The table is the smallest power of two that is at least 16 and at least twice the corner
    // count. It therefore stays at most half full, every probe reaches a free slot, and tableSize
    // - 1 works as a mask. For example, 30 corners give 64 slots.
    int64_t tableSize = 16;
    while (tableSize < nCorner * 2) {
        tableSize *= 2;
    }
    // More unique corners than kXbmMaxUnique fail below, so these arrays never need more room.
    const int64_t maxUnique = nCorner < kXbmMaxUnique ? nCorner : kXbmMaxUnique;
    s.slots = Alloc<int32_t>(tableSize);
    s.firstPos = Alloc<int32_t>(maxUnique);
    s.unique = Alloc<Corner>(maxUnique);
    obj.indices = Alloc<uint16_t>(nCorner);
    // slots is never null for lack of a count here, since tableSize is at least 16.
    if (!s.slots || (nCorner > 0 && (!s.firstPos || !s.unique || !obj.indices))) {
        return false;
    }
    for (int64_t i = 0; i < tableSize; ++i) {
        s.slots[i] = -1;
    }
    int32_t nUnique = 0;
    for (int64_t k = 0; k < nCorner; ++k) {
        const Corner& c = s.corners[k];
        // Uses linear probing: a taken slot holding a different corner steps to the next slot,
        // wrapping at the end.
        int64_t slot = static_cast<int64_t>(HashCorner(c) & uint64_t(tableSize - 1));
        int32_t found = -1;
        while (s.slots[slot] >= 0) {
            if (SameCorner(s.unique[s.slots[slot]], c)) {
                found = s.slots[slot];
                break;
            }
            slot = (slot + 1) & (tableSize - 1);
        }
        if (found < 0) {
            if (nUnique >= kXbmMaxUnique) {
                return false;  // not addressable with 16-bit indices
            }
            found = nUnique++;
            s.unique[found] = c;
            // firstPos keeps the frame-0 position index of the first corner with these values.
            // That index picks the vertex's position in every frame.
            s.firstPos[found] = s.posIdx[k];
            s.slots[slot] = found;
        }
        // For example, corners A, B, A give indices 0, 1, 0 and two unique corners.
        obj.indices[k] = static_cast<uint16_t>(found);
    }
    obj.nUnique = nUnique;
    // Only an object with no triangles has no unique corners. It loads as empty and draws nothing.
    if (nUnique == 0) {
        free(obj.indices);
        obj.indices = nullptr;
        obj.nIndex = 0;
        return true;
    }

    // Frames multiply the corners without the file growing to match: hold both to a budget.
    const int64_t frameCorners = int64_t(nFrame) * nUnique;
    // For example, 2 frames, 100 unique corners and 300 indices take 2400 + 800 + 600 = 3800
    // bytes.
    const int64_t bytes = frameCorners * 3 * int64_t(sizeof(float)) +
                          int64_t(nUnique) * 2 * int64_t(sizeof(float)) +
                          nCorner * int64_t(sizeof(uint16_t));
    // bytesLeft is shared by all objects of the model, starting at kXbmMaxModelBytes.
    if (frameCorners > kXbmMaxFrameCorners || bytes > *bytesLeft) {
        return false;
    }
    *bytesLeft -= bytes;
    obj.texCoords = Alloc<float>(int64_t(nUnique) * 2);
    obj.positions = Alloc<float>(int64_t(nFrame) * nUnique * 3);
    if (!obj.texCoords || !obj.positions) {
        return false;
    }
    for (int32_t k = 0; k < nUnique; ++k) {
        obj.texCoords[k * 2] = s.unique[k].v[3];
        // v is flipped, so a file v of 0.25 is stored as 0.75.
        obj.texCoords[k * 2 + 1] = 1.0f - s.unique[k].v[4];
    }
    // Later frames keep the corner set of frame 0.
    for (int64_t f = 0; f < nFrame; ++f) {
        float* out = &obj.positions[f * nUnique * 3];
        for (int32_t k = 0; k < nUnique; ++k) {
            // Frame f's copy of a vertex is file position f * V + firstPos. With V = 10 and
            // firstPos 3, frame 2 reads position 23.
            memcpy(&out[k * 3], &s.pos[(f * V + s.firstPos[k]) * 3], 3 * sizeof(float));
        }
    }
    return true;
}

// The sphere around every corner of every frame of the object: centred on
// the box of the corners, its radius rounded up so that it holds every float
// corner exactly. A corner that is not finite gives an endless radius.
ModelBounds ObjectBounds(const me_SXBMObject& obj, int32_t nFrame) {
    // A negative radius marks unknown bounds, which the view volume never culls.
    ModelBounds b{{0.0f, 0.0f, 0.0f}, -1.0f};
    const int64_t n = int64_t(nFrame) * obj.nUnique;
    if (n <= 0 || !obj.positions) {
        return b;
    }
    float lo[3], hi[3];
    for (int a = 0; a < 3; ++a) {
        // The box starts at the first corner, which the loop then compares with itself.
        lo[a] = hi[a] = obj.positions[a];
    }
    for (int64_t k = 0; k < n; ++k) {
        for (int a = 0; a < 3; ++a) {
            const float v = obj.positions[k * 3 + a];
            if (!std::isfinite(v)) {
                b.radius = INFINITY;
                return b;
            }
            lo[a] = v < lo[a] ? v : lo[a];
            hi[a] = v > hi[a] ? v : hi[a];
        }
    }
    for (int a = 0; a < 3; ++a) {
        // The centre is the box midpoint, computed in double: corners at x -1 and 3 give a centre
        // of 1.
        b.centre[a] = static_cast<float>(0.5 * (double(lo[a]) + double(hi[a])));
    }
    double r2 = 0.0;
    for (int64_t k = 0; k < n; ++k) {
        double d2 = 0.0;
        for (int a = 0; a < 3; ++a) {
            const double d = double(obj.positions[k * 3 + a]) - double(b.centre[a]);
            d2 += d * d;
        }
        r2 = d2 > r2 ? d2 : r2;
    }
    // The float rounding of sqrt may fall short of the true distance. One step up to the next
    // float covers it.
    b.radius = nextafterf(static_cast<float>(sqrt(r2)), INFINITY);
    return b;
}

}  // namespace

// Every pointer starts null and every count zero, so Clear can free any object, whether read or
// not.
me_SXBMObject::me_SXBMObject()
    : name{},
      nUnique(0),
      positions(nullptr),
      texCoords(nullptr),
      nIndex(0),
      indices(nullptr),
      texture(),
      textureName{} {}

me_CXBM::me_CXBM()
    : Header{}, nObject(0), Object(nullptr), nFrame(0), bounds{{0.0f, 0.0f, 0.0f}, -1.0f} {}

me_CXBM::~me_CXBM() {
    Clear();
}

// Returns the model to empty: it frees every object's arrays, gives back a texture reference for
// objects with vertices, and resets the bounds to unknown. Header is left as it is.
void me_CXBM::Clear() {
    if (Object) {
        for (int i = 0; i < nObject; ++i) {
            me_SXBMObject& o = Object[i];
            free(o.positions);
            free(o.indices);
            free(o.texCoords);
            if (o.nUnique > 0) {
                ReleaseTexture(o.texture.TexID);
            }
        }
        delete[] Object;
    }
    Object = nullptr;
    nObject = 0;
    nFrame = 0;
    bounds = ModelBounds{{0.0f, 0.0f, 0.0f}, -1.0f};
}

void me_CXBM::Load(const char* fileName) {
    // Clearing first means a failed load leaves an empty model rather than the previous one.
    Clear();
    const char* path = fileName ? GetResourcePath(fileName, nullptr) : nullptr;
    FILE* f = path ? fopen(path, "rb") : nullptr;
    if (!f) {
        sys::Log("me_CXBM::load fail. %s", fileName ? fileName : "(no name)");
        return;
    }
    // Only the five header bytes are read here, to check the magic; ReadBody reopens the file and
    // reads it whole.
    uint8_t head[5] = {};
    size_t got = fread(head, 1, sizeof head, f);
    memcpy(Header.ID, head, 4);
    Header.Version = head[4];
    fclose(f);
    // The first three bytes must be XBM. The fourth ID byte and the version are stored but not
    // checked here.
    if (got < 3 || memcmp(head, "XBM", 3) != 0) {
        sys::Log("me_CXBM::Wrong header. %s", path);
        return;
    }
    if (!ReadBody(path)) {
        return;
    }
}

bool me_CXBM::ReadBody(const char* path) {
    Clear();
    FILE* f = path ? fopen(path, "rb") : nullptr;
    if (!f) {
        // The file went away since the header was read: no model, but the game goes on.
        sys::Log("loading fail. %s", path ? path : "(no path)");
        return false;
    }
    // The size comes from seeking to the end. A failed seek or ftell leaves -1, which refuses the
    // file.
    long size = -1;
    if (fseek(f, 0, SEEK_END) == 0) {
        size = ftell(f);
        rewind(f);
    }
    // Files over 16 MiB are refused before any allocation.
    if (size < 0 || size > kMaxFileBytes) {
        fclose(f);
        sys::Log("me_CXBM::Bad model file %s.", path);
        return false;
    }
    // An empty file still gets one byte, so a null result means only a failed allocation; the
    // parser then refuses the empty data.
    uint8_t* data = static_cast<uint8_t*>(malloc(size > 0 ? size_t(size) : 1));
    const bool read = data && fread(data, 1, size_t(size), f) == size_t(size);
    fclose(f);
    if (!read) {
        free(data);
        sys::Log("loading fail. %s", path);
        return false;
    }
    // The buffer is freed after parsing, since ReadObject copies what it keeps.
    const bool ok = ReadBody(data, size_t(size));
    free(data);
    if (!ok) {
        sys::Log("me_CXBM::Bad model file %s.", path);
    }
    return ok;
}

bool me_CXBM::ReadBody(const uint8_t* data, size_t size) {
    Clear();
    Cursor in{data, data + size};
    uint8_t id[4] = {};
    uint8_t count = 0;
    int32_t frames = 0;
    // The layout is four ID bytes, the version byte, an object-count byte and a little-endian
    // int32 that is one less than the frame count.
    if (!in.U8(&id[0]) || !in.U8(&id[1]) || !in.U8(&id[2]) || !in.U8(&id[3]) ||
        !in.U8(&Header.Version) || !in.U8(&count) || !in.I32(&frames)) {
        return false;
    }
    memcpy(Header.ID, id, 4);
    // INT32_MAX is refused, so adding 1 for nFrame cannot overflow.
    if (frames < 0 || frames == INT32_MAX) {
        return false;
    }
    // At least one element is allocated, so new[] never gets zero. count is at most 255.
    Object = new (std::nothrow) me_SXBMObject[count > 0 ? count : 1];
    if (!Object) {
        return false;
    }
    // nObject is set before reading, so Clear on a failure reaches every object, including the
    // unread ones whose pointers are still null.
    nObject = count;
    nFrame = frames + 1;
    int64_t bytesLeft = kXbmMaxModelBytes;
    for (int o = 0; o < nObject; ++o) {
        if (!ReadObject(in, nFrame, Object[o], &bytesLeft)) {
            Clear();
            return false;
        }
    }
    // Only object 0 is ever drawn.
    if (nObject > 0) {
        // The bounds cover every frame of object 0, the one BindArrays and Draw use.
        bounds = ObjectBounds(Object[0], nFrame);
    }
    return true;
}

// Points GL's vertex and texture arrays at frame 0 of object 0. Objectless or empty models leave
// the arrays as they were.
void me_CXBM::BindArrays() {
    if (nObject == 0 || Object[0].nUnique == 0) {
        return;
    }
    glVertexPointer(3, GL_FLOAT, 0, Object[0].positions);
    glTexCoordPointer(2, GL_FLOAT, 0, Object[0].texCoords);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
}

void me_CXBM::Draw() {
    if (nObject == 0 || Object[0].nUnique == 0) {
        return;
    }
    // Draws with whatever arrays were bound last, so this model's BindArrays must come first.
    glDrawElements(GL_TRIANGLES, Object[0].nIndex, GL_UNSIGNED_SHORT, Object[0].indices);
}
