#pragma once
#include <memory>
#include <type_traits>
#include <utility>

namespace platform {

template <class Signature>
class FunctionRef;

// A callable passed down for the length of one call, not kept: lighter than std::function,
// which copies the callable and brings a manager for each kind of it. The callable must
// outlive the call that takes it.
template <class Result, class... Arguments>
class FunctionRef<Result(Arguments...)> {
public:
    FunctionRef() = default;

    template <class Callable,
              class = std::enable_if_t<!std::is_same_v<std::decay_t<Callable>, FunctionRef>>>
    FunctionRef(Callable&& callable)
        : call_(&Call<std::remove_reference_t<Callable>>),
          callable_(const_cast<void*>(static_cast<const void*>(std::addressof(callable)))) {}

    Result operator()(Arguments... arguments) const {
        return call_(callable_, std::forward<Arguments>(arguments)...);
    }
    explicit operator bool() const { return call_ != nullptr; }

private:
    template <class Callable>
    static Result Call(void* callable, Arguments... arguments) {
        return (*static_cast<Callable*>(callable))(std::forward<Arguments>(arguments)...);
    }

    Result (*call_)(void*, Arguments...) = nullptr;
    void* callable_ = nullptr;
};

}  // namespace platform
