#pragma once

// The framework's copies of the LV2 headers, read as system headers as the framework's own headers are:
// their inline functions trip warnings the project's sources are held to.
#pragma GCC system_header

#include "lv2/atom/forge.h"
#include "lv2/atom/util.h"
#include "lv2/buf-size/buf-size.h"
#include "lv2/core/lv2.h"
#include "lv2/midi/midi.h"
#include "lv2/options/options.h"
#include "lv2/patch/patch.h"
#include "lv2/state/state.h"
#include "lv2/time/time.h"
#include "lv2/urid/urid.h"
