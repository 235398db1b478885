// A disc object authored the quick way the disc-walk tests use: every title through the clip
// transcoder at once, each menu page written as one second of its pictures with silent sound,
// its button subpictures multiplexed, then dvdauthor. Production's own road (with music, page
// lengths and checks) is tested elsewhere; these tests care about the navigation.
#pragma once

#include "AppExtention/Convert/DVDPage.h"
#include "AppExtention/Convert/TQVideoConverter.h"
#include "DVDProduction/DVDTitleVideo.h"

#include "Korrafin/Base/FFmpeg.h"
#include "Korrafin/Base/LMFunctions.h"
#include "Korrafin/Output/LMFFMovieFileOutput.h"

#include "DVDLibrary/DVDFSMake.h"
#include "DVDLibrary/DVDLibrary.h"
#include "DVDLibrary/DVDMenuMake.h"

#include "DVDOutputFormat.h"
#include "support/TestSupport.h"

#include <QDir>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace quickauthoring {

// NTSC 16:9 MPEG-2 with AC-3, as production writes titles and menus.
inline LMFFMovieFileOutputFormat ntscWideFormat()
{
    return testsupport::ntscDVDFormat(16.0f / 9.0f, 4000000, 192000);
}

class Finished : public TQVideoConverterDelegate {
public:
    void converterDidFinished(TQVideoConverter*) override { done = true; }
    bool done = false;
};

// One second of the page's pictures, stretched over the coded frame, with silent sound.
inline bool writeMenuStream(const std::shared_ptr<DVDPage>& page, const QString& path)
{
    LMFFMovieFileOutput writer;
    writer.setPath(path);
    const LMFFMovieFileOutputFormat format = ntscWideFormat();
    writer.setMovieFormat(format);
    writer.setAudioInputFormat({ AV_SAMPLE_FMT_FLT, AV_CH_LAYOUT_STEREO, 48000 });
    writer.openVideo();
    writer.openAudio();
    if (!writer.isVideoOpen() || !writer.isAudioOpen() || !writer.startOutput()) {
        writer.stopOutput();
        return false;
    }
    const int frames = int(std::lround(double(format.framerate) / format.frameTime));
    int64_t samples = 0;
    std::vector<float> silence;
    for (int i = 0; i < frames; ++i) {
        const fftime time = fftime(double(i) * format.frameTime / format.framerate * lm_default_time_base());
        writer.writeImage(page->imageAtTime(time));
        const int64_t target = std::llround(double(i + 1) * format.frameTime / format.framerate * 48000);
        silence.assign(size_t(target - samples) * 2, 0.0f);
        writer.writeSample(silence.data(), int(target - samples));
        samples = target;
    }
    return writer.stopOutput();
}

// Authors the disc into the folder ("<folder>/dvd.dvdmedia"); `whileEncoding` runs while the
// titles encode. Answers an empty text, or what went wrong.
inline QString author(
    const std::shared_ptr<DVDLibrary>& dvd, const QString& folder, const std::function<void()>& whileEncoding = {})
{
    std::vector<std::shared_ptr<TQVideoConverter>> converters;
    std::vector<std::shared_ptr<Finished>> finished;
    const auto titles = dvd->titles();
    for (size_t k = 0; k < titles.size(); ++k) {
        auto title = std::dynamic_pointer_cast<production::DVDTitleVideo>(titles[k]);
        if (!title)
            return QStringLiteral("title %1 is no production title").arg(k + 1);
        auto converter = std::make_shared<TQVideoConverter>();
        auto done = std::make_shared<Finished>();
        converter->setMovies(title->tqmovies());
        converter->setPath(folder + QStringLiteral("/title%1.dvd").arg(k));
        converter->setMovieOutputFormat(ntscWideFormat());
        converter->setDelegate(done);
        converter->startConvert();
        converters.push_back(converter);
        finished.push_back(done);
    }
    QString problem;
    if (!dvd->noMenu()) {
        QDir(folder).mkpath(QStringLiteral("plain"));
        const auto menus = dvd->menus();
        for (size_t k = 0; k < menus.size() && problem.isEmpty(); ++k) {
            auto page = std::dynamic_pointer_cast<DVDPage>(menus[k]);
            const QString plain = folder + QStringLiteral("/plain/menu%1.dvd").arg(k);
            if (!page || !writeMenuStream(page, plain)) {
                problem = QStringLiteral("menu %1 could not be written").arg(k + 1);
                break;
            }
            auto menuMake = std::make_shared<DVDMenuMake>();
            menuMake->makeMenu(page, dvd, folder + QStringLiteral("/menu%1.dvd").arg(k), plain, folder);
            if (!menuMake->start())
                problem = menuMake->failureText();
        }
    }
    if (whileEncoding && problem.isEmpty())
        whileEncoding();
    // The converters finish on the main loop: wait for every one, even after a problem.
    const bool ended = testsupport::processEventsUntil(
        [&] { return std::all_of(finished.begin(), finished.end(), [](const auto& f) { return f->done; }); },
        std::chrono::seconds(120));
    if (!problem.isEmpty())
        return problem;
    if (!ended)
        return QStringLiteral("the titles did not finish encoding");
    for (const auto& converter : converters)
        if (converter->isFailed())
            return converter->failureReason();
    auto fsMake = std::make_shared<DVDFSMake>();
    fsMake->dvd(dvd, folder);
    return fsMake->start() ? QString() : fsMake->failureText();
}

} // namespace quickauthoring
