// A value behind one mutex that becomes unusable once a task failed (threw) while holding it, so that
// no one goes on with a half-changed record.
#pragma once

#include <mutex>
#include <type_traits>
#include <utility>

#include "shell/result.h"

namespace salvek::shell {

inline constexpr const char* kPoisonedLockText = "poisoned lock: another task failed inside";

template <class T>
class Guarded {
 public:
  Guarded() = default;
  explicit Guarded(T value) : value_(std::move(value)) {}

  // Runs `f(T&)` under the lock. When the lock is poisoned `f` does not run and the poisoned-lock text is
  // returned. When `f` throws, the lock is poisoned and the exception goes on.
  template <class F>
  auto with(F&& f)
      -> Result<std::conditional_t<std::is_void_v<std::invoke_result_t<F, T&>>, void, std::invoke_result_t<F, T&>>> {
    using R = std::invoke_result_t<F, T&>;
    std::lock_guard lock(mutex_);
    if (poisoned_) return make_error(kPoisonedLockText);
    try {
      if constexpr (std::is_void_v<R>) {
        std::forward<F>(f)(value_);
        return {};
      } else {
        return std::forward<F>(f)(value_);
      }
    } catch (...) {
      poisoned_ = true;
      throw;
    }
  }

  bool is_poisoned() const {
    std::lock_guard lock(mutex_);
    return poisoned_;
  }

  // Marks the lock as poisoned, as a failed task would.
  void poison() {
    std::lock_guard lock(mutex_);
    poisoned_ = true;
  }

 private:
  mutable std::mutex mutex_;
  bool poisoned_ = false;
  T value_{};
};

}  // namespace salvek::shell
