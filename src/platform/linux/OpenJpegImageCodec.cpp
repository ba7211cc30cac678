/*
 * Turns JPEG 2000 bytes into a QImage and back through OpenJPEG's C interface, which reads and
 * writes through callbacks on a memory cursor or a QIODevice. probe() and decode() both start in
 * openFile(), which picks the reader from the first bytes and reads the header; decode() then
 * scales each sample to 8 bits. encode() fills one plane per channel and writes to the device
 * itself where it can seek, else through memory. No state outlives a call.
 */
#include "platform/linux/OpenJpegImageCodec.h"

#include "foundation/TaskCancellation.h"

#include <openjpeg.h>

#include <QIODevice>

#include <algorithm>
#include <cstring>
#include <memory>

namespace pierlane {

namespace {

void ignoreMessage(const char*, void*) {}

struct CodecDestroy {
    void operator()(opj_codec_t* codec) const { opj_destroy_codec(codec); }
};
struct StreamDestroy {
    void operator()(opj_stream_t* stream) const { opj_stream_destroy(stream); }
};
struct ImageDestroy {
    void operator()(opj_image_t* image) const { opj_image_destroy(image); }
};
using Codec = std::unique_ptr<opj_codec_t, CodecDestroy>;
using Stream = std::unique_ptr<opj_stream_t, StreamDestroy>;
using Image = std::unique_ptr<opj_image_t, ImageDestroy>;

// A position in bytes held in memory, read or written by OpenJPEG's
// callbacks; writing past the end grows the bytes.
struct MemoryCursor {
    QByteArray* bytes = nullptr;
    qint64 position = 0;
};

// Gives at most what is left: with 10 bytes held and the position at 8, a request for 4 copies 2,
// and the next call returns -1, OpenJPEG's mark for the end of the stream. A position past the
// end, which a skip can leave, ends it too.
OPJ_SIZE_T readMemory(void* buffer, OPJ_SIZE_T count, void* user)
{
    auto* cursor = static_cast<MemoryCursor*>(user);
    const qint64 left = cursor->bytes->size() - cursor->position;
    if (left <= 0)
        return OPJ_SIZE_T(-1);
    const qint64 n = std::min<qint64>(left, qint64(count));
    std::memcpy(buffer, cursor->bytes->constData() + cursor->position, size_t(n));
    cursor->position += n;
    return OPJ_SIZE_T(n);
}

// Overwrites what lies within the bytes and grows them for the rest, so filling in a box length
// later doesn't cut off what follows it. With 100 bytes held, 8 written at 96 make 104, while 4
// written at 0 leave 100.
OPJ_SIZE_T writeMemory(void* buffer, OPJ_SIZE_T count, void* user)
{
    auto* cursor = static_cast<MemoryCursor*>(user);
    const qint64 end = cursor->position + qint64(count);
    if (end > cursor->bytes->size())
        cursor->bytes->resize(qsizetype(end));
    std::memcpy(cursor->bytes->data() + cursor->position, buffer, count);
    cursor->position = end;
    return count;
}

// The target may lie past the end, where the next read reports the end; one before the start is
// refused and leaves the position as it was.
OPJ_OFF_T skipMemory(OPJ_OFF_T count, void* user)
{
    auto* cursor = static_cast<MemoryCursor*>(user);
    const qint64 target = cursor->position + qint64(count);
    if (target < 0)
        return -1;
    cursor->position = target;
    return count;
}

OPJ_BOOL seekMemory(OPJ_OFF_T position, void* user)
{
    auto* cursor = static_cast<MemoryCursor*>(user);
    if (position < 0)
        return OPJ_FALSE;
    cursor->position = position;
    return OPJ_TRUE;
}

// A write that takes fewer bytes than asked is reported as -1, so a full disk makes the encode
// fail.
OPJ_SIZE_T writeDevice(void* buffer, OPJ_SIZE_T count, void* user)
{
    auto* device = static_cast<QIODevice*>(user);
    return device->write(static_cast<const char*>(buffer), qint64(count)) == qint64(count) ? count : OPJ_SIZE_T(-1);
}

OPJ_OFF_T skipDevice(OPJ_OFF_T count, void* user)
{
    auto* device = static_cast<QIODevice*>(user);
    return device->seek(device->pos() + count) ? count : -1;
}

OPJ_BOOL seekDevice(OPJ_OFF_T position, void* user)
{
    return static_cast<QIODevice*>(user)->seek(position) ? OPJ_TRUE : OPJ_FALSE;
}

// Writing straight to a device that can seek back.
Stream deviceStream(QIODevice* device)
{
    Stream stream(opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_FALSE));
    if (!stream)
        return stream;
    // The null free function leaves the device with its owner: destroying the stream doesn't close
    // or delete it.
    opj_stream_set_user_data(stream.get(), device, nullptr);
    opj_stream_set_write_function(stream.get(), &writeDevice);
    opj_stream_set_skip_function(stream.get(), &skipDevice);
    opj_stream_set_seek_function(stream.get(), &seekDevice);
    return stream;
}

Stream memoryStream(MemoryCursor* cursor, bool input)
{
    Stream stream(opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, input ? OPJ_TRUE : OPJ_FALSE));
    if (!stream)
        return stream;
    opj_stream_set_user_data(stream.get(), cursor, nullptr);
    opj_stream_set_skip_function(stream.get(), &skipMemory);
    opj_stream_set_seek_function(stream.get(), &seekMemory);
    if (input) {
        opj_stream_set_user_data_length(stream.get(), OPJ_UINT64(cursor->bytes->size()));
        opj_stream_set_read_function(stream.get(), &readMemory);
    } else {
        opj_stream_set_write_function(stream.get(), &writeMemory);
    }
    return stream;
}

