#pragma once
// The vocabulary of the one way a program waits: wait_until(condition) of
// the message loop (window/message_loop.h, reached from below through
// core/services.h). A wait never blocks outside that loop, so timer ticks go
// on while it lasts: sounds are refilled, sprites move, the display redraws.
#include <cstdint>
#include <type_traits>
#include <utility>

namespace kv {

// Why a wait ended.
enum class WaitEnd : uint8_t {
    met,           // the condition holds
    interrupted,   // an interrupt flag is set (break, exit, the end of the program)
    console_mode,  // console mode is on and the wait ends there (kEndsInConsoleMode)
};

// The rules a wait follows besides its condition and the interrupt flags.
using WaitRules = uint8_t;
constexpr WaitRules kNoWaitRules = 0;
// The Pause key prolongs the wait: once a tick of it has passed, it does not
// end while the program is paused (the waits for ticks and for figures).
constexpr WaitRules kHeldByPause = 1;
// Console mode ends the wait at once (the waits for a key or a character).
constexpr WaitRules kEndsInConsoleMode = 2;

// A condition asked once before every tick of a wait: a reference to any
// callable that returns bool, valid while the wait lasts.
class WaitCondition {
  public:
    template <class F>
        requires(!std::is_same_v<std::remove_cvref_t<F>, WaitCondition>)
    WaitCondition(F&& f)  // NOLINT: made from lambdas where the wait is written
        : context_(const_cast<void*>(static_cast<const void*>(&f))),
          call_([](void* c) { return static_cast<bool>((*static_cast<std::remove_reference_t<F>*>(c))()); }) {}
    bool operator()() const { return call_(context_); }

  private:
    void* context_;
    bool (*call_)(void*);
};

// The condition of a wait for n timer ticks: asked before every tick, it
// holds from the n-th time on.
struct AfterTicks {
    int64_t ticks;
    int64_t asked = 0;
    bool operator()() { return asked++ >= ticks; }
};

}  // namespace kv
