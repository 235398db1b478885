#include "AppExtention/Convert/DVDTitleData.h"

#include "AppExtention/Convert/DVDPage.h"
#include "AppExtention/Convert/DVDTitleData.h"
#include "AppExtention/Convert/MediaData.h"
#include "View/ListEditView/ListRowViews.h"

PF_REGISTER_CLASS(DVDTitleData)

const pf::KeyTable& DVDTitleData::staticKeyTable()
{
    static const pf::KeyTable table = pf::KeyTableBuilder<DVDTitleData>(Super::staticKeyTable()).build();
    return table;
}

DVDTitleData::DVDTitleData() = default;
DVDTitleData::~DVDTitleData() = default;

QStringList DVDTitleData::allCoderKeys() const
{
    return {};
}
