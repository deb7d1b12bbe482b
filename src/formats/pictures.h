// Single pictures in and out: BMP, JPEG and PNG files imported into the colour slot of their
// width, and one slot's picture exported as a BMP, JPEG or PNG file.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/bitmap.h"
#include "core/bytes.h"
#include "core/icon_set.h"
#include "flows/decoded_family.h"
#include "core/result.h"

namespace vexilo::formats {

// A BMP, JPEG or PNG file whose picture is refused for its size alone (beyond
// Bitmap::sizeAllowed) gives message kPictureTooLarge, naming the file and that size, whatever else is wrong.
// The picture is offered as core::importedPicture says.

// A BMP file imported; message kUnsupportedFile naming `path` when the bytes are no BMP file the reader
// accepts.
core::DecodedFamily decodeBmpImport(core::Bytes file, std::string_view path);

// Decodes a JPEG file at full size into a 32-bit picture with alpha 255. Greyscale pictures are
// expanded and CMYK/YCCK ones converted to RGB (without a profile; Adobe's files store the
// inks inverted). An RGB or grey picture with an ICC profile (APP2 markers, possibly several) is
// converted into sRGB, the profile's description going to `profileName`; a profile refused
// leaves the picture as stored. Pictures beyond Bitmap::sizeAllowed are refused before anything
// is allocated.
core::Result<core::Bitmap> decodeJpeg(core::Bytes file, std::string* profileName = nullptr);
// A JPEG file imported as a BMP file is; message kUnsupportedFile naming `path` when it does not decode.
core::DecodedFamily decodeJpegImport(core::Bytes file, std::string_view path);

// A PNG file imported: its picture to the colour slot of its width as importedPicture gives it,
// but a picture of another width to the pasteboard only; message kUnsupportedFile naming `path` when the
// bytes are no PNG file that decodes within the embedded-picture limits.
core::DecodedFamily decodePngImport(core::Bytes file, std::string_view path);

// A baseline JPEG of the picture at its own size, 24-bit colour (the alpha is dropped), at the
// given quality; nothing when the encoder fails.
std::optional<core::ByteBuffer> encodeJpeg(const core::Bitmap& picture, int quality = 90);

// The slot's picture as an 8-bit RGBA PNG file, alpha straight (a mask as its grey levels, a
// 32-bit picture that never had alpha opaque); a colour picture without alpha of its own takes
// that of its mask (core::pictureWithMaskAlpha). Nothing when the encoder fails.
std::optional<core::ByteBuffer> encodeSlotPng(const core::IconSet& board, core::SlotId slot);

}  // namespace vexilo::formats
