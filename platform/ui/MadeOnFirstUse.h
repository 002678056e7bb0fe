#pragma once
// A window made the first time it is asked for and kept from then on, so it
// remembers what was chosen in it between openings without every start-up
// paying for building it.
#include <functional>
#include <memory>
#include <utility>

namespace ui {

template <typename Window>
class MadeOnFirstUse {
public:
    explicit MadeOnFirstUse(std::function<std::unique_ptr<Window>()> make) : make_(std::move(make)) {}

    Window& operator*() {
        if (!made_) made_ = make_();
        return *made_;
    }
    Window* operator->() { return &**this; }
    bool made() const { return made_ != nullptr; }

    // What callers that take a window by reference are given instead.
    std::function<Window&()> source() {
        return [this]() -> Window& { return **this; };
    }

private:
    std::function<std::unique_ptr<Window>()> make_;
    std::unique_ptr<Window> made_;
};

} // namespace ui
