#include "AppExtention/Convert/MenuBackVideoData.h"

#include "AppExtention/Convert/DVDFileSource.h"
#include "AppExtention/Convert/TQMovie.h"

PF_REGISTER_CLASS(MenuBackVideoData)

const pf::KeyTable& MenuBackVideoData::staticKeyTable()
{
    static const pf::KeyTable table = pf::KeyTableBuilder<MenuBackVideoData>(Super::staticKeyTable()).build();
    return table;
}

MenuBackVideoData::MenuBackVideoData() = default;
MenuBackVideoData::~MenuBackVideoData() = default;

QStringList MenuBackVideoData::allCoderKeys() const
{
    return {};
}

void MenuBackVideoData::encodeWithCoder(pf::KeyedArchiver& coder) const
{
    CodingBase::encodeWithCoder(coder);
}

std::shared_ptr<DVDFileSource> MenuBackVideoData::fileSource() const
{
    std::lock_guard lock(m_lock);
    return m_fileSource;
}

void MenuBackVideoData::loadTQMovieFromProject()
{
}
