#pragma once
#include <signal.h>
#include <csignal>
#include "board/board.h"
