#include "platform/desktop/x11_pictures.h"

#include <cstdlib>
#include <cstring>

namespace skenvara {

namespace {

// Bits a pixel that the server uses for `depth` in Z-pixmap images; 0 when it has no such format.
int BitsPerPixel(xcb_connection_t* connection, uint8_t depth) {
    const xcb_setup_t* setup = xcb_get_setup(connection);
    for (auto it = xcb_setup_pixmap_formats_iterator(setup); it.rem; xcb_format_next(&it))
        if (it.data->depth == depth) return it.data->bits_per_pixel;
    return 0;
}

const xcb_visualtype_t* FindVisual(xcb_connection_t* connection, xcb_visualid_t id) {
    for (auto screen = xcb_setup_roots_iterator(xcb_get_setup(connection)); screen.rem;
         xcb_screen_next(&screen))
        for (auto depth = xcb_screen_allowed_depths_iterator(screen.data); depth.rem; xcb_depth_next(&depth))
            for (auto visual = xcb_depth_visuals_iterator(depth.data); visual.rem;
                 xcb_visualtype_next(&visual))
                if (visual.data->visual_id == id) return visual.data;
    return nullptr;
}

// Takes `error` by reference: the reply call sets it, and arguments are evaluated in no fixed order, so a
// copy could be taken before the call and the error leaked.
template <typename Reply>
Reply* Answer(Reply* reply, xcb_generic_error_t*& error) {
    std::free(error);  // an error goes nowhere else: it would reach the toolkit's event queue
    error = nullptr;
    return reply;
}

}  // namespace

QImage ImageFromReply(xcb_connection_t* connection, xcb_get_image_reply_t* reply, int width, int height) {
    if (!reply) return {};
    const bool usable = width > 0 && height > 0 && (reply->depth == 24 || reply->depth == 32) &&
                        BitsPerPixel(connection, reply->depth) == 32 &&
                        xcb_get_image_data_length(reply) >= int64_t(width) * height * 4;
    if (!usable) {
        std::free(reply);
        return {};
    }
    // 32 bits a pixel, little-endian BGRX: the layout of Format_RGB32.
    return QImage(
        xcb_get_image_data(reply), width, height, width * 4, QImage::Format_RGB32,
        [](void* answer) { std::free(answer); }, reply);
}

bool ReplyIsBgrx(xcb_connection_t* connection, const xcb_get_image_reply_t* reply) {
    if (!connection || !reply) return false;
    if (xcb_get_setup(connection)->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST) return false;
    if (BitsPerPixel(connection, reply->depth) != 32) return false;
    const xcb_visualtype_t* visual = FindVisual(connection, reply->visual);
    return visual &&
           (visual->_class == XCB_VISUAL_CLASS_TRUE_COLOR ||
            visual->_class == XCB_VISUAL_CLASS_DIRECT_COLOR) &&
           visual->red_mask == 0xFF0000u && visual->green_mask == 0x00FF00u && visual->blue_mask == 0x0000FFu;
}

PixelView BgrxView(const QImage& image) {
    if (image.isNull() || image.depth() != 32) return {};
    // constBits(): the image shares the answer's buffer, and a non-const access would copy it.
    return {image.constBits(), image.width(), image.height(), 32, size_t(image.bytesPerLine())};
}

QImage ReadRootPicture(xcb_connection_t* connection) {
    if (!connection || xcb_connection_has_error(connection)) return {};
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    if (!screen) return {};
    static constexpr char kName[] = "_XROOTPMAP_ID";
    xcb_generic_error_t* error = nullptr;
    xcb_intern_atom_reply_t* atom = Answer(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, sizeof kName - 1, kName), &error),
        error);
    if (!atom) return {};
    const xcb_atom_t name = atom->atom;
    std::free(atom);
    if (name == XCB_ATOM_NONE) return {};
    xcb_get_property_reply_t* property = Answer(
        xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, screen->root, name, XCB_ATOM_PIXMAP, 0, 1), &error),
        error);
    xcb_pixmap_t pixmap = XCB_NONE;
    if (property && property->format == 32 && xcb_get_property_value_length(property) >= 4)
        std::memcpy(&pixmap, xcb_get_property_value(property), 4);
    std::free(property);
    if (pixmap == XCB_NONE) return {};
    // The property may name a pixmap that its owner has freed since: every answer may be an error.
    xcb_get_geometry_reply_t* geometry =
        Answer(xcb_get_geometry_reply(connection, xcb_get_geometry(connection, pixmap), &error), error);
    if (!geometry) return {};
    const int width = geometry->width, height = geometry->height;
    std::free(geometry);
    if (width <= 0 || height <= 0 || width > kMaxImageSide || height > kMaxImageSide) return {};
    xcb_get_image_reply_t* reply = Answer(
        xcb_get_image_reply(connection,
                            xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, 0, 0,
                                          static_cast<uint16_t>(width), static_cast<uint16_t>(height), ~0u),
                            &error),
        error);
    return ImageFromReply(connection, reply, width, height);
}

PixelImage PixelImageFromQImage(const QImage& image) {
    PixelImage out;
    if (image.isNull()) return out;
    const QImage rgb32 =
        image.format() == QImage::Format_RGB32 ? image : image.convertToFormat(QImage::Format_RGB32);
    out.width = rgb32.width();
    out.height = rgb32.height();
    out.bits = 24;
    out.pixels.resize(out.Stride() * size_t(out.height));
    for (int y = 0; y < out.height; ++y) {
        const auto* src = reinterpret_cast<const uint32_t*>(rgb32.constScanLine(y));
        uint8_t* dst = out.Row(y);
        for (int x = 0; x < out.width; ++x, dst += 3) {
            const uint32_t p = src[x];
            dst[0] = static_cast<uint8_t>(p);
            dst[1] = static_cast<uint8_t>(p >> 8);
            dst[2] = static_cast<uint8_t>(p >> 16);
        }
    }
    return out;
}

}  // namespace skenvara
