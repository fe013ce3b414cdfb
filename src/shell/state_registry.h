// Application-wide shared states, registered once by type and looked up by type.
#pragma once

#include <any>
#include <memory>
#include <mutex>
#include <typeindex>
#include <unordered_map>

namespace salvek::shell {

class StateRegistry {
 public:
  // Registers `value` under its type. The first registration of a type wins: a later one is dropped
  // and false is returned.
  template <class T>
  bool manage(std::shared_ptr<T> value) {
    std::lock_guard lock(mutex_);
    return states_.emplace(std::type_index(typeid(T)), std::move(value)).second;
  }

  template <class T>
  std::shared_ptr<T> try_get() const {
    std::lock_guard lock(mutex_);
    auto it = states_.find(std::type_index(typeid(T)));
    if (it == states_.end()) return nullptr;
    return std::any_cast<std::shared_ptr<T>>(it->second);
  }

 private:
  mutable std::mutex mutex_;
  std::unordered_map<std::type_index, std::any> states_;
};

}  // namespace salvek::shell