void silence(opj_codec_t* codec)
{
    opj_set_error_handler(codec, &ignoreMessage, nullptr);
    opj_set_warning_handler(codec, &ignoreMessage, nullptr);
    opj_set_info_handler(codec, &ignoreMessage, nullptr);
}

// Which of OpenJPEG's two readers the bytes are for: the JP2 container or a
// bare code stream; nothing for neither.
std::optional<OPJ_CODEC_FORMAT> formatOf(const QByteArray& data)
{
    static constexpr char jp2Signature[] = {0, 0, 0, 12, 'j', 'P', ' ', ' ', 13, 10, char(0x87), 10};
    if (data.size() >= 12 && std::memcmp(data.constData(), jp2Signature, 12) == 0)
        return OPJ_CODEC_JP2;
    // The casts matter where char is signed: there a byte of 0xFF reads as -1 and would never
    // equal 0xFF.
    if (data.size() >= 4 && uchar(data[0]) == 0xFF && uchar(data[1]) == 0x4F && uchar(data[2]) == 0xFF
        && uchar(data[3]) == 0x51)
        return OPJ_CODEC_J2K;
    return std::nullopt;
}

// The codec and stream over `data`, with the image's header read.
struct OpenFile {
    // The stream holds this member's address, so an OpenFile has to stay where it is once
    // openFile() has filled it. Members are destroyed in reverse order, so the cursor outlives the
    // stream that points to it.
    MemoryCursor cursor;
    Stream stream;
    Codec codec;
    Image image;
};

// Keeps a pointer to `data` in `file`, so the bytes have to live as long as it does. On false,
// `file` may be half filled, and its members release what they hold.
bool openFile(const QByteArray& data, OpenFile& file)
{
    const std::optional<OPJ_CODEC_FORMAT> format = formatOf(data);
    if (!format)
        return false;
    file.cursor.bytes = const_cast<QByteArray*>(&data);
    file.stream = memoryStream(&file.cursor, true);
    file.codec.reset(opj_create_decompress(*format));
    if (!file.stream || !file.codec)
        return false;
    silence(file.codec.get());
    opj_dparameters_t parameters;
    opj_set_default_decoder_parameters(&parameters);
    if (!opj_setup_decoder(file.codec.get(), &parameters))
        return false;
    opj_image_t* image = nullptr;
    if (!opj_read_header(file.stream.get(), file.codec.get(), &image))
        return false;
    file.image.reset(image);
    const opj_image_t& header = *file.image;
    // The strict comparisons keep the callers' unsigned subtractions above zero, and the component
    // limit leaves the four layouts decode() tells apart: grey, grey with alpha, RGB and RGBA.
    return header.x1 > header.x0 && header.y1 > header.y0 && header.numcomps >= 1 && header.numcomps <= 4;
}

