#include "KZ/Common/KZRanger.h"
