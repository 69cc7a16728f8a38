#pragma once

// The naming scheme of undo steps lives with the HISTORY panel that shows them.
#include "ui/HistoryPanel.h"
