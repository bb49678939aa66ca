#include "DeviceContext.h"
