// FreeImage's id of a checked image format; include FreeImage.h first.
#pragma once

#include "ImageCheck.h"

namespace qln {

inline FREE_IMAGE_FORMAT ToFreeImage(ImageFormat format) {
    switch (format) {
        case ImageFormat::Png: return FIF_PNG;
        case ImageFormat::Jpeg: return FIF_JPEG;
        case ImageFormat::Bmp: return FIF_BMP;
        case ImageFormat::Gif: return FIF_GIF;
        case ImageFormat::Ico: return FIF_ICO;
        case ImageFormat::Unknown: break;
    }
    return FIF_UNKNOWN;
}

}  // namespace qln
