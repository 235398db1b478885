/*
 * Reads the sandbox state from the environment and passes saving on to the shared UserConfig.
 */
#include "HelperFunction.h"

#include "AppExtention/UserConfig.h"

#include <QtGlobal>

bool HelperFunction::isSandboxed()
{
    return qEnvironmentVariableIsSet("APP_SANDBOX_CONTAINER_ID");
}

void HelperFunction::saveUserConfig()
{
    UserConfig::share()->save();
}