// One sample scaled to 8 bits, rounding to the nearest.
int eightBits(const opj_image_comp_t& component, OPJ_INT32 value)
{
    qint64 sample = value;
    // Signed samples are moved up by half the range, so at 8 bits -128 becomes 0 and 127 becomes
    // 255.
    if (component.sgnd)
        sample += qint64(1) << (component.prec - 1);
    const qint64 highest = (qint64(1) << component.prec) - 1;
    sample = std::clamp<qint64>(sample, 0, highest);
    // Adding half the divisor rounds to the nearest: at 12 bits, 2048 gives (522240 + 2047) / 4095
    // = 128. decode() has made sure that prec is 1 to 31, so the divisor is at least 1.
    return int((sample * 255 + highest / 2) / highest);
}

} // namespace

QString OpenJpegImageCodec::mimeType() const
{
    return QStringLiteral("image/jp2");
}

bool OpenJpegImageCodec::canRead() const
{
    return true;
}

bool OpenJpegImageCodec::canWrite() const
{
    return true;
}

// Reads no further than the header, so a file whose samples are damaged can still give a size here
// and fail in decode().
std::optional<ImageCodecProbe> OpenJpegImageCodec::probe(const QByteArray& data) const
{
    OpenFile file;
    if (!openFile(data, file))
        return std::nullopt;
    return ImageCodecProbe{1, QSize(int(file.image->x1 - file.image->x0), int(file.image->y1 - file.image->y0))};
}

QImage OpenJpegImageCodec::decode(const QByteArray& data, const TaskCancellation* cancellation) const
{
    if (wasCancelled(cancellation))
        return {};
    OpenFile file;
    if (!openFile(data, file))
        return {};
    opj_codec_set_threads(file.codec.get(), 1);
    if (!opj_decode(file.codec.get(), file.stream.get(), file.image.get())
        || !opj_end_decompress(file.codec.get(), file.stream.get()) || wasCancelled(cancellation))
        return {};
    const opj_image_t& decoded = *file.image;
    const int width = int(decoded.x1 - decoded.x0);
    const int height = int(decoded.y1 - decoded.y0);
    const int components = int(decoded.numcomps);
    for (int c = 0; c < components; ++c) {
        const opj_image_comp_t& component = decoded.comps[c];
        // The pixel loop reads without further checks, so each component must have samples for the
        // full grid, rounded up: 5 pixels at dx 2 need 3 samples. The zero tests come first since
        // dx and dy are divisors, and the precision limits keep the shifts in eightBits() valid.
        if (!component.data || component.dx == 0 || component.dy == 0 || component.prec < 1 || component.prec > 31
            || component.w < (OPJ_UINT32(width) + component.dx - 1) / component.dx
            || component.h < (OPJ_UINT32(height) + component.dy - 1) / component.dy)
            return {};
    }
    const bool grey = components <= 2;
    const bool alpha = components == 2 || components == 4;
    const bool ycc = !grey && decoded.color_space == OPJ_CLRSPC_SYCC;
    QImage image(width, height, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (image.isNull())
        return {};
    const auto sample = [&](int c, int x, int y) {
        const opj_image_comp_t& component = decoded.comps[c];
        // Neighbouring pixels share a subsampled value: at dx 2, pixels 4 and 5 both read sample
        // 2. The row step is component.w, which may be larger than the count needed.
        const OPJ_UINT32 cx = OPJ_UINT32(x) / component.dx;
        const OPJ_UINT32 cy = OPJ_UINT32(y) / component.dy;
        return eightBits(component, component.data[qsizetype(cy) * component.w + cx]);
    };
    for (int y = 0; y < height; ++y) {
        if ((y & 63) == 0 && wasCancelled(cancellation))
            return {};
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            int r = 0;
            int g = 0;
            int b = 0;
            if (grey) {
                r = g = b = sample(0, x, y);
            } else if (ycc) {
                // The samples are already scaled to 8 bits, so 128 is neutral chroma at any
                // precision. Luma 100, cb 128 and cr 228 give r 240, g 29 and b 100; the clamp
                // catches results outside 0 to 255.
                const double luma = sample(0, x, y);
                const double cb = sample(1, x, y) - 128.0;
                const double cr = sample(2, x, y) - 128.0;
                r = std::clamp(int(luma + 1.402 * cr + 0.5), 0, 255);
                g = std::clamp(int(luma - 0.344136 * cb - 0.714136 * cr + 0.5), 0, 255);
                b = std::clamp(int(luma + 1.772 * cb + 0.5), 0, 255);
            } else {
                r = sample(0, x, y);
                g = sample(1, x, y);
                b = sample(2, x, y);
            }
            const int a = alpha ? sample(components - 1, x, y) : 255;
            row[x] = qRgba(r, g, b, a);
        }
    }
    return image;
}

