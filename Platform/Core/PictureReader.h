// The one way picture files are read: the size is taken from the file's header first, and a
// picture larger than the cap is refused before a single pixel is decoded, so a small file
// that claims an enormous size cannot exhaust memory.
#pragma once

#include <QImage>
#include <QString>

#include <cstdint>
#include <functional>

namespace pf::PictureReader {

// The largest picture read, in pixels (a 48-megapixel camera photo fits twice over).
inline constexpr int64_t kMaxPixels = 100'000'000;

// The picture, turned upright by its orientation tag; null, with the reason logged, when the
// file is no picture that can be read or is larger than kMaxPixels.
QImage read(const QString& path);

// Answers the size to decode at from the size of the whole upright picture; an invalid size
// decodes it whole.
using DecodeSize = std::function<QSize(const QSize& upright)>;
// As read(path), but decoded at the size the block answers when the header tells the size (the
// block is not called otherwise). JPEG then decodes at a reduced scale, never holding the whole
// picture.
QImage read(const QString& path, const DecodeSize& decodeSize);

} // namespace pf::PictureReader
