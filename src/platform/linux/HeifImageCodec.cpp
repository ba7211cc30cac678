/*
 * Reads and writes HEIF pictures through libheif, converting between its interleaved pixel planes
 * and QImage. probe() and decode() both start from openFile(), which hands back a context and the
 * primary image, or nulls. encode() goes the other way: it copies the pixels into a libheif image,
 * compresses that into a context and writes the context to the device. libheif's objects are held
 * in owning pointers so that each early return frees them. Cancellation is checked between the
 * long steps, not during them.
 */
#include "platform/linux/HeifImageCodec.h"

#include "foundation/TaskCancellation.h"

#include <libheif/heif.h>

#include <QIODevice>

#include <algorithm>
#include <cstring>
#include <memory>

namespace pierlane {

namespace {

// Deleters for the owning pointers below: each kind of libheif object has its own release
// function, and plain delete must not be used on them.
struct ContextFree {
    void operator()(heif_context* context) const { heif_context_free(context); }
};
struct HandleRelease {
    void operator()(heif_image_handle* handle) const { heif_image_handle_release(handle); }
};
struct ImageRelease {
    void operator()(heif_image* image) const { heif_image_release(image); }
};
struct EncoderRelease {
    void operator()(heif_encoder* encoder) const { heif_encoder_release(encoder); }
};
using Context = std::unique_ptr<heif_context, ContextFree>;
using Handle = std::unique_ptr<heif_image_handle, HandleRelease>;
using Image = std::unique_ptr<heif_image, ImageRelease>;
using Encoder = std::unique_ptr<heif_encoder, EncoderRelease>;

// The file read from `data` (which must outlive the context, as libheif
// reads it in place) with its primary image; nulls when it is not a HEIF
// file libheif can read.
struct OpenFile {
    // Declared first so that it is destroyed last, after the image handle taken from it.
    Context context;
    Handle primary;
};

OpenFile openFile(const QByteArray& data)
{
    OpenFile file;
    // The type check looks at the first 12 bytes, so shorter data is turned away before it. Only a
    // definite no is refused here; an uncertain answer is left to the real parser.
    if (data.size() < 12 || heif_check_filetype(reinterpret_cast<const uint8_t*>(data.constData()), 12)
            == heif_filetype_no)
        return file;
    file.context.reset(heif_context_alloc());
    if (!file.context)
        return file;
    heif_context_set_max_decoding_threads(file.context.get(), 1);
    if (heif_context_read_from_memory_without_copy(file.context.get(), data.constData(), size_t(data.size()), nullptr)
            .code
        != heif_error_Ok) {
        file.context.reset();
        return file;
    }
    heif_image_handle* primary = nullptr;
    // On failure `primary` is still null, so both members end up null and callers need to test
    // only `primary`.
    if (heif_context_get_primary_image_handle(file.context.get(), &primary).code != heif_error_Ok)
        file.context.reset();
    file.primary.reset(primary);
    return file;
}

// Passes libheif's output on to the QIODevice in `userdata`. The messages are string literals
// because heif_error carries a bare pointer that must stay valid after the return.
heif_error writeToDevice(heif_context*, const void* data, size_t size, void* userdata)
{
    auto* device = static_cast<QIODevice*>(userdata);
    if (device->write(static_cast<const char*>(data), qint64(size)) != qint64(size))
        return {heif_error_Encoding_error, heif_suberror_Cannot_write_output_data, "write refused"};
    return {heif_error_Ok, heif_suberror_Unspecified, "ok"};
}

} // namespace

HeifImageCodec::HeifImageCodec()
{
    // Paired with heif_deinit() in the destructor; libheif counts these calls, so several codec
    // objects can exist side by side.
    heif_init(nullptr);
}

HeifImageCodec::~HeifImageCodec()
{
    heif_deinit();
}

QString HeifImageCodec::mimeType() const
{
    return QStringLiteral("image/heif");
}

bool HeifImageCodec::canRead() const
{
    // Depends on the HEVC decoder libheif finds at run time, so it can differ between systems; the
    // same goes for the encoder in canWrite().
    return heif_have_decoder_for_format(heif_compression_HEVC) != 0;
}

bool HeifImageCodec::canWrite() const
{
    return heif_have_encoder_for_format(heif_compression_HEVC) != 0;
}

std::optional<ImageCodecProbe> HeifImageCodec::probe(const QByteArray& data) const
{
    const OpenFile file = openFile(data);
    if (!file.primary)
        return std::nullopt;
    // Count and size come from the file's structure, without decoding any pixels.
    return ImageCodecProbe{heif_context_get_number_of_top_level_images(file.context.get()),
                           QSize(heif_image_handle_get_width(file.primary.get()),
                                 heif_image_handle_get_height(file.primary.get()))};
}

QImage HeifImageCodec::decode(const QByteArray& data, const TaskCancellation* cancellation) const
{
    if (wasCancelled(cancellation))
        return {};
    const OpenFile file = openFile(data);
    if (!file.primary)
        return {};
    // Chooses the layout for the whole method: four bytes a pixel with alpha, three without. The
    // formats given to libheif and to QImage must agree on it.
    const bool alpha = heif_image_handle_has_alpha_channel(file.primary.get()) != 0;
    std::unique_ptr<heif_decoding_options, decltype(&heif_decoding_options_free)> options(
        heif_decoding_options_alloc(), &heif_decoding_options_free);
    // Invalid input then makes the decoding fail, instead of giving a picture with mere warnings.
    options->strict_decoding = 1;
    // Pictures with more than 8 bits a channel are brought down to 8, which the
    // one-byte-per-channel layouts below rely on.
    options->convert_hdr_to_8bit = 1;
    heif_image* decoded = nullptr;
    if (heif_decode_image(file.primary.get(), &decoded, heif_colorspace_RGB,
                          alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB, options.get())
            .code
        != heif_error_Ok)
        return {};
    // Owned from here on, so the returns before release() free it.
    Image picture(decoded);
    if (wasCancelled(cancellation))
        return {};
    const int width = heif_image_get_width(picture.get(), heif_channel_interleaved);
    const int height = heif_image_get_height(picture.get(), heif_channel_interleaved);
    int stride = 0;
    const uint8_t* plane = heif_image_get_plane_readonly(picture.get(), heif_channel_interleaved, &stride);
    if (!plane || width <= 0 || height <= 0)
        return {};
    // The decoded plane is read in place (released with the picture over
    // it), so that the pixels are copied once, into the format returned.
    heif_image* owner = picture.release();
    // `stride` is passed on because libheif may pad its rows beyond width times bytes per pixel.
    // The cleanup function releases the libheif image when the last QImage using the plane goes.
    const QImage view(plane, width, height, stride, alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888,
                      [](void* image) { heif_image_release(static_cast<heif_image*>(image)); }, owner);
    if (view.isNull())
        return {};
    // The format differs from the view's, so the result has pixels of its own and stays valid once
    // the view and the plane are gone.
    return view.convertToFormat(alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
}

bool HeifImageCodec::encode(const QImage& image, int quality, QIODevice* device,
                            const TaskCancellation* cancellation) const
{
    if (image.isNull() || !device || wasCancelled(cancellation))
        return false;
    const bool alpha = image.hasAlphaChannel();
    // These formats keep their bytes in the order R, G, B (and A) on any machine, matching
    // libheif's interleaved layouts.
    const QImage source = image.convertToFormat(alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    if (source.isNull())
        return false;
    const Context context(heif_context_alloc());
    if (!context)
        return false;
    heif_encoder* madeEncoder = nullptr;
    if (heif_context_get_encoder_for_format(context.get(), heif_compression_HEVC, &madeEncoder).code != heif_error_Ok)
        return false;
    const Encoder encoder(madeEncoder);
    // A quality outside libheif's range is pulled to the nearest end: 150 becomes 100 and -1
    // becomes 0.
    heif_encoder_set_lossy_quality(encoder.get(), std::clamp(quality, 0, 100));
    heif_image* made = nullptr;
    if (heif_image_create(source.width(), source.height(), heif_colorspace_RGB,
                          alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB, &made)
            .code
        != heif_error_Ok)
        return false;
    const Image picture(made);
    if (heif_image_add_plane(picture.get(), heif_channel_interleaved, source.width(), source.height(), 8).code
        != heif_error_Ok)
        return false;
    int stride = 0;
    uint8_t* plane = heif_image_get_plane(picture.get(), heif_channel_interleaved, &stride);
    if (!plane)
        return false;
    const int rowBytes = source.width() * (alpha ? 4 : 3);
    // Row by row, as the two sides may pad differently. An opaque row 101 pixels wide has 303
    // bytes of colour, while QImage spaces its rows 304 apart and libheif uses `stride`; only the
    // 303 are copied.
    for (int y = 0; y < source.height(); ++y)
        std::memcpy(plane + qsizetype(y) * stride, source.constScanLine(y), size_t(rowBytes));
    if (wasCancelled(cancellation))
        return false;
    std::unique_ptr<heif_encoding_options, decltype(&heif_encoding_options_free)> options(
        heif_encoding_options_alloc(), &heif_encoding_options_free);
    heif_image_handle* handle = nullptr;
    if (heif_context_encode_image(context.get(), picture.get(), encoder.get(), options.get(), &handle).code
        != heif_error_Ok)
        return false;
    // Only the handle is given up; the compressed image stays in the context, from which it is
    // written below.
    heif_image_handle_release(handle);
    // The last point at which cancelling leaves the device untouched.
    if (wasCancelled(cancellation))
        return false;
    // The 1 is the version of libheif's writer interface, which has just this one callback.
    heif_writer writer{1, &writeToDevice};
    // Cancelling during the write still gives false, although the device may then hold the whole
    // file.
    return heif_context_write(context.get(), &writer, device).code == heif_error_Ok && !wasCancelled(cancellation);
}

} // namespace pierlane