// The quality argument is ignored, as the file is lossless. False stands for failure and
// cancellation alike, and by then part of the file may already be on the device.
bool OpenJpegImageCodec::encode(const QImage& image, int, QIODevice* device,
                                const TaskCancellation* cancellation) const
{
    if (image.isNull() || !device || wasCancelled(cancellation))
        return false;
    const bool alpha = image.hasAlphaChannel();
    const QImage source = image.convertToFormat(alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (source.isNull())
        return false;
    const int width = source.width();
    const int height = source.height();
    const int components = alpha ? 4 : 3;
    opj_image_cmptparm_t parameters[4];
    std::memset(parameters, 0, sizeof parameters);
    for (int c = 0; c < components; ++c) {
        parameters[c].dx = 1;
        parameters[c].dy = 1;
        parameters[c].w = OPJ_UINT32(width);
        parameters[c].h = OPJ_UINT32(height);
        parameters[c].prec = 8;
        parameters[c].sgnd = 0;
    }
    Image picture(opj_image_create(OPJ_UINT32(components), parameters, OPJ_CLRSPC_SRGB));
    if (!picture)
        return false;
    picture->x0 = 0;
    picture->y0 = 0;
    picture->x1 = OPJ_UINT32(width);
    picture->y1 = OPJ_UINT32(height);
    if (alpha)
        picture->comps[3].alpha = 1;
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(source.constScanLine(y));
        const qsizetype base = qsizetype(y) * width;
        for (int x = 0; x < width; ++x) {
            picture->comps[0].data[base + x] = qRed(row[x]);
            picture->comps[1].data[base + x] = qGreen(row[x]);
            picture->comps[2].data[base + x] = qBlue(row[x]);
            if (alpha)
                picture->comps[3].data[base + x] = qAlpha(row[x]);
        }
    }
    if (wasCancelled(cancellation))
        return false;
    Codec codec(opj_create_compress(OPJ_CODEC_JP2));
    if (!codec)
        return false;
    silence(codec.get());
    opj_cparameters_t settings;
    opj_set_default_encoder_parameters(&settings);
    settings.tcp_numlayers = 1;
    // Rate 0 sets no size target, and with the reversible transform chosen below nothing is
    // discarded.
    settings.tcp_rates[0] = 0;
    settings.cp_disto_alloc = 1;
    settings.irreversible = 0;
    // Each resolution level halves the image; the smallest must keep at
    // least one pixel a side.
    int levels = 1;
    // A shorter side of 5 gives 3 levels, as 5 >> 3 is 0; a side of 1 keeps a single level, and
    // from 32 pixels up the limit of 6 holds.
    while (levels < 6 && (std::min(width, height) >> levels) >= 1)
        ++levels;
    settings.numresolution = levels;
    if (!opj_setup_encoder(codec.get(), &settings, picture.get()))
        return false;
    if (!device->isSequential()) {
        const Stream stream = deviceStream(device);
        return stream && opj_start_compress(codec.get(), picture.get(), stream.get())
            && opj_encode(codec.get(), stream.get()) && opj_end_compress(codec.get(), stream.get())
            && !wasCancelled(cancellation);
    }
    // A device that cannot seek gets the file whole once it is made.
    QByteArray encoded;
    MemoryCursor cursor{&encoded, 0};
    const Stream stream = memoryStream(&cursor, false);
    if (!stream || !opj_start_compress(codec.get(), picture.get(), stream.get())
        || !opj_encode(codec.get(), stream.get()) || !opj_end_compress(codec.get(), stream.get()))
        return false;
    // Written in pieces of 65,536 bytes so that a cancellation can take effect between them.
    constexpr qsizetype chunk = 65'536;
    for (qsizetype at = 0; at < encoded.size(); at += chunk) {
        if (wasCancelled(cancellation))
            return false;
        const qsizetype n = std::min(chunk, encoded.size() - at);
        if (device->write(encoded.constData() + at, n) != n)
            return false;
    }
    return !wasCancelled(cancellation);
}

} // namespace pierlane
