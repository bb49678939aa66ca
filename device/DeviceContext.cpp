#include "device/DeviceContext.h"
