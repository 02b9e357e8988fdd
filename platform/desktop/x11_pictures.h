#pragma once
// Pictures that the X server holds: a GetImage answer as a toolkit image, the root window's background
// picture, and the conversion to the imaging layer's pixels. Any thread (xcb connections are
// thread-safe).
#include <xcb/xcb.h>
#include <QImage>

#include "platform/imaging/pixel_image.h"

namespace skenvara {

// The pixels of a Z-pixmap GetImage answer of width x height at depth 24 or 32 in 32 bits a pixel; a null
// image for no answer, another depth or layout, or too few bytes. Takes the answer: the image keeps its
// pixels where they arrived (a screen's worth is megabytes, not copied) and frees it with its last copy.
QImage ImageFromReply(xcb_connection_t* connection, xcb_get_image_reply_t* reply, int width, int height);

// Whether a Z-pixmap GetImage answer (of a window: it names the visual) holds 32-bit pixels whose bytes
// are blue, green, red and one unused: a server that sends images least significant byte first, 32 bits
// a pixel at the answer's depth, and a true-colour visual with red, green and blue in the bytes 2, 1, 0.
bool ReplyIsBgrx(xcb_connection_t* connection, const xcb_get_image_reply_t* reply);

// A 32-bit view of an image made by ImageFromReply from an answer that ReplyIsBgrx, where its pixels lie
// (valid while the image lives); an empty view for a null image.
PixelView BgrxView(const QImage& image);

// The picture named by the root window's _XROOTPMAP_ID property (set by the programs that draw the
// desktop background) as it shows; null when there is none or it cannot be read.
QImage ReadRootPicture(xcb_connection_t* connection);

// 24-bit blue-green-red pixels of an image (alpha dropped).
PixelImage PixelImageFromQImage(const QImage& image);

}  // namespace skenvara
