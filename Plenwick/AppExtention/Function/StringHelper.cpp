/*
 * Tests for a substring regardless of case, ruling out the empty string first because
 * QString::contains finds it in every text.
 */
#include "AppExtention/Function/StringHelper.h"

namespace StringHelper {

bool kzContainsString(const QString& receiver, const QString& string)
{
    if (string.isEmpty())
        return false;
    return receiver.contains(string, Qt::CaseInsensitive);
}

} // namespace StringHelper
