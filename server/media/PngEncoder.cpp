/*
 * Builds palette PNGs by joining deflate pieces into one zlib stream. The constructor splits the
 * base picture's rows into alternating fixed and changing pieces and packs each fixed piece once.
 * Encode then walks those pieces for each picture. It copies a fixed piece's packed bytes when the
 * picture's rows there equal the base's, and writes all other rows as stored blocks. It merges the
 * per-piece Adler-32 sums and wraps the result in IHDR, PLTE, IDAT and IEND chunks.
 */
#include "PngEncoder.h"

#include <algorithm>
#include <stdexcept>

#include <zlib.h>

namespace {

// Writes `v` big-endian, as every PNG length, size and CRC field needs.
void PutU32(std::string& out, std::uint32_t v)
{
    out += static_cast<char>(v >> 24);
    out += static_cast<char>(v >> 16);
    out += static_cast<char>(v >> 8);
    out += static_cast<char>(v);
}

// Appends length, type, data and the CRC of type and data.
void PutChunk(std::string& out, const char (&type)[5], std::string_view data)
{
    PutU32(out, static_cast<std::uint32_t>(data.size()));
    // The CRC covers the four type bytes and the data but not the length, so it starts here, after
    // the length is written.
    const std::size_t start = out.size();
    out.append(type, 4);
    out.append(data);
    const auto* bytes = reinterpret_cast<const Bytef*>(out.data() + start);
    PutU32(out, static_cast<std::uint32_t>(crc32(0, bytes, static_cast<uInt>(out.size() - start))));
}

// Raw deflate at the best level (the fixed rows are packed once), each piece
// ended by a sync flush so that pieces packed apart can follow each other in
// one stream.
class TDeflater {
public:
    TDeflater()
    {
        // Level 9 is affordable because fixed rows are packed only in the constructor. Negative
        // window bits give raw deflate with no zlib header or trailer, since Encode writes those
        // once for the whole stream.
        if (deflateInit2(&z_, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
            throw std::runtime_error("deflateInit2 failed");
    }
    ~TDeflater() { deflateEnd(&z_); }
    TDeflater(const TDeflater&) = delete;
    TDeflater& operator=(const TDeflater&) = delete;

    void Append(std::string_view data, std::string& out)
    {
        // The reset drops the window of the previous piece. No piece then refers back into
        // another, which is what lets Encode splice pieces in any combination.
        deflateReset(&z_);
        const std::size_t start = out.size();
        // The slack beyond deflateBound leaves room for the empty stored block that the sync flush
        // appends.
        out.resize(start + deflateBound(&z_, static_cast<uLong>(data.size())) + 16);
        z_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
        z_.avail_in = static_cast<uInt>(data.size());
        z_.next_out = reinterpret_cast<Bytef*>(out.data() + start);
        z_.avail_out = static_cast<uInt>(out.size() - start);
        // Input still left after one call would mean the buffer was too small and the piece was
        // cut short.
        if (deflate(&z_, Z_SYNC_FLUSH) != Z_OK || z_.avail_in != 0)
            throw std::runtime_error("deflate failed");
        out.resize(out.size() - z_.avail_out);
    }

private:
    z_stream z_{};
};

// Appends `bytes` as stored (unpacked) deflate blocks; the stream is at a
// byte boundary before and after.
void AppendStored(std::string_view bytes, std::string& out)
{
    // The do-while emits one empty stored block even for empty input. A stored block holds at most
    // 65535 bytes, so 70000 bytes become blocks of 65535 and 4465.
    do {
        const std::size_t n = std::min<std::size_t>(bytes.size(), 0xFFFF);
        // The first byte is BFINAL 0 and type stored, padded to the byte boundary. LEN and its
        // one's complement NLEN follow, little-endian.
        const char header[5] = {0, static_cast<char>(n), static_cast<char>(n >> 8),
                                static_cast<char>(~n), static_cast<char>(~n >> 8)};
        out.append(header, sizeof header);
        out.append(bytes.substr(0, n));
        bytes.remove_prefix(n);
    } while (!bytes.empty());
}

std::string_view RowBytes(const TIndexedImage& image, TPngEncoder::TRows rows)
{
    const std::string_view all = image.RowData();
    // Each row takes Width() + 1 bytes in RowData, so a 10-pixel-wide picture has an 11-byte
    // stride.
    const auto stride = static_cast<std::size_t>(image.Width()) + 1;
    return all.substr(static_cast<std::size_t>(rows.first) * stride,
                      static_cast<std::size_t>(rows.end - rows.first) * stride);
}

unsigned long Adler(std::string_view bytes)
{
    // Starts from 1, the Adler-32 of no bytes, so each piece's sum stands alone for
    // adler32_combine.
    return adler32(1, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size()));
}

} // namespace

TPngEncoder::TPngEncoder(const TIndexedImage& base, std::vector<TRows> changing)
    : base_(base)
{
    const int height = base_.Height();
    for (TRows& r : changing) {
        // Ranges are clamped into [0, height] with end never before first, so a range past the
        // picture or reversed becomes empty.
        r.first = std::clamp(r.first, 0, height);
        r.end = std::clamp(r.end, r.first, height);
    }
    std::sort(changing.begin(), changing.end(), [](TRows a, TRows b) { return a.first < b.first; });
    TDeflater deflater;
    int row = 0;
    const auto fixed = [&](int end) {
        if (row >= end)
            return;
        TPiece piece{{row, end}, true, {}, 0};
        const std::string_view bytes = RowBytes(base_, piece.rows);
        deflater.Append(bytes, piece.packed);
        piece.adler = Adler(bytes);
        pieces_.push_back(std::move(piece));
        row = end;
    };
    // Changing ranges may overlap; each starts no earlier than the row already covered. With
    // height 100 and {40,60},{50,70}, the pieces are fixed 0–40, changing 40–60, changing 60–70
    // and fixed 70–100.
    for (const TRows& r : changing) {
        fixed(r.first);
        const int first = std::max(row, r.first);
        if (first < r.end) {
            pieces_.push_back({{first, r.end}, false, {}, 0});
            row = r.end;
        }
    }
    fixed(height);
}

std::string TPngEncoder::Encode(const TIndexedImage& picture, std::span<const TRgb> palette) const
{
    if (picture.Width() != base_.Width() || picture.Height() != base_.Height())
        return TPngEncoder(picture).Encode(picture, palette);
    palette = palette.first(std::min<std::size_t>(palette.size(), 256));
    std::string header;
    PutU32(header, static_cast<std::uint32_t>(base_.Width()));
    PutU32(header, static_cast<std::uint32_t>(base_.Height()));
    header += std::string{8, 3, 0, 0, 0}; // 8 bits, palette, deflate, no filter choice, no interlace
    std::string colours;
    for (const TRgb& c : palette)
        colours += {static_cast<char>(c.r), static_cast<char>(c.g), static_cast<char>(c.b)};
    // PLTE needs at least one entry, so an empty palette becomes one black colour.
    if (colours.empty())
        colours.assign(3, '\0');

    // A zlib stream: header (deflate, 32 KB window), the pieces, an
    // empty final block, and the Adler-32 of all rows put together from the
    // pieces' own.
    std::string data = "\x78\x01";
    // Starts at 1, the Adler-32 of nothing, and is extended piece by piece in row order.
    unsigned long adler = 1;
    for (const TPiece& piece : pieces_) {
        const std::string_view bytes = RowBytes(picture, piece.rows);
        // The packed copy is used only when the picture really matches the base there. Otherwise
        // the rows go out stored, so a stray difference costs size but never correctness.
        if (piece.fixed && bytes == RowBytes(base_, piece.rows)) {
            data += piece.packed;
            adler = adler32_combine(adler, piece.adler, static_cast<z_off_t>(bytes.size()));
        } else {
            AppendStored(bytes, data);
            adler = adler32_combine(adler, Adler(bytes), static_cast<z_off_t>(bytes.size()));
        }
    }
    // A final fixed-Huffman block holding only the end-of-block code closes the stream. The bits
    // 1, 01 and seven zeros give the bytes 03 00.
    data += std::string_view("\x03\x00", 2);
    PutU32(data, static_cast<std::uint32_t>(adler));

    std::string png = "\x89PNG\r\n\x1a\n";
    // Each of the four chunks adds 12 bytes: length, type and CRC.
    png.reserve(png.size() + 4 * 12 + header.size() + colours.size() + data.size());
    PutChunk(png, "IHDR", header);
    PutChunk(png, "PLTE", colours);
    PutChunk(png, "IDAT", data);
    PutChunk(png, "IEND", {});
    return png;
}
