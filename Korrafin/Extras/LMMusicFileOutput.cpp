/*
 * Wraps one engine output as an audio-only writer. The static output() opens the encoder and
 * starts the file, and only then creates the wrapper. From there m_movieOutput decides the state:
 * while it is set, calls are forwarded; after close() has dropped it, they do nothing or answer
 * from m_closedWell.
 */
#include "Korrafin/Extras/LMMusicFileOutput.h"

#include "Korrafin/Base/LMFunctions.h"
#include "Korrafin/Extras/LMExtrasFiles.h"
#include "Korrafin/Output/LMFFMovieFileOutput.h"

LMMusicFileOutput::LMMusicFileOutput(std::shared_ptr<LMFFMovieFileOutput> output, QString path)
    : m_movieOutput(std::move(output)), m_path(std::move(path))
{
}

// The result of close() is lost here; whoever needs to know whether the file is whole must call
// close() first.
LMMusicFileOutput::~LMMusicFileOutput()
{
    m_path.clear();
    close();
}

std::shared_ptr<LMMusicFileOutput> LMMusicFileOutput::output(const QString& path,
                                                             const LMFFMovieFileOutputFormat& format)
{
    if (path.isEmpty())
        return nullptr;
    lmextras::prepareOutputPath(path);
    auto movieOutput = std::make_shared<LMFFMovieFileOutput>();
    movieOutput->setPath(path);
    movieOutput->setMovieFormat(format);
    movieOutput->openAudio();
    // The file is started only if the encoder opened; either failure takes the same clean-up.
    if (!movieOutput->isAudioOpen() || !movieOutput->startOutput()) {
        // A header that failed half-way leaves a file behind: it is ours and useless.
        movieOutput.reset();
        lmextras::removeOutputFile(path);
        return nullptr;
    }
    return std::make_shared<LMMusicFileOutput>(std::move(movieOutput), path);
}

std::shared_ptr<LMMusicFileOutput> LMMusicFileOutput::output(const QString& path, int channels, int sampleRate)
{
    LMFFMovieFileOutputFormat format = lm_get_default_movie_file_ouput_format();
    format.sample_rate = sampleRate;
    format.channel_layout = lm_get_default_channel_layout(channels);
    return output(path, format);
}

LMFFAudioFormat LMMusicFileOutput::audioInputFormat() const
{
    return m_movieOutput ? m_movieOutput->audioInputFormat() : LMFFAudioFormat {};
}

void LMMusicFileOutput::setAudioInputFormat(const LMFFAudioFormat& format)
{
    if (m_movieOutput)
        m_movieOutput->setAudioInputFormat(format);
}

void LMMusicFileOutput::writeAudioData(const QByteArray& data)
{
    if (m_movieOutput)
        m_movieOutput->writeAudioData(data);
}

bool LMMusicFileOutput::hasWriteError() const
{
    // Once closed, the remembered result answers, so a failure during the final flush shows up
    // here too.
    return m_movieOutput ? m_movieOutput->hasWriteError() : !m_closedWell;
}

bool LMMusicFileOutput::close()
{
    if (!m_movieOutput)
        return m_closedWell;
    // The result is stored before the output is dropped, so a repeated close() gives the same
    // answer.
    m_closedWell = m_movieOutput->stopOutput();
    m_movieOutput.reset();
    return m_closedWell;
}
