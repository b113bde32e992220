#pragma once
#include <sys/stat.h>
#include <string>
