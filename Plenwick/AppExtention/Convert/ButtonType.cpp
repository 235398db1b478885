/*
 * Sorts template buttons into kinds by how their names end, so "12-play" gives 11, while a null
 * button gives 0 before any name is read.
 */
#include "AppExtention/Convert/ButtonType.h"

#include "AppExtention/Convert/CustomButtonImageResource.h"

#include "DVDLibrary/DVDLibraryButtonResource.h"

bool ButtonType::isPlay(const std::shared_ptr<DVDLibraryButtonResource>& button)
{
    return button && button->name().endsWith(QLatin1String("play"));
}

bool ButtonType::isPrev(const std::shared_ptr<DVDLibraryButtonResource>& button)
{
    return button && button->name().endsWith(QLatin1String("pre"));
}

bool ButtonType::isNext(const std::shared_ptr<DVDLibraryButtonResource>& button)
{
    return button && button->name().endsWith(QLatin1String("next"));
}

int64_t ButtonType::type(const std::shared_ptr<DVDLibraryButtonResource>& button)
{
    if (!button)
        return 0;
    // Must come before the name tests: a custom picture of type 2 is named "12-play", which they
    // would turn into 11.
    if (auto custom = std::dynamic_pointer_cast<CustomButtonImageResource>(button))
        return custom->type();
    if (isPlay(button))
        return 11;
    if (isPrev(button))
        return 12;
    return 13;
}
