// A signal that listeners connect to and that announces a change to each of
// them in the order they connected. A listener is held by a Connection that
// disconnects in its destructor, so a view that dies stops being called;
// a signal that dies first leaves its connections harmlessly empty.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace eng {

namespace detail {
struct SlotBase {
  bool connected = true;
};
}  // namespace detail

class Connection {
 public:
  Connection() = default;
  explicit Connection(std::weak_ptr<detail::SlotBase> slot) : slot_(std::move(slot)) {}
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  Connection(Connection&& o) noexcept : slot_(std::move(o.slot_)) { o.slot_.reset(); }
  Connection& operator=(Connection&& o) noexcept {
    if (this != &o) {
      Disconnect();
      slot_ = std::move(o.slot_);
      o.slot_.reset();
    }
    return *this;
  }
  ~Connection() { Disconnect(); }

  void Disconnect() {
    if (auto s = slot_.lock()) s->connected = false;
    slot_.reset();
  }
  bool Connected() const {
    auto s = slot_.lock();
    return s && s->connected;
  }

 private:
  std::weak_ptr<detail::SlotBase> slot_;
};

template <class... Args>
class Signal {
 public:
  Signal() = default;
  Signal(const Signal&) = delete;
  Signal& operator=(const Signal&) = delete;
  Signal(Signal&&) noexcept = default;
  Signal& operator=(Signal&&) noexcept = default;

  [[nodiscard]] Connection Connect(std::function<void(Args...)> fn) {
    Prune();
    auto slot = std::make_shared<Slot>();
    slot->fn = std::move(fn);
    slots_.push_back(slot);
    return Connection(slot);
  }

  // Calls every listener connected when the emission began. A listener may
  // connect or disconnect others, or itself, during the call: it works on a
  // copy of the list, one disconnected meanwhile is skipped, one connected
  // meanwhile hears the next emission. The signal itself may be destroyed by
  // a listener; nothing here touches it after the copy is taken.
  void Emit(Args... args) {
    Prune();
    const std::vector<std::shared_ptr<Slot>> snapshot = slots_;
    for (const auto& slot : snapshot) {
      if (slot->connected) slot->fn(args...);
    }
  }

  size_t ListenerCount() const {
    size_t n = 0;
    for (const auto& slot : slots_) n += slot->connected ? 1 : 0;
    return n;
  }

 private:
  struct Slot : detail::SlotBase {
    std::function<void(Args...)> fn;
  };
  void Prune() {
    std::erase_if(slots_, [](const std::shared_ptr<Slot>& s) { return !s->connected; });
  }
  std::vector<std::shared_ptr<Slot>> slots_;
};

}  // namespace eng
