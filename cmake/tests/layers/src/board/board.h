#pragma once
#include <qrencode.h>
#include "records/record.h"
