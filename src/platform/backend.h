#pragma once
// A backend: the object that owns one complete set of host parts and hands
// the runtime their bundle. The command line chooses one (choose_backend in
// src/tools/cli.cpp); nothing else does.
#include "platform/host.h"

namespace kv {

class Backend {
  public:
    virtual ~Backend() = default;
    virtual Host& host() = 0;
};

}  // namespace kv
