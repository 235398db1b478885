#include "AppExtention/Convert/DVDPageData.h"

#include "AppExtention/Convert/DVDPage.h"
#include "AppExtention/Convert/DVDTitleData.h"
#include "AppExtention/Convert/MediaData.h"
#include "View/ListEditView/ListRowViews.h"

PF_REGISTER_CLASS(DVDPageData)

const pf::KeyTable& DVDPageData::staticKeyTable()
{
    static const pf::KeyTable table = pf::KeyTableBuilder<DVDPageData>(Super::staticKeyTable()).build();
    return table;
}

DVDPageData::DVDPageData() = default;
DVDPageData::~DVDPageData() = default;

QStringList DVDPageData::allCoderKeys() const
{
    return {};
}
