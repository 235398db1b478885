// Converts any frame, byte buffer, drawing surface or picture into one output frame of a
// fixed pixel format and size through the FFmpeg scaler. The file writer's converter.
//
// Not thread-safe: one owner at a time.
#pragma once

#include "Korrafin/Base/FFmpeg.h"
#include "Korrafin/Base/LMFormats.h"

#include "Core/Object.h"
#include "ImageFilter/Image.h"

#include <QImage>

#include <cstdint>
#include <mutex>

class LMFFImageColorspaceConverter : public pf::Object {
    PF_OBJECT_NO_KEYS(LMFFImageColorspaceConverter, pf::Object)

public:
    LMFFImageColorspaceConverter();
    ~LMFFImageColorspaceConverter() override;

    LMFFVideoFormat outputFormat() const;
    // Takes effect until the first conversion; the output buffer then keeps its size.
    void setOutputFormat(LMFFVideoFormat format);

    // Decoded frames of the first one's display aspect fill the output; one of another aspect
    // (a size or sample-aspect change mid-stream) is fitted inside it, with black around.
    void convertFrame(const AVFrame* source);
    // Bytes laid out as a picture of the output size in the given pixel format.
    void convertBytes(const uint8_t* bytes, int format);
    // A drawing surface of the output size with 32 bits per pixel.
    void convertContext(const QImage& context);
    void convertBitmapImage(const QImage& image);
    void convertImage(const QImage& image);
    // A filter-layer image (an edited frame): its extent rendered straight into the output
    // frame, scaled to the output size, without a drawing surface in between.
    void convertImage(const pf::image::Image& image);

    AVFrame* outputFrame() const { return m_outputFrame.get(); }
    bool isOutputEmpty() const;
    // The output picture; over the frame's bytes (valid until the next conversion) when the
    // output is RGBA, a converted copy otherwise; null while nothing was converted.
    QImage outputImage() const;

    // A new drawing surface of the output size whose bytes read as RGBA (fourth byte unused).
    QImage createCGContext() const;
    // The converter's own drawing surface, made once.
    QImage& createContext();
    // Draws the image scaled over the whole surface.
    static void drawImage(const QImage& image, QImage& context);

private:
    bool ensureOutputBuffer();

    mutable std::mutex m_formatLock;
    LMFFVideoFormat m_outputFormat;
    lmff::FramePtr m_outputFrame;
    lmff::SwsPtr m_scaler;
    // Display aspect (width x sample aspect / height) of the first decoded frame; 0 before.
    double m_firstAspect = 0;
    QImage m_context;
};
