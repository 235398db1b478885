#include "AppExtention/Convert/MusicData.h"

#include "AppExtention/Convert/DVDFileSource.h"
#include "AppExtention/Convert/TQMovie.h"

PF_REGISTER_CLASS(MusicData)

const pf::KeyTable& MusicData::staticKeyTable()
{
    static const pf::KeyTable table = pf::KeyTableBuilder<MusicData>(Super::staticKeyTable()).build();
    return table;
}

MusicData::MusicData() = default;
MusicData::~MusicData() = default;

QStringList MusicData::allCoderKeys() const
{
    return {};
}

void MusicData::encodeWithCoder(pf::KeyedArchiver& coder) const
{
    CodingBase::encodeWithCoder(coder);
}

std::shared_ptr<DVDFileSource> MusicData::fileSource() const
{
    std::lock_guard lock(m_lock);
    return m_fileSource;
}

void MusicData::loadTQMovieFromProject()
{
}
